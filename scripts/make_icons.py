#!/usr/bin/env python3
"""Draws the program's small PNG icons into src/resources/png.

Each icon is a few strokes (line segments and circle arcs) drawn with
anti-aliasing in one colour on a transparent background; the light theme's
icons are dark and the dark theme's icons are light. Run it again after
changing a drawing; it needs nothing but the Python standard library.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "resources", "png")
DARK_INK = (0x33, 0x33, 0x33)
LIGHT_INK = (0xE6, 0xE6, 0xE6)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def arc_distance(px, py, cx, cy, r, start, end):
    """Distance to the arc of radius r from angle start to end (degrees, counter-clockwise, y up)."""
    angle = math.degrees(math.atan2(cy - py, px - cx)) % 360
    s, e = start % 360, end % 360
    if end - start >= 360:
        inside = True
    else:
        inside = (s <= angle <= e) if s <= e else (angle >= s or angle <= e)
    if inside:
        return abs(math.hypot(px - cx, py - cy) - r)
    ends = [(cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a))) for a in (start, end)]
    return min(math.hypot(px - x, py - y) for x, y in ends)


def render(size, strokes, width, ink):
    """strokes: ("line", x1, y1, x2, y2) or ("arc", cx, cy, r, start, end) in pixels."""
    samples = 4
    rows = []
    for y in range(size):
        row = bytearray([0])  # filter type: none
        for x in range(size):
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    px = x + (sx + 0.5) / samples
                    py = y + (sy + 0.5) / samples
                    for stroke in strokes:
                        if stroke[0] == "line":
                            d = segment_distance(px, py, *stroke[1:])
                        else:
                            d = arc_distance(px, py, *stroke[1:])
                        if d <= width / 2:
                            covered += 1
                            break
            alpha = round(255 * covered / (samples * samples))
            row += bytes(ink) + bytes([alpha])
        rows.append(bytes(row))
    return png(size, size, b"".join(rows))


def png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


# The drawings, on a 16-pixel square.
CHECK = [("line", 3, 8.5, 6.5, 12), ("line", 6.5, 12, 13, 4.5)]
SEND = [("line", 2.5, 8, 13, 8), ("line", 9, 4, 13, 8), ("line", 9, 12, 13, 8)]
# The search box's magnifying glass, on a 14-pixel square.
SEARCH_14 = [("arc", 5.6, 5.6, 3.6, 0, 360), ("line", 8.3, 8.3, 12, 12)]
CLEAR = [("line", 4, 4, 12, 12), ("line", 12, 4, 4, 12)]
RESET = [("arc", 8, 8, 5, 120, 420), ("line", 5.5, 3.7, 5.5, 0.8), ("line", 5.5, 3.7, 8.4, 3.7)]
EXPORT = [("line", 3, 6, 3, 13), ("line", 3, 13, 13, 13), ("line", 13, 13, 13, 6),
          ("line", 8, 10, 8, 2), ("line", 5, 5, 8, 2), ("line", 11, 5, 8, 2)]

ICONS = {
    # id: (drawing, ink[, side]); the side is 16 unless given
    2026: (CHECK, DARK_INK), 2027: (CHECK, LIGHT_INK),      # save action, light and dark
    193: (SEND, DARK_INK), 2032: (SEND, LIGHT_INK),         # send action, light and dark
    2012: (SEARCH_14, DARK_INK, 14), 2013: (SEARCH_14, LIGHT_INK, 14),  # search box: search
    2014: (CLEAR, DARK_INK), 2015: (CLEAR, LIGHT_INK),      # search box: clear
    314: (RESET, DARK_INK), 315: (RESET, LIGHT_INK),        # rule lists: reset
    316: (EXPORT, DARK_INK), 317: (EXPORT, LIGHT_INK),      # rule lists: export
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for icon_id, (drawing, ink, *side) in ICONS.items():
        with open(os.path.join(OUT, f"{icon_id}.png"), "wb") as f:
            f.write(render(side[0] if side else 16, drawing, 1.6, ink))
