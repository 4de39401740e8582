#!/usr/bin/env python3
"""Generates the gameplay scene (resources/scenes/GamePlay.json) with its five
levels, and the small UI images it uses (resources/Levels/UI/*.png).

Run from the repository root:  python3 tools/make_levels.py [OUT]
OUT is the output folder (default resources/); it must already hold the main menu
panel (tools/scene_parts/shell_screens.py OUT), which the scene embeds.
The output is committed; edit the tables below and run again.

Sections: tables (layers, kinds, levels) | small helpers | images | world
(scenery, positions, loose objects, effects) | build() (cameras, tray, HUD and
panels, the puzzle's components, the shell's panels from tools/scene_parts).
"""
import json
import math
import os
import sys

# The character selection panel, the characters' gameplay form, the virtual store
# and the shared scene-file building blocks.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "scene_parts"))
import selection  # noqa: E402
import store  # noqa: E402
import ui_kit  # noqa: E402
from icons import FRAME_BORDER, PAUSE, TRAY_FRAME  # noqa: E402
from ui_kit import comp, image, output_folder, text, write_json  # noqa: E402

# Inside the output folder.
SCENE_PATH = os.path.join("scenes", "GamePlay.json")
UI_DIR = os.path.join("Levels", "UI")
MENU_PATH = os.path.join("Quorlin", "Panels", "MainMenu.json")

TRAY_LAYER = 8       # loose objects and the tray, seen only by the tray camera
POSITION_LAYER = 9   # target positions (triggers): the orbit camera's sweep ignores them
ORBIT_TARGET = (0.0, 2.2, 0.0)
TRAY_ORIGIN = (0.0, -300.0, 0.0)  # far below the ground, out of the main camera's sight

# Kinds differ in shape first and in colour second (a colour-blind safe palette),
# so no kind depends on colour alone.
KINDS = {
    0: {"name": "Crate", "mesh": "Box", "colour": [0.90, 0.60, 0.00, 1.0], "scale": 0.85},
    1: {"name": "Ball", "mesh": "Sphere", "colour": [0.34, 0.71, 0.91, 1.0], "scale": 0.95},
    2: {"name": "Drum", "mesh": "Cylinder", "colour": [0.00, 0.62, 0.45, 1.0], "scale": 0.85},
    3: {"name": "Cone", "mesh": "Cone", "colour": [0.94, 0.89, 0.26, 1.0], "scale": 0.95},
    4: {"name": "Ring", "mesh": "Torus", "colour": [0.80, 0.47, 0.65, 1.0], "scale": 0.95},
}

# Each level: a theme (its look is in THEMES) and its positions as (kind, x, z,
# height), a layout of its own. The orbit camera always looks through
# ORBIT_TARGET, so a position is aimed at from the far side of the target; heights
# below the target and distances of 1.6 to 6 from its axis keep every position
# inside the rig's tilt limits (the validator checks this).
LEVELS = [
    # An island meadow: four spots in a loose diamond around a stone well.
    {"theme": "Island",
     "positions": [(0, 0.4, 3.3, 0.9), (1, 3.1, 0.2, 1.0), (0, -0.6, -3.0, 0.8), (1, -3.4, 0.9, 0.9)],
     "queue": [0, 1, 1, 0]},
    # A beach: an arc of spots along the water's edge, one up on the dune.
    {"theme": "Beach",
     "positions": [(0, -4.2, -1.6, 0.8), (1, -2.2, -3.4, 0.9), (2, 0.6, -3.9, 0.8), (0, 3.0, -2.9, 1.0),
                   (2, 1.8, 3.4, 1.1)],
     "queue": [2, 0, 1, 0, 2]},
    # A snowfield: two staggered rows across a frozen clearing.
    {"theme": "Snowfield",
     "positions": [(1, -4.6, -1.9, 0.8), (2, -2.7, 1.6, 0.9), (3, -1.0, -2.4, 1.0), (1, 1.0, 2.2, 1.0),
                   (2, 2.7, -1.7, 0.9), (3, 4.4, 1.5, 0.8), (1, 0.2, -4.6, 0.8)],
     "queue": [3, 1, 2, 1, 3, 2, 1]},
    # A desert: two clusters of spots by two rock outcrops, and two out on the sand.
    {"theme": "Desert",
     "positions": [(0, 3.0, 2.4, 0.9), (2, 4.4, 0.6, 0.8), (3, 2.0, 4.0, 1.0), (4, -3.2, -2.0, 0.9),
                   (0, -4.5, -0.2, 0.8), (2, -1.8, -3.9, 1.0), (3, -3.6, 3.0, 0.9), (4, 3.4, -3.2, 0.9)],
     "queue": [4, 0, 3, 2, 0, 4, 2, 3]},
    # A night garden: a spiral of spots between the lamps, in from the hedges.
    {"theme": "NightGarden",
     "positions": [(0, 0.0, 1.8, 1.0), (1, 1.7, 1.4, 0.9), (2, 2.6, -0.6, 1.0), (3, 1.5, -2.8, 0.9),
                   (4, -1.1, -3.4, 1.0), (0, -3.6, -1.6, 0.9), (1, -4.0, 1.6, 0.8), (2, -2.0, 4.2, 0.9),
                   (3, 1.6, 4.7, 0.8), (4, 4.9, 2.2, 0.8)],
     "queue": [2, 4, 0, 3, 1, 0, 4, 2, 1, 3]},
]

# The look of each theme: sky, fog, sun and ambient light, the ground (a generated
# mesh: see ground()), the spots' pedestals and how strongly an empty spot's
# silhouette shows against that ground.
THEMES = {
    "Island": {"zenith": [0.22, 0.50, 0.90], "horizon": [0.78, 0.89, 0.97], "below": [0.30, 0.55, 0.70],
               "fog": (45, 150), "sun": {"rotation": [48, -35, 0], "colour": [1.0, 0.96, 0.88], "intensity": 1.05},
               "ambient": [0.40, 0.45, 0.52], "ground": [0.34, 0.62, 0.28], "sand": [0.93, 0.85, 0.62],
               "hills": 1.4, "shore": 23, "sea": [0.12, 0.46, 0.66, 0.92],
               "pedestal": [0.72, 0.70, 0.64], "silhouette": 0.30},
    "Beach": {"zenith": [0.15, 0.55, 0.92], "horizon": [0.75, 0.92, 0.98], "below": [0.25, 0.60, 0.75],
              "fog": (50, 160), "sun": {"rotation": [55, 20, 0], "colour": [1.0, 0.97, 0.90], "intensity": 0.95},
              "ambient": [0.40, 0.43, 0.50], "ground": [0.90, 0.77, 0.54], "hills": 0.0, "shoreline": -6.6,
              "sea": [0.08, 0.52, 0.70, 0.88], "pedestal": [0.55, 0.40, 0.27], "silhouette": 0.34},
    "Snowfield": {"zenith": [0.45, 0.60, 0.80], "horizon": [0.86, 0.89, 0.93], "below": [0.80, 0.84, 0.90],
                  "fog": (30, 110), "sun": {"rotation": [32, 60, 0], "colour": [1.0, 0.93, 0.85], "intensity": 0.85},
                  "ambient": [0.42, 0.47, 0.58], "ground": [0.84, 0.88, 0.95], "hills": 3.0,
                  # Dark stone under pale snow: the spots and their silhouettes stand out.
                  "pedestal": [0.22, 0.27, 0.36], "silhouette": 0.62, "silhouetteShade": 0.65},
    # A deep blue sky fading to a pale, cool haze: unlike the orange sand under it.
    "Desert": {"zenith": [0.08, 0.26, 0.68], "horizon": [0.80, 0.87, 0.90], "below": [0.86, 0.66, 0.44],
               "fog": (40, 150), "sun": {"rotation": [62, -120, 0], "colour": [1.0, 0.92, 0.78], "intensity": 1.15},
               "ambient": [0.46, 0.40, 0.38], "ground": [0.86, 0.58, 0.32], "hills": 2.6,
               "pedestal": [0.70, 0.40, 0.26], "silhouette": 0.36},
    "NightGarden": {"zenith": [0.01, 0.02, 0.08], "horizon": [0.10, 0.12, 0.26], "below": [0.04, 0.06, 0.10],
                    "fog": (25, 90), "sun": {"rotation": [55, 150, 0], "colour": [0.55, 0.65, 1.0], "intensity": 0.28},
                    "ambient": [0.10, 0.12, 0.20], "ground": [0.16, 0.34, 0.20], "hills": 1.0,
                    "pedestal": [0.62, 0.62, 0.66], "silhouette": 0.42},
}

