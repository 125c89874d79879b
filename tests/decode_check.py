#!/usr/bin/python3
"""Reads back the fixture's bitmaps with Pillow: size, palette, pixel indices."""
import os
import subprocess
import sys

from PIL import Image

fixture, folder = sys.argv[1], sys.argv[2]
os.makedirs(folder, exist_ok=True)
subprocess.run([fixture, folder], check=True)


def palette():
    # Must match TileParams::DefaultPalette: red i*16, green 255-i*16, blue i*7.
    out = []
    for i in range(16):
        out += [i * 0x10, 255 - i * 0x10, i * 7]
    return out


def check(name, width, height, expect):
    img = Image.open(os.path.join(folder, name))
    assert img.format == "BMP", name
    assert img.mode == "P", (name, img.mode)
    assert img.size == (width, height), (name, img.size)
    assert img.getpalette()[:48] == palette(), name
    data = img.tobytes()
    for y in range(height):
        row = data[y * width:(y + 1) * width]
        want = bytes(expect(x, y) for x in range(width))
        if row != want:
            x = next(i for i in range(width) if row[i] != want[i])
            sys.exit(f"{name}: pixel {x},{y} is {row[x]}, expected {want[x]}")
    print(f"{name}: {width}x{height} ok")


def tile_pixel(x, y):
    return (x * 7 + y * 13 + (x * y) % 5) & 15


check("Topo.bmp", 1024, 1024, tile_pixel)
# Sub-tile 10 is block column 2, block row 1.
check("Topo_11.bmp", 128, 128, lambda x, y: tile_pixel(x + 256, y + 128))
check("canvas.bmp", 629, 317, lambda x, y: (x // 3 + y * 5) & 15)
