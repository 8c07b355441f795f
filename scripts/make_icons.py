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
    return png(size, size, b"".join(bytes([0]) + row for row in render_rows(size, strokes, width, ink)))


def render_rows(size, strokes, width, ink):
    """The icon's rows of red, green, blue and alpha bytes."""
    samples = 4
    rows = []
    for y in range(size):
        row = bytearray()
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
    return rows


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
# A circling arrow whose head points up on the right.
REFRESH = [("arc", 8, 8, 5, 60, 360), ("line", 13, 5.8, 10.6, 8.6), ("line", 13, 5.8, 15.2, 8.6)]
RESET = [("arc", 8, 8, 5, 120, 420), ("line", 5.5, 3.7, 5.5, 0.8), ("line", 5.5, 3.7, 8.4, 3.7)]
# The filter strip's pictures: drop arrow (12 pixels), clear (14), advanced
# find and the filtered-count chip (16), and the menu button's icon (12).
DROP_ARROW_12 = [("line", 2.5, 4.5, 6, 8), ("line", 6, 8, 9.5, 4.5)]
CLEAR_14 = [("arc", 7, 7, 5.6, 0, 360), ("line", 4.8, 4.8, 9.2, 9.2), ("line", 9.2, 4.8, 4.8, 9.2)]
FIND_MORE = [("arc", 6.5, 6.5, 4, 0, 360), ("line", 9.5, 9.5, 13.5, 13.5), ("line", 4.5, 6.5, 8.5, 6.5),
             ("line", 6.5, 4.5, 6.5, 8.5)]
FUNNEL = [("line", 2, 3, 14, 3), ("line", 2, 3, 6.5, 8.5), ("line", 14, 3, 9.5, 8.5), ("line", 6.5, 8.5, 6.5, 13),
          ("line", 9.5, 8.5, 9.5, 11.5), ("line", 6.5, 13, 9.5, 11.5)]
MENU_12 = [("line", 1.5, 3, 10.5, 3), ("line", 3, 6, 9, 6), ("line", 4.5, 9, 7.5, 9)]
EXPORT = [("line", 3, 6, 3, 13), ("line", 3, 13, 13, 13), ("line", 13, 13, 13, 6),
          ("line", 8, 10, 8, 2), ("line", 5, 5, 8, 2), ("line", 11, 5, 8, 2)]

# The composer's buttons: new (a page with a plus), save (a disk), load (an
# open folder), options (a gear-like wheel), samples and content type (a page
# with lines) and user agent (a person).
NEW_PAGE = [("line", 3, 1.5, 9, 1.5), ("line", 9, 1.5, 13, 5.5), ("line", 13, 5.5, 13, 9), ("line", 3, 1.5, 3, 14.5),
            ("line", 3, 14.5, 8.5, 14.5), ("line", 12, 10.5, 12, 15.5), ("line", 9.5, 13, 14.5, 13)]
DISK = [("line", 2, 2, 12, 2), ("line", 12, 2, 14, 4), ("line", 14, 4, 14, 14), ("line", 14, 14, 2, 14),
        ("line", 2, 14, 2, 2), ("line", 5, 2, 5, 6), ("line", 5, 6, 11, 6), ("line", 11, 6, 11, 2),
        ("line", 5, 10, 11, 10)]
FOLDER = [("line", 1.5, 3, 6, 3), ("line", 6, 3, 7.5, 5), ("line", 7.5, 5, 13, 5), ("line", 13, 5, 13, 7),
          ("line", 1.5, 3, 1.5, 13), ("line", 1.5, 13, 12.5, 13), ("line", 12.5, 13, 14.5, 7.5),
          ("line", 14.5, 7.5, 4, 7.5), ("line", 4, 7.5, 1.5, 13)]
WHEEL = [("arc", 8, 8, 2.2, 0, 360), ("arc", 8, 8, 5, 0, 360)] + [
    ("line", 8 + 5 * math.cos(math.radians(a)), 8 - 5 * math.sin(math.radians(a)),
     8 + 7 * math.cos(math.radians(a)), 8 - 7 * math.sin(math.radians(a))) for a in range(0, 360, 60)]
