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

# Each level: theme, and its positions as (kind, yaw degrees, ring radius, height).
# The orbit camera always looks through ORBIT_TARGET, so a position is aimed at
# from the far side of the target; heights below the target keep every position
# inside the rig's tilt limits (the validator checks this).
LEVELS = [
    {"theme": "Meadow", "sky": [0.55, 0.78, 0.95], "ground": [0.36, 0.62, 0.30],
     "positions": [(0, 0, 3.2, 0.9), (1, 90, 3.2, 0.9), (0, 180, 3.2, 0.9), (1, 270, 3.2, 0.9)],
     "queue": [0, 1, 1, 0]},
    {"theme": "Beach", "sky": [0.62, 0.85, 0.98], "ground": [0.93, 0.84, 0.60],
     "positions": [(0, 10, 3.0, 0.9), (1, 80, 3.6, 0.8), (2, 150, 3.0, 1.0), (0, 220, 3.6, 0.8),
                   (2, 290, 3.2, 0.9)],
     "queue": [2, 0, 1, 0, 2]},
    {"theme": "Snowfield", "sky": [0.78, 0.84, 0.92], "ground": [0.95, 0.96, 0.98],
     "positions": [(1, 0, 3.0, 0.9), (2, 50, 3.8, 0.8), (3, 105, 3.0, 1.1), (1, 155, 3.8, 0.8),
                   (2, 205, 3.0, 1.0), (3, 260, 3.8, 0.8), (1, 310, 3.2, 1.1)],
     "queue": [3, 1, 2, 1, 3, 2, 1]},
    {"theme": "Desert", "sky": [0.98, 0.80, 0.55], "ground": [0.85, 0.66, 0.42],
     "positions": [(0, 0, 3.0, 0.9), (2, 45, 3.9, 0.8), (3, 90, 3.0, 1.1), (4, 135, 3.9, 0.8),
                   (0, 180, 3.0, 1.0), (2, 225, 3.9, 0.8), (3, 270, 3.0, 1.1), (4, 315, 3.9, 0.8)],
     "queue": [4, 0, 3, 2, 0, 4, 2, 3]},
    {"theme": "NightGarden", "sky": [0.10, 0.12, 0.28], "ground": [0.16, 0.30, 0.20],
     "positions": [(0, 0, 3.0, 0.9), (1, 36, 4.0, 0.8), (2, 72, 3.0, 1.1), (3, 108, 4.0, 0.8),
                   (4, 144, 3.0, 1.0), (0, 180, 4.0, 0.8), (1, 216, 3.0, 1.1), (2, 252, 4.0, 0.8),
                   (3, 288, 3.0, 1.0), (4, 324, 4.0, 0.8)],
     "queue": [2, 4, 0, 3, 1, 0, 4, 2, 1, 3]},
]

# ---- small helpers -------------------------------------------------------------


def mat(colour, gloss=0.3, specular=0.25, unlit=False):
    m = {"colour": list(colour), "gloss": gloss, "specular": specular}
    if unlit:
        m["unlit"] = True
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
        o["scale"] = scale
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


def decorations(theme, level_id, sky):
    """Scenery of a theme: a backdrop ring in the sky colour and a few props, all
    far enough out (radius 13 and more) to stay behind the orbiting camera's view
    of the positions. No colliders: props never block the aim."""
    out = []
    for i in range(10):
        yaw = i * 36
        x, _, z = ring_point(yaw, 45, 0)
        out.append(shape(f"{level_id}_Backdrop{i}", "Box", sky + [1.0], (x, 12, z), [30, 40, 1],
                         rotation=[0, yaw, 0], shadows=False, unlit=True))
    props = []
    for i in range(8):
        yaw = i * 45 + 20
        x, _, z = ring_point(yaw, 14 + (i % 3) * 2.5, 0)
        props.append((i, x, z))
    for i, x, z in props:
        p = f"{level_id}_Prop{i}"
        if theme == "Meadow":
            out.append(shape(p + "Trunk", "Cylinder", [0.45, 0.30, 0.18, 1], (x, 1.0, z), [0.5, 2.0, 0.5]))
            out.append(shape(p + "Crown", "Sphere", [0.22, 0.50, 0.22, 1], (x, 2.8, z), [2.4, 2.2, 2.4]))
        elif theme == "Beach":
            out.append(shape(p + "Palm", "Cylinder", [0.55, 0.40, 0.25, 1], (x, 1.8, z), [0.4, 3.6, 0.4]))
            out.append(shape(p + "Leaves", "Cone", [0.20, 0.55, 0.25, 1], (x, 3.8, z), [2.6, 0.8, 2.6],
                             rotation=[180, 0, 0]))
        elif theme == "Snowfield":
            out.append(shape(p + "Pine", "Cone", [0.12, 0.38, 0.26, 1], (x, 1.8, z), [2.0, 3.6, 2.0]))
            out.append(shape(p + "Cap", "Cone", [0.97, 0.98, 1.0, 1], (x, 3.3, z), [1.0, 1.0, 1.0]))
        elif theme == "Desert":
            out.append(shape(p + "Cactus", "Capsule", [0.30, 0.55, 0.28, 1], (x, 1.4, z), [0.8, 1.4, 0.8]))
            out.append(shape(p + "Rock", "RoundedBox", [0.62, 0.45, 0.33, 1], (x + 1.5, 0.4, z), [1.6, 0.8, 1.2]))
        else:
            out.append(shape(p + "Post", "Cylinder", [0.25, 0.25, 0.28, 1], (x, 1.2, z), [0.25, 2.4, 0.25]))
            out.append(shape(p + "Lamp", "Sphere", [1.0, 0.88, 0.55, 1], (x, 2.6, z), [0.7, 0.7, 0.7],
                             shadows=False, unlit=True))
            out.append(shape(p + "Hedge", "RoundedBox", [0.10, 0.30, 0.16, 1], (x + 2, 0.6, z), [2.4, 1.2, 1.0]))
    if theme == "Beach":
        out.append(shape(f"{level_id}_Sea", "Box", [0.20, 0.50, 0.78, 1], (0, -0.15, -24), [60, 0.3, 14],
                         shadows=False))
    return out


