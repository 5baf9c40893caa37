#!/bin/sh
# Rebuilds the artwork generator and redraws every skin picture into skin/art
# (pictures, art.qrc, catalog.inc, cursors.inc). Running it twice gives
# byte-identical files, also from another build (Release or sanitizers) or machine, as long
# as it has Debian 12's Qt and the fonts of scripts/packages.txt: the pictures with the
# product name are drawn with those fonts. QUILLORY_ART_BUILD: its build folder (default build-art in the checkout).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${QUILLORY_ART_BUILD:-build-art}
QUILLORY_BUILD_TARGETS=quillory-artwork bash "$root/scripts/build.sh" "$build" \
  -DCMAKE_BUILD_TYPE=Release -DQUILLORY_BUILD_TESTS=OFF
case $build in /*) ;; *) build=$root/$build ;; esac
rm -rf "$root/skin/art/png" "$root/skin/art/bmp" "$root/skin/art/cur" "$root/skin/art/ico" \
  "$root/skin/art/hicolor"
"$build/tools/artwork/quillory-artwork" "$root/skin/art"
