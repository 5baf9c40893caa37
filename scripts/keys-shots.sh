#!/usr/bin/env bash
# Runs the desktop program as a person would, against quillory-cloud seeded
# with the demo captures, on a virtual 1920 × 1080 screen with a compositor,
# and takes screenshots of the keyboard and of dragging a capture out: the
# keyboard focus on a card and on a header button in both modes, and a card
# dragged over the desktop. Usage: keys-shots.sh [OUT_DIR]
# (needs a built tree in $QUILLORY_BUILD_DIR, default build).
# The place helpers of lib.sh (button, card, ...) print "X Y", split into two arguments.
# shellcheck disable=SC2046
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
begin_shots "" "$@"

start_demo_cloud "$build"

"$build/app/quillory" >"$work/quillory.log" 2>&1 & started+=($!)
sleep 3
sign_in_demo
sleep 4
# Without a window manager the keyboard follows the pointer: a click on the
# header gives the window the keyboard; Tab gives it to the captures, Down
# selects the first.
click $((narrow_x + 60)) $((narrow_y + 20))
xdotool key Tab; shot k01-narrow-panel-focus 1
xdotool key Down Down; shot k02-narrow-card-focus 1
xdotool key Tab; shot k03-narrow-button-focus 1
# Space presses the focused display-mode button: the wide window.
xdotool key space; sleep 3
click $((wide_x + 300)) $((wide_y + 20))
xdotool key Tab End; shot k04-wide-card-focus-end 1
xdotool key Home Right Right; shot k05-wide-card-focus 1
xdotool key Tab Tab; shot k06-wide-button-focus 1
# A click takes the focus ring away.
click $(card 0 0); shot k07-wide-clicked 1
# Dragging the first card sideways onto the desktop, left of the window.
read -r x y < <(card 0 0)
xdotool mousemove "$x" "$y" mousedown 1
for step in $(seq 1 20); do xdotool mousemove $((x - step * 10)) $((y + step)); sleep 0.03; done
shot k08-drag-over-desktop 1
xdotool mouseup 1
shot k09-after-drop 1
echo "data folder after the run:"; ls "$HOME/Documents/Quillory/demo@quillory.example/Data"
