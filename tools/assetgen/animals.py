"""Animal faces and bodies built from a small kit of parts; each animal is data."""
import contextlib
import math

import calls
import draw
from draw import (INK, WHITE, RED, ORANGE, YELLOW, GREEN, BLUE, PINK, BROWN, GOLD, GREY,
                  ellipse, rgb, lighter, darker, mix, star_path)

CREAM = (1.0, 0.93, 0.78)
TAN = (0.93, 0.75, 0.52)
BLACK = (0.2, 0.18, 0.22)
LIGHT_PINK = (1.0, 0.74, 0.8)

ANIMALS = {
    "cow": dict(name="Cow", head=(0.98, 0.97, 0.95), shape=(1.0, 0.9), ears="side", ear=(0.98, 0.97, 0.95),
                inner=LIGHT_PINK, muzzle="wide", mcol=LIGHT_PINK, extras=["horns", "spots"]),
    "pig": dict(name="Pig", head=(1.0, 0.7, 0.76), shape=(1.0, 0.92), ears="flop_tri", ear=(1.0, 0.62, 0.7),
                inner=(0.93, 0.5, 0.6), muzzle="pig", mcol=(1.0, 0.58, 0.67), extras=[]),
    "dog": dict(name="Dog", head=TAN, shape=(0.95, 0.95), ears="floppy", ear=BROWN, inner=BROWN,
                muzzle="dog", mcol=CREAM, extras=["tongue"]),
    "cat": dict(name="Cat", head=ORANGE, shape=(1.0, 0.9), ears="pointy", ear=ORANGE, inner=LIGHT_PINK,
                muzzle="cat", mcol=CREAM, extras=["whiskers", "stripes"]),
    "sheep": dict(name="Sheep", head=(0.98, 0.9, 0.8), shape=(0.8, 0.9), ears="side", ear=(0.9, 0.8, 0.7),
                  inner=LIGHT_PINK, muzzle="small", mcol=(0.95, 0.82, 0.74), extras=["wool"]),
    # white, with a broad flat bill reaching past its cheeks: a round yellow head with a tuft and
    # a small bill read as a chick
    "duck": dict(name="Duck", head=(0.99, 0.99, 0.97), shape=(1.0, 0.95), ears=None, muzzle="duck",
                 mcol=ORANGE, feet=ORANGE, wings=True),
    "horse": dict(name="Horse", head=(0.72, 0.46, 0.26), shape=(0.82, 1.05), ears="pointy", ear=(0.72, 0.46, 0.26),
                  inner=(0.5, 0.3, 0.18), muzzle="horse", mcol=(0.88, 0.68, 0.5), extras=["forelock"]),
    "rooster": dict(name="Rooster", head=(0.99, 0.97, 0.93), shape=(0.92, 0.95), ears=None, muzzle="beak",
                    mcol=GOLD, extras=["comb", "wattle"]),
    "lion": dict(name="Lion", head=(1.0, 0.78, 0.3), shape=(1.0, 0.92), ears="round", ear=(1.0, 0.78, 0.3),
                 inner=(0.9, 0.55, 0.2), muzzle="cat", mcol=CREAM, extras=["mane", "whiskers"]),
    "elephant": dict(name="Elephant", head=(0.66, 0.72, 0.84), shape=(0.95, 0.92), ears="elephant",
                     ear=(0.66, 0.72, 0.84), inner=(0.93, 0.7, 0.78), muzzle="trunk", mcol=(0.66, 0.72, 0.84),
                     extras=[]),
    "frog": dict(name="Frog", head=GREEN, shape=(1.08, 0.8), ears=None, muzzle="smile", mcol=GREEN,
                 eyes="frog", extras=[]),
    "monkey": dict(name="Monkey", head=(0.6, 0.38, 0.22), shape=(0.92, 0.92), ears="monkey", ear=(0.6, 0.38, 0.22),
                   inner=TAN, muzzle="monkey", mcol=TAN, extras=[]),
    "owl": dict(name="Owl", head=(0.62, 0.45, 0.32), shape=(1.0, 0.95), ears="tufts", ear=(0.5, 0.35, 0.24),
                muzzle="beak_small", mcol=GOLD, eyes="owl", extras=["belly"]),
    "mouse": dict(name="Mouse", head=GREY, shape=(0.92, 0.85), ears="mouse", ear=GREY, inner=LIGHT_PINK,
                  muzzle="cat", mcol=(0.82, 0.83, 0.88), extras=["whiskers"]),
    "bee": dict(name="Bee", head=YELLOW, shape=(1.0, 0.95), ears=None, muzzle="none", mcol=YELLOW,
                extras=["bee_stripes", "antennae"]),
    "bear": dict(name="Bear", head=(0.64, 0.42, 0.26), shape=(1.0, 0.92), ears="round", ear=(0.64, 0.42, 0.26),
                 inner=TAN, muzzle="dog", mcol=TAN, extras=[]),
    "rabbit": dict(name="Rabbit", head=(0.96, 0.96, 0.98), shape=(0.92, 0.9), ears="long", ear=(0.96, 0.96, 0.98),
                   inner=LIGHT_PINK, muzzle="rabbit", mcol=WHITE, extras=["whiskers"]),
}

