#!/usr/bin/python3
"""Draws the application icon: a pink rose bloom seen from above, with two
leaves, on a transparent background. Writes rose.png, 32 x 32 pixels (or
SIZE x SIZE, at most 256: the desktop's larger icon), in a palette of at most
256 colours with transparency.

    python3 make_rose.py [OUT.png] [SIZE]

The bloom is drawn eight times larger and scaled down, so its edges are
smooth; it is deterministic, so rerunning gives the same file."""
import math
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


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "rose.png"
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 32
    if not 16 <= size <= SIZE:
        sys.exit(f"make_rose.py: SIZE must lie between 16 and {SIZE}")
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

    small = img.resize((size, size), Image.LANCZOS)
    # Palette with transparency: 255 colours plus the clear one.
    small.quantize(colors=255, method=Image.FASTOCTREE).save(out, optimize=True)


if __name__ == "__main__":
    main()
