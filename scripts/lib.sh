# Sourced by the scripts that run the program against quillory-cloud on a screen (demo.sh,
# screenshots.sh): the processes they start and stop, the re-run on a virtual screen, the
# emulator's start, the screenshot and pointer helpers, and where the program's windows stand.
# Sets `root` (the checkout). Source it first, before any `cd`.
# Its variables are for the scripts that source it.
# shellcheck shell=bash disable=SC2034

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The calling script, for its re-run; $0 may be relative to the folder it was started from.
this_script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

# ---- processes started here end with the script -----------------------------------------------
started=()    # pids, stopped in this order at exit
exit_steps=() # commands run after they have stopped (e.g. removing a work folder)
stop_started() {
  local pid step
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  for step in "${exit_steps[@]}"; do eval "$step"; done
}
trap stop_started EXIT

# ---- the virtual screen -----------------------------------------------------------------------
virtual_screen=1920x1080x24
# The one sentinel: set only for the re-run inside xvfb-run, and not passed on to what it starts.
on_virtual_screen=${QUILLORY_IN_XVFB:-}
unset QUILLORY_IN_XVFB

# Outside: re-runs the calling script with the arguments on a virtual screen and never returns.
# Inside: starts the compositor (without one, transparent pixels show black).
run_on_virtual_screen() {
  if [[ -z "$on_virtual_screen" ]]; then
    QUILLORY_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 $virtual_screen" bash "$this_script" "$@"
  fi
  xcompmgr &
  started+=($!)
}

# begin_shots SUBFOLDER [OUT_DIR]: the built tree in `build` ($QUILLORY_BUILD_DIR, default
# build), the shots in `shot_dir` (OUT_DIR, default screenshots/SUBFOLDER), and the rest of the
# script on a virtual screen with a compositor.
begin_shots() {
  build=$root/${QUILLORY_BUILD_DIR:-build}
  shot_dir=$(realpath -m "${2:-$root/screenshots/$1}")
  [[ -n "$on_virtual_screen" ]] || mkdir -p "$shot_dir"
  run_on_virtual_screen "$shot_dir"
}

# ---- the emulator -----------------------------------------------------------------------------
# start_cloud BUILD_DIR WORK_DIR USER PASSWORD SEED_DIR [PORT]: starts quillory-cloud of the
# built tree on PORT (default 0: a free one) with the account and the captures of SEED_DIR,
# its CA in WORK_DIR/ca.pem, its port and log in WORK_DIR/cloud.port and cloud.log. Returns once
# it listens, with the port in cloud_port and QUILLORY_CONNECT_TO / QUILLORY_CA_FILE exported
# for the program; fails, showing the log, if it ends or says no port within 30 s.
start_cloud() {
  local build=$1 work=$2 user=$3 password=$4 seed=$5 port=${6:-0} pid
  "$build/tools/cloud-emulator/quillory-cloud" --port "$port" --ca-out "$work/ca.pem" \
    --user "$user" --password "$password" --seed "$seed" \
    >"$work/cloud.port" 2>"$work/cloud.log" </dev/null &
  pid=$!
  started+=("$pid")
  # It prints the port once it listens.
  for _ in $(seq 300); do
    [[ -s "$work/cloud.port" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  cloud_port=$(head -n 1 "$work/cloud.port")
  if [[ ! "$cloud_port" =~ ^[0-9]+$ || ! -s "$work/ca.pem" ]]; then
    echo "quillory-cloud did not start:"
    cat "$work/cloud.log"
    exit 1
  fi
  export QUILLORY_CONNECT_TO=127.0.0.1:$cloud_port QUILLORY_CA_FILE=$work/ca.pem
}

# start_demo_cloud BUILD_DIR [USER]: a scratch folder in `work` (removed at exit) with a home in
# it; quillory-cloud of the built tree serving the demo captures to USER (default
# demo@quillory.example, password demo-password); the program's HOME and XDG_RUNTIME_DIR there.
start_demo_cloud() {
  local build=$1 user=${2:-demo@quillory.example}
  work=$(mktemp -d)
  # shellcheck disable=SC2016 # expanded when the step runs
  exit_steps+=('rm -rf "$work"')
  mkdir -p "$work/seed" "$work/home"
  cp "$root"/tools/cloud-emulator/demo/captures/* "$work/seed/"
  start_cloud "$build" "$work" "$user" demo-password "$work/seed"
  export HOME=$work/home XDG_RUNTIME_DIR=$work ASAN_OPTIONS=detect_leaks=0
}

# sign_in_demo: types the demo account and its password into the login window, which has
# the keyboard.
sign_in_demo() {
  xdotool type --delay 20 "demo@quillory.example"; xdotool key Tab
  xdotool type --delay 20 "demo-password"; xdotool key Return
}

# ---- where the program's windows stand on the 1920 x 1080 screen ------------------------------
# The narrow window's top-left corner (266 wide) and the wide window's (1536 wide).
narrow_x=1654 narrow_y=38
wide_x=189 wide_y=38 wide_width=1536
# Buttons are 35 x 35 at y 40 of either window; their x in the window.
button_y=40 button_size=35
narrow_mode_button=90 narrow_account_button=132
wide_mode_button=$((wide_width - 135)) wide_account_button=$((wide_width - 93))
# The item panel starts at (10, 90) in the window; the wide one's cards are 213 x 221 apart
# from (14, 3) in the panel.
panel_x=10 panel_y=90
card_x=14 card_y=3 card_step_x=213 card_step_y=221
# The player (525 x 191) stands centred on the screen; its close button at (473, 7) in it.
player_x=697 player_y=444 player_close_x=473 player_close_y=7

# The screen point of the centre of the button at X in the window: button narrow|wide X.
button() {
  local x=$narrow_x y=$narrow_y
  [[ $1 == wide ]] && x=$wide_x y=$wide_y
  echo $((x + $2 + button_size / 2)) $((y + button_y + button_size / 2))
}
# The screen point DX, DY (default 100, 75: the picture's middle) into the wide window's card
# in column COL and row ROW: card COL ROW [DX DY].
card() {
  echo $((wide_x + panel_x + card_x + $1 * card_step_x + ${3:-100})) \
    $((wide_y + panel_y + card_y + $2 * card_step_y + ${4:-75}))
}
# The middle of the narrow window's first card.
narrow_first_card() { echo $((narrow_x + panel_x + 98)) $((narrow_y + panel_y + card_y + 73)); }
player_close_button() {
  echo $((player_x + player_close_x + button_size / 2)) $((player_y + player_close_y + button_size / 2))
}

# ---- looking and pointing ---------------------------------------------------------------------
# shot NAME [SECONDS]: waits (default 1 s), then saves the screen as $shot_dir/NAME.png.
shot_dir=$root/screenshots
shot() {
  sleep "${2:-1}"
  import -window root "$shot_dir/$1.png"
  echo "   ${shot_dir#"$root"/}/$1.png"
}
click() { xdotool mousemove "$1" "$2" click 1; }
double_click() { xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1; }
right_click() { xdotool mousemove "$1" "$2" click 3; }
