#!/usr/bin/python3
"""Pillow's and zipfile's view of a map written as BMP, PNG and KMZ.

    device_check.py MAP.bmp MAP.png MAP.kmz

The PNG must be mode P at 4 bits with the bitmap's size, palette and pixels;
the KMZ a sound zip whose doc.kml comes first and whose images are baseline
JPEGs of at most 1024 x 1024 pixels and under 3 MB, one per GroundOverlay.
"""
import re
import sys
import zipfile

from PIL import Image

bmp_path, png_path, kmz_path = sys.argv[1:4]

bmp = Image.open(bmp_path)
png = Image.open(png_path)
assert png.format == "PNG", png.format
assert png.mode == "P", png.mode
assert png.tile[0][3] == "P;4", png.tile  # 4 bits a pixel as stored
assert png.size == bmp.size, (png.size, bmp.size)
assert png.getpalette()[:48] == bmp.getpalette()[:48]
assert png.tobytes() == bmp.tobytes(), "pixels differ"
print(f"{png_path}: P, 4 bits, {png.size[0]}x{png.size[1]}, the bitmap's pixels and palette")

kmz = zipfile.ZipFile(kmz_path)
assert kmz.testzip() is None
names = kmz.namelist()
assert names[0] == "doc.kml", names
kml = kmz.read("doc.kml").decode("utf-8")
hrefs = re.findall(r"<href>([^<]*)</href>", kml)
assert len(hrefs) == len(names) - 1 == kml.count("<GroundOverlay>"), (hrefs, names)
for info in kmz.infolist()[1:]:
    assert info.flag_bits & 0x800, info.filename  # the name is UTF-8
    assert info.file_size < 3_000_000, (info.filename, info.file_size)
    with kmz.open(info) as f:
        jpeg = Image.open(f)
        jpeg.load()
    assert jpeg.format == "JPEG" and jpeg.mode == "RGB", (info.filename, jpeg.mode)
    assert "progressive" not in jpeg.info and "progression" not in jpeg.info, info.filename
    assert jpeg.size[0] <= 1024 and jpeg.size[1] <= 1024, (info.filename, jpeg.size)
print(f"{kmz_path}: {len(names) - 1} baseline JPEGs under 3 MB, at most 1024 x 1024")
