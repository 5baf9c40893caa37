#!/usr/bin/env bash
# Runs the desktop program as a person would with a tray host (trayer) at the bottom of a
# virtual 1920 × 1080 screen, against quillory-cloud, and takes the screen: the tray icon after
# the first sync (tray-idle.png), its menu (tray-menu.png), paused from the menu
# (tray-paused.png, the menu again in tray-paused-menu.png), started at login from the menu (the
# entry checked by desktop-file-validate; tray-login-menu.png), and the main window hidden and
# shown again by left clicks on the icon (tray-hidden.png, tray-shown.png).
# Usage: tray-shots.sh [OUT_DIR] (needs a built tree in $QUILLORY_BUILD_DIR, default build).
# shellcheck disable=SC2046
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
begin_shots "tray" "$@"

user=demo@quillory.example
work=$(mktemp -d)
exit_steps+=('rm -rf "$work"')
mkdir -p "$work/seed" "$work/home"
cp "$root"/tools/cloud-emulator/demo/captures/* "$work/seed/"
start_cloud "$build" "$work" "$user" demo-password "$work/seed"

trayer --edge bottom --align left --widthtype request --height 32 --SetDockType true \
  --transparent false --tint 0x404040 &
started+=($!)
sleep 1
HOME=$work/home QUILLORY_PASSWORD=demo-password \
  "$build/tools/demo-profile/quillory-demo-profile" "$work/home/Documents/Quillory" "$user"
env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work" \
  ASAN_OPTIONS=detect_leaks=0 "$build/app/quillory" >"$work/quillory.log" 2>&1 &
started+=($!)
sleep 6

# The icon is the tray's first: its middle, 16 pixels in from the tray's left edge.
icon_x=16 icon_y=1064
shot tray-idle 1
right_click $icon_x $icon_y
shot tray-menu 1
# "Pause syncing" is the menu's third entry, above the icon.
xdotool key Down Down Down Return
shot tray-paused 1
right_click $icon_x $icon_y
shot tray-paused-menu 1
# "Start at login", the third the keys reach while "Sync now" is off: the autostart entry
# appears and is valid.
xdotool key Down Down Down Return
sleep 1
entry=$work/home/.config/autostart/quillory.desktop
desktop-file-validate "$entry" && echo "autostart entry valid: $(grep '^Exec=' "$entry")"
right_click $icon_x $icon_y
shot tray-login-menu 1
xdotool key Escape
click $icon_x $icon_y
shot tray-hidden 2
click $icon_x $icon_y
shot tray-shown 2
echo "paused kept: $(cat "$work/home/.config/quillory/settings.conf")"
echo "log: $(tr '\n' ' ' <"$work/quillory.log" | cut -c1-300)"
