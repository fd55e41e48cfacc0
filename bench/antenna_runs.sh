#!/usr/bin/env bash
# Runs the workbench on each antenna problem "PBM_1" to "PBM_5" whole, with
# the default run parameters (100 steps, no early stop), against the real
# engine, each in its own directory under a scratch folder, and prints the
# time, the number of evaluations and the best row of each report.
# Arguments, if any: the problem numbers to run (default 1 2 3 4 5).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 8 --target probebench VRX1500 >/dev/null
work=$(mktemp -d /tmp/antenna_runs_XXXXXX)
problems=("$@")
[ ${#problems[@]} -eq 0 ] && problems=(1 2 3 4 5)
for n in "${problems[@]}"; do
  dir="$work/PBM_$n"
  mkdir -p "$dir"
  cp "$root/build/engine/VRX1500" "$dir/VRX1500"
  nd=2
  [ "$n" = 5 ] && nd=5
  # The function, then every editing box at its default, then the questions.
  printf '%s\n' "PBM_$n" "$nd" 100 2 2 2 1 0.5 1 1 2 NO NO YES > "$dir/run.answers"
  start=$(date +%s.%N)
  (cd "$dir" && "$root/build/workbench/probebench" --answers run.answers \
      --transcript run.transcript --gnuplot /bin/true > run.out)
  end=$(date +%s.%N)
  evals=$(grep -a -o 'Total Function Evaluations: *[0-9]*' "$dir/PBM_$n.DAT" | grep -o '[0-9]*$')
  awk -v n="$n" -v s="$start" -v e="$end" -v k="$evals" \
    'BEGIN { printf "PBM_%s: %.1f s, %s evaluations in the matrix\n", n, e - s, k }'
  tail -c 140 "$dir/PBM_$n.DAT" | tr -d '\r'
done
echo "Results in $work"
