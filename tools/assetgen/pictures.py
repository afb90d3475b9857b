"""Every picture of the game, by name. Each maker draws into a context of the
size the size table gives; generate.py looks the maker up here."""
import math
import random

import cairo

import animals
import languages
import instruments as ins
from draw import (INK, WHITE, RED, ORANGE, YELLOW, GREEN, TEAL, BLUE, PURPLE, PINK, BROWN, WOOD,
                  GOLD, GREY, RAINBOW, canvas, rgb, rrect, ellipse, paint, button, round_button,
                  text, note_icon, speaker_icon, star_path, heart_path, lighter, darker, mix,
                  stroke_ink, sparkle_glint, ribbon)
from notes import GUITAR, GUITAR_ORDER, PIANO, XYLOPHONE, solfege

MAKERS = {}
LANGUAGE = "en"  # the language a picture's words are drawn in (set by make)


def tr(english):
    """The word as the picture being drawn shows it."""
    return languages.word(LANGUAGE, english)


def maker(*names):
    def wrap(fn):
        for n in names:
            MAKERS[n] = fn
        return fn
    return wrap


# --- backgrounds -----------------------------------------------------------------

def vgrad(ctx, w, h, top, bottom, y0=0, y1=None):
    g = cairo.LinearGradient(0, y0, 0, h if y1 is None else y1)
    g.add_color_stop_rgb(0, *top)
    g.add_color_stop_rgb(1, *bottom)
    ctx.rectangle(0, y0, w, (h if y1 is None else y1) - y0)
    ctx.set_source(g)
    ctx.fill()


def cloud(ctx, cx, cy, s, alpha=1.0):
    ctx.new_path()
    for dx, dy, r in ((-0.5, 0.1, 0.35), (-0.15, -0.15, 0.45), (0.3, -0.05, 0.4), (0.6, 0.15, 0.28), (0.05, 0.2, 0.4)):
        ellipse(ctx, cx + dx * s, cy + dy * s, r * s, r * s)
    rgb(ctx, WHITE, alpha)
    ctx.fill()


def confetti(ctx, w, h, seed, n=40, alpha=0.35, colours=RAINBOW, size=(6, 14), area=None):
    rnd = random.Random(seed)
    x0, y0, x1, y1 = area or (0, 0, w, h)
    for _ in range(n):
        x, y = rnd.uniform(x0, x1), rnd.uniform(y0, y1)
        c = rnd.choice(colours)
        k = rnd.random()
        s = rnd.uniform(*size)
        if k < 0.4:
            ellipse(ctx, x, y, s / 2, s / 2)
        elif k < 0.7:
            star_path(ctx, x, y, s * 0.7, s * 0.3, 5, rnd.uniform(0, 6.28))
        else:
            note_icon(ctx, x, y, s * 2.2, lighter(c, 0.3), double=rnd.random() < 0.5, line=0)
            continue
        rgb(ctx, c, alpha)
        ctx.fill()


def floor(ctx, w, h, y, colour):
    vgrad(ctx, w, h, lighter(colour, 0.15), darker(colour, 0.12), y, h)
    rgb(ctx, darker(colour, 0.25))
    ctx.set_line_width(3)
    for k in range(1, 8):
        yy = y + (h - y) * (k / 8.0) ** 1.4
        ctx.move_to(0, yy)
        ctx.line_to(w, yy)
    ctx.stroke()
    ctx.rectangle(0, y - 6, w, 10)
    rgb(ctx, darker(colour, 0.35))
    ctx.fill()


def spotlight(ctx, cx, top, bottom_y, spread, alpha=0.18):
    ctx.new_path()
    ctx.move_to(cx - 30, top)
    ctx.line_to(cx + 30, top)
    ctx.line_to(cx + spread, bottom_y)
    ctx.line_to(cx - spread, bottom_y)
    ctx.close_path()
    g = cairo.LinearGradient(0, top, 0, bottom_y)
    g.add_color_stop_rgba(0, 1, 1, 0.9, alpha)
    g.add_color_stop_rgba(1, 1, 1, 0.9, 0.0)
    ctx.set_source(g)
    ctx.fill()


def side_drapes(ctx, w, h, colour=RED):
    for side in (0, 1):
        x0 = 0 if side == 0 else w - 70
        for k in range(3):
            ctx.rectangle(x0 + k * 24, 0, 24, h)
            rgb(ctx, colour if k % 2 == 0 else darker(colour, 0.15))
            ctx.fill()
    ctx.rectangle(0, 0, w, 34)
    rgb(ctx, darker(colour, 0.1))
    ctx.fill()
    for k in range(0, w, 64):
        ctx.new_path()
        ctx.arc(k + 32, 34, 32, 0, math.pi)
        rgb(ctx, colour)
        ctx.fill()


def hills(ctx, w, h, y, colours):
    for i, c in enumerate(colours):
        ctx.new_path()
        base = y + i * 40
        ctx.move_to(0, h)
        ctx.line_to(0, base)
        for x in range(0, w + 1, 8):
            ctx.line_to(x, base - 30 * math.sin(x / (170.0 + i * 60) + i * 1.7))
        ctx.line_to(w, h)
        ctx.close_path()
        rgb(ctx, c)
        ctx.fill()


def flowers(ctx, w, h, y0, seed, n=18):
    rnd = random.Random(seed)
    for _ in range(n):
        x, y = rnd.uniform(10, w - 10), rnd.uniform(y0, h - 10)
        c = rnd.choice([RED, YELLOW, PINK, WHITE, PURPLE])
        r = rnd.uniform(5, 9)
        for k in range(5):
            a = k * 2 * math.pi / 5
            ellipse(ctx, x + math.cos(a) * r, y + math.sin(a) * r, r * 0.7, r * 0.7)
        rgb(ctx, c, 0.9)
        ctx.fill()
        ellipse(ctx, x, y, r * 0.5, r * 0.5)
        rgb(ctx, YELLOW if c != YELLOW else ORANGE)
        ctx.fill()


@maker("loading_LandScape_background.png")
def loading_bg(ctx, w, h):
    vgrad(ctx, w, h, (0.55, 0.8, 1.0), (0.86, 0.95, 1.0))
    for cx, cy, s in ((150, 120, 90), (820, 90, 70), (520, 640, 110), (90, 560, 60), (930, 520, 80)):
        cloud(ctx, cx, cy, s, 0.9)
    confetti(ctx, w, h, 11, 26, 0.35)


@maker("MainScreen_Bg.png")
def main_bg(ctx, w, h):
    vgrad(ctx, w, h, (0.5, 0.78, 1.0), (0.85, 0.95, 1.0), 0, 430)
    ellipse(ctx, 900, 120, 70, 70)
    rgb(ctx, (1.0, 0.9, 0.4))
    ctx.fill()
    for cx, cy, s in ((120, 90, 70), (420, 60, 55), (660, 130, 60)):
        cloud(ctx, cx, cy, s, 0.95)
    hills(ctx, w, h, 380, [(0.55, 0.85, 0.4), (0.45, 0.78, 0.33), (0.38, 0.7, 0.28)])
    flowers(ctx, w, h, 470, 5, 30)


@maker("LevelScreenBg.png")
def level_bg(ctx, w, h):
    vgrad(ctx, w, h, (1.0, 0.86, 0.93), (0.86, 0.82, 1.0))
    confetti(ctx, w, h, 21, 60, 0.3)


