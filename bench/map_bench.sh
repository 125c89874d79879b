#!/usr/bin/env bash
# `tessary-cli map` beside its two yardsticks, as whole processes in one run:
# the plain whole-canvas procedure (bench/map_programs reference) and the
# floor (read the same tiles, write a file of the map's length into a
# temporary renamed over the earlier output). 2, 20 and 100 km maps on a
# 34 × 34 tile library made of copies of the demo tiles, tiles warm in the
# page cache, at a corner 2 m inside a tile so that every window starts on an
# odd column and lands on an even one (the nibble-shifting case). Every
# program writes over an output that exists already. Then the peak memory
# of each, and of tessary-cli at 30 km.
#   bench/map_bench.sh [BUILD_DIR] [RUNS]      (default build/release, 20;
#                                              the 100 km map runs RUNS / 4)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
bench_setup "${1:-build/release}" hyperfine time python3
runs=${2:-20}
programs=$build/bin/map_programs
[ -x "$programs" ] || { echo "build first: cmake --preset release && cmake --build --preset release" >&2; exit 2; }
# 34 × 34 tiles (columns 90-123, rows 140-173), so that a 100 km map is covered.
demo_library 34 34
cat "$work"/tiles/*.stb >/dev/null  # warm

# Whole-process times on a shared machine move with its load: say what it was.
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
# The library's second column and row start at 295347 and 2794653.
x=$((295347 + 2)) y=$((2794653 - 2))
for km in 2 20 100; do
  m=$((km * 1000))
  args="$x $y $m $m"
  n=$runs; [ "$km" -lt 100 ] || n=$(( (runs + 3) / 4 ))
  echo "== ${km} km x ${km} km: $(( m * 1024 / 3251 )) x $(( m * 1024 / 3251 )) px, $n runs"
  for f in cli ref floor; do : > "$work/$f.bmp"; done  # an earlier output to replace
  hyperfine -N --warmup 2 --runs "$n" --style basic --export-json "$work/$km.json" \
    -n tessary-cli "$cli --db $work/STBDB.bin map $args $work/cli.bmp --metres" \
    -n reference "$programs reference $work/STBDB.bin $args $work/ref.bmp" \
    -n floor "$programs floor $work/STBDB.bin $args $work/floor.bmp" >/dev/null
  # Medians: a shared machine's occasional stalls move the means a lot.
  python3 - "$work/$km.json" <<'PY'
import json, statistics, sys
runs = {r["command"]: r["times"] for r in json.load(open(sys.argv[1]))["results"]}
med = {k: statistics.median(v) * 1000 for k, v in runs.items()}
for k, v in runs.items():
    print(f"  {k:12s} median {med[k]:8.1f} ms  min {min(v) * 1000:8.1f} ms")
print(f"  tessary-cli / floor {med['tessary-cli'] / med['floor']:.2f}x;"
      f" reference / tessary-cli {med['reference'] / med['tessary-cli']:.1f}x")
PY
  cmp "$work/cli.bmp" "$work/ref.bmp" || { echo "FAIL: tessary-cli and reference differ" >&2; exit 1; }
  [ "$(stat -c %s "$work/cli.bmp")" = "$(stat -c %s "$work/floor.bmp")" ] ||
    { echo "FAIL: the floor wrote a different length" >&2; exit 1; }
  for p in "tessary-cli:$cli --db $work/STBDB.bin map $args $work/cli.bmp --metres" \
           "reference:$programs reference $work/STBDB.bin $args $work/ref.bmp" \
           "floor:$programs floor $work/STBDB.bin $args $work/floor.bmp"; do
    /usr/bin/time -f "  ${p%%:*} peak RSS %M KiB" ${p#*:}
  done
  echo "  canvas $(( 104 + ((( m * 1024 / 3251 + 1) / 2 + 3) & ~3) * (m * 1024 / 3251) )) bytes"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== 30 km x 30 km"
/usr/bin/time -f "  tessary-cli peak RSS %M KiB" "$cli" --db "$work/STBDB.bin" map $x $y 30000 30000 "$work/cli.bmp" --metres
