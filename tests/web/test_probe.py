"""The tool chain on its own: the cached libraries, emcc and headless Chromium draw one WebGL
frame. When this fails, the game's failures below it are not the game's."""

import io
import os
import shutil
import subprocess
import unittest

from PIL import Image

import harness

PROBE_SRC = os.path.join(os.path.dirname(__file__), "probe")


def build_probe(out):
    prefix = subprocess.run(
        [os.path.join(harness.ROOT, "tools", "web", "build-deps"), "--prefix"],
        check=True, capture_output=True, text=True,
    ).stdout.strip()
    env = dict(os.environ, NODE_PATH="/usr/share/nodejs",
               PKG_CONFIG_LIBDIR=os.path.join(prefix, "lib", "pkgconfig"))
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "sdl2"], env=env, check=True,
                           capture_output=True, text=True).stdout.split()
    os.makedirs(out, exist_ok=True)
    subprocess.run(["emcc", "-O1", "-Wall", "-Werror", os.path.join(PROBE_SRC, "probe.c"), *flags,
                    "-o", os.path.join(out, "probe.js")], env=env, check=True)
    shutil.copy(os.path.join(PROBE_SRC, "index.html"), out)


class Probe(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = os.path.join(harness.WORK_DIR, "probe")
        build_probe(cls.out)
        cls.session = harness.Session(cls.out, viewport=(256, 192, 1, False))
        cls.server, cls.page = cls.session.server, cls.session.page

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def test_sdl2_draws_a_webgl_frame(self):
        self.page.navigate(self.server.url)
        renderer = self.page.wait_for("window.probeRenderer", timeout=30)
        self.assertEqual(renderer, "opengles2", self.page.exceptions)
        shot = os.path.join(self.out, "probe.png")
        self.page.screenshot(shot)
        with open(shot, "rb") as f:
            image = Image.open(io.BytesIO(f.read()))
        for (x, y), want, what in [
            ((10, 10), (40, 40, 200), "the texture drawn through geometry"),
            ((128, 96), (40, 200, 40), "the filled rectangle"),
            ((240, 180), (200, 40, 40), "the cleared background"),
        ]:
            with self.subTest(what):
                got = harness.pixel(image, x, y)
                self.assertTrue(harness.near(got, want), f"{what} at {x},{y}: {got}, want {want}")
