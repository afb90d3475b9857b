"""The page as an app on a tablet and a phone: what the server sends compressed, the install check,
landscape only (a picture asking to turn the device in portrait), and the picture set fetched."""

import gzip
import json
import os
import shutil
import unittest
import urllib.request

import harness


def get(url, accept=None):
    req = urllib.request.Request(url, headers={"Accept-Encoding": accept} if accept else {})
    with urllib.request.urlopen(req) as r:
        return r.headers, r.read()


class Compressed(unittest.TestCase):
    """tools/web/serve sends the build's precompressed copies to a browser that accepts them."""

    @classmethod
    def setUpClass(cls):
        cls.server = harness.Server(harness.WEB_DIR).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def test_each_encoding_as_accepted(self):
        import brotli

        with open(os.path.join(harness.WEB_DIR, "tinystage.wasm"), "rb") as f:
            wasm = f.read()
        cases = [  # Accept-Encoding, encoding sent
            ("gzip, deflate, br", "br"),
            ("gzip", "gzip"),
            ("br;q=0, gzip;q=0.5", "gzip"),
            ("identity", None),
            (None, None),
        ]
        unpack = {"br": brotli.decompress, "gzip": gzip.decompress, None: lambda b: b}
        for path in ("tinystage.wasm", "tinystage.js", "assets.json", ""):
            with open(os.path.join(harness.WEB_DIR, path or "index.html"), "rb") as f:
                want = f.read()
            for accept, encoding in cases:
                with self.subTest(path=path, accept=accept):
                    headers, body = get(self.server.url + path, accept)
                    self.assertEqual(headers.get("Content-Encoding"), encoding)
                    self.assertEqual(headers.get("Vary"), "Accept-Encoding")
                    self.assertEqual(unpack[encoding](body), want)
        headers, _ = get(self.server.url + "tinystage.wasm", "br")
        self.assertEqual(headers.get("Content-Type"), "application/wasm")
        self.assertLess(int(headers.get("Content-Length")), len(wasm) / 2)
        # Pictures and sounds are compressed already: sent as they are.
        headers, _ = get(self.server.url + "assets/bg_music.mp3", "br, gzip")
        self.assertIsNone(headers.get("Content-Encoding"))


class Installable(unittest.TestCase):
    def test_chromium_finds_nothing_missing_to_install_it(self):
        with open(os.path.join(harness.WEB_DIR, "manifest.webmanifest"), encoding="utf-8") as f:
            manifest = json.load(f)
        self.assertEqual((manifest["display"], manifest["orientation"]), ("fullscreen", "landscape"))
        maskable = [i for i in manifest["icons"] if "maskable" in i["purpose"].split()]
        self.assertTrue(maskable, "no maskable icon")
        from PIL import Image

        with Image.open(os.path.join(harness.WEB_DIR, maskable[0]["src"])) as icon:
            # Full bleed: a launcher's mask cuts it, nothing shows through.
            self.assertEqual(icon.convert("RGBA").getextrema()[3], (255, 255))
        session = harness.Session(harness.WEB_DIR, ["--autoplay-policy=no-user-gesture-required"])
        try:
            page = session.page
            page.navigate(session.server.url)
            page.wait_for("window.tinystage && tinystage.state !== 'loading'", timeout=30,
                          what="the page to load")
            apple = page.evaluate("(() => { const l = document.querySelector("
                                  "'link[rel=apple-touch-icon]'); return [l.sizes.value, l.href]; })()")
            self.assertEqual(apple[0], "180x180")
            size = page.evaluate(f"new Promise(r => {{ const i = new Image(); "
                                 f"i.onload = () => r([i.naturalWidth, i.naturalHeight]); "
                                 f"i.src = {json.dumps(apple[1])}; }})", await_promise=True)
            self.assertEqual(size, [180, 180])
            # The worker is part of the check: wait for it to run the page.
            page.wait_for("navigator.serviceWorker.controller !== null", timeout=60,
                          what="the worker")
            errors = page.send("Page.getInstallabilityErrors")["installabilityErrors"]
            self.assertEqual(errors, [])
        finally:
            session.close()


TURN_SHOWN = """(() => {
  const turn = document.getElementById('turn').getBoundingClientRect();
  const style = (id) => getComputedStyle(document.getElementById(id));
  return {
    turn: getComputedStyle(document.getElementById('turn')).display !== 'none'
          && turn.width === innerWidth && turn.height === innerHeight,
    canvas: style('canvas').visibility !== 'hidden',
  };
})()"""


