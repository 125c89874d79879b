#!/usr/bin/env bash
# `tessary-cli map` beside its two yardsticks, as whole processes in one run:
# the plain transfer (bench/map_programs reference) and the floor (read the
# same tiles, write a file of the map's length). 2, 10 and 20 km maps on the
# demo library, tiles warm in the page cache, at a corner 2 m inside a tile so
# that every window starts on an odd column and lands on an even one (the
# nibble-shifting case). Then the peak memory of each.
#   bench/map_bench.sh [BUILD_DIR] [RUNS]      (default build/release, 20)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages hyperfine time python3
build=${1:-build/release}
runs=${2:-20}
cli=$build/bin/tessary-cli
programs=$build/bin/map_programs
for p in "$cli" "$programs"; do
  [ -x "$p" ] || { echo "build first: cmake --preset release && cmake --build --preset release" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" demo "$work/tiles" >/dev/null
"$cli" --db "$work/STBDB.bin" scan "$work/tiles" >/dev/null
cat "$work"/tiles/*.stb >/dev/null  # warm

# The demo library's second column and row start at 295347 and 2794653.
x=$((295347 + 2)) y=$((2794653 - 2))
for km in 2 10 20; do
  m=$((km * 1000))
  args="$x $y $m $m"
  echo "== ${km} km x ${km} km: $(( m * 1024 / 3251 )) x $(( m * 1024 / 3251 )) px"
  hyperfine -N --warmup 5 --runs "$runs" --style basic --export-json "$work/$km.json" \
    -n tessary-cli "$cli --db $work/STBDB.bin map $args $work/cli.bmp --metres" \
    -n reference "$programs reference $work/STBDB.bin $args $work/ref.bmp" \
    -n floor "$programs floor $work/STBDB.bin $args $work/floor.bmp" >/dev/null
  # Medians: a shared machine's occasional stalls move the means a lot.
  python3 - "$work/$km.json" <<'PY'
import json, statistics, sys
runs = {r["command"]: r["times"] for r in json.load(open(sys.argv[1]))["results"]}
med = {k: statistics.median(v) * 1000 for k, v in runs.items()}
for k, v in runs.items():
    print(f"  {k:12s} median {med[k]:7.1f} ms  min {min(v) * 1000:7.1f} ms")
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
