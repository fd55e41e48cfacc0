#!/usr/bin/env bash
# Cards-to-pattern cost of VRX1500 as whole processes: a 51-segment and a
# 301-segment centre-fed dipole (one pattern direction, as the workbench
# asks) and the antenna-problem decks of tests/data/engine. Prints the mean
# wall time per process of each deck; the 301-segment deck is meant to stay
# under 40 ms.
# Usage: bench/deck.sh [build-dir] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-50}"
exe="$build/engine/VRX1500"
if [ ! -x "$exe" ]; then
  echo "missing $exe: build the engine first" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Centre-fed dipole of n segments and length len (wavelengths).
dipole() {
  local n=$1 half=$2
  printf 'CM DIPOLE BENCHMARK\r\nCE\r\nGW 1,%d,0.,0.,-%s,0.,0.,%s,0.00001\r\nGE\r\n' "$n" "$half" "$half"
  printf 'EX 0,1,%d,0,1.,0.\r\nFR 0,1,0,0,299.79564,0.\r\n' $((n / 2 + 1))
  printf 'RP 0,1,1,1001,90.,0.,0.,0.,1000.\r\nXQ\r\nEN\r\n'
}
dipole 51 .25 > "$work/dipole_51.zor"
dipole 301 .5 > "$work/dipole_301.zor"
cp "$root"/tests/data/engine/pbm*.zor "$work/"
cd "$work"

# Mean wall time of one engine run on deck $1, in microseconds.
mean_us() {
  printf '%s\r\nB.OUT\r\n' "$1" > INFILE.DAT
  "$exe" >/dev/null || { echo "the engine failed on $1" >&2; return 1; }
  grep -q "DEGREES  DEGREES" B.OUT || { echo "no pattern for $1" >&2; return 1; }
  local start end
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do "$exe" >/dev/null; done
  end=$(date +%s%N)
  echo $(( (end - start) / runs / 1000 ))
}
for deck in dipole_51.zor dipole_301.zor pbm*.zor; do
  us=$(mean_us "$deck")
  awk -v d="$deck" -v us="$us" 'BEGIN { printf "%-28s %8.1f ms per process\n", d, us / 1000 }'
done
