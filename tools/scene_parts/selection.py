#!/usr/bin/env python3
"""Generates the character selection panel (resources/Quorlin/Panels/PlayerSelection.json)
and the characters themselves. The gameplay scene's generator embeds:

  selection_panel()        the "PlayerSelection" panel: canvas, controls, preview
                           camera and one preview per character
  gameplay_characters()    the characters' gameplay form: a corner view and one
                           object per character, to go under the gameplay panel
  gameplay_players()       the value of OVL_GamePlay's "Players" for them

Run from the repository root:  python3 tools/scene_parts/selection.py [OUT]
(OUT: the output folder, default resources/)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from economy_ui import BLUE, COIN_ICON, GOLD, GREEN, ORANGE, PANELS, SLATE, mesh
from icons import ARROW_LEFT, ARROW_RIGHT  # noqa: E402
from ui_kit import (WHITE, button, canvas, comp, fill, icon, icon_button, image, obj, output_folder,  # noqa: E402
                    portrait, text, ui, write_json)

SELECTION_PATH = os.path.join(PANELS, "PlayerSelection.json")

PREVIEW_LAYER = 10   # the selection's characters, seen only by its preview camera
MASCOT_LAYER = 11    # the gameplay characters, seen only by the corner camera
# Both stages lie beyond the main camera's far plane (400), so only their own
# cameras ever see them.
PREVIEW_STAGE = (0.0, 300.0, -400.0)
MASCOT_STAGE = (0.0, 300.0, 400.0)

EYE_WHITE = [0.98, 0.98, 0.98, 1]
PUPIL = [0.08, 0.08, 0.10, 1]

# name, unlock rule, price (coins), level required, info text, builder
CHARACTERS = [
    ("Rosa", "None", 0, 0, ""),
    ("Bolt", "VirtualItem", 100, 0, "Unlock Bolt for 100 coins."),
    ("Cubo", "LevelBased", 0, 3, "Reach level 3 to unlock Cubo."),
    ("Pip", "VirtualOrCurrencyItem", 250, 0, "Unlock Pip for 250 coins."),
]


def eyes(p, y, z, spread, size, layer):
    out = []
    for side, x in (("L", -spread), ("R", spread)):
        out.append(mesh(p + "Eye" + side, "Sphere", EYE_WHITE, (x, y, z), size, layer=layer, gloss=0.8))
        out.append(mesh(p + "Pupil" + side, "Sphere", PUPIL, (x * 1.05, y - size * 0.05, z - size * 0.36),
                        size * 0.5, layer=layer, gloss=0.9, specular=0.6))
    return out


def rosa(p, layer):
    red, dark = [0.88, 0.20, 0.22, 1], [0.55, 0.10, 0.12, 1]
    return [mesh(p + "Body", "Sphere", red, (0, 0.95, 0), 1.7, layer=layer, gloss=0.6),
            mesh(p + "FootL", "Sphere", dark, (-0.42, 0.14, -0.15), [0.55, 0.28, 0.7], layer=layer),
            mesh(p + "FootR", "Sphere", dark, (0.42, 0.14, -0.15), [0.55, 0.28, 0.7], layer=layer),
            mesh(p + "Mouth", "Capsule", dark, (0, 0.62, -0.78), [0.22, 0.5, 0.22], rotation=[0, 0, 90],
                 layer=layer)] + eyes(p, 1.2, -0.66, 0.3, 0.42, layer)


def bolt(p, layer):
    blue, navy, yellow = [0.22, 0.45, 0.92, 1], [0.12, 0.22, 0.50, 1], [1.0, 0.85, 0.20, 1]
    return [mesh(p + "Body", "Capsule", blue, (0, 1.3, 0), [1.8, 2.5, 1.8], layer=layer, gloss=0.6),
            mesh(p + "Belt", "Cylinder", navy, (0, 0.9, 0), [0.94, 0.14, 0.94], layer=layer),
            mesh(p + "Stalk", "Cylinder", navy, (0, 2.75, 0), [0.07, 0.5, 0.07], layer=layer),
            mesh(p + "Bulb", "Sphere", yellow, (0, 3.05, 0), 0.28, layer=layer, gloss=0.9, specular=0.7),
            mesh(p + "ArmL", "Capsule", navy, (-0.56, 1.25, 0), [0.3, 0.8, 0.3], rotation=[0, 0, -15],
                 layer=layer),
            mesh(p + "ArmR", "Capsule", navy, (0.56, 1.25, 0), [0.3, 0.8, 0.3], rotation=[0, 0, 15],
                 layer=layer)] + eyes(p, 1.95, -0.34, 0.18, 0.3, layer)


def cubo(p, layer):
    yellow, brown = [0.98, 0.80, 0.18, 1], [0.45, 0.30, 0.08, 1]
    return [mesh(p + "Body", "RoundedBox", yellow, (0, 0.9, 0), [1.6, 1.5, 1.4], layer=layer, gloss=0.5),
            mesh(p + "Mouth", "Box", brown, (0, 0.55, -0.71), [0.6, 0.1, 0.04], layer=layer),
            mesh(p + "FootL", "RoundedBox", brown, (-0.45, 0.08, -0.1), [0.5, 0.16, 0.7], layer=layer),
            mesh(p + "FootR", "RoundedBox", brown, (0.45, 0.08, -0.1), [0.5, 0.16, 0.7], layer=layer),
            mesh(p + "BrowL", "Box", brown, (-0.34, 1.38, -0.71), [0.34, 0.07, 0.04], rotation=[0, 0, 8],
                 layer=layer),
            mesh(p + "BrowR", "Box", brown, (0.34, 1.38, -0.71), [0.34, 0.07, 0.04], rotation=[0, 0, -8],
                 layer=layer)] + eyes(p, 1.08, -0.74, 0.34, 0.36, layer)


def pip(p, layer):
    green, leaf, pink = [0.30, 0.75, 0.40, 1], [0.18, 0.50, 0.25, 1], [0.95, 0.55, 0.65, 1]
    return [mesh(p + "Body", "Cone", green, (0, 0.85, 0), [1.5, 1.7, 1.5], layer=layer, gloss=0.5),
            mesh(p + "Head", "Sphere", green, (0, 1.75, 0), 1.05, layer=layer, gloss=0.6),
            mesh(p + "Ring", "Torus", pink, (0, 2.32, 0), [0.8, 0.5, 0.8], layer=layer, gloss=0.7),
            mesh(p + "Leaf", "Sphere", leaf, (0.12, 2.55, 0), [0.22, 0.45, 0.1], rotation=[0, 0, -25],
                 layer=layer)] + eyes(p, 1.82, -0.4, 0.2, 0.3, layer)


BUILDERS = {"Rosa": rosa, "Bolt": bolt, "Cubo": cubo, "Pip": pip}


def character(id_, name, layer, position, rotation_y=0, active=True):
    return obj(id_, children=BUILDERS[name](id_, layer), position=position, rotation=[0, rotation_y, 0],
               layer=layer, active=active)


def preview_stage():
    """The preview camera, a plinth and the characters, all on the preview layer."""
    x, y, z = PREVIEW_STAGE
    cam = obj("SelectionCamera", [comp("Camera", {
        "fieldOfView": 40, "nearClip": 0.1, "farClip": 40, "depth": 5, "cullingMask": 1 << PREVIEW_LAYER,
        "clear": "Colour", "backgroundColour": [0.16, 0.20, 0.38, 1]})],
        position=(x, y + 3.5, z - 11.0), rotation=[12, 0, 0])
    plinth = [mesh("SelectionPlinth", "Cylinder", [0.93, 0.90, 0.84, 1], (x, y - 0.15, z), [3.4, 0.3, 3.4],
                   layer=PREVIEW_LAYER, gloss=0.2),
              mesh("SelectionPlinthRim", "Cylinder", [0.98, 0.78, 0.30, 1], (x, y - 0.25, z), [3.7, 0.2, 3.7],
                   layer=PREVIEW_LAYER, gloss=0.5)]
    previews = [character("Preview" + c[0], c[0], PREVIEW_LAYER, (x, y, z), rotation_y=-15, active=(i == 0))
                for i, c in enumerate(CHARACTERS)]
    return [cam] + plinth + previews


def coins_badge():
    return ui("SelectionCoins", [1, 0], [1, 0], [-180, 80], [300, 88],
              [image([0.05, 0.06, 0.10, 0.75], roundedRadius=44)],
              [ui("SelectionCoinsIcon", [0, 0.5], [0, 0.5], [48, 0], [64, 64], [image(WHITE, texture=COIN_ICON)]),
               ui("SelectionCoinsAmount", [0, 0], [1, 1], [36, 0], [-100, 0], [text("0", 44, GOLD)])])


def selection_panel():
    purchase = button("PurchaseButton", None, [0.5, 1], [0, -95], [520, 120], ORANGE, extra_children=[
        ui("PurchaseLabel", [0, 0], [0.56, 1], [10, 0], [-10, 0], [text("Unlock for", 42, WHITE)]),
        ui("PurchaseCoin", [0.62, 0.5], [0.62, 0.5], [0, 0], [62, 62], [image(WHITE, texture=COIN_ICON)]),
        ui("PurchaseAmount", [0.69, 0], [1, 1], [0, 0], [-10, 0],
           [text("0", 46, WHITE, horizontalAlign="Left")])], active=False)
    choose = ui("ChoosePlayer", [0.5, 1], [0.5, 1], [0, -95], [520, 120], children=[
        button("ChooseButton", "Use this character", [0.5, 0.5], [0, 0], [520, 120], GREEN, font=42)],
        active=False)
    chosen = ui("ChosenMark", [0.5, 1], [0.5, 1], [0, -95], [420, 96],
                [image([0.05, 0.06, 0.10, 0.6], roundedRadius=48)],
                [fill("ChosenMarkText", [text("In use", 42, [0.55, 0.90, 0.60, 1])])], active=False)
    info = ui("PlayerInfo", [0.5, 1], [0.5, 1], [0, -225], [980, 80],
              tall=portrait([0.5, 1], [0.5, 1], [0, -240], [900, 110]),
              components=[image([0.05, 0.06, 0.10, 0.7], roundedRadius=40)],
              children=
              [fill("PlayerInfoText", [text("", 36, [1, 1, 1, 0.95], bold=False)])], active=False)
    controls = [
        # Portrait: the title gets a row of its own under the back button and the coins.
        ui("SelectionTitle", [0.5, 0], [0.5, 0], [0, 85], [1200, 100], [text("Choose your character", 64, GOLD)],
           tall=portrait([0.5, 0], [0.5, 0], [0, 200], [1000, 100], scale=0.9)),
        button("SelectionBack", "Back", [0, 0], [140, 80], [220, 90], SLATE, font=38,
               extra_children=[icon("SelectionBackIcon", ARROW_LEFT, 40, position=(34, 0), anchor=(0, 0.5))],
               tall=portrait([0, 0], [0, 0], [130, 80], [220, 90])),
        coins_badge(),
        ui("SelectionNameBack", [0.5, 0], [0.5, 0], [0, 195], [480, 96],
           [image([0.05, 0.06, 0.10, 0.55], roundedRadius=50)],
           [fill("SelectionName", [text("Rosa", 60, WHITE)])],
           tall=portrait([0.5, 0], [0.5, 0], [0, 320], [480, 96])),
        icon_button("PreviousPlayer", ARROW_LEFT, [0.5, 0.5], [-560, -30], [140, 140], BLUE, icon_size=70,
                    tall=portrait([0.5, 0.5], [0.5, 0.5], [-370, 0], [130, 130])),
        icon_button("NextPlayer", ARROW_RIGHT, [0.5, 0.5], [560, -30], [140, 140], BLUE, icon_size=70,
                    tall=portrait([0.5, 0.5], [0.5, 0.5], [370, 0], [130, 130])),
        info, chosen, purchase, choose,
    ]
    players = [{"PlayerName": c[0], "PlayerObject": "Preview" + c[0], "PlayerInfo": c[4], "PurchaseType": c[1],
                "VirtualItemPrice": c[2], "LevelRequired": c[3]} for c in CHARACTERS]
    return obj("PlayerSelection", canvas(20) + [comp("OVL_PlayerSelection", {
        "EnablePlayerInfo": True, "Players": players, "PlayerName": "SelectionName",
        "PlayerInfoObject": "PlayerInfo", "PlayerInfoText": "PlayerInfoText", "CoinsAmount": "SelectionCoinsAmount",
        "PurchaseButton_Virtual": "PurchaseButton", "PurchaseAmount_Virtual": "PurchaseAmount",
        "NextPlayer": "NextPlayer", "PreviousPlayer": "PreviousPlayer", "ChoosePlayer": "ChoosePlayer",
        "BackControl": "SelectionBack", "ChosenMark": "ChosenMark", "PreviewSway": 25, "AdCounter": 3})], controls + preview_stage(), active=False)


def gameplay_characters():
    """A corner view of the chosen character during play, under the gameplay panel."""
    x, y, z = MASCOT_STAGE
    cam = obj("MascotCamera", [comp("Camera", {
        "fieldOfView": 34, "nearClip": 0.1, "farClip": 30, "depth": 2, "cullingMask": 1 << MASCOT_LAYER,
        "clear": "DepthOnly", "viewport": {"x": 0.0, "y": 0.66, "width": 0.18, "height": 0.34}})],
        position=(x, y + 1.7, z - 8.0), rotation=[6, 0, 0])
    mascots = [character("Mascot" + c[0], c[0], MASCOT_LAYER, (x, y, z), rotation_y=-20, active=(i == 0))
               for i, c in enumerate(CHARACTERS)]
    return [cam] + mascots


def gameplay_players():
    return [{"PlayerObject": "Mascot" + c[0]} for c in CHARACTERS]


if __name__ == "__main__":
    out = output_folder("Writes the character selection panel.")
    write_json(os.path.join(out, SELECTION_PATH), {"object": selection_panel()})
