#!/usr/bin/env bash
# The demo: builds the desktop program, starts quillory-cloud seeded with the demo captures
# and runs `quillory` against it, already signed in to the demo account. Everything lives in
# demo/ (its own home: documents folder, remembered account, account folder, thumbnails), so
# the user's own "Quillory" folder and account are never touched. Needs no input.
#  - With a display (DISPLAY or WAYLAND_DISPLAY) the window opens on the desktop; the demo
#    ends when the program does.
#  - Without one (or with QUILLORY_DEMO_HEADLESS=1) it runs on a virtual screen, waits for the
#    first sync, takes screenshots into demo/screenshots/ and ends the program.
# The headless client instead: see README ("quillory-sync").
# The place helpers of lib.sh (button, card, ...) print "X Y", split into two arguments.
# shellcheck disable=SC2046
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
cd "$root"
build=${QUILLORY_DEMO_BUILD_DIR:-build}
demo="$root/demo"
user=demo@quillory.example
export QUILLORY_PASSWORD=demo-password

headless=${QUILLORY_DEMO_HEADLESS:-}
[[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] && headless=1
[[ -n "$on_virtual_screen" ]] && headless=1

if [[ -z "$on_virtual_screen" ]]; then
  echo "== building (scripts/build.sh $build)"
  QUILLORY_BUILD_TARGETS="quillory quillory-cloud quillory-sync quillory-demo-profile" \
    bash scripts/build.sh "$build"
  [[ -n "$headless" ]] && echo "== no display: running on a virtual 1920 x 1080 screen"
fi
[[ -n "$headless" ]] && run_on_virtual_screen "$@"

program="$root/$build/app/quillory"

rm -rf "$demo"
mkdir -p "$demo/seed" "$demo/home"
# The captures get created times an hour apart, newest last.
stamp=$(( $(date +%s) - 3600 * 14 ))
for file in tools/cloud-emulator/demo/captures/*; do
  cp "$file" "$demo/seed/"
  touch -d "@$stamp" "$demo/seed/$(basename "$file")"
  stamp=$((stamp + 3600))
done
captures=$(ls "$demo/seed" | wc -l)

echo "== starting quillory-cloud with $captures demo captures"
start_cloud "$root/$build" "$demo" "$user" "$QUILLORY_PASSWORD" "$demo/seed"
echo "   listening on 127.0.0.1:$cloud_port"

# The program's own home under demo/; the display's credentials stay where they were.
export XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}
export HOME=$demo/home XDG_CONFIG_HOME=$demo/home/.config XDG_CACHE_HOME=$demo/home/.cache \
  XDG_DATA_HOME=$demo/home/.local/share
# No session bus for the program: the demo's password stays in its own Userprofile.cfg and
# never goes into the desktop's keyring.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$demo/no-session-bus"
quillory_root=$HOME/Documents/Quillory
data=$quillory_root/$user/Data
"$root/$build/tools/demo-profile/quillory-demo-profile" "$quillory_root" "$user"
echo "== signed in as $user (remembered in ${quillory_root#$root/}/Userprofile.cfg, the password with it)"

if [[ -z "$headless" ]]; then
  echo "== starting quillory; the demo ends when its window is closed"
  "$program" 2>"$demo/quillory.log" </dev/null || true
  echo "== the captures are in ${data#$root/}"
  exit 0
fi

# ---- on the virtual screen -------------------------------------------------------------------
"$program" >"$demo/quillory.log" 2>&1 </dev/null &
program_pid=$!
started+=("$program_pid")

# Waits up to $1 seconds for the command in $2.., or says what did not happen and fails.
wait_for() {
  local limit=$1 what=$2; shift 2
  for _ in $(seq $((limit * 10))); do
    if "$@"; then return 0; fi
    kill -0 "$program_pid" 2>/dev/null || { echo "quillory ended early:"; cat "$demo/quillory.log"; exit 1; }
    sleep 0.1
  done
  echo "gave up after ${limit}s waiting for $what"; cat "$demo/quillory.log"; exit 1
}
all_arrived() {
  [[ -d "$data" ]] && [[ $(find "$data" -maxdepth 1 -type f ! -name '.*' | wc -l) -ge $captures ]] &&
    [[ -z $(find "$data" -maxdepth 1 -name '.*.part-*') ]]
}
window_shown() { xdotool search --name '^Quillory$' >/dev/null 2>&1; }

wait_for 30 "the main window" window_shown
wait_for 60 "the first sync to bring all $captures captures" all_arrived
sleep 2  # the pictures of the first screen are decoded off the window thread

shot_dir=$demo/screenshots
mkdir -p "$shot_dir"

echo "== screenshots"
shot 1-narrow 1
click $(button narrow $narrow_mode_button)
shot 2-wide 3
# The demo lists the long diary third and the mountains ninth.
double_click $(card 1 1); shot 3-image-viewer 2
xdotool key Escape
double_click $(card 2 0); shot 4-text-viewer 2
xdotool key Escape
double_click $(card 1 0); shot 5-player 2
xdotool key Escape

echo "== what arrived in ${data#$root/}"
ls -l "$data"
echo "== ending quillory"
kill -TERM "$program_pid"
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program_pid" 2>/dev/null; then
  echo "quillory did not end within 10 s of SIGTERM"; exit 1
fi
wait "$program_pid" || { echo "quillory ended with status $?"; cat "$demo/quillory.log"; exit 1; }
echo "== done"