# ---- small helpers -------------------------------------------------------------


def mat(colour, gloss=0.3, specular=0.25, unlit=False, waves=0.0):
    m = {"colour": [round(c, 4) for c in colour], "gloss": gloss, "specular": specular}
    if unlit:
        m["unlit"] = True
    if waves:
        m["waves"] = waves
    return m


# The gameplay scene's own object and UI forms: tags, rounded positions and the key
# order of the stored scene (ui_kit's forms order the keys differently).
def obj(id_, name=None, position=None, rotation=None, scale=None, components=None, children=None,
        tag=None, layer=None, active=True):
    o = {"id": id_, "name": name or id_}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = [round(v, 4) for v in position]
    if rotation is not None:
        o["rotation"] = [round(v, 4) for v in rotation]
    if scale is not None:
        o["scale"] = [round(v, 4) for v in scale] if isinstance(scale, list) else round(scale, 4)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def shape(id_, mesh, colour, position, scale, rotation=None, shadows=True, layer=None, **m):
    # The tray sits far below the level: as a caster it would stretch the light's
    # shadow box over both and coarsen every shadow of the level.
    casts = shadows and layer != TRAY_LAYER
    return obj(id_, position=position, scale=scale, rotation=rotation, layer=layer,
               components=[comp("MeshRenderer", {"mesh": mesh, "material": mat(colour, **m),
                                                 "castShadows": casts})])


def ui(id_, anchor_min, anchor_max, position, size, pivot=None, components=None, children=None,
       active=True, name=None, tall=None):
    layout = {"anchorMin": anchor_min, "anchorMax": anchor_max, "position": position, "size": size}
    if pivot:
        layout["pivot"] = pivot
    extra = [tall] if tall else []
    return obj(id_, name=name, active=active,
               components=[comp("UiLayout", layout)] + extra + (components or []), children=children)


def button(id_, label, anchor_min, anchor_max, position, size, colour, active=True):
    return ui(id_, anchor_min, anchor_max, position, size, active=active,
              components=[image(colour, raycast=True, roundedRadius=24), comp("Button")],
              children=[ui(id_ + "Label", [0, 0], [1, 1], [0, 0], [0, 0], components=[text(label, 44)])])


def panel(id_, title, title_colour, buttons, extra=None, active=False):
    children = [
        ui(id_ + "Dim", [0, 0], [1, 1], [0, 0], [0, 0], components=[image([0, 0, 0, 0.55], raycast=True)]),
        ui(id_ + "Box", [0.5, 0.5], [0.5, 0.5], [0, 0], [760, 620],
           components=[image([0.12, 0.14, 0.22, 0.95], raycast=True, roundedRadius=40)],
           children=[ui(id_ + "Title", [0.5, 0], [0.5, 0], [0, 110], [700, 120],
                        components=[text(title, 64, title_colour)])] + buttons + (extra or [])),
    ]
    return ui(id_, [0, 0], [1, 1], [0, 0], [0, 0], active=active, children=children)


GOLD_TITLE = (1.0, 0.85, 0.2, 1)


def ending_panel(id_, title, title_colour, height, children, behind_box=None, box_top=None):
    """A win or loss panel: the dimming layer, whatever goes in front of it
    (confetti), then the box with the title on top and `children` placed from the
    box's top edge. box_top: the box's top edge in reference units (default: centred)."""
    offset = 0 if box_top is None else box_top + height / 2 - 540
    box = ui(id_ + "Box", [0.5, 0.5], [0.5, 0.5], [0, offset], [780, height],
             components=[image([0.12, 0.14, 0.22, 0.96], raycast=True, roundedRadius=40)],
             children=[ui(id_ + "Title", [0.5, 0], [0.5, 0], [0, 100], [700, 120],
                          components=[text(title, 64, title_colour)])] + children)
    dim = ui(id_ + "Dim", [0, 0], [1, 1], [0, 0], [0, 0], components=[image([0, 0, 0, 0.55], raycast=True)])
    return ui(id_, [0, 0], [1, 1], [0, 0], [0, 0], active=False, children=[dim] + (behind_box or []) + [box])


