#!/usr/bin/python3
"""Checks that a tap lands on a picture only where the picture can be seen.

1. Over the settled scene dumps of the layout tour: wherever a tappable picture is drawn (its
   pixels opaque) and a decoration is drawn over it (the piano's board, the animal band's veil,
   a string, a title), a child sees the decoration and the tap gives the control's sound. No
   such point may be left, but for the overlaps listed below with their reasons.
2. Over the same dumps: any two controls' boxes at least 6 units apart, but for those listed
   below with their reasons.
3. On the piano, played: taps on the board and on the dark body between it and the keys give no
   sound, and a tap on the top of every key, just under the board, plays that key.
4. On the loading, main and level screens the decorations are not drawn like the buttons (the
   silhouette of every button there is edged in dark ink, of no decoration: not the title, the
   dancing animals, the notes or the caption); and on the main screen, played, a tap on each
   animal and title piece gives nothing while the buttons beside them give theirs.

usage: /usr/bin/python3 tests/assets/check_taps.py --tinystage BIN [--assets DIR] [--work DIR]
"""
import argparse
import fnmatch
import json
import os
import re
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "assetgen"))
import check_assets as ca  # noqa: E402
import scene_dumps  # noqa: E402

# Pictures that no tap is meant for: backdrops, bodies and boards, titles, strings, the veil, the
# curtain, and the animals and notes that only dance.
DECORATIONS = ["*Bg.png", "LevelScreenBg.png", "loading_LandScape_background.png", "Loading_*",
               "PianoBack.png", "PianoFront.png", "GuitarBig.png", "Guitar_Wire*.png",
               "XView_Stick*.png", "Level_Animal_*.png", "Level_Music_Notes_*.png",
               "Level_Title.png", "MainScreen_Animal_*.png", "MainScreen_Title_*.png",
               "Curtain_*.png", "black.png", "HandHint.png", "RoundHint.png"]
# Dumps where what covers the controls is the point: the curtain closed over an activity as it
# opens, the hint overlay and the settings panel (each a layer over the screen of their own).
SKIPPED_DUMPS = ["*curtain_closed", "MainScreen-hints", "MainScreen-settings"]
# Two controls' boxes this far apart at least (design units), so a small finger that misses one
# does not land on the other...
MIN_GAP = 6.0
# ...but for these, which the screens' positions put closer, with the reason.
CLOSE_ON_PURPOSE = [
    ("BandView", "Gugra.png", "Gugra.png",
     "instruments 9 and 10 are the two ends of one strap of bells, 69 x 58 units apart"),
    ("PianoView", "PainioView_Key*.png", "PainoView_BGmusicBtn*.png",
     "the second row of song buttons hangs over the tops of keys 4 and 6; the button, drawn on "
     "top, is what a tap there gives"),
]
OPAQUE = 128      # of 255: a pixel this opaque is seen
STEP = 3.0        # design units between the points tried over each overlap
MAX_SHOWN = 3


def is_decoration(name):
    return any(fnmatch.fnmatchcase(name, p) for p in DECORATIONS)


class Pictures:
    def __init__(self, root):
        self.root, self.cache = root, {}

    def alpha(self, name):
        if name not in self.cache:
            self.cache[name] = ca.png_rgba(os.path.join(self.root, name))[:, :, 3]
        return self.cache[name]


def seen_at(item, alpha, x, y):
    """Whether the item's picture is opaque at stage point (x, y)."""
    a, b, c, d, tx, ty = item.matrix
    det = a * d - b * c
    if det == 0:
        return False
    u = (d * (x - tx) - c * (y - ty)) / det
    v = (-b * (x - tx) + a * (y - ty)) / det
    h, w = alpha.shape
    px, py = int(np.floor(u + w / 2)), int(np.floor(h / 2 - v))
    return 0 <= px < w and 0 <= py < h and alpha[py, px] >= OPAQUE


