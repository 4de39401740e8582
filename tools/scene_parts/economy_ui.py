"""Shared parts of the character selection and store generators: their colours,
3D meshes and the currency icons (the UI building blocks are in ui_kit)."""
import math
import os

from ui_kit import comp, inside_polygon as inside, obj, write_png

PANELS = os.path.join("Quorlin", "Panels")  # inside the output folder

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


def mesh(id_, shape, colour, position, scale, rotation=None, layer=None, gloss=0.4, specular=0.3):
    return obj(id_, [comp("MeshRenderer", {"mesh": shape, "material": {"colour": colour, "gloss": gloss,
                                                                        "specular": specular}})],
               position=position, rotation=rotation, scale=scale, layer=layer)


# ---- icons ---------------------------------------------------------------------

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


def write_icons(out):
    size = 128
    write_png(os.path.join(out, COIN_ICON + ".png"), size, size, supersampled(coin_shade, size))
    write_png(os.path.join(out, GEM_ICON + ".png"), size, size, supersampled(gem_shade, size))
