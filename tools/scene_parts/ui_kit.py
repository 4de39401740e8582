"""Scene-file building blocks the generators share: components, objects, UI
elements on a 1920x1080 reference canvas, the JSON and PNG writers and the
generators' output folder argument."""
import argparse
import json
import os
import struct
import zlib

REFERENCE = [1920, 1080]
WHITE = [1, 1, 1, 1]

# Where the committed output lives; generators write there unless told otherwise.
RESOURCES = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                         "resources")


def inside_polygon(polygon, x, y):
    """Whether (x, y) lies inside the polygon (even-odd rule)."""
    hit = False
    j = len(polygon) - 1
    for i, (xi, yi) in enumerate(polygon):
        xj, yj = polygon[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def output_folder(description):
    """The output folder named on the command line (default: the repository's
    resources/). Paths inside it are the same as inside resources/."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("out", nargs="?", default=RESOURCES,
                        help="output folder (default: the repository's resources/)")
    return os.path.abspath(parser.parse_args().out)


def comp(type_, fields=None, enabled=True):
    c = {"type": type_}
    if not enabled:
        c["enabled"] = False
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


def portrait(anchor_min, anchor_max, position, size, pivot=None, scale=None):
    """Where an element sits on a screen taller than wide (a UiPortraitLayout)."""
    layout = {"anchorMin": anchor_min, "anchorMax": anchor_max, "position": position, "size": size}
    if pivot:
        layout["pivot"] = pivot
    if scale is not None:
        layout["scale"] = scale
    return comp("UiPortraitLayout", layout)


def flow(spacing, vertical_align=0.5, max_per_row=None):
    """Lays out the shown children in centred rows (a UiFlow)."""
    f = {"spacing": spacing, "verticalAlign": vertical_align}
    if max_per_row:
        f["maxPerRow"] = max_per_row
    return comp("UiFlow", f)


def ui(id_, anchor_min, anchor_max, position, size, components=None, children=None, active=True, pivot=None,
       tall=None):
    """An element; `tall` is its portrait() place, when it differs."""
    layout = {"anchorMin": anchor_min, "anchorMax": anchor_max, "position": position, "size": size}
    if pivot:
        layout["pivot"] = pivot
    extra = [tall] if tall else []
    return obj(id_, [comp("UiLayout", layout)] + extra + (components or []), children, active)


def fill(id_, components=None, children=None, active=True):
    return ui(id_, [0, 0], [1, 1], [0, 0], [0, 0], components, children, active)


def image(colour, raycast=False, **extra):
    f = {"color": colour, "raycastTarget": raycast}
    f.update(extra)
    return comp("Image", f)


def text(value, size, colour=WHITE, bold=True, **extra):
    f = {"text": value, "fontSize": size, "bold": bold, "color": list(colour), "raycastTarget": False}
    f.update(extra)
    return comp("Text", f)


def canvas(sort_order):
    return [comp("Canvas", {"referenceResolution": REFERENCE, "matchWidthOrHeight": 0.5, "sortOrder": sort_order}),
            comp("UiLayout", {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]})]


def button(id_, label, anchor, position, size, colour, font=44, radius=None, extra_children=None, active=True,
           tall=None):
    """A rounded button (a pill unless `radius` is given) with an optional label."""
    radius = size[1] / 2 if radius is None else radius
    return ui(id_, anchor, anchor, position, size,
              [image(colour, raycast=True, roundedRadius=radius), comp("Button")],
              ([fill(id_ + "Label", [text(label, font)])] if label else []) + (extra_children or []), active,
              tall=tall)


def icon(id_, texture, size, position=(0, 0), anchor=(0.5, 0.5), colour=WHITE):
    """A drawn icon (tools/scene_parts/icons.py) on a button, kept square."""
    return ui(id_, list(anchor), list(anchor), list(position), [size, size],
              [image(colour, texture=texture, preserveAspect=True)])


def icon_button(id_, texture, anchor, position, size, colour, icon_size=None, tall=None, active=True):
    """A round button that shows an icon instead of a label."""
    return button(id_, None, anchor, position, size, colour, radius=min(size) / 2, active=active, tall=tall,
                  extra_children=[icon(id_ + "Icon", texture, icon_size or min(size) * 0.55)])


def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def write_png(path, width, height, pixel):
    """An RGBA PNG; pixel(x, y) -> four bytes (0..255)."""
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
