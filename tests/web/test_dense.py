"""Drawing on a dense screen: the page asks for WebGL (never a 2D context), the canvas's backing
store is its CSS size times the device pixel ratio, the pictures drawn there are the 2x set, and
the scripted traces stay the desktop runner's byte for byte with that set (test_scripted.py checks
them with the 1x set). A browser without WebGL still draws, on SDL's 2D canvas."""

import base64
import io
import os
import unittest

from PIL import Image, ImageChops

import harness

# Records every kind of context the page asks a canvas for, before any of the page's code runs.
WATCH_CONTEXTS = """
window.__contexts = [];
const original = HTMLCanvasElement.prototype.getContext;
HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
  window.__contexts.push(kind);
  return original.call(this, kind, ...rest);
};
"""

# Cases that visit every kind of screen, with taps on hit boxes that the pictures' sizes set.
CASES = ["readme_example", "instruments_piano", "learning_animal_sounds", "menus_level_paging"]


def open_page(scale, browser_args=()):
    session = harness.Session(harness.site(), browser_args=browser_args,
                              viewport=(1024, 768, scale, False))
    session.page.send("Page.addScriptToEvaluateOnNewDocument", source=WATCH_CONTEXTS)
    return session


def play(session, script, timeout=180):
    page = session.page
    page.console.clear()
    page.exceptions.clear()
    page.navigate(f"{session.server.url}?script={script}&seed=1")
    page.wait_for("window.tinystage && ['done', 'error'].includes(tinystage.state)", timeout,
                  what=f"{script} to finish")
    state = page.evaluate("[tinystage.state, tinystage.message, tinystage.exitCode]")
    page.pump(0.2)
    return state, list(page.console)


def shot(page, name):
    url = page.evaluate(f"tinystage.shots[{name!r}] || ''")
    if not url.startswith("data:image/png;base64,"):
        raise AssertionError(f"no canvas shot {name}")
    return Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("RGB")


def nearer_to_dense(screen, picture):
    """Of the pixels where `picture`'s 2x file and its 1x file smoothly enlarged differ clearly
    (edges, fine lines), the share at which the screen is nearer to the 2x file."""
    dense = Image.open(os.path.join(harness.ROOT, "assets", "2x", picture)).convert("RGB")
    coarse = Image.open(os.path.join(harness.ROOT, "assets", picture)).convert("RGB")
    coarse = coarse.resize(dense.size, Image.BILINEAR)
    gap = ImageChops.difference(dense, coarse).convert("L").point(lambda v: 255 if v > 24 else 0)
    to_dense = ImageChops.difference(screen, dense).convert("L")
    to_coarse = ImageChops.difference(screen, coarse).convert("L")
    nearer = ImageChops.subtract(to_coarse, to_dense).point(lambda v: 255 if v > 0 else 0)
    telling = gap.histogram()[255]
    if telling < 1000:
        raise AssertionError(f"{picture}: its two sets hardly differ ({telling} pixels)")
    return ImageChops.multiply(gap, nearer).histogram()[255] / telling


def blessed(name):
    with open(os.path.join(harness.E2E, "cases", f"{name}.trace")) as f:
        return f.read()


class DenseScreen(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = open_page(2)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def test_webgl_a_sharp_canvas_and_the_2x_pictures(self):
        page = self.session.page
        (state, message, code), console = play(self.session, "shots/three_screens.script")
        self.assertEqual((state, code), ("done", 0), f"{message} {page.exceptions}")
        contexts = page.evaluate("window.__contexts")
        self.assertTrue({"webgl", "webgl2"} & set(contexts), contexts)
        self.assertNotIn("2d", contexts)
        self.assertTrue(any("drawing with WebGL" in t for _, t in console), console[:5])
        # The shots are the canvas's backing store as it was then.
        for name in ["main.png", "level.png", "piano.png"]:
            self.assertEqual(shot(page, name).size, (2048, 1536), name)
        # The main screen's background shows through nearly everywhere: 0.985 here, against
        # 0.04 for another picture (what sprites cover counts against it).
        share = nearer_to_dense(shot(page, "main.png"), "MainScreen_Bg.png")
        self.assertGreater(share, 0.8, f"{share:.2f} of the telling pixels")

    def test_traces_are_the_runners_with_the_2x_pictures(self):
        page = self.session.page
        for name in CASES:
            with self.subTest(name):
                (state, message, code), console = play(self.session, f"cases/{name}.script")
                self.assertEqual((state, code), ("done", 0), f"{message} {page.exceptions}")
                self.assertEqual(harness.trace_lines(console), blessed(name))


class NoWebGL(unittest.TestCase):
    def test_a_browser_without_webgl_plays_on_a_2d_canvas(self):
        session = open_page(1, browser_args=["--disable-webgl", "--disable-3d-apis"])
        try:
            # A script with screenshots, since only drawing makes SDL ask for its 2D context.
            (state, message, code), console = play(session, "shots/three_screens.script")
            self.assertEqual((state, code), ("done", 0), message)
            self.assertIn("2d", session.page.evaluate("window.__contexts"))
            self.assertTrue(any("software renderer on a 2D canvas" in t for _, t in console))
            self.assertEqual(shot(session.page, "main.png").size, (1024, 768))
        finally:
            session.close()


if __name__ == "__main__":
    unittest.main()
