#!/usr/bin/env bash
# build.sh BUILD_DIR [cmake options...]: installs what is missing, configures and builds.
# QUILLORY_BUILD_TARGETS="a b": builds only those targets.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}; shift || true
bash "$root/scripts/install-packages.sh"
cmake -S "$root" -B "$root/$dir" -G Ninja "$@" >/dev/null
targets=()
for target in ${QUILLORY_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$root/$dir" -j "$(nproc)" "${targets[@]}"
