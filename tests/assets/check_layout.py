#!/usr/bin/python3
"""Checks the game's layout as the screens really lay it out: the pictures' boxes in the scene
dumps of the layout tour must not overlap, unless listed below with the reason, and must stay on
the 1024 x 768 stage. The boxes are the engine's hit boxes, so two tappable items that overlap
here are two items one tap can reach.

usage: /usr/bin/python3 tests/assets/check_layout.py --tinystage BIN [--assets DIR] [--work DIR]
       /usr/bin/python3 tests/assets/check_layout.py --dumps DIR    (dumps already written)
"""
import argparse
import fnmatch
import os
import sys
import tempfile
from collections import namedtuple

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "assetgen"))
import scene_dumps  # noqa: E402
from scene_dumps import units  # noqa: E402

STAGE_W, STAGE_H = scene_dumps.STAGE
# Boxes from turned or scaled pictures are sums of floats: a shared edge is not an overlap.
SLACK = 0.01

BACKDROPS = ("*Bg.png", "loading_LandScape_background.png")


def _patterns(p):
    return (p,) if isinstance(p, str) else p


def _matches(name, patterns):
    return any(fnmatch.fnmatchcase(name, p) for p in _patterns(patterns))


class Overlap(namedtuple("Overlap", "dumps pictures others deepest why")):
    """Pictures whose boxes are meant to overlap. `dumps` matches the dump's name without .json
    (the screen, maybe with a suffix such as -settings); `pictures` and `others` are shell
    patterns on the file names, one or a tuple of them. `deepest` (design units, the smaller side
    of the part the two boxes share) keeps a meeting at the corners from becoming one picture on
    top of another; None allows any depth."""

    def covers(self, stem, a, b):
        one, other = self.pictures, self.others
        return fnmatch.fnmatchcase(stem, self.dumps) and (
            (_matches(a, one) and _matches(b, other)) or (_matches(b, one) and _matches(a, other)))

    def __str__(self):
        return "%s: %s with %s" % (self.dumps, "|".join(_patterns(self.pictures)),
                                   "|".join(_patterns(self.others)))


class Spill(namedtuple("Spill", "dumps pictures reach why")):
    """Pictures meant to reach up to `reach` design units past the stage's edge."""

    def covers(self, stem, a):
        return fnmatch.fnmatchcase(stem, self.dumps) and _matches(a, self.pictures)

    def __str__(self):
        return "%s: %s" % (self.dumps, "|".join(_patterns(self.pictures)))


# Every overlap the layout means, with its reason; the first row that covers a pair decides.
INTENDED_OVERLAPS = [
    Overlap("*", BACKDROPS, "*", None,
            "a screen's backdrop fills the stage under everything on it"),
    Overlap("MainScreen*", ("MainScreen_Title_*.png", "MainScreen_Animal_*.png"),
            ("MainScreen_Title_*.png", "MainScreen_Animal_*.png"), 50,
            "the title's pieces and the dancing animals are one decoration, never tapped: they "
            "meet at their corners"),
    Overlap("LevelScreen*", ("Level_Animal_*.png", "Level_Music_Notes_*.png"),
            ("Level_?.png", "Level_Title.png"), 40,
            "the small animals and notes in the gaps reach over the edges of the tiles and the "
            "title; they are never tapped, so a tap there still reaches the tile"),
    Overlap("PianoView*", "PianoBack.png", "*", None,
            "the piano's body lies under its keys, front board and buttons"),
    Overlap("PianoView*", "PianoFront.png", "PainioView_Key*.png", None,
            "the front board hides the tops of the keys, which are tall for that"),
    Overlap("PianoView*", "PianoFront.png", ("PainoView_Sound_*.png", "PainoView_BGmusicBtn*.png"),
            None, "the sound toggle and the song buttons sit on the front board"),
    Overlap("PianoView*", "PainoView_BGmusicBtn*.png", "PainioView_Key*.png", None,
            "the lower song buttons lie on the front board over the tops of keys 3 to 6; a tap "
            "there starts the song alone"),
    Overlap("Xylophone*", "XView_Stick*.png", "XView_Key*.png", None,
            "the two rails run under all eight bars"),
    Overlap("GuitarView*", "GuitarBig.png", "*", None,
            "the notes, strings and buttons lie on and around the guitar, which is never tapped"),
    Overlap("GuitarView*", ("Guitar_Wire5.png", "Guitar_Wire6.png"), "Guitar_Wire[1-4].png", None,
            "the bridge and the nut cross the four strings"),
    Overlap("BandView*", "Gugra.png", "Gugra.png", 40,
            "bell 10 leans, and its upright box crosses a corner of bell 9's; a tap there rings "
            "bell 9, the lower number"),
    Overlap("AnimalInstrumentView*", "black.png", "*", None,
            "while a song plays the dark veil covers the screen, and the singing animal is raised "
            "above it"),
    Overlap("MainScreen-settings", "Setting_*.png", ("MainScreen_*.png", "videoBtn.png"), None,
            "the settings panel is a demonstration laid over the main screen, which leaves no "
            "room for it; the host that shows it places it over a screen of its own"),
    Overlap("MainScreen-hints", "RoundHint.png", "MainScreen_PlayBtn.png", None,
            "the ring pulses on the Play button it points out"),
    Overlap("MainScreen-hints", "HandHint.png", "*", None,
            "the hand slides across the screen from Play to the more-apps button it points at"),
]

INTENDED_SPILLS = [
    Spill("LevelScreen*", "Level_Animal_*.png", 8,
          "a margin animal's wiggle (1.1 times its size, 10 degrees) turns the corners of its "
          "square picture past the edge; the round face inside stays on the stage"),
]

