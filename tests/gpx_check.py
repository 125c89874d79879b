#!/usr/bin/env python3
"""Holds the GPX reader to Python's XML parser (xml.etree, on expat).

Writes a corpus of GPX files shaped like those GPS units, phones and
mapping sites write (tracks, routes, waypoints with names, extensions,
GPX 1.0 and 1.1, BOM, CRLF, entities, CDATA, comments), and damaged copies
of them (cut short, a byte lost, doubled or put in); reads each with
gpx_dump and with ElementTree and compares: the same points in the same
order, or both refusing. Files with a DOCTYPE or an entity declaration,
which Python reads and the reader refuses by design, are checked to be
refused. Fixed seed.

    gpx_check.py GPX_DUMP WORKDIR
"""
import os
import random
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

NAMESPACES = {"http://www.topografix.com/GPX/1/1", "http://www.topografix.com/GPX/1/0", ""}
DECIMAL = re.compile(r"^ *[+-]?([0-9]+\.?[0-9]*|\.[0-9]+) *$")


def split(tag):
    if tag.startswith("{"):
        ns, local = tag[1:].split("}", 1)
        return ns, local
    return "", tag


def is_gpx(element, name):
    ns, local = split(element.tag)
    return ns in NAMESPACES and local == name


def point(kind, element):
    lat, lon = element.get("lat"), element.get("lon")
    if lat is None or lon is None or not DECIMAL.match(lat) or not DECIMAL.match(lon):
        raise ValueError("COORD")
    la, lo = float(lat), float(lon)
    if abs(la) > 90 or abs(lo) > 180:
        raise ValueError("COORD")
    name = ""
    for child in element:
        if is_gpx(child, "name"):
            name = (child.text or "") + "".join(c.tail or "" for c in child)
            break
    name = name.encode("utf-8")[:1020]
    return "%s %s %s %s" % (kind, repr17(la), repr17(lo), name.hex())


def repr17(v):
    return "%.17g" % v


def python_reading(path):
    try:
        root = ET.parse(path).getroot()
    except (ET.ParseError, LookupError):
        return ["ERROR"]
    if not is_gpx(root, "gpx"):
        return ["NOTGPX"]
    lines = []
    try:
        for child in root:
            if is_gpx(child, "wpt"):
                lines.append(point("wpt", child))
            elif is_gpx(child, "rte"):
                lines += [point("rtept", p) for p in child if is_gpx(p, "rtept")]
            elif is_gpx(child, "trk"):
                for seg in child:
                    if is_gpx(seg, "trkseg"):
                        lines += [point("trkpt", p) for p in seg if is_gpx(p, "trkpt")]
    except ValueError as e:
        return [str(e)]
    return lines + ["end"] if lines else ["NOPOINTS"]


def our_reading(dump, paths):
    out = subprocess.run([dump] + paths, check=True, capture_output=True).stdout.decode()
    readings, current = {}, None
    for line in out.splitlines():
        if line.startswith("file "):
            current = line[5:]
            readings[current] = []
        else:
            readings[current].append(re.sub(r"^ERROR.*", "ERROR", line))
    # Points given before a fault further on do not count: the file is refused.
    return {k: v[-1:] if v[-1] != "end" else v for k, v in readings.items()}


NAMES = ["Trailhead", "山頂 三角點", "Camp &amp; water", "溪谷 &lt;5&gt;", "Junction #3",
         "&#x7389;&#23665;", "<![CDATA[Hut <A>]]>", "  spaced  ", "Lake\tview", "&quot;Q&apos;"]


def coordinate(rng, low, high):
    return ("%." + str(rng.randint(0, 9)) + "f") % rng.uniform(low, high)


