#!/usr/bin/env bash
# Runs the desktop program as a person would, against quillory-cloud seeded
# with the demo captures, on a virtual 1920 × 1080 screen with a compositor,
# and takes screenshots: the login window, a refused sign-in, the main window
# in both modes, the account card, the action pads, the picture and text
# viewers, and the audio player. Usage: screenshots.sh [OUT_DIR]
# (needs a built tree in $QUILLORY_BUILD_DIR, default build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${QUILLORY_BUILD_DIR:-build}
out=$(realpath -m "${1:-$root/screenshots}")
if [[ -z "${QUILLORY_IN_XVFB:-}" ]]; then
  mkdir -p "$out"
  QUILLORY_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$out"
fi

work=$(mktemp -d)
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
xcompmgr & pids+=($!)
mkdir -p "$work/seed" "$work/home"
cp "$root"/tools/cloud-emulator/demo/captures/* "$work/seed/"
"$build/tools/cloud-emulator/quillory-cloud" --port 0 --ca-out "$work/ca.pem" \
  --user demo@quillory.example --password demo-password --seed "$work/seed" \
  >"$work/port" 2>"$work/cloud.log" </dev/null & pids+=($!)
for _ in $(seq 100); do [[ -s "$work/port" ]] && break; sleep 0.1; done
export QUILLORY_CONNECT_TO=127.0.0.1:$(head -n 1 "$work/port") QUILLORY_CA_FILE=$work/ca.pem
export HOME=$work/home XDG_RUNTIME_DIR=$work ASAN_OPTIONS=detect_leaks=0

shot() { sleep "${2:-1}"; import -window root "$out/$1.png"; echo "  $out/$1.png"; }
click() { xdotool mousemove "$1" "$2" click 1; }

"$build/app/quillory" >"$work/quillory.log" 2>&1 & pids+=($!)
shot 01-login 3
xdotool type --delay 20 "demo@quillory.example"; xdotool key Tab
xdotool type --delay 20 "not-the-password"; xdotool key Return
shot 02-refused 2
xdotool type --delay 20 "demo-password"; xdotool key Return
shot 03-narrow 4
# The narrow window ends at (1654, 38); its buttons stand at y 40, 35 × 35.
click $((1654 + 132 + 17)) $((38 + 57)); shot 04-narrow-account-card 2
xdotool key Escape
click $((1654 + 90 + 17)) $((38 + 57)); shot 05-wide 3
# The wide window ends at (189, 38), 1536 wide.
click $((189 + 1536 - 93 + 17)) $((38 + 57)); shot 06-wide-account-card 2
xdotool key Escape
# The panel starts at (10, 90) in the window; its first card at (14, 3), 213 apart.
click $((189 + 10 + 14 + 105)) $((38 + 90 + 3 + 100))
xdotool mousemove $((189 + 10 + 14 + 213 + 105)) $((38 + 90 + 3 + 100)); shot 06b-wide-selected-and-hover 1
# Wide card (col, row) centre on the screen.
card() { echo $((189 + 10 + 14 + $1 * 213 + 100)) $((38 + 90 + 3 + $2 * 221 + 75)); }
# The demo lists the long diary third and the mountains ninth.
read -r x y < <(card 0 0); xdotool mousemove "$x" "$y" click 3; shot 08-wide-pad 1
xdotool key Escape
read -r x y < <(card 1 1); xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1; shot 09-image-fitted 2
xdotool mousemove 960 540 click --repeat 2 --delay 80 1; shot 10-image-natural 1
xdotool key Escape
read -r x y < <(card 2 0); xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1; shot 11-text-viewer 2
xdotool key Escape
# The second card is a recording: the player, centred on the screen, plays
# it with the list pad beside the main window while the pointer is over it.
read -r x y < <(card 1 0); xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
xdotool mousemove 900 560; shot 13-player 2
# Its close button (the 525 × 191 player stands at (697, 444)).
click $((697 + 473 + 17)) $((444 + 7 + 17)); sleep 1
click $((189 + 1536 - 135 + 17)) $((38 + 57)); shot 07-narrow-again 3
# The narrow panel's first card.
xdotool mousemove $((1654 + 10 + 98)) $((38 + 90 + 3 + 73)) click 3; shot 12-narrow-pad 1
echo "data folder after the run:"; ls "$HOME/Documents/Quillory/demo@quillory.example/Data"
