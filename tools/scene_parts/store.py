#!/usr/bin/env python3
"""Generates the virtual store: the store object template (resources/Quorlin/Panels/
Store.json), its item button template (StoreButton.json) and the currency icons
(StoreIcons/). The gameplay scene's generator embeds store_object() as a root.

Run from the repository root:  python3 tools/scene_parts/store.py [OUT]
(OUT: the output folder, default resources/)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from economy_ui import CARD, COIN_ICON, GEM_ICON, GOLD, INK, ORANGE, PANEL, PANELS, SLATE, write_icons
from ui_kit import (WHITE, button, canvas, comp, fill, flow, image, obj, output_folder, portrait, text, ui,
                    write_json)

STORE_PATH = os.path.join(PANELS, "Store.json")
BUTTON_PATH = os.path.join(PANELS, "StoreButton.json")
BUTTON_TEMPLATE = "Quorlin/Panels/StoreButton"
CARD_SIZE = [300, 400]

# The store's goods: what the player pays and what they receive.
ITEMS = [
    ("Gem Pouch", "A handful of gems.", GEM_ICON, ("Coins", 50), ("Gems", 5)),
    ("Gem Chest", "A chest full of gems.", GEM_ICON, ("Coins", 200), ("Gems", 25)),
    ("Coin Bag", "A bag of shiny coins.", COIN_ICON, ("Gems", 5), ("Coins", 60)),
    ("Coin Vault", "More coins than you can count.", COIN_ICON, ("Gems", 20), ("Coins", 300)),
]


def item(name, description, icon, pay, give):
    return {"Name": name, "Description": description, "Icon": icon,
            "ItemToUse": {"Currency": pay[0], "Amount": pay[1]},
            "ItemToGive": {"Currency": give[0], "Amount": give[1]}}


def store_button():
    w, h = CARD_SIZE
    card = ui("StoreItem", [0.5, 0.5], [0.5, 0.5], [0, 0], CARD_SIZE,
              [image(CARD, raycast=True, roundedRadius=32), comp("Button"),
               comp("OVL_StoreButton", {"UIReferences": {"Name": "ItemName", "Icon": "ItemIcon", "Price": "ItemPrice",
                                                         "PriceCurrency": "ItemPriceCurrency",
                                                         "Reward": "ItemReward"}})],
              [ui("ItemName", [0.5, 0], [0.5, 0], [0, 48], [w - 30, 60], [text("Item", 38, INK)]),
               ui("ItemIcon", [0.5, 0], [0.5, 0], [0, 160], [140, 140], [image(WHITE)]),
               ui("ItemReward", [0.5, 0], [0.5, 0], [0, 258], [w - 30, 50],
                  [text("+ 0", 32, [0.20, 0.45, 0.30, 1])]),
               ui("ItemPricePill", [0.5, 1], [0.5, 1], [0, -52], [w - 50, 76],
                  [image(ORANGE, roundedRadius=38)],
                  [ui("ItemPrice", [0, 0], [0.5, 1], [-8, 0], [0, 0],
                      [text("0", 38, WHITE, horizontalAlign="Right")]),
                   ui("ItemPriceCurrency", [0.5, 0], [1, 1], [8, 0], [0, 0],
                      [text("Coins", 30, WHITE, bold=False, horizontalAlign="Left")])])])
    return {"object": card}


def balance(id_, icon, x, tall_y):
    return ui(id_ + "Balance", [0.5, 0], [0.5, 0], [x, 170], [260, 70],
              tall=portrait([0.5, 0], [0.5, 0], [x, tall_y], [260, 70]),
              components=
              [image([0.05, 0.06, 0.10, 0.8], roundedRadius=35)],
              children=[ui(id_ + "Icon", [0, 0.5], [0, 0.5], [40, 0], [56, 56], [image(WHITE, texture=icon)]),
               ui(id_ + "Amount", [0, 0], [1, 1], [30, 0], [-90, 0], [text("0", 38, WHITE)])])


def store_object():
    box = [1480, 820]
    # Portrait: a tall box, the cards two by two (the flow wraps them).
    tall_box = [920, 1480]
    panel = obj("StorePanel", canvas(40), [
        fill("StoreDim", [image([0, 0, 0, 0.65], raycast=True)]),
        ui("StoreBox", [0.5, 0.5], [0.5, 0.5], [0, 0], box, [image(PANEL[:3] + [1], raycast=True, roundedRadius=44)], [
            ui("StoreTitle", [0.5, 0], [0.5, 0], [0, 80], [800, 100], [text("Store", 72, GOLD)],
               tall=portrait([0.5, 0], [0.5, 0], [-120, 80], [500, 100])),
            balance("StoreCoins", COIN_ICON, -150, 190),
            balance("StoreGems", GEM_ICON, 150, 190),
            ui("StoreItems", [0.5, 0.5], [0.5, 0.5], [0, 110], [box[0] - 80, CARD_SIZE[1]], [flow([40, 40])],
               tall=portrait([0.5, 0.5], [0.5, 0.5], [0, 110], [tall_box[0] - 60, CARD_SIZE[1] * 2 + 40])),
            button("StoreClose", "Close", [1, 0], [-130, 80], [200, 84], SLATE, font=36),
        ], tall=portrait([0.5, 0.5], [0.5, 0.5], [0, 0], tall_box)),
    ])
    store = obj("VirtualStore", [comp("OVL_StoreManager", {
        "VirtualItems": [item(*i) for i in ITEMS], "VirtualButtonTemplate": BUTTON_TEMPLATE,
        "VirtualButtonContainer": "StoreItems", "StorePanel": "StorePanel", "Coins": "StoreCoinsAmount",
        "Gems": "StoreGemsAmount", "CloseButton": "StoreClose", "ButtonStep": [CARD_SIZE[0] + 40, 0]})], [panel])
    return store


if __name__ == "__main__":
    out = output_folder("Writes the store templates and the currency icons.")
    write_icons(out)
    write_json(os.path.join(out, BUTTON_PATH), store_button())
    write_json(os.path.join(out, STORE_PATH), {"object": store_object()})
