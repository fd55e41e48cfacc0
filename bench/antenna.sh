#!/usr/bin/env bash
# Builds and runs the antenna evaluation benchmark. Argument, if any: the
# number of evaluations (default 200).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 8 --target antenna_bench
./build/bench/antenna_bench "$@"
