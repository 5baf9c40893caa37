#!/usr/bin/env bash
# Builds the sync benchmark in the normal (RelWithDebInfo) build and runs it; extra
# arguments go to the benchmark (--captures N --size BYTES --records M). The item panel
# benchmark is built with it: build/bench/panel_bench [--captures N].
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
QUILLORY_BUILD_TARGETS="sync_bench connections_bench panel_bench" \
  bash "$root/scripts/build.sh" build -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$root/build/bench/sync_bench" "$@"
