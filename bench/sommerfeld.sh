#!/usr/bin/env bash
# Builds and runs the Sommerfeld ground benchmark: grid generation times and
# fill times over the Sommerfeld ground against the reflection-coefficient
# ground.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 8 --target sommerfeld_bench
./build/bench/sommerfeld_bench "$@"
