"""Shared drawing kit: one bright style of rounded shapes with thick dark outlines."""
import math

import cairo
import gi

gi.require_foreign("cairo")
gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

FONT = "Andika"
INK = (0.16, 0.11, 0.22)          # the outline colour of everything
WHITE = (1, 1, 1)

# saturated colours
RED = (0.94, 0.27, 0.27)
ORANGE = (1.0, 0.58, 0.13)
YELLOW = (1.0, 0.83, 0.18)
GREEN = (0.36, 0.78, 0.28)
TEAL = (0.15, 0.74, 0.72)
BLUE = (0.23, 0.53, 0.95)
PURPLE = (0.6, 0.38, 0.9)
PINK = (1.0, 0.48, 0.68)
BROWN = (0.62, 0.4, 0.22)
WOOD = (0.85, 0.6, 0.34)
GOLD = (1.0, 0.78, 0.2)
GREY = (0.62, 0.64, 0.7)
RAINBOW = [RED, ORANGE, YELLOW, GREEN, BLUE, PURPLE, PINK, TEAL]


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def lighter(c, t=0.45):
    return mix(c, WHITE, t)


def darker(c, t=0.3):
    return mix(c, (0, 0, 0), t)


def canvas(w, h):
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surf)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    return surf, ctx


def rgb(ctx, c, a=1.0):
    ctx.set_source_rgba(c[0], c[1], c[2], a)


# --- paths -------------------------------------------------------------------

