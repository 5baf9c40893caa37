#!/usr/bin/env bash
# Runs the desktop program as a person would with a notification daemon (dunst) on a private
# session bus, on a virtual 1920 × 1080 screen, against quillory-cloud: the first pass brings
# the demo captures and tells nothing (notify-first-pass.png); then, with another window in
# front, a new picture arrives in the cloud (restarted with one capture more: the program's
# next pass may fail on its old token and be retried after the back-off, so this waits up to
# four minutes) and the pass that brings it announces it (notify-arrival.png). Prints what the
# daemon holds.
# Usage: notify-shots.sh [OUT_DIR] (needs a built tree in $QUILLORY_BUILD_DIR, default build).
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
begin_shots "notify" "$@"

user=demo@quillory.example
work=$(mktemp -d)
exit_steps+=('rm -rf "$work"')
mkdir -p "$work/seed" "$work/home" "$work/cloud2"
cp "$root"/tools/cloud-emulator/demo/captures/* "$work/seed/"

# The session bus and the daemon on it; top left, clear of the window at the right edge.
bus_info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
bus_address=$(sed -n 1p <<<"$bus_info")
bus_pid=$(sed -n 2p <<<"$bus_info")
started+=("$bus_pid")
export DBUS_SESSION_BUS_ADDRESS=$bus_address
cat >"$work/dunstrc" <<'RC'
[global]
    origin = top-left
    offset = 40x40
    width = 420
    icon_position = left
    max_icon_size = 96
    font = DejaVu Sans 11
    frame_width = 2
    frame_color = "#5a7fb0"
[urgency_normal]
    background = "#fdfdfd"
    foreground = "#202020"
    timeout = 0
RC
dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
started+=($!)

start_cloud "$build" "$work" "$user" demo-password "$work/seed"
first_cloud=${started[-1]}
HOME=$work/home QUILLORY_PASSWORD=demo-password \
  "$build/tools/demo-profile/quillory-demo-profile" "$work/home/Documents/Quillory" "$user"
env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work" \
  ASAN_OPTIONS=detect_leaks=0 "$build/app/quillory" >"$work/quillory.log" 2>&1 &
started+=($!)
sleep 8
shot notify-first-pass 1

# Another window in front: the main window is not the active one.
convert -size 360x200 xc:'#e8e0d0' -font DejaVu-Sans -gravity center -pointsize 20 -annotate 0 'another window' \
  "$work/other.png"
display -title other -geometry +500+400 "$work/other.png" &
started+=($!)
sleep 2
xdotool search --name other windowfocus || true

# A picture arrives: the cloud again, on the same port, with one capture more (named to come
# last, so the others keep their ids).
kill "$first_cloud"
sleep 1
cp "$root/tools/cloud-emulator/demo/captures/sunset.png" "$work/seed/龙舟.png"
touch "$work/seed/龙舟.png"
start_cloud "$build" "$work/cloud2" "$user" demo-password "$work/seed" "$cloud_port"
# Its certificate is new: the program trusts it through the same file.
cp "$work/cloud2/ca.pem" "$work/ca.pem"
data=$work/home/Documents/Quillory/$user/Data
for _ in $(seq 240); do
  [[ -f "$data/龙舟.png" ]] && break
  sleep 1
done
[[ -f "$data/龙舟.png" ]] && echo "the new picture arrived" || echo "the new picture did not arrive"
shot notify-arrival 4
echo "daemon: $(dunstctl count 2>&1 | tr '\n' ' ')"
echo "log: $(tr '\n' ' ' <"$work/quillory.log" | cut -c1-300)"
