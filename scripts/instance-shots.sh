#!/usr/bin/env bash
# One copy per user, checked as a person meets it on a virtual 1920 × 1080 screen against
# quillory-cloud: the program runs; another window is brought to the front; the program is
# started a second time, which ends at once with status 0 and raises the first one's window
# (instance-raised.png: one main window, in front); then logout from the account card starts a
# new copy that shows the login window (instance-after-logout.png).
# Usage: instance-shots.sh [OUT_DIR] (needs a built tree in $QUILLORY_BUILD_DIR, default build).
# shellcheck disable=SC2046
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
begin_shots "instance" "$@"

user=demo@quillory.example
start_demo_cloud "$build" "$user"
export XDG_CONFIG_HOME=$work/home/.config
QUILLORY_PASSWORD=demo-password \
  "$build/tools/demo-profile/quillory-demo-profile" "$HOME/Documents/Quillory" "$user"
program=$build/app/quillory
"$program" >"$work/first.log" 2>&1 </dev/null &
first=$!
started+=("$first")
sleep 6

convert -size 900x700 xc:'#e8e0d0' -font DejaVu-Sans -gravity center -pointsize 24 \
  -annotate 0 'another window' "$work/other.png"
display -title other -geometry +1000+100 "$work/other.png" &
started+=($!)
sleep 2
xdotool search --name other windowraise windowfocus || true
sleep 1
shot instance-covered 1

start=$(date +%s%N)
status=0
"$program" >"$work/second.log" 2>&1 </dev/null || status=$?
echo "second start: exit status $status after $((($(date +%s%N) - start) / 1000000)) ms"
sleep 2
echo "main windows: $(xdotool search --onlyvisible --name '^Quillory$' | wc -l)"
echo "focused: $(xdotool getwindowfocus getwindowname 2>/dev/null || echo none)"
kill -0 "$first" && echo "the first copy still runs"
shot instance-raised 1

# Logout from the account card: the old copy lets the lock go and a new copy shows the login.
card_logout() { echo $((narrow_x + 266 - 235 + 50 + 76)) $((narrow_y + 75 + 34 + 42 + 22)); }
click $(button narrow $narrow_account_button)
sleep 2
click $(card_logout)
sleep 8
shot instance-after-logout 1
pgrep -f "^$program" | while read -r pid; do
  [[ $pid == "$first" ]] || started+=("$pid")
  echo "running: $pid $(tr '\0' ' ' </proc/"$pid"/cmdline 2>/dev/null)"
done
echo "first copy: $(kill -0 "$first" 2>/dev/null && echo running || echo ended)"
echo "logs: $(cat "$work/first.log" "$work/second.log" | tr '\n' ' ' | cut -c1-400)"
