#!/usr/bin/env bash
# The Linux tessary-cli and tessary-cli.exe under Wine on the same demo
# tiles: the same exit codes, maps equal byte for byte, and STBDB.bin equal
# record by record, the path field after the Wine path (Z:\tmp\...\) is
# mapped to the Linux one (/tmp/.../), every other byte exactly.
#   compare_with_linux.sh LINUX_TESSARY_CLI WINDOWS_TESSARY_CLI_EXE
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
wine_run="$(dirname "$0")/../../cmake/wine-run"
work=$(mktemp -d /tmp/tessary-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

"$linux" demo "$work/tiles" >/dev/null
mkdir "$work/linux" "$work/windows"
failures=0
check() {  # what, linux exit, windows exit
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: exit $2 on Linux, $3 under Wine" >&2
    failures=$((failures + 1))
  fi
}

set +e
"$linux" --db "$work/linux/STBDB.bin" scan "$work/tiles/" >/dev/null
l=$?
"$wine_run" "$windows" --db "$(winpath "$work/windows/STBDB.bin")" scan "$(winpath "$work/tiles/")" >/dev/null
w=$?
set -e
check scan $l $w

python3 - "$work/linux/STBDB.bin" "$work/windows/STBDB.bin" "$work/tiles/" <<'PY' || failures=$((failures + 1))
import sys
linux, windows = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
folder = sys.argv[3].encode()
wine_folder = b'Z:' + folder.replace(b'/', b'\\')
if linux[:12] != windows[:12] or len(linux) != len(windows):
    sys.exit('FAIL STBDB.bin: headers or lengths differ')
for i in range((len(linux) - 12) // 288):
    a, b = linux[12 + 288 * i:12 + 288 * (i + 1)], windows[12 + 288 * i:12 + 288 * (i + 1)]
    pa, pb = a[:260].split(b'\0', 1)[0], b[:260].split(b'\0', 1)[0]
    if not pb.startswith(wine_folder) or folder + pb[len(wine_folder):] != pa:
        sys.exit(f'FAIL STBDB.bin record {i}: path {pb!r} against {pa!r}')
    if any(a[len(pa):260]) or any(b[len(pb):260]) or a[260:] != b[260:]:
        sys.exit(f'FAIL STBDB.bin record {i}: fields differ')
print(f'STBDB.bin: {(len(linux) - 12) // 288} records alike')
PY

n=0
while read -r what args; do
  n=$((n + 1))
  set +e
  # shellcheck disable=SC2086
  "$linux" --db "$work/linux/STBDB.bin" map $args "$work/linux/$n.bmp" >/dev/null 2>&1
  l=$?
  # shellcheck disable=SC2086
  "$wine_run" "$windows" --db "$(winpath "$work/windows/STBDB.bin")" map $args \
    "$(winpath "$work/windows/$n.bmp")" >/dev/null 2>&1
  w=$?
  set -e
  check "$what" $l $w
  if [ -f "$work/linux/$n.bmp" ] || [ -f "$work/windows/$n.bmp" ]; then
    cmp "$work/linux/$n.bmp" "$work/windows/$n.bmp" || {
      echo "FAIL $what: the maps differ" >&2
      failures=$((failures + 1))
    }
  fi
  echo "$what: exit $l, $( [ -f "$work/linux/$n.bmp" ] && echo "maps compared" || echo "no map")"
done <<'REQUESTS'
default-2km 304000 2786000 2 2
odd-corner 297777 2791234 5 3
odd-metres 300001 2789999 1234 4321 --metres
no-tile 100000 100000 2 2
refused-size 304000 2786000 2147484 2
beyond-bitmap 304000 2786000 2000000000 2000000000 --metres
REQUESTS

# The map window's picture: the same PNG from both, each building its
# overviews into a cache folder of its own.
mkdir "$work/linux/cache" "$work/windows/cache"
while read -r what args; do
  n=$((n + 1))
  set +e
  # shellcheck disable=SC2086
  XDG_CACHE_HOME="$work/linux/cache" "$linux" --db "$work/linux/STBDB.bin" view $args \
    "$work/linux/$n.png" >/dev/null 2>&1
  l=$?
  # shellcheck disable=SC2086
  LOCALAPPDATA="$(winpath "$work/windows/cache")" "$wine_run" "$windows" \
    --db "$(winpath "$work/windows/STBDB.bin")" view $args "$(winpath "$work/windows/$n.png")" >/dev/null 2>&1
  w=$?
  set -e
  check "view $what" $l $w
  if [ -f "$work/linux/$n.png" ] || [ -f "$work/windows/$n.png" ]; then
    cmp "$work/linux/$n.png" "$work/windows/$n.png" || {
      echo "FAIL view $what: the pictures differ" >&2
      failures=$((failures + 1))
    }
  fi
  echo "view $what: exit $l, $( [ -f "$work/linux/$n.png" ] && echo "pictures compared" || echo "no picture")"
done <<'VIEWS'
native 300001 2789999 native 640x400
closer 301234 2788765 0.8 333x222
zoomed-out 291000 2799000 7.3 500x300
whole-library 290000 2800000 40 700x700
one-pixel 304000 2786000 100 1x1
VIEWS

# The devices' kinds: a PNG and a calibration byte for byte (one zlib, one
# arithmetic), a Garmin custom map by what it holds: the same members, the
# same boxes, JPEGs of the same size whose decoded pixels agree within JPEG
# error (the two systems' codecs differ).
devices=(302500 2787500 5 3)
for side in linux windows; do
  set +e
  if [ $side = linux ]; then
    "$linux" --db "$work/linux/STBDB.bin" map "${devices[@]}" "$work/linux/d.png" --calibration \
      --datum twd67 >/dev/null 2>&1
    l=$?
    "$linux" --db "$work/linux/STBDB.bin" map "${devices[@]}" "$work/linux/d.kmz" --datum twd97 \
      >/dev/null 2>&1
    lk=$?
  else
    "$wine_run" "$windows" --db "$(winpath "$work/windows/STBDB.bin")" map "${devices[@]}" \
      "$(winpath "$work/windows/d.png")" --calibration --datum twd67 >/dev/null 2>&1
    w=$?
    "$wine_run" "$windows" --db "$(winpath "$work/windows/STBDB.bin")" map "${devices[@]}" \
      "$(winpath "$work/windows/d.kmz")" --datum twd97 >/dev/null 2>&1
    wk=$?
  fi
  set -e
done
check "png with calibration" $l $w
check kmz $lk $wk
for f in d.png d.map; do
  cmp "$work/linux/$f" "$work/windows/$f" || { echo "FAIL $f differs" >&2; failures=$((failures + 1)); }
done
/usr/bin/python3 - "$work/linux/d.kmz" "$work/windows/d.kmz" <<'PY' || failures=$((failures + 1))
import math, re, sys, zipfile
from PIL import Image, ImageChops, ImageStat
a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
if a.namelist() != b.namelist():
    sys.exit(f"FAIL kmz: members {a.namelist()} against {b.namelist()}")
numbers = lambda z: [float(v) for v in re.findall(r"<(?:north|south|east|west|rotation)>([^<]*)<", z.read("doc.kml").decode())]
if any(abs(x - y) > 1e-9 for x, y in zip(numbers(a), numbers(b))):
    sys.exit("FAIL kmz: the boxes differ")
for name in a.namelist()[1:]:
    ia, ib = Image.open(a.open(name)), Image.open(b.open(name))
    if ia.size != ib.size:
        sys.exit(f"FAIL kmz {name}: {ia.size} against {ib.size}")
    mse = sum(v * v for v in ImageStat.Stat(ImageChops.difference(ia.convert("RGB"), ib.convert("RGB"))).rms) / 3
    psnr = 10 * math.log10(255 * 255 / mse) if mse else 99
    if psnr < 25:
        sys.exit(f"FAIL kmz {name}: decoded pixels {psnr:.1f} dB apart")
print(f"kmz: {len(a.namelist()) - 1} images alike, boxes equal")
PY

[ "$failures" -eq 0 ] || { echo "$failures differences" >&2; exit 1; }
echo "Linux and Windows outputs are identical"
