#!/usr/bin/env bash
# Fuzzing for a fixed time budget, FUZZ_SECONDS (default 60) per stage:
#  1. the libFuzzer target of the card reader and the geometry section
#     (tests/fuzz/geometry_fuzz.cpp), built with clang, AddressSanitizer and
#     UBSan into build-fuzz/ where clang's libFuzzer is at hand;
#  2. scripts/fuzz_decks.py, which mutates the seed decks and runs the engine
#     program on each with a time limit (the sanitizer build's VRX60 when
#     build-asan/ holds one, else the plain build's).
# A crash, a hang, a sanitizer report or a deck run that ends with status 0
# over a value in its listing that is not a number fails the script; the
# inputs that caused them are left in fuzz-out/. JOBS sets the build's
# parallel jobs. FUZZ_SEED (default 1) seeds both stages, so that every run
# tries the same inputs in the same order and a test run passes or fails
# alike on every machine; another value explores other inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
seed=${FUZZ_SEED:-1}
jobs=${JOBS:-$(nproc)}
out=fuzz-out
seeds=(tests/fuzz/decks examples tests/data/engine)
rm -rf "$out"
mkdir -p "$out/corpus"

# clang's libFuzzer: a probe target must link with -fsanitize=fuzzer.
probe='extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }'
if command -v clang++ >/dev/null &&
   echo "$probe" | clang++ -x c++ -fsanitize=fuzzer - -o "$out/probe" 2>/dev/null; then
  flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORAX_FUZZ=ON \
    -DVORAX_STATIC_ENGINE=OFF -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
  cmake --build build-fuzz -j "$jobs" --target geometry_fuzz
  # libFuzzer reports every new input it finds; its log stays in fuzz-out/
  # and only the end of it is shown, the whole of that end on a failure.
  log="$out/geometry_fuzz.log"
  if ASAN_OPTIONS=detect_leaks=1 ./build-fuzz/tests/geometry_fuzz -max_total_time="$seconds" -seed="$seed" \
      -timeout=10 -max_len=4096 -print_final_stats=1 -artifact_prefix="$out/" \
      "$out/corpus" "${seeds[@]}" >"$log" 2>&1; then
    tail -n 12 "$log"
  else
    tail -n 200 "$log"
    echo "fuzz: the libFuzzer target failed; the whole log is $log" >&2
    exit 1
  fi
else
  echo "fuzz: no clang with libFuzzer here; the in-process target is left out"
fi

# A deck slower than the limit under the sanitizers is run again on the plain
# build before it counts as a hang.
engine=build/engine/VRX60
[ -x build-asan/engine/VRX60 ] && engine=build-asan/engine/VRX60
ASAN_OPTIONS=detect_leaks=1:exitcode=86 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=87 \
  python3 scripts/fuzz_decks.py --engine "$engine" --seconds "$seconds" --seed "$seed" --timeout 10 \
  --confirm-engine build/engine/VRX60 --confirm-timeout 60 --out "$out/decks" "${seeds[@]}"
