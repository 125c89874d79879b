#!/usr/bin/python3
"""The PDF that tessary.exe saved under Wine in the map window's end-to-end
test, judged by the readers a user's tools are built on: qpdf finds no
fault, poppler counts one page holding one image, that image is the bitmap
of the dialog's rectangle pixel for pixel (Pillow), and the sheet's
georeference places the frame's corners where that rectangle's are.
    saved_pdf_check.py FOLDER
FOLDER holds map-window.pdf, map-window.bmp and corners.txt (the test's
HandOverSavedPdf says what each is)."""
import math
import os
import re
import subprocess
import sys
import tempfile

from PIL import Image

folder = sys.argv[1]
pdf = os.path.join(folder, "map-window.pdf")
bmp = os.path.join(folder, "map-window.bmp")
faults = []


def run(*args):
    return subprocess.run(args, capture_output=True, text=True)


check = run("/usr/bin/qpdf", "--check", pdf)
if check.returncode != 0 or "No syntax or stream encoding errors" not in check.stdout:
    faults.append("qpdf --check:\n" + check.stdout + check.stderr)

info = run("/usr/bin/pdfinfo", pdf).stdout
pages = re.search(r"^Pages:\s+(\d+)$", info, re.M)
if not pages or int(pages.group(1)) != 1:
    faults.append("pdfinfo does not give one page:\n" + info)

listed = run("/usr/bin/pdfimages", "-list", pdf).stdout.splitlines()[2:]
if len(listed) != 1:
    faults.append("pdfimages does not list one image:\n" + "\n".join(listed))
with tempfile.TemporaryDirectory() as work:
    run("/usr/bin/pdfimages", "-png", pdf, os.path.join(work, "img"))
    image = Image.open(os.path.join(work, "img-000.png")).convert("RGB")
    map_ = Image.open(bmp).convert("RGB")
    if image.size != map_.size:
        faults.append(f"image {image.size} against the bitmap's {map_.size}")
    elif image.tobytes() != map_.tobytes():
        differ = sum(a != b for a, b in zip(image.getdata(), map_.getdata()))
        faults.append(f"{differ} of the image's pixels differ from the bitmap's")

# The georeference, one key a line: the unit square's corners and their
# WGS84 latitudes and longitudes.
text = open(pdf, "rb").read().decode("latin-1")


def numbers(key):
    line = re.search(r"^" + re.escape(key) + r" \[([^\]]*)\]$", text, re.M)
    return [float(v) for v in line.group(1).split()] if line else []


if numbers("/LPTS") != [0, 0, 0, 1, 1, 1, 1, 0]:
    faults.append(f"/LPTS {numbers('/LPTS')}")
gpts = numbers("/GPTS")
corners = [tuple(map(float, line.split())) for line in open(os.path.join(folder, "corners.txt"))]
if len(gpts) != 8:
    faults.append(f"/GPTS {gpts}")
else:
    for i, (lat, lon) in enumerate(corners):
        north = (gpts[2 * i] - lat) * 111320
        east = (gpts[2 * i + 1] - lon) * 111320 * math.cos(math.radians(lat))
        if math.hypot(north, east) > 2.0:
            faults.append(f"corner {i}: /GPTS {gpts[2 * i]} {gpts[2 * i + 1]}, the fields' {lat} {lon}")

for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
