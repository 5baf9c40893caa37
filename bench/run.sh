#!/usr/bin/env bash
# Builds the sync benchmark in the normal (RelWithDebInfo) build and runs it; extra
# arguments go to the benchmark (--captures N --size BYTES --records M). The item panel
# benchmark is built with it: build/bench/panel_bench [--captures N]. Then the idle
# benchmark runs, QUILLORY_IDLE_SECONDS (20) seconds a case: build/bench/idle_bench [--seconds S],
# and the search benchmark: build/bench/search_bench [--captures N] [--rounds R].
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
QUILLORY_BUILD_TARGETS="sync_bench connections_bench panel_bench idle_bench search_bench" \
  bash "$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$root/build/bench/sync_bench" "$@"
"$root/build/bench/idle_bench" --seconds "${QUILLORY_IDLE_SECONDS:-20}"
"$root/build/bench/search_bench"
