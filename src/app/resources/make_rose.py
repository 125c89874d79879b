#!/usr/bin/python3
"""Draws the application icon: a pink rose bloom seen from above, with two
leaves, on a transparent background. Writes rose.png, 32 x 32 pixels, in a
palette of at most 256 colours with transparency, and the same drawing as the
Windows icon rose.ico: 32 x 32 and 16 x 16 images of 256 colours, each with
its transparency mask; and rose-256.png, the same drawing at 256 x 256 for
the desktop's menus and software centres.

    python3 make_rose.py [OUT.png [OUT.ico [OUT-256.png]]]

The bloom is drawn eight times larger and scaled down, so its edges are
smooth; it is deterministic, so rerunning gives the same file."""
import math
import struct
import sys

from PIL import Image, ImageDraw

SCALE = 8
SIZE = 32 * SCALE
CENTRE = SIZE / 2


def petal(layer, angle_deg, distance, rx, ry, fill, outline):
    """One petal: an ellipse rx by ry whose centre lies `distance` from the
    bloom's centre, turned to point outward at angle_deg."""
    piece = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(piece)
    cx, cy = CENTRE, CENTRE - distance
    d.ellipse([cx - rx, cy - ry, cx + rx, cy + ry], fill=fill, outline=outline,
              width=SCALE)
    piece = piece.rotate(angle_deg, resample=Image.BICUBIC, center=(CENTRE, CENTRE))
    layer.alpha_composite(piece)


def leaf(layer, angle_deg):
    piece = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(piece)
    cx, cy = CENTRE, CENTRE - 12 * SCALE
    d.ellipse([cx - 3.2 * SCALE, cy - 5 * SCALE, cx + 3.2 * SCALE, cy + 5 * SCALE],
              fill=(76, 153, 60, 255), outline=(36, 94, 32, 255), width=SCALE)
    d.line([cx, cy - 4 * SCALE, cx, cy + 4 * SCALE], fill=(36, 94, 32, 255),
           width=SCALE // 2)
    piece = piece.rotate(angle_deg, resample=Image.BICUBIC, center=(CENTRE, CENTRE))
    layer.alpha_composite(piece)


def draw():
    """The bloom at eight times the icon's size, RGBA."""
    img = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    # Two leaves behind the bloom, lower left and lower right.
    leaf(img, 135)
    leaf(img, 225)
    dark = (173, 20, 87, 255)
    # Outer petals, palest; then a ring between them; then the cup.
    for i in range(5):
        petal(img, 72 * i, 7.5 * SCALE, 6.2 * SCALE, 6.6 * SCALE, (248, 161, 196, 255), dark)
    for i in range(5):
        petal(img, 72 * i + 36, 5.0 * SCALE, 5.0 * SCALE, 5.2 * SCALE, (240, 98, 146, 255), dark)
    d = ImageDraw.Draw(img)
    r = 5.2 * SCALE
    d.ellipse([CENTRE - r, CENTRE - r, CENTRE + r, CENTRE + r], fill=(216, 27, 96, 255),
              outline=dark, width=SCALE)
    # The tightly wound heart: a spiral of darker strokes.
    points = []
    for k in range(200):
        t = k / 199 * 3.2 * math.pi
        radius = (0.6 + 4.0 * k / 199) * SCALE
        points.append((CENTRE + radius * math.cos(t), CENTRE + radius * math.sin(t)))
    d.line(points, fill=(136, 14, 79, 255), width=SCALE)
    return img


def icon_image(big, size):
    """One icon image as the icon resource holds it: a BITMAPINFOHEADER of
    twice the height, 256 palette entries, 8-bit rows and a 1-bit AND mask,
    both bottom row first with rows padded to 4 bytes. Palette entry 255 is
    black, the colour under the mask's transparent pixels."""
    rgba = big.resize((size, size), Image.LANCZOS)
    quantized = rgba.convert("RGB").quantize(colors=255, method=Image.MEDIANCUT)
    palette = quantized.getpalette()[: 3 * 255]
    palette += [0] * (3 * 255 - len(palette)) + [0, 0, 0]
    clear = [rgba.getpixel((x, y))[3] < 128 for y in range(size) for x in range(size)]
    pixels = [255 if clear[i] else p for i, p in enumerate(quantized.getdata())]

    xor_stride = (size + 3) // 4 * 4
    and_stride = ((size + 31) // 32) * 4
    xor_rows, and_rows = [], []
    for y in reversed(range(size)):
        row = pixels[y * size:(y + 1) * size]
        xor_rows.append(bytes(row) + bytes(xor_stride - size))
        bits = bytearray(and_stride)
        for x in range(size):
            if clear[y * size + x]:
                bits[x // 8] |= 0x80 >> (x % 8)
        and_rows.append(bytes(bits))
    body = b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 8, 0, len(body), 0, 0, 256, 0)
    quads = b"".join(bytes((palette[3 * i + 2], palette[3 * i + 1], palette[3 * i], 0))
                     for i in range(256))
    return header + quads + body


def write_ico(big, out, sizes=(32, 16)):
    """The icon file: its directory, then the images in the order of sizes."""
    images = [icon_image(big, size) for size in sizes]
    offset = 6 + 16 * len(images)
    entries = b""
    for size, image in zip(sizes, images):
        # Width, height, colour count (0 means 256), reserved, planes, bits.
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 8, len(image), offset)
        offset += len(image)
    with open(out, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, len(images)) + entries + b"".join(images))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "rose.png"
    out_ico = sys.argv[2] if len(sys.argv) > 2 else "rose.ico"
    out_large = sys.argv[3] if len(sys.argv) > 3 else "rose-256.png"
    img = draw()
    # Palette with transparency: 255 colours plus the clear one.
    for size, path in ((32, out), (SIZE, out_large)):
        small = img.resize((size, size), Image.LANCZOS)
        small.quantize(colors=255, method=Image.FASTOCTREE).save(path, optimize=True)
    write_ico(img, out_ico)


if __name__ == "__main__":
    main()
