#!/usr/bin/env bash
# atspi_tree.sh MAINWND_SHOW: shows the main window on a virtual screen with the desktop's
# accessibility bus and reads it from outside the process through AT-SPI (atspi_tree.py).
# Exits 77 (skipped) with a message when that cannot start here.
set -uo pipefail
show=$1
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "skipped: $*"; exit 77; }

[[ -x "$show" ]] || skip "$show is not built"
command -v xvfb-run >/dev/null || skip "xvfb-run is missing (package xvfb)"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is missing (package dbus-daemon)"
launcher=/usr/libexec/at-spi-bus-launcher
[[ -x "$launcher" ]] || skip "$launcher is missing (package at-spi2-core)"
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || skip "python3 cannot import pyatspi (package python3-pyatspi)"

if [[ -z "${QUILLORY_ATSPI_INNER:-}" ]]; then
  QUILLORY_ATSPI_INNER=1 exec xvfb-run -a -s "-screen 0 1920x1080x24" \
    dbus-run-session -- bash "$0" "$@"
fi

"$launcher" --launch-immediately &
bus=$!
show_pid=""
trap 'kill $show_pid "$bus" 2>/dev/null; wait 2>/dev/null' EXIT
sleep 1
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
  "$show" --quit-after 30000 >/dev/null 2>&1 &
show_pid=$!
/usr/bin/python3 "$here/atspi_tree.py"
