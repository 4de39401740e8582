#!/usr/bin/env python3
"""Draws the game's desktop icon: a gold target ring on the menu's night blue, the
aiming cross in its centre and a green piece dropping onto the spot.

Usage: python3 tools/make_icon.py [OUT.png]   (default packaging/linux/perfect-spot.png)
Plain Python (zlib), so it runs wherever the other generators do; the same bytes
every run.
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZE = 256
SAMPLES = 4  # per axis, for smooth edges

BACKGROUND = (0.20, 0.27, 0.42)
BACKGROUND_LOW = (0.17, 0.29, 0.25)
GOLD = (1.00, 0.84, 0.35)
WHITE = (1.00, 1.00, 1.00)
GREEN = (0.25, 0.66, 0.35)
GREEN_DARK = (0.16, 0.46, 0.24)
GREEN_LIGHT = (0.45, 0.82, 0.50)


def rounded_square(x, y, half, radius):
    dx = max(abs(x) - (half - radius), 0.0)
    dy = max(abs(y) - (half - radius), 0.0)
    return dx * dx + dy * dy <= radius * radius


def colour_at(x, y):
    """Colour and coverage of one sample; x, y in -1..1, y down."""
    if not rounded_square(x, y, 0.96, 0.22):
        return None
    # Sky above, the level's grass below, like the main menu.
    colour = BACKGROUND if y < 0.35 else BACKGROUND_LOW
    r = math.hypot(x, y - 0.12)
    if 0.44 <= r <= 0.58:
        colour = GOLD
    if 0.20 <= r <= 0.27:
        colour = GOLD
    # The aiming cross, with a gap at the centre.
    if (abs(x) <= 0.025 and 0.06 <= abs(y - 0.12) <= 0.16) or (abs(y - 0.12) <= 0.025 and 0.06 <= abs(x) <= 0.16):
        colour = WHITE
    # The piece: a cube seen a little from above, dropping onto the spot.
    half, top, depth = 0.15, -0.78, 0.10
    if abs(x) <= half and top <= y <= top + 2 * half:
        colour = GREEN
    lift = top - y  # 0 at the front face's top edge, growing upwards
    if 0 < lift <= depth and -half + lift <= x <= half + lift:
        colour = GREEN_LIGHT
    if half < x <= half + depth and x - half <= top - y + 2 * half and x - half >= top - y:
        colour = GREEN_DARK
    return colour


def render():
    rows = []
    step = 2.0 / SIZE
    for py in range(SIZE):
        row = bytearray([0])  # filter: none
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = -1.0 + (px + (sx + 0.5) / SAMPLES) * step
                    y = -1.0 + (py + (sy + 0.5) / SAMPLES) * step
                    c = colour_at(x, y)
                    if c is None:
                        continue
                    hits += 1
                    for i in range(3):
                        acc[i] += c[i]
            n = SAMPLES * SAMPLES
            if hits:
                row += bytes(round(255 * acc[i] / hits) for i in range(3))
            else:
                row += bytes(3)
            row.append(round(255 * hits / n))
        rows.append(bytes(row))
    return b"".join(rows)


def png(width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "packaging", "linux", "perfect-spot.png")
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, render()))
    print("make_icon: wrote", out)


if __name__ == "__main__":
    main()