# ---- images --------------------------------------------------------------------


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) floats in 0..1."""
    ui_kit.write_png(path, width, height,
                     lambda x, y: bytes(max(0, min(255, int(round(c * 255)))) for c in pixel(x, y)))


def coverage(inside, x, y, size, samples=4):
    hits = 0
    for sy in range(samples):
        for sx in range(samples):
            u = (x + (sx + 0.5) / samples) / size * 2 - 1
            v = 1 - (y + (sy + 0.5) / samples) / size * 2
            hits += inside(u, v)
    return hits / (samples * samples)


def heart_inside(u, v, grow=1.0):
    x, y = u * 1.25 / grow, (v + 0.15) * 1.25 / grow
    return (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0


def make_images(out):
    ui_dir = os.path.join(out, UI_DIR)
    os.makedirs(ui_dir, exist_ok=True)
    n = 96
    write_png(os.path.join(ui_dir, "Heart.png"), n, n,
              lambda x, y: (0.93, 0.20, 0.28, coverage(heart_inside, x, y, n)))
    # The empty heart: an outline, so a lost heart reads without colour.
    def empty(x, y):
        outer = coverage(heart_inside, x, y, n)
        inner = coverage(lambda u, v: heart_inside(u, v, 0.78), x, y, n)
        return (0.75, 0.75, 0.78, max(outer - inner, 0.0) + 0.18 * inner)
    write_png(os.path.join(ui_dir, "HeartEmpty.png"), n, n, empty)
    write_png(os.path.join(ui_dir, "Ring.png"), n, n,
              lambda x, y: (1, 1, 1, coverage(lambda u, v: 0.78 <= math.hypot(u, v) <= 1.0, x, y, n)))
    def crosshair(u, v):
        r = math.hypot(u, v)
        return 0.62 <= r <= 0.8 or r <= 0.14
    write_png(os.path.join(ui_dir, "Crosshair.png"), 64, 64,
              lambda x, y: (1, 1, 1, coverage(crosshair, x, y, 64)))


# ---- world ---------------------------------------------------------------------


def ring_point(yaw, radius, height):
    a = math.radians(yaw)
    return (radius * math.sin(a), height, radius * math.cos(a))


# ---- generated meshes (the engine builds them from these recipes) ------------------


def lathe(profile, segments=24):
    return {"lathe": {"profile": [[round(r, 4), round(y, 4)] for r, y in profile], "segments": segments}}


def extrusion(outline, height=1.0):
    return {"extrusion": {"outline": [[round(x, 4), round(z, 4)] for x, z in outline], "height": height}}


def ground(**fields):
    return {"ground": fields}


# Profiles as (radius, height), bottom to top, for a unit-high object.
STONE_PEDESTAL = lathe([(0, 0), (0.56, 0), (0.56, 0.1), (0.46, 0.16), (0.4, 0.3), (0.4, 0.74), (0.5, 0.84),
                        (0.56, 0.92), (0.56, 1.0), (0, 1.0)], 28)
STUMP = lathe([(0, 0), (0.52, 0), (0.47, 0.12), (0.42, 0.5), (0.44, 0.94), (0.4, 1.0), (0, 1.0)], 11)
CAIRN = lathe([(0, 0), (0.58, 0), (0.55, 0.35), (0.44, 0.55), (0.5, 0.8), (0.44, 1.0), (0, 1.0)], 7)
TRUNK = lathe([(0.5, 0), (0.36, 0.4), (0.3, 1.0)], 10)
LAMP_POST = lathe([(0.16, 0), (0.16, 0.05), (0.07, 0.12), (0.05, 0.9), (0.1, 0.96), (0.1, 1.0), (0, 1.0)], 12)
URN = lathe([(0, 0), (0.26, 0), (0.3, 0.1), (0.5, 0.5), (0.4, 0.84), (0.46, 0.92), (0.44, 1.0), (0.36, 1.0),
             (0, 0.9)], 20)
BASIN = lathe([(0, 0), (1.0, 0), (1.0, 0), (1.08, 0.36), (1.08, 0.36), (0.96, 0.4), (0.92, 0.14), (0, 0.14)], 32)
CANOPY = lathe([(1.0, 0), (0.55, 0.22), (0, 0.32)], 8)
PINE_TIER = lathe([(0, 0), (0.5, 0), (0.5, 0), (0.22, 0.5), (0, 1.0)], 9)
# Outlines as (x, z).
LEAF = extrusion([(-0.1, 0), (-0.2, 0.7), (-0.12, 1.5), (0, 2.0), (0.12, 1.5), (0.2, 0.7), (0.1, 0)], 0.04)
SANDSTONE = extrusion([(0.5, 0.05), (0.36, 0.38), (0.02, 0.52), (-0.34, 0.4), (-0.5, 0.02), (-0.38, -0.36),
                       (0.0, -0.5), (0.4, -0.34)], 1.0)


def mesa_outline(seed, points=9):
    """An irregular, roughly round outline (a rock outcrop's footprint)."""
    out = []
    for i in range(points):
        a = 2 * math.pi * i / points
        r = 0.75 + 0.25 * math.sin(seed * 12.9898 + i * 78.233) ** 2
        out.append((r * math.cos(a), r * math.sin(a)))
    return out


# ---- the ground's height, as the engine computes it (mesh_shapes.cpp) -------------

M32 = 0xFFFFFFFF


def _lattice(x, z, seed):
    h = ((x & M32) * 73856093 & M32) ^ ((z & M32) * 19349663 & M32) ^ (seed * 83492791 & M32)
    h ^= h >> 13
    h = h * 0x5BD1E995 & M32
    h ^= h >> 15
    return (h & 0xFFFFFF) / 0xFFFFFF


def _value_noise(x, z, seed):
    fx, fz = math.floor(x), math.floor(z)
    ix, iz = int(fx), int(fz)
    tx, tz = x - fx, z - fz
    tx, tz = tx * tx * (3 - 2 * tx), tz * tz * (3 - 2 * tz)
    a, b = _lattice(ix, iz, seed), _lattice(ix + 1, iz, seed)
    c, d = _lattice(ix, iz + 1, seed), _lattice(ix + 1, iz + 1, seed)
    return (a + (b - a) * tx) * (1 - tz) + (c + (d - c) * tx) * tz


def _smooth(e0, e1, x):
    t = min(max((x - e0) / max(e1 - e0, 1e-6), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def ground_height(g, x, z):
    r = math.hypot(x, z)
    h = 0.0
    if g.get("amplitude", 0):
        f, seed = g.get("frequency", 0.15), g.get("seed", 1)
        n = (_value_noise(x * f, z * f, seed) * 0.57 + _value_noise(x * f * 2.03, z * f * 2.03, seed + 1) * 0.29 +
             _value_noise(x * f * 4.11, z * f * 4.11, seed + 2) * 0.14)
        h += g["amplitude"] * _smooth(g.get("flatRadius", 0), g.get("flatRadius", 0) + 6, r) * n
    if g.get("shoreRadius", 0) > 0 and g.get("drop", 0):
        coast = g["shoreRadius"] * (0.85 + 0.3 * _value_noise(x * 0.08 + 17, z * 0.08, g.get("seed", 1) + 7))
        h -= g["drop"] * _smooth(coast - 1.5, coast + 1.5, r)
    return h


# ---- world ---------------------------------------------------------------------

FLAT_RADIUS = 7.5  # the spots' clearing; hills start beyond it


def scatter(level_seed, count, r_min, r_max, skip=()):
    """Deterministic (x, z, yaw, size 0..1) places on a ring band, spread around."""
    out = []
    for i in range(count):
        k = math.sin((level_seed * 37 + i) * 12.9898) * 43758.5453
        u = k - math.floor(k)
        a = 2 * math.pi * (i + 0.5 * u) / count
        r = r_min + (r_max - r_min) * ((u * 7.3) % 1.0)
        out.append((r * math.sin(a), r * math.cos(a), (u * 360) % 360, (u * 3.1) % 1.0))
    return out


def on_ground(g, x, z, sink=0.15):
    return ground_height(g, x, z) - sink


def decorations(theme, level_id, look, g):
    """Scenery of a theme: props of compound primitives and generated meshes, on
    the ground's hills (radius 9 and more, behind the orbiting camera's view of
    the spots) or low enough near the clearing not to hide a spot. No colliders:
    props never block the aim."""
    out = []
    n = 0

    def put(mesh, colour, position, scale, rotation=None, **kw):
        nonlocal n
        n += 1
        out.append(shape(f"{level_id}_Prop{n}", mesh, colour, position, scale, rotation=rotation, **kw))

    seed = sum(map(ord, theme))
    if theme == "Island":
        for x, z, yaw, k in scatter(seed, 14, 10, 19):
            y = on_ground(g, x, z)
            h = 1.6 + 1.2 * k
            put(TRUNK, [0.45, 0.31, 0.19, 1], (x, y, z), [0.45, h, 0.45])
            for j, (dx, dy, dz, r) in enumerate([(0, 0.5, 0, 2.2), (0.6, 0.1, 0.3, 1.5), (-0.5, 0.2, -0.4, 1.6)]):
                put("Sphere", [0.20 + 0.04 * j, 0.48 + 0.05 * j, 0.20, 1], (x + dx, y + h + dy, z + dz), [r, r * 0.85, r])
        for x, z, yaw, k in scatter(seed + 1, 10, 8.5, 12):
            put("Sphere", [0.27, 0.55, 0.24, 1], (x, on_ground(g, x, z, 0.3), z), [1.4, 0.9, 1.4])
        for x, z, yaw, k in scatter(seed + 2, 6, 9, 14):
            put("RoundedBox", [0.55, 0.53, 0.5, 1], (x, on_ground(g, x, z, 0.2), z), [1.2 + k, 0.7, 0.9],
                rotation=[0, yaw, 8])
        # Flowers in the clearing, too low to hide a spot.
        for x, z, yaw, k in scatter(seed + 3, 18, 2.0, 7.0):
            put("Sphere", [[0.95, 0.85, 0.3, 1], [0.95, 0.5, 0.6, 1], [1, 1, 1, 1]][int(k * 3) % 3], (x, 0.08, z),
                [0.18, 0.14, 0.18], shadows=False)
        # The sand is flat (at -0.12, above the highest swell) out to its nearest coast
        # less the fall's half-width; less one of its cells for the grid, the sea
        # under it is always hidden, so it has no triangles there.
        sand_shore = look["shore"] + 3
        sea_hole = round(0.85 * sand_shore - 1.5 - 1.5, 1)
        put(ground(size=300, cells=48, holeRadius=sea_hole), look["sea"], (0, -0.45, 0), 1, shadows=False,
            gloss=0.85, specular=0.7, waves=0.06)
        put(ground(size=70, cells=70, shoreRadius=sand_shore, drop=3, seed=5), look["sand"] + [1],
            (0, -0.12, 0), 1, shadows=False, gloss=0.1, specular=0.05)
    elif theme == "Beach":
        for i, (x, z, yaw, k) in enumerate(scatter(seed, 9, 10, 16)):
            if z < -3:
                z = -z * 0.7 + 2  # the palms grow inland, away from the sea
            y = on_ground(g, x, z)
            lean = 8 + 10 * k
            # A curved trunk: stacked segments, each leaning a little further.
            px, py, pz = x, y, z
            for seg in range(5):
                a = math.radians(lean * (seg + 1) / 5)
                put("Cylinder", [0.58, 0.44, 0.30, 1], (px, py + 0.45, pz), [0.32 - seg * 0.03, 0.95, 0.32 - seg * 0.03],
                    rotation=[0, yaw, lean * (seg + 1) / 5])
                px += -math.sin(a) * 0.9 * math.cos(math.radians(yaw))
                pz += math.sin(a) * 0.9 * math.sin(math.radians(yaw))
                py += math.cos(a) * 0.9
            for j in range(7):
                put(LEAF, [0.16, 0.50 + 0.04 * (j % 2), 0.22, 1], (px, py, pz), [1.0, 1.0, 1.2],
                    rotation=[28 + 8 * (j % 2), j * 360 / 7 + yaw, 0])
            put("Sphere", [0.40, 0.28, 0.16, 1], (px, py - 0.1, pz), [0.45, 0.4, 0.45])
        # Umbrellas and towels on the sand, on the inland side.
        for x, z, c in [(-6.5, 4.5, [0.95, 0.35, 0.30, 1]), (6.8, 5.2, [0.25, 0.55, 0.90, 1])]:
            put("Cylinder", [0.9, 0.9, 0.9, 1], (x, 1.1, z), [0.07, 2.2, 0.07])
            put(CANOPY, c, (x, 2.1, z), [1.6, 1.0, 1.6])
            put("Box", c[:3] + [1], (x + 1.2, 0.02, z + 0.4), [0.9, 0.04, 1.8], rotation=[0, 20, 0])
        for x, z, yaw, k in scatter(seed + 5, 12, 7.5, 14):
            if z < -7:
                continue
            put("Sphere", [0.97, 0.93, 0.86, 1], (x, 0.02, z), [0.25, 0.1, 0.2], shadows=False)  # shells
        # The sand slab (top at y 0, above the highest swell) covers x -70..70 from its
        # wavy edge (at most 1 past the shoreline) back to z 90: the sea under it,
        # 3 inside those sides (a low camera in front of the edge cannot see under
        # the slab that far), never shows, so it has no triangles there.
        near, far = look["shoreline"] + 1 + 3, 90 - 3
        put(ground(size=300, cells=64, holeRadius=round((far - near) / 2, 1),
                   holeCentre=[0, round((far + near) / 2, 1)]),
            look["sea"], (0, -0.35, 0), 1, shadows=False, gloss=0.85, specular=0.75, waves=0.12)
    elif theme == "Snowfield":
        for x, z, yaw, k in scatter(seed, 22, 9.5, 22):
            y = on_ground(g, x, z, 0.3)
            h = 2.4 + 2.0 * k
            put("Cylinder", [0.35, 0.24, 0.16, 1], (x, y + 0.3, z), [0.3, 0.8, 0.3])
            for t in range(3):
                w = (1.0 - t * 0.25) * h * 0.55
                put(PINE_TIER, [0.10, 0.30 + 0.03 * t, 0.22, 1], (x, y + 0.5 + t * h * 0.26, z), [w, h * 0.45, w],
                    rotation=[0, yaw + t * 20, 0])
                put(PINE_TIER, [0.93, 0.95, 1.0, 1], (x, y + 0.5 + t * h * 0.26 + h * 0.2, z),
                    [w * 0.5, h * 0.22, w * 0.5], rotation=[0, yaw + t * 20, 0])
        for x, z, yaw, k in scatter(seed + 1, 8, 8.2, 12):
            put("RoundedBox", [0.30, 0.33, 0.40, 1], (x, on_ground(g, x, z, 0.2), z), [1.0 + k, 0.6, 0.8],
                rotation=[0, yaw, 6])
        # A frozen pond beside the clearing and a snowman keeping watch.
        put(lathe([(0, 0), (3.2, 0), (3.2, 0.03), (0, 0.03)], 40), [0.62, 0.78, 0.90, 1], (-9.5, 0.0, 6.0),
            [1.0, 1.0, 0.7], gloss=0.9, specular=0.8)
        for r, y in [(1.2, 0.5), (0.85, 1.4), (0.55, 2.05)]:
            put("Sphere", [0.97, 0.98, 1.0, 1], (8.5, y, 7.5), [r, r, r])
        put("Cone", [0.95, 0.5, 0.1, 1], (8.5, 2.05, 7.2), [0.12, 0.4, 0.12], rotation=[-90, 0, 0])
    elif theme == "Desert":
        for x, z, yaw, k in scatter(seed, 11, 9, 20):
            y = on_ground(g, x, z, 0.2)
            h = 2.2 + 1.6 * k
            c = [0.26, 0.50, 0.28, 1]
            put("Capsule", c, (x, y + h / 2, z), [0.9, h, 0.9])
            for side in (-1, 1):
                ay = y + h * (0.45 + 0.15 * side * k)
                ax = x + side * 0.55 * math.cos(math.radians(yaw))
                az = z - side * 0.55 * math.sin(math.radians(yaw))
                put("Capsule", c, (ax, ay, az), [0.45, 1.0, 0.45], rotation=[0, yaw, 90])
                put("Capsule", c, (ax + side * 0.35 * math.cos(math.radians(yaw)), ay + 0.55,
                                   az - side * 0.35 * math.sin(math.radians(yaw))), [0.45, 1.3, 0.45])
        # Rock outcrops by the two clusters of spots, and mesas on the horizon.
        for i, (x, z, sc) in enumerate([(9.5, 8.0, 2.2), (-9.0, -7.5, 2.4), (-11.0, 6.0, 1.6), (8.0, -10.0, 1.8)]):
            put(extrusion(mesa_outline(i + 3)), [0.74, 0.42, 0.28, 1], (x, -0.2, z), [sc, sc * 0.8, sc],
                rotation=[0, i * 40, 0])
        for i in range(9):
            a = math.radians(i * 40 + 10)
            r = 70 + 15 * (i % 3)
            put(extrusion(mesa_outline(i)), [0.70, 0.38, 0.26, 1], (r * math.sin(a), -0.5, r * math.cos(a)),
                [14 + 4 * (i % 2), 10 + 5 * ((i * 7) % 3), 12], rotation=[0, i * 17, 0], shadows=False)
        for x, z, yaw, k in scatter(seed + 4, 14, 3, 7.2):
            put(SANDSTONE, [0.66, 0.46, 0.34, 1], (x, -0.05, z), [0.35 + 0.2 * k, 0.2, 0.3], rotation=[0, yaw, 0])
    else:  # NightGarden
        for i in range(6):
            a = i * 60 + 25
            x, _, z = ring_point(a, 7.4, 0)
            put(LAMP_POST, [0.16, 0.16, 0.18, 1], (x, 0, z), [0.8, 1.7, 0.8], gloss=0.6, specular=0.4)
            # The globe glows (unlit) and its lamp lights the garden around it.
            out.append(obj(f"{level_id}_Lamp{i + 1}", position=(x, 1.82, z), components=[
                comp("MeshRenderer", {"mesh": "Sphere", "material": mat([1.0, 0.86, 0.55, 1], unlit=True),
                                      "castShadows": False}),
                comp("PointLight", {"colour": [1.0, 0.76, 0.42], "intensity": 1.6, "range": 7.5})],
                scale=[0.32, 0.32, 0.32]))
        # A fountain in the middle of the spiral, lit from its water.
        put(BASIN, [0.55, 0.55, 0.60, 1], (0, 0, 0), [0.95, 1.0, 0.95])
        put(ground(size=1.8, cells=12), [0.20, 0.45, 0.75, 0.9], (0, 0.28, 0), 1, shadows=False, gloss=0.9,
            specular=0.8, waves=0.03)
        out.append(obj(f"{level_id}_FountainLight", position=(0, 0.9, 0), components=[
            comp("PointLight", {"colour": [0.45, 0.7, 1.0], "intensity": 1.2, "range": 4.0})]))
        for i in range(12):
            a = math.radians(i * 30 + 15)
            x, z = 10.5 * math.sin(a), 10.5 * math.cos(a)
            put("RoundedBox", [0.08, 0.24, 0.12, 1], (x, 0.7, z), [2.6, 1.4, 1.1],
                rotation=[0, i * 30 + 15 + 90, 0])
        for x, z, yaw, k in scatter(seed, 10, 12.5, 20):
            y = on_ground(g, x, z)
            put(TRUNK, [0.22, 0.16, 0.12, 1], (x, y, z), [0.4, 2.2, 0.4])
            put("Sphere", [0.06, 0.18, 0.10, 1], (x, y + 3.0, z), [2.6, 2.4, 2.6])
        for x, z, yaw, k in scatter(seed + 2, 6, 7.8, 9.0):
            put(URN, [0.55, 0.52, 0.50, 1], (x, 0, z), [0.8, 0.9, 0.8])
            put("Sphere", [0.85, 0.35, 0.55, 1], (x, 0.95, z), [0.7, 0.45, 0.7])
        for x, z, yaw, k in scatter(seed + 3, 24, 1.5, 8.5):
            put("Sphere", [[0.9, 0.5, 0.8, 1], [0.95, 0.95, 0.7, 1], [0.6, 0.6, 1.0, 1]][int(k * 3) % 3],
                (x, 0.08, z), [0.16, 0.12, 0.16], shadows=False)
        # Stars: tiny unlit dots high in the sky.
        for i in range(60):
            k = math.sin(i * 91.7) * 43758.5453
            u = k - math.floor(k)
            a, e = 2 * math.pi * i / 60 + u, math.radians(12 + 70 * ((u * 13.7) % 1.0))
            d = 180
            put("Sphere", [0.9, 0.92, 1.0, 1], (d * math.cos(e) * math.sin(a), d * math.sin(e), d * math.cos(e) * math.cos(a)),
                0.5 + 0.5 * ((u * 5.3) % 1.0), shadows=False, unlit=True)
    return out


def kind_renderer(kind, faint=False, casts=True, silhouette=0.28, shade=1.0):
    k = KINDS[kind]
    if faint:
        colour = [c * shade for c in k["colour"][:3]] + [silhouette]
        return comp("MeshRenderer", {"mesh": k["mesh"], "material": mat(colour, unlit=True), "castShadows": False,
                                     "receiveShadows": False})
    fields = {"mesh": k["mesh"], "material": mat(k["colour"], gloss=0.5, specular=0.35)}
    if not casts:
        fields["castShadows"] = False
    return comp("MeshRenderer", fields, enabled=True)


def shoreline_outline(z_edge, width=140, depth=90, steps=70):
    """A sand slab's outline: a wavy edge along z_edge, running back to +depth."""
    edge = [(-width / 2 + width * i / steps,
             z_edge + 0.6 * math.sin(i * 0.9) + 0.4 * math.sin(i * 0.37 + 1.0)) for i in range(steps + 1)]
    return edge + [(width / 2, depth), (-width / 2, depth)]


def ground_recipe(theme, look):
    g = {"size": 120, "cells": 96, "amplitude": look["hills"], "frequency": 0.09, "flatRadius": FLAT_RADIUS,
         "seed": sum(map(ord, theme)) % 1000}
    if "shore" in look:
        g.update(shoreRadius=look["shore"], drop=3)
    return g


def build_level(index, level):
    n = index + 1
    level_id = f"Level{n}"
    theme = level["theme"]
    look = THEMES[theme]
    g = ground_recipe(theme, look)
    sun = look["sun"]
    children = [
        # Each level brings its own light and sky: the renderer takes the first live ones.
        obj(f"{level_id}_Sun", rotation=sun["rotation"], components=[
            comp("Light", {"colour": sun["colour"], "intensity": sun["intensity"], "shadows": True,
                           "shadowStrength": 0.6, "shadowDistance": 28, "shadowSoftness": 0.1,
                           "ambientColour": look["ambient"]})]),
        obj(f"{level_id}_Sky", components=[
            comp("SkyGradient", {"zenithColour": look["zenith"], "horizonColour": look["horizon"],
                                 "groundColour": look["below"], "fogStart": look["fog"][0], "fogEnd": look["fog"][1]})]),
        # A beach is a sand slab with a wavy edge into the sea; the others hilly ground.
        obj(f"{level_id}_Ground", position=(0, -0.3, 0) if "shoreline" in look else None, components=[
            comp("MeshRenderer", {"mesh": extrusion(shoreline_outline(look["shoreline"]), 0.3) if "shoreline" in look
                                  else ground(**g),
                                  "material": mat(look["ground"] + [1], gloss=0.1, specular=0.05),
                                  "castShadows": False})]),
        # The flat collider the camera and the aim meet; the hills rise only beyond the camera.
        obj(f"{level_id}_Floor", position=(0, -0.2, 0), scale=[40, 0.4, 40], components=[comp("BoxCollider")]),
    ]
    children += decorations(theme, level_id, look, g)
    positions = []
    counts = {}
    for kind, x, z, y in level["positions"]:
        counts[kind] = counts.get(kind, 0) + 1
        pid = f"L{n}_Spot_{KINDS[kind]['name']}{counts[kind]}"
        s = KINDS[kind]["scale"]
        yaw = math.degrees(math.atan2(x, z))
        base = max(y - s / 2, 0.05)
        # A pedestal of the theme under the spot, so an empty spot reads as a place to fill.
        pedestal = {"Beach": STUMP, "Snowfield": CAIRN, "Desert": SANDSTONE}.get(theme, STONE_PEDESTAL)
        children.append(shape(pid + "_Plinth", pedestal, look["pedestal"] + [1], (x, 0, z), [0.9, base, 0.9],
                              rotation=[0, yaw * 3 % 360, 0]))
        filled = kind_renderer(kind)
        filled["enabled"] = False  # an empty position shows only its silhouette
        children.append(obj(pid, position=(x, y, z), scale=s, rotation=[0, yaw, 0], tag="objPosition",
                            layer=POSITION_LAYER,
                            components=[filled,
                                        comp("Outline", {"colour": [1.0, 0.85, 0.1, 1.0], "width": 5, "hidden": True}),
                                        comp("BoxCollider", {"size": [1.1, 1.1, 1.1], "isTrigger": True}),
                                        comp("placingObjects")],
                            children=[obj(pid + "_Silhouette", scale=0.97, layer=POSITION_LAYER,
                                          components=[kind_renderer(kind, faint=True, silhouette=look["silhouette"],
                                                                    shade=look.get("silhouetteShade", 1.0))])]))
        positions.append({"dragableObj": pid, "dragableObjType": kind, "isPlacing": False})

    loose = []
    queue = []
    counts = {}
    for kind in level["queue"]:
        counts[kind] = counts.get(kind, 0) + 1
        oid = f"L{n}_Loose_{KINDS[kind]['name']}{counts[kind]}"
        # Not yet on offer: zero scale, so it is neither seen nor hit by a tap.
        loose.append(obj(oid, position=(0, 0.6, 0), scale=0, tag="Objects", layer=TRAY_LAYER,
                         components=[kind_renderer(kind, casts=False), comp("BoxCollider")]))
        queue.append({"dragableObj": oid, "dragableObjType": kind, "isPlacing": False})

    scenery = obj(level_id, active=False, children=children)
    loose_set = obj(f"{level_id}_Objects", active=False, layer=TRAY_LAYER, children=loose)
    return scenery, loose_set, {"levleNumber": n, "levelObjects": positions}, {"levleNumber": n,
                                                                             "levelObjects": queue}


def effect(id_, sprite, count, position, speed=2.5, cone=180, size=0.4, tints=None, life=1.2, gravity=-1.0,
           hold=False):
    f = {"sprite": sprite, "count": count, "speed": speed, "coneAngle": cone, "startSize": size,
         "endSize": size * 0.6, "lifeSeconds": life, "gravity": [0, gravity, 0]}
    if tints:
        f["tints"] = tints
    if hold:
        # Full strength for most of the life, then a quick fade: readable, not ghostly.
        f["colourOverLife"] = [[1, 1, 1, 1], [1, 1, 1, 1], [1, 1, 1, 1], [1, 1, 1, 0]]
    return obj(id_, position=position, components=[comp("ParticleBurst", f)])


def read_main_menu(out):
    """The main menu panel, generated with the other shell screens
    (tools/scene_parts/shell_screens.py); its controller binds the play button."""
    menu_path = os.path.join(out, MENU_PATH)
    if not os.path.isfile(menu_path):
        sys.exit(f"make_levels: {menu_path} is missing: run tools/scene_parts/shell_screens.py {out} first")
    with open(menu_path) as f:
        return json.load(f)["object"]


def build(out):
    main_menu = read_main_menu(out)  # first, so a missing panel leaves the folder untouched
    make_images(out)
    sceneries, loose_sets, position_lists, queues = [], [], [], []
    for i, level in enumerate(LEVELS):
        s, l, p, q = build_level(i, level)
        sceneries.append(s)
        loose_sets.append(l)
        position_lists.append(p)
        queues.append(q)

    orbit_target = obj("OrbitTarget", position=ORBIT_TARGET, components=[comp("cameraRotate")])

    effects = [
        # Played in front of the spot a placement lands on (the placement feel moves
        # them there): large, opaque and rimmed, so they read on every ground.
        effect("PassEmoji1", "Smile", 12, (0, 0.3, 4), speed=3.0, size=0.8, life=1.0, hold=True),
        effect("PassEmoji2", "Laugh", 12, (0, 0.3, 4), speed=3.0, size=0.8, life=1.0, hold=True),
        effect("PassEmoji3", "Star", 16, (0, 0.3, 4), speed=3.2, size=0.65, life=1.0, hold=True,
               tints=[[1.0, 0.84, 0.15, 1], [1.0, 0.62, 0.1, 1], [1.0, 0.95, 0.45, 1]]),
        effect("FailEmoji1", "Sad", 10, (0, 0.3, 4), speed=2.6, size=0.8, life=1.0, hold=True),
        effect("FailEmoji2", "Sad", 6, (0, 0.3, 4), speed=2.2, size=1.0, life=1.0, hold=True),
        effect("WinConfetti", "Confetti", 90, (0, -1.6, 4), speed=5.0, cone=40, size=0.18, life=2.2,
               gravity=-3.0, tints=[[0.90, 0.60, 0.0, 1], [0.34, 0.71, 0.91, 1], [0.0, 0.62, 0.45, 1],
                                    [0.94, 0.89, 0.26, 1], [0.80, 0.47, 0.65, 1]]),
    ]
    main_cam = obj("MainCamera", name="Main Camera", tag="MainCamera", children=effects, components=[
        comp("Camera", {"fieldOfView": 60, "nearClip": 0.1, "farClip": 400, "depth": 0, "isMain": True,
                        "clear": "Sky", "backgroundColour": [0.55, 0.75, 0.92, 1]}),
        comp("OrbitCam", {"Target": "OrbitTarget", "Distance": 9, "Rotation": 180, "Tilt": 22, "Smoothing": True,
                          "ZoomDampening": 6, "RotationDampening": 8, "TiltDampening": 8, "MinDistance": 7,
                          "MaxDistance": 12, "MinRotation": -180, "MaxRotation": 180, "MinTilt": 8, "MaxTilt": 55,
                          "CollisionDetection": True, "CameraRadius": 0.3,
                          # Triggers (positions) and the tray never push the camera in.
                          "CollisionIgnoreLayerMask": (1 << TRAY_LAYER) | (1 << POSITION_LAYER)}),
        comp("OrbitCamMouse", {"MouseOrbitButton": 323, "LockCursorOnMouseDown": False, "RotateSpeed": 200,
                               "TiltSpeed": 100, "ZoomSpeed": 300}, enabled=False),
        comp("OrbitCamKeys", {"AllowRotate": True, "RotateSpeed": 100, "AllowZoom": True, "ZoomSpeed": 10,
                              "AllowTilt": True, "TiltSpeed": 50}),
    ])
    tx, ty, tz = TRAY_ORIGIN
    tray = obj("Tray", position=TRAY_ORIGIN, layer=TRAY_LAYER, children=[
        shape("TrayPlate", "RoundedBox", [0.93, 0.91, 0.86, 1], (0, -0.1, 0), [2.6, 0.2, 2.0], layer=TRAY_LAYER),
        # Lights the object on offer whatever the level's light (the night's is dim).
        obj("TrayLight", position=(0, 1.6, -1.4), components=[
            comp("PointLight", {"colour": [1.0, 0.97, 0.92], "intensity": 0.7, "range": 5.0})])] + loose_sets)
    # Off on the menus: it draws the tray's framed box, which only play needs. It is
    # one of the tap-to-play objects, so starting play shows it with the hints.
    tray_cam = obj("TrayCamera", position=(tx, ty + 1.6, tz - 2.2), rotation=[32, 0, 0], active=False, components=[
        comp("Camera", {"fieldOfView": 83.3, "nearClip": 0.1, "farClip": 20, "depth": 1,
                        "cullingMask": 1 << TRAY_LAYER, "clear": "Colour",
                        "backgroundColour": [0.98, 0.95, 0.88, 1],
                        "viewport": {"x": 0.37, "y": 0.75, "width": 0.26, "height": 0.22}}),
        comp("OrbitCamMouse", {"MouseOrbitButton": 324, "LockCursorOnMouseDown": False}),
        # Play switches it on a whole fade before the panel shows: it waits for the panel.
        comp("ShownWithPanel", {"panel": "GamePlay"}),
    ])

    # ---- UI ----------------------------------------------------------------------
    heart_children = []
    hearts, hearts_bg = [], []
    for i in range(3):
        bg = f"HeartBg{i + 1}"
        full = f"Heart{i + 1}"
        heart_children.append(ui(bg, [0, 0], [0, 0], [70 + i * 110, 70], [96, 96],
                                 components=[image([1, 1, 1, 1], texture="Levels/UI/HeartEmpty")]))
        heart_children.append(ui(full, [0, 0], [0, 0], [70 + i * 110, 70], [96, 96],
                                 components=[image([1, 1, 1, 1], texture="Levels/UI/Heart")]))
        hearts.append(full)
        hearts_bg.append(bg)
    hud = [
        ui("Hearts", [0, 0], [0, 0], [20, 20], [400, 140], pivot=[0, 0], children=heart_children),
        # Progress on a second row below hearts and pause, so a portrait screen fits it.
        ui("ProgressBack", [0.5, 0], [0.5, 0], [0, 175], [640, 44],
           components=[image([0, 0, 0, 0.35], roundedRadius=18)], children=[
               ui("ProgressFill", [0, 0], [1, 1], [0, 0], [-8, -8],
                  components=[image([0.30, 0.80, 0.40, 1], type="Filled", fillMethod="Horizontal",
                                    fillOrigin="Left", fillAmount=0)]),
               ui("Score", [0, 0], [1, 1], [0, 0], [0, 0], components=[text("0 % !", 30)])]),
        ui("CurrentLevelBadge", [0.5, 0], [0.5, 0], [-380, 175], [90, 90],
           components=[image([0.20, 0.45, 0.85, 1], roundedRadius=45)],
           children=[ui("CurrentLevelText", [0, 0], [1, 1], [0, 0], [0, 0], components=[text("1", 44)])]),
        ui("NextLevelBadge", [0.5, 0], [0.5, 0], [380, 175], [90, 90],
           components=[image([0.45, 0.45, 0.50, 1], roundedRadius=45)],
           children=[ui("NextLevelText", [0, 0], [1, 1], [0, 0], [0, 0], components=[text("2", 44)])]),
        ui_kit.icon_button("PauseButton", PAUSE, [1, 0], [-80, 80], [110, 110], [0.15, 0.18, 0.28, 0.85],
                           icon_size=56),
        # A dark rim under the mark keeps it visible on snow and on night grass alike.
        ui("CrosshairRim", [0.5, 0.5], [0.5, 0.5], [0, 0], [66, 66],
           components=[image([0, 0, 0, 0.45], texture="Levels/UI/Crosshair")]),
        ui("Crosshair", [0.5, 0.5], [0.5, 0.5], [0, 0], [56, 56],
           components=[image([1, 1, 1, 0.55], texture="Levels/UI/Crosshair")]),
        # On the held destination while the mark rests elsewhere: a tap still goes there.
        ui("HeldMarker", [0.5, 0.5], [0.5, 0.5], [0, 0], [44, 44], active=False,
           components=[image([1.0, 0.85, 0.1, 1.0], texture="Levels/UI/Ring")]),
        ui("AimHint", [0.5, 0.5], [0.5, 0.5], [0, 90], [900, 70], active=False,
           components=[image([0, 0, 0, 0.5], roundedRadius=20), ]),
        # Anchored at the tray viewport's top edge (0.75 of the screen height). It
        # fades once something is placed and comes back when the player stalls.
        ui("TapToPlay", [0.5, 0.75], [0.5, 0.75], [0, -92], [1060, 56], active=False,
           tall=ui_kit.portrait([0.5, 0.75], [0.5, 0.75], [0, -92], [1000, 56], scale=0.9),
           components=[image([0, 0, 0, 0.45], roundedRadius=24), comp("IdleHint", {"progress": "ProgressFill"})],
           children=[ui("TapToPlayText", [0, 0], [1, 1], [0, 0], [0, 0],
                        components=[text("Drag to look around, then tap the object below to send it", 30,
                                         (1, 1, 1, 0.95))])]),
        # A rounded frame over the tray view's edges (the tray camera's viewport),
        # drawn wider than the view so its square corners stay under the frame.
        ui("TrayFrame", [0.37, 0.75], [0.63, 0.97], [0, 0], [28, 28], active=False,
           components=[image([0.15, 0.18, 0.28, 0.95], texture=TRAY_FRAME, type="Sliced",
                             border=[FRAME_BORDER] * 4, borderScale=0.8)]),
        ui("TrayLabel", [0.5, 0.75], [0.5, 0.75], [0, -30], [240, 40], active=False,
           components=[image([0, 0, 0, 0.45], roundedRadius=16), comp("IdleHint", {"progress": "ProgressFill"})],
           children=[ui("TrayLabelText", [0, 0], [1, 1], [0, 0], [0, 0],
                        components=[text("Next object", 28, (1, 1, 1, 0.95))])]),
        ui("StartCounter", [0.5, 0.5], [0.5, 0.5], [0, -160], [300, 200], active=False,
           children=[ui("StartCounterText", [0, 0], [1, 1], [0, 0], [0, 0],
                        components=[text("3", 150, (1.0, 0.78, 0.15, 1))])]),
        ui("ScorePanel", [1, 0], [1, 0], [-300, 80], [200, 80], active=False,
           children=[ui("ScoreText", [0, 0], [1, 1], [0, 0], [0, 0], components=[text("0", 40)])]),
        ui("SubLevelPanel", [0.5, 0], [0.5, 0], [0, 150], [400, 60], active=False, children=[
            ui("SubCurrentLevel", [0, 0], [0, 1], [40, 0], [80, 0], components=[text("0", 30)]),
            ui("SubNextLevel", [1, 0], [1, 1], [-40, 0], [80, 0], components=[text("1", 30)]),
            ui("SubLevelProgress", [0.5, 0.5], [0.5, 0.5], [0, 0], [200, 20],
               components=[image([1, 1, 1, 1], type="Filled", fillMethod="Horizontal", fillAmount=0)])]),
    ]
    # The hint's text is a child so the box stays readable on any scenery.
    next(h for h in hud if h["id"] == "AimHint")["children"] = [ui("AimHintText", [0, 0], [1, 1], [0, 0], [0, 0],
                             components=[text("Aim at a spot first: turn the view until the mark lights up", 30)])]

    pause = panel("PauseDialogue", "Paused", (1, 1, 1, 1), [
        button("ResumeButton", "Resume", [0.5, 0.5], [0.5, 0.5], [0, -20], [420, 110], [0.25, 0.65, 0.35, 1]),
        button("PauseMenuButton", "Menu", [0.5, 0.5], [0.5, 0.5], [0, 120], [420, 110], [0.35, 0.38, 0.50, 1])])
    win = ending_panel("GameWinDialogue", "Level Complete!", GOLD_TITLE, 600, [
        # The number of the level just won; the puzzle's win pays no reward.
        ui("WinLevelText", [0.5, 0], [0.5, 0], [0, 190], [600, 70],
           components=[text("Level 1", 48, (0.92, 0.94, 1.0, 1))]),
        button("WinNextButton", "Next", [0.5, 0], [0.5, 0], [0, 330], [440, 120], [0.25, 0.65, 0.35, 1]),
        button("WinMenuButton", "Menu", [0.5, 0], [0.5, 0], [0, 480], [440, 110], [0.35, 0.38, 0.50, 1]),
        ui("GameWinTitle", [0.5, 0], [0.5, 0], [0, 100], [700, 120], active=False,
           components=[text("Level Complete!", 64, GOLD_TITLE)]),
        ui("SubLevelWinTitle", [0.5, 0], [0.5, 0], [0, 100], [700, 120], active=False,
           components=[text("Stage Complete!", 64, GOLD_TITLE)]),
        ui("RewardPanel", [0.5, 0], [0.5, 0], [0, 250], [500, 60], active=False,
           children=[ui("RewardText", [0, 0], [1, 1], [0, 0], [0, 0], components=[text("+0", 40)])])],
        # In front of the dimming layer, behind the box: the celebration is seen, the
        # buttons stay readable.
        behind_box=[ui("WinPanelConfetti", [0, 0], [1, 1], [0, 0], [0, 0], components=[comp("UiBurst", {
            "count": 110, "tints": [[0.90, 0.60, 0.0, 1], [0.34, 0.71, 0.91, 1], [0.0, 0.62, 0.45, 1],
                                    [0.94, 0.89, 0.26, 1], [0.80, 0.47, 0.65, 1], [0.95, 0.35, 0.35, 1]],
            "raycastTarget": False})])])
    # Laid out for the revive offer: retry and menu where the pause panel has its
    # buttons, and the offer, with its countdown ring, in the lower third below them;
    # without an offer a hint fills that place.
    loss = ending_panel("GameLooseDialogue", "Out of hearts", (1.0, 0.45, 0.45, 1), 720, [
        button("RetryButton", "Retry", [0.5, 0], [0.5, 0], [0, 290], [440, 110], [0.85, 0.55, 0.20, 1]),
        button("LossMenuButton", "Menu", [0.5, 0], [0.5, 0], [0, 425], [440, 100], [0.35, 0.38, 0.50, 1]),
        # Narrower than the offer, which covers it while it lasts.
        ui("LossHint", [0.5, 0], [0.5, 0], [0, 590], [540, 120],
           components=[text("Aim until the mark lights up, then tap", 32, (0.80, 0.84, 0.92, 1))]),
        ui("ReviveButton", [0.5, 0], [0.5, 0], [0, 590], [620, 150], active=False,
           components=[image([0.25, 0.65, 0.35, 1], raycast=True, roundedRadius=48), comp("Button")],
           children=[ui("ReviveRing", [0, 0.5], [0, 0.5], [85, 0], [120, 120],
                        components=[image([1, 1, 1, 1], texture="Levels/UI/Ring", type="Filled",
                                          fillMethod="Radial360", fillAmount=1)]),
                     ui("ReviveHeart", [0, 0.5], [0, 0.5], [85, 0], [64, 64],
                        components=[image([1, 1, 1, 1], texture="Levels/UI/Heart")]),
                     ui("ReviveLabel", [0, 0], [1, 1], [80, -14], [-180, 0],
                        components=[text("Revive", 50)]),
                     ui("ReviveHintLabel", [0, 1], [1, 1], [80, -32], [-180, 40],
                        components=[text("watch a video, get a heart back", 24, (0.9, 1.0, 0.9, 1),
                                         wrap=False)])])],
        box_top=230)
    exit_dialogue = panel("ExitDialogue", "Leave the level?", (1, 1, 1, 1), [])

    gameplay_panel = obj("GamePlay", active=False, components=[
        comp("Canvas", {"referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5, "sortOrder": 10}),
        comp("UiLayout", {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}),
        comp("OVL_GamePlay", {
            "Players": selection.gameplay_players(), "DeactivateOnStart": True, "EnableStartCounter": True,
            "EnableReviveSystem": True, "ReviveCountdown": 5, "GameLooseDelay": 1.0,
            "ScorePanel": "ScorePanel", "ScoreText": "ScoreText", "SubLevelPanel": "SubLevelPanel",
            "SubCurrentLevel": "SubCurrentLevel", "SubNextLevel": "SubNextLevel",
            "SubLevelProgress": "SubLevelProgress", "StartCounterObject": "StartCounter",
            "StartCounterText": "StartCounterText", "PauseDialogue": "PauseDialogue",
            "ExitDialogue": "ExitDialogue", "RewardPanel": "RewardPanel", "RewardText": "RewardText",
            "GameWinDialogue": "GameWinDialogue", "GameWinTitleObject": "GameWinTitle",
            "SubLevelWinTitleObject": "SubLevelWinTitle", "GameWinMenuButton": "WinMenuButton",
            "GameWinNextButton": "WinNextButton", "GameLooseDialogue": "GameLooseDialogue",
            "ReviveButton": "ReviveButton", "ReviveFill": "ReviveRing", "dragableScript": "DragSystem"}),
    ], children=hud + [pause, win, loss, exit_dialogue] + selection.gameplay_characters())

    player_selection = selection.selection_panel()

    drag = obj("DragSystem", components=[
        comp("DragableObject", {"ObjectsList": queues, "secondCam": "TrayCamera", "mainCam": "MainCamera",
                                "aimHint": "AimHint", "crosshair": "Crosshair", "heldMarker": "HeldMarker"},
             enabled=False)])
    feel = obj("PlacementFeel", components=[comp("PlacementFeel")])
    manager = obj("PuzzleManager", components=[
        comp("Manager", {
            "objectsPosition": position_lists, "score": "Score",
            "passEmoji": [{"effect": "PassEmoji1"}, {"effect": "PassEmoji2"}, {"effect": "PassEmoji3"}],
            "failEmoji": [{"effect": "FailEmoji1"}, {"effect": "FailEmoji2"}],
            "levelWinEffect": [{"effect": "WinConfetti"}], "objDragable": "DragSystem",
            "allLevels": [s["id"] for s in sceneries], "levelDragable": [l["id"] for l in loose_sets],
            "healthHeart": hearts, "healthHeartBg": hearts_bg, "progressFill": "ProgressFill",
            "tapToPlayUI": ["TapToPlay", "TrayLabel", "TrayCamera", "TrayFrame"], "gamePlay": "GamePlay",
            "currentLevelText": "CurrentLevelText", "NextLevelText": "NextLevelText",
            "winLevelText": "WinLevelText"}),
        comp("PuzzleControls", {"nextLevelButtons": ["WinNextButton"],
                                "pauseButtons": ["PauseButton"], "resumeButtons": ["ResumeButton"],
                                "retryButtons": ["RetryButton"],
                                "menuButtons": ["PauseMenuButton", "WinMenuButton", "LossMenuButton"]}),
    ])
    interface = obj("InterfaceController", components=[
        comp("OVL_InterfaceController", {"MainMenu": "MainMenu", "PlayerSelection": "PlayerSelection",
                                         "GamePlay": "GamePlay"})])
    sfx = obj("SFXController", components=[
        # The music source starts the menu loop itself; the kit only cross-fades to gameplay.
        comp("MusicSource", {"loop": True, "clip": "Sounds/MenuMusic", "playOnStart": True}), comp("EffectsSource"),
        comp("OVL_SFXController", {
            "SplashScreen": "Sounds/Splash", "MenusMusic": "Sounds/MenuMusic", "GamePlayMusic": "Sounds/GamePlayMusic",
            "LevelComplete": "Sounds/LevelComplete", "LevelFailed": "Sounds/LevelFailed",
            "CountDown": "Sounds/CountDown", "positionCorrect": "Sounds/PositionCorrect",
            "positionFalse": "Sounds/PositionFalse", "ButtonPress": "Sounds/ButtonPress",
            "VirtualItemPurchase": "Sounds/ItemPurchase", "BGAudioSource": "SFXController",
            "SFXAudioSource": "SFXController"})])

    scene = {"objects": [orbit_target, main_cam, tray_cam, tray] + sceneries +
             [sfx, drag, feel, manager, interface, main_menu, player_selection, gameplay_panel, store.store_object()]}
    write_json(os.path.join(out, SCENE_PATH), scene)


if __name__ == "__main__":
    build(output_folder("Writes the gameplay scene and its UI images."))
