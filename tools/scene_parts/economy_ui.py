"""Shared helpers of the character selection and store generators: scene-file
objects, UI elements and a small PNG writer for the currency icons."""
import json
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PANELS = os.path.join(ROOT, "resources", "Quorlin", "Panels")
REFERENCE = [1920, 1080]

WHITE = [1, 1, 1, 1]
INK = [0.13, 0.13, 0.18, 1]
GOLD = [1.0, 0.86, 0.36, 1]
PANEL = [0.12, 0.14, 0.22, 0.96]
CARD = [0.97, 0.95, 0.90, 1]
GREEN = [0.25, 0.65, 0.35, 1]
ORANGE = [0.90, 0.55, 0.18, 1]
BLUE = [0.26, 0.50, 0.90, 1]
SLATE = [0.30, 0.34, 0.48, 1]

COIN_ICON = "Quorlin/Panels/StoreIcons/Coin"
GEM_ICON = "Quorlin/Panels/StoreIcons/Gem"


def comp(type_, fields=None):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def obj(id_, components=None, children=None, active=True, position=None, rotation=None, scale=None,
        layer=None):
    o = {"id": id_, "name": id_}
    if not active:
        o["active"] = False
    if layer is not None:
        o["layer"] = layer
    if position is not None:
        o["position"] = list(position)
    if rotation is not None:
        o["rotation"] = list(rotation)
    if scale is not None:
        o["scale"] = scale if isinstance(scale, (int, float)) else list(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def ui(id_, anchor_min, anchor_max, position, size, components=None, children=None, active=True, pivot=None):
    layout = {"anchorMin": anchor_min, "anchorMax": anchor_max, "position": position, "size": size}
    if pivot:
        layout["pivot"] = pivot
    return obj(id_, [comp("UiLayout", layout)] + (components or []), children, active)


def fill(id_, components=None, children=None, active=True):
    return ui(id_, [0, 0], [1, 1], [0, 0], [0, 0], components, children, active)


def image(colour, raycast=False, **extra):
    f = {"color": colour, "raycastTarget": raycast}
    f.update(extra)
    return comp("Image", f)


def text(value, size, colour=WHITE, bold=True, **extra):
    f = {"text": value, "fontSize": size, "bold": bold, "color": colour, "raycastTarget": False}
    f.update(extra)
    return comp("Text", f)


def canvas(sort_order):
    return [comp("Canvas", {"referenceResolution": REFERENCE, "matchWidthOrHeight": 0.5, "sortOrder": sort_order}),
            comp("UiLayout", {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]})]


def button(id_, label, anchor, position, size, colour, font=44, radius=None, extra_children=None, active=True):
    radius = size[1] / 2 if radius is None else radius
    return ui(id_, anchor, anchor, position, size,
              [image(colour, raycast=True, roundedRadius=radius), comp("Button")],
              ([fill(id_ + "Label", [text(label, font)])] if label else []) + (extra_children or []), active)


def mesh(id_, shape, colour, position, scale, rotation=None, layer=None, gloss=0.4, specular=0.3):
    return obj(id_, [comp("MeshRenderer", {"mesh": shape, "material": {"colour": colour, "gloss": gloss,
                                                                        "specular": specular}})],
               position=position, rotation=rotation, scale=scale, layer=layer)


def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---- icons ---------------------------------------------------------------------

def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) bytes; 4x supersampled by the callers' shapes."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def supersampled(shade, size, samples=4):
    """Averages shade(u, v) -> (r, g, b, a) floats over a grid in each pixel (u, v in 0..1)."""
    def pixel(x, y):
        acc = [0.0, 0.0, 0.0, 0.0]
        for sy in range(samples):
            for sx in range(samples):
                r, g, b, a = shade((x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size)
                acc[0] += r * a
                acc[1] += g * a
                acc[2] += b * a
                acc[3] += a
        n = samples * samples
        alpha = acc[3] / n
        if alpha <= 0:
            return (0, 0, 0, 0)
        return tuple(int(round(min(1.0, c / acc[3]) * 255)) for c in acc[:3]) + (int(round(alpha * 255)),)
    return pixel


def star(outer, inner, points=5):
    out = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / points
        out.append((r * math.cos(a), r * math.sin(a)))
    return out


STAR = star(0.27, 0.11)


def inside(polygon, x, y):
    hit = False
    j = len(polygon) - 1
    for i, (xi, yi) in enumerate(polygon):
        xj, yj = polygon[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def coin_shade(u, v):
    dx, dy = u - 0.5, v - 0.5
    d = math.hypot(dx, dy)
    if d > 0.46:
        return (0, 0, 0, 0)
    light = 0.85 + 0.3 * (-dx - dy)
    if d > 0.40:
        return (0.80 * light, 0.55 * light, 0.10 * light, 1)  # rim
    # A five-pointed star stamped in the middle.
    if inside(STAR, dx, dy):
        return (0.93 * light, 0.64 * light, 0.10 * light, 1)
    return (1.0 * min(1, light), 0.82 * light, 0.25 * light, 1)


def gem_shade(u, v):
    # A cut gem: a flat crown on top, a pointed pavilion below, shaded facets.
    x, y = u - 0.5, v
    if y < 0.18 or y > 0.88:
        return (0, 0, 0, 0)
    if y < 0.38:  # crown: a trapezoid widening downwards
        half = 0.26 + (y - 0.18) / 0.20 * 0.16
        if abs(x) > half:
            return (0, 0, 0, 0)
        facet = 0.75 if abs(x) > half * 0.45 else 1.0
        return (0.55 * facet, 0.95 * facet, 1.0 * facet, 1)
    half = 0.42 * (0.88 - y) / 0.50  # pavilion: down to the point
    if abs(x) > half:
        return (0, 0, 0, 0)
    facet = 0.62 if x > 0 else 0.85
    if abs(x) < half * 0.35:
        facet = 0.72
    return (0.15 * facet, 0.70 * facet, 0.95 * facet, 1)


def write_icons():
    size = 128
    write_png(os.path.join(ROOT, "resources", COIN_ICON + ".png"), size, size, supersampled(coin_shade, size))
    write_png(os.path.join(ROOT, "resources", GEM_ICON + ".png"), size, size, supersampled(gem_shade, size))
