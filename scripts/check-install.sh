#!/usr/bin/env bash
# check-install.sh BUILD_DIR: checks that the CA certificates are installed, then installs a
# built tree into a temporary prefix and checks it as a user would meet it: the layout, the
# desktop entry, the AppStream metainfo, the icon at each size of the icon theme, the manual
# pages (rendered without warnings), the help (compiled files and HTML pages), libraries found
# beside the programs (not in the build tree), and the installed program started on a virtual
# screen until its login window shows. Then makes the Debian package, checks its dependencies
# (the CA certificates among them), runs lintian on it (no errors; the warnings are shown) and,
# as root, installs it with apt-get, starts /usr/bin/quillory the same way and removes it again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:?usage: check-install.sh BUILD_DIR}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

# Without the CA bundle no sign-in can verify the service: the setup installs it.
dpkg-query -W -f='${Status}' ca-certificates 2>/dev/null | grep -q "install ok installed" ||
  fail "ca-certificates is not installed (scripts/install-packages.sh installs it)"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
# The libraries are the programs' own, out of the linker's path: lib/<multiarch>/quillory.
libdir=$(cd "$prefix" && ls -d lib/*/quillory lib/quillory 2>/dev/null | head -n 1 || true)
[[ -n "$libdir" ]] || fail "the install has no lib/<multiarch>/quillory folder of libraries"
for file in bin/quillory bin/quillory-sync bin/quillory-cloud "$libdir/libtidewell.so" \
  "$libdir/libferrolink.so" "$libdir/libkeyloft.so" "$libdir/libcrashreporter.so" \
  share/applications/quillory.desktop \
  share/icons/hicolor/256x256/apps/quillory.png share/quillory/help/Quillory.chm \
  share/quillory/help/Quillory_Help_EN.chm; do
  [[ -e "$prefix/$file" ]] || fail "the install has no $file"
done
[[ -d "$prefix/share/quillory/UI" ]] || fail "the install has no share/quillory/UI"
desktop-file-validate "$prefix/share/applications/quillory.desktop" || fail "the desktop entry is not valid"
[[ $(identify -format '%wx%h' "$prefix/share/icons/hicolor/256x256/apps/quillory.png") == 256x256 ]] ||
  fail "the icon is not 256 x 256"
for size in 16 22 24 32 48 64 128 512; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/quillory.png
  [[ -e "$icon" ]] || fail "the install has no icon of $size px"
  [[ $(identify -format '%wx%h' "$icon") == "${size}x${size}" ]] ||
    fail "the $size px icon is $(identify -format '%wx%h' "$icon")"
done
metainfo=$prefix/share/metainfo/example.quillory.quillory.metainfo.xml
[[ -e "$metainfo" ]] || fail "the install has no AppStream metainfo"
# The screenshots and the home page are on the project's site, which a check cannot reach.
appstreamcli validate --no-net "$metainfo" >"$work/appstream" 2>&1 ||
  { cat "$work/appstream"; fail "the AppStream metainfo does not validate"; }
for page in quillory quillory-sync quillory-cloud; do
  man_page=$prefix/share/man/man1/$page.1.gz
  [[ -e "$man_page" ]] || fail "the install has no manual page for $page"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" 2>"$work/man" >"$work/man.txt" ||
    fail "man cannot render the page of $page"
  [[ ! -s "$work/man" ]] || { cat "$work/man"; fail "the manual page of $page renders with warnings"; }
  grep -q "^NAME" "$work/man.txt" || fail "the manual page of $page has no NAME section"
done
bash "$root/help/check.sh" "$prefix/share/quillory/help" >"$work/help" 2>&1 ||
  { cat "$work/help"; fail "the installed help is incomplete"; }
# Every library of ours comes from the prefix, none from the build tree.
ldd "$prefix/bin/quillory" >"$work/ldd"
ldd "$prefix/bin/quillory-sync" >>"$work/ldd"
if grep -q "not found" "$work/ldd"; then cat "$work/ldd"; fail "the installed programs miss libraries"; fi
for lib in tidewell ferrolink keyloft crashreporter; do
  grep -Eq "lib$lib.so => $prefix/(bin/\.\./)?$libdir/" "$work/ldd" || { cat "$work/ldd"; fail "lib$lib.so is not taken from the prefix"; }
done
"$prefix/bin/quillory-sync" --help >/dev/null || fail "the installed quillory-sync does not run"
echo "check-install: installed layout, desktop entry, metainfo, icons, manual pages, help and libraries are right"

# Starts $1 with a home of its own on a virtual screen; true once its login window shows.
shows_login() {
  local program=$1 home=$work/home-$RANDOM
  mkdir -p -m 700 "$home"
  # On the virtual screen as on a desktop, whatever platform the tests run on.
  QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home \
    ASAN_OPTIONS=detect_leaks=0 \
    QUILLORY_PROGRAM=$program xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
      "$QUILLORY_PROGRAM" >"$HOME/log" 2>&1 </dev/null & pid=$!
      for _ in $(seq 200); do
        if xdotool search --onlyvisible --name "^Sign in to Quillory$" >/dev/null 2>&1; then
          kill "$pid"; wait "$pid" 2>/dev/null; exit 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill "$pid" 2>/dev/null; cat "$HOME/log"; exit 1'
}
shows_login "$prefix/bin/quillory" || fail "the installed program showed no login window within 20 s"
echo "check-install: the installed program shows its login window"

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; fail "cpack could not make the package"; }
deb=$(ls "$work"/package/quillory_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libcurl gstreamer1.0-libav gstreamer1.0-plugins-good ca-certificates \
  libqt6keychain1 libsecret-1-0; do
  [[ "$depends" == *"$needed"* ]] || fail "the package does not depend on $needed: $depends"
done
dpkg-deb -c "$deb" >"$work/contents"
grep -q " ./usr/bin/quillory$" "$work/contents" || fail "the package has no /usr/bin/quillory"
echo "check-install: $(basename "$deb") depends on: $depends"
# Debian's own checks of a package: errors fail, warnings are shown.
lintian_status=0
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || lintian_status=$?
# 1: lintian itself failed; 2: it found what fails a package (errors).
((lintian_status != 1)) || { cat "$work/lintian"; fail "lintian could not check the package"; }
if ((lintian_status == 2)) || grep -q "^E: " "$work/lintian"; then cat "$work/lintian"; fail "lintian finds errors in the package"; fi
grep -q "^W: " "$work/lintian" && { echo "check-install: lintian warnings:"; grep "^W: " "$work/lintian"; }
echo "check-install: lintian finds no errors in the package"

if [[ $(id -u) -eq 0 && -z "${QUILLORY_SKIP_DEB_INSTALL:-}" ]]; then
  if dpkg-query -W -f='${Status}' quillory 2>/dev/null | grep -q "ok installed"; then
    echo "check-install: a quillory package is installed already; not replacing it"
  else
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null || fail "apt-get could not install the package"
    status=0
    shows_login /usr/bin/quillory || status=$?
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quillory >/dev/null
    ((status == 0)) || fail "the packaged program showed no login window within 20 s"
    echo "check-install: the package installs with apt-get and its program shows its login window"
  fi
fi
