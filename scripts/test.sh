#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then the whole suite
# again under AddressSanitizer and UBSan, and a fixed budget of fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600
bash scripts/sanitize.sh
bash scripts/fuzz.sh
