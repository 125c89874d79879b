#!/usr/bin/env bash
# The largest map the size limits accept, composed from the demo library, with
# its time and peak memory (target: 800 MiB; the map is composed in bands of
# at most 1024 rows, two band buffers, whatever its height); then the
# smallest requests beyond the limits, which must be refused before any pixel
# is written (no file).
#   bench/largest_map.sh [BUILD_DIR]      (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
bench_setup "${1:-build/release}" time
"$cli" demo "$work/tiles" >/dev/null
"$cli" --db "$work/STBDB.bin" scan "$work/tiles" >/dev/null

# W × 1024 must fit 32 bits: W ≤ 2,097,151 m. At that width a row is 330,272
# bytes, and the file (14 + 104 + rows) must fit 32 bits: H ≤ 41,288 m.
x=290000 y=2790000 w=2097151 h=41288
cw=$(( w * 1024 / 3251 )) ch=$(( h * 1024 / 3251 ))
stride=$(( ((cw + 1) / 2 + 3) & ~3 ))
canvas=$(( 104 + stride * ch ))
echo "largest: ${w} m x ${h} m = ${cw} x ${ch} px, canvas ${canvas} bytes ($(( canvas >> 20 )) MiB)"
echo "  two band buffers of 1024 rows: $(( 2 * stride * 1024 )) bytes ($(( (2 * stride * 1024) >> 20 )) MiB)"
/usr/bin/time -f "  %e s, peak RSS %M KiB" "$cli" --db "$work/STBDB.bin" map $x $y $w $h "$work/largest.bmp" --metres
echo "  file $(stat -c %s "$work/largest.bmp") bytes"
rm -f "$work/largest.bmp"

for beyond in "$((w + 1)) $h" "$w $((h + 1))"; do
  set -- $beyond
  status=0
  /usr/bin/time -f "  %e s, peak RSS %M KiB" "$cli" --db "$work/STBDB.bin" map $x $y "$1" "$2" "$work/beyond.bmp" --metres || status=$?
  if [ -e "$work/beyond.bmp" ]; then echo "  FAIL: $1 x $2 m wrote a file"; exit 1; fi
  echo "beyond: $1 m x $2 m refused (exit $status), no file"
done
