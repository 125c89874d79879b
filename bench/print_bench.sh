#!/usr/bin/env bash
# Printed sheets beside the bitmap of the same map, as whole processes, tiles
# warm in the page cache:
#   one sheet: the largest one-sheet map there is (38 km × 23 km at
#     1:100 000 on A3 landscape, 11 968 × 7 244 px);
#   many sheets: a 20 km square at 1:25 000 on A4 (6299 px square: an index
#     and 20 sheets).
# Each as a .bmp and as a .pdf; then the peak memory of each, and of the
# many-sheet print half as wide and half as high, which shows that a
# print's memory follows the map's width as the bitmap's does, not its area.
#   bench/print_bench.sh [BUILD_DIR] [RUNS]      (default build/release, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
bench_setup "${1:-build/release}" hyperfine time python3
runs=${2:-10}
# 12 × 8 tiles: room for the largest one-sheet map.
demo_library 12 8
db=$work/STBDB.bin
x=$(python3 -c "import struct; print(int(struct.unpack_from('<f', open('$work/tiles/M090140.stb','rb').read())[0]))")
y=$(python3 -c "import struct; print(int(struct.unpack_from('<ff', open('$work/tiles/M090140.stb','rb').read())[1]))")
one=(--db "$db" map "$x" "$y" 38 23)
sheet=(--scale 100000 --paper a3 --quiet)
many=(--db "$db" map "$x" "$y" 20 20)
"$cli" "${one[@]}" "$work/one.bmp"
"$cli" "${one[@]}" "$work/one.pdf" "${sheet[@]}"
"$cli" "${many[@]}" "$work/many.bmp"
"$cli" "${many[@]}" "$work/many.pdf"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine --warmup 1 --runs "$runs" -N --export-json "$work/times.json" \
  -n "one sheet bmp" "$cli ${one[*]} $work/one.bmp --quiet" \
  -n "one sheet pdf" "$cli ${one[*]} $work/one.pdf ${sheet[*]}" \
  -n "20 sheets bmp" "$cli ${many[*]} $work/many.bmp --quiet" \
  -n "20 sheets pdf" "$cli ${many[*]} $work/many.pdf --quiet"
# Medians, which one slow run moves less than the means above, and each
# PDF's time over its bitmap's.
python3 - "$work/times.json" <<'PY'
import json, sys
median = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
for case in ("one sheet", "20 sheets"):
    bmp, pdf = median[case + " bmp"], median[case + " pdf"]
    print(f"median ms, {case}: bmp {bmp:.1f}, pdf {pdf:.1f} ({pdf / bmp:.2f} x)")
PY
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
echo "peak KiB, one sheet: bmp $(peak "$cli" "${one[@]}" "$work/one.bmp" --quiet)," \
  "pdf $(peak "$cli" "${one[@]}" "$work/one.pdf" "${sheet[@]}")," \
  "pdf 19 km wide $(peak "$cli" --db "$db" map "$x" "$y" 19 23 "$work/half.pdf" "${sheet[@]}")"
echo "peak KiB, 20 km square at 1:25 000: bmp $(peak "$cli" "${many[@]}" "$work/many.bmp" --quiet)," \
  "pdf $(peak "$cli" "${many[@]}" "$work/many.pdf" --quiet)," \
  "pdf 10 km wide $(peak "$cli" --db "$db" map "$x" "$y" 10 20 "$work/half.pdf" --quiet)," \
  "pdf 10 km high $(peak "$cli" --db "$db" map "$x" "$y" 20 10 "$work/half.pdf" --quiet)"
ls -l "$work"/one.* "$work"/many.* | awk '{print $5, $NF}'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