# The fifteen animals of the animal-sounds grid, in number order, each different; their calls'
# table gives the order.
SOUND_ANIMALS = list(calls.SOURCES)
# The nine musicians and what each one plays (the song is played on the same instrument).
BAND_ANIMALS = [("bear", "piano"), ("monkey", "drum"), ("dog", "guitar"), ("elephant", "trumpet"),
                ("cat", "violin"), ("rabbit", "flute"), ("frog", "xylophone"), ("pig", "accordion"),
                ("lion", "banjo")]
MENU_ANIMALS = ["cow", "pig", "lion", "elephant", "rabbit", "duck", "frog"]
LEVEL_ANIMALS = ["bear", "cat", "dog", "monkey"]


# An animal drawn as scenery (the main screen's dancers, which no tap is meant for) keeps its
# shapes and colours, so it is still the same animal, but loses what the game's buttons share:
# the dark ink outline and the shine. Each shape is edged thinly in a deeper shade of its own
# colour, the colours are washed a little towards the sky, and the features are drawn in a
# softer ink.
_SCENERY = {"on": False}
SCENERY_WASH = ((0.9, 0.95, 1.0), 0.08)
SCENERY_INK = (0.36, 0.3, 0.4)


@contextlib.contextmanager
def scenery():
    _SCENERY["on"] = True
    try:
        yield
    finally:
        _SCENERY["on"] = False


def paint(ctx, fill, line=None, outline=INK, shine=False):
    if not _SCENERY["on"]:
        draw.paint(ctx, fill, line, outline, shine)
        return
    fill = mix(fill, *SCENERY_WASH)
    draw.paint(ctx, fill, line * 0.5 if line else None, darker(fill, 0.28), False)


def _ink():
    return SCENERY_INK if _SCENERY["on"] else INK


def _black():
    return mix(BLACK, *SCENERY_WASH) if _SCENERY["on"] else BLACK


def _outline(r):
    return max(2.5, r * 0.075)


