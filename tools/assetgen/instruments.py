"""Instrument drawings shared by the band, the musicians and the buttons.

Each function draws one instrument centred on (cx, cy), about s pixels wide.
"""
import math

from draw import (INK, WHITE, RED, ORANGE, YELLOW, GREEN, BLUE, PURPLE, PINK, WOOD, GOLD, GREY,
                  RAINBOW, ellipse, paint, rgb, rrect, lighter, darker, star_path)


def lw_for(s):
    return max(2.5, s * 0.03)


def drum_shell(ctx, cx, cy, w, h, shell, rim=GREY, head=(0.98, 0.96, 0.9), stripes=True, lugs=True):
    """A drum seen a little from above: shell, top skin, rims."""
    lw = lw_for(w)
    top = h * 0.22
    ctx.new_path()
    ctx.move_to(cx - w / 2, cy - h / 2 + top)
    ctx.line_to(cx - w / 2, cy + h / 2 - top)
    ctx.curve_to(cx - w / 2, cy + h / 2 + top * 0.3, cx + w / 2, cy + h / 2 + top * 0.3, cx + w / 2, cy + h / 2 - top)
    ctx.line_to(cx + w / 2, cy - h / 2 + top)
    ctx.close_path()
    paint(ctx, shell, lw, shine=True)
    if stripes:
        for k in range(1, 4):
            x = cx - w / 2 + k * w / 4
            ctx.new_path()
            ctx.move_to(x, cy - h / 2 + top * 1.6)
            ctx.line_to(x, cy + h / 2 - top * 0.3)
            rgb(ctx, lighter(shell, 0.5))
            ctx.set_line_width(w * 0.05)
            ctx.stroke()
    if lugs:
        for k in range(5):
            x = cx - w / 2 + (k + 0.5) * w / 5
            rrect(ctx, x - w * 0.02, cy - h / 2 + top * 1.3, w * 0.04, h * 0.3, w * 0.02)
            paint(ctx, rim, lw * 0.5)
    ellipse(ctx, cx, cy + h / 2 - top * 0.95, w / 2, top * 0.45)
    ctx.new_path()
    ctx.move_to(cx - w / 2, cy + h / 2 - top)
    ctx.curve_to(cx - w / 2, cy + h / 2 + top * 0.3, cx + w / 2, cy + h / 2 + top * 0.3, cx + w / 2, cy + h / 2 - top)
    rgb(ctx, INK)
    ctx.set_line_width(lw)
    ctx.stroke()
    ellipse(ctx, cx, cy - h / 2 + top, w / 2, top)
    paint(ctx, rim, lw)
    ellipse(ctx, cx, cy - h / 2 + top, w / 2 * 0.9, top * 0.75)
    paint(ctx, head, lw * 0.6)
    ellipse(ctx, cx - w * 0.12, cy - h / 2 + top * 0.85, w * 0.12, top * 0.25)
    rgb(ctx, WHITE, 0.7)
    ctx.fill()


def bass_drum(ctx, cx, cy, w, h):
    """Big bass drum seen from the front, with a star on its skin."""
    lw = lw_for(w)
    r = min(w, h) / 2 - lw
    # legs
    for s in (-1, 1):
        ctx.new_path()
        ctx.move_to(cx + s * r * 0.5, cy + r * 0.6)
        ctx.line_to(cx + s * r * 0.95, cy + r * 1.0)
        rgb(ctx, INK)
        ctx.set_line_width(lw * 2.2)
        ctx.stroke()
    ellipse(ctx, cx, cy, r * 1.05, r)
    paint(ctx, RED, lw, shine=True)
    ellipse(ctx, cx, cy, r * 0.84, r * 0.8)
    paint(ctx, (0.98, 0.96, 0.9), lw * 0.8)
    star_path(ctx, cx, cy + r * 0.04, r * 0.5, r * 0.22)
    paint(ctx, YELLOW, lw * 0.7)
    for k in range(8):
        ang = k * math.pi / 4
        ellipse(ctx, cx + math.cos(ang) * r * 0.94, cy + math.sin(ang) * r * 0.9, r * 0.05, r * 0.05)
        paint(ctx, GREY, lw * 0.4)


