#!/usr/bin/env python3
"""Generates the seven house-ad view templates in both orientations,
resources/Quorlin/Brisola/VoskAds/Views/{Landscape,Portrait}/{IconAd,BannerAd,
InterstitialAd,InterstitialVideoAd,NativeAd,NativeVideoAd,VideoAd}.json, and their
art (star strips and the countdown ring) in Views/Art/.

Every view is a canvas of its own with the view component on its root; the
elements are placed in pixels of the reference screen (1920x1080 landscape,
1080x1920 portrait) from their panel's top-left corner.

Run from the repository root:  python3 tools/scene_parts/house_ads.py [OUT]
(OUT: the output folder, default resources/)
The output is committed; edit the layout below and run again.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_kit import comp, fill, image, obj, output_folder, text, ui, write_json, write_png  # noqa: E402

VIEWS = os.path.join("Quorlin", "Brisola", "VoskAds", "Views")
ART = "Quorlin/Brisola/VoskAds/Views/Art"

# Above the menus (20) and below the store (40) for the views that sit in a screen;
# the banner above every screen; the interstitials above that, below the consent
# dialogue (500) and the fader.
SORT_IN_SCREEN = 30
SORT_BANNER = 300
SORT_INTERSTITIAL = 450

PANEL = [0.98, 0.97, 0.94, 1]
INK = [0.16, 0.17, 0.24, 1]
MUTED = [0.38, 0.40, 0.48, 1]
GREEN = [0.22, 0.66, 0.36, 1]
ACCENT = [0.98, 0.70, 0.20, 1]
FRAME = [1, 1, 1, 1]
SCREEN = [0.06, 0.07, 0.11, 1]
CLOSE = [0.20, 0.21, 0.28, 0.92]
DIM = [0.02, 0.03, 0.08, 0.86]
WHITE = [1, 1, 1, 1]


# ---- art -----------------------------------------------------------------------------

def coverage(inside, x, y, w, h, samples=4):
    hits = 0
    for sy in range(samples):
        for sx in range(samples):
            hits += inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples, w, h)
    return hits / (samples * samples)


def in_star(px, py, cx, cy, r_out, r_in):
    """Inside a five-pointed star centred at (cx, cy), point up."""
    dx, dy = px - cx, cy - py
    angle = math.atan2(dx, dy) % (2 * math.pi / 5)
    sector = 2 * math.pi / 5
    # The edge between an outer point (angle 0) and the inner corner (sector / 2).
    t = angle if angle <= sector / 2 else sector - angle
    ox, oy = 0.0, r_out
    ix, iy = r_in * math.sin(sector / 2), r_in * math.cos(sector / 2)
    r = math.hypot(dx, dy)
    qx, qy = r * math.sin(t), r * math.cos(t)
    # Same side of the edge as the centre.
    cross = (ix - ox) * (qy - oy) - (iy - oy) * (qx - ox)
    return cross <= 0


def stars_pixel(colour):
    def pixel(x, y):
        def inside(px, py, w, h):
            cell = w / 5
            i = min(int(px // cell), 4)
            return in_star(px, py, cell * (i + 0.5), h * 0.53, h * 0.5, h * 0.21)
        a = coverage(inside, x, y, 320, 64)
        return bytes(int(round(c * 255)) for c in colour[:3]) + bytes([int(round(a * 255))])
    return pixel


def ring_pixel(x, y):
    n = 128
    a = coverage(lambda px, py, w, h: 0.80 <= math.hypot(px / n * 2 - 1, py / n * 2 - 1) <= 1.0, x, y, n, n)
    return bytes([255, 255, 255, int(round(a * 255))])


def make_art(out):
    folder = os.path.join(out, *ART.split("/"))
    write_png(os.path.join(folder, "Stars.png"), 320, 64, stars_pixel([1.0, 0.76, 0.16]))
    write_png(os.path.join(folder, "StarsEmpty.png"), 320, 64, stars_pixel([0.80, 0.80, 0.84]))
    write_png(os.path.join(folder, "Ring.png"), 128, 128, ring_pixel)


# ---- elements ------------------------------------------------------------------------

def at(id_, x, y, w, h, components=None, children=None, active=True):
    """An element at (x, y) from its parent's top-left corner, w x h in size."""
    return ui(id_, [0, 0], [0, 0], [x, y], [w, h], components, children, active, pivot=[0, 0])


