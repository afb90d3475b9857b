#!/usr/bin/python3
"""The layout check on small dumps: the fixture's piano key 2 sits on key 1, and variants of it.

usage: /usr/bin/python3 tests/assets/test_layout.py
"""
import copy
import json
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_layout  # noqa: E402

FIXTURE = os.path.join(HERE, "fixtures", "PianoView-key2_on_key1.json")
KEY2_HOME = {"pos": [217, 322], "box": [163, 192, 271, 452]}


def load():
    with open(FIXTURE, encoding="utf-8") as f:
        return json.load(f)


def node(dump, image):
    return next(n for n in dump["root"]["children"][0]["children"] if n["image"] == image)


def with_key2_home(dump):
    node(dump, "PainioView_Key2.png").update(copy.deepcopy(KEY2_HOME))
    return dump


class LayoutCheck(unittest.TestCase):
    def test_key_on_its_neighbour_fails_naming_both(self):
        problems, _ = check_layout.check_dump("PianoView-key2_on_key1", load())
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("PainioView_Key1.png at (101,276) [47,146,155,406] overlaps "
                      "PainioView_Key2.png at (150,322) [96,192,204,452] by 59 x 214", problems[0])

    def test_variants(self):
        def edit(image, **fields):
            def change(dump):
                node(dump, image).update(fields)
                return dump
            return change

        cases = [
            # (what, stem, change to the fixture, the problem's words or None for none)
            ("key 2 at home: the backdrop, body, front board and song button are all listed",
             "PianoView", with_key2_home, None),
            ("a hidden key cannot be seen or tapped", "PianoView",
             edit("PainioView_Key2.png", visible=False), None),
            ("a key at scale 0 has no area", "PianoView",
             edit("PainioView_Key2.png", scale=[0, 0], box=[150, 322, 150, 322]), None),
            ("a key past the left edge", "PianoView",
             lambda d: edit("PainioView_Key1.png", pos=[40, 276], box=[-14, 146, 94, 406])(
                 with_key2_home(d)),
             "PainioView_Key1.png at (40,276) [-14,146,94,406] reaches 14 past the stage's edge"),
            ("a dump of another screen than its name says", "Xylophone", with_key2_home,
             "shows 'PianoView', not Xylophone"),
            ("a curtain half still on the stage", "PianoView",
             lambda d: edit("Curtain_1.png", pos=[262, 383], box=[-8, -9, 532, 775])(
                 with_key2_home(d)),
             "Curtain_1.png at (262,383) [-8,-9,532,775] is still on the stage"),
            ("a closed-curtain dump whose curtain has opened", "PianoView-curtain_closed",
             with_key2_home, "the closed curtain does not cover the stage"),
        ]
        for what, stem, change, words in cases:
            with self.subTest(what):
                problems, _ = check_layout.check_dump(stem, change(load()))
                if words is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(words, problems[0])

    def test_listed_overlap_deeper_than_its_rule_allows(self):
        keys_touch = [check_layout.Overlap("PianoView*", "PainioView_Key*.png",
                                           "PainioView_Key*.png", 10, "keys that only touch")]
        problems, _ = check_layout.check_dump("PianoView", load(), intended=keys_touch +
                                              check_layout.INTENDED_OVERLAPS)
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("by 59 x 214, deeper than the 10 its rule allows", problems[0])

    def test_tour_names_screens_without_a_dump_and_rules_no_dump_uses(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "PianoView.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(with_key2_home(load()), f)
            problems = check_layout.check_tour([path], ["PianoView", "MainScreen"])
        self.assertIn("MainScreen: no dump of it in the tour", problems)
        self.assertTrue(any(p.startswith("intended overlap no dump shows") and "XView_Stick" in p
                            for p in problems), problems)
        self.assertFalse(any("PianoFront.png" in p for p in problems), problems)


if __name__ == "__main__":
    unittest.main(verbosity=2)
