#!/usr/bin/env bash
# Runs the desktop program as a person would, against quillory-cloud seeded
# with the demo captures, on a virtual 1920 × 1080 screen with a compositor,
# and takes screenshots: the login window, a refused sign-in, the main window
# in both modes, the account card, the action pads, the picture and text
# viewers, and the audio player. Usage: screenshots.sh [OUT_DIR]
# (needs a built tree in $QUILLORY_BUILD_DIR, default build).
# The place helpers of lib.sh (button, card, ...) print "X Y", split into two arguments.
# shellcheck disable=SC2046
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
begin_shots "" "$@"

start_demo_cloud "$build"

"$build/app/quillory" >"$work/quillory.log" 2>&1 & started+=($!)
shot 01-login 3
xdotool type --delay 20 "demo@quillory.example"; xdotool key Tab
xdotool type --delay 20 "not-the-password"; xdotool key Return
shot 02-refused 2
xdotool type --delay 20 "demo-password"; xdotool key Return
shot 03-narrow 4
click $(button narrow $narrow_account_button); shot 04-narrow-account-card 2
xdotool key Escape
click $(button narrow $narrow_mode_button); shot 05-wide 3
click $(button wide $wide_account_button); shot 06-wide-account-card 2
xdotool key Escape
click $(card 0 0 105 100)
xdotool mousemove $(card 1 0 105 100); shot 06b-wide-selected-and-hover 1
# The demo lists the long diary third and the mountains ninth.
right_click $(card 0 0); shot 08-wide-pad 1
xdotool key Escape
double_click $(card 1 1); shot 09-image-fitted 2
double_click 960 540; shot 10-image-natural 1
xdotool key Escape
double_click $(card 2 0); shot 11-text-viewer 2
xdotool key Escape
# The second card is a recording: the player, centred on the screen, plays
# it with the list pad beside the main window while the pointer is over it.
double_click $(card 1 0)
xdotool mousemove 900 560; shot 13-player 2
click $(player_close_button); sleep 1
click $(button wide $wide_mode_button); shot 07-narrow-again 3
right_click $(narrow_first_card); shot 12-narrow-pad 1
echo "data folder after the run:"; ls "$HOME/Documents/Quillory/demo@quillory.example/Data"