def label(id_, x, y, w, h, value, size, colour=INK, bold=True, align="Center", **extra):
    return at(id_, x, y, w, h, [text(value, size, colour, bold, horizontalAlign=align, **extra)])


def raw(id_, x, y, w, h, colour=WHITE):
    return at(id_, x, y, w, h, [comp("RawImage", {"color": colour, "raycastTarget": False})])


def framed_icon(prefix, x, y, size):
    """The game's icon on a white rounded frame (the raw image itself is square)."""
    pad = max(6, size // 24)
    return [at(prefix + "IconFrame", x - pad, y - pad, size + 2 * pad, size + 2 * pad,
               [image(FRAME, roundedRadius=size / 5)]),
            raw(prefix + "Icon", x, y, size, size)]


def stars(prefix, x, y, w, value_w, size, colour=MUTED, value_below=False):
    """Five grey stars, the gold ones filled over them, and the review count."""
    h = w / 5
    parts = [at(prefix + "StarsBack", x, y, w, h, [image(WHITE, texture=ART + "/StarsEmpty")]),
             at(prefix + "StarsFill", x, y, w, h,
                [image(WHITE, texture=ART + "/Stars", type="Filled", fillMethod="Horizontal",
                       fillOrigin="Left", fillAmount=0.9)])]
    if value_below:
        parts.append(label(prefix + "StarsValue", x - (value_w - w) / 2, y + h + 4, value_w, size * 1.3,
                           "(10.0K)", size, colour, bold=False))
    else:
        parts.append(label(prefix + "StarsValue", x + w + 10, y + h / 2 - size * 0.65, value_w, size * 1.3,
                           "(10.0K)", size, colour, bold=False, align="Left"))
    return parts


def pill(id_, x, y, w, h, caption, colour, size):
    return at(id_, x, y, w, h, [image(colour, raycast=True, roundedRadius=h / 2), comp("Button")],
              [fill(id_ + "Label", [text(caption, size, WHITE)])])


def ad_tag(id_, x, y):
    """The small "AD" mark every house ad carries."""
    return at(id_, x, y, 64, 34, [image(ACCENT, roundedRadius=10)], [fill(id_ + "Label", [text("AD", 22, WHITE)])])


def close_button(id_, x, y, size, ring=True):
    """A round dark close button with an X; its countdown ring around it."""
    children = [fill(id_ + "Mark", [text("X", size * 0.46, WHITE)])]
    if ring:
        ring_pad = size * 0.14
        children.insert(0, at(id_ + "Ring", -ring_pad, -ring_pad, size + 2 * ring_pad, size + 2 * ring_pad,
                              [image(ACCENT, texture=ART + "/Ring", type="Filled", fillMethod="Radial360",
                                     fillOrigin="Top", fillAmount=0)]))
    return at(id_, x, y, size, size, [image(CLOSE, raycast=True, roundedRadius=size / 2), comp("Button")],
              children)


def root(id_, orientation, sort_order, view, children):
    reference = [1920, 1080] if orientation == "Landscape" else [1080, 1920]
    r = obj(id_, [
        comp("Canvas", {"referenceResolution": reference, "matchWidthOrHeight": 0.5, "sortOrder": sort_order}),
        comp("UiLayout", {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}),
    ] + view, children)
    return {"object": r}


def video_parts(id_, image_id, background_id=None):
    """The player on the view's root and the feed of its pictures to the raw images."""
    feed = {"player": id_, "image": image_id}
    if background_id:
        feed["background"] = background_id
    return [comp("VideoPlayer", {"loop": False}), comp("VideoTextureFeed", feed)]


def data_fields(prefix, parts):
    names = {"Name": "Name", "PromoText": "Promo", "Icon": "Icon", "AdBG": "AdBG", "AdImage": "AdImage",
             "RateStarsFill": "StarsFill", "RateStarsValue": "StarsValue", "CloseBtn": "Close",
             "CloseFill": "CloseRing", "DownloadBtn": "Install"}
    return {field: prefix + names[field] for field in parts}


# ---- the views -----------------------------------------------------------------------

def icon_ad(o):
    land = o == "Landscape"
    w, h = 300, 476
    anchor, pos = ([0, 0.5], [40, -h / 2 + 30]) if land else ([0, 0.5], [40, 280])
    p = "icon"
    panel = ui(p + "Panel", anchor, anchor, pos, [w, h], [image(PANEL, raycast=True, roundedRadius=40)],
               framed_icon(p, 40, 30, 220) + [
                   ad_tag(p + "Tag", 226, 16),
                   label(p + "Name", 10, 262, w - 20, 48, "Game", 32),
                   ] + stars(p, 75, 314, 150, 200, 22, value_below=True) + [
                   pill(p + "Install", 40, 392, 220, 64, "INSTALL", GREEN, 30)], pivot=[0, 0])
    return root("iconAd", o, SORT_IN_SCREEN, [comp("VoskAdsIcon", {"IconTime": 12, "Components": {
        "Name": p + "Name", "Icon": p + "Icon", "RateStarsFill": p + "StarsFill",
        "RateStarsValue": p + "StarsValue", "DownloadBtn": p + "Install"}})], [panel])


def video_ad(o):
    land = o == "Landscape"
    w, h = 440, 410
    anchor, pos = ([1, 0.5], [-40 - w, -h / 2 + 30]) if land else ([1, 0.5], [-40 - w, 280])
    p = "video"
    panel = ui(p + "Panel", anchor, anchor, pos, [w, h], [image(PANEL, raycast=True, roundedRadius=36)], [
        at(p + "Screen", 16, 16, 408, 233, [image(SCREEN, roundedRadius=18)]),
        raw(p + "AdImage", 20, 20, 400, 225),
        ad_tag(p + "Tag", 30, 30),
        label(p + "Name", 16, 262, 408, 50, "Game", 34),
        pill(p + "Install", 70, 326, 300, 66, "PLAY NOW", GREEN, 30)], pivot=[0, 0])
    return root("videoAd", o, SORT_IN_SCREEN,
                video_parts("videoAd", p + "AdImage") +
                [comp("VoskAdsVideo", {"AppName": p + "Name", "player": "videoAd", "feed": "videoAd",
                                       "VideoObject": p + "Panel"})], [panel])


def native_panel(o, p, video):
    """The native panel: picture (or clip), icon, name, rating, promo and install."""
    land = o == "Landscape"
    if land:
        w, h = 1240, 262
        pic = [16, 16, 408, 230]
        icon, name, star, promo, install = [452, 22, 104], [580, 18, 640, 56], [580, 80], [452, 138, 480, 110], \
            [956, 176, 264, 68]
        anchor, pos = [0.5, 1], [-w / 2, -h - 24]
    else:
        w, h = 1000, 700
        pic = [140, 20, 720, 405]
        icon, name, star, promo, install = [30, 450, 110], [164, 446, 800, 56], [164, 508], [30, 584, 620, 100], \
            [680, 596, 290, 80]
        anchor, pos = [0.5, 1], [-w / 2, -h - 40]
    picture = [at(p + "Screen", pic[0] - 4, pic[1] - 4, pic[2] + 8, pic[3] + 8, [image(SCREEN, roundedRadius=18)]),
               raw(p + "AdImage", *pic)]
    if video:
        picture.append(at(p + "Loader", *pic, [image([0.06, 0.07, 0.11, 0.85])],
                          [fill(p + "LoaderLabel", [text("Loading...", 30, WHITE, bold=False)])]))
    children = picture + framed_icon(p, icon[0], icon[1], icon[2]) + [
        ad_tag(p + "Tag", pic[0] + 10, pic[1] + 10),
        label(p + "Name", name[0], name[1], name[2], name[3], "Game", 42, align="Left"),
        ] + stars(p, star[0], star[1], 160, 160, 24) + [
        label(p + "Promo", promo[0], promo[1], promo[2], promo[3], "", 28, MUTED, bold=False, align="Left",
              verticalAlign="Top"),
        pill(p + "Install", *install, "INSTALL", GREEN, 32)]
    return ui(p + "Panel", anchor, anchor, pos, [w, h], [image(PANEL, raycast=True, roundedRadius=36)],
              children, pivot=[0, 0])


def native_ad(o):
    p = "native"
    return root("nativeAd", o, SORT_IN_SCREEN, [comp("VoskAdsNative", {
        "Components": data_fields(p, ["Name", "PromoText", "Icon", "AdImage", "RateStarsFill", "RateStarsValue",
                                      "DownloadBtn"]),
        "NativeObject": p + "Panel"})], [native_panel(o, p, False)])


def native_video_ad(o):
    p = "nativeVideo"
    return root("nativeVideoAd", o, SORT_IN_SCREEN, video_parts("nativeVideoAd", p + "AdImage") + [
        comp("VoskAdsNativeVideo", {
            "Components": data_fields(p, ["Name", "PromoText", "Icon", "RateStarsFill", "RateStarsValue",
                                          "DownloadBtn"]),
            "NativeObject": p + "Panel", "LoaderPanel": p + "Loader", "player": "nativeVideoAd",
            "feed": "nativeVideoAd"})], [native_panel(o, p, True)])


def banner_ad(o):
    land = o == "Landscape"
    w, h = (1560, 170) if land else (1040, 210)
    p = "banner"
    if land:
        parts = framed_icon(p, 20, 20, 130) + [
            label(p + "Name", 176, 14, 760, 52, "Game", 40, align="Left"),
            ] + stars(p, 176, 70, 130, 140, 22) + [
            label(p + "Promo", 176, 108, 1000, 48, "", 28, MUTED, bold=False, align="Left"),
            pill(p + "Install", 1200, 50, 270, 78, "INSTALL", GREEN, 34),
            close_button(p + "Close", w - 62, 12, 48, ring=False),
            ad_tag(p + "Tag", 1104, 16)]
    else:
        parts = framed_icon(p, 20, 20, 130) + [
            label(p + "Name", 170, 14, 560, 52, "Game", 38, align="Left"),
            ] + stars(p, 170, 70, 130, 140, 22) + [
            label(p + "Promo", 170, 110, 600, 90, "", 26, MUTED, bold=False, align="Left", verticalAlign="Top"),
            pill(p + "Install", 790, 96, 230, 76, "INSTALL", GREEN, 32),
            close_button(p + "Close", w - 62, 12, 48, ring=False),
            ad_tag(p + "Tag", 880, 20)]
    panel = ui(p + "Panel", [0.5, 1], [0.5, 1], [-w / 2, -h - 16], [w, h],
               [image(PANEL, raycast=True, roundedRadius=30)], parts, pivot=[0, 0])
    return root("bannerAd", o, SORT_BANNER, [comp("VoskAdsBanner", {"Components": data_fields(
        p, ["Name", "PromoText", "Icon", "RateStarsFill", "RateStarsValue", "CloseBtn", "DownloadBtn"])})], [panel])


def interstitial_card(o, p, video):
    """The full-screen card: the picture (or clip) large, the game beside or below it."""
    land = o == "Landscape"
    if land:
        w, h = 1600, 720
        pic = [30, 30, 1168, 657]
        col = 1198
        cw = w - col
        body = framed_icon(p, col + (cw - 200) / 2, 50, 200) + [
            label(p + "Name", col + 10, 274, cw - 20, 60, "Game", 44),
            ] + stars(p, col + (cw - 170) / 2, 344, 170, 200, 26, value_below=True) + [
            label(p + "Promo", col + 20, 424, cw - 40, 150, "", 28, MUTED, bold=False, verticalAlign="Top"),
            pill(p + "Install", col + 30, 598, cw - 60, 92, "INSTALL", GREEN, 40)]
    else:
        w, h = 980, 1480
        pic = [30, 30, 920, 518]
        body = framed_icon(p, (w - 220) / 2, 600, 220) + [
            label(p + "Name", 30, 850, w - 60, 70, "Game", 54),
            ] + stars(p, (w - 220) / 2, 934, 220, 260, 30, value_below=True) + [
            label(p + "Promo", 60, 1040, w - 120, 190, "", 34, MUTED, bold=False, verticalAlign="Top"),
            pill(p + "Install", 140, 1290, w - 280, 130, "INSTALL", GREEN, 52)]
    picture = [at(p + "Screen", pic[0], pic[1], pic[2], pic[3], [image(SCREEN, roundedRadius=12)]),
               raw(p + "AdImage", *pic)]
    if video:
        picture += [
            at(p + "Loader", *pic, [image([0.06, 0.07, 0.11, 0.85])],
               [fill(p + "LoaderLabel", [text("Loading...", 40, WHITE, bold=False)])]),
            at(p + "Replay", pic[0] + (pic[2] - 300) / 2, pic[1] + (pic[3] - 100) / 2, 300, 100,
               [image([0.10, 0.11, 0.16, 0.88], raycast=True, roundedRadius=50), comp("Button")],
               [fill(p + "ReplayLabel", [text("Replay", 40, WHITE)])], active=False)]
    picture.append(ad_tag(p + "Tag", pic[0] + 16, pic[1] + 16))
    return ui(p + "Card", [0.5, 0.5], [0.5, 0.5], [-w / 2, -h / 2 + (0 if land else 30)], [w, h],
              [image(PANEL, raycast=True, roundedRadius=44)], picture + body, pivot=[0, 0])


def backdrop(p):
    """The campaign's picture behind everything, darkened, then the dim."""
    return [fill(p + "AdBG", [comp("RawImage", {"color": [0.45, 0.45, 0.5, 1], "raycastTarget": True})]),
            fill(p + "Dim", [image([0.02, 0.03, 0.08, 0.55], raycast=True)])]


def interstitial_ad(o):
    p = "interstitial"
    close = ui(p + "CloseSpot", [1, 0], [1, 0], [-90, 90], [90, 90], children=[close_button(p + "Close", 0, 0, 90)])
    return root("interstitialAd", o, SORT_INTERSTITIAL, [comp("VoskAdsInterstitial", {"Components": data_fields(
        p, ["Name", "PromoText", "Icon", "AdBG", "AdImage", "RateStarsFill", "RateStarsValue", "CloseBtn",
            "CloseFill", "DownloadBtn"])})],
        backdrop(p) + [interstitial_card(o, p, False), close])


def interstitial_video_ad(o):
    p = "interstitialVideo"
    close = ui(p + "CloseSpot", [1, 0], [1, 0], [-90, 90], [90, 90],
               children=[close_button(p + "Close", 0, 0, 90, ring=False)])
    # The seconds left in a draining ring, top left; the close button comes top right.
    # No disc behind it: once the clip ends the label hides and the drained ring
    # leaves nothing on screen.
    timer = ui(p + "TimerSpot", [0, 0], [0, 0], [92, 92], [104, 104], None, [
        fill(p + "CloseRing", [image(ACCENT, texture=ART + "/Ring", type="Filled", fillMethod="Radial360",
                                     fillOrigin="Top", fillAmount=1)]),
        fill(p + "Timer", [text("", 40, WHITE)])])
    fields = data_fields(p, ["Name", "PromoText", "Icon", "AdBG", "AdImage", "RateStarsFill", "RateStarsValue",
                             "CloseBtn", "CloseFill", "DownloadBtn"])
    return root("interstitialVideoAd", o, SORT_INTERSTITIAL,
                video_parts("interstitialVideoAd", p + "AdImage", p + "AdBG") + [
                    comp("VoskAdsInterstitialVideo", {
                        "Components": fields, "LoaderPanel": p + "Loader", "ReplayButton": p + "Replay",
                        "VideoTimer": p + "Timer", "player": "interstitialVideoAd", "feed": "interstitialVideoAd"})],
                backdrop(p) + [interstitial_card(o, p, True), timer, close])


VIEW_BUILDERS = {
    "IconAd": icon_ad, "BannerAd": banner_ad, "InterstitialAd": interstitial_ad,
    "InterstitialVideoAd": interstitial_video_ad, "NativeAd": native_ad, "NativeVideoAd": native_video_ad,
    "VideoAd": video_ad,
}


if __name__ == "__main__":
    out = output_folder("Writes the house-ad view templates, landscape and portrait, and their art.")
    make_art(out)
    for orientation in ("Landscape", "Portrait"):
        for name, build in VIEW_BUILDERS.items():
            write_json(os.path.join(out, VIEWS, orientation, name + ".json"), build(orientation))
