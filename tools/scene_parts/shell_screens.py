#!/usr/bin/env python3
"""Generates the shell screens: the splash scene (resources/scenes/SplashScreen.json),
the loading scene (resources/scenes/LoadingScreen.json) and the main menu panel
template (resources/Quorlin/Panels/MainMenu.json), which the gameplay scene's
generator embeds as its "MainMenu" panel.

Run from the repository root:  python3 tools/scene_parts/shell_screens.py [OUT]
(OUT: the output folder, default resources/)
The output is committed; edit the layout below and run again.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ui_kit  # noqa: E402
from icons import MUSIC, SETTINGS, SOUND  # noqa: E402
from ui_kit import (WHITE, canvas, comp, fill, flow, icon, image, obj, output_folder, portrait, text, ui,  # noqa: E402
                    write_json)

# Inside the output folder.
SPLASH_PATH = os.path.join("scenes", "SplashScreen.json")
LOADING_PATH = os.path.join("scenes", "LoadingScreen.json")
MENU_PATH = os.path.join("Quorlin", "Panels", "MainMenu.json")

# Colours (straight RGBA).
NIGHT = [0.07, 0.06, 0.14, 1]
INK = [0.12, 0.12, 0.16, 1]
GOLD = [1.0, 0.86, 0.36, 1]
PANEL = [0.12, 0.14, 0.22, 0.96]
GREEN = [0.25, 0.65, 0.35, 1]
BLUE = [0.26, 0.50, 0.90, 1]
SLATE = [0.30, 0.34, 0.48, 1]
RED = [0.78, 0.28, 0.26, 1]
FACEBOOK = [0.23, 0.35, 0.60, 1]
YOUTUBE = [0.80, 0.13, 0.13, 1]
INSTAGRAM = [0.76, 0.21, 0.52, 1]

# Notification texts; one is picked at random for each reminder.
REMINDERS = [
    "Every piece has its perfect spot. Come and find them!",
    "A new room is waiting to be tidied.",
    "Your hearts are full again: ready for the next level?",
]


def button(*args, radius=24, **kwargs):
    """The shell's buttons: always labelled, corners of 24 unless given."""
    return ui_kit.button(*args, radius=radius, **kwargs)


def container(id_, anchor, position, size, label, colour, font=34, tall=None):
    """A control's container (what the menu hides) holding its button."""
    return ui(id_, anchor, anchor, position, size, children=[
        ui(id_ + "Button", [0, 0], [1, 1], [0, 0], [0, 0],
           [image(colour, raycast=True, roundedRadius=size[1] / 2), comp("Button")],
           [fill(id_ + "Label", [text(label, font)])])], tall=tall)


def corner(anchor, position, size, scale=0.8):
    """The portrait place of a top-bar control: the same corner, a little smaller."""
    return portrait(anchor, anchor, position, size, scale=scale)


def modal(id_, title, size, children, components=None):
    """A dimmed, input-blocking screen with a rounded box in the middle."""
    return fill(id_, components, [
        fill(id_ + "Dim", [image([0, 0, 0, 0.6], raycast=True)]),
        ui(id_ + "Box", [0.5, 0.5], [0.5, 0.5], [0, 0], size,
           [image(PANEL, raycast=True, roundedRadius=40)],
           [ui(id_ + "Title", [0.5, 0], [0.5, 0], [0, 90], [size[0] - 80, 110], [text(title, 60, GOLD)])] +
           children)], active=False)


def slider(id_, label, y, symbol):
    return ui(id_ + "Row", [0.5, 0], [0.5, 0], [0, y], [620, 90], children=[
        icon(id_ + "Icon", symbol, 56, position=(28, 0), anchor=(0, 0.5)),
        ui(id_ + "Name", [0, 0.5], [0, 0.5], [72, 0], [150, 80], [text(label, 36, bold=False,
                                                                           horizontalAlign="Left")],
           pivot=[0, 0.5]),
        ui(id_, [1, 0.5], [1, 0.5], [0, 0], [390, 36],
           [image([0.05, 0.06, 0.10, 1], raycast=True, roundedRadius=18),
            comp("Slider", {"fillRect": id_ + "Fill", "handleRect": id_ + "Handle", "value": 1})],
           [fill(id_ + "Track", children=[
               ui(id_ + "Fill", [0, 0], [1, 1], [0, 0], [0, 0], [image(GREEN, roundedRadius=18)]),
               ui(id_ + "Handle", [1, 0], [1, 1], [0, 0], [60, 24],
                  [image(WHITE, roundedRadius=32)])])],
           pivot=[1, 0.5])])


def sfx_controller():
    sounds = {"SplashScreen": "Splash", "MenusMusic": "MenuMusic", "GamePlayMusic": "GamePlayMusic",
              "LevelComplete": "LevelComplete", "LevelFailed": "LevelFailed", "CountDown": "CountDown",
              "positionCorrect": "PositionCorrect", "positionFalse": "PositionFalse",
              "ButtonPress": "ButtonPress", "VirtualItemPurchase": "ItemPurchase"}
    fields = {k: "Sounds/" + v for k, v in sounds.items()}
    fields.update({"BGAudioSource": "SFXController", "SFXAudioSource": "SFXController"})
    # The music source starts the menu loop itself; the kit only cross-fades to gameplay.
    music = {"loop": True, "clip": "Sounds/MenuMusic", "playOnStart": True}
    return obj("SFXController", [comp("MusicSource", music), comp("EffectsSource"),
                                 comp("OVL_SFXController", fields)])


