#!/usr/bin/env bash
# Time of a run that reads a saved 1 000-segment structure from the
# numerical Green's function file (GF) and adds a 20-segment wire joined to
# it, against solving the whole 1 020-segment structure afresh, in the same
# script run with VRX1500. The file is written first by a WG run (timed on
# its own). Usage: bench/ngf_partition.sh [build-dir] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-3}"
if [ ! -x "$build/engine/VRX1500" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j 8 --target VRX1500
fi
engine="$(cd "$build/engine" && pwd)/VRX1500"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
saved='GW 1,1000,0.,0.,-5.,0.,0.,5.,.001'
added='GW 2,20,0.,0.,5.,.5,0.,5.,.001'
tail_cards='EX 0,1,500,0,1.,0.\r\nRP 0,1,1,1000,90.,0.,0.,0.\r\nEN\r\n'
printf "CM WHOLE\r\nCE\r\n$saved\r\n$added\r\nGE 0\r\n$tail_cards" > WHOLE.ZOR
printf "CM SAVED\r\nCE\r\n$saved\r\nGE 0\r\nWG\r\nEN\r\n" > SAVE.ZOR
printf "CM READ\r\nCE\r\nGF\r\n$added\r\nGE 0\r\n$tail_cards" > READ.ZOR

# Best wall time of $runs runs of the engine on deck $1, in seconds.
best() {
  local deck="$1" best_t="" t0 t1 t
  printf '%s\r\n%s\r\n' "$deck.ZOR" "$deck.OUT" > INFILE.DAT
  for _ in $(seq "$runs"); do
    t0=$(date +%s.%N); "$engine" >/dev/null; t1=$(date +%s.%N)
    t=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best_t" ] || [ "$(echo "$t < $best_t" | bc -l)" = 1 ]; then best_t=$t; fi
  done
  printf '%.3f' "$best_t"
}
t_save=$(best SAVE)
t_whole=$(best WHOLE)
t_read=$(best READ)
echo "write the file (WG, 1 000 segments):        $t_save s"
echo "whole 1 020-segment structure afresh:        $t_whole s"
echo "GF + 20-segment wire joined to the saved one: $t_read s"
echo "ratio afresh / with the file: $(echo "$t_whole / $t_read" | bc -l | cut -c1-5)"
grep -h "FILL=" WHOLE.OUT READ.OUT | sed 's/^ */  matrix timing: /'
grep -h -A4 "ANTENNA INPUT PARAMETERS" WHOLE.OUT READ.OUT | grep "^ *1  *500" | sed 's/^/  input row: /'
