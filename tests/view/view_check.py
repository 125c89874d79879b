#!/usr/bin/python3
"""tessary-cli view against tessary-cli map, both read by Pillow: at the
native scale the same colours pixel for pixel (ground beyond the library
grey), zoomed out the mean of the map's pixels.
    view_check.py TESSARY_CLI WORK_FOLDER"""
import os
import shutil
import subprocess
import sys

from PIL import Image

cli, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
env = dict(os.environ, XDG_CACHE_HOME=os.path.join(work, "cache"))
db = os.path.join(work, "STBDB.bin")


def run(*args):
    subprocess.run([cli, "--db", db, *args], check=True, env=env, stdout=subprocess.DEVNULL)


run("demo", os.path.join(work, "demo"))
run("scan", os.path.join(work, "demo") + "/")
GREY = (0xD8, 0xD8, 0xD8)
# The demo library's west and north edges (tessary-cli list would say so).
WEST, NORTH = 292096, 2797904
EAST, SOUTH = WEST + 8 * 3251, NORTH - 8 * 3251


def metres(pixels):
    return (pixels * 3251 + 1023) // 1024


def native_case(x, y, w, h):
    bmp, png = os.path.join(work, "m.bmp"), os.path.join(work, "v.png")
    run("map", str(x), str(y), str(metres(w)), str(metres(h)), bmp, "--metres", "--quiet")
    run("view", str(x), str(y), "native", f"{w}x{h}", png, "--quiet")
    view = Image.open(png)
    assert view.format == "PNG" and view.mode == "RGB" and view.size == (w, h), view
    want = Image.open(bmp).convert("RGB")
    assert want.size == (w, h), want.size
    step = 3251 / 1024
    for j in range(h):
        for i in range(w):
            gx, gy = x + (i + 0.5) * step, y - (j + 0.5) * step
            got = view.getpixel((i, j))
            if WEST <= gx < EAST and SOUTH < gy <= NORTH:
                if got != want.getpixel((i, j)):
                    sys.exit(f"native {x} {y}: pixel {i},{j} is {got}, the map's {want.getpixel((i, j))}")
            elif got != GREY and not (WEST - 4 < gx < EAST + 4 and SOUTH - 4 < gy < NORTH + 4):
                sys.exit(f"native {x} {y}: pixel {i},{j} beyond the library is {got}")
    print(f"native {x} {y} {w}x{h} ok")


def mean_case(x, y, factor, w, h):
    bmp, png = os.path.join(work, "m.bmp"), os.path.join(work, "v.png")
    run("map", str(x), str(y), str(metres(w * factor)), str(metres(h * factor)), bmp, "--metres", "--quiet")
    run("view", str(x), str(y), repr(factor * 3251 / 1024), f"{w}x{h}", png, "--quiet")
    view = Image.open(png)
    assert view.size == (w, h)
    means = Image.open(bmp).convert("RGB").reduce(factor)
    worst = 0
    for j in range(h):
        for i in range(w):
            a, b = view.getpixel((i, j)), means.getpixel((i, j))
            worst = max(worst, *(abs(p - q) for p, q in zip(a, b)))
    if worst > 2:
        sys.exit(f"zoomed out {factor}: a pixel {worst} away from the map's mean")
    print(f"zoomed out {factor} ok ({worst})")


native_case(300000, 2790000, 640, 400)
native_case(WEST - 700, NORTH + 300, 333, 257)  # over the library's north-west corner
native_case(EAST - 1000, SOUTH + 1000, 1, 1)
for factor in (2, 4, 8, 16):
    mean_case(WEST, NORTH, factor, 2048 // factor, 2048 // factor)
