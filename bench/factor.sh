#!/usr/bin/env bash
# Installs OpenBLAS if missing, builds the factorisation benchmark and runs it
# single-threaded. Arguments, if any, are the matrix orders (default 500 1500 3000).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! dpkg-query -W -f='${Status}' libopenblas-dev 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y libopenblas-dev
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 8 --target factor_bench
OPENBLAS_NUM_THREADS=1 ./build/bench/factor_bench "$@"