def bongos(ctx, cx, cy, w, h):
    drum_shell(ctx, cx - w * 0.23, cy + h * 0.05, w * 0.5, h * 0.8, WOOD, rim=(0.45, 0.3, 0.2), stripes=False, lugs=False)
    drum_shell(ctx, cx + w * 0.25, cy + h * 0.1, w * 0.44, h * 0.7, darker(WOOD, 0.15), rim=(0.45, 0.3, 0.2),
               stripes=False, lugs=False)
    rrect(ctx, cx - w * 0.04, cy + h * 0.05, w * 0.1, h * 0.16, w * 0.03)
    paint(ctx, (0.45, 0.3, 0.2), lw_for(w) * 0.7)


def conga(ctx, cx, cy, w, h):
    lw = lw_for(w)
    top = h * 0.1
    ctx.new_path()
    ctx.move_to(cx - w * 0.34, cy - h / 2 + top)
    ctx.curve_to(cx - w * 0.55, cy, cx - w * 0.35, cy + h * 0.3, cx - w * 0.28, cy + h / 2 - top * 0.5)
    ctx.curve_to(cx - w * 0.1, cy + h / 2 + top * 0.4, cx + w * 0.1, cy + h / 2 + top * 0.4, cx + w * 0.28, cy + h / 2 - top * 0.5)
    ctx.curve_to(cx + w * 0.35, cy + h * 0.3, cx + w * 0.55, cy, cx + w * 0.34, cy - h / 2 + top)
    ctx.close_path()
    paint(ctx, ORANGE, lw, shine=True)
    for y in (-0.1, 0.15):
        ctx.new_path()
        ctx.move_to(cx - w * 0.44, cy + h * y)
        ctx.curve_to(cx - w * 0.2, cy + h * y + top, cx + w * 0.2, cy + h * y + top, cx + w * 0.44, cy + h * y)
        rgb(ctx, YELLOW)
        ctx.set_line_width(w * 0.07)
        ctx.stroke()
    ellipse(ctx, cx, cy - h / 2 + top, w * 0.36, top)
    paint(ctx, (0.45, 0.3, 0.2), lw)
    ellipse(ctx, cx, cy - h / 2 + top, w * 0.31, top * 0.7)
    paint(ctx, (0.98, 0.94, 0.85), lw * 0.6)


def timpani(ctx, cx, cy, w, h):
    """Kettle drum: a copper bowl on three legs."""
    lw = lw_for(w)
    top = h * 0.18
    for s in (-1, 0, 1):
        ctx.new_path()
        ctx.move_to(cx + s * w * 0.2, cy + h * 0.2)
        ctx.line_to(cx + s * w * 0.36, cy + h / 2 - lw)
        rgb(ctx, INK)
        ctx.set_line_width(lw * 2)
        ctx.stroke()
    ctx.new_path()
    ctx.move_to(cx - w / 2 + lw, cy - h / 2 + top + lw)
    ctx.curve_to(cx - w / 2, cy + h * 0.35, cx + w / 2, cy + h * 0.35, cx + w / 2 - lw, cy - h / 2 + top + lw)
    ctx.close_path()
    paint(ctx, (0.85, 0.5, 0.25), lw, shine=True)
    ellipse(ctx, cx - w * 0.2, cy - h * 0.02, w * 0.08, h * 0.12, 0.5)
    rgb(ctx, WHITE, 0.45)
    ctx.fill()
    ellipse(ctx, cx, cy - h / 2 + top + lw, w / 2 - lw, top)
    paint(ctx, (0.98, 0.95, 0.88), lw)


def cymbal(ctx, cx, cy, w, h):
    """A golden crash cymbal on a short stand, tilted towards us."""
    lw = lw_for(w)
    ctx.new_path()
    ctx.move_to(cx, cy)
    ctx.line_to(cx, cy + h / 2 - lw)
    rgb(ctx, INK)
    ctx.set_line_width(lw * 2.4)
    ctx.stroke()
    ctx.new_path()
    ctx.move_to(cx - w * 0.25, cy + h / 2 - lw)
    ctx.line_to(cx + w * 0.25, cy + h / 2 - lw)
    ctx.stroke()
    ellipse(ctx, cx, cy - h * 0.12, w / 2 - lw, h * 0.26, -0.08)
    paint(ctx, GOLD, lw, shine=True)
    for k in (0.7, 0.45):
        ellipse(ctx, cx, cy - h * 0.12, (w / 2 - lw) * k, h * 0.26 * k, -0.08)
        rgb(ctx, darker(GOLD, 0.12))
        ctx.set_line_width(lw * 0.6)
        ctx.stroke()
    ellipse(ctx, cx, cy - h * 0.14, w * 0.08, h * 0.07)
    paint(ctx, darker(GOLD, 0.1), lw * 0.7)
    ellipse(ctx, cx - w * 0.2, cy - h * 0.22, w * 0.1, h * 0.05, -0.1)
    rgb(ctx, WHITE, 0.75)
    ctx.fill()


