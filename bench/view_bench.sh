#!/usr/bin/env bash
# The map window's core on a national library of 60 × 60 tiles (3,600
# tiles, about 1.9 GB) made of copies of the demo tiles, warm in the page
# cache: overviews built on two threads, the library reopened with its
# cache, 1280 × 800 views at every zoom (bench/view_bench.cpp), the peak
# memory of all that, and `tessary-cli view` of 1280 × 800 views as whole
# processes with the cache in place.
#   bench/view_bench.sh [BUILD_DIR] [THREADS]   (default build/release, 2)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
bench_setup "${1:-build/release}" hyperfine time python3
threads=${2:-2}
program=$build/bin/view_bench
[ -x "$program" ] || { echo "build first: cmake --preset release && cmake --build --preset release" >&2; exit 2; }
demo_library 60 60
cat "$work"/tiles/*.stb >/dev/null  # warm

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
/usr/bin/time -f "peak RSS of all the above: %M KiB" "$program" "$work/STBDB.bin" "$work/overviews.bin" "$threads"

# The cache tessary-cli finds for this catalogue: where view_bench left it.
export XDG_CACHE_HOME=$work/cache
"$cli" --db "$work/STBDB.bin" view 292096 2797904 200 1280x800 "$work/first.png" --quiet  # builds it
echo "== tessary-cli view, 1280 x 800, with the cache"
hyperfine -N --warmup 2 --runs 20 --style basic \
  -n native "$cli --db $work/STBDB.bin view 390000 2700000 native 1280x800 $work/v.png --quiet" \
  -n "1/8" "$cli --db $work/STBDB.bin view 330000 2760000 25.4 1280x800 $work/v.png --quiet" \
  -n "whole library" "$cli --db $work/STBDB.bin view 290000 2800000 160 1280x800 $work/v.png --quiet" |
  grep -E "^(Benchmark|  Time)"
/usr/bin/time -f "tessary-cli view of the whole library: peak RSS %M KiB" \
  "$cli" --db "$work/STBDB.bin" view 290000 2800000 160 1280x800 "$work/v.png" --quiet
