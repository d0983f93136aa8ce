#!/usr/bin/env python3
"""Draws the qz:Delay artwork and writes it as the resource files the DLL is built from.

Outputs (committed, so that building needs no image tools), into resources/art/:
  skin.bmp            BITMAP 103, 506 x 346, 24 bits
  skin_band.bmp       BITMAP 104, 506 x 35, 24 bits: the window's rows below the skin, drawn
                      with it as one design (frame, panel and the footer bar)
  lamp_off.bmp ...    BITMAPs 111-113, 12 x 9, 24 bits
  cycle_glyph.bmp     BITMAP 7500, 7 x 11, 4 bits, magenta background
  image_<id>.raw      RCDATA images: R, G, B, T bytes per pixel (T 0 opaque, 255 transparent)
  icon_<id>.ico       16 x 16, 16 colours
and a preview, build/artwork-preview.png, of the skin with every control image composited at
its place in the editor and sample captions, for looking at the result.

Needs python3 and ImageMagick's `convert` with the DejaVu fonts (text rasterising only).
Run: python3 tools/artwork/make_artwork.py
"""
import math
import os
import struct
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "resources", "art")

SKIN_W, SKIN_H = 506, 346
WINDOW_H = 381  # the editor window; the rows below the skin come from the band bitmap

# ---------------------------------------------------------------------------------------------
# Canvas: RGB floats plus opacity (1 opaque, 0 transparent).