def jingle_bell(ctx, x, y, r, lw):
    """One round jingle bell: a golden ball with a seam round its middle, the slot across its
    lower half that lets it ring, and a ring on top to hang it by."""
    ellipse(ctx, x, y - r * 1.0, r * 0.28, r * 0.22)
    rgb(ctx, INK)
    ctx.set_line_width(lw * 1.8)
    ctx.stroke_preserve()
    rgb(ctx, darker(GOLD, 0.1))
    ctx.set_line_width(lw * 0.8)
    ctx.stroke()
    ellipse(ctx, x, y, r, r)
    paint(ctx, GOLD, lw, shine=True)
    ctx.new_path()  # the seam
    ctx.move_to(x - r * 0.97, y - r * 0.05)
    ctx.curve_to(x - r * 0.5, y + r * 0.12, x + r * 0.5, y + r * 0.12, x + r * 0.97, y - r * 0.05)
    rgb(ctx, darker(GOLD, 0.3))
    ctx.set_line_width(lw * 0.8)
    ctx.stroke()
    ctx.new_path()  # the slot: across, then down to the bottom
    ctx.move_to(x - r * 0.5, y + r * 0.42)
    ctx.line_to(x + r * 0.5, y + r * 0.42)
    ctx.move_to(x, y + r * 0.42)
    ctx.line_to(x, y + r * 0.9)
    rgb(ctx, INK)
    ctx.set_line_width(max(2.0, r * 0.18))
    ctx.stroke()
    ellipse(ctx, x - r * 0.36, y - r * 0.42, r * 0.24, r * 0.15, -0.6)
    rgb(ctx, WHITE, 0.85)
    ctx.fill()


def bells(ctx, cx, cy, w, h):
    """A strap of big jingle bells filling the box: a red strap across the top and three bells
    hanging from it, the middle one lower and in front."""
    lw = lw_for(w)
    x0, x1, top = cx - w / 2, cx + w / 2, cy - h / 2
    band = h * 0.13
    strap_y = top + band / 2 + lw
    ctx.new_path()
    ctx.move_to(x0 + band / 2 + lw, strap_y + h * 0.05)
    ctx.curve_to(cx - w * 0.2, strap_y - h * 0.04, cx + w * 0.2, strap_y - h * 0.04, x1 - band / 2 - lw, strap_y + h * 0.05)
    rgb(ctx, INK)
    ctx.set_line_width(band + 2 * lw)
    ctx.stroke_preserve()
    rgb(ctx, RED)
    ctx.set_line_width(band)
    ctx.stroke()
    r = min(w * 0.2, (h - band - 2 * lw) * 0.42)
    bottom = cy + h / 2 - lw * 0.6
    spots = [(x0 + r + lw * 0.6, bottom - r - h * 0.1), (x1 - r - lw * 0.6, bottom - r - h * 0.1),
             (cx, bottom - r)]
    for bx, by in spots:
        jingle_bell(ctx, bx, by, r, lw * 0.8)


def keyboard(ctx, cx, cy, w, h, colour=RED):
    """A small toy piano seen from the front."""
    lw = lw_for(w)
    rrect(ctx, cx - w / 2, cy - h / 2, w, h, h * 0.2)
    paint(ctx, colour, lw, shine=True)
    kx, ky, kw, kh = cx - w * 0.42, cy - h * 0.12, w * 0.84, h * 0.5
    rrect(ctx, kx, ky, kw, kh, h * 0.06)
    paint(ctx, WHITE, lw * 0.8)
    n = 7
    rgb(ctx, INK)
    ctx.set_line_width(lw * 0.5)
    for k in range(1, n):
        ctx.move_to(kx + kw * k / n, ky)
        ctx.line_to(kx + kw * k / n, ky + kh)
    ctx.stroke()
    for k in (1, 2, 4, 5, 6):
        x = kx + kw * k / n
        ctx.rectangle(x - kw / n * 0.3, ky, kw / n * 0.6, kh * 0.58)
        rgb(ctx, INK)
        ctx.fill()


