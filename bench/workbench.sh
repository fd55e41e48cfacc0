#!/usr/bin/env bash
# Times the workbench with its engines side by side against one at a time:
#   1. the main job (examples/pbm1.answers, five steps per run, plots drawn
#      by gnuplot into PNG files), with the default --jobs;
#   2. a full default PBM_1 run (100 steps per run, no early stop) with the
#      default --jobs and with --jobs 1, the clock fixed, and the two reports,
#      transcripts and final decks compared byte for byte.
# Each run is made in its own directory under a scratch folder, one after
# another, so that the timings do not share the machine with each other.
# Arguments, if any: the steps of the full run (default 100).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j 8 --target probebench VRX1500 >/dev/null
steps=${1:-100}
work=$(mktemp -d /tmp/workbench_bench_XXXXXX)
export PROBEBENCH_FIXED_TIME="12-19-2026 15:40:07.250"

# Runs probebench in directory $1 with the answers file $2 and the further
# options; prints the seconds it took.
timed_run() {
  local dir=$1 answers=$2
  shift 2
  mkdir -p "$dir"
  cp "$root/build/engine/VRX1500" "$dir/VRX1500"
  local start end
  start=$(date +%s.%N)
  (cd "$dir" && "$root/build/workbench/probebench" --answers "$answers" \
      --transcript run.transcript "$@" > run.progress 2> run.messages)
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", e - s }'
}

main_job=$(timed_run "$work/main" "$root/examples/pbm1.answers" --plots plots)
echo "main job (default --jobs): $main_job s, $(ls "$work/main/plots" | grep -c png) plots"

printf '%s\n' "PBM_1" 2 "$steps" 2 2 2 1 0.5 1 1 2 NO NO YES > "$work/full.answers"
side=$(timed_run "$work/side" "$work/full.answers" --gnuplot /bin/true)
echo "PBM_1, $steps steps, default --jobs ($(nproc) processors): $side s"
serial=$(timed_run "$work/serial" "$work/full.answers" --gnuplot /bin/true --jobs 1)
echo "PBM_1, $steps steps, --jobs 1: $serial s"

same=yes
for f in PBM_1.DAT run.transcript run.progress PBM1.ZOR; do
  cmp -s "$work/side/$f" "$work/serial/$f" || { same=no; echo "differs: $f"; }
done
# The last listing, but for the engine's own clock (run identifier, timings).
untimed() { grep -a -v -e 'Run ID ' -e 'SEC\.' -e 'RUN TIME' "$1"; }
cmp -s <(untimed "$work/side/PBM1.OUT") <(untimed "$work/serial/PBM1.OUT") ||
  { same=no; echo "differs: PBM1.OUT"; }
evals=$(grep -a -o 'Total Function Evaluations: *[0-9]*' "$work/side/PBM_1.DAT" | grep -o '[0-9]*$')
echo "identical report, transcript, progress, last deck and listing: $same" \
  "($evals evaluations in the matrix)"
echo "Results in $work"
