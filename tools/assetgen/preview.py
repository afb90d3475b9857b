#!/usr/bin/python3
"""Draws the generated pictures where the running game puts them, to look at: one picture per
scene dump of the layout tour, and a sheet of them all.

usage: /usr/bin/python3 tools/assetgen/preview.py --tinystage BIN [--assets DIR] [--boxes] OUT_DIR
       /usr/bin/python3 tools/assetgen/preview.py --dumps DIR [--assets DIR] [--boxes] OUT_DIR

With --tinystage the tour is played first and its dumps are kept in OUT_DIR/dumps; --dumps
draws dumps already written (the layout check's work folder, say). --boxes outlines every
picture's box, the hit box the layout check measures.
"""
import argparse
import os
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scene_dumps  # noqa: E402
from draw import INK, text  # noqa: E402

W, H = scene_dumps.STAGE
# A drawn picture's box may differ from the dumped one by the dump's rounding only (scales have
# three decimals, so a whole-stage picture may move by half a pixel); a wrong anchor or turn
# moves it by far more.
BOX_TOLERANCE = 1.0
SHEET_COLUMNS, SHEET_SCALE, LABEL_H = 4, 0.25, 24


def _corners_box(m, w, h):
    a, b, c, d, tx, ty = m
    xs = [a * x + c * y + tx for x, y in ((0, 0), (w, 0), (0, h), (w, h))]
    ys = [b * x + d * y + ty for x, y in ((0, 0), (w, 0), (0, h), (w, h))]
    return min(xs), min(ys), max(xs), max(ys)


def compose(assets, stem, dump, path, boxes):
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, W, H)
    ctx = cairo.Context(surf)
    ctx.set_source_rgb(0, 0, 0)
    ctx.paint()
    pictures = {}
    items = scene_dumps.sprites(dump)
    # The stage's y runs up, a picture's rows and the canvas's down.
    flip = (1, 0, 0, -1, 0, H)
    for item in items:
        if item.image not in pictures:
            pictures[item.image] = cairo.ImageSurface.create_from_png(
                os.path.join(assets, item.image))
        img = pictures[item.image]
        w, h = img.get_width(), img.get_height()
        # Sprites are placed by their centre.
        m = scene_dumps.times(item.matrix, (1, 0, 0, 1, -w / 2, -h / 2))
        drawn = _corners_box(m, w, h)
        if max(abs(p - q) for p, q in zip(drawn, item.box)) > BOX_TOLERANCE:
            raise ValueError("%s: %s would be drawn over %s, but the dump's box is %s" % (
                stem, item.label(), drawn, item.box))
        if item.opacity == 0 or item.area == 0:
            continue
        total = scene_dumps.times(scene_dumps.times(flip, m), (1, 0, 0, -1, 0, h))
        ctx.save()
        ctx.set_matrix(cairo.Matrix(*total))
        ctx.set_source_surface(img, 0, 0)
        ctx.paint_with_alpha(item.opacity / 255)
        ctx.restore()
    if boxes:
        ctx.set_line_width(2)
        ctx.set_source_rgba(1, 0.85, 0, 0.9)
        for item in items:
            x0, y0, x1, y1 = item.box
            if item.area > 0 and (x1 - x0, y1 - y0) != (W, H):
                ctx.rectangle(x0 + 1, H - y1 + 1, x1 - x0 - 2, y1 - y0 - 2)
                ctx.stroke()
    surf.write_to_png(path)
    return surf


def sheet(shots, path):
    cw, ch = int(W * SHEET_SCALE), int(H * SHEET_SCALE)
    rows = (len(shots) + SHEET_COLUMNS - 1) // SHEET_COLUMNS
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, SHEET_COLUMNS * cw, rows * (ch + LABEL_H))
    ctx = cairo.Context(surf)
    ctx.set_source_rgb(0.93, 0.93, 0.95)
    ctx.paint()
    for i, (stem, shot) in enumerate(shots):
        x, y = (i % SHEET_COLUMNS) * cw, (i // SHEET_COLUMNS) * (ch + LABEL_H)
        ctx.save()
        ctx.translate(x, y)
        ctx.scale(SHEET_SCALE, SHEET_SCALE)
        ctx.set_source_surface(shot, 0, 0)
        ctx.paint()
        ctx.restore()
        text(ctx, stem, x + cw / 2, y + ch + LABEL_H / 2, 14, fill=INK, outline=None,
             weight="Regular", max_w=cw - 8)
    surf.write_to_png(path)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("out", help="the folder the pictures go to")
    ap.add_argument("--tinystage", help="the built game, to play the layout tour with")
    ap.add_argument("--dumps", help="draw the dumps in this folder instead of playing the tour")
    ap.add_argument("--assets", default=os.path.join(scene_dumps.ROOT, "assets"))
    ap.add_argument("--boxes", action="store_true", help="outline every picture's box")
    args = ap.parse_args(argv)
    if bool(args.tinystage) == bool(args.dumps):
        ap.error("give --tinystage or --dumps")
    os.makedirs(args.out, exist_ok=True)
    if args.tinystage:
        paths = scene_dumps.run_tour(args.tinystage, args.assets, os.path.join(args.out, "dumps"))
    else:
        paths = scene_dumps.tour_dumps(args.dumps)
    shots = []
    for p in paths:
        stem = os.path.splitext(os.path.basename(p))[0]
        shots.append((stem, compose(args.assets, stem, scene_dumps.load(p),
                                    os.path.join(args.out, stem + ".png"), args.boxes)))
    sheet(shots, os.path.join(args.out, "sheet.png"))
    print("%d screens drawn in %s (sheet.png has them all)" % (len(shots), args.out))


if __name__ == "__main__":
    main()