# ---- splash ----------------------------------------------------------------------

def splash_scene():
    ui_root = obj("SplashCanvas", canvas(0), [
        fill("SplashBackground", [image(NIGHT)]),
        ui("SplashGlow", [0.5, 0.5], [0.5, 0.5], [0, -40], [1180, 640],
           [image([1, 1, 1, 0.06], roundedRadius=80)],
           tall=portrait([0.5, 0.5], [0.5, 0.5], [0, -40], [940, 520])),
        ui("BrandLogo", [0.5, 0.5], [0.5, 0.5], [0, -40], [1040, 520], [comp("RawImage")],
           tall=portrait([0.5, 0.5], [0.5, 0.5], [0, -40], [840, 420])),
        ui("SplashProduct", [0.5, 1], [0.5, 1], [0, -120], [1200, 90],
           [text("Perfect Spot", 56, [1, 1, 1, 0.85])]),
    ])
    splash = obj("SplashScreen", [comp("OVL_SplashScreen", {"WaitTime": 3, "BrandLogo": "BrandLogo"})])
    notifications = obj("NotificationManager", [comp("OVL_NotificationManager", {
        "TimeValue": 24, "Title": "Perfect Spot", "Messages": REMINDERS})])
    # The project sync runs once per launch, from the first scene; it survives loads.
    initializer = obj("ProjectSync", [comp("OVL_Initializer")])
    return {"objects": [ui_root, splash, sfx_controller(), notifications, initializer]}


# ---- loading ---------------------------------------------------------------------

def loading_scene():
    ui_root = obj("LoadingCanvas", canvas(0), [
        fill("LoadingBackground", [image(NIGHT)]),
        ui("LoadingTitle", [0.5, 0.5], [0.5, 0.5], [0, -120], [1200, 160], [text("Perfect Spot", 120, GOLD)]),
        ui("LoadingBar", [0.5, 0.5], [0.5, 0.5], [0, 120], [1000, 56], children=[
            fill("LoadingBarBack", [image([0.18, 0.18, 0.28, 1], roundedRadius=28)]),
            ui("LoadingBarFill", [0, 0], [1, 1], [0, 0], [-12, -12],
               [image(GREEN, type="Filled", fillMethod="Horizontal", fillOrigin="Left", fillAmount=0)]),
            ui("LoadingBarLabel", [0.5, 1], [0.5, 1], [0, 60], [600, 60],
               [text("Loading...", 40, [1, 1, 1, 0.9], bold=False)])]),
        ui("LoadingIcon", [0.5, 0.5], [0.5, 0.5], [0, 140], [150, 150],
           [image(GOLD, type="Filled", fillMethod="Radial360", fillAmount=0.25, texture="Levels/UI/Ring")],
           active=False),
    ])
    loading = obj("LoadingScreen", [comp("OVL_LoadingScreen", {
        "DelayTime": 3, "LoadingType": "Bar", "LoadingBar": "LoadingBar", "LoadingBarFill": "LoadingBarFill",
        "LoadingIcon": "LoadingIcon"})])
    return {"objects": [ui_root, loading]}


# ---- main menu -------------------------------------------------------------------

