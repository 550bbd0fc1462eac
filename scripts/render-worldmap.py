#!/usr/bin/env python3
"""Renders the world-time map pictures from a TopoJSON land outline.

Usage: render-worldmap.py LAND_TOPOJSON OUTPUT_DIR

Writes worldmap.png (360 x 188) and worldmap@2x.png (720 x 376): an equirectangular map
(longitude -180 ... 180 across, latitude 90 ... -90 down), land and sea in two colours, and a
thin line at the first column of each of the 24 hour bands (x = 7 + 15 * (zone + 11) at 100 %),
so that a click lands in the band the user sees. Python 3 standard library only.
"""

import json
import math
import struct
import sys
import zlib
from pathlib import Path

WIDTH, HEIGHT = 360, 188          # logical size of the map in pixels
SUBROWS = 6                       # vertical samples per pixel row (horizontal coverage is exact)
SEA = (206, 224, 238)
LAND = (196, 212, 168)
LINE = (132, 152, 174)


def decode_arcs(topo):
    """Arcs as lists of (longitude, latitude) in degrees (delta-encoded, quantised)."""
    sx, sy = topo["transform"]["scale"]
    tx, ty = topo["transform"]["translate"]
    arcs = []
    for arc in topo["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x * sx + tx, y * sy + ty))
        arcs.append(points)
    return arcs


def ring_points(ring, arcs):
    points = []
    for index in ring:
        arc = arcs[index] if index >= 0 else arcs[~index][::-1]
        # Consecutive arcs share their joining point.
        points.extend(arc if not points else arc[1:])
    return points


def unwrapped(points):
    """The ring with longitudes made continuous across the antimeridian. A ring that runs once
    around a pole (Antarctica) is closed along that pole's edge of the map."""
    out = [points[0]]
    for lon, lat in points[1:]:
        prev = out[-1][0]
        while lon - prev > 180:
            lon -= 360
        while lon - prev < -180:
            lon += 360
        out.append((lon, lat))
    turn = out[-1][0] - out[0][0]
    if abs(turn) > 180:
        pole = -90.0 if sum(lat for _, lat in out) < 0 else 90.0
        out.append((out[-1][0], pole))
        out.append((out[0][0], pole))
    return out


def land_rings(topo):
    arcs = decode_arcs(topo)
    rings = []
    for geometry in topo["objects"]["land"]["geometries"]:
        polygons = geometry["arcs"] if geometry["type"] == "MultiPolygon" else [geometry["arcs"]]
        for polygon in polygons:
            for ring in polygon:
                rings.append(unwrapped(ring_points(ring, arcs)))
    return rings


def edges_for(rings, width, height):
    """Polygon edges in pixel coordinates; rings that reach past an edge of the map are
    repeated one map width over, so the part beyond the antimeridian shows at the other side."""
    edges = []
    for ring in rings:
        pts = [((lon + 180.0) / 360.0 * width, (90.0 - lat) / 180.0 * height) for lon, lat in ring]
        xs = [p[0] for p in pts]
        shifts = [0.0]
        if min(xs) < 0:
            shifts.append(float(width))
        if max(xs) > width:
            shifts.append(-float(width))
        for shift in shifts:
            for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
                if y0 != y1:
                    edges.append((x0 + shift, y0, x1 + shift, y1))
    return edges


def coverage(edges, width, height):
    """Land share of every pixel (0 ... 1), even-odd fill, rows of floats."""
    edges = sorted(((min(y0, y1), max(y0, y1), x0, y0, x1, y1) for x0, y0, x1, y1 in edges))
    rows = []
    start = 0
    active = []
    for row in range(height):
        acc = [0.0] * (width + 1)
        for sub in range(SUBROWS):
            y = row + (sub + 0.5) / SUBROWS
            while start < len(edges) and edges[start][0] <= y:
                active.append(edges[start])
                start += 1
            active = [e for e in active if e[1] > y]
            xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                        for lo, hi, x0, y0, x1, y1 in active if lo <= y < hi)
            for a, b in zip(xs[0::2], xs[1::2]):
                a = min(max(a, 0.0), float(width))
                b = min(max(b, 0.0), float(width))
                if b <= a:
                    continue
                ia, ib = int(a), int(b)
                if ia == ib:
                    acc[ia] += b - a
                    continue
                acc[ia] += ia + 1 - a
                for i in range(ia + 1, ib):
                    acc[i] += 1.0
                if ib < width:
                    acc[ib] += b - ib
        rows.append([min(1.0, v / SUBROWS) for v in acc[:width]])
    return rows


def render(rings, scale):
    width, height = WIDTH * scale, HEIGHT * scale
    cover = coverage(edges_for(rings, width, height), width, height)
    line_columns = set()
    for zone in range(-11, 13):
        x = 7 + 15 * (zone + 11)
        line_columns.update(range(x * scale, (x + 1) * scale))
    pixels = []
    for row in cover:
        line = bytearray()
        for x, c in enumerate(row):
            if x in line_columns:
                line.extend(LINE)
            else:
                line.extend(round(s + (l - s) * c) for s, l in zip(SEA, LAND))
        pixels.append(bytes(line))
    return width, height, pixels


def write_png(path, width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    Path(path).write_bytes(png)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    topo = json.loads(Path(argv[1]).read_text(encoding="utf-8"))
    rings = land_rings(topo)
    out = Path(argv[2])
    for scale, name in ((1, "worldmap.png"), (2, "worldmap@2x.png")):
        width, height, rows = render(rings, scale)
        write_png(out / name, width, height, rows)
        print(f"{out / name}: {width} x {height}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
