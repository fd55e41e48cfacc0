#!/usr/bin/env bash
# Builds and runs the out-of-core benchmark in a scratch directory (the
# scratch units are files in the working directory). Arguments, if any:
# the order and the block width (default 1600 and 703, the plan of VRX1500).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j 8 --target out_of_core_bench
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$root/build/bench/out_of_core_bench" "$@"