LINED_PAGE = [("line", 3, 1.5, 13, 1.5), ("line", 13, 1.5, 13, 14.5), ("line", 13, 14.5, 3, 14.5),
              ("line", 3, 14.5, 3, 1.5), ("line", 5.5, 5, 10.5, 5), ("line", 5.5, 8, 10.5, 8), ("line", 5.5, 11, 9, 11)]
PERSON = [("arc", 8, 5, 3, 0, 360), ("arc", 8, 15, 6, 0, 180)]

ICONS = {
    # id: (drawing, ink[, side]); the side is 16 unless given
    2026: (CHECK, DARK_INK), 2027: (CHECK, LIGHT_INK),      # save action, light and dark
    193: (SEND, DARK_INK), 2032: (SEND, LIGHT_INK),         # send action, light and dark
    2012: (SEARCH_14, DARK_INK, 14), 2013: (SEARCH_14, LIGHT_INK, 14),  # search box: search
    2014: (CLEAR, DARK_INK), 2015: (CLEAR, LIGHT_INK),      # search box: clear
    312: (REFRESH, DARK_INK), 313: (REFRESH, LIGHT_INK),    # charts: refresh
    314: (RESET, DARK_INK), 315: (RESET, LIGHT_INK),        # rule lists: reset
    316: (EXPORT, DARK_INK), 317: (EXPORT, LIGHT_INK),      # rule lists: export
    2016: (DROP_ARROW_12, DARK_INK, 12), 2017: (DROP_ARROW_12, LIGHT_INK, 12),  # filter strip: drop arrow
    2018: (CLEAR_14, DARK_INK, 14), 2019: (CLEAR_14, LIGHT_INK, 14),  # filter strip: clear a facet
    2030: (FIND_MORE, DARK_INK), 2031: (FIND_MORE, LIGHT_INK),  # filter strip: advanced find
    2033: (FUNNEL, DARK_INK), 2034: (FUNNEL, LIGHT_INK),    # filter strip: sessions hidden by filter rules
    191: (MENU_12, DARK_INK, 12), "191-dark": (MENU_12, LIGHT_INK, 12),  # filter strip: menu button
    # composer: new, save, load, options, samples and content type, user agent
    203: (NEW_PAGE, DARK_INK), "203-dark": (NEW_PAGE, LIGHT_INK),
    199: (DISK, DARK_INK), "199-dark": (DISK, LIGHT_INK),
    202: (FOLDER, DARK_INK), "202-dark": (FOLDER, LIGHT_INK),
    201: (WHEEL, DARK_INK), "201-dark": (WHEEL, LIGHT_INK),
    198: (LINED_PAGE, DARK_INK), "198-dark": (LINED_PAGE, LIGHT_INK),
    206: (PERSON, DARK_INK), "206-dark": (PERSON, LIGHT_INK),
}

# The rule lists' row buttons on a 12-pixel square: add, edit, delete, cut from one strip.
PLUS_12 = [("line", 6, 2, 6, 10), ("line", 2, 6, 10, 6)]
PENCIL_12 = [("line", 2.5, 9.5, 8.5, 3.5), ("line", 8.5, 3.5, 10, 5), ("line", 10, 5, 4, 11), ("line", 2.5, 9.5, 2, 11),
             ("line", 2, 11, 4, 11)]
TRASH_12 = [("line", 2, 3, 10, 3), ("line", 4.5, 3, 4.5, 1.5), ("line", 4.5, 1.5, 7.5, 1.5), ("line", 7.5, 1.5, 7.5, 3),
            ("line", 3, 3, 3.5, 10.5), ("line", 3.5, 10.5, 8.5, 10.5), ("line", 8.5, 10.5, 9, 3)]
ROW_STRIPS = {2024: DARK_INK, 2025: LIGHT_INK}  # light theme, dark theme


def row_strip(ink):
    icons = [render_rows(12, drawing, 1.3, ink) for drawing in (PLUS_12, PENCIL_12, TRASH_12)]
    raw = b"".join(bytes([0]) + b"".join(icon[y] for icon in icons) for y in range(12))
    return png(12 * len(icons), 12, raw)


