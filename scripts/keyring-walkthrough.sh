#!/usr/bin/env bash
# Runs the program as a person would with the desktop's keyring: on a virtual screen with a
# compositor, a private session bus (dbus-run-session) and gnome-keyring unlocked with a
# password on its standard input, against quillory-cloud. Signs in, restarts (the local captures
# removed first, so they come back only if the pass signs in with the keyring's password), logs
# out from the account card, signs in again, locks the keyring and declines the unlock prompt,
# and last starts without any session bus on an earlier version's profile. Takes screenshots of
# each step and prints what the keyring and "Userprofile.cfg" hold.
# Usage: keyring-walkthrough.sh [OUT_DIR] (needs a built tree in $QUILLORY_BUILD_DIR, default build).
# The place helpers of lib.sh (button, ...) print "X Y", split into two arguments.
# shellcheck disable=SC2046
set -uo pipefail
if [[ -z "${QUILLORY_ON_PRIVATE_BUS:-}" ]]; then
  QUILLORY_ON_PRIVATE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
begin_shots "keyring" "$@"

user=demo@quillory.example
work=$(mktemp -d)
exit_steps+=('rm -rf "$work"')
mkdir -p "$work/seed" "$work/home/.local/share"
chmod 700 "$work"
cp "$root"/tools/cloud-emulator/demo/captures/* "$work/seed/"
start_cloud "$build" "$work" "$user" demo-password "$work/seed"
export HOME=$work/home XDG_RUNTIME_DIR=$work XDG_DATA_HOME=$work/home/.local/share ASAN_OPTIONS=detect_leaks=0
# The unlock prompt the bus starts shows on the virtual screen.
dbus-update-activation-environment DISPLAY XAUTHORITY
printf %s unlock-me | gnome-keyring-daemon --unlock --components=secrets >/dev/null
sleep 0.5
profile=$HOME/Documents/Quillory/Userprofile.cfg
data=$HOME/Documents/Quillory/$user
program=$build/app/quillory

show_state() {
  echo "   keyring: $(timeout 5 secret-tool lookup server Quillory user "$user" 2>/dev/null || echo '<nothing>')"
  if [[ -e "$profile" ]]; then
    echo "   Userprofile.cfg (mode $(stat -c %a "$profile")): $(xxd -p "$profile" | tr -d '\n')"
  else
    echo "   Userprofile.cfg: <missing>"
  fi
}
sign_in() {
  xdotool type --delay 20 "$user"; xdotool key Tab
  xdotool type --delay 20 "demo-password"; xdotool key Return
}
# The card's logout button: the card stands 235 left of the window's right edge, 75 below its top;
# the sync status's one-row band (34 high, "Up to date") moves the button down.
card_logout() { echo $((narrow_x + 266 - 235 + 50 + 76)) $((narrow_y + 75 + 34 + 42 + 22)); }
start_program() { "$program" >>"$work/quillory.log" 2>&1 </dev/null & pid=$!; started+=($pid); }
stop_program() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; sleep 1; }

echo "== 1. no profile: the login window; sign in"
start_program
shot k01-login 4
sign_in
shot k02-signed-in 5
click $(button narrow $narrow_account_button); shot k03-card-keyring 2
xdotool key Escape
show_state
stop_program $pid

echo "== 2. restart: the password from the keyring"
rm -rf "$data"
start_program
shot k04-restart 6
echo "   captures synced: $(ls "$data/Data" 2>/dev/null | wc -l)"
click $(button narrow $narrow_account_button); shot k05-card-restart 2

echo "== 3. logout from the card"
click $(card_logout)
wait $pid 2>/dev/null
shot k06-after-logout 3
show_state
# The new copy shows the login window: sign in again for the next step.
sign_in
sleep 5
show_state
stop_program "$(pgrep -n -f "^$program")"

echo "== 4. the keyring locked; its unlock prompt declined"
rm -rf "$data"
dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
  org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login >/dev/null
start_program
shot k07-unlock-prompt 5
xdotool key Escape
shot k08-prompt-declined 3
click $(button narrow $narrow_account_button); shot k09-card-signed-out 2
echo "   captures synced: $(ls "$data/Data" 2>/dev/null | wc -l)"
echo "   Userprofile.cfg: $(xxd -p "$profile" | tr -d '\n')"
stop_program $pid

echo "== 5. no session bus, an earlier version's profile (the password in it)"
QUILLORY_PASSWORD=demo-password "$build/tools/demo-profile/quillory-demo-profile" "$HOME/Documents/Quillory" "$user"
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" start_program
shot k10-no-keyring 6
click $(button narrow $narrow_account_button); shot k11-card-file 2
echo "   Userprofile.cfg (mode $(stat -c %a "$profile")): $(xxd -p "$profile" | tr -d '\n')"
stop_program $pid
echo "== what the program said"
grep "^Quillory:" "$work/quillory.log" || true
