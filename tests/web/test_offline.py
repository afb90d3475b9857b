"""Installable and offline: after one visit the game starts with the server gone, and a new build
replaces the offline copy as a whole or not at all."""

import json
import os
import re
import shutil
import unittest

import harness

CACHES = """(async () => {
  const out = {};
  for (const k of await caches.keys()) out[k] = (await (await caches.open(k)).keys()).length;
  return out;
})()"""

CACHED_PAGE_JS = """(async () => {
  const r = await (await caches.open(%s)).match('page.js');
  return r ? await r.text() : null;
})()"""


def built_worker():
    with open(os.path.join(harness.WEB_DIR, "sw.js"), encoding="utf-8") as f:
        text = f.read()
    version = re.search(r"const VERSION = \"([0-9a-f]+)\";", text).group(1)
    files = json.loads(re.search(r"const FILES = (\[.*?\]);", text, re.S).group(1))
    # The browser here speaks English: no other language's files are kept.
    files = [f for f in files if not f.startswith("assets/lang/")]
    return text, version, files


def site_with(name, worker_text, page_js_extra=""):
    """A copy of the build whose worker (and page.js) is another build's."""
    site = os.path.join(harness.WORK_DIR, name)
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(site)
    for entry in os.listdir(harness.WEB_DIR):
        if entry not in ("sw.js", "page.js"):
            os.symlink(os.path.join(harness.WEB_DIR, entry), os.path.join(site, entry))
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker_text)
    with open(os.path.join(harness.WEB_DIR, "page.js"), encoding="utf-8") as f:
        page_js = f.read()
    with open(os.path.join(site, "page.js"), "w", encoding="utf-8") as f:
        f.write(page_js + page_js_extra)
    return site


class Offline(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Sound is allowed here: the veil has its own test.
        cls.session = harness.Session(harness.WEB_DIR, ["--autoplay-policy=no-user-gesture-required"])
        cls.page = cls.session.page
        cls.port = cls.session.server.port

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    @property
    def server(self):
        return self.session.server

    def serve(self, folder):
        """Another build on the same origin."""
        self.session.server.stop()
        self.session.server = harness.Server(folder).start(self.port)

    def start_game(self, what):
        self.page.wait_for("tinystage.state === 'error' || "
                           "(tinystage.state === 'running' && tinystage.navigationToFirstFrameMs)",
                           timeout=30, what=what)
        self.assertEqual(self.page.evaluate("tinystage.state"), "running",
                         self.page.evaluate("tinystage.message"))

    def caches(self):
        return self.page.evaluate(CACHES, await_promise=True)

    def test_the_game_starts_offline_and_updates_whole(self):
        page = self.page
        _, version, files = built_worker()
        page.navigate(self.server.url)
        self.start_game("the first visit")
        page.wait_for("navigator.serviceWorker.controller !== null", timeout=60,
                      what="the worker to take the page")
        self.assertEqual(self.caches(), {f"tinystage-{version}": len(files)})

        with self.subTest("no server"):
            self.server.stop()
            page.console.clear()
            page.reload()
            self.start_game("the game to start with the server gone")
            page.pump(0.5)
            self.assertIn('{"t":0.000,"ev":"scene","name":"LoadingScreen"}',
                          harness.trace_lines(page.console))

        text, version, files = built_worker()
        with self.subTest("a new build with a file missing changes nothing"):
            broken = text.replace(version, "0" * 16).replace('"./"', '"./", "not-there.png"')
            self.serve(site_with("site-broken-update", broken))
            page.reload()
            self.start_game("the game after a broken update")
            page.evaluate("navigator.serviceWorker.getRegistration().then(r => r.update())"
                          ".catch(() => null)", await_promise=True)
            page.pump(1.0)
            self.assertEqual(self.caches(), {f"tinystage-{version}": len(files)})

        with self.subTest("a whole new build replaces the old one once no page holds it"):
            marker = "\n// the next build\n"
            self.serve(site_with("site-update", text.replace(version, "1" * 16), marker))
            page.reload()
            self.start_game("the game while the update installs")
            # The page that is open keeps its build; the new one waits for it to close.
            page.wait_for("navigator.serviceWorker.getRegistration().then(r => !!r.waiting)",
                          timeout=60, what="the new build to be installed", await_promise=True)
            page.navigate("about:blank")
            page.pump(0.5)
            page.navigate(self.server.url)
            self.start_game("the game on the new build")
            page.wait_for(f"caches.has('tinystage-{version}').then(h => !h)", timeout=30,
                          what="the old build's cache to go", await_promise=True)
            self.assertEqual(self.caches(), {"tinystage-" + "1" * 16: len(files)})
            cached = page.evaluate(CACHED_PAGE_JS % json.dumps("tinystage-" + "1" * 16),
                                   await_promise=True)
            self.assertTrue(cached.endswith(marker), "the new cache holds the old page.js")
