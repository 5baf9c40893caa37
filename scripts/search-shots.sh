#!/usr/bin/env bash
# Searches the demo captures as a person would, against quillory-cloud on a virtual
# 1920 × 1080 screen with a compositor, and takes screenshots: a search with results and
# one with none in the narrow and in the wide window, and the wide window filtered to
# pictures. Usage: search-shots.sh [OUT_DIR] (needs a built tree in $QUILLORY_BUILD_DIR,
# default build).
# shellcheck disable=SC2046
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
begin_shots "" "$@"

work=$(mktemp -d)
# The program's log stays beside the pictures, for a run that shows nothing.
exit_steps+=('cp "$work/quillory.log" "$shot_dir/" 2>/dev/null || true' 'rm -rf "$work"')
mkdir -p "$work/seed" "$work/home"
cp "$root"/tools/cloud-emulator/demo/captures/* "$work/seed/"
start_cloud "$build" "$work" demo@quillory.example demo-password "$work/seed"
export HOME=$work/home XDG_RUNTIME_DIR=$work ASAN_OPTIONS=detect_leaks=0

# The search bar stands under the header, at y 90 of the window; its four kind filters
# (24 x 24, 26 apart) follow the field: all, text, pictures, recordings.
bar_y=$((90 + 3 + 12))
# filter wide|narrow N: the screen point of the Nth filter's middle.
filter() {
  local x=$narrow_x y=$narrow_y field=90
  [[ $1 == wide ]] && x=$wide_x y=$wide_y field=320
  echo $((x + 10 + field + 4 + $2 * 26 + 12)) $((y + bar_y))
}

"$build/app/quillory" >"$work/quillory.log" 2>&1 & started+=($!)
sleep "${QUILLORY_START_SECONDS:-3}"
sign_in_demo
sleep 4
# Typing while the window is active opens the field; "milk" is in the errands clip only.
xdotool mousemove $(narrow_first_card) click 1
xdotool type --delay 60 "milk"; shot s1-narrow-results 1
xdotool key Escape; sleep 0.5
xdotool type --delay 60 "zebra"; shot s2-narrow-none 1
xdotool key Escape; sleep 0.5
click $(button narrow $narrow_mode_button); sleep 3
# "memo": the voice memo's name and the meeting notes' text.
xdotool mousemove $(card 0 0) click 1
xdotool type --delay 60 "memo"; shot s3-wide-results 1
xdotool key ctrl+a; xdotool type --delay 60 "zebra"; shot s4-wide-none 1
xdotool key Escape; sleep 0.5
# Ctrl+F opens an empty field; the pictures filter shows the pictures alone.
xdotool key ctrl+f; sleep 0.5
click $(filter wide 2); xdotool mousemove 960 1060; shot s5-wide-pictures 1
click $(filter wide 1); xdotool mousemove 960 1060; shot s6-wide-text 1
xdotool key Escape; shot s7-wide-closed 1
