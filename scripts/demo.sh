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
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${QUILLORY_DEMO_BUILD_DIR:-build}
demo="$root/demo"
user=demo@quillory.example
export QUILLORY_PASSWORD=demo-password

headless=${QUILLORY_DEMO_HEADLESS:-}
[[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] && headless=1
[[ -n "${QUILLORY_DEMO_IN_XVFB:-}" ]] && headless=1

if [[ -z "${QUILLORY_DEMO_IN_XVFB:-}" ]]; then
  echo "== building (scripts/build.sh $build)"
  QUILLORY_BUILD_TARGETS="quillory quillory-cloud quillory-sync quillory-demo-profile" \
    bash scripts/build.sh "$build"
  if [[ -n "$headless" ]]; then
    echo "== no display: running on a virtual 1920 x 1080 screen"
    QUILLORY_DEMO_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
  fi
fi

cloud="$root/$build/tools/cloud-emulator/quillory-cloud"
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

pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_all EXIT

echo "== starting quillory-cloud with $captures demo captures"
"$cloud" --port 0 --ca-out "$demo/ca.pem" --user "$user" --password "$QUILLORY_PASSWORD" \
  --seed "$demo/seed" >"$demo/cloud.port" 2>"$demo/cloud.log" </dev/null &
cloud_pid=$!
pids+=("$cloud_pid")
for _ in $(seq 100); do
  [[ -s "$demo/cloud.port" ]] && break
  kill -0 "$cloud_pid" 2>/dev/null || { cat "$demo/cloud.log"; exit 1; }
  sleep 0.1
done
port=$(head -n 1 "$demo/cloud.port")
[[ "$port" =~ ^[0-9]+$ ]] || { echo "quillory-cloud did not start"; cat "$demo/cloud.log"; exit 1; }
echo "   listening on 127.0.0.1:$port"

# The program's own home under demo/; the display's credentials stay where they were.
export XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}
export HOME=$demo/home XDG_CONFIG_HOME=$demo/home/.config XDG_CACHE_HOME=$demo/home/.cache \
  XDG_DATA_HOME=$demo/home/.local/share
export QUILLORY_CONNECT_TO=127.0.0.1:$port QUILLORY_CA_FILE=$demo/ca.pem
quillory_root=$HOME/Documents/Quillory
data=$quillory_root/$user/Data
"$root/$build/tools/demo-profile/quillory-demo-profile" "$quillory_root" "$user"
echo "== signed in as $user (remembered in ${quillory_root#$root/}/Userprofile.cfg)"

if [[ -z "$headless" ]]; then
  echo "== starting quillory; the demo ends when its window is closed"
  "$program" 2>"$demo/quillory.log" </dev/null || true
  echo "== the captures are in ${data#$root/}"
  exit 0
fi

# ---- on the virtual screen -------------------------------------------------------------------
xcompmgr & pids+=($!)
"$program" >"$demo/quillory.log" 2>&1 </dev/null &
program_pid=$!
pids+=("$program_pid")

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

shots=$demo/screenshots
mkdir -p "$shots"
shot() { sleep "${2:-1}"; import -window root "$shots/$1.png"; echo "   demo/screenshots/$1.png"; }
double_click() { xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1; }
# The narrow window ends at (1654, 38), 266 wide; its display-mode button at (90, 40).
# The wide one at (189, 38), 1536 wide; its panel's cards are 213 x 221 apart from (213, 131).
card() { echo $((189 + 10 + 14 + $1 * 213 + 100)) $((38 + 90 + 3 + $2 * 221 + 75)); }

echo "== screenshots"
shot 1-narrow 1
xdotool mousemove $((1654 + 90 + 17)) $((38 + 57)) click 1
shot 2-wide 3
# The demo lists the long diary third and the mountains ninth.
read -r x y < <(card 1 1); double_click "$x" "$y"; shot 3-image-viewer 2
xdotool key Escape
read -r x y < <(card 2 0); double_click "$x" "$y"; shot 4-text-viewer 2
xdotool key Escape
read -r x y < <(card 1 0); double_click "$x" "$y"; shot 5-player 2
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