def main_menu():
    settings = modal("SettingsScreen", "Settings", [760, 600], [
        slider("MusicSlider", "Music", 230, MUSIC),
        slider("SFXSlider", "Effects", 340, SOUND),
        button("SettingsSave", "Save", [0.5, 1], [-170, -70], [300, 100], GREEN, font=40),
        button("SettingsDiscard", "Discard", [0.5, 1], [170, -70], [300, 100], SLATE, font=40),
    ], components=[comp("OVL_GameSettings", {"MusicSlider": "MusicSlider", "SFXSlider": "SFXSlider",
                                             "SaveButton": "SettingsSave", "DiscardButton": "SettingsDiscard"})])
    exit_screen = modal("ExitScreen", "Quit the game?", [760, 460], [
        ui("ExitMessage", [0.5, 0.5], [0.5, 0.5], [0, -10], [640, 80],
           [text("Your progress is saved.", 38, [1, 1, 1, 0.85], bold=False)]),
        button("ExitConfirm", "Quit", [0.5, 1], [-170, -80], [300, 100], RED, font=40),
        button("ExitCancel", "Cancel", [0.5, 1], [170, -80], [300, 100], SLATE, font=40),
    ])
    reset_screen = modal("ResetScreen", "Reset progress?", [820, 520], [
        ui("ResetMessage", [0.5, 0.5], [0.5, 0.5], [0, -20], [700, 130],
           [text("Your level, coins, gems and characters will be deleted. This cannot be undone.", 36,
                 [1, 1, 1, 0.85], bold=False)]),
        button("ResetConfirm", "Reset", [0.5, 1], [-190, -80], [320, 100], RED, font=40),
        button("ResetCancel", "Keep playing", [0.5, 1], [190, -80], [320, 100], SLATE, font=36),
    ])
    top_left, top_right = [0, 0], [1, 0]
    pill = [230, 100]
    # The links sit in one flow along the bottom: hidden ones (no link set, a store
    # without rating) leave no gap, and a narrow screen wraps them into two rows.
    links = ui("MenuLinks", [0, 1], [1, 1], [0, -30], [-80, 240], [flow([24, 24], vertical_align=1)], [
        button("SettingsButton", None, [0, 0], [0, 0], pill, SLATE, radius=50, extra_children=[
            icon("SettingsIcon", SETTINGS, 54, position=(46, 0), anchor=(0, 0.5)),
            ui("SettingsLabel", [0, 0], [1, 1], [30, 0], [-60, 0], [text("Settings", 34)])]),
        container("RateUs", [0, 0], [0, 0], pill, "Rate us", BLUE, font=36),
        container("Share", [0, 0], [0, 0], pill, "Share", BLUE, font=36),
        container("MoreGames", [0, 0], [0, 0], pill, "More games", BLUE, font=32),
        container("Facebook", [0, 0], [0, 0], pill, "Facebook", FACEBOOK, font=34),
        container("Youtube", [0, 0], [0, 0], pill, "YouTube", YOUTUBE, font=34),
        container("Instagram", [0, 0], [0, 0], pill, "Instagram", INSTAGRAM, font=34),
    ], tall=portrait([0.5, 1], [0.5, 1], [0, -50], [800, 360], pivot=[0.5, 1]), pivot=[0.5, 1])
    children = [
        fill("MenuBackdrop", [image([0.06, 0.08, 0.18, 0.72], raycast=True)]),
        ui("MenuTitle", [0.5, 0.5], [0.5, 0.5], [0, -260], [1400, 200], [text("Perfect Spot", 150, GOLD)],
           tall=portrait([0.5, 0.5], [0.5, 0.5], [0, -430], [1100, 200], scale=0.8)),
        ui("MenuSubtitle", [0.5, 0.5], [0.5, 0.5], [0, -125], [1400, 80],
           [text("Find the perfect spot for every piece", 46, [1, 1, 1, 0.9], bold=False)],
           tall=portrait([0.5, 0.5], [0.5, 0.5], [0, -290], [1000, 80], scale=0.85)),
        button("PlayButton", "Play", [0.5, 0.5], [0, 40], [480, 150], GREEN, font=64, radius=40,
               tall=portrait([0.5, 0.5], [0.5, 0.5], [0, -40], [480, 150])),
        button("PlayerSelectionButton", "Characters", [0.5, 0.5], [0, 210], [480, 110], BLUE, font=44,
               tall=portrait([0.5, 0.5], [0.5, 0.5], [0, 130], [480, 110])),
        button("ExitButton", "Quit", top_left, [130, 80], [200, 90], SLATE, font=36, radius=45,
               tall=corner(top_left, [110, 70], [200, 90])),
        container("Reset", top_left, [400, 80], [300, 90], "Reset progress", RED, font=32,
                  tall=corner(top_left, [350, 70], [300, 90])),
        container("GameStore", top_right, [-150, 80], [240, 90], "Store", [0.85, 0.55, 0.20, 1], font=38,
                  tall=corner(top_right, [-125, 70], [240, 90])),
        button("PrivacyButton", "Privacy", top_right, [-410, 80], [240, 90], SLATE, font=36, radius=45,
               tall=corner(top_right, [-345, 70], [240, 90])),
        links,
        settings,
        exit_screen,
        reset_screen,
    ]
    menu = obj("MainMenu", canvas(20) + [comp("OVL_MainMenu", {
        "SettingsScreen": "SettingsScreen",
        "MainMenuUI": {"ExitScreen": "ExitScreen", "RateUs": "RateUs", "MoreGames": "MoreGames", "Share": "Share",
                       "Reset": "Reset", "GameStore": "GameStore", "Facebook": "Facebook", "Youtube": "Youtube",
                       "Instagram": "Instagram"},
        "PlayButton": "PlayButton", "PlayerSelectionButton": "PlayerSelectionButton",
        "SettingsButton": "SettingsButton", "ExitButton": "ExitButton", "ExitConfirmButton": "ExitConfirm",
        "ExitCancelButton": "ExitCancel", "PrivacyButton": "PrivacyButton", "ResetScreen": "ResetScreen",
        "ResetConfirmButton": "ResetConfirm", "ResetCancelButton": "ResetCancel"})], children)
    return {"object": menu}


if __name__ == "__main__":
    out = output_folder("Writes the splash and loading scenes and the main menu panel.")
    write_json(os.path.join(out, SPLASH_PATH), splash_scene())
    write_json(os.path.join(out, LOADING_PATH), loading_scene())
    write_json(os.path.join(out, MENU_PATH), main_menu())
