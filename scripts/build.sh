#!/usr/bin/env bash
# build.sh BUILD_DIR [cmake options...]: installs what is missing, configures and builds.
# BUILD_DIR is taken in the checkout unless it is an absolute path.
# QUILLORY_BUILD_TARGETS="a b": builds only those targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}; shift || true
[[ "$dir" == /* ]] || dir=$root/$dir
bash "$root/scripts/install-packages.sh"
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
targets=()
for target in ${QUILLORY_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
