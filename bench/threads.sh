#!/usr/bin/env bash
# Whole-process times of VRX1500 on one thread (OMP_NUM_THREADS=1) and on
# its default thread count (OMP_NUM_THREADS unset: the processors it may
# use), each pair measured side by side (runs alternate, so both meet the
# same load): a 1500-segment dipole (meant to run at least 2.5 times faster
# on the default count), PBM_2's ten dipoles of 490 segments (1.5 times), a
# 51-segment dipole (no slower), and the minimal deck of start-up against
# an empty process (/bin/true; meant to stay within 1.8 times). The load
# average is printed before and after each pair: on a shared machine,
# measure when it is low and repeat.
# Usage: bench/threads.sh [build-dir] [rounds-scale]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
scale="${2:-1}"
exe="$build/engine/VRX1500"
timer="$build/bench/process_timer"
for f in "$exe" "$timer"; do
  if [ ! -x "$f" ]; then
    echo "missing $f: build the targets VRX1500 and process_timer first" >&2
    exit 1
  fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# deck <name> <cards...>: a directory holding the deck and its INFILE.DAT.
deck() {
  local name=$1
  shift
  mkdir -p "$work/$name"
  printf '%s\r\n' "$@" > "$work/$name/D.ZOR"
  printf 'D.ZOR\r\nD.OUT\r\n' > "$work/$name/INFILE.DAT"
}
pattern='RP 0,1,1,1001,90.,0.,0.,0.,1000.'
deck dipole_1500 'CM DIPOLE OF 1500 SEGMENTS' CE 'GW 1,1500,0.,0.,-7.5,0.,0.,7.5,.001' GE \
  'EX 0,1,750,0,1.,0.' 'FR 0,1,0,0,299.8' "$pattern" XQ EN
deck dipole_51 'CM DIPOLE OF 51 SEGMENTS' CE 'GW 1,51,0.,0.,-.25,0.,0.,.25,.00001' GE \
  'EX 0,1,26,0,1.,0.' 'FR 0,1,0,0,299.79564,0.' "$pattern" XQ EN
deck minimal 'CM START-UP BENCHMARK' CE 'GW 1,5,0.,0.,-.25,0.,0.,.25,.001' 'GE 0' EN
mkdir -p "$work/pbm2_490"
cp "$root/tests/data/engine/pbm2_half_wave_spacing.zor" "$work/pbm2_490/D.ZOR"
printf 'D.ZOR\r\nD.OUT\r\n' > "$work/pbm2_490/INFILE.DAT"
for d in dipole_1500 pbm2_490 dipole_51; do
  (cd "$work/$d" && "$exe" > /dev/null) || { echo "the engine failed on $d" >&2; exit 1; }
  grep -q "DEGREES  DEGREES" "$work/$d/D.OUT" || { echo "no pattern for $d" >&2; exit 1; }
done

echo "$(nproc) processors; the default thread count is the processors the engine may use"
# pair <rounds> <deck>: one thread against the default count; the ratio of
# the medians (and of the fastest runs).
pair() {
  local rounds=$(( $1 * scale )) d=$2
  echo
  echo "== $d ($rounds rounds)"
  "$timer" "$rounds" "$d 1 thread" "$work/$d" 1 "$exe" "$d default" "$work/$d" default "$exe" |
    tee "$work/out"
  awk '/median/ { m[++n] = $(NF-4); f[n] = $(NF-1) }
       END { printf "one thread / default: %.2f (medians), %.2f (fastest runs)\n", m[1] / m[2], f[1] / f[2] }' \
    "$work/out"
}
pair 10 dipole_1500
pair 30 pbm2_490
pair 300 dipole_51

echo
echo "== minimal deck against an empty process ($(( 500 * scale )) rounds)"
"$timer" $(( 500 * scale )) "empty process" "$work/minimal" default /bin/true \
  "minimal deck" "$work/minimal" default "$exe" | tee "$work/out"
awk '/median/ { m[++n] = $(NF-4); f[n] = $(NF-1) }
     END { printf "minimal deck / empty process: %.2f (medians), %.2f (fastest runs)\n", m[2] / m[1], f[2] / f[1] }' \
  "$work/out"
