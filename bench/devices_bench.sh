#!/usr/bin/env bash
# Maps for devices as whole processes, tiles warm in the page cache, beside
# the bitmap of the same map and beside GDAL making the same from it:
#   KMZ: a Garmin custom map of 10 × 10 tiles (100 JPEGs), on two cores;
#   PNG: a 20 km square (6299 px) beside its bitmap;
#   gdal_translate: the bitmaps (with their world files and .aux.xml) to
#     PNG, and the KMZ's rectangle to a KMZ of JPEG tiles (its
#     KMLSUPEROVERLAY driver, which also builds coarser levels), on two cores.
#   bench/devices_bench.sh [BUILD_DIR] [RUNS]      (default build/release, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/common.sh
bench_setup "${1:-build/release}" hyperfine python3 gdal-bin util-linux
runs=${2:-10}
demo_library 10 10
db=$work/STBDB.bin
read -r x y < <(python3 -c "import struct; print(*map(int, struct.unpack_from('<ff', open('$work/tiles/M090140.stb','rb').read())))")
two="taskset -c 0,1"
kmz=(--db "$db" map "$x" "$y" 32 32 "$work/m.kmz" --datum twd97 --quiet)
map=(--db "$db" map "$x" "$y" 20 20)
"$cli" "${kmz[@]}"
"$cli" "${map[@]}" "$work/m.bmp" --world-file --datum twd97 --quiet
"$cli" --db "$db" map "$x" "$y" 32 32 "$work/k.bmp" --world-file --datum twd97 --quiet
python3 -c "import zipfile; print(len(zipfile.ZipFile('$work/m.kmz').namelist()) - 1, 'images in the KMZ')"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine --warmup 1 --runs "$runs" -N --export-json "$work/times.json" \
  -n "kmz 100 images, 2 cores" "$two $cli ${kmz[*]}" \
  -n "bmp 20 km" "$cli ${map[*]} $work/b.bmp --quiet" \
  -n "png 20 km" "$cli ${map[*]} $work/p.png --quiet" \
  -n "gdal png" "gdal_translate -q -of PNG $work/m.bmp $work/g.png" \
  -n "gdal kmz, 2 cores" "$two gdal_translate -q -of KMLSUPEROVERLAY -co FORMAT=JPEG $work/k.bmp $work/g.kmz"
python3 - "$work/times.json" <<'PY'
import json, sys
m = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
print(f"median ms: kmz {m['kmz 100 images, 2 cores']:.0f}, bmp {m['bmp 20 km']:.0f}, "
      f"png {m['png 20 km']:.0f} ({m['png 20 km'] / m['bmp 20 km']:.2f} x the bitmap)")
print(f"gdal_translate: png {m['gdal png']:.0f} ms ({m['gdal png'] / m['png 20 km']:.1f} x ours), "
      f"kmz {m['gdal kmz, 2 cores']:.0f} ms ({m['gdal kmz, 2 cores'] / m['kmz 100 images, 2 cores']:.1f} x ours, "
      "from the bitmap ours composes)")
PY
ls -l "$work"/m.kmz "$work"/b.bmp "$work"/p.png "$work"/g.png "$work"/g.kmz | awk '{print $5, $NF}'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