class Landscape(unittest.TestCase):
    """Held upright, the phone shows the picture asking to turn it and no stretched game; turned,
    the game shows as before."""

    def test_portrait_asks_to_turn_and_landscape_plays(self):
        session = harness.Session(harness.WEB_DIR, ["--autoplay-policy=no-user-gesture-required"],
                                  viewport=(390, 844, 3, True), touch=True)
        try:
            page = session.page
            page.navigate(session.server.url)
            page.wait_for("window.tinystage && tinystage.navigationToFirstFrameMs", timeout=30,
                          what="the first frame")
            self.assertEqual(page.evaluate(TURN_SHOWN), {"turn": True, "canvas": False})
            shot = os.path.join(harness.WORK_DIR, "portrait.png")
            page.screenshot(shot)
            from PIL import Image

            with Image.open(shot) as img:
                # The picture's yellow arrow and the device's play sign are on the page.
                yellow = sum(1 for p in img.convert("RGB").getdata() if harness.near(p, (255, 200, 60), 30))
                self.assertGreater(yellow, 100, "no turn-the-device picture")
            page.send("Emulation.setDeviceMetricsOverride", width=844, height=390,
                      deviceScaleFactor=3, mobile=True)
            page.pump(0.5)
            self.assertEqual(page.evaluate(TURN_SHOWN), {"turn": False, "canvas": True})
            self.assertEqual(page.evaluate("tinystage.state"), "running")
            page.screenshot(os.path.join(harness.WORK_DIR, "landscape.png"))
        finally:
            session.close()


class PictureSet(unittest.TestCase):
    """The page fetches the 2x picture where the canvas's backing store is dense enough (and the
    build has one), the 1x otherwise; never both."""

    def site_with_a_2x_picture(self):
        site = os.path.join(harness.WORK_DIR, "site-2x")
        shutil.rmtree(site, ignore_errors=True)
        os.makedirs(os.path.join(site, "assets", "2x"))
        for entry in os.listdir(harness.WEB_DIR):
            if entry.split(".")[0] not in ("assets", "sw"):
                os.symlink(os.path.join(harness.WEB_DIR, entry), os.path.join(site, entry))
        for entry in os.listdir(os.path.join(harness.WEB_DIR, "assets")):
            src = os.path.join(harness.WEB_DIR, "assets", entry)
            if os.path.isfile(src):
                os.symlink(src, os.path.join(site, "assets", entry))
        # A build whose only 2x picture is the loading screen's background (a copy is enough: the
        # test looks at what is fetched).
        name = "loading_LandScape_background.png"
        shutil.copy(os.path.join(harness.WEB_DIR, "assets", name), os.path.join(site, "assets", "2x", name))
        with open(os.path.join(harness.WEB_DIR, "assets.json"), encoding="utf-8") as f:
            listing = json.load(f)
        for e in listing["files"]:
            if e["name"] == name:
                e["size2x"] = e["size"]
        with open(os.path.join(site, "assets.json"), "w", encoding="utf-8") as f:
            json.dump(listing, f)
        return site, name

    def test_the_set_follows_the_backing_store(self):
        site, name = self.site_with_a_2x_picture()
        cases = [  # width, height, pixel ratio, set
            (1024, 768, 2, "2x"),
            (844, 390, 3, "2x"),
            (1024, 768, 1, "1x"),
            (1280, 800, 1, "1x"),
        ]
        for width, height, ratio, want in cases:
            with self.subTest(f"{width} x {height} at {ratio}"):
                session = harness.Session(site, viewport=(width, height, ratio, ratio > 1))
                try:
                    page = session.page
                    page.navigate(session.server.url)
                    page.wait_for("window.tinystage && tinystage.state !== 'loading'", timeout=30,
                                  what="the page to load")
                    self.assertEqual(page.evaluate("tinystage.pictureSet"), want)
                    fetched = page.evaluate("performance.getEntriesByType('resource')"
                                            ".map(e => new URL(e.name).pathname)"
                                            ".filter(p => p.includes('loading_LandScape'))")
                    path = f"/assets/2x/{name}" if want == "2x" else f"/assets/{name}"
                    self.assertEqual(fetched, [path])
                finally:
                    session.close()
