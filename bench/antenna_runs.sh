#!/usr/bin/env bash
# Runs the workbench on each antenna problem "PBM_1" to "PBM_5" whole, with
# the default run parameters (100 steps, no early stop), against the real
# engine, each in its own directory under a scratch folder, and prints the
# time, the number of evaluations and the best row of each report. The
# problems run side by side, one process each.
# Arguments, if any: the problem numbers to run (default 1 2 3 4 5).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 8 --target probebench VRX1500 >/dev/null
work=$(mktemp -d /tmp/antenna_runs_XXXXXX)
problems=("$@")
[ ${#problems[@]} -eq 0 ] && problems=(1 2 3 4 5)

# One whole run of problem $1 in its directory; its time goes to seconds.txt.
run_problem() {
  local n=$1 dir="$work/PBM_$1" nd=2
  mkdir -p "$dir"
  cp "$root/build/engine/VRX1500" "$dir/VRX1500"
  [ "$n" = 5 ] && nd=5
  # The function, then every editing box at its default, then the questions.
  printf '%s\n' "PBM_$n" "$nd" 100 2 2 2 1 0.5 1 1 2 NO NO YES > "$dir/run.answers"
  local start end
  start=$(date +%s.%N)
  (cd "$dir" && "$root/build/workbench/probebench" --answers run.answers \
      --transcript run.transcript --gnuplot /bin/true > run.out)
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f\n", e - s }' > "$dir/seconds.txt"
}

for n in "${problems[@]}"; do run_problem "$n" & done
wait
for n in "${problems[@]}"; do
  dir="$work/PBM_$n"
  evals=$(grep -a -o 'Total Function Evaluations: *[0-9]*' "$dir/PBM_$n.DAT" | grep -o '[0-9]*$')
  echo "PBM_$n: $(cat "$dir/seconds.txt") s, $evals evaluations in the matrix; best row:"
  tail -c 140 "$dir/PBM_$n.DAT" | tr -d '\r'
done
echo "Results in $work"
