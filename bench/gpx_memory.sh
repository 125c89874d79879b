#!/usr/bin/env bash
# A GPS track's map from a 2 MB and a 200 MB GPX file of the same extent:
# time and peak memory of `tessary-cli map --gpx`. The reader holds one
# buffer and one point whatever the file's length, so the two peaks should
# differ by little (target: under 8 MiB more for the large file). Then the
# same as a printed sheet, which also draws the track: it keeps every point
# a metre or more from the one before on its line, so its memory grows with
# the points drawn (16 bytes each, and their text in the page's drawing).
#   bench/gpx_memory.sh [BUILD_DIR]      (default build/release)
set -euo pipefail
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
cd "$(dirname "$0")/.."
. bench/common.sh
bench_setup "${1:-build/release}" time python3
"$cli" demo "$work/tiles" >/dev/null
"$cli" --db "$work/STBDB.bin" scan "$work/tiles" >/dev/null

# A track zigzagging over the same 2 km square (inside the demo library),
# its points repeated until the file has the length asked for.
write_track() {
  python3 - "$1" "$2" <<'PY'
import sys
path, target = sys.argv[1], int(sys.argv[2])
head = ('<?xml version="1.0" encoding="UTF-8"?>\n<gpx version="1.1" creator="bench" '
        'xmlns="http://www.topografix.com/GPX/1/1">\n <trk><name>zigzag</name><trkseg>\n')
points = "".join('  <trkpt lat="%.7f" lon="%.7f"><ele>%.1f</ele><time>2024-05-01T06:%02d:%02dZ</time></trkpt>\n'
                 % (25.172 + (i % 97) * 0.0002, 121.532 + (i % 89) * 0.0002, 500 + i % 300, i // 60 % 60, i % 60)
                 for i in range(10000)).encode()
with open(path, "wb") as f:
    f.write(head.encode())
    written = len(head)
    while written < target:
        f.write(points)
        written += len(points)
    f.write(b" </trkseg></trk>\n</gpx>\n")
PY
}

for size in 2000000 200000000; do
  write_track "$work/track.gpx" $size
  bytes=$(stat -c %s "$work/track.gpx")
  for out in track.bmp track.pdf; do
    /usr/bin/time -f "  %e s, peak RSS %M KiB" "$cli" --db "$work/STBDB.bin" map --gpx "$work/track.gpx" \
      --datum twd97 --quiet "$work/$out" 2>&1 | sed "s/^/$((bytes / 1000000)) MB, $out: /"
  done
  rm -f "$work/track.gpx" "$work/track.bmp" "$work/track.pdf"
done
