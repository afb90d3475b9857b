"""Assets that arrive after the game wanted them, on a server that holds their downloads back: the
piano opened before its background and its first key's sound are in shows the screen without the
background (clear, not the broken-file checker) and its key silent; once they come, the same
screen shows the background on a later frame and the next tap on the key sounds, with no reload
and no trip to another screen."""

import json
import os
import tempfile
import time
import unittest

from PIL import Image

import harness

HELD = ["PianoView_Bg.png", "PianoView_Snd1.mp3"]
# A point of the piano's screen (design units, y up) where only its background shows.
BACKGROUND_AT = (512, 740)


class LateAssets(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="tinystage-late-")
        self.hold = os.path.join(self.work, "hold")
        with open(self.hold, "w", encoding="utf-8") as f:
            f.write("\n".join(HELD) + "\n")
        server = harness.Server(harness.site(), program=os.path.join(os.path.dirname(__file__),
                                                                     "serve_held"),
                                env={"TINYSTAGE_HOLD": self.hold})
        self.session = harness.Session(None, ["--autoplay-policy=no-user-gesture-required"],
                                       viewport=(1024, 768, 1, False), server=server)
        self.page = self.session.page

    def tearDown(self):
        self.session.close()
        import shutil

        shutil.rmtree(self.work, ignore_errors=True)

    def events(self):
        return [json.loads(line) for line in harness.trace_lines(self.page.console).splitlines()]

    def wait_for_event(self, match, what, after=0, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(match(e) for e in self.events()[after:]):
                return
            self.page.pump(0.1)
        tail = [(e["ev"], e.get("name", e.get("file"))) for e in self.events()[after:]][-12:]
        self.fail(f"no {what} in the trace after {timeout} s; last: {tail}")

    def click(self, x, y):
        at = {"x": x, "y": 768 - y}
        self.page.send("Input.dispatchMouseEvent", type="mouseMoved", **at)
        for kind, buttons in (("mousePressed", 1), ("mouseReleased", 0)):
            self.page.send("Input.dispatchMouseEvent", type=kind, button="left", buttons=buttons,
                           clickCount=1, **at)
            self.page.pump(0.05)

    def shown(self, name, after):
        """Waits for screen `name` to show and its fade in to end (the input is on again)."""
        self.wait_for_event(lambda e: e["ev"] == "scene" and e["name"] == name, f"the {name}",
                            after)
        at = next(i for i, e in enumerate(self.events())
                  if i >= after and e["ev"] == "scene" and e["name"] == name)
        self.wait_for_event(lambda e: e["ev"] == "scene_destroyed", f"the fade to {name}", at)
        self.page.pump(1.0)  # the curtain

    def sounding(self):
        return self.page.evaluate("Module.ccall('tinystage_web_effects_sounding', 'number', [], [])")

    def background_pixel(self, name):
        shot = Image.open(self.page.screenshot(os.path.join(self.work, name + ".png")))
        x, y = BACKGROUND_AT
        return harness.pixel(shot, x, 767 - y)

    def tap_key_when_quiet(self):
        self.page.wait_for("Module.ccall('tinystage_web_effects_sounding', 'number', [], []) === 0",
                           what="the screen's own sounds to end", timeout=15)
        before = len(self.events())
        self.click(101, 276)
        self.wait_for_event(lambda e: e.get("file") == "PianoView_Snd1.mp3", "the key's effect",
                            before)

    def test_a_screen_opened_before_its_files_came_gets_them_in_place(self):
        page = self.page
        # Room to see every download finish (the browser keeps 250 by default).
        page.send("Page.addScriptToEvaluateOnNewDocument",
                  source="performance.setResourceTimingBufferSize(5000)")
        page.navigate(self.session.server.url)
        page.wait_for("window.tinystage && tinystage.state === 'running'", timeout=30)
        self.shown("MainScreen", 0)
        before = len(self.events())
        self.click(525, 195)  # Play
        self.shown("LevelScreen", before)
        self.click(319, 630)  # the piano's tile
        self.shown("PianoView", before)
        self.assertEqual(sorted(page.evaluate("tinystage.lateAssets")), sorted(HELD))

        waiting = self.background_pixel("before")
        self.assertFalse(harness.near(waiting, (255, 0, 255), 40),
                         "a picture on its way is drawn as a broken one")
        self.tap_key_when_quiet()
        page.pump(0.5)
        self.assertEqual(self.sounding(), 0, "a sound that has not arrived played")
        messages = [text for kind, text in page.console if "PianoView" in text]
        self.assertFalse([m for m in messages if "cannot use asset" in m],
                         "a file on its way was reported broken")

        os.remove(self.hold)
        page.wait_for("['" + "','".join(HELD) + "'].every(n => performance.getEntriesByType("
                      "'resource').some(e => e.name.endsWith('/' + n)))",
                      what="the held files to arrive", timeout=15)
        page.pump(0.5)
        art = Image.open(os.path.join(harness.ROOT, "assets", "PianoView_Bg.png")).convert("RGB")
        want = art.resize((1024, 768)).getpixel((BACKGROUND_AT[0], 767 - BACKGROUND_AT[1]))
        got = self.background_pixel("after")
        self.assertTrue(harness.near(got, want, 24),
                        f"the background did not replace its stand-in: {got}, want {want}")
        self.assertNotEqual(got, waiting)
        self.tap_key_when_quiet()
        page.wait_for("Module.ccall('tinystage_web_effects_sounding', 'number', [], []) > 0",
                      what="the key's sound once its file came", timeout=2)
        self.assertEqual([e["name"] for e in self.events() if e["ev"] == "scene"][-1], "PianoView")


if __name__ == "__main__":
    unittest.main()