def face(ctx, cx, cy, r, kind, mood="happy", tilt=0.0):
    """Draw animal `kind`'s head centred at (cx, cy) with head radius r."""
    a = ANIMALS[kind]
    ctx.save()
    if a.get("ears") == "long":  # tall ears: a smaller head set lower keeps them in the picture
        cy += r * 0.24
        r *= 0.84
    lw = _outline(r)
    rx, ry = r * a["shape"][0], r * a["shape"][1]
    ctx.translate(cx, cy)
    ctx.rotate(tilt)
    ex = a.get("extras", [])
    # behind the head
    if "mane" in ex:
        for i in range(14):
            ang = i * 2 * math.pi / 14
            ellipse(ctx, math.cos(ang) * r * 0.98, math.sin(ang) * r * 0.92, r * 0.36, r * 0.36)
            paint(ctx, (0.85, 0.45, 0.15), lw)
        ellipse(ctx, 0, 0, r * 1.05, r * 0.98)
        paint(ctx, (0.85, 0.45, 0.15))
    if "wool" in ex:
        for i in range(12):
            ang = i * 2 * math.pi / 12
            ellipse(ctx, math.cos(ang) * r * 0.9, math.sin(ang) * r * 0.85 - r * 0.05, r * 0.32, r * 0.32)
            paint(ctx, WHITE, lw)
        ellipse(ctx, 0, -r * 0.05, r * 0.95, r * 0.9)
        paint(ctx, WHITE)
    _ears(ctx, a, r, rx, ry, lw)
    if "horns" in ex:
        for s in (-1, 1):
            ctx.new_path()
            ctx.move_to(s * rx * 0.45, -ry * 0.75)
            ctx.curve_to(s * rx * 0.55, -ry * 1.15, s * rx * 0.8, -ry * 1.2, s * rx * 0.85, -ry * 1.05)
            ctx.curve_to(s * rx * 0.75, -ry * 0.95, s * rx * 0.7, -ry * 0.8, s * rx * 0.7, -ry * 0.6)
            ctx.close_path()
            paint(ctx, (1.0, 0.92, 0.7), lw)
    if "comb" in ex:
        for i, dx in enumerate((-0.35, 0.0, 0.35)):
            ellipse(ctx, dx * rx, -ry * (0.95 + (0.12 if i == 1 else 0)), r * 0.22, r * 0.28)
            paint(ctx, RED, lw)
    if "antennae" in ex:
        for s in (-1, 1):
            ctx.new_path()
            ctx.move_to(s * rx * 0.3, -ry * 0.8)
            ctx.curve_to(s * rx * 0.35, -ry * 1.2, s * rx * 0.55, -ry * 1.3, s * rx * 0.6, -ry * 1.3)
            rgb(ctx, _ink())
            ctx.set_line_width(lw * 1.4)
            ctx.stroke()
            ellipse(ctx, s * rx * 0.6, -ry * 1.3, r * 0.13, r * 0.13)
            paint(ctx, BLACK, lw)
    if "tuft" in ex:
        for dx, h in ((-0.12, 1.22), (0.05, 1.3), (0.2, 1.18)):
            ctx.new_path()
            ctx.move_to(0, -ry * 0.9)
            ctx.curve_to(dx * r, -ry * 1.05, dx * r * 1.6, -ry * h, dx * r * 2.2, -ry * h)
            rgb(ctx, _ink())
            ctx.set_line_width(lw * 1.2)
            ctx.stroke()
    # the head itself
    ellipse(ctx, 0, 0, rx, ry)
    paint(ctx, a["head"], lw, shine=True)
    if "spots" in ex:
        ctx.save()
        ellipse(ctx, 0, 0, rx - lw / 2, ry - lw / 2)
        ctx.clip()
        for (sx, sy, sr) in ((-0.62, -0.45, 0.36), (0.7, -0.2, 0.28), (0.25, -0.85, 0.22)):
            ellipse(ctx, sx * rx, sy * ry, sr * r, sr * r * 0.85, 0.4)
            rgb(ctx, _black())
            ctx.fill()
        ctx.restore()
    if "stripes" in ex:
        for dx in (-0.22, 0.0, 0.22):
            ctx.new_path()
            ctx.move_to(dx * rx, -ry * 0.92)
            ctx.line_to(dx * rx * 0.8, -ry * 0.62)
            rgb(ctx, darker(a["head"], 0.25))
            ctx.set_line_width(lw * 1.5)
            ctx.stroke()
    if "bee_stripes" in ex:
        ctx.save()
        ellipse(ctx, 0, 0, rx - lw / 2, ry - lw / 2)
        ctx.clip()
        for y in (-0.62, 0.72):
            ctx.rectangle(-rx, y * ry - r * 0.12, 2 * rx, r * 0.24)
            rgb(ctx, _black())
            ctx.fill()
        ctx.restore()
    if "belly" in ex:
        ellipse(ctx, 0, ry * 0.35, rx * 0.6, ry * 0.5)
        paint(ctx, (0.93, 0.8, 0.62))
    if "forelock" in ex:
        ctx.new_path()
        ctx.move_to(-rx * 0.3, -ry * 0.95)
        ctx.curve_to(-rx * 0.1, -ry * 1.2, rx * 0.4, -ry * 1.15, rx * 0.35, -ry * 0.5)
        ctx.curve_to(rx * 0.15, -ry * 0.75, -rx * 0.1, -ry * 0.8, -rx * 0.3, -ry * 0.95)
        paint(ctx, (0.35, 0.2, 0.12), lw)
    _eyes(ctx, a, r, rx, ry, lw, mood)
    _muzzle(ctx, a, r, rx, ry, lw, mood)
    if "whiskers" in ex:
        rgb(ctx, _ink())
        ctx.set_line_width(lw * 0.6)
        my = ry * 0.38
        for s in (-1, 1):
            for k in (-1, 0, 1):
                ctx.new_path()
                ctx.move_to(s * rx * 0.38, my + k * r * 0.07)
                ctx.line_to(s * rx * 0.95, my + k * r * 0.16 - r * 0.04)
                ctx.stroke()
    if "wattle" in ex:
        ellipse(ctx, r * 0.02, ry * 0.68, r * 0.14, r * 0.22)
        paint(ctx, RED, lw)
    # rosy cheeks for everybody
    if kind not in ("owl",):
        for s in (-1, 1):
            ellipse(ctx, s * rx * 0.58, ry * 0.3, r * 0.14, r * 0.09)
            rgb(ctx, (1.0, 0.45, 0.55), 0.45)
            ctx.fill()
    ctx.restore()