def rrect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2, h / 2))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def ellipse(ctx, cx, cy, rx, ry, angle=0.0):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.scale(max(rx, 0.01), max(ry, 0.01))
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def star_path(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        (ctx.move_to if i == 0 else ctx.line_to)(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()


def heart_path(ctx, cx, cy, s):
    ctx.move_to(cx, cy + s * 0.9)
    ctx.curve_to(cx - s * 1.4, cy - s * 0.1, cx - s * 0.6, cy - s * 1.1, cx, cy - s * 0.35)
    ctx.curve_to(cx + s * 0.6, cy - s * 1.1, cx + s * 1.4, cy - s * 0.1, cx, cy + s * 0.9)
    ctx.close_path()


# --- painting ------------------------------------------------------------------

def paint(ctx, fill, line=None, outline=INK, shine=False):
    """Fill the current path, then stroke it with the thick dark outline."""
    if shine:
        x0, y0, x1, y1 = ctx.fill_extents()
        g = cairo.LinearGradient(0, y0, 0, y1)
        g.add_color_stop_rgb(0, *lighter(fill, 0.3))
        g.add_color_stop_rgb(1, *darker(fill, 0.08))
        ctx.set_source(g)
    else:
        rgb(ctx, fill)
    if line:
        ctx.fill_preserve()
        rgb(ctx, outline)
        ctx.set_line_width(line)
        ctx.stroke()
    else:
        ctx.fill()


def shape(ctx, path_fn, fill, line=6, shine=False):
    path_fn()
    paint(ctx, fill, line, shine=shine)


def gloss(ctx, x, y, w, h, r, alpha=0.35):
    """A soft white highlight across the top of a rounded shape."""
    rrect(ctx, x, y, w, h, r)
    rgb(ctx, WHITE, alpha)
    ctx.fill()


def button(ctx, x, y, w, h, colour, r=None, line=6, depth=None):
    """Rounded button with a darker lip below, a glossy top and the dark outline."""
    r = min(w, h) * 0.28 if r is None else r
    depth = h * 0.07 if depth is None else depth
    rrect(ctx, x, y + depth, w, h - depth, r)
    paint(ctx, darker(colour, 0.25), line)
    rrect(ctx, x, y, w, h - depth, r)
    paint(ctx, colour, line, shine=True)
    gloss(ctx, x + w * 0.14, y + line, w * 0.72, (h - depth) * 0.28, r * 0.6, 0.3)


def round_button(ctx, cx, cy, rad, colour, line=6):
    depth = rad * 0.1
    ellipse(ctx, cx, cy + depth, rad, rad - depth * 0.2)
    paint(ctx, darker(colour, 0.25), line)
    ellipse(ctx, cx, cy, rad, rad - depth * 0.3)
    paint(ctx, colour, line, shine=True)
    ellipse(ctx, cx, cy - rad * 0.45, rad * 0.55, rad * 0.25)
    rgb(ctx, WHITE, 0.3)
    ctx.fill()


# --- text --------------------------------------------------------------------

def text(ctx, s, cx, cy, size, fill=WHITE, outline=INK, line=None, weight="Bold", max_w=None,
         markup=False):
    """Centred text in the literacy font, filled and outlined."""
    layout = PangoCairo.create_layout(ctx)
    desc = Pango.FontDescription("%s %s %d" % (FONT, weight, 10))
    desc.set_absolute_size(size * Pango.SCALE)
    layout.set_font_description(desc)
    if markup:
        layout.set_markup(s, -1)
    else:
        layout.set_text(s, -1)
    ink, logical = layout.get_pixel_extents()
    scale = 1.0
    if max_w and ink.width > max_w:
        scale = max_w / ink.width
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(scale, scale)
    ctx.translate(-(ink.x + ink.width / 2), -(ink.y + ink.height / 2))
    ctx.new_path()
    PangoCairo.layout_path(ctx, layout)
    line = size * 0.12 if line is None else line
    if outline is not None and line > 0:
        rgb(ctx, outline)
        ctx.set_line_width(line * 2 / scale)
        ctx.stroke_preserve()
    rgb(ctx, fill)
    ctx.fill()
    ctx.restore()


# --- little icons (drawn inside a box centred on cx, cy of size s) ---------------

def note_icon(ctx, cx, cy, s, colour, double=False, line=None, outline=INK):
    """A musical note: head(s), stem(s), flag or beam."""
    line = s * 0.07 if line is None else line
    hr = s * 0.17
    if double:
        heads = [(cx - s * 0.22, cy + s * 0.28), (cx + s * 0.24, cy + s * 0.18)]
    else:
        heads = [(cx - s * 0.08, cy + s * 0.28)]
    ctx.new_path()
    for hx, hy in heads:
        sx = hx + hr * 0.85
        rrect(ctx, sx - s * 0.045, hy - s * 0.62, s * 0.09, s * 0.62, s * 0.03)
    if double:
        (h1x, h1y), (h2x, h2y) = heads
        ctx.move_to(h1x + hr * 0.85 - s * 0.045, h1y - s * 0.62)
        ctx.line_to(h2x + hr * 0.85 + s * 0.045, h2y - s * 0.62)
        ctx.line_to(h2x + hr * 0.85 + s * 0.045, h2y - s * 0.45)
        ctx.line_to(h1x + hr * 0.85 - s * 0.045, h1y - s * 0.45)
        ctx.close_path()
    else:
        hx, hy = heads[0]
        x0 = hx + hr * 0.85 + s * 0.04
        ctx.move_to(x0, hy - s * 0.62)
        ctx.curve_to(x0 + s * 0.1, hy - s * 0.45, x0 + s * 0.32, hy - s * 0.42, x0 + s * 0.22, hy - s * 0.18)
        ctx.curve_to(x0 + s * 0.2, hy - s * 0.35, x0 + s * 0.08, hy - s * 0.38, x0, hy - s * 0.42)
        ctx.close_path()
    for hx, hy in heads:
        ellipse(ctx, hx, hy, hr * 1.15, hr * 0.85, -0.35)
    rgb(ctx, outline)
    ctx.set_line_width(line * 2)
    ctx.stroke_preserve()
    rgb(ctx, colour)
    ctx.fill()


def speaker_icon(ctx, cx, cy, s, on, colour=WHITE):
    """A loudspeaker sending out waves (on) or crossed out in red (off)."""
    ctx.new_path()
    ctx.move_to(cx - s * 0.42, cy - s * 0.14)
    ctx.line_to(cx - s * 0.22, cy - s * 0.14)
    ctx.line_to(cx + s * 0.02, cy - s * 0.36)
    ctx.line_to(cx + s * 0.02, cy + s * 0.36)
    ctx.line_to(cx - s * 0.22, cy + s * 0.14)
    ctx.line_to(cx - s * 0.42, cy + s * 0.14)
    ctx.close_path()
    paint(ctx, colour, s * 0.07)
    if on:
        for r in (0.2, 0.36):
            ctx.new_path()
            ctx.arc(cx + s * 0.06, cy, s * r, -0.8, 0.8)
            stroke_ink(ctx, s * 0.16, colour, s * 0.08)
    else:
        for sgn in (1, -1):
            ctx.new_path()
            ctx.move_to(cx + s * 0.14, cy - s * 0.16 * sgn)
            ctx.line_to(cx + s * 0.44, cy + s * 0.16 * sgn)
            stroke_ink(ctx, s * 0.17, RED, s * 0.09)


def stroke_ink(ctx, w, fill=WHITE, inner=None):
    """Stroke the current path twice: thick dark, then thinner colour."""
    rgb(ctx, INK)
    ctx.set_line_width(w)
    ctx.stroke_preserve()
    rgb(ctx, fill)
    ctx.set_line_width(inner if inner else w * 0.5)
    ctx.stroke()


def sparkle_glint(ctx, cx, cy, r, colour=WHITE, alpha=1.0):
    ctx.new_path()
    star_path(ctx, cx, cy, r, r * 0.28, 4, 0)
    rgb(ctx, colour, alpha)
    ctx.fill()


def ribbon(ctx, x, y, w, h, colour, line=6, tail=None, outline=INK):
    """A flat cloth banner with folded, notched tails: a sign to read, not a thing to press (no
    lip, no gloss), so a child does not take it for a button."""
    tail = h * 0.42 if tail is None else tail
    drop = h * 0.22  # the tails hang a little lower than the band
    for s in (-1, 1):
        x0 = x if s < 0 else x + w
        xi = x0 - s * (tail + h * 0.35)
        ctx.new_path()
        ctx.move_to(xi, y + drop)
        ctx.line_to(x0, y + drop)
        ctx.line_to(x0 - s * tail * 0.55, y + drop + (h - drop) / 2)
        ctx.line_to(x0, y + h)
        ctx.line_to(xi, y + h)
        ctx.close_path()
        paint(ctx, darker(colour, 0.22), line, outline)
    bx, bw = x + tail, w - 2 * tail
    ctx.new_path()
    ctx.move_to(bx, y)
    ctx.curve_to(bx + bw * 0.3, y - h * 0.06, bx + bw * 0.7, y - h * 0.06, bx + bw, y)
    ctx.line_to(bx + bw, y + h - drop)
    ctx.curve_to(bx + bw * 0.7, y + h - drop - h * 0.06, bx + bw * 0.3, y + h - drop - h * 0.06, bx, y + h - drop)
    ctx.close_path()
    paint(ctx, colour, line, outline)
    # stitching along the band's edges
    ctx.save()
    ctx.set_dash([h * 0.08, h * 0.07])
    rgb(ctx, lighter(colour, 0.5))
    ctx.set_line_width(max(1.5, line * 0.35))
    for yy in (y + h * 0.11, y + h - drop - h * 0.11):
        ctx.new_path()
        ctx.move_to(bx + line, yy)
        ctx.curve_to(bx + bw * 0.3, yy - h * 0.06, bx + bw * 0.7, yy - h * 0.06, bx + bw - line, yy)
        ctx.stroke()
    ctx.restore()
    return bx + bw / 2, y + (h - drop) / 2 - h * 0.03  # the centre of the band, for its words