def activity_wall(ctx, w, h, top, bottom, seed, floor_colour=None, floor_y=560, drapes=None):
    vgrad(ctx, w, h, top, bottom)
    confetti(ctx, w, h, seed, 30, 0.22, area=(0, 0, w, floor_y if floor_colour else h))
    if floor_colour:
        floor(ctx, w, h, floor_y, floor_colour)
    if drapes:
        side_drapes(ctx, w, h, drapes)


@maker("PianoView_Bg.png")
def piano_bg(ctx, w, h):
    activity_wall(ctx, w, h, (1.0, 0.93, 0.7), (1.0, 0.84, 0.6), 31, (0.85, 0.6, 0.38), 600)


@maker("Xylophone_Bg.png")
def xylophone_bg(ctx, w, h):
    activity_wall(ctx, w, h, (0.8, 0.96, 0.78), (0.62, 0.88, 0.62), 32, (0.5, 0.75, 0.4), 640)


@maker("BandView_Bg.png")
def band_bg(ctx, w, h):
    vgrad(ctx, w, h, (0.45, 0.3, 0.62), (0.3, 0.2, 0.45))
    confetti(ctx, w, h, 33, 30, 0.25, colours=[YELLOW, PINK, WHITE], area=(0, 0, w, 420))
    floor(ctx, w, h, 420, (0.82, 0.56, 0.34))
    for cx in (250, 512, 780):
        spotlight(ctx, cx, 0, h, 240, 0.14)
    side_drapes(ctx, w, h, RED)


@maker("GuitarView_Bg.png")
def guitar_bg(ctx, w, h):
    activity_wall(ctx, w, h, (1.0, 0.88, 0.78), (1.0, 0.76, 0.64), 34)


@maker("AlphabetView_Bg.png")
def alphabet_bg(ctx, w, h):
    vgrad(ctx, w, h, (0.8, 0.92, 1.0), (0.68, 0.84, 1.0))
    confetti(ctx, w, h, 35, 40, 0.2)
    # soft rounded board behind the grids
    rrect(ctx, 40, 150, w - 80, h - 180, 40)
    rgb(ctx, WHITE, 0.35)
    ctx.fill()


@maker("AnimalInstrumentView_Bg.png")
def animal_instrument_bg(ctx, w, h):
    vgrad(ctx, w, h, (0.55, 0.82, 1.0), (0.88, 0.96, 1.0), 0, 400)
    for cx, cy, s in ((160, 140, 60), (470, 100, 50), (800, 150, 55)):
        cloud(ctx, cx, cy, s, 0.95)
    hills(ctx, w, h, 360, [(0.55, 0.85, 0.4), (0.47, 0.8, 0.35)])
    flowers(ctx, w, h, 420, 9, 30)


# What still answers a tap while the animal band's veil is up, as that screen lays it out (design
# units, y up: centre and size): the Back button, the switcher bar and the nine animals at home.
# The veil leaves them undimmed, so it darkens only what a tap there does nothing to.
def _veil_holes():
    import sizes
    aw, ah = sizes.SIZES["AnimalInstrument_1.png"]
    return ([(70, 702) + sizes.SIZES["Back.png"]] +
            [(x, 691) + sizes.SIZES["LevelsBtn1.png"] for x in (571, 696, 817, 942)] +
            [(x, y, aw, ah) for x, y in ((139, 354), (311, 423), (545, 446), (705, 426),
                                         (924, 353), (228, 185), (447, 220), (723, 209),
                                         (904, 169))])


@maker("black.png")
def veil(ctx, w, h):
    ctx.rectangle(0, 0, w, h)
    rgb(ctx, (0.04, 0.03, 0.08), 0.6)
    ctx.fill()
    for cx, cy, bw, bh in _veil_holes():
        x, y = cx - bw / 2, h - cy - bh / 2
        ctx.save()
        ctx.set_operator(cairo.OPERATOR_CLEAR)
        rrect(ctx, x, y, bw, bh, 26)
        ctx.fill()
        ctx.restore()
        # a soft rim, so the hole reads as light falling on what can be tapped
        rrect(ctx, x - 3, y - 3, bw + 6, bh + 6, 29)
        rgb(ctx, (0.04, 0.03, 0.08), 0.25)
        ctx.set_line_width(6)
        ctx.stroke()


@maker("Curtain_1.png", "Curtain_2.png")
def curtain(ctx, w, h, name):
    left = name == "Curtain_1.png"
    red = (0.82, 0.12, 0.2)
    folds = 7
    g = cairo.LinearGradient(0, 0, w, 0)
    for k in range(folds * 4 + 1):
        t = k / (folds * 4.0)
        shade = 0.5 + 0.5 * math.cos(t * folds * 2 * math.pi)
        g.add_color_stop_rgb(t, *mix(darker(red, 0.35), lighter(red, 0.12), shade))
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(g)
    ctx.fill()
    # valance across the top and a golden fringe at the bottom and the inner edge
    for k in range(0, w + 60, 60):
        ctx.new_path()
        ctx.arc(k + 30, 52, 30, 0, math.pi)
        ctx.rectangle(k, 0, 60, 52)
        rgb(ctx, darker(red, 0.15))
        ctx.fill()
    ctx.rectangle(0, 0, w, 12)
    rgb(ctx, GOLD)
    ctx.fill()
    ctx.rectangle(0, h - 28, w, 28)
    rgb(ctx, GOLD)
    ctx.fill()
    for k in range(0, w, 14):
        ctx.rectangle(k + 3, h - 28, 6, 28)
        rgb(ctx, darker(GOLD, 0.2))
        ctx.fill()
    ex = w - 16 if left else 0
    ctx.rectangle(ex, 0, 16, h)
    rgb(ctx, GOLD)
    ctx.fill()
    ctx.rectangle(ex + (0 if left else 12), 0, 4, h)
    rgb(ctx, darker(GOLD, 0.3))
    ctx.fill()


# --- loading screen ---------------------------------------------------------------

# Nothing on the loading screen answers a tap for its 6 s, so nothing there is drawn as a
# button: a glossy plate with a lip round the name was the biggest button of the game. The name
# is a cloth banner as on the main screen, and the banner, the caption and the dots are edged
# in deeper shades of their own colours, not in ink.
@maker("Loading_Landscape_Title.png")
def loading_title(ctx, w, h):
    edge = scenery_edge(PURPLE)
    # the band's tails end 20 px over the caption under it
    cx, cy = ribbon(ctx, 14, 40, w - 28, h - 90, PURPLE, line=5, outline=edge)
    text(ctx, "Tiny Stage", cx, cy, 100, fill=YELLOW, outline=edge, line=8, max_w=w - 206)
    for x, y, s, c, double in ((46, 46, 66, PINK, True), (w - 40, h - 66, 54, TEAL, False)):
        c = mix(c, WHITE, 0.12)
        note_icon(ctx, x, y, s, c, double=double, line=s * 0.035, outline=scenery_edge(c))
    star_path(ctx, w - 48, 40, 32, 14)
    paint(ctx, YELLOW, 3, outline=scenery_edge(GOLD))


@maker("Loading_loading.png")
def loading_caption(ctx, w, h):
    text(ctx, tr("Loading"), w / 2, h / 2, 62, fill=WHITE, outline=scenery_edge(BLUE), line=6,
         max_w=w - 12)