def guitar(ctx, cx, cy, s, angle=-0.6, colour=ORANGE, round_body=False):
    """A small guitar (or banjo) drawn along its own axis, then turned."""
    lw = lw_for(s)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    # neck and head along +x
    rrect(ctx, 0, -s * 0.05, s * 0.52, s * 0.1, s * 0.03)
    paint(ctx, (0.55, 0.35, 0.2), lw)
    rrect(ctx, s * 0.48, -s * 0.08, s * 0.14, s * 0.16, s * 0.04)
    paint(ctx, (0.45, 0.28, 0.16), lw)
    if round_body:
        ellipse(ctx, -s * 0.15, 0, s * 0.24, s * 0.24)
        paint(ctx, (0.72, 0.5, 0.3), lw)
        ellipse(ctx, -s * 0.15, 0, s * 0.19, s * 0.19)
        paint(ctx, (0.98, 0.95, 0.88), lw * 0.7)
    else:
        ellipse(ctx, -s * 0.26, 0, s * 0.2, s * 0.22)
        paint(ctx, colour, lw)
        ellipse(ctx, -s * 0.06, 0, s * 0.15, s * 0.16)
        paint(ctx, colour, lw)
        ellipse(ctx, -s * 0.26, 0, s * 0.2 - lw, s * 0.22 - lw)
        rgb(ctx, colour)
        ctx.fill()
        ellipse(ctx, -s * 0.1, 0, s * 0.06, s * 0.06)
        paint(ctx, (0.3, 0.2, 0.15), lw * 0.6)
    rgb(ctx, (0.95, 0.95, 0.9))
    ctx.set_line_width(max(1.2, s * 0.012))
    for k in (-1, 0, 1):
        ctx.move_to(-s * 0.32, k * s * 0.025)
        ctx.line_to(s * 0.5, k * s * 0.025)
    ctx.stroke()
    ctx.rectangle(-s * 0.36, -s * 0.07, s * 0.04, s * 0.14)
    paint(ctx, (0.3, 0.2, 0.15), lw * 0.5)
    ctx.restore()


def trumpet(ctx, cx, cy, s, angle=-0.15):
    lw = lw_for(s)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    rrect(ctx, -s * 0.45, -s * 0.04, s * 0.6, s * 0.08, s * 0.03)
    paint(ctx, GOLD, lw)
    rrect(ctx, -s * 0.3, -s * 0.12, s * 0.35, s * 0.24, s * 0.1)
    rgb(ctx, INK)
    ctx.set_line_width(lw * 2.2)
    ctx.stroke_preserve()
    rgb(ctx, GOLD)
    ctx.set_line_width(lw)
    ctx.stroke()
    ctx.new_path()
    ctx.move_to(s * 0.1, -s * 0.05)
    ctx.line_to(s * 0.45, -s * 0.2)
    ctx.curve_to(s * 0.5, -s * 0.05, s * 0.5, s * 0.05, s * 0.45, s * 0.2)
    ctx.line_to(s * 0.1, s * 0.05)
    ctx.close_path()
    paint(ctx, GOLD, lw, shine=True)
    for k in range(3):
        rrect(ctx, -s * 0.2 + k * s * 0.08, -s * 0.2, s * 0.05, s * 0.14, s * 0.02)
        paint(ctx, lighter(GOLD, 0.3), lw * 0.6)
    ctx.restore()


