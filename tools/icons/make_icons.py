#!/usr/bin/python3
"""Draws the game's desktop icon: the lion of the main screen on a stage-blue tile, as PNGs in
the sizes desktops look for and as SVG, with the game's own drawing kit.

usage: /usr/bin/python3 tools/icons/make_icons.py [--out host/desktop/icons]

The output is committed; run this again only to change the icon. The same drawing gives the same
bytes (the PNG writer stores no time stamp).
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "assetgen"))

import cairo  # noqa: E402

import animals  # noqa: E402
import png  # noqa: E402
from draw import INK, PINK, lighter, note_icon, rgb, rrect  # noqa: E402

NAME = "tinystage"
SIZES = [48, 64, 128, 256, 512]
UNIT = 512.0  # the drawing is made on a 512-unit square and scaled to each size
SKY_TOP = (0.55, 0.78, 1.0)
SKY_BOTTOM = (0.86, 0.94, 1.0)


def draw(ctx):
    # A rounded tile that fills the square, as desktops expect of an application icon; the
    # outline is thick enough to survive 48 pixels.
    rrect(ctx, 16, 16, UNIT - 32, UNIT - 32, 96)
    sky = cairo.LinearGradient(0, 16, 0, UNIT - 16)
    sky.add_color_stop_rgb(0, *SKY_TOP)
    sky.add_color_stop_rgb(1, *SKY_BOTTOM)
    ctx.set_source(sky)
    ctx.fill_preserve()
    rgb(ctx, lighter(INK, 0.2))
    ctx.set_line_width(14)
    ctx.stroke()
    # The head alone, large: a whole animal turns to a smudge at the small sizes.
    animals.face(ctx, UNIT / 2, UNIT * 0.55, UNIT * 0.27, "lion")
    note_icon(ctx, UNIT * 0.82, UNIT * 0.2, UNIT * 0.22, PINK)


def canvas(surface, size):
    ctx = cairo.Context(surface)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.scale(size / UNIT, size / UNIT)
    return ctx


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(ROOT, "host", "desktop", "icons"))
    out = ap.parse_args(argv).out
    for size in SIZES:
        folder = os.path.join(out, "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
        draw(canvas(surface, size))
        png.write(surface, os.path.join(folder, NAME + ".png"))
    folder = os.path.join(out, "hicolor", "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    surface = cairo.SVGSurface(os.path.join(folder, NAME + ".svg"), UNIT, UNIT)
    surface.set_document_unit(cairo.SVGUnit.PX)
    draw(canvas(surface, UNIT))
    surface.finish()


if __name__ == "__main__":
    main()