@maker("Loading_dot_animation.png")
def loading_dot(ctx, w, h):
    ellipse(ctx, w / 2, h / 2, w / 2 - 2, h / 2 - 2)
    paint(ctx, ORANGE, 2, outline=darker(ORANGE, 0.3))


# --- main screen --------------------------------------------------------------------

# The title and the dancing animals are the scene the three buttons stand in, and nothing
# answers a tap on them: they carry none of what marks a button here (the dark ink outline, a
# plate, a lip, gloss). Each shape is edged in a deeper shade of its own colour instead, the
# colours are a little washed, and the animals stand in the meadow's grass or sit on a cloud.
def scenery_edge(colour):
    return darker(colour, 0.45)


@maker("MainScreen_Title_1.png")
def main_title(ctx, w, h):
    cx, cy = ribbon(ctx, 6, 10, w - 12, h - 16, PURPLE, line=4, outline=scenery_edge(PURPLE))
    text(ctx, "Tiny Stage", cx, cy, 46, fill=YELLOW, outline=scenery_edge(PURPLE), line=4.6,
         max_w=w - 110)


@maker("MainScreen_Title_2.png", "MainScreen_Title_3.png", "MainScreen_Title_4.png", "MainScreen_Title_5.png")
def main_badge(ctx, w, h, name):
    """A bare coloured note with a twinkle, part of the title: no button's disc, lip, gloss or
    ink outline."""
    i = int(name.split("_")[2].split(".")[0])
    col = mix([RED, ORANGE, GREEN, BLUE][i - 2], WHITE, 0.12)
    note_icon(ctx, w / 2 + 2, h / 2 + 2, w * 0.86, col, double=i % 2 == 1, line=w * 0.022,
              outline=scenery_edge(col))
    for x, y, r in ((w * 0.16, h * 0.2, 9), (w * 0.86, h * 0.84, 7)):
        sparkle_glint(ctx, x, y, r, lighter(YELLOW, 0.2), 0.9)


# The meadow's green where the animals stand, and the animals the screen sets above the hills.
MEADOW_GRASS = (0.4, 0.73, 0.3)
SKY_ANIMALS = {"lion", "elephant", "pig", "frog"}


def grass_tuft(ctx, cx, y, half, seed):
    rnd = random.Random(seed)
    ctx.new_path()
    n = 9
    for k in range(n):
        x = cx - half + 2 * half * (k + 0.5) / n + rnd.uniform(-2, 2)
        tall = half * rnd.uniform(0.2, 0.34)
        lean = rnd.uniform(-0.35, 0.35) * tall
        ctx.move_to(x - half * 0.09, y)
        ctx.curve_to(x - half * 0.04, y - tall * 0.5, x + lean * 0.6, y - tall * 0.8, x + lean, y - tall)
        ctx.curve_to(x + lean * 0.5, y - tall * 0.6, x + half * 0.06, y - tall * 0.3, x + half * 0.09, y)
        ctx.close_path()
    ellipse(ctx, cx, y, half, half * 0.1)
    rgb(ctx, MEADOW_GRASS)
    ctx.fill()


def menu_animal(ctx, w, h, kind, frame):
    r = w * 0.25
    cx, cy = w / 2, h * 0.34
    bob = 0 if frame == 1 else -h * 0.035
    with animals.scenery():
        animals.body(ctx, cx, cy + bob * 0.3, r, kind)
        animals.face(ctx, cx, cy + bob, r, kind, mood="happy" if frame == 1 else "joy",
                     tilt=0 if frame == 1 else 0.12)
    feet = cy + r * 2.1 + r * 0.12
    if kind in SKY_ANIMALS:  # a flattened cloud, its bottom just inside the picture
        s = r * 1.2
        ctx.save()
        ctx.translate(cx + r * 0.05, h - s * 0.36 - 1.5)
        ctx.scale(1, 0.6)
        cloud(ctx, 0, 0, s, 0.97)
        ctx.restore()
    else:
        grass_tuft(ctx, cx, feet + r * 0.08, r * 1.0, len(kind))
    if frame == 2:
        col = mix(PINK, WHITE, 0.12)
        note_icon(ctx, w * 0.86, h * 0.14, w * 0.24, col, line=w * 0.24 * 0.035,
                  outline=scenery_edge(col))


for _i, _kind in enumerate(animals.MENU_ANIMALS, 1):
    for _f in (1, 2):
        MAKERS["MainScreen_Animal_%d_%d.png" % (_i, _f)] = (
            lambda ctx, w, h, k=_kind, f=_f: menu_animal(ctx, w, h, k, f))


@maker("MainScreen_PlayBtn.png")
def play_button(ctx, w, h):
    """The one button that spins a full turn: round, centred and lit from the front (light
    from the middle, a ring at the rim), so no angle shows a lip or a straight cut, and the
    triangle's centre is the picture's centre, so it turns in place."""
    cx, cy, r = w / 2, h / 2, w / 2 - 6
    lw = 7
    ellipse(ctx, cx, cy, r - lw / 2, r - lw / 2)
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, r)
    g.add_color_stop_rgb(0.0, *lighter(GREEN, 0.35))
    g.add_color_stop_rgb(0.7, *GREEN)
    g.add_color_stop_rgb(1.0, *darker(GREEN, 0.18))
    ctx.set_source(g)
    ctx.fill()
    ellipse(ctx, cx, cy, r * 0.84, r * 0.84)
    rgb(ctx, WHITE, 0.35)
    ctx.set_line_width(r * 0.06)
    ctx.stroke()
    ellipse(ctx, cx, cy, r - lw / 2, r - lw / 2)
    rgb(ctx, INK)
    ctx.set_line_width(lw)
    ctx.stroke()
    tr = r * 0.46  # the triangle's corners lie on this circle round the centre
    ctx.new_path()
    for k in range(3):
        a = k * 2 * math.pi / 3
        (ctx.move_to if k == 0 else ctx.line_to)(cx + tr * math.cos(a), cy + tr * math.sin(a))
    ctx.close_path()
    paint(ctx, WHITE, lw)


