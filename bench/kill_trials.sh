#!/usr/bin/env bash
# Builds quillory-sync and the kill trials in the normal (RelWithDebInfo) build, or the tree
# named by QUILLORY_BENCH_BUILD, and runs them; extra arguments go to the trials
# (--trials N --captures C --seed S). Prints the counts; exits 1 when any check did not hold.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLORY_BENCH_BUILD:-build}
if [[ ! -f "$root/$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$root/$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$root/$build" -j "$(nproc)" --target kill_trials quillory-sync
"$root/$build/bench/kill_trials" "$@"
