#!/usr/bin/env bash
# A printed sheet beside the bitmap of the same map, as whole processes: the
# largest one-sheet map there is (38 km × 23 km at 1:100 000 on A3
# landscape, 11 968 × 7 244 px), as a .bmp and as a .pdf, tiles warm in the
# page cache; then the peak memory of each, and of a PDF half as wide, which
# shows that a sheet's memory follows the map's width as the bitmap's does.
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
map=(--db "$db" map "$x" "$y" 38 23)
sheet=(--scale 100000 --paper a3 --quiet)
"$cli" "${map[@]}" "$work/out.bmp"
"$cli" "${map[@]}" "$work/out.pdf" "${sheet[@]}"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine --warmup 1 --runs "$runs" -N \
  -n bmp "$cli ${map[*]} $work/out.bmp --quiet" \
  -n pdf "$cli ${map[*]} $work/out.pdf ${sheet[*]}"
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
echo "peak KiB: bmp $(peak "$cli" "${map[@]}" "$work/out.bmp" --quiet)," \
  "pdf $(peak "$cli" "${map[@]}" "$work/out.pdf" "${sheet[@]}")," \
  "pdf 19 km wide $(peak "$cli" --db "$db" map "$x" "$y" 19 23 "$work/half.pdf" "${sheet[@]}")"
ls -l "$work/out.bmp" "$work/out.pdf" | awk '{print $5, $NF}'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
