#!/usr/bin/env bash
# `tessary-cli map` beside its two yardsticks, as whole processes in one run:
# the plain whole-canvas procedure (bench/map_programs reference) and the
# floor, ../shared/bench/floor.c: a minimal C program that reads the tiles
# the map meets, each whole into one reused buffer, and writes the map's
# length through a temporary renamed over the earlier output; nothing that
# makes this map and keeps the earlier file until the new one is whole can
# do less. Maps of 2 km (at a corner inside one tile, and at one where it
# meets four), 20 and 100 km on a 34 × 34 tile library made of copies of the
# demo tiles, tiles warm in the page cache, every corner on an odd metre so
# that windows start on an odd column and land on an even one (the
# nibble-shifting case). Every program writes over an output that exists
# already. Then the peak memory of each, and of tessary-cli at 30 km. Last,
# what the catalogue's size costs a map: one 2 km map, on four tiles, from a
# catalogue of just those four and from one of 3,500 (50 × 70 tiles), and
# the ratio of the two.
#   bench/map_bench.sh [BUILD_DIR] [RUNS]      (default build/release, 20;
#                                              the 100 km map runs RUNS / 4,
#                                              the catalogues' maps RUNS × 10)
# FLOOR_C names the floor's source when it is not ../shared/bench/floor.c
# (from a checkout elsewhere than beside shared/).
set -euo pipefail
cd "$(dirname "$0")/.."
floor_source=${FLOOR_C:-../shared/bench/floor.c}
[ -f "$floor_source" ] || {
  echo "the floor's source $floor_source is missing: it lives beside the project's" \
       "folder (shared/bench/floor.c); name it with FLOOR_C=PATH" >&2
  exit 2
}
. bench/common.sh
bench_setup "${1:-build/release}" hyperfine time python3 gcc
runs=${2:-20}
programs=$build/bin/map_programs
[ -x "$programs" ] || { echo "build first: cmake --preset release && cmake --build --preset release" >&2; exit 2; }
floor=$work/floor
gcc -O2 -o "$floor" "$floor_source"
# 34 × 34 tiles (columns 90-123, rows 140-173), so that a 100 km map is covered.
demo_library 34 34
cat "$work"/tiles/*.stb >/dev/null  # warm

# Whole-process times on a shared machine move with its load: say what it was.
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
# The library's second column and row start at 295347 and 2794653: one
# corner 2 m inside that tile, one 999 m short of its south-east corner.
cases=(
  "2 $((295347 + 2)) $((2794653 - 2)) one tile"
  "2 $((295347 + 3251 - 999)) $((2794653 - 3251 + 999)) four tiles"
  "20 $((295347 + 2)) $((2794653 - 2))"
  "100 $((295347 + 2)) $((2794653 - 2))"
)
for c in "${cases[@]}"; do
  read -r km x y what <<<"$c"
  m=$((km * 1000))
  px=$(( m * 1024 / 3251 ))
  size=$(( 14 + 104 + (((px + 1) / 2 + 3) & ~3) * px ))
  args="$x $y $m $m"
  mapfile -t tiles < <("$programs" tiles "$work/STBDB.bin" $args)
  n=$runs; [ "$km" -lt 100 ] || n=$(( (runs + 3) / 4 ))
  echo "== ${km} km x ${km} km${what:+, $what}: $px x $px px, ${#tiles[@]} tiles, $n runs"
  for f in cli ref floor; do : > "$work/$f.bmp"; done  # an earlier output to replace
  hyperfine -N --warmup 2 --runs "$n" --style basic --export-json "$work/$km.json" \
    -n tessary-cli "$cli --db $work/STBDB.bin map $args $work/cli.bmp --metres" \
    -n reference "$programs reference $work/STBDB.bin $args $work/ref.bmp" \
    -n floor "$floor $work/floor.bmp $size ${tiles[*]}" >/dev/null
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
  [ "$(stat -c %s "$work/cli.bmp")" = "$size" ] && [ "$(stat -c %s "$work/floor.bmp")" = "$size" ] ||
    { echo "FAIL: a map or the floor's file is not $size bytes long" >&2; exit 1; }
  for p in "tessary-cli:$cli --db $work/STBDB.bin map $args $work/cli.bmp --metres" \
           "reference:$programs reference $work/STBDB.bin $args $work/ref.bmp" \
           "floor:$floor $work/floor.bmp $size ${tiles[*]}"; do
    /usr/bin/time -f "  ${p%%:*} peak RSS %M KiB" ${p#*:} >/dev/null
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== 30 km x 30 km"
x=$((295347 + 2)) y=$((2794653 - 2))
/usr/bin/time -f "  tessary-cli peak RSS %M KiB" "$cli" --db "$work/STBDB.bin" map $x $y 30000 30000 "$work/cli.bmp" --metres >/dev/null

echo "== 2 km x 2 km on four tiles, from a 4-tile and from a 3,500-tile catalogue"
demo_library 2 2 four
demo_library 50 70 many
# Corner 999 m west and north of the second column's and row's: the four
# tiles of columns 90-91, rows 140-141, in both catalogues.
x=$((295347 - 999)) y=$((2794653 + 999))
for f in four many; do : > "$work/$f.bmp"; done
hyperfine -N --warmup 5 --runs $((runs * 10)) --style basic --export-json "$work/catalogues.json" \
  -n "4 tiles" "$cli --db $work/four.bin map $x $y 2000 2000 $work/four.bmp --metres" \
  -n "3,500 tiles" "$cli --db $work/many.bin map $x $y 2000 2000 $work/many.bmp --metres" >/dev/null
python3 - "$work/catalogues.json" <<'PY'
import json, statistics, sys
runs = {r["command"]: r["times"] for r in json.load(open(sys.argv[1]))["results"]}
med = {k: statistics.median(v) * 1000 for k, v in runs.items()}
for k, v in runs.items():
    print(f"  {k:12s} median {med[k]:8.2f} ms  min {min(v) * 1000:8.2f} ms")
print(f"  3,500 tiles / 4 tiles {med['3,500 tiles'] / med['4 tiles']:.2f}x")
PY
cmp "$work/four.bmp" "$work/many.bmp" || { echo "FAIL: the two catalogues' maps differ" >&2; exit 1; }
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