def _ears(ctx, a, r, rx, ry, lw):
    kind = a.get("ears")
    if not kind:
        return
    col, inner = a["ear"], a.get("inner", a["ear"])
    for s in (-1, 1):
        if kind == "round":
            ellipse(ctx, s * rx * 0.72, -ry * 0.72, r * 0.3, r * 0.3)
            paint(ctx, col, lw)
            ellipse(ctx, s * rx * 0.72, -ry * 0.72, r * 0.16, r * 0.16)
            paint(ctx, inner)
        elif kind == "monkey":
            ellipse(ctx, s * rx * 1.02, -ry * 0.05, r * 0.3, r * 0.34)
            paint(ctx, col, lw)
            ellipse(ctx, s * rx * 1.02, -ry * 0.05, r * 0.17, r * 0.21)
            paint(ctx, inner)
        elif kind == "mouse":
            ellipse(ctx, s * rx * 0.85, -ry * 0.75, r * 0.45, r * 0.45)
            paint(ctx, col, lw)
            ellipse(ctx, s * rx * 0.85, -ry * 0.75, r * 0.28, r * 0.28)
            paint(ctx, inner)
        elif kind in ("pointy", "tufts"):
            for fill, k in ((col, 1.0), (inner, 0.55)):
                ctx.new_path()
                bx = s * rx * 0.62
                ctx.move_to(bx - s * r * 0.3 * k, -ry * 0.55)
                ctx.line_to(bx + s * r * 0.08 * k, -ry * (0.55 + 0.6 * k))
                ctx.line_to(bx + s * r * 0.3 * k, -ry * 0.45)
                ctx.close_path()
                paint(ctx, fill, lw if k == 1.0 else None)
        elif kind == "flop_tri":
            ctx.new_path()
            ctx.move_to(s * rx * 0.3, -ry * 0.8)
            ctx.line_to(s * rx * 1.0, -ry * 1.05)
            ctx.line_to(s * rx * 0.85, -ry * 0.35)
            ctx.close_path()
            paint(ctx, col, lw)
        elif kind == "floppy":
            ellipse(ctx, s * rx * 0.92, -ry * 0.05, r * 0.28, r * 0.58, s * 0.25)
            paint(ctx, col, lw)
        elif kind == "side":
            ellipse(ctx, s * rx * 1.02, -ry * 0.42, r * 0.34, r * 0.17, s * 0.35)
            paint(ctx, col, lw)
            ellipse(ctx, s * rx * 1.02, -ry * 0.42, r * 0.2, r * 0.08, s * 0.35)
            paint(ctx, inner)
        elif kind == "elephant":
            ellipse(ctx, s * rx * 0.98, -ry * 0.05, r * 0.62, r * 0.75)
            paint(ctx, col, lw)
            ellipse(ctx, s * rx * 1.0, -ry * 0.05, r * 0.42, r * 0.55)
            paint(ctx, inner)
        elif kind == "long":
            for fill, k in ((col, 1.0), (inner, 0.55)):
                ellipse(ctx, s * rx * 0.36, -ry * 1.12, r * 0.24 * k, r * 0.6 * (0.7 + 0.3 * k), s * 0.12)
                paint(ctx, fill, lw if k == 1.0 else None)


