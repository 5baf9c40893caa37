#!/usr/bin/env bash
# Runs the desktop program as a person would in each sync status, on a virtual 1920 × 1080
# screen with a compositor, against quillory-cloud: up to date, syncing, offline, signed out,
# certificate not trusted and disk almost full. For each it takes the screen with the account
# card open, in the narrow and then the wide mode: STATE-narrow.png, STATE-wide.png.
# Usage: status-shots.sh [OUT_DIR] (needs a built tree in $QUILLORY_BUILD_DIR, default build).
# shellcheck disable=SC2046
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
begin_shots "status" "$@"

user=demo@quillory.example
work=$(mktemp -d)
exit_steps+=('rm -rf "$work"')
mkdir -p "$work/seed"
cp "$root"/tools/cloud-emulator/demo/captures/* "$work/seed/"
start_cloud "$build" "$work" "$user" demo-password "$work/seed"
cloud_ca=$QUILLORY_CA_FILE cloud_at=$QUILLORY_CONNECT_TO
# A second service whose many captures keep a pass busy for a while (each download costs
# its own request; many small ones take longer than a few large ones, and little memory).
mkdir -p "$work/busy"
"$build/tools/cloud-emulator/quillory-cloud" --ca-out "$work/busy/ca.pem" --user "$user" \
  --password demo-password --synthetic 120000 --size 200 >"$work/busy/port" 2>/dev/null &
started+=($!)
for _ in $(seq 100); do [[ -s "$work/busy/port" ]] && break; sleep 0.1; done
busy_at=127.0.0.1:$(head -n 1 "$work/busy/port")

# run_state NAME PASSWORD [VAR=VALUE...]: a fresh home signed in with PASSWORD, the program
# started with the variables, and the two screenshots once its first pass has had its time
# ($wait seconds). After the narrow shot, `then_narrow` runs when set.
wait=6 then_narrow=
run_state() {
  local name=$1 password=$2 pid
  shift 2
  rm -rf "$work/home"
  mkdir -p "$work/home"
  HOME=$work/home QUILLORY_PASSWORD=$password \
    "$build/tools/demo-profile/quillory-demo-profile" "$work/home/Documents/Quillory" "$user"
  env HOME="$work/home" XDG_RUNTIME_DIR="$work" ASAN_OPTIONS=detect_leaks=0 \
    QUILLORY_CONNECT_TO="$cloud_at" QUILLORY_CA_FILE="$cloud_ca" "$@" \
    "$build/app/quillory" >"$work/$name.log" 2>&1 &
  pid=$!
  started+=("$pid")
  sleep "$wait"
  click $(button narrow $narrow_account_button)
  shot "$name-narrow" 1
  [[ -n "$then_narrow" ]] && $then_narrow
  xdotool key Escape
  click $(button narrow $narrow_mode_button)
  sleep 3
  click $(button wide $wide_account_button)
  shot "$name-wide" 2
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

run_state up-to-date demo-password
wait=2 run_state syncing demo-password QUILLORY_CONNECT_TO="$busy_at" \
  QUILLORY_CA_FILE="$work/busy/ca.pem"
run_state offline demo-password QUILLORY_CONNECT_TO=127.0.0.1:1
# Signed out: the card's "Sign in again", the login window for the same account, the right
# password, and the card again.
sign_in_again() {
  click $((narrow_x + 106)) $((narrow_y + 153))
  shot signed-out-login 2
  xdotool type --delay 20 demo-password
  xdotool key Return
  sleep 4
  click $(button narrow $narrow_account_button)
  shot signed-in-again 2
}
then_narrow=sign_in_again run_state signed-out not-the-password
run_state certificate demo-password QUILLORY_CA_FILE=/etc/ssl/certs/ca-certificates.crt
run_state disk-full demo-password QUILLORY_DISK_RESERVE_MB=100000000