# The curtain has a rule of its own: in the dump taken as an activity starts (-curtain_closed)
# its two halves together cover the stage, spilling past every edge so that no strip of the
# screen shows; in every other dump it has opened and waits wholly off the stage. A half still
# on the stage there means the tour dumped the screen before it had settled.
CURTAIN = "Curtain_*.png"
CLOSED = "-curtain_closed"


def _common(a, b):
    """-> (width, height) of the part two boxes share; either is <= 0 when they do not."""
    return min(a[2], b[2]) - max(a[0], b[0]), min(a[3], b[3]) - max(a[1], b[1])


def _box(b):
    return "[%s]" % ",".join(units(v) for v in b)


def check_dump(stem, dump, intended=INTENDED_OVERLAPS, spills=INTENDED_SPILLS):
    """-> (problems, the rules of `intended` and `spills` this dump used)."""
    problems, used = [], set()
    want = scene_dumps.screen_of(stem)
    if dump.get("scene") != want:
        problems.append("%s: shows %r, not %s: the tour did not reach the screen it names" % (
            stem, dump.get("scene"), want))
        return problems, used

    # A sprite scaled to nothing (a level tile of the other page, a folded-in settings button)
    # can be neither seen nor tapped.
    items = [s for s in scene_dumps.sprites(dump) if s.area > 0]
    curtain = [s for s in items if fnmatch.fnmatchcase(s.image, CURTAIN)]
    items = [s for s in items if s not in curtain]

    if stem.endswith(CLOSED):
        xs = sorted(curtain, key=lambda s: s.box[0])
        covers = (len(xs) == 2 and xs[0].box[0] <= 0 and xs[1].box[2] >= STAGE_W and
                  xs[0].box[2] >= xs[1].box[0] and
                  all(s.box[1] <= 0 and s.box[3] >= STAGE_H for s in xs))
        if not covers:
            problems.append("%s: the closed curtain does not cover the stage: %s" % (
                stem, "; ".join("%s %s" % (s.label(), _box(s.box)) for s in xs) or "no curtain"))
    else:
        for s in curtain:
            if s.box[2] > 0 and s.box[0] < STAGE_W and s.box[3] > 0 and s.box[1] < STAGE_H:
                problems.append("%s: %s %s is still on the stage: the curtain has not opened" % (
                    stem, s.label(), _box(s.box)))

    for s in items:
        spill = max(-s.box[0], -s.box[1], s.box[2] - STAGE_W, s.box[3] - STAGE_H)
        if spill <= SLACK:
            continue
        rule = next((r for r in spills if r.covers(stem, s.image)), None)
        if rule is not None and spill <= rule.reach + SLACK:
            used.add(rule)
            continue
        allowed = "" if rule is None else " (its rule allows %s)" % rule.reach
        problems.append("%s: %s %s reaches %s past the stage's edge%s" % (
            stem, s.label(), _box(s.box), units(spill), allowed))

    for i, a in enumerate(items):
        for b in items[i + 1:]:
            w, h = _common(a.box, b.box)
            if w <= SLACK or h <= SLACK:
                continue
            rule = next((r for r in intended if r.covers(stem, a.image, b.image)), None)
            if rule is not None and (rule.deepest is None or min(w, h) <= rule.deepest + SLACK):
                used.add(rule)
                continue
            why = "" if rule is None else ", deeper than the %s its rule allows" % rule.deepest
            problems.append("%s: %s %s overlaps %s %s by %s x %s%s" % (
                stem, a.label(), _box(a.box), b.label(), _box(b.box), units(w), units(h), why))
    return problems, used


def check_tour(paths, screens):
    """The whole tour: every dump, every screen of the game dumped, every listed overlap seen."""
    problems, used, shown = [], set(), set()
    for path in paths:
        stem = os.path.splitext(os.path.basename(path))[0]
        if not os.path.isfile(path):
            problems.append("%s: not written by the tour" % stem)
            continue
        p, u = check_dump(stem, scene_dumps.load(path))
        problems += p
        used |= u
        shown.add(scene_dumps.screen_of(stem))
    if not screens:
        problems.append("no screens found in %s" % scene_dumps.SCREEN_LIST)
    for screen in screens:
        if screen not in shown:
            problems.append("%s: no dump of it in the tour" % screen)
    # A listed overlap that no dump shows any more hides nothing today but would let a future
    # mistake through: it goes.
    for kind, rules in (("overlap", INTENDED_OVERLAPS), ("spill", INTENDED_SPILLS)):
        for rule in rules:
            if rule not in used:
                problems.append("intended %s no dump shows (remove it): %s" % (kind, rule))
    return problems


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tinystage", help="the built game, to play the layout tour with")
    ap.add_argument("--assets", default=os.path.join(scene_dumps.ROOT, "assets"))
    ap.add_argument("--work", help="where the tour writes its dumps (default: a temporary folder)")
    ap.add_argument("--dumps", help="check the dumps in this folder instead of playing the tour")
    args = ap.parse_args(argv)
    if bool(args.tinystage) == bool(args.dumps):
        ap.error("give --tinystage or --dumps")

    with tempfile.TemporaryDirectory() as tmp:
        if args.dumps:
            paths = scene_dumps.tour_dumps(args.dumps)
        else:
            paths = scene_dumps.run_tour(args.tinystage, args.assets, args.work or tmp)
        problems = check_tour(paths, scene_dumps.game_screens())
    for p in problems:
        print("FAIL " + p)
    print("%d dumps of the layout tour, %d problems" % (len(paths), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
