"""The browser may take the WebGL context away (a GPU reset, a tab put aside to save memory) and
give it back later with every texture gone. When it does, the game paints the whole screen again
from its pictures: the screen after the loss is the screen before it, not a black or stale one."""

import json
import os
import tempfile
import time
import unittest

from PIL import Image

import harness

LOSE = """(() => {
  const c = document.getElementById('canvas');
  const gl = c.getContext('webgl2') || c.getContext('webgl');
  window.__lose = gl.getExtension('WEBGL_lose_context');
  window.__lose.loseContext();
  return gl.isContextLost();
})()"""


class ContextLoss(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="tinystage-context-")
        self.session = harness.Session(harness.WEB_DIR, ["--autoplay-policy=no-user-gesture-required"],
                                       viewport=(1024, 768, 1, False))
        self.page = self.session.page

    def tearDown(self):
        self.session.close()
        import shutil

        shutil.rmtree(self.work, ignore_errors=True)

    def shot(self, name):
        return Image.open(self.page.screenshot(os.path.join(self.work, name + ".png"))).convert("RGB")

    def test_a_lost_context_comes_back_with_the_whole_screen(self):
        page = self.page
        page.navigate(self.session.server.url)
        page.wait_for("window.tinystage && tinystage.state === 'running'", timeout=30)
        deadline = time.monotonic() + 20
        while not any(json.loads(line).get("ev") == "scene_destroyed" and
                      json.loads(line).get("name") == "LoadingScreen"
                      for line in harness.trace_lines(page.console).splitlines()):
            self.assertLess(time.monotonic(), deadline, "no main screen")
            page.pump(0.2)
        page.pump(1.0)
        before = self.shot("before")
        self.assertTrue(page.evaluate(LOSE), "the context was not lost")
        page.pump(0.5)
        self.assertEqual(page.evaluate("tinystage.state"), "running", page.evaluate("tinystage.message"))
        page.evaluate("window.__lose.restoreContext()")
        page.wait_for("Module.ccall('tinystage_web_gl_restores', 'number', [], []) === 1",
                      what="the game to take the context back", timeout=5)
        page.pump(0.5)
        after = self.shot("after")
        black = Image.new("RGB", before.size)
        self.assertGreater(harness.rmse(before, black), 0.2)
        # The main screen moves a little (its notes, its animals, the turning Play button): the same
        # screen, not the same pixels (0.064 apart seen on a loaded machine, as the shots fall in
        # its cycles). A screen painted again only where it changed is mostly black, as far from
        # it as black is (over 0.2, above).
        self.assertLess(harness.rmse(before, after), 0.1, "the screen was not painted again whole")
        self.assertFalse([t for kind, t in page.console if kind == "error"])


if __name__ == "__main__":
    unittest.main()