class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0), opacity=1.0):
        self.w, self.h = w, h
        self.rgb = [[list(colour) for _ in range(w)] for _ in range(h)]
        self.alpha = [[opacity] * w for _ in range(h)]

    def blend(self, x, y, colour, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        cover = min(1.0, cover)
        p = self.rgb[y][x]
        a = self.alpha[y][x]
        out_a = cover + a * (1 - cover)
        if out_a <= 0:
            return
        for i in range(3):
            p[i] = (colour[i] * cover + p[i] * a * (1 - cover)) / out_a
        self.alpha[y][x] = out_a

    def pixel(self, x, y):
        return tuple(int(round(max(0, min(255, c)))) for c in self.rgb[y][x])


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def shade(c, f):
    return tuple(max(0, min(255, v * f)) for v in c)


SUB = 4  # supersampling per axis for shape edges


def rrect_inside(px, py, x0, y0, x1, y1, r):
    if px < x0 or px > x1 or py < y0 or py > y1:
        return False
    cx = min(max(px, x0 + r), x1 - r)
    cy = min(max(py, y0 + r), y1 - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def rrect_cover(x, y, x0, y0, x1, y1, r):
    """Share of pixel (x, y) inside the rounded rectangle with edges x0..x1, y0..y1."""
    if x + 1 <= x0 or x >= x1 or y + 1 <= y0 or y >= y1:
        return 0.0
    if x >= x0 + r and x + 1 <= x1 - r or y >= y0 + r and y + 1 <= y1 - r:
        # away from the corners only the straight edges cut the pixel
        cx = min(x + 1, x1) - max(x, x0)
        cy = min(y + 1, y1) - max(y, y0)
        return cx * cy
    n = 0
    for i in range(SUB):
        for j in range(SUB):
            if rrect_inside(x + (i + 0.5) / SUB, y + (j + 0.5) / SUB, x0, y0, x1, y1, r):
                n += 1
    return n / (SUB * SUB)


def fill_rrect(cv, x0, y0, x1, y1, r, colour_at, opacity=1.0):
    """colour_at(x, y) gives the fill colour; edges are antialiased."""
    for y in range(max(0, int(y0)), min(cv.h, int(math.ceil(y1)))):
        for x in range(max(0, int(x0)), min(cv.w, int(math.ceil(x1)))):
            c = rrect_cover(x, y, x0, y0, x1, y1, r)
            if c > 0:
                cv.blend(x, y, colour_at(x, y), c * opacity)


def vgrad(top, bottom, y0, y1):
    def at(x, y):
        t = 0 if y1 - y0 <= 1 else (y - y0) / (y1 - y0 - 1)
        return mix(top, bottom, max(0.0, min(1.0, t)))
    return at


def solid(c):
    return lambda x, y: c


def hline(cv, x0, x1, y, colour, opacity=1.0):
    for x in range(x0, x1):
        cv.blend(x, y, colour, opacity)


def vline(cv, x, y0, y1, colour, opacity=1.0):
    for y in range(y0, y1):
        cv.blend(x, y, colour, opacity)


# ---------------------------------------------------------------------------------------------
# Text through ImageMagick: a coverage map per label, placed by its tight horizontal extent and
# its line box vertically, so labels of one size share a baseline.

FONT_LABEL = "DejaVu-Sans-Condensed-Bold"
FONT_TEXT = "DejaVu-Sans"
FONT_LOGO = "DejaVu-Sans-Bold"
_text_cache = {}


def render_text(text, font, size):
    key = (text, font, size)
    if key in _text_cache:
        return _text_cache[key]
    data = subprocess.run(
        ["convert", "-background", "black", "-fill", "white", "-font", font, "-pointsize",
         str(size), "label:" + text, "-depth", "8", "pgm:-"],
        check=True, stdout=subprocess.PIPE).stdout
    fields, pos = [], 0
    while len(fields) < 4:  # P5 width height maxval
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    cover = [[data[pos + y * w + x] / 255.0 for x in range(w)] for y in range(h)]
    cols = [x for x in range(w) if any(cover[y][x] > 0 for y in range(h))]
    left, right = (cols[0], cols[-1] + 1) if cols else (0, 0)
    _text_cache[key] = (cover, w, h, left, right)
    return _text_cache[key]


def text_width(text, font, size):
    _, _, _, left, right = render_text(text, font, size)
    return right - left


def draw_text(cv, x, y, text, colour, size=9, font=FONT_LABEL, align="left", opacity=1.0):
    """(x, y): top of the line box; x is the left edge, centre or right edge by align."""
    cover, w, h, left, right = render_text(text, font, size)
    width = right - left
    if align == "center":
        x0 = int(round(x - width / 2.0))
    elif align == "right":
        x0 = x - width
    else:
        x0 = x
    for j in range(h):
        for i in range(left, right):
            c = cover[j][i]
            if c > 0:
                cv.blend(x0 + i - left, y + j, colour, c * opacity)


def text_height(size, font=FONT_LABEL):
    return render_text("Hg", font, size)[2]


# ---------------------------------------------------------------------------------------------
# Palette of the design.

PANEL_TOP = (47, 50, 56)
PANEL_BOTTOM = (33, 35, 40)
PLATE = (54, 58, 65)
PLATE_EDGE_LIGHT = (78, 83, 92)
PLATE_EDGE_DARK = (22, 23, 27)
LABEL = (206, 211, 219)
UNIT = (150, 157, 168)
ACCENT = (236, 164, 58)
LANE_TOP = (150, 155, 162)
LANE_BOTTOM = (182, 187, 194)
LCD_TOP = (190, 199, 184)
LCD_BOTTOM = (208, 216, 201)

# The layout's controls that sit on the skin: (kind, x, y, w, h).
LAYOUT = [
    ("button", 16, 16, 76, 21, "Bypass"), ("button", 95, 16, 76, 21, "Undo"),
    ("setup", 174, 16, 61, 21, "Setup A"), ("arrow", 235, 16, 15, 21, ""),
    ("button", 253, 16, 76, 21, "Reset"), ("menubutton", 332, 16, 76, 21, "Presets"),
    ("button", 411, 16, 76, 21, "Help"),
    ("widebox", 26, 82, 44, 21, "500.0"), ("slider", 25, 105, 186, 20, 5000, 1, 40000, 1000),
    ("box", 101, 82, 40, 21, "1/4"), ("arrow", 139, 82, 15, 21, ""),
    ("box", 225, 59, 40, 21, "0.0"),
    ("widebox", 293, 82, 44, 21, "500.0"), ("slider", 292, 105, 186, 20, 5000, 1, 40000, 1000),
    ("box", 367, 82, 40, 21, "1/4"), ("arrow", 405, 82, 15, 21, ""),
    ("box", 26, 142, 40, 21, "40"), ("slider", 81, 142, 130, 20, 40, 0, 100, 5),
    ("box", 293, 142, 40, 21, "40"), ("slider", 348, 142, 130, 20, 40, 0, 100, 5),
    ("box", 26, 181, 40, 21, "10"), ("slider", 81, 181, 130, 20, 10, 0, 100, 5),
    ("box", 293, 181, 40, 21, "10"), ("slider", 348, 181, 130, 20, 10, 0, 100, 5),
    ("box", 26, 220, 40, 21, "30"), ("slider", 81, 220, 130, 20, 30, 0, 100, 5),
    ("link", 226, 231, 50, 21, "Link"),
    ("box", 293, 220, 40, 21, "30"), ("slider", 348, 220, 130, 20, 30, 0, 100, 5),
    ("small", 19, 274, 40, 21, "Mix"), ("smallglyph", 74, 274, 40, 21, "Host"),
    ("box", 117, 274, 40, 21, "120.0"),
    ("box", 255, 282, 40, 21, "Off"), ("slider", 316, 284, 120, 20, 0, 0, 301, 20),
    ("box", 438, 282, 40, 21, "1.00"),
    ("box", 74, 311, 40, 21, "40"), ("box", 117, 311, 40, 21, "0"),
    ("box", 255, 305, 40, 21, "Off"), ("slider", 316, 307, 120, 20, 301, 1, 301, 20),
    ("box", 438, 305, 40, 21, "1.00"),
]
METERS = [(231, 106), (261, 106)]
LAMPS = [(231, 97), (261, 97)]
PEAK_TEXT = (226, 85, 52, 11)
METER_W, METER_H = 12, 120

# ---------------------------------------------------------------------------------------------
# The skin.


def plate(cv, x0, y0, x1, y1, title=None, rule_end=None):
    """A raised section plate with soft corners and a bevel."""
    fill_rrect(cv, x0 - 1, y0 - 1, x1 + 1, y1 + 1, 5, solid(PLATE_EDGE_DARK), 0.85)
    fill_rrect(cv, x0, y0, x1, y1, 4, vgrad(PLATE_EDGE_LIGHT, (60, 64, 71), y0, y1))
    fill_rrect(cv, x0 + 1, y0 + 1, x1 - 1, y1 - 1, 3,
               vgrad(mix(PLATE, (255, 255, 255), 0.04), shade(PLATE, 0.9), y0, y1))
    if title:
        draw_text(cv, x0 + 8, y0 + 3, title, ACCENT, size=10)
        tw = text_width(title, FONT_LABEL, 10)
        hline(cv, x0 + 14 + tw, x1 - 8 if rule_end is None else rule_end, y0 + 9, ACCENT, 0.35)


def slider_lane(cv, x, y, w):
    """The recessed light strip a slider runs in: the groove and ticks are drawn on it."""
    fill_rrect(cv, x - 1, y - 1, x + w + 1, y + 18, 4, solid((20, 21, 24)), 0.9)
    fill_rrect(cv, x, y, x + w, y + 17, 3, vgrad(LANE_TOP, LANE_BOTTOM, y, y + 17))
    hline(cv, x + 3, x + w - 3, y, (112, 116, 122), 0.8)  # inner shadow under the top edge


def well(cv, x, y, w, h):
    """A dark recess a value box or button sits in, giving its soft edge a shadow."""
    fill_rrect(cv, x - 1, y, x + w + 1, y + h + 1, 4, solid((16, 17, 20)), 0.55)


def meter_scale(cv):
    litc = METER_H - 4
    marks = [0, -6, -12, -24, -36, -48, -60]
    for db in marks:
        n = math.floor((db * 10 + 600) * litc / 600 + 0.5)
        row = 106 + 2 + (litc - n)
        if db == 0:
            row = 106 + 2
        draw_text(cv, 252, row - 4, str(db) if db else "0", UNIT, size=7, font=FONT_LABEL,
                  align="center")


def build_skin():
    """The whole window's background: the skin's rows and the band below them."""
    cv = Canvas(SKIN_W, WINDOW_H)
    # body: a dark brushed panel, slightly lighter at the top, running on into the band
    for y in range(WINDOW_H):
        base = mix(PANEL_TOP, PANEL_BOTTOM, y / (SKIN_H - 1))
        for x in range(SKIN_W):
            # faint horizontal brushing, deterministic
            n = ((x * 7919 + y * 104729) % 17) / 17.0 - 0.5
            cv.rgb[y][x] = list(shade(base, 1 + 0.025 * n + 0.01 * math.sin(y * 0.9)))
    hline(cv, 0, SKIN_W, 0, (90, 95, 104))
    hline(cv, 0, SKIN_W, WINDOW_H - 1, (14, 15, 17))
    vline(cv, 0, 0, WINDOW_H, (70, 74, 82))
    vline(cv, SKIN_W - 1, 0, WINDOW_H, (14, 15, 17))

    # top command bar
    fill_rrect(cv, 8, 9, 498, 45, 6, solid((18, 19, 22)), 0.9)
    fill_rrect(cv, 9, 10, 497, 44, 5, vgrad((28, 30, 34), (36, 38, 43), 10, 44))
    hline(cv, 14, 492, 44, (70, 74, 82), 0.6)

    # sections
    plate(cv, 14, 48, 218, 255, "LEFT")
    plate(cv, 286, 48, 490, 255, "RIGHT")
    plate(cv, 221, 48, 283, 255)
    plate(cv, 14, 259, 190, 336)
    plate(cv, 194, 259, 490, 336, "FILTERS", rule_end=0)

    # centre column: output and the level meters
    draw_text(cv, 252, 48, "OUTPUT", ACCENT, size=9, align="center")
    draw_text(cv, 268, 64, "dB", UNIT, size=9)
    px, py, pw, ph = PEAK_TEXT
    fill_rrect(cv, px - 1, py - 1, px + pw + 1, py + ph + 1, 2, solid((14, 15, 18)))
    fill_rrect(cv, px, py, px + pw, py + ph, 1.5, vgrad(LCD_TOP, LCD_BOTTOM, py, py + ph))
    for mx, my in METERS:
        fill_rrect(cv, mx - 1, my - 1, mx + METER_W + 1, my + METER_H + 1, 2, solid((12, 12, 14)))
    meter_scale(cv)
    draw_text(cv, 224, 98, "L", LABEL, size=8, align="center")
    draw_text(cv, 279, 98, "R", LABEL, size=8, align="center")

    # channel columns
    for ox in (0, 267):
        draw_text(cv, 26 + ox, 69, "DELAY", LABEL)
        draw_text(cv, 73 + ox, 87, "ms", UNIT, size=9, font=FONT_TEXT)
        draw_text(cv, 101 + ox, 69, "FACTOR", LABEL)
        for label, y in (("FEEDBACK", 129), ("CROSS-FEED", 168), ("MIX", 207)):
            draw_text(cv, 26 + ox, y, label, LABEL)
        for y in (142, 181, 220):
            draw_text(cv, 73 + ox, y + 5, "%", UNIT, size=9, font=FONT_TEXT, align="center")


    # tempo, mute and diffusion
    draw_text(cv, 39, 261 + 1, "MUTE", LABEL, align="center")
    draw_text(cv, 116, 262, "TEMPO", LABEL, align="center")
    draw_text(cv, 160, 279, "BPM", UNIT, size=9, font=FONT_TEXT)
    draw_text(cv, 20, 316, "DIFFUSION", LABEL)
    draw_text(cv, 94, 299, "TIME", LABEL, align="center")
    draw_text(cv, 137, 299, "AMOUNT", LABEL, align="center")

    # filters
    draw_text(cv, 251, 287, "LOW CUT", LABEL, align="right")
    draw_text(cv, 251, 310, "HIGH CUT", LABEL, align="right")
    draw_text(cv, 275, 265, "Hz", UNIT, size=9, font=FONT_TEXT, align="center")
    draw_text(cv, 376, 265, "CORNER", UNIT, size=8, align="center")
    draw_text(cv, 458, 265, "Q", LABEL, align="center")

    # wells and lanes under the controls
    for item in LAYOUT:
        kind, x, y, w, h = item[:5]
        if kind == "slider":
            slider_lane(cv, x, y, w)
        elif kind in ("box", "widebox"):
            well(cv, x, y, w, h)

    # footer bar, the top command bar's counterpart, with the product name
    fill_rrect(cv, 8, 341, 498, 373, 6, solid((18, 19, 22)), 0.9)
    fill_rrect(cv, 9, 342, 497, 372, 5, vgrad((36, 38, 43), (28, 30, 34), 342, 372))
    hline(cv, 14, 492, 342, (70, 74, 82), 0.6)
    draw_text(cv, 489, 350, "qz:Delay", ACCENT, size=10, font=FONT_LOGO, align="right")
    draw_text(cv, 489 - text_width("qz:Delay", FONT_LOGO, 10) - 6, 351, "STEREO DELAY", UNIT,
              size=8, align="right")
    return cv


def crop_rows(cv, y0, y1):
    out = Canvas(cv.w, y1 - y0)
    for y in range(y0, y1):
        out.rgb[y - y0] = [list(p) for p in cv.rgb[y]]
    return out


# ---------------------------------------------------------------------------------------------
# Control images.


def clear_corners(cv):
    """Buttons and value boxes keep their four corner pixels fully transparent."""
    for x, y in ((0, 0), (cv.w - 1, 0), (0, cv.h - 1), (cv.w - 1, cv.h - 1)):
        cv.alpha[y][x] = 0.0


def button_face(w, h, pressed, round_left=True, round_right=True, face_left=0, face_right=None):
    cv = Canvas(w, h, (0, 0, 0), 0.0)
    x0, x1 = face_left, (w if face_right is None else face_right)

    def shape(inset, colour_at, opacity=1.0):
        # The side that meets a neighbouring button (split buttons) is only slightly rounded:
        # each half of the face takes the radius of its own side.
        left_r = 4.0 if round_left else 1.5
        right_r = 4.0 if round_right else 1.5
        half = (x0 + x1) / 2.0
        for lo, hi, rad in ((x0, half, left_r), (half, x1, right_r)):
            rr = max(0.5, rad - inset)
            sub = Canvas(w, h, (0, 0, 0), 0.0)
            fill_rrect(sub, x0 + inset, inset, x1 - inset, h - inset, rr, colour_at, 1.0)
            for yy in range(h):
                for xx in range(int(lo), int(math.ceil(hi))):
                    if lo <= xx + 0.5 < hi and sub.alpha[yy][xx] > 0:
                        cv.blend(xx, yy, sub.rgb[yy][xx], sub.alpha[yy][xx] * opacity)

    shape(0, solid((24, 25, 29)))  # outline
    if pressed:
        shape(1, vgrad((150, 154, 160), (188, 192, 198), 1, h - 1))
        hline(cv, x0 + 2, x1 - 2, 1, (110, 114, 120), 0.9)  # inner shadow at the top
    else:
        shape(1, vgrad((236, 238, 241), (176, 180, 187), 1, h - 1))
        hline(cv, x0 + 3, x1 - 3, 1, (255, 255, 255), 0.7)  # top highlight
        hline(cv, x0 + 2, x1 - 2, h - 2, (140, 144, 150), 0.6)
    # soften: the outermost ring is only partly opaque
    for y in range(h):
        for x in range(w):
            edge = min(y, h - 1 - y, x - x0, x1 - 1 - x)
            if edge == 0 and cv.alpha[y][x] > 0:
                cv.alpha[y][x] *= 0.8
    clear_corners(cv)
    return cv


def value_face(w, h):
    cv = Canvas(w, h, (0, 0, 0), 0.0)
    fill_rrect(cv, 0, 0, w, h, 3.5, solid((14, 15, 18)))
    fill_rrect(cv, 1, 1, w - 1, h - 1, 2.5, vgrad((150, 156, 162), (186, 191, 197), 1, h - 1))
    fill_rrect(cv, 2, 2, w - 1, h - 1, 2, vgrad((172, 178, 184), (192, 197, 203), 2, h - 1))
    hline(cv, 3, w - 3, 2, (128, 133, 140), 0.8)  # recessed top edge
    for y in range(h):
        for x in range(w):
            if min(x, y, w - 1 - x, h - 1 - y) == 0:
                cv.alpha[y][x] *= 0.85
    clear_corners(cv)
    return cv


def slider_thumb():
    w, h = 29, 16
    cv = Canvas(w, h, (0, 0, 0), 0.0)
    # soft shadow to the lower right
    fill_rrect(cv, 1.5, 1.5, 26.5, 16, 3.5, solid((0, 0, 0)), 0.35)
    fill_rrect(cv, 0, 0, 25, 15, 3, solid((26, 27, 31)))
    fill_rrect(cv, 1, 1, 24, 14, 2.2, vgrad((238, 240, 243), (160, 165, 172), 1, 14))
    # grip ridges either side of the centre line
    for gx in (6, 8, 16, 18):
        vline(cv, gx, 4, 11, (120, 124, 131), 0.8)
        vline(cv, gx + 1, 4, 11, (250, 250, 252), 0.6)
    vline(cv, 12, 2, 13, (34, 36, 40))   # indicator, in line with the ticks
    vline(cv, 13, 2, 13, (250, 250, 252), 0.5)
    hline(cv, 3, 22, 1, (255, 255, 255), 0.6)
    return cv


def meter_image(lit):
    w, h = METER_W, METER_H
    cv = Canvas(w, h, (0, 0, 0), 1.0)
    litc = h - 4
    for y in range(h):
        for x in range(w):
            if x == 0 or y == 0 or x == w - 1 or y == h - 1:
                c = (10, 10, 12)
            elif x == 1 or y == 1 or x == w - 2 or y == h - 2:
                c = (58, 60, 66)
            else:
                r = y - 2  # 0 at the top of the lit area
                db = -60.0 * r / (litc - 1)
                if lit:
                    red, yellow, green = (240, 48, 36), (248, 206, 52), (64, 204, 84)
                    if db > -3:
                        c = red
                    elif db > -9:
                        c = mix(red, yellow, (-3 - db) / 6)
                    elif db > -18:
                        c = mix(yellow, green, (-9 - db) / 9)
                    else:
                        c = shade(green, 0.88 + 0.12 * (60 + db) / 42)
                else:
                    c = (40, 42, 46)
                # rounded lens: brighter in the middle columns, darker at the sides
                col = x - 2
                f = [0.72, 0.9, 1.0, 1.06, 1.06, 1.0, 0.9, 0.72][col]
                if r % 3 == 2:
                    f *= 0.78  # segment gaps
                c = shade(c, f)
            cv.rgb[y][x] = list(c)
    return cv


def lamp(state, background):
    w, h = 12, 9
    cv = Canvas(w, h, background, 1.0)
    body = {"off": (70, 72, 76), "dim": (120, 30, 26), "bright": (255, 52, 36)}[state]
    fill_rrect(cv, 0, 0, w, h, 3, solid((12, 12, 14)))
    fill_rrect(cv, 1, 1, w - 1, h - 1, 2.2, vgrad(shade(body, 1.25), shade(body, 0.75), 1, h - 1))
    hline(cv, 3, 9, 2, (255, 255, 255), 0.35 if state != "bright" else 0.6)
    return cv


GLYPH = [  # circular arrow, 7 x 11: '#' drawn, '.' transparent (magenta)
    ".......",
    "...#...",
    "...##..",
    ".######",
    "#..##.#",
    "#..#..#",
    "#.....#",
    "#.....#",
    ".#...#.",
    "..###..",
    ".......",
]

# ---------------------------------------------------------------------------------------------
# Icons, 16 x 16 in the 16 standard colours.

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
# characters -> palette index; ' ' is transparent
ICON_KEYS = {"k": 0, "r": 1, "g": 2, "o": 3, "b": 4, "m": 5, "t": 6, "s": 7, "d": 8, "R": 9,
             "G": 10, "y": 11, "B": 12, "M": 13, "c": 14, "w": 15}
ICONS = {
    506: [  # a plug on a cable
        "                ",
        "        kk      ",
        "        kk  kk  ",
        "      kkkkkkkk  ",
        "     kwsssssk   ",
        "    kwsssssdk   ",
        "    kssssssdk   ",
        "   kksssssdk    ",
        "  kk ksssdk     ",
        "  k   kkkk      ",
        " kk             ",
        " k              ",
        " k              ",
        " kk             ",
        "  kkkk          ",
        "                ",
    ],
    231: [  # the preset glyph: a small panel with three faders
        "                ",
        " kkkkkkkkkkkkkk ",
        " kwwwwwwwwwwwwk ",
        " kwwdwwwwdwwwwk ",
        " kwwdwwwwdwwdwk ",
        " kwyyywwwdwwdwk ",
        " kwyyywwwdwwdwk ",
        " kwwdwwwyyywdwk ",
        " kwwdwwwyyywdwk ",
        " kwwdwwwwdwyyyk ",
        " kwwdwwwwdwyyyk ",
        " kwwdwwwwdwwdwk ",
        " kwwwwwwwwwwwwk ",
        " kkkkkkkkkkkkkk ",
        "                ",
        "                ",
    ],
    236: [  # closed folder
        "                ",
        "                ",
        "  kkkkk         ",
        " kyyyyyk        ",
        " kyyyyyykkkkkkk ",
        " kwwwwwwwwwwwwk ",
        " kwyyyyyyyyyyyk ",
        " kwyyyyyyyyyyyk ",
        " kwyyyyyyyyyyyk ",
        " kwyyyyyyyyyyyk ",
        " kwyyyyyyyyyyyk ",
        " kwyyyyyyyyyyyk ",
        " kooooooooooook ",
        " kkkkkkkkkkkkkk ",
        "                ",
        "                ",
    ],
    235: [  # open folder
        "                ",
        "                ",
        "  kkkkk         ",
        " kyyyyyk        ",
        " kyyyyyykkkkkk  ",
        " kyyyyyyyyyyyk  ",
        " kyykkkkkkkkkkkk",
        " kyykwwwwwwwwwwk",
        " kykwyyyyyyyyyk ",
        " kykwyyyyyyyyyk ",
        " kkwyyyyyyyyyk  ",
        " kkwyyyyyyyyyk  ",
        " kwyyyyyyyyyk   ",
        " kkkkkkkkkkkk   ",
        "                ",
        "                ",
    ],
}

# ---------------------------------------------------------------------------------------------
# Writers.


def bmp24(cv):
    stride = (cv.w * 3 + 3) & ~3
    rows = []
    for y in range(cv.h - 1, -1, -1):
        row = bytearray()
        for x in range(cv.w):
            r, g, b = cv.pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    bits = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, cv.w, cv.h, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(bits), 0, 0, 14 + len(info))
    return head + info + bits


def bmp4(w, h, indices, palette):
    stride = ((w * 4 + 31) // 32) * 4
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(0, w, 2):
            hi = indices[y][x]
            lo = indices[y][x + 1] if x + 1 < w else 0
            row.append(hi << 4 | lo)
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    bits = b"".join(rows)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(bits), 2835, 2835, 16, 16)
    offset = 14 + len(info) + len(table)
    head = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    return head + info + table + bits


def raw_image(cv):
    out = bytearray()
    for y in range(cv.h):
        for x in range(cv.w):
            r, g, b = cv.pixel(x, y)
            t = 255 - int(round(max(0.0, min(1.0, cv.alpha[y][x])) * 255))
            out += bytes((r, g, b, t))
    return bytes(out)


def ico16(rows):
    w = h = 16
    indices = [[ICON_KEYS.get(ch, 0) for ch in row] for row in rows]
    xor = bmp4(w, h, indices, VGA)[14 + 40 + 64:]
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        bits = 0
        for x in range(w):
            if rows[y][x] == " ":
                bits |= 1 << (15 - x)
        mask += struct.pack(">H", bits) + b"\0\0"
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in VGA)
    info = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    image = info + table + xor + bytes(mask)
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w, h, 16, 0, 1, 4, len(image), 6 + 16)
    return head + entry + image


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------------------------------------
# Preview: the skin with every image at its place, composited as the controls do it.