def _eyes(ctx, a, r, rx, ry, lw, mood):
    kind = a.get("eyes", "dot")
    ey = -ry * 0.12
    ex = rx * 0.36
    if kind == "frog":
        ey, ex = -ry * 0.78, rx * 0.48
        for s in (-1, 1):
            ellipse(ctx, s * ex, ey, r * 0.3, r * 0.3)
            paint(ctx, a["head"], lw)
    if kind == "owl":
        for s in (-1, 1):
            ellipse(ctx, s * ex * 1.1, ey, r * 0.36, r * 0.36)
            paint(ctx, (0.98, 0.9, 0.7), lw)
    for s in (-1, 1):
        x = s * (ex * 1.1 if kind == "owl" else ex)
        if mood == "joy":  # closed, smiling eyes
            ctx.new_path()
            ctx.arc(x, ey + r * 0.06, r * 0.12, math.pi * 1.1, math.pi * 1.9)
            rgb(ctx, _ink())
            ctx.set_line_width(lw * 1.2)
            ctx.stroke()
            continue
        er = r * (0.2 if kind in ("frog", "owl") else 0.14)
        ellipse(ctx, x, ey, er * 0.85, er)
        paint(ctx, WHITE, lw * 0.8)
        ellipse(ctx, x + r * 0.02, ey + r * 0.02, er * 0.55, er * 0.65)
        rgb(ctx, _ink())
        ctx.fill()
        ellipse(ctx, x - er * 0.15, ey - er * 0.3, er * 0.22, er * 0.22)
        rgb(ctx, WHITE)
        ctx.fill()


def _smile(ctx, cx, cy, w, lw, open_mouth):
    if open_mouth:
        ctx.new_path()
        ctx.move_to(cx - w, cy)
        ctx.curve_to(cx - w * 0.8, cy + w * 1.3, cx + w * 0.8, cy + w * 1.3, cx + w, cy)
        ctx.close_path()
        paint(ctx, (0.75, 0.2, 0.3), lw * 0.8)
        ellipse(ctx, cx, cy + w * 0.72, w * 0.45, w * 0.22)
        rgb(ctx, (1.0, 0.5, 0.55))
        ctx.fill()
    else:
        ctx.new_path()
        ctx.move_to(cx - w, cy)
        ctx.curve_to(cx - w * 0.5, cy + w * 0.7, cx + w * 0.5, cy + w * 0.7, cx + w, cy)
        rgb(ctx, _ink())
        ctx.set_line_width(lw)
        ctx.stroke()