# The ribbon's icons, on a 16-pixel square (scaled for the 32-pixel strips).
DOCUMENT = [("line", 4, 2, 10, 2), ("line", 10, 2, 12, 4), ("line", 12, 4, 12, 14), ("line", 12, 14, 4, 14),
            ("line", 4, 14, 4, 2), ("line", 6, 7, 10, 7), ("line", 6, 10, 10, 10)]
PLAY = [("arc", 8, 8, 6, 0, 360), ("line", 7, 5.5, 7, 10.5), ("line", 7, 5.5, 10.5, 8), ("line", 7, 10.5, 10.5, 8)]
STOP = [("arc", 8, 8, 6, 0, 360), ("line", 6, 6, 10, 6), ("line", 10, 6, 10, 10), ("line", 10, 10, 6, 10),
        ("line", 6, 10, 6, 6)]
ERASE = [("line", 3, 4, 13, 4), ("line", 5, 4, 6, 14), ("line", 6, 14, 10, 14), ("line", 10, 14, 11, 4),
         ("line", 6.5, 2, 9.5, 2)]
FOLDER = [("line", 2, 4, 6, 4), ("line", 6, 4, 7.5, 5.5), ("line", 7.5, 5.5, 14, 5.5), ("line", 14, 5.5, 14, 13),
          ("line", 14, 13, 2, 13), ("line", 2, 13, 2, 4)]
SAVE = [("line", 3, 3, 11, 3), ("line", 11, 3, 13, 5), ("line", 13, 5, 13, 13), ("line", 13, 13, 3, 13),
        ("line", 3, 13, 3, 3), ("line", 5.5, 3, 5.5, 6.5), ("line", 5.5, 6.5, 10.5, 6.5), ("line", 10.5, 6.5, 10.5, 3)]
PANE = [("line", 2.5, 3.5, 13.5, 3.5), ("line", 13.5, 3.5, 13.5, 12.5), ("line", 13.5, 12.5, 2.5, 12.5),
        ("line", 2.5, 12.5, 2.5, 3.5), ("line", 2.5, 6, 13.5, 6)]
RULES = [("line", 3, 4, 13, 4), ("line", 3, 8, 13, 8), ("line", 3, 12, 9, 12), ("arc", 12, 12, 1.5, 0, 360)]
SWAP = [("line", 3, 5, 13, 5), ("line", 10, 2.5, 13, 5), ("line", 13, 11, 3, 11), ("line", 6, 13.5, 3, 11)]
INFO = [("arc", 8, 8, 6, 0, 360), ("line", 8, 7, 8, 11.5), ("line", 8, 4.6, 8, 4.8)]
GLOBE = [("arc", 8, 8, 6, 0, 360), ("line", 2, 8, 14, 8), ("arc", 8, 8, 2.8, 0, 360)]
SHARE = [("arc", 4, 8, 1.6, 0, 360), ("arc", 12, 4, 1.6, 0, 360), ("arc", 12, 12, 1.6, 0, 360),
         ("line", 5.4, 7.2, 10.6, 4.8), ("line", 5.4, 8.8, 10.6, 11.2)]
LOCK = [("line", 4, 7.5, 12, 7.5), ("line", 12, 7.5, 12, 13.5), ("line", 12, 13.5, 4, 13.5),
        ("line", 4, 13.5, 4, 7.5), ("arc", 8, 6, 2.5, 0, 180), ("line", 5.5, 6, 5.5, 7.5), ("line", 10.5, 6, 10.5, 7.5)]
CHART = [("line", 2.5, 13.5, 13.5, 13.5), ("line", 4.5, 13.5, 4.5, 9), ("line", 8, 13.5, 8, 5),
         ("line", 11.5, 13.5, 11.5, 7)]
NEXT = [("line", 3, 8, 11, 8), ("line", 8, 5, 11, 8), ("line", 8, 11, 11, 8), ("line", 13, 4, 13, 12)]
# The logo: a ring with a spark.
LOGO = [("arc", 8, 8, 6.2, 0, 360), ("line", 8, 3.5, 8, 12.5), ("line", 3.5, 8, 12.5, 8)]

