#!/usr/bin/env bash
# Screenshots on high-density screens: the program at QT_SCALE_FACTOR=2 on a
# virtual 3840 × 2160 screen and at 1.5 on 2880 × 1620 (both 1920 × 1080 in
# designed pixels), against quillory-cloud seeded with the demo captures: the
# main window in both modes, a pad, the picture and text viewers.
# Usage: hidpi-shots.sh [OUT_DIR] (shots in OUT_DIR/x2 and OUT_DIR/x1.5), or
# hidpi-shots.sh OUT_DIR SCALE for one scale. Needs a built tree in
# $QUILLORY_BUILD_DIR (default build).
# The place helpers of lib.sh print "X Y" in designed pixels; `at` turns them
# into screen pixels.
# shellcheck disable=SC2046
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
build=$root/${QUILLORY_BUILD_DIR:-build}
out=$(realpath -m "${1:-$root/screenshots/hidpi}")

if [[ $# -lt 2 && -z "$on_virtual_screen" ]]; then
  for scale in 2 1.5; do bash "$this_script" "$out" "$scale"; done
  exit 0
fi
scale=$2
shot_dir=$out/x$scale
case $scale in
  2) virtual_screen=3840x2160x24 ;;
  1.5) virtual_screen=2880x1620x24 ;;
  *) echo "scale 2 or 1.5, not $scale" >&2; exit 2 ;;
esac
[[ -n "$on_virtual_screen" ]] || mkdir -p "$shot_dir"
run_on_virtual_screen "$out" "$scale"

# at X Y: a point in designed pixels as screen pixels.
at() { awk -v x="$1" -v y="$2" -v s="$scale" 'BEGIN { printf "%d %d\n", x * s, y * s }'; }

start_demo_cloud "$build"
export QT_SCALE_FACTOR=$scale

"$build/app/quillory" >"$work/quillory.log" 2>&1 & started+=($!)
shot 01-login 4
sign_in_demo
shot 02-narrow 5
click $(at $(button narrow $narrow_mode_button)); shot 03-wide 6
right_click $(at $(card 0 0)); shot 04-wide-pad 1
xdotool key Escape
double_click $(at $(card 1 1)); shot 05-image-viewer 2
xdotool key Escape
double_click $(at $(card 2 0)); shot 06-text-viewer 2
xdotool key Escape
click $(at $(button wide $wide_mode_button)); shot 07-narrow-again 6
right_click $(at $(narrow_first_card)); shot 08-narrow-pad 1
echo "quillory's log:"; tail -n 20 "$work/quillory.log"
