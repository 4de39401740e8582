#!/usr/bin/env python3
"""Generates the privacy consent dialogue's two view templates,
resources/Quorlin/Brisola/Privacy/Views/Consent-Dialogue (Landscape).json and
(Portrait).json: a dimmed screen with a rounded panel, the message, links to the
brand's privacy policy and terms of service, an Accept button and a close button.

Run from the repository root:  python3 tools/scene_parts/consent_dialogue.py [OUT]
(OUT: the output folder, default resources/)
The output is committed; edit the layout below and run again.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_kit import button, comp, fill, image, obj, output_folder, text, ui, write_json  # noqa: E402

VIEWS = os.path.join("Quorlin", "Brisola", "Privacy", "Views")

# Above the menus and panels, below the fader and the native dialogues.
SORT_ORDER = 500

PANEL = [0.98, 0.97, 0.94, 1]
INK = [0.16, 0.17, 0.24, 1]
MUTED = [0.36, 0.38, 0.46, 1]
ACCENT = [0.98, 0.70, 0.20, 1]
GREEN = [0.22, 0.66, 0.36, 1]
LINK = [0.26, 0.50, 0.90, 1]
CLOSE = [0.80, 0.81, 0.86, 1]

TITLE = "We value your privacy"
MESSAGE = ("We and our advertising partners use device identifiers to show ads that suit you and to "
           "measure how they perform. Tap Accept to allow personalised ads, or close this window to keep "
           "them non-personalised. You can change your mind any time with Privacy in the main menu.")


def dialogue(orientation):
    landscape = orientation == "Landscape"
    reference = [1920, 1080] if landscape else [1080, 1920]
    box = [1180, 800] if landscape else [960, 1240]
    inner = box[0] - 120
    top, middle, bottom = [0.5, 0], [0.5, 0.5], [0.5, 1]

    header = [
        # A badge on the panel's top edge, half outside.
        ui("ConsentBadge", top, top, [0, -40], [150, 150],
           [image(ACCENT, roundedRadius=75)],
           [fill("ConsentBadgeMark", [text("i", 96, [1, 1, 1, 1])])]),
        ui("ConsentTitle", top, top, [0, 130], [inner, 90], [text(TITLE, 62 if landscape else 60, INK)]),
    ]
    message_height = 280 if landscape else 430
    message_top = 200 if landscape else 240
    body = [ui("ConsentMessage", top, top, [0, message_top + message_height / 2], [inner, message_height],
               [text(MESSAGE, 36 if landscape else 38, MUTED, bold=False, lineSpacing=1.15)])]
    if landscape:
        links = [
            button("ConsentPrivacyPolicy", "Privacy Policy", bottom, [-250, -230], [440, 96], LINK, font=38),
            button("ConsentTermsOfService", "Terms of Service", bottom, [250, -230], [440, 96], LINK, font=38),
        ]
        accept = button("ConsentAccept", "Accept", bottom, [0, -95], [560, 124], GREEN, font=56)
    else:
        links = [
            button("ConsentPrivacyPolicy", "Privacy Policy", bottom, [0, -430], [720, 110], LINK, font=44),
            button("ConsentTermsOfService", "Terms of Service", bottom, [0, -295], [720, 110], LINK, font=44),
        ]
        accept = button("ConsentAccept", "Accept", bottom, [0, -125], [720, 150], GREEN, font=62)
    # A light round button in the panel's corner, its mark in the panel's ink.
    close = ui("ConsentClose", [1, 0], [1, 0], [-70, 70], [92, 92],
               [image(CLOSE, raycast=True, roundedRadius=46), comp("Button")],
               [fill("ConsentCloseLabel", [text("X", 44, INK)])])

    panel = ui("ConsentPanel", middle, middle, [0, 30], box,
               [image(PANEL, raycast=True, roundedRadius=56)],
               header + body + links + [accept, close])

    root = obj("Consent-Dialogue (" + orientation + ")", [
        comp("Canvas", {"referenceResolution": reference, "matchWidthOrHeight": 0.5, "sortOrder": SORT_ORDER}),
        comp("UiLayout", {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}),
        comp("ConsentDialogue", {"AcceptButton": "ConsentAccept", "CloseButton": "ConsentClose",
                                 "PrivacyPolicyButton": "ConsentPrivacyPolicy",
                                 "TermsOfServiceButton": "ConsentTermsOfService"}),
    ], [
        fill("ConsentDim", [image([0.02, 0.03, 0.08, 0.72], raycast=True)]),
        panel,
    ])
    root["id"] = "consentDialogue"
    return {"object": root}


if __name__ == "__main__":
    out = output_folder("Writes the consent dialogue's landscape and portrait templates.")
    for orientation in ("Landscape", "Portrait"):
        write_json(os.path.join(out, VIEWS, "Consent-Dialogue (" + orientation + ").json"), dialogue(orientation))