# Drawings of the commands on the icon strips; others show a document.
COMMAND_DRAWINGS = {
    32831: PLAY, 32832: STOP, 32783: ERASE, 32777: EXPORT, 33460: RULES, 33375: RULES, 32810: SEARCH_14,
    32854: PANE, 32840: RESET, 32792: PANE, 32793: PANE, 32893: SEND, 32829: SEND, 32845: RULES,
    32830: RULES, 32841: SWAP, 33354: SWAP, 166: GLOBE, 33371: INFO, 33372: INFO, 57664: INFO,
    59395: PANE, 32809: CHECK, 33366: CLEAR, 32851: CHART, 32906: GLOBE, 32901: CHART, 32907: CHART,
    32900: CHART, 32838: FOLDER, 32837: SAVE, 33429: SAVE, 32784: EXPORT, 32785: EXPORT, 32786: EXPORT,
    32787: EXPORT, 32789: EXPORT, 32790: EXPORT, 32791: FOLDER, 32795: NEXT, 33359: NEXT, 33360: CLEAR,
    33376: LOCK, 33425: SHARE, 33426: SHARE, 32894: RULES,
}
LARGE_STRIP = [32831, 32832, 32783, 32777, 33460, 33375, 32810, 57636, 33357, 32854, 32840, 32806, 32808, 32792,
               32793, 32893, 32829, 32845, 32830, 32841, 32828, 33354, 166, 32892, 32858, 33371, 33372, 57664,
               59395, 57634, 32809, 33366, 32851, 59396, 33424, 32906, 32901, 32907, 32900, 32836, 32838, 33429,
               32894]
SMALL_STRIP = [32783, 32784, 32786, 32785, 32787, 32789, 32790, 32791, 32795, 33359, 33360, 32837, 32838, 57664,
               32855, 32856, 32857, 33376, 33374, 33375, 32845, 32830, 32841, 59395, 32851, 33425, 33426, 32894]
# strip id: (commands, side, ink)
STRIPS = {98: (LARGE_STRIP, 32, DARK_INK), 307: (LARGE_STRIP, 32, LIGHT_INK),
          99: (SMALL_STRIP, 16, DARK_INK), 306: (SMALL_STRIP, 16, LIGHT_INK)}
CAPTURE_ICONS = {302: (PLAY, DARK_INK), 303: (STOP, DARK_INK), 304: (ERASE, DARK_INK),
                 308: (PLAY, LIGHT_INK), 309: (STOP, LIGHT_INK), 310: (ERASE, LIGHT_INK),
                 300: (LOGO, (0x2B, 0x6C, 0xB0))}


def scaled(strokes, factor):
    out = []
    for stroke in strokes:
        if stroke[0] == "line":
            out.append(("line",) + tuple(v * factor for v in stroke[1:]))
        else:
            _, cx, cy, r, start, end = stroke
            out.append(("arc", cx * factor, cy * factor, r * factor, start, end))
    return out


def strip(commands, side, ink):
    factor = side / 16
    icons = [render_rows(side, scaled(COMMAND_DRAWINGS.get(c, DOCUMENT), factor), 1.6 * factor, ink)
             for c in commands]
    raw = b"".join(bytes([0]) + b"".join(icon[y] for icon in icons) for y in range(side))
    return png(side * len(commands), side, raw)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for icon_id, (drawing, ink, *side) in ICONS.items():
        with open(os.path.join(OUT, f"{icon_id}.png"), "wb") as f:
            f.write(render(side[0] if side else 16, drawing, 1.6, ink))
    for icon_id, (drawing, ink) in CAPTURE_ICONS.items():
        with open(os.path.join(OUT, f"{icon_id}.png"), "wb") as f:
            f.write(render(16, drawing, 1.6, ink))
    for strip_id, (commands, side, ink) in STRIPS.items():
        with open(os.path.join(OUT, f"{strip_id}.png"), "wb") as f:
            f.write(strip(commands, side, ink))
    for strip_id, ink in ROW_STRIPS.items():
        with open(os.path.join(OUT, f"{strip_id}.png"), "wb") as f:
            f.write(row_strip(ink))
