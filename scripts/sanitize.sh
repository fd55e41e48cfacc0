#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UBSan into build-asan/
# (the engine programs linked dynamically, as the sanitizers' runtimes need)
# and runs every test there. A sanitizer report fails its test: UBSan does
# not recover, and both sanitizers end a process with a status of their own
# (86, 87) that no engine run gives. JOBS sets the parallel jobs (default:
# the processors).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
# GCC's maybe-uninitialized analysis reports false cases inside the standard
# library's std::function under the sanitizers' instrumentation.
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
flags+=" -Wno-maybe-uninitialized"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORAX_STATIC_ENGINE=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:exitcode=86:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=87
# The scripted workbench run starts the engine thousands of times and takes
# minutes here: in a fresh build its cost is seeded so that ctest starts it
# first and the other tests run beside it.
costs=build-asan/Testing/Temporary/CTestCostData.txt
if [ ! -f "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  printf 'AntennaEngine.ScriptedDipoleRunOfTheWorkbench 1 400\n---\n' > "$costs"
fi
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900