def composite(dest, img, x, y, tint=None):
    for j in range(img.h):
        for i in range(img.w):
            if not (0 <= x + i < dest.w and 0 <= y + j < dest.h):
                continue
            r, g, b = img.pixel(i, j)
            if tint:
                r, g, b = (min(255, r * 255 // 235), min(255, g * 248 // 235), min(255, b * 120 // 235))
            dest.blend(x + i, y + j, (r, g, b), img.alpha[j][i])


def draw_caption(cv, x, y, w, h, text, align, colour=(64, 64, 64)):
    if not text:
        return
    size = 8
    top = y + 4
    if align == "center":
        draw_text(cv, x + w // 2, top, text, colour, size=size, font=FONT_TEXT, align="center")
    elif align == "right":
        draw_text(cv, x + w - 5, top, text, colour, size=size, font=FONT_TEXT, align="right")
    else:
        draw_text(cv, x + 5, top, text, colour, size=size, font=FONT_TEXT)


def slider_preview(cv, x, y, w, value, lo, hi, tick):
    travel = w - 29
    rng = hi - lo
    hline(cv, x + 4, x + w - 4, y + 6, (32, 32, 32))
    hline(cv, x + 4, x + w - 4, y + 7, (32, 32, 32))
    t = lo
    ticks = []
    while t <= hi:
        ticks.append(t)
        t += tick
    ticks.append(hi)
    for t in ticks:
        q = ((t - lo) * travel + rng // 2) // rng
        major = t in (lo, hi, 0)
        vline(cv, x + q + 12, y + 20 - (10 if major else 8), y + 16, (80, 80, 80) if major else (136, 136, 136))
    p = ((value - lo) * travel + rng // 2) // rng
    composite(cv, IMAGES[119], x + p, y)


def preview(skin, lit_level=-120):
    cv = Canvas(SKIN_W, WINDOW_H, (0, 0, 0), 1.0)
    for y in range(WINDOW_H):
        for x in range(SKIN_W):
            cv.rgb[y][x] = list(skin.rgb[y][x])
    faces = {"button": (124, 120), "menubutton": (124, 120), "setup": (122, 123),
             "arrow": (125, 121), "small": (130, 134), "smallglyph": (130, 134),
             "link": (135, 137), "box": (118, None), "widebox": (138, None)}
    for item in LAYOUT:
        kind, x, y, w, h = item[:5]
        if kind == "slider":
            slider_preview(cv, x, y, w, *item[5:])
            continue
        up, down = faces[kind]
        latched = item[5] in ("Bypass", "Link")
        composite(cv, IMAGES[up], x, y, tint=latched)
        text = item[5]
        if kind in ("box", "widebox"):
            draw_caption(cv, x + 1, y + 1, w, h, text, "right", (197, 199, 203))
            draw_caption(cv, x, y, w, h, text, "right", (64, 65, 69))
        elif kind in ("menubutton", "arrow", "smallglyph"):
            draw_caption(cv, x, y, w, h, text, "left")
            if kind != "smallglyph":
                e, b = x + w - 2 - 7, y + 2 + 1 + 8
                for i in range(4):
                    hline(cv, e - i, e + i + 1, b - i, (64, 64, 64))
            else:
                gx, gy = x + w - 2 - 8, y + 2 + 1 + 1
                for j, row in enumerate(GLYPH):
                    for i, ch in enumerate(row):
                        if ch == "#":
                            cv.blend(gx + i, gy + j, (64, 64, 64), 1)
        else:
            draw_caption(cv, x, y, w, h, text, "center")
    for (mx, my), level in zip(METERS, (lit_level, lit_level - 60)):
        composite(cv, IMAGES[129], mx, my)
        litc = METER_H - 4
        n = math.floor((level + 600) * litc / 600 + 0.5)
        g = max(0, litc - n)
        lit = IMAGES[128]
        for r in range(g + 2, litc + 2):
            for i in range(METER_W):
                cv.rgb[my + r][mx + i] = list(lit.rgb[r][i])
    for (lx, ly), img in zip(LAMPS, (LAMP_IMAGES[113], LAMP_IMAGES[111])):
        composite(cv, img, lx, ly)
    px, py, pw, ph = PEAK_TEXT
    draw_text(cv, px + pw // 2, py - 1, "-6.0     -12.0", (0, 0, 0), size=8, font=FONT_TEXT,
              align="center")
    return cv


def write_png(cv, path):
    header = b"P6 %d %d 255\n" % (cv.w, cv.h)
    data = bytearray(header)
    for y in range(cv.h):
        for x in range(cv.w):
            data += bytes(cv.pixel(x, y))
    subprocess.run(["convert", "ppm:-", path], input=bytes(data), check=True)


IMAGES = {}
LAMP_IMAGES = {}


def main():
    os.makedirs(OUT, exist_ok=True)
    window = build_skin()
    skin = crop_rows(window, 0, SKIN_H)
    IMAGES[118] = value_face(40, 21)
    IMAGES[138] = value_face(44, 21)
    IMAGES[119] = slider_thumb()
    IMAGES[124] = button_face(76, 21, False)
    IMAGES[120] = button_face(76, 21, True)
    IMAGES[122] = button_face(61, 21, False, round_right=False)
    IMAGES[123] = button_face(61, 21, True, round_right=False)
    IMAGES[125] = button_face(15, 21, False, round_left=False, face_left=1)
    IMAGES[121] = button_face(15, 21, True, round_left=False, face_left=1)
    IMAGES[130] = button_face(40, 21, False)
    IMAGES[134] = button_face(40, 21, True)
    IMAGES[135] = button_face(50, 21, False)
    IMAGES[137] = button_face(50, 21, True)
    IMAGES[128] = meter_image(True)
    IMAGES[129] = meter_image(False)
    for lid, state in ((111, "off"), (112, "dim"), (113, "bright")):
        lx, ly = LAMPS[0]
        LAMP_IMAGES[lid] = lamp(state, skin.pixel(lx + 6, ly + 4))

    write("skin.bmp", bmp24(skin))
    write("skin_band.bmp", bmp24(crop_rows(window, SKIN_H, WINDOW_H)))
    for lid, name in ((111, "lamp_off"), (112, "lamp_dim"), (113, "lamp_bright")):
        write(name + ".bmp", bmp24(LAMP_IMAGES[lid]))
    glyph = [[13 if ch == "." else 8 for ch in row] for row in GLYPH]  # magenta / dark grey
    glyph_palette = list(VGA)
    glyph_palette[8] = (64, 64, 64)
    write("cycle_glyph.bmp", bmp4(7, 11, glyph, glyph_palette))
    for iid, img in IMAGES.items():
        write("image_%d.raw" % iid, raw_image(img))
    for icon_id, rows in ICONS.items():
        write("icon_%d.ico" % icon_id, ico16(rows))

    os.makedirs(os.path.join(ROOT, "build"), exist_ok=True)
    write_png(preview(window), os.path.join(ROOT, "build", "artwork-preview.png"))
    print("artwork written to", OUT)


if __name__ == "__main__":
    main()
