"""The screens as the game lays them out: the layout tour and the scene dumps it writes.

The item positions live only in the screens' own tables (game/*.cpp). The tour plays
the built game headless through every screen and dumps each one once it has settled;
the layout check (tests/assets/check_layout.py) and the preview (preview.py) read
those dumps. The pictures and sounds never need them: generate.py imports nothing
of this, so `make assets` needs no build.

A dump is named after the screen it must show: SCREEN.json or SCREEN-WHAT.json
(for example LevelScreen-page2.json), SCREEN being the class the dump's "scene" names.
"""
import json
import math
import os
import re
import subprocess
from dataclasses import dataclass

import sizes

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
TOUR_DIR = os.path.join(ROOT, "tests", "assets", "tour")
SCREEN_LIST = os.path.join(ROOT, "game", "Screens.cpp")
STAGE = sizes.STAGE

# Each script of the tour and the options it is played with: the settings panel and the
# hint overlay only show over the main screen, and only when the player is asked for them.
TOURS = [
    ("screens.script", []),
    ("settings.script", ["--demo-settings"]),
    ("hints.script", ["--demo-hints"]),
]

_DUMP_LINE = re.compile(r"^\s*[0-9.]+\s+dump\s+(\S+)\s*$")
_SCREEN_ROW = re.compile(r'^\s*\{"(\w+)",\s*(?:std::nullopt|RouterCode::)', re.M)


def dumps_of(script):
    """The dump files a tour script writes, in its order."""
    with open(script, encoding="utf-8") as f:
        return [m.group(1) for m in map(_DUMP_LINE.match, f) if m]


def tour_dumps(folder):
    """The paths the tour's dumps have in `folder`, in tour order."""
    return [os.path.join(folder, name) for script, _ in TOURS
            for name in dumps_of(os.path.join(TOUR_DIR, script))]


def run_tour(tinystage, assets, work):
    """Plays every tour script into the folder `work`; -> the dumps' paths in tour order."""
    os.makedirs(work, exist_ok=True)
    tinystage, assets = os.path.abspath(tinystage), os.path.abspath(assets)
    paths = []
    for script, options in TOURS:
        script = os.path.join(TOUR_DIR, script)
        names = dumps_of(script)
        for name in names:
            if os.path.exists(os.path.join(work, name)):
                os.remove(os.path.join(work, name))
        run = subprocess.run([tinystage, "--headless", "--script", script, "--seed", "1",
                              "--assets", assets] + options,
                             cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0:
            raise RuntimeError("%s %s exited with %d:\n%s" % (
                os.path.basename(script), " ".join(options), run.returncode, run.stderr))
        paths += [os.path.join(work, name) for name in names]
    return paths


def game_screens():
    """The screens of the game's one list of screens, in its order."""
    with open(SCREEN_LIST, encoding="utf-8") as f:
        return _SCREEN_ROW.findall(f.read())


def screen_of(stem):
    """The screen a dump's name says it shows: "LevelScreen-page2" -> "LevelScreen"."""
    return stem.split("-", 1)[0]


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


@dataclass
class Item:
    """A sprite as it lands on the stage, in design units (origin bottom left, y up)."""
    image: str
    box: tuple          # (min x, min y, max x, max y): the engine's axis-aligned box, its hit box
    matrix: tuple       # (a, b, c, d, tx, ty): sprite space at its position -> stage
    opacity: int

    @property
    def at(self):
        return self.matrix[4], self.matrix[5]

    @property
    def area(self):
        return max(0.0, self.box[2] - self.box[0]) * max(0.0, self.box[3] - self.box[1])

    def label(self):
        return "%s at (%s,%s)" % (self.image, units(self.at[0]), units(self.at[1]))


def units(v):
    """A length or place in design units as a message gives it: 155, 47.5."""
    return ("%.1f" % v).rstrip("0").rstrip(".")


def times(m, n):
    """m after n, in the engine's (a, b, c, d, tx, ty) order."""
    a, b, c, d, tx, ty = m
    e, f, g, h, ux, uy = n
    return (a * e + c * f, b * e + d * f, a * g + c * h, b * g + d * h,
            a * ux + c * uy + tx, b * ux + d * uy + ty)


def _local(node):
    """The node's own move, turn and scale, about its anchor. A layer's and a scene's anchor is
    their corner, so the chain from the stage down needs no anchor offset; a sprite's is its
    centre, which the preview adds for the picture itself (no sprite of the game has children)."""
    x, y = node["pos"]
    sx, sy = node["scale"]
    r = -math.radians(node["rotation"])   # degrees clockwise, y up
    cs, sn = math.cos(r), math.sin(r)
    return (cs * sx, sn * sx, -sn * sy, cs * sy, x, y)


def sprites(dump):
    """The visible sprites of a dump in the order they are drawn (a child with a negative z
    before its parent, the others after it)."""
    out = []

    def walk(node, parent):
        if not node["visible"]:
            return
        m = times(parent, _local(node))
        children = node["children"]
        for child in children:
            if child["z"] < 0:
                walk(child, m)
        if node["kind"] == "Sprite" and node["image"]:
            out.append(Item(node["image"], tuple(node["box"]), m, node["opacity"]))
        for child in children:
            if child["z"] >= 0:
                walk(child, m)

    if dump.get("root"):
        walk(dump["root"], (1, 0, 0, 1, 0, 0))
    return out
