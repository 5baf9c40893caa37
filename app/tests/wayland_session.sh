#!/usr/bin/env bash
# wayland_session.sh BUILD_DIR weston|mutter: the program in a headless Wayland session with
# XWayland. Starts the compositor, the emulator with the demo captures and a remembered demo
# account, then quillory with nothing of a display but what that compositor gives its clients
# (WAYLAND_DISPLAY and DISPLAY; mutter's XWayland also wants its XAUTHORITY), never
# QT_QPA_PLATFORM: the program has to pick XWayland itself. Checks that its main window is
# mapped on the XWayland screen, and, under mutter, that it stands at the screen's right edge
# where the program places it. Weston's window manager places every X11 window itself,
# whatever position the window asks for, so there the position is the compositor's.
# Exits 77 (skipped) with a message where the compositor is missing or cannot start.
set -uo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"
build=$(realpath "${1:?usage: wayland_session.sh BUILD_DIR weston|mutter}")
compositor=${2:?usage: wayland_session.sh BUILD_DIR weston|mutter}
skip() { echo "skipped: $*"; exit 77; }

for tool in "$compositor:$compositor" Xwayland:xwayland xdotool:xdotool xwininfo:x11-utils \
  dbus-run-session:dbus-daemon; do
  command -v "${tool%%:*}" >/dev/null || skip "${tool%%:*} is missing (package ${tool#*:})"
done
for program in app/quillory tools/cloud-emulator/quillory-cloud tools/demo-profile/quillory-demo-profile; do
  [[ -x "$build/$program" ]] || skip "$build/$program is not built"
done
# Mutter wants a session bus of its own.
if [[ $compositor == mutter && -z "${QUILLORY_WAYLAND_BUS:-}" ]]; then
  QUILLORY_WAYLAND_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
exit_steps+=('rm -rf "$work"')
mkdir -m 700 "$work/runtime" "$work/home"
fail() {
  echo "FAIL: $*"
  for log in compositor.log quillory.log; do
    [[ -s "$work/$log" ]] && { echo "--- $log"; tail -n 30 "$work/$log"; }
  done
  exit 1
}

user=demo@quillory.example password=demo-password
start_cloud "$build" "$work" "$user" "$password" "$root/tools/cloud-emulator/demo/captures" >/dev/null
QUILLORY_PASSWORD=$password "$build/tools/demo-profile/quillory-demo-profile" \
  "$work/home/Documents/Quillory" "$user" >/dev/null || fail "the demo account could not be remembered"

width=1280 height=800 socket=wayland-quillory-$$
export XDG_RUNTIME_DIR=$work/runtime
case $compositor in
  weston)
    weston --backend=headless-backend.so --xwayland --socket="$socket" --width=$width \
      --height=$height --idle-time=0 --log="$work/compositor.log" </dev/null >/dev/null 2>&1 &
    announced='.*xserver listening on display \(:[0-9]*\).*' ;;
  mutter)
    mutter --wayland --headless --virtual-monitor ${width}x$height --wayland-display "$socket" \
      </dev/null >"$work/compositor.log" 2>&1 &
    announced='.*Using public X11 display \(:[0-9]*\).*' ;;
  *) echo "unknown compositor $compositor"; exit 2 ;;
esac
compositor_pid=$!
started+=("$compositor_pid")
# It names the X display its XWayland serves.
x_display=""
for _ in $(seq 150); do
  x_display=$(sed -n "s/$announced/\\1/p" "$work/compositor.log" 2>/dev/null | head -n 1)
  [[ -n "$x_display" ]] && break
  kill -0 "$compositor_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n "$x_display" ]] ||
  skip "$compositor with XWayland did not start here: $(tail -n 5 "$work/compositor.log" 2>/dev/null)"
client_env=(WAYLAND_DISPLAY="$socket" DISPLAY="$x_display")
if [[ $compositor == mutter ]]; then
  for _ in $(seq 50); do
    authority=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
    [[ -n "$authority" ]] && break
    sleep 0.1
  done
  [[ -n "$authority" ]] || fail "mutter named no X authority for its XWayland"
  client_env+=(XAUTHORITY="$authority")
fi

# No session bus for the program: the demo account's password stays in its profile.
env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" LANG=C.UTF-8 \
  "${client_env[@]}" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus" \
  QUILLORY_CONNECT_TO="$QUILLORY_CONNECT_TO" QUILLORY_CA_FILE="$QUILLORY_CA_FILE" \
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
  "$build/app/quillory" >"$work/quillory.log" 2>&1 </dev/null &
quillory_pid=$!
started=("$quillory_pid" "${started[@]}")

export "${client_env[@]}"
window=""
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^Quillory$' 2>/dev/null | head -n 1)
  [[ -n "$window" ]] && break
  kill -0 "$quillory_pid" 2>/dev/null || fail "quillory ended before its window showed"
  sleep 0.1
done
[[ -n "$window" ]] || fail "no main window was mapped on the XWayland screen $x_display within 30 s"

read -r screen_width screen_height < <(xdotool getdisplaygeometry)
((screen_width == width && screen_height == height)) ||
  fail "the XWayland screen is $screen_width x $screen_height, not the compositor's $width x $height"
# The narrow panel stands a fortieth of the screen's width from the right edge; anything
# within a twentieth is "at the edge", a window the compositor placed is not.
at_edge() { [[ $state == IsViewable ]] && ((gap >= 0 && gap <= width / 20 && y >= 0 && y < height)); }
for _ in $(seq 50); do
  info=$(xwininfo -id "$window")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  state=$(sed -n 's/^ *Map State: *//p' <<<"$info")
  gap=$((screen_width - x - w))
  at_edge && break
  [[ $compositor == weston && $state == IsViewable ]] && break
  sleep 0.1
done
[[ "$state" == IsViewable ]] || fail "the main window is not viewable: $state"
where="($w px wide at $x,$y, $gap px from the right edge) on XWayland's $x_display ($screen_width x $screen_height)"
if [[ $compositor == weston ]]; then
  echo "ok: quillory's main window is mapped $where under weston, started with only ${client_env[*]}"
  exit 0
fi
at_edge || fail "the main window is not at the right edge: $where"
echo "ok: quillory's main window is mapped at the right edge $where under mutter, started with only ${client_env[*]}"