def four_squares(ctx, cx, cy, s):
    for k, c in enumerate((RED, YELLOW, BLUE, GREEN)):
        x = cx - s / 2 + (k % 2) * s * 0.55
        y = cy - s / 2 + (k // 2) * s * 0.55
        rrect(ctx, x, y, s * 0.45, s * 0.45, s * 0.12)
        paint(ctx, c, max(3, s * 0.06))


@maker("more-apps.png")
def more_apps(ctx, w, h):
    button(ctx, 5, 5, w - 10, h - 10, WHITE, r=26)
    four_squares(ctx, w / 2, h / 2 - 3, w * 0.56)


@maker("videoBtn.png")
def video_button(ctx, w, h):
    button(ctx, 5, 5, w - 10, h - 10, RED, r=26)
    rrect(ctx, w * 0.2, h * 0.26, w * 0.6, h * 0.42, 10)
    paint(ctx, WHITE, 5)
    ctx.new_path()
    ctx.move_to(w * 0.43, h * 0.35)
    ctx.line_to(w * 0.6, h * 0.47)
    ctx.line_to(w * 0.43, h * 0.59)
    ctx.close_path()
    paint(ctx, RED, 3)


# --- level selection -------------------------------------------------------------------

LEVEL_TILES = {1: ("Piano", RED), 2: ("Band", PURPLE), 3: ("Xylophone", GREEN), 4: ("Guitar", ORANGE),
               5: ("Animal Band", TEAL), 6: ("Animal Sounds", PINK), 7: ("Numbers", BLUE), 8: ("Letters", YELLOW)}


def level_picture(ctx, n, cx, cy, s):
    """The picture of activity n inside a box of about s pixels."""
    if n == 1:
        ins.keyboard(ctx, cx, cy, s * 1.3, s * 0.7, RED)
    elif n == 2:
        ins.drum_shell(ctx, cx - s * 0.1, cy + s * 0.05, s * 0.8, s * 0.66, BLUE)
        ins.drumstick(ctx, cx + s * 0.55, cy - s * 0.4, cx + s * 0.05, cy - s * 0.12, s)
        ins.cymbal(ctx, cx + s * 0.5, cy + s * 0.12, s * 0.5, s * 0.5)
    elif n == 3:
        ins.xylophone(ctx, cx, cy, s * 1.3, s * 0.8)
    elif n == 4:
        ins.guitar(ctx, cx, cy, s * 1.35, -0.45)
    elif n == 5:
        animals.face(ctx, cx - s * 0.35, cy, s * 0.32, "bear")
        ins.trumpet(ctx, cx + s * 0.35, cy + s * 0.1, s * 0.7)
    elif n == 6:
        animals.face(ctx, cx - s * 0.38, cy + s * 0.04, s * 0.3, "cow")
        animals.face(ctx, cx + s * 0.38, cy + s * 0.04, s * 0.3, "duck")
    elif n == 7:
        for k, (d, c) in enumerate((("1", RED), ("2", GREEN), ("3", BLUE))):
            text(ctx, d, cx + (k - 1) * s * 0.42, cy + (k % 2) * s * 0.08, s * 0.6, fill=c, line=s * 0.05)
    elif n == 8:
        for k, (d, c) in enumerate((("A", RED), ("B", ORANGE), ("C", PURPLE))):
            text(ctx, d, cx + (k - 1) * s * 0.42, cy + (k % 2) * s * 0.08, s * 0.6, fill=c, line=s * 0.05)


@maker(*["Level_%d.png" % n for n in range(1, 9)])
def level_tile(ctx, w, h, name):
    n = int(name[6:-4])
    label, col = LEVEL_TILES[n]
    button(ctx, 6, 6, w - 12, h - 12, col, r=34)
    rrect(ctx, 22, 20, w - 44, h - 84, 24)
    paint(ctx, (1.0, 0.98, 0.92), 5)
    ctx.save()
    rrect(ctx, 24, 22, w - 48, h - 88, 22)
    ctx.clip()
    level_picture(ctx, n, w / 2, 20 + (h - 84) / 2, (h - 84) * 0.95)
    ctx.restore()
    # the label's outline stays well inside the tile's border, long names included
    text(ctx, tr(label), w / 2, h - 40, 36, fill=WHITE, line=4.5, max_w=w - 72)


# The title, the little animals and the notes round the tiles are scenery as on the main screen
# (nothing answers them), and "Let's play!" beside the tiles reads as one more thing to press if
# it is edged like them: all drawn with the main screen's scenery edges.
@maker("Level_Title.png")
def level_title(ctx, w, h):
    cx, cy = ribbon(ctx, 6, 14, w - 12, h - 22, ORANGE, line=5, outline=scenery_edge(ORANGE))
    text(ctx, tr("Let's play!"), cx, cy, 62, fill=WHITE, outline=scenery_edge(ORANGE), line=5,
         max_w=w - 200)


@maker(*["Level_Animal_%d.png" % n for n in range(1, 5)])
def level_animal(ctx, w, h, name):
    # a little small for its box: the boxes reach over the tiles' edges, and a face drawn there
    # would be a decoration that a tap passes through to the tile under it
    kind = animals.LEVEL_ANIMALS[int(name[13:-4]) - 1]
    with animals.scenery():
        animals.face(ctx, w / 2, h * 0.54, w * 0.28, kind)


@maker(*["Level_Music_Notes_%d.png" % n for n in range(1, 6)])
def level_note(ctx, w, h, name):
    n = int(name[18:-4])
    # small inside its box, so that it stays off the tiles it sits between (see level_animal)
    col = mix(RAINBOW[n % len(RAINBOW)], WHITE, 0.12)
    s = min(w, h) * 0.8
    note_icon(ctx, w / 2, h / 2, s, col, double=n % 2 == 0, line=s * 0.035, outline=scenery_edge(col))


def arrow(ctx, cx, cy, s, direction, colour=WHITE):
    ctx.save()
    ctx.translate(cx, cy)
    if direction < 0:
        ctx.scale(-1, 1)
    ctx.new_path()
    ctx.move_to(-s * 0.4, -s * 0.14)
    ctx.line_to(s * 0.02, -s * 0.14)
    ctx.line_to(s * 0.02, -s * 0.38)
    ctx.line_to(s * 0.45, 0)
    ctx.line_to(s * 0.02, s * 0.38)
    ctx.line_to(s * 0.02, s * 0.14)
    ctx.line_to(-s * 0.4, s * 0.14)
    ctx.close_path()
    ctx.restore()
    paint(ctx, colour, max(3, s * 0.08))


@maker("Level_NextButton.png", "Level_PrevButton.png")
def page_button(ctx, w, h, name):
    button(ctx, 5, 5, w - 10, h - 10, BLUE, r=30)
    arrow(ctx, w / 2, h / 2 - 4, w * 0.72, 1 if "Next" in name else -1)


# --- settings -------------------------------------------------------------------------------

def gear(ctx, cx, cy, r, colour):
    ctx.new_path()
    teeth = 8
    for k in range(teeth * 2):
        a0 = k * math.pi / teeth
        rr = r if k % 2 == 0 else r * 0.78
        ctx.arc(cx, cy, rr, a0 - 0.001, a0 + math.pi / teeth)
    ctx.close_path()
    paint(ctx, colour, max(3, r * 0.12))
    ellipse(ctx, cx, cy, r * 0.35, r * 0.35)
    paint(ctx, INK)


def house(ctx, cx, cy, s):
    lw = max(3, s * 0.08)
    ctx.new_path()
    ctx.move_to(cx - s * 0.45, cy - s * 0.02)
    ctx.line_to(cx, cy - s * 0.45)
    ctx.line_to(cx + s * 0.45, cy - s * 0.02)
    ctx.close_path()
    paint(ctx, RED, lw)
    ctx.rectangle(cx - s * 0.3, cy - s * 0.05, s * 0.6, s * 0.45)
    paint(ctx, WHITE, lw)
    rrect(ctx, cx - s * 0.09, cy + s * 0.12, s * 0.18, s * 0.28, s * 0.05)
    paint(ctx, BROWN, lw * 0.7)


@maker(*["Setting_%d.png" % n for n in range(1, 6)])
def setting_button(ctx, w, h, name):
    n = int(name[8:-4])
    col = [PURPLE, GREEN, ORANGE, WHITE, BLUE][n - 1]
    round_button(ctx, w / 2, h / 2, w / 2 - 4, col, 5)
    cx, cy, s = w / 2, h / 2 - 2, w * 0.62
    if n == 1:
        gear(ctx, cx, cy, s * 0.48, WHITE)
    elif n == 2:
        house(ctx, cx, cy, s)
    elif n == 3:  # levels: steps up to a star
        for k in range(3):
            ctx.rectangle(cx - s * 0.45 + k * s * 0.3, cy + s * 0.35 - (k + 1) * s * 0.2, s * 0.3, (k + 1) * s * 0.2)
            paint(ctx, WHITE, 3)
        star_path(ctx, cx + s * 0.3, cy - s * 0.28, s * 0.2, s * 0.09)
        paint(ctx, YELLOW, 3)
    elif n == 4:
        four_squares(ctx, cx, cy, s * 0.85)
    else:
        note_icon(ctx, cx, cy, s, WHITE, double=True)


# --- activity frame ----------------------------------------------------------------------------

@maker("Back.png")
def back_button(ctx, w, h):
    round_button(ctx, w / 2, h / 2, w / 2 - 5, ORANGE, 6)
    arrow(ctx, w / 2, h / 2 - 3, w * 0.62, -1)


@maker(*["InstrumentLevelBtn%d.png" % n for n in range(1, 5)])
def instrument_switch(ctx, w, h, name):
    n = int(name[18:-4])
    col = [RED, GREEN, PURPLE, ORANGE][n - 1]
    button(ctx, 5, 5, w - 10, h - 10, col, r=28)
    rrect(ctx, 16, 15, w - 32, h - 40, 18)
    paint(ctx, (1.0, 0.98, 0.92), 4)
    cx, cy, s = w / 2, 15 + (h - 40) / 2, w - 36
    if n == 1:
        ins.keyboard(ctx, cx, cy, s, s * 0.6, RED)
    elif n == 2:
        ins.xylophone(ctx, cx, cy, s * 0.95, s * 0.65)
    elif n == 3:
        ins.drum_shell(ctx, cx, cy + 2, s * 0.8, s * 0.66, BLUE)
    else:
        ins.guitar(ctx, cx, cy, s * 1.05, -0.6)


@maker(*["LevelsBtn%d.png" % n for n in range(1, 5)])
def learning_switch(ctx, w, h, name):
    n = int(name[9:-4])
    col = [BLUE, YELLOW, PINK, TEAL][n - 1]
    button(ctx, 5, 5, w - 10, h - 10, col, r=28)
    rrect(ctx, 16, 15, w - 32, h - 40, 18)
    paint(ctx, (1.0, 0.98, 0.92), 4)
    cx, cy, s = w / 2, 15 + (h - 40) / 2, h - 40
    if n == 1:
        text(ctx, "123", cx, cy, s * 0.62, fill=BLUE, line=3, max_w=w - 40)
    elif n == 2:
        text(ctx, "ABC", cx, cy, s * 0.62, fill=RED, line=3, max_w=w - 40)
    elif n == 3:
        animals.face(ctx, cx, cy + 3, s * 0.33, "cow")
    else:
        animals.face(ctx, cx - 6, cy + 2, s * 0.3, "bear")
        note_icon(ctx, cx + 26, cy - 8, s * 0.45, PINK)


# --- piano ---------------------------------------------------------------------------------------

PIANO_RED = (0.86, 0.2, 0.3)


@maker("PianoBack.png")
def piano_back(ctx, w, h):
    button(ctx, 6, 6, w - 12, h - 12, PIANO_RED, r=60, line=7, depth=18)
    rrect(ctx, 34, 60, w - 68, h - 110, 30)
    paint(ctx, darker(PIANO_RED, 0.45), 6)
    # brass studs set into the rail, not ink-edged knobs: gold pills with the buttons' outline
    # read as two pedals to press, and nothing answers there
    for x in (60, w - 60):
        ellipse(ctx, x, h - 30, 18, 8)
        paint(ctx, mix(GOLD, PIANO_RED, 0.25), 2, outline=darker(PIANO_RED, 0.25))


PIANO_FRONT_CENTRE_Y = 455  # where the piano screen puts the board (design units, y up)
PIANO_BOARD_BOTTOM_Y = 416  # the board's drawn lower edge: above the top of every key


@maker("PianoFront.png")
def piano_front(ctx, w, h):
    """The board that carries the song buttons and the sound toggle. Its box reaches down over
    the keys' row, but it is drawn only above the keys, so no key runs under it; and it carries
    no picture of its own that could pass for one more button."""
    board_h = (PIANO_FRONT_CENTRE_Y + h / 2) - PIANO_BOARD_BOTTOM_Y
    button(ctx, 6, 6, w - 12, board_h - 6, PIANO_RED, r=44, line=7, depth=12)
    rrect(ctx, 30, board_h - 36, w - 60, 12, 6)
    paint(ctx, GOLD, 4)



# One colour per note name on the piano, the xylophone and the guitar alike: the classroom
# scheme of coloured bells and tubes (C red, D orange, E yellow, F green, G teal, A purple,
# B pink), so a C is red on every instrument.
NOTE_COLOURS = {0: RED, 2: ORANGE, 4: YELLOW, 5: GREEN, 7: TEAL, 9: PURPLE, 11: PINK}


def note_colour(midi):
    return NOTE_COLOURS[midi % 12]


def piano_key(ctx, w, h, n, pressed):
    """A whole key, its top in sight under the board: it fills its box, so a tap anywhere on
    the box is a tap on the key a child sees."""
    col = note_colour(PIANO[n])
    if pressed:
        col = darker(col, 0.2)
    dy = 8 if pressed else 0
    if not pressed:
        rrect(ctx, 5, 16, w - 10, h - 20, 24)
        paint(ctx, darker(col, 0.3), 6)
    rrect(ctx, 5, 4 + dy, w - 10, h - 20, 24)
    paint(ctx, col, 6, shine=True)
    ctx.rectangle(14, 34 + dy, w - 28, 10)
    rgb(ctx, WHITE, 0.35)
    ctx.fill()
    ellipse(ctx, w / 2, h - 58 + dy, 30, 30)
    paint(ctx, WHITE, 5)
    text(ctx, tr(solfege(PIANO[n])), w / 2, h - 58 + dy, 30, fill=darker(col, 0.25), line=0,
         max_w=50)
    if pressed:
        for a in (-0.9, -0.3, 0.3):
            sparkle_glint(ctx, w / 2 + 42 * math.sin(a), h - 58 - 42 * math.cos(a), 9, YELLOW)


for _n in range(1, 9):
    MAKERS["PainioView_Key%d.png" % _n] = lambda ctx, w, h, n=_n: piano_key(ctx, w, h, n, False)
    MAKERS["PainioView_Key%d_2.png" % _n] = lambda ctx, w, h, n=_n: piano_key(ctx, w, h, n, True)


def sound_toggle(ctx, w, h, on, colour):
    """The music switch sits in the row of song buttons, so it must not look like one: a flat
    square plate (no disc, no gloss) with a coloured speaker, sounding or crossed out, and a
    switch under it that is lit or dark."""
    lw = 5
    rrect(ctx, lw / 2 + 1, lw / 2 + 1, w - lw - 2, h - lw - 2, w * 0.16)
    paint(ctx, (1.0, 0.98, 0.92), lw)
    speaker_icon(ctx, w * 0.47, h * 0.4, w * 0.66, on, colour if on else GREY)
    # the switch: a track with its knob at "on" (right, lit) or "off" (left, dark)
    tw, th = w * 0.5, h * 0.16
    tx, ty = (w - tw) / 2, h * 0.74
    rrect(ctx, tx, ty, tw, th, th / 2)
    paint(ctx, colour if on else GREY, 3)
    kx = tx + tw - th / 2 if on else tx + th / 2
    ellipse(ctx, kx, ty + th / 2, th * 0.62, th * 0.62)
    paint(ctx, WHITE, 3)


MAKERS["PainoView_Sound_on.png"] = lambda ctx, w, h: sound_toggle(ctx, w, h, True, TEAL)
MAKERS["PainoView_Sound_off.png"] = lambda ctx, w, h: sound_toggle(ctx, w, h, False, TEAL)
MAKERS["SoundOn.png"] = lambda ctx, w, h: sound_toggle(ctx, w, h, True, BLUE)
MAKERS["SoundOff.png"] = lambda ctx, w, h: sound_toggle(ctx, w, h, False, BLUE)


def song_button(ctx, w, h, n, colour):
    round_button(ctx, w / 2, h / 2, w / 2 - 4, colour, 5)
    note_icon(ctx, w / 2 - w * 0.08, h / 2 - 2, w * 0.56, WHITE, double=n % 2 == 0)
    ellipse(ctx, w * 0.74, h * 0.72, w * 0.16, w * 0.16)
    paint(ctx, WHITE, 3.5)
    text(ctx, str(n), w * 0.74, h * 0.72, w * 0.22, fill=INK, line=0)


SONG_COLOURS = [ORANGE, PURPLE, GREEN, BLUE, PINK, YELLOW]
for _n in range(1, 7):
    MAKERS["PainoView_BGmusicBtn%d.png" % _n] = (
        lambda ctx, w, h, n=_n: song_button(ctx, w, h, n, SONG_COLOURS[n - 1]))
for _n in range(1, 4):
    MAKERS["GuitarMusicBtn%d.png" % _n] = (
        lambda ctx, w, h, n=_n: song_button(ctx, w, h, n, [GREEN, PURPLE, PINK][n - 1]))


# --- xylophone -----------------------------------------------------------------------------------

XYLO_Y = {1: 368, 2: 363, 3: 363, 4: 364, 5: 362, 6: 362, 7: 364, 8: 368}  # bar centres on the stage
RAILS_Y = (473, 262)  # the two rails' heights on the stage (y up)


def xylo_bar(ctx, w, h, n, struck):
    col = note_colour(XYLOPHONE[n])
    if struck:
        col = lighter(col, 0.25)
        ellipse(ctx, w / 2, h / 2, w / 2, h / 2)
        rgb(ctx, YELLOW, 0.0)
        ctx.fill()
    inset = 6 if struck else 4
    rrect(ctx, inset + 4, inset + 8, w - 2 * inset - 8, h - 2 * inset - 8, 22)
    paint(ctx, darker(col, 0.3), 6)
    rrect(ctx, inset + 4, inset, w - 2 * inset - 8, h - 2 * inset - 8, 22)
    paint(ctx, col, 6, shine=True)
    rrect(ctx, inset + 16, inset + 12, 14, h - 2 * inset - 40, 7)
    rgb(ctx, WHITE, 0.4)
    ctx.fill()
    for rail in RAILS_Y:
        y = h / 2 - (rail - XYLO_Y[n])
        if 14 < y < h - 14:
            ellipse(ctx, w / 2, y, 9, 9)
            paint(ctx, (0.9, 0.9, 0.95), 4)
    # the note's name between the rails, as the piano's keys and the guitar's buttons name it
    y = h / 2 - (sum(RAILS_Y) / len(RAILS_Y) - XYLO_Y[n]) + (2 if struck else 0)
    ellipse(ctx, w / 2, y, 28, 28)
    paint(ctx, WHITE, 5)
    text(ctx, tr(solfege(XYLOPHONE[n])), w / 2, y, 28, fill=darker(col, 0.25), line=0, max_w=46)
    if struck:
        for a in (-0.6, 0.6):
            sparkle_glint(ctx, w / 2 + 30 * math.sin(a) * 1.2, 26, 12, WHITE)


for _n in range(1, 9):
    MAKERS["XView_Key%d.png" % _n] = lambda ctx, w, h, n=_n: xylo_bar(ctx, w, h, n, False)
    MAKERS["XView_Key%d_2.png" % _n] = lambda ctx, w, h, n=_n: xylo_bar(ctx, w, h, n, True)


@maker("XView_Stick1.png", "XView_Stick2.png")
def xylo_rail(ctx, w, h):
    rrect(ctx, 4, 4, w - 8, h - 8, (h - 8) / 2)
    paint(ctx, (0.62, 0.4, 0.22), 5, shine=True)
    for x in (30, w - 30):
        ellipse(ctx, x, h / 2, 7, 7)
        paint(ctx, GOLD, 3)


# --- guitar ----------------------------------------------------------------------------------------

# Where the screen lays the guitar's separate parts, in GuitarBig.png's own pixels (the picture
# is centred at (534, 320) on the stage, so x = stage x - 74 and y = 510 - stage y).
GUITAR_STRING_YS = (105, 155, 204, 257)  # the four string pictures, top to bottom
GUITAR_NUT_X = 446                       # the right edge of the nut picture
GUITAR_HEAD_X = 826


@maker("GuitarBig.png")
def guitar_big(ctx, w, h):
    body = (1.0, 0.6, 0.2)
    lw = 8
    # the head with its pegs
    rrect(ctx, 816, 112, 100, 152, 30)
    paint(ctx, (0.45, 0.26, 0.14), lw)
    # the body: two round bouts
    ctx.new_path()
    ellipse(ctx, 185, 190, 178, 178)
    ellipse(ctx, 420, 190, 140, 148)
    paint(ctx, body, lw)
    ellipse(ctx, 185, 190, 178 - lw / 2, 178 - lw / 2)
    ellipse(ctx, 420, 190, 140 - lw / 2, 148 - lw / 2)
    rgb(ctx, body)
    ctx.fill()
    ctx.new_path()
    ellipse(ctx, 185, 190, 150, 150)
    ellipse(ctx, 420, 190, 116, 124)
    rgb(ctx, lighter(body, 0.25))
    ctx.fill()
    ellipse(ctx, 330, 190, 62, 62)
    paint(ctx, (0.3, 0.18, 0.12), lw)
    ellipse(ctx, 330, 190, 74, 74)
    rgb(ctx, (0.62, 0.35, 0.15))
    ctx.set_line_width(6)
    ctx.stroke()
    # painted into the wood, not stuck on: ink-edged, these stars beside Mi and Fa read as little
    # buttons of their own, and a star on a button here marks the high Do
    for a, c in ((0.0, PINK), (2.1, YELLOW), (4.2, GREEN)):
        star_path(ctx, 120 + 40 * math.cos(a), 300 + 20 * math.sin(a), 16, 7)
        tint = mix(c, body, 0.45)
        paint(ctx, tint, 2, outline=darker(tint, 0.18))
    # the fingerboard runs from the nut over the upper bout to the head, wide enough at the nut
    # for the four strings the screen lays over the body, narrowing towards the head
    top0, bot0 = GUITAR_STRING_YS[0] - 18, GUITAR_STRING_YS[-1] + 18
    top1, bot1 = 136, 240
    x0, x1 = GUITAR_NUT_X - 4, GUITAR_HEAD_X
    ctx.new_path()
    ctx.move_to(x0, top0)
    ctx.line_to(x1, top1)
    ctx.line_to(x1, bot1)
    ctx.line_to(x0, bot0)
    ctx.close_path()
    paint(ctx, (0.55, 0.33, 0.18), lw)

    def across(x):  # the board's top and bottom edge at x
        t = (x - x0) / (x1 - x0)
        return top0 + (top1 - top0) * t, bot0 + (bot1 - bot0) * t

    x, gap = x1 - 58, 58.0
    while x > x0 + 24:  # frets, closer together towards the body
        y0, y1 = across(x)
        ctx.rectangle(x - 2.5, y0 + lw / 2, 5, y1 - y0 - lw)
        rgb(ctx, (0.85, 0.85, 0.88))
        ctx.fill()
        gap *= 0.9
        x -= gap
    # the strings go on from the nut to the pegs, closing up as the board narrows
    heads = [top1 + (bot1 - top1) * (k + 0.5) / 4 for k in range(4)]
    for y_nut, y_head in zip(GUITAR_STRING_YS, heads):
        ctx.new_path()
        ctx.move_to(x0 - 6, y_nut)
        ctx.line_to(x1 + 14, y_head)
        guitar_string_line(ctx)
    for k, y_head in enumerate(heads):
        ellipse(ctx, 866 + (22 if k % 2 else -8), y_head, 11, 10)
        paint(ctx, GOLD, 4)


def guitar_string_line(ctx):
    """A string as part of the guitar's drawing: a thin wire and its shadow, with none of the
    dark outline that every control of the game has, so that it does not pass for one (the note
    buttons play; the strings do not)."""
    ctx.save()
    ctx.translate(0, 1.5)
    rgb(ctx, (0.3, 0.18, 0.1), 0.35)
    ctx.set_line_width(2.5)
    ctx.stroke_preserve()
    ctx.restore()
    rgb(ctx, (0.96, 0.92, 0.8), 0.85)
    ctx.set_line_width(2.0)
    ctx.stroke()


@maker(*["Guitar_Wire%d.png" % n for n in range(1, 5)])
def guitar_string(ctx, w, h):
    ctx.new_path()
    ctx.move_to(1, h / 2 - 1)
    ctx.line_to(w - 1, h / 2 - 1)
    guitar_string_line(ctx)


@maker("Guitar_Wire5.png", "Guitar_Wire6.png")
def guitar_bridge(ctx, w, h, name):
    rrect(ctx, 3, 3, w - 6, h - 6, (w - 6) / 2)
    paint(ctx, (0.35, 0.2, 0.12) if name.endswith("5.png") else (0.98, 0.95, 0.85), 4)


# What each note button says; the file names keep their own spelling ("Sal" is the note Sol).
def guitar_note_button(ctx, w, h, label):
    col = note_colour(GUITAR[label])
    button(ctx, 5, 5, w - 10, h - 10, col, r=30)
    text(ctx, tr(solfege(GUITAR[label])), w / 2, h / 2 - 4, 40, fill=WHITE, line=4.5, max_w=w - 24)
    if label == "Do2":  # the high Do: a little star tells it apart
        star_path(ctx, w - 20, 20, 12, 5)
        paint(ctx, YELLOW, 3)


for _label in GUITAR_ORDER:
    MAKERS["%s.png" % _label] = lambda ctx, w, h, l=_label: guitar_note_button(ctx, w, h, l)


# --- band ------------------------------------------------------------------------------------------

@maker("Drum_1.png")
def drum1(ctx, w, h):
    ins.bass_drum(ctx, w / 2, h / 2 - 4, w - 10, h - 8)


@maker("Drum_2.png")
def drum2(ctx, w, h):
    ins.drum_shell(ctx, w / 2, h / 2 + 8, w - 40, h - 40, BLUE)
    ins.drumstick(ctx, 18, 14, w * 0.42, h * 0.3, w)
    ins.drumstick(ctx, w - 18, 14, w * 0.58, h * 0.3, w)


@maker("Drum_3.png")
def drum3(ctx, w, h):
    ins.drum_shell(ctx, w / 2, h / 2, w - 50, h - 14, GREEN)


@maker("Drum_4.png")
def drum4(ctx, w, h):
    ins.bongos(ctx, w / 2, h / 2, w - 10, h - 30)


@maker("Drum_5.png")
def drum5(ctx, w, h):
    ins.conga(ctx, w / 2, h / 2, w - 20, h - 10)


@maker("Drum_6.png")
def drum6(ctx, w, h):
    ins.timpani(ctx, w / 2, h / 2, w - 10, h - 10)


@maker("Bazz.png")
def bazz(ctx, w, h):
    ins.cymbal(ctx, w / 2, h / 2, w - 4, h - 4)


@maker("Gugra.png")
def gugra(ctx, w, h):
    ins.bells(ctx, w / 2, h / 2, w - 2, h - 2)


# --- animals -----------------------------------------------------------------------------------------

def play_pose(ctx, w, h, kind, instrument):
    r = w * 0.25
    cx, cy = w / 2, h * 0.27
    animals.body(ctx, cx, cy, r, kind)
    animals.face(ctx, cx, cy, r, kind)
    by = cy + r * 1.55
    if instrument == "piano":
        ins.keyboard(ctx, cx, h - 30, w - 16, 52, YELLOW)
        animals.hand(ctx, cx - 30, h - 36, r, kind)
        animals.hand(ctx, cx + 30, h - 40, r, kind)
    elif instrument == "drum":
        ins.drum_shell(ctx, cx, h - 36, w * 0.62, 60, RED)
        ins.drumstick(ctx, cx - 50, by - 20, cx - 22, h - 62, w)
        ins.drumstick(ctx, cx + 50, by - 20, cx + 20, h - 64, w)
        animals.hand(ctx, cx - 50, by - 20, r, kind)
        animals.hand(ctx, cx + 50, by - 20, r, kind)
    elif instrument in ("guitar", "banjo"):
        ins.guitar(ctx, cx, by + 6, w * 0.95, -0.45, round_body=instrument == "banjo")
        animals.hand(ctx, cx - 18, by + 12, r, kind)
        animals.hand(ctx, cx + 38, by - 14, r, kind)
    elif instrument == "trumpet":
        ins.trumpet(ctx, cx + 34, by - 8, w * 0.62, -0.25)
        animals.hand(ctx, cx + 22, by - 8, r, kind)
    elif instrument == "violin":
        ins.violin(ctx, cx + 10, by - 6, w * 0.72)
        animals.hand(ctx, cx - 40, by - 4, r, kind)
    elif instrument == "flute":
        ins.flute(ctx, cx + 16, by - 22, w * 0.82, -0.2)
        animals.hand(ctx, cx - 8, by - 18, r, kind)
        animals.hand(ctx, cx + 34, by - 24, r, kind)
    elif instrument == "xylophone":
        ins.xylophone(ctx, cx, h - 30, w - 24, 52)
        ins.drumstick(ctx, cx - 44, by - 6, cx - 20, h - 44, w)
        animals.hand(ctx, cx - 44, by - 6, r, kind)
    elif instrument == "accordion":
        ins.accordion(ctx, cx, by + 4, w * 0.62, 58)
        animals.hand(ctx, cx - w * 0.3, by + 6, r, kind)
        animals.hand(ctx, cx + w * 0.3, by + 6, r, kind)
    note_icon(ctx, w - 18, 22, 30, PINK)


for _j, (_kind, _instrument) in enumerate(animals.BAND_ANIMALS, 1):
    MAKERS["AnimalInstrument_%d.png" % _j] = (
        lambda ctx, w, h, k=_kind, i=_instrument: play_pose(ctx, w, h, k, i))


def animal_card(ctx, w, h, kind, colour):
    button(ctx, 5, 5, w - 10, h - 10, lighter(colour, 0.55), r=30)
    # the face sits high and a little smaller, so manes, trunks and chins end above the name
    animals.face(ctx, w / 2, h * 0.39, h * 0.215, kind)
    text(ctx, tr(animals.ANIMALS[kind]["name"]), w / 2, h - 31, 24, fill=WHITE, line=3.5, max_w=w - 40)


for _j, _kind in enumerate(animals.SOUND_ANIMALS, 1):
    MAKERS["Animal-%d.png" % _j] = (
        lambda ctx, w, h, k=_kind, j=_j: animal_card(ctx, w, h, k, RAINBOW[(j - 1) % len(RAINBOW)]))


# --- numbers and letters --------------------------------------------------------------------------------

TILE_COLOURS = [RED, ORANGE, GREEN, BLUE, PURPLE, PINK, TEAL]


def glyph_tile(ctx, w, h, s, colour, size):
    button(ctx, 5, 5, w - 10, h - 10, colour, r=26)
    rrect(ctx, 14, 12, w - 28, h - 36, 20)
    paint(ctx, WHITE, 4)
    text(ctx, s, w / 2, 12 + (h - 36) / 2, size, fill=darker(colour, 0.15), line=3, max_w=w - 40)


for _n in range(1, 21):
    MAKERS["%d.png" % _n] = (lambda ctx, w, h, n=_n: glyph_tile(
        ctx, w, h, str(n), TILE_COLOURS[(n - 1) % len(TILE_COLOURS)], 74 if n < 10 else 64))
for _n in range(1, 27):
    MAKERS["%c.png" % chr(64 + _n)] = (lambda ctx, w, h, n=_n: glyph_tile(
        ctx, w, h, chr(64 + n), TILE_COLOURS[(n - 1) % len(TILE_COLOURS)], 70))


# --- effects and hints ------------------------------------------------------------------------------------

BANDS = [RED, ORANGE, YELLOW, GREEN, BLUE, PURPLE]


def rainbow_frame(ctx, w, h, k):
    """Frame k of 15: the bands arc in one by one, then the clouds and sparkles twinkle."""
    cx, cy = w / 2, h - 60
    outer, width = min(w / 2 - 40, h - 90), 30
    shown = min(len(BANDS), k)
    sweep = 1.0 if k >= 7 else min(1.0, k / 6.0 + 0.15)
    for i in range(shown):
        r = outer - i * width
        ctx.new_path()
        ctx.arc(cx, cy, r, math.pi, math.pi + math.pi * sweep)
        ctx.arc_negative(cx, cy, r - width, math.pi + math.pi * sweep, math.pi)
        ctx.close_path()
        paint(ctx, BANDS[i], 5)
    if k >= 4:
        for x in (cx - outer + width * 3, cx + outer - width * 3):
            cloud(ctx, x, cy + 10, 62)
            ctx.new_path()
    rnd = random.Random(100 + k)
    if k >= 6:
        for _ in range(6 + k):
            x, y = rnd.uniform(40, w - 40), rnd.uniform(20, h - 100)
            s = rnd.uniform(8, 22) * (1.0 if k % 2 else 0.75)
            star_path(ctx, x, y, s, s * 0.42)
            paint(ctx, rnd.choice([YELLOW, WHITE, PINK]), 3)


for _k in range(1, 16):
    MAKERS["Rainbow%d.png" % _k] = lambda ctx, w, h, k=_k: rainbow_frame(ctx, w, h, k)


@maker("RoundHint.png")
def round_hint(ctx, w, h):
    cx, cy = w / 2, h / 2
    r = w / 2 - 20
    ctx.new_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    rgb(ctx, INK)
    ctx.set_line_width(40)
    ctx.stroke()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    rgb(ctx, YELLOW)
    ctx.set_line_width(26)
    ctx.stroke()
    ctx.arc(cx, cy, r - 36, 0, 2 * math.pi)
    rgb(ctx, WHITE, 0.6)
    ctx.set_line_width(8)
    ctx.set_dash([18, 16])
    ctx.stroke()
    ctx.set_dash([])


@maker("HandHint.png")
def hand_hint(ctx, w, h):
    """A pointing hand: the index finger points up and to the left, the thumb rests on the side."""
    skin = (1.0, 0.86, 0.72)
    ctx.save()
    ctx.translate(w * 0.55, h * 0.55)
    ctx.rotate(-0.35)
    s = h * 0.9
    # folded fingers (fist)
    rrect(ctx, -s * 0.28, -s * 0.08, s * 0.56, s * 0.42, s * 0.14)
    paint(ctx, skin, 6)
    for k in range(3):  # the three folded fingers' knuckles
        ellipse(ctx, s * (-0.04 + k * 0.13), -s * 0.05, s * 0.075, s * 0.085)
        paint(ctx, skin, 4)
    # index finger along the left edge, pointing up
    rrect(ctx, -s * 0.28, -s * 0.5, s * 0.17, s * 0.58, s * 0.085)
    paint(ctx, skin, 6)
    ellipse(ctx, -s * 0.195, -s * 0.44, s * 0.05, s * 0.035)
    rgb(ctx, (1.0, 0.96, 0.94))
    ctx.fill()
    # thumb across the front of the fist
    ctx.new_path()
    ellipse(ctx, -s * 0.05, s * 0.12, s * 0.2, s * 0.08, -0.25)
    paint(ctx, skin, 5)
    # cuff
    rrect(ctx, -s * 0.3, s * 0.3, s * 0.6, s * 0.12, s * 0.05)
    paint(ctx, BLUE, 5)
    ctx.restore()


@maker("particle_star.png")
def particle_star(ctx, w, h):
    g = cairo.RadialGradient(w / 2, h / 2, 0, w / 2, h / 2, w / 2)
    g.add_color_stop_rgba(0, 1, 1, 1, 0.9)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(g)
    ctx.paint()
    star_path(ctx, w / 2, h / 2 + 2, w * 0.46, w * 0.2)
    rgb(ctx, WHITE)
    ctx.fill()


@maker("particle_dot.png")
def particle_dot(ctx, w, h):
    g = cairo.RadialGradient(w / 2, h / 2, 0, w / 2, h / 2, w / 2)
    g.add_color_stop_rgba(0, 1, 1, 1, 1)
    g.add_color_stop_rgba(0.5, 1, 1, 1, 0.6)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(g)
    ctx.paint()


def make(name, size, scale=1, lang="en"):
    """-> cairo surface of `name` drawn at `size` (in design units, `scale` pixels each), its
    words in `lang`."""
    global LANGUAGE
    LANGUAGE = lang
    fn = MAKERS[name]
    w, h = size
    surf, ctx = canvas(w * scale, h * scale)
    ctx.scale(scale, scale)
    import inspect
    if "name" in inspect.signature(fn).parameters:
        fn(ctx, w, h, name=name)
    else:
        fn(ctx, w, h)
    surf.flush()
    return surf