def covered(dump, pictures):
    """[(control, decoration, points covered, one of them)] for a dump."""
    items = [i for i in scene_dumps.sprites(dump) if i.area > 0 and i.opacity >= OPAQUE]
    out = []
    for k, low in enumerate(items):
        if is_decoration(low.image):
            continue
        for high in items[k + 1:]:
            if not is_decoration(high.image):
                continue
            x0, y0 = max(low.box[0], high.box[0]), max(low.box[1], high.box[1])
            x1, y1 = min(low.box[2], high.box[2]), min(low.box[3], high.box[3])
            if x1 <= x0 or y1 <= y0:
                continue
            hits = [(x, y) for x in np.arange(x0 + STEP / 2, x1, STEP)
                    for y in np.arange(y0 + STEP / 2, y1, STEP)
                    if seen_at(low, pictures.alpha(low.image), x, y)
                    and seen_at(high, pictures.alpha(high.image), x, y)]
            if hits:
                out.append((low.label(), high.label(), len(hits), hits[len(hits) // 2]))
    return out


# The piano, settled (the curtain opens by 3.5 s after the screen starts at 22.0 s here).
PIANO_SCRIPT = """6.6 tap 525 195
14.5 tap 319 630
%s
%.1f quit
"""
# Points on the board and on the body under it (design units): none may sound.
PIANO_SILENT = [(101, 380), (500, 440), (960, 440), (217, 420), (688, 416), (804, 380)]
PIANO_KEYS = {1: (101, 276), 2: (217, 322), 3: (334, 280), 4: (452, 325), 5: (570, 286),
              6: (688, 327), 7: (804, 279), 8: (921, 320)}


def piano_taps(tinystage, assets, work, dump):
    """-> problems: the silent points that sound and the key tops that do not."""
    keys = {i.image: i for i in scene_dumps.sprites(dump) if fnmatch.fnmatchcase(i.image, "PainioView_Key?.png")}
    taps, want, t = [], [], 26.0
    for x, y in PIANO_SILENT:
        taps.append((t, x, y, None))
        t += 0.5
    buttons = [i.box for i in scene_dumps.sprites(dump) if fnmatch.fnmatchcase(i.image, "PainoView_*.png")]
    for n, (x, _) in PIANO_KEYS.items():
        # the highest point of the key in sight: just under its top edge, off its rounded
        # corners, and under a song button that hangs over it
        y = keys["PainioView_Key%d.png" % n].box[3] - 6
        while any(b[0] <= x <= b[2] and b[1] <= y <= b[3] for b in buttons):
            y -= 2
        taps.append((t, x, y, "PianoView_Snd%d.mp3" % n))
        t += 0.5
    script = PIANO_SCRIPT % ("\n".join("%.1f tap %g %g" % (s, x, y) for s, x, y, _ in taps), t + 0.5)
    path = os.path.join(work, "piano_taps.script")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script)
    r = subprocess.run([tinystage, "--headless", "--script", path, "--trace", "-", "--seed", "1",
                        "--assets", assets], cwd=work, capture_output=True, text=True, check=True)
    events = [json.loads(line) for line in r.stdout.splitlines()]
    problems = []
    for s, x, y, sound in taps:
        heard = [e.get("file") for e in events if abs(e["t"] - s) < 1e-6 and e["ev"] == "effect"]
        print("piano tap (%g, %g): %s" % (x, y, ", ".join(heard) or "nothing"))
        if sound is None and heard:
            problems.append("piano: a tap at (%g, %g), on the board or the body, plays %s" %
                            (x, y, ", ".join(heard)))
        if sound is not None and heard != [sound]:
            problems.append("piano: a tap at (%g, %g), the top of the key seen there, plays %s, "
                            "not %s" % (x, y, ", ".join(heard) or "nothing", sound))
    return problems


# Screens whose decorations must not share the buttons' mark, the dark ink edge: the share of
# a picture's silhouette edge (its outer 3 px) drawn dark, at most for a decoration and at
# least for a control.
SCENERY_SCREENS = ["LoadingScreen", "MainScreen", "LevelScreen*"]
EDGE_DARK = 0.25          # luminance under which an edge pixel reads as ink
DECORATION_EDGE_MAX = 0.1
CONTROL_EDGE_MIN = 0.6


def dark_edge(rgba):
    """The share of the picture's silhouette edge (its opaque pixels within 3 px of a clear one)
    that is dark."""
    seen = rgba[:, :, 3] >= OPAQUE
    clear = ~seen
    for _ in range(3):
        p = np.pad(clear, 1, constant_values=True)
        clear = clear | p[:-2, 1:-1] | p[2:, 1:-1] | p[1:-1, :-2] | p[1:-1, 2:]
    ring = seen & clear
    lum = rgba[:, :, :3].astype(float) @ [0.2126, 0.7152, 0.0722] / 255
    return float((lum[ring] < EDGE_DARK).mean()) if ring.any() else 0.0


def scenery_looks(stem, dump, assets, seen):
    """-> problems: a decoration edged like a button, or a button that is not (the measure no
    longer tells them apart). Each picture once (`seen`), with its dense and languages' copies."""
    problems = []
    langs = sorted(os.listdir(os.path.join(assets, "lang"))) if os.path.isdir(os.path.join(assets, "lang")) else []
    folders = ["", "2x"] + [os.path.join("lang", c, d) for c in langs for d in ("", "2x")]
    for item in scene_dumps.sprites(dump):
        if item.image in seen or item.area <= 0 or fnmatch.fnmatchcase(item.image, "*Bg.png"):
            continue
        seen.add(item.image)
        # an animation's other frame (the dump holds the one on screen then): NAME_<i>_<frame>.png
        frames = [item.image]
        if re.search(r"_\d+_1\.png$", item.image):
            frames.append(item.image[:-len("1.png")] + "2.png")
        for folder, image in ((f, i) for f in folders for i in frames):
            path = os.path.join(assets, folder, image)
            if folder.startswith("lang") and not os.path.exists(path):
                continue  # a picture with no words has no copy in a language's folder
            share = dark_edge(ca.png_rgba(path))
            name = os.path.join(folder, image)
            if is_decoration(item.image) and share > DECORATION_EDGE_MAX:
                problems.append("%s: the decoration %s is edged in ink like a button (%.0f%% of "
                                "its edge dark, at most %.0f%%)" % (stem, name, 100 * share,
                                                                    100 * DECORATION_EDGE_MAX))
            if not is_decoration(item.image) and share < CONTROL_EDGE_MIN:
                problems.append("%s: the button %s has %.0f%% of its edge dark, under %.0f%%: "
                                "the check no longer tells buttons from scenery" %
                                (stem, name, 100 * share, 100 * CONTROL_EDGE_MIN))
    return problems


def seen_point(item, alpha, avoid, others):
    """A stage point where the item is seen on top and no box in `avoid` reaches, nearest its
    centre; None if there is none."""
    x0, y0, x1, y1 = item.box
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    points = sorted(((x, y) for x in np.arange(x0 + 1, x1, 2.0) for y in np.arange(y0 + 1, y1, 2.0)),
                    key=lambda p: (p[0] - cx) ** 2 + (p[1] - cy) ** 2)
    for x, y in points:
        if any(b[0] <= x <= b[2] and b[1] <= y <= b[3] for b in avoid):
            continue
        if seen_at(item, alpha, x, y) and not any(seen_at(o, a, x, y) for o, a in others):
            return float(x), float(y)
    return None


# The main screen, settled (it starts at 6.0 s and fades in by 6.5 s).
MAIN_START, MAIN_STEP = 7.0, 0.3
# What each button gives when tapped: more apps and video click, Play sends its burst.
MAIN_BUTTONS = [("more-apps.png", "effect", "buttons.mp3"), ("videoBtn.png", "effect", "buttons.mp3"),
                ("MainScreen_PlayBtn.png", "particles", "mapSelection.plist")]
# A button's hit box reaches, as it pulses and turns, at most this far from its place times its
# picture's half diagonal (Play grows to 1.2 and turns a full circle).
MAIN_REACH = 1.2


def main_taps(tinystage, assets, work, dump, pictures):
    """-> problems: a decoration that answers a tap, or a button beside them that does not."""
    items = [i for i in scene_dumps.sprites(dump) if i.area > 0 and i.opacity >= OPAQUE]
    buttons = {i.image: i for i in items if not is_decoration(i.image)}
    avoid = []
    for b in buttons.values():
        h, w = pictures.alpha(b.image).shape
        reach = MAIN_REACH * np.hypot(w, h) / 2
        avoid.append((b.at[0] - reach, b.at[1] - reach, b.at[0] + reach, b.at[1] + reach))
    problems, taps, t = [], [], MAIN_START
    for k, item in enumerate(items):
        if not is_decoration(item.image) or fnmatch.fnmatchcase(item.image, "*Bg.png"):
            continue
        above = [(o, pictures.alpha(o.image)) for o in items[k + 1:]]
        point = seen_point(item, pictures.alpha(item.image), avoid, above)
        if point is None:
            problems.append("MainScreen: %s is nowhere seen clear of the buttons" % item.label())
            continue
        taps.append((t, point, item.image, None))
        t += MAIN_STEP
    t += 0.5
    for image, ev, what in MAIN_BUTTONS:
        if image not in buttons:
            problems.append("MainScreen: the dump has no %s" % image)
            continue
        taps.append((t, buttons[image].at, image, (ev, what)))
        t += 1.0  # past the button's 0.8 s press, with input back on
    script = "".join("%.1f tap %g %g\n" % (s, x, y) for s, (x, y), _, _ in taps) + "%.1f quit\n" % t
    path = os.path.join(work, "main_taps.script")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script)
    r = subprocess.run([tinystage, "--headless", "--script", path, "--trace", "-", "--seed", "1",
                        "--assets", assets], cwd=work, capture_output=True, text=True, check=True)
    events = [json.loads(line) for line in r.stdout.splitlines()]
    for s, (x, y), image, want in taps:
        got = [e for e in events if abs(e["t"] - s) < 1e-6]
        print("main screen tap (%s, %s) on %s: %s" % (scene_dumps.units(x), scene_dumps.units(y), image,
                                                      ", ".join(e["ev"] for e in got) or "nothing"))
        if want is None and got:
            problems.append("MainScreen: a tap at (%s, %s) on the decoration %s gives %s" % (
                scene_dumps.units(x), scene_dumps.units(y), image, ", ".join(json.dumps(e) for e in got)))
        if want is not None and not any(e["ev"] == want[0] and e.get("file") == want[1] for e in got):
            problems.append("MainScreen: a tap at (%s, %s) on %s gives no %s of %s" % (
                scene_dumps.units(x), scene_dumps.units(y), image, want[0], want[1]))
    return problems


def too_close(stem, dump):
    """[(control, control, gap)] for tappable boxes nearer than MIN_GAP (a negative gap: they
    overlap)."""
    items = [i for i in scene_dumps.sprites(dump)
             if i.area > 0 and i.opacity >= OPAQUE and not is_decoration(i.image)]
    out = []
    for k, a in enumerate(items):
        for b in items[k + 1:]:
            if any(fnmatch.fnmatchcase(stem, s) and
                   ((fnmatch.fnmatchcase(a.image, p) and fnmatch.fnmatchcase(b.image, q)) or
                    (fnmatch.fnmatchcase(b.image, p) and fnmatch.fnmatchcase(a.image, q)))
                   for s, p, q, _ in CLOSE_ON_PURPOSE):
                continue
            gap = max(b.box[0] - a.box[2], a.box[0] - b.box[2], b.box[1] - a.box[3], a.box[1] - b.box[3])
            if gap < MIN_GAP - 1e-6:
                out.append((a.label(), b.label(), gap))
    return out


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tinystage", required=True)
    ap.add_argument("--assets", default=os.path.join(scene_dumps.ROOT, "assets"))
    ap.add_argument("--work")
    args = ap.parse_args(argv)
    with tempfile.TemporaryDirectory() as tmp:
        work = os.path.abspath(args.work or tmp)
        os.makedirs(work, exist_ok=True)
        assets, tinystage = os.path.abspath(args.assets), os.path.abspath(args.tinystage)
        paths = scene_dumps.run_tour(tinystage, assets, work)
        pictures = Pictures(assets)
        problems = []
        piano = main = None
        looked = set()
        for path in paths:
            stem = os.path.basename(path)[:-len(".json")]
            if stem == "PianoView":
                piano = scene_dumps.load(path)
            if stem == "MainScreen":
                main = scene_dumps.load(path)
            if any(fnmatch.fnmatchcase(stem, p) for p in SCENERY_SCREENS):
                problems += scenery_looks(stem, scene_dumps.load(path), assets, looked)
            if any(fnmatch.fnmatchcase(stem, p) for p in SKIPPED_DUMPS):
                continue
            found = covered(scene_dumps.load(path), pictures)
            for control, decoration, n, (x, y) in found[:MAX_SHOWN]:
                problems.append("%s: %s is under %s at %d points, such as (%s, %s): a tap there gives "
                                "the control a child cannot see" % (stem, control, decoration, n,
                                                                    scene_dumps.units(x), scene_dumps.units(y)))
            print("%-36s %s" % (stem, "%d controls under decorations" % len(found) if found else "every control seen where it is tapped"))
            for a, b, gap in too_close(stem, scene_dumps.load(path)):
                problems.append("%s: %s and %s are %s units apart, under %g" %
                                (stem, a, b, scene_dumps.units(gap), MIN_GAP))
        if piano is None:
            problems.append("the tour has no PianoView dump")
        else:
            problems += piano_taps(tinystage, assets, work, piano)
        if main is None:
            problems.append("the tour has no MainScreen dump")
        else:
            problems += main_taps(tinystage, assets, work, main, pictures)
    for p in problems:
        print("FAIL " + p)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