def violin(ctx, cx, cy, s, angle=0.7):
    lw = lw_for(s)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    col = (0.78, 0.38, 0.16)
    rrect(ctx, -s * 0.03, -s * 0.55, s * 0.06, s * 0.4, s * 0.02)
    paint(ctx, (0.25, 0.18, 0.15), lw)
    ellipse(ctx, 0, s * 0.12, s * 0.2, s * 0.16)
    paint(ctx, col, lw, shine=True)
    ellipse(ctx, 0, -s * 0.12, s * 0.15, s * 0.13)
    paint(ctx, col, lw, shine=True)
    ellipse(ctx, 0, s * 0.12, s * 0.2 - lw, s * 0.16 - lw)
    rgb(ctx, col)
    ctx.fill()
    for sgn in (-1, 1):
        ctx.new_path()
        ctx.move_to(sgn * s * 0.07, -s * 0.04)
        ctx.curve_to(sgn * s * 0.1, 0, sgn * s * 0.04, s * 0.05, sgn * s * 0.08, s * 0.1)
        rgb(ctx, INK)
        ctx.set_line_width(lw * 0.6)
        ctx.stroke()
    ctx.restore()
    # the bow across it
    ctx.new_path()
    ctx.move_to(cx - s * 0.45, cy - s * 0.05)
    ctx.line_to(cx + s * 0.35, cy + s * 0.2)
    rgb(ctx, INK)
    ctx.set_line_width(lw * 2)
    ctx.stroke()
    ctx.move_to(cx - s * 0.45, cy - s * 0.05)
    ctx.line_to(cx + s * 0.35, cy + s * 0.2)
    rgb(ctx, (0.6, 0.4, 0.2))
    ctx.set_line_width(lw * 0.8)
    ctx.stroke()


def flute(ctx, cx, cy, s, angle=-0.2):
    lw = lw_for(s)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    rrect(ctx, -s * 0.5, -s * 0.045, s, s * 0.09, s * 0.04)
    paint(ctx, (0.85, 0.87, 0.93), lw, shine=True)
    for k in range(6):
        ellipse(ctx, -s * 0.15 + k * s * 0.1, 0, s * 0.022, s * 0.022)
        rgb(ctx, INK)
        ctx.fill()
    ctx.restore()


def xylophone(ctx, cx, cy, w, h):
    lw = lw_for(w)
    for y in (cy - h * 0.2, cy + h * 0.2):
        rrect(ctx, cx - w / 2, y - h * 0.06, w, h * 0.12, h * 0.05)
        paint(ctx, (0.55, 0.35, 0.2), lw)
    n = 6
    for k in range(n):
        bw = w / n * 0.78
        bh = h * (0.95 - k * 0.08)
        x = cx - w / 2 + (k + 0.5) * w / n
        rrect(ctx, x - bw / 2, cy - bh / 2, bw, bh, bw * 0.3)
        paint(ctx, RAINBOW[k], lw * 0.8, shine=True)


def accordion(ctx, cx, cy, w, h):
    lw = lw_for(w)
    rrect(ctx, cx - w / 2, cy - h / 2, w * 0.22, h, w * 0.05)
    paint(ctx, RED, lw)
    rrect(ctx, cx + w / 2 - w * 0.22, cy - h / 2, w * 0.22, h, w * 0.05)
    paint(ctx, RED, lw)
    bx, bw = cx - w / 2 + w * 0.22, w * 0.56
    ctx.rectangle(bx, cy - h * 0.44, bw, h * 0.88)
    paint(ctx, (0.98, 0.95, 0.9), lw)
    rgb(ctx, INK)
    ctx.set_line_width(lw * 0.6)
    for k in range(1, 7):
        x = bx + bw * k / 7
        ctx.move_to(x, cy - h * 0.44)
        ctx.line_to(x, cy + h * 0.44)
    ctx.stroke()
    for k in range(4):
        ellipse(ctx, cx - w / 2 + w * 0.11, cy - h * 0.3 + k * h * 0.2, w * 0.03, w * 0.03)
        paint(ctx, WHITE, lw * 0.4)
        rrect(ctx, cx + w / 2 - w * 0.17, cy - h * 0.36 + k * h * 0.19, w * 0.12, h * 0.12, w * 0.02)
        paint(ctx, WHITE, lw * 0.4)


def drumstick(ctx, x0, y0, x1, y1, s):
    lw = lw_for(s)
    ctx.new_path()
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    rgb(ctx, INK)
    ctx.set_line_width(s * 0.06 + 2 * lw)
    ctx.stroke()
    ctx.move_to(x0, y0)
    ctx.line_to(x1, y1)
    rgb(ctx, WOOD)
    ctx.set_line_width(s * 0.06)
    ctx.stroke()
    ellipse(ctx, x1, y1, s * 0.05, s * 0.05)
    paint(ctx, lighter(WOOD, 0.3), lw)