def document(rng):
    version = rng.choice(["1.1", "1.1", "1.0", "none"])
    nl = rng.choice(["\n", "\r\n"])
    q = rng.choice(['"', "'"])
    parts = []
    if rng.random() < 0.2:
        parts.append("\ufeff")
    if rng.random() < 0.8:
        parts.append('<?xml version="1.0" encoding="UTF-8"%s?>%s' % (rng.choice(["", ' standalone="yes"']), nl))
    if rng.random() < 0.2:
        parts.append("<!-- exported -->" + nl)
    ns = {"1.1": ' xmlns="http://www.topografix.com/GPX/1/1"', "1.0": ' xmlns="http://www.topografix.com/GPX/1/0"', "none": ""}[version]
    extra = ""
    if version == "1.1" and rng.random() < 0.5:
        extra = (' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:gpxtpx="http://www.garmin.com/xmlschemas/TrackPointExtension/v1"'
                 ' xsi:schemaLocation="http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd"')
    parts.append('<gpx version="%s" creator="Device &amp; Co"%s%s>%s' % ("1.0" if version != "1.1" else "1.1", ns, extra, nl))
    parts.append("  <metadata><name>Walk</name><time>2024-05-01T06:00:00Z</time></metadata>" + nl)

    def attrs(kind):
        lat, lon = coordinate(rng, 21.8, 25.4), coordinate(rng, 119.9, 122.1)
        if rng.random() < 0.5:
            return " lat=%s%s%s lon=%s%s%s" % (q, lat, q, q, lon, q)
        return " lon=%s%s%s  lat = %s%s%s" % (q, lon, q, q, lat, q)

    def body():
        inner = ""
        if rng.random() < 0.5:
            inner += "<ele>%.1f</ele>" % rng.uniform(0, 3900)
        if rng.random() < 0.3:
            inner += "<name>%s</name>" % rng.choice(NAMES)
        if rng.random() < 0.3:
            inner += "<time>2024-05-01T06:%02d:00Z</time>" % rng.randint(0, 59)
        if extra and rng.random() < 0.3:
            inner += "<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>%d</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions>" % rng.randint(60, 180)
        return inner

    for _ in range(rng.randint(0, 4)):
        parts.append("  <wpt%s>%s<name>%s</name><sym>Flag</sym></wpt>%s" % (attrs("wpt"), body(), rng.choice(NAMES), nl))
    for _ in range(rng.randint(0, 2)):
        parts.append("  <rte><name>Route</name>" + nl)
        for _ in range(rng.randint(0, 5)):
            parts.append("    <rtept%s>%s</rtept>%s" % (attrs("rtept"), body(), nl))
        parts.append("  </rte>" + nl)
    for _ in range(rng.randint(0, 2)):
        parts.append("  <trk><name>Track</name><type>hiking</type>" + nl)
        for _ in range(rng.randint(1, 3)):
            parts.append("    <trkseg>" + nl)
            for _ in range(rng.randint(0, 40)):
                inner = body()
                parts.append("      <trkpt%s%s%s" % (attrs("trkpt"), ">%s</trkpt>" % inner if inner else "/>", nl))
            parts.append("    </trkseg>" + nl)
        parts.append("  </trk>" + nl)
    parts.append("</gpx>" + nl)
    return "".join(parts).encode("utf-8")


def damaged(rng, data):
    what = rng.randrange(4)
    at = rng.randrange(len(data))
    if what == 0:
        return data[:at]
    if what == 1:
        return data[:at] + data[at + 1:]
    if what == 2:
        return data[:at] + data[at:at + 1] + data[at:]
    return data[:at] + rng.choice([b"<", b">", b"&", b'"', b"'", b"/", b"=", b"!", b" ", b"x", b"\xff", b"\x01", b"]]>"]) + data[at:]


REFUSED_BY_DESIGN = [
    b'<?xml version="1.0"?><!DOCTYPE gpx><gpx xmlns="http://www.topografix.com/GPX/1/1"><wpt lat="1" lon="2"/></gpx>',
    b'<!DOCTYPE gpx [<!ENTITY n "Peak">]><gpx><wpt lat="1" lon="2"><name>&n;</name></wpt></gpx>',
    b'<!DOCTYPE gpx SYSTEM "file:///etc/passwd"><gpx><wpt lat="1" lon="2"/></gpx>',
    b'<?xml version="1.0" encoding="ISO-8859-1"?><gpx><wpt lat="1" lon="2"><name>\xe9</name></wpt></gpx>',
]


# Element names starting with, or holding, characters that XML does not
# allow there; expat refuses each, and so must the reader.
BAD_NAMES = ["\u037ex", "\ufdd0x", "\ufdefx", "\U000f0000x", "\U0010fffdx", "x\U0010fffd"]


def bad_name_document(name):
    return ('<gpx xmlns="http://www.topografix.com/GPX/1/1"><wpt lat="1" lon="2"/><%s/></gpx>' % name).encode("utf-8")


def main():
    dump, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    rng = random.Random(1717)
    paths = []
    for i in range(300):
        data = document(rng)
        for k, blob in enumerate([data] + [damaged(rng, data) for _ in range(3)]):
            path = os.path.join(work, "c%03d-%d.gpx" % (i, k))
            with open(path, "wb") as f:
                f.write(blob)
            paths.append(path)
    for k, name in enumerate(BAD_NAMES):
        path = os.path.join(work, "name-%d.gpx" % k)
        with open(path, "wb") as f:
            f.write(bad_name_document(name))
        paths.append(path)
    ours = our_reading(dump, paths)
    failures = 0
    accepted = 0
    for path in paths:
        theirs = python_reading(path)
        if theirs[-1] == "end":
            accepted += 1
        if ours[path] != theirs:
            failures += 1
            if failures <= 5:
                print("MISMATCH %s\n  ours:   %s\n  python: %s" % (path, ours[path][:3], theirs[:3]))
    design = []
    for k, blob in enumerate(REFUSED_BY_DESIGN):
        path = os.path.join(work, "design-%d.gpx" % k)
        with open(path, "wb") as f:
            f.write(blob)
        design.append(path)
    for path, reading in our_reading(dump, design).items():
        if reading != ["ERROR"]:
            failures += 1
            print("NOT REFUSED %s: %s" % (path, reading))
    print("%d files, %d accepted by both, %d mismatches" % (len(paths), accepted, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