def kind_renderer(kind, faint=False, casts=True):
    k = KINDS[kind]
    if faint:
        colour = k["colour"][:3] + [0.28]
        return comp("MeshRenderer", {"mesh": k["mesh"], "material": mat(colour, unlit=True), "castShadows": False,
                                     "receiveShadows": False})
    fields = {"mesh": k["mesh"], "material": mat(k["colour"], gloss=0.5, specular=0.35)}
    if not casts:
        fields["castShadows"] = False
    return comp("MeshRenderer", fields, enabled=True)


def build_level(index, level):
    n = index + 1
    level_id = f"Level{n}"
    children = [obj(f"{level_id}_Ground", position=(0, -0.2, 0), scale=[40, 0.4, 40],
                    components=[comp("MeshRenderer", {"mesh": "Box", "material": mat(level["ground"] + [1], gloss=0.1,
                                                                                        specular=0.05)}),
                                comp("BoxCollider")])]
    children += decorations(level["theme"], level_id, level["sky"])
    positions = []
    counts = {}
    for kind, yaw, radius, height in level["positions"]:
        counts[kind] = counts.get(kind, 0) + 1
        pid = f"L{n}_Spot_{KINDS[kind]['name']}{counts[kind]}"
        x, y, z = ring_point(yaw, radius, height)
        s = KINDS[kind]["scale"]
        # Plinth under the spot, so an empty spot reads as a place to fill.
        children.append(shape(pid + "_Plinth", "Cylinder", [0.85, 0.85, 0.82, 1], (x, (y - s / 2) / 2, z),
                              [0.9, max(y - s / 2, 0.05), 0.9]))
        filled = kind_renderer(kind)
        filled["enabled"] = False  # an empty position shows only its silhouette
        children.append(obj(pid, position=(x, y, z), scale=s, rotation=[0, yaw, 0], tag="objPosition",
                            layer=POSITION_LAYER,
                            components=[filled,
                                        comp("Outline", {"colour": [1.0, 0.85, 0.1, 1.0], "width": 5, "hidden": True}),
                                        comp("BoxCollider", {"size": [1.1, 1.1, 1.1], "isTrigger": True}),
                                        comp("placingObjects")],
                            children=[obj(pid + "_Silhouette", scale=0.97, layer=POSITION_LAYER,
                                          components=[kind_renderer(kind, faint=True)])]))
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

    light = obj("Light", name="Directional Light", rotation=[50, -35, 0],
                components=[comp("Light", {"intensity": 1.05, "shadows": True, "shadowStrength": 0.6,
                                           "ambientColour": [0.42, 0.44, 0.50]})])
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
                        "backgroundColour": [0.55, 0.75, 0.92, 1]}),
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
        obj("TrayLight", position=(0, 0, 0))] + loose_sets)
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

    scene = {"objects": [light, orbit_target, main_cam, tray_cam, tray] + sceneries +
             [sfx, drag, feel, manager, interface, main_menu, player_selection, gameplay_panel, store.store_object()]}
    write_json(os.path.join(out, SCENE_PATH), scene)


if __name__ == "__main__":
    build(output_folder("Writes the gameplay scene and its UI images."))
