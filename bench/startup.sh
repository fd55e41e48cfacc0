#!/usr/bin/env bash
# Start-up cost of the engine: runs VRX1500 and VRX3000 on a minimal deck
# (comments, one wire, EN) as whole processes and compares them with
# /bin/true. Uses hyperfine when it is installed, otherwise a timing loop.
# Usage: bench/startup.sh [build-dir] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-200}"
for exe in VRX1500 VRX3000; do
  if [ ! -x "$build/engine/$exe" ]; then
    echo "missing $build/engine/$exe: build the engine first" >&2
    exit 1
  fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'CM START-UP BENCHMARK\r\nCE\r\nGW 1,5,0.,0.,-.25,0.,0.,.25,.001\r\nGE 0\r\nEN\r\n' > "$work/B.ZOR"
printf 'B.ZOR\r\nB.OUT\r\n' > "$work/INFILE.DAT"
cd "$work"

if command -v hyperfine >/dev/null 2>&1; then
  hyperfine -N --warmup 20 --runs "$runs" /bin/true "$build/engine/VRX1500" \
    "$build/engine/VRX3000"
  exit 0
fi
echo "hyperfine is not installed; timing $runs runs of each with a loop"
# Mean wall time of one run of the command, in microseconds.
mean_us() {
  local start end
  for _ in $(seq 20); do "$@" >/dev/null || return 1; done
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(( (end - start) / runs / 1000 ))
}
base=$(mean_us /bin/true)
"$build/engine/VRX1500" >/dev/null || { echo "the engine failed on the minimal deck" >&2; exit 1; }
echo "/bin/true: ${base} us per run"
for exe in VRX1500 VRX3000; do
  t=$(mean_us "$build/engine/$exe")
  echo "$exe: ${t} us per run ($(( t - base )) us above /bin/true)"
done
