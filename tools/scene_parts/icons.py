#!/usr/bin/env python3
"""Generates the interface icons (resources/Levels/UI/Icons/*.png): pause, the two
arrows, settings, sound, music, and the tray's rounded frame. Each icon is a white
shape on transparency, tinted by the image that shows it; edges are supersampled.

Run from the repository root:  python3 tools/scene_parts/icons.py [OUT]
(OUT: the output folder, default resources/)
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_kit import inside_polygon, output_folder, write_png  # noqa: E402

ICON_DIR = os.path.join("Levels", "UI", "Icons")
SIZE = 128
SAMPLES = 4

# Texture paths as the scenes name them.
PAUSE = "Levels/UI/Icons/Pause"
ARROW_LEFT = "Levels/UI/Icons/ArrowLeft"
ARROW_RIGHT = "Levels/UI/Icons/ArrowRight"
SETTINGS = "Levels/UI/Icons/Settings"
SOUND = "Levels/UI/Icons/Sound"
MUSIC = "Levels/UI/Icons/Music"
TRAY_FRAME = "Levels/UI/Icons/TrayFrame"
# The frame's texture: a ring of FRAME_WIDTH pixels around a hole with rounded
# corners; nine-sliced with a border of FRAME_BORDER pixels on every side.
FRAME_SIZE = 128
FRAME_RADIUS = 44
FRAME_WIDTH = 22
FRAME_BORDER = 64


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


# Shapes: inside(u, v) with u right and v up, both -1..1 across the icon.

def pause(u, v):
    return any(segment_distance(u, v, x, -0.5, x, 0.5) <= 0.17 for x in (-0.33, 0.33))


def chevron(direction):
    tip, back = -0.32 * direction, 0.22 * direction

    def shape(u, v):
        return (segment_distance(u, v, back, 0.62, tip, 0.0) <= 0.15 or
                segment_distance(u, v, tip, 0.0, back, -0.62) <= 0.15)
    return shape


def gear(u, v):
    r = math.hypot(u, v)
    if r < 0.26:
        return False
    # Eight teeth: a rounded square wave around the rim.
    a = math.atan2(v, u) * 8 / (2 * math.pi)
    tooth = abs(a - round(a)) < 0.22
    return r <= (0.86 if tooth else 0.64)


SPEAKER = [(-0.78, -0.26), (-0.42, -0.26), (-0.02, -0.62), (-0.02, 0.62), (-0.42, 0.26), (-0.78, 0.26)]


def sound(u, v):
    if inside_polygon(SPEAKER, u, v):
        return True
    # Two waves in front of the cone.
    r, a = math.hypot(u - 0.02, v), math.atan2(v, u - 0.02)
    if abs(a) > 0.8:
        return False
    return abs(r - 0.38) <= 0.075 or abs(r - 0.68) <= 0.075


def music(u, v):
    # Two heads joined by a beam: a pair of quavers.
    for cx in (-0.42, 0.38):
        if ((u - cx) / 0.27) ** 2 + ((v + 0.52) / 0.2) ** 2 <= 1:
            return True
        if cx + 0.13 <= u <= cx + 0.25 and -0.52 <= v <= 0.62 - 0.12 * (cx > 0):
            return True
    # The beam, a little slanted.
    left, right = -0.29, 0.63
    if left <= u <= right:
        top = 0.70 - (u - left) / (right - left) * 0.12
        return top - 0.24 <= v <= top
    return False


def coverage(shape, x, y, size):
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            u = (x + (sx + 0.5) / SAMPLES) / size * 2 - 1
            v = 1 - (y + (sy + 0.5) / SAMPLES) / size * 2
            hits += shape(u, v)
    return hits / (SAMPLES * SAMPLES)


def rounded_box_distance(px, py, half, radius):
    """Signed distance (pixels) to a square of half-size `half` with rounded corners."""
    qx, qy = abs(px) - half + radius, abs(py) - half + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def frame_alpha(x, y):
    """The tray frame: opaque between the outer rounded edge and the inner one."""
    hits = 0
    half = FRAME_SIZE / 2
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            px = x + (sx + 0.5) / SAMPLES - half
            py = y + (sy + 0.5) / SAMPLES - half
            outer = rounded_box_distance(px, py, half, FRAME_RADIUS)
            inner = rounded_box_distance(px, py, half - FRAME_WIDTH, FRAME_RADIUS - FRAME_WIDTH)
            hits += outer <= 0 < inner
    return hits / (SAMPLES * SAMPLES)


def white(alpha):
    return bytes((255, 255, 255, max(0, min(255, int(round(alpha * 255))))))


def write_icons(out):
    folder = os.path.join(out, ICON_DIR)
    shapes = {"Pause": pause, "ArrowLeft": chevron(1), "ArrowRight": chevron(-1), "Settings": gear,
              "Sound": sound, "Music": music}
    for name, shape in shapes.items():
        write_png(os.path.join(folder, name + ".png"), SIZE, SIZE,
                  lambda x, y, shape=shape: white(coverage(shape, x, y, SIZE)))
    write_png(os.path.join(folder, "TrayFrame.png"), FRAME_SIZE, FRAME_SIZE,
              lambda x, y: white(frame_alpha(x, y)))


if __name__ == "__main__":
    write_icons(output_folder("Writes the interface icons."))