def _muzzle(ctx, a, r, rx, ry, lw, mood):
    kind, col = a.get("muzzle", "none"), a.get("mcol", WHITE)
    sing = mood == "joy"
    if kind == "wide":
        ellipse(ctx, 0, ry * 0.45, rx * 0.68, ry * 0.4)
        paint(ctx, col, lw)
        for s in (-1, 1):
            ellipse(ctx, s * rx * 0.25, ry * 0.38, r * 0.08, r * 0.11)
            paint(ctx, darker(col, 0.35))
        _smile(ctx, 0, ry * 0.62, r * 0.22, lw * 0.8, sing)
    elif kind == "pig":
        ellipse(ctx, 0, ry * 0.3, r * 0.36, r * 0.26)
        paint(ctx, col, lw)
        for s in (-1, 1):
            ellipse(ctx, s * r * 0.13, ry * 0.3, r * 0.06, r * 0.1)
            paint(ctx, darker(col, 0.4))
        _smile(ctx, 0, ry * 0.66, r * 0.2, lw * 0.8, sing)
    elif kind in ("dog", "cat", "small", "monkey", "rabbit"):
        big = {"dog": (0.5, 0.36), "cat": (0.42, 0.28), "small": (0.38, 0.3), "monkey": (0.62, 0.42),
               "rabbit": (0.36, 0.26)}[kind]
        if kind == "monkey":  # heart-shaped pale face
            for s in (-1, 1):
                ellipse(ctx, s * rx * 0.3, -ry * 0.12, rx * 0.42, ry * 0.45)
            ellipse(ctx, 0, ry * 0.3, rx * 0.72, ry * 0.55)
            rgb(ctx, col)
            ctx.fill()
        ellipse(ctx, 0, ry * 0.42, rx * big[0], ry * big[1])
        paint(ctx, col, lw)
        nose = BLACK if kind in ("dog", "monkey") else PINK
        if kind == "small":
            nose = (0.4, 0.3, 0.3)
        ellipse(ctx, 0, ry * 0.3, r * (0.14 if kind == "dog" else 0.09), r * (0.1 if kind == "dog" else 0.07))
        paint(ctx, nose, lw * 0.6)
        _smile(ctx, 0, ry * 0.48, r * 0.18, lw * 0.8, sing)
        if kind == "rabbit":
            ctx.rectangle(-r * 0.08, ry * 0.55, r * 0.16, r * 0.14)
            paint(ctx, WHITE, lw * 0.6)
        if "tongue" in a.get("extras", []) and not sing:
            ellipse(ctx, r * 0.06, ry * 0.66, r * 0.09, r * 0.13)
            paint(ctx, (1.0, 0.45, 0.5), lw * 0.6)
    elif kind == "duck":
        ellipse(ctx, 0, ry * 0.42, rx * 0.7, ry * (0.24 if not sing else 0.32))
        paint(ctx, col, lw)
        ctx.new_path()
        ctx.move_to(-rx * 0.62, ry * 0.44)
        ctx.line_to(rx * 0.62, ry * 0.44)
        rgb(ctx, _ink())
        ctx.set_line_width(lw * 0.7)
        ctx.stroke()
    elif kind in ("beak", "beak_small"):
        k = 1.0 if kind == "beak" else 0.7
        ctx.new_path()
        ctx.move_to(-r * 0.2 * k, ry * 0.1)
        ctx.line_to(r * 0.2 * k, ry * 0.1)
        ctx.line_to(0, ry * (0.1 + 0.42 * k))
        ctx.close_path()
        paint(ctx, col, lw)
    elif kind == "horse":
        ellipse(ctx, 0, ry * 0.5, rx * 0.75, ry * 0.42)
        paint(ctx, col, lw)
        for s in (-1, 1):
            ellipse(ctx, s * rx * 0.3, ry * 0.42, r * 0.07, r * 0.1)
            paint(ctx, darker(col, 0.45))
        _smile(ctx, 0, ry * 0.68, r * 0.22, lw * 0.8, sing)
    elif kind == "trunk":
        ctx.new_path()
        ctx.move_to(-r * 0.2, ry * 0.05)
        ctx.curve_to(-r * 0.22, ry * 0.7, -r * 0.1, ry * 0.95, r * 0.25, ry * 1.0)
        ctx.line_to(r * 0.3, ry * 0.78)
        ctx.curve_to(r * 0.12, ry * 0.75, r * 0.16, ry * 0.5, r * 0.2, ry * 0.05)
        ctx.close_path()
        paint(ctx, col, lw)
        _smile(ctx, -r * 0.35, ry * 0.5, r * 0.1, lw * 0.8, sing)
    elif kind == "smile":
        _smile(ctx, 0, ry * 0.25, rx * 0.55, lw * 1.1, sing)
    elif kind == "none":
        _smile(ctx, 0, ry * 0.32, r * 0.22, lw * 0.9, sing)


def body(ctx, cx, cy, r, kind):
    """A round body under a head of radius r, head centre at (cx, cy)."""
    a = ANIMALS[kind]
    lw = _outline(r)
    col = a["head"] if kind not in ("sheep",) else WHITE
    ellipse(ctx, cx, cy + r * 1.45, r * 0.82, r * 0.72)
    paint(ctx, col, lw, shine=True)
    ellipse(ctx, cx, cy + r * 1.55, r * 0.5, r * 0.45)
    paint(ctx, lighter(col, 0.45))
    if a.get("wings"):  # folded at its sides, tips up and out
        for s in (-1, 1):
            ellipse(ctx, cx + s * r * 0.7, cy + r * 1.38, r * 0.2, r * 0.4, -s * 0.55)
            paint(ctx, darker(col, 0.07), lw)
    for s in (-1, 1):
        ellipse(ctx, cx + s * r * 0.42, cy + r * 2.1, r * 0.3, r * 0.18)
        paint(ctx, a.get("feet", darker(col, 0.12)), lw)


def hand(ctx, x, y, r, kind):
    ellipse(ctx, x, y, r * 0.2, r * 0.2)
    paint(ctx, darker(ANIMALS[kind]["head"], 0.08), _outline(r))


def arm(ctx, x0, y0, x1, y1, r, kind):
    ctx.new_path()
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    rgb(ctx, _ink())
    ctx.set_line_width(r * 0.34 + 2 * _outline(r))
    ctx.stroke()
    ctx.new_path()
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    rgb(ctx, darker(ANIMALS[kind]["head"], 0.08))
    ctx.set_line_width(r * 0.34)
    ctx.stroke()
    hand(ctx, x1, y1, r, kind)


