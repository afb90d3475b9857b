"""Installable and offline: after one visit the game starts with the server gone; the offline copy
holds only files of the build's own size and hash, so a login page answering for the module
cannot ruin it; a new build replaces it as a whole or not at all, and runs from the next start."""

import hashlib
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

CACHED_SIZE = """(async () => {
  const r = await caches.match(%s);
  return r ? (await r.arrayBuffer()).byteLength : null;
})()"""

CACHED_PAGE_JS = """(async () => {
  const r = await (await caches.open(%s)).match('page.js');
  return r ? await r.text() : null;
})()"""

# A bad offline copy, as an older worker that checked nothing could have kept.
SPOIL_CACHED_WASM = """(async () => {
  for (const k of await caches.keys()) {
    const c = await caches.open(k);
    await c.put('tinystage.wasm', new Response('<html>Sign in</html>',
                                               { headers: { 'Content-Type': 'text/html' } }));
  }
  return true;
})()"""


def built_worker():
    with open(os.path.join(harness.WEB_DIR, "sw.js"), encoding="utf-8") as f:
        text = f.read()
    version = re.search(r"const VERSION = \"([0-9a-f]+)\";", text).group(1)
    files = json.loads(re.search(r"const FILES = (\[.*?\]);", text, re.S).group(1))
    # The browser here speaks English: no other language's files are kept.
    files = [f for f in files if not f["path"].startswith("assets/lang/")]
    return text, version, files


def kept(files, picture_set="1x"):
    """How many files a worker keeps for the given picture set."""
    return sum(1 for f in files if f.get("set", "both") in ("both", picture_set))


def site_with(name, version, files, page_js_extra=""):
    """A copy of the build as another build: its own version, page.js with `page_js_extra`
    appended, and the worker's list of files as given (page.js's entry made to match)."""
    site = os.path.join(harness.WORK_DIR, name)
    shutil.rmtree(site, ignore_errors=True)
    os.makedirs(site)
    for entry in os.listdir(harness.WEB_DIR):
        if entry.split(".")[0] not in ("sw", "page"):
            os.symlink(os.path.join(harness.WEB_DIR, entry), os.path.join(site, entry))
    with open(os.path.join(harness.WEB_DIR, "page.js"), "rb") as f:
        page_js = f.read() + page_js_extra.encode()
    with open(os.path.join(site, "page.js"), "wb") as f:
        f.write(page_js)
    files = [dict(f) for f in files]
    for f in files:
        if f["path"] == "page.js":
            f.update(size=len(page_js), sha256=hashlib.sha256(page_js).hexdigest())
    text, old_version, _ = built_worker()
    text = text.replace(old_version, version)
    text = re.sub(r"const FILES = \[.*?\];", lambda _: "const FILES = " + json.dumps(files) + ";",
                  text, count=1, flags=re.S)
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(text)
    return site


class Visits(unittest.TestCase):
    """What the tests of one browser share: starting the game and looking at its caches."""

    def start_game(self, what, timeout=30):
        # The page may start again on its own (a new build, a bad copy): until then, no game.
        self.page.wait_for("window.tinystage && (tinystage.state === 'error' || "
                           "(tinystage.state === 'running' && tinystage.navigationToFirstFrameMs))",
                           timeout=timeout, what=what)
        self.assertEqual(self.page.evaluate("tinystage.state"), "running",
                         self.page.evaluate("tinystage.message"))

    def caches(self):
        return self.page.evaluate(CACHES, await_promise=True)

    def wait_for_worker(self, what="the worker to take the page"):
        self.page.wait_for("navigator.serviceWorker.controller !== null", timeout=60, what=what)

    def wait_for_offline_copy(self, files):
        self.page.wait_for(f"caches.keys().then(async ks => ks.length === 1 && "
                           f"(await (await caches.open(ks[0])).keys()).length === {kept(files)})",
                           timeout=60, what="a whole offline copy", await_promise=True)


class Offline(Visits):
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

    def test_the_game_starts_offline_and_updates_whole(self):
        page = self.page
        _, version, files = built_worker()
        page.navigate(self.server.url)
        self.start_game("the first visit")
        self.wait_for_worker()
        self.wait_for_offline_copy(files)
        self.assertEqual(self.caches(), {f"tinystage-{version}": kept(files)})

        with self.subTest("no server"):
            self.server.stop()
            page.console.clear()
            page.reload()
            self.start_game("the game to start with the server gone")
            page.pump(0.5)
            self.assertIn('{"t":0.000,"ev":"scene","name":"LoadingScreen"}',
                          harness.trace_lines(page.console))

        with self.subTest("a new build with a file missing changes nothing"):
            missing = [*files, {"path": "not-there.png", "size": 1, "sha256": "0" * 64}]
            self.serve(site_with("site-broken-update", "0" * 16, missing))
            page.reload()
            self.start_game("the game after a broken update")
            page.evaluate("navigator.serviceWorker.getRegistration().then(r => r.update())"
                          ".catch(() => null)", await_promise=True)
            # Its install fails on the missing file and drops what it had fetched.
            page.wait_for("navigator.serviceWorker.getRegistration().then(async r => "
                          "!r.installing && (await caches.keys()).length === 1)",
                          timeout=60, what="the broken update to end", await_promise=True)
            self.assertEqual(self.caches(), {f"tinystage-{version}": kept(files)})

        with self.subTest("a new build runs from the next start"):
            marker = "\n// the next build\n"
            new = "1" * 16
            self.serve(site_with("site-update", new, files, marker))
            page.reload()
            self.start_game("the game while the update installs")
            # The page that is open keeps its build: the new one waits for the next start.
            page.wait_for("navigator.serviceWorker.getRegistration().then(r => !!r.waiting)",
                          timeout=60, what="the new build to be installed", await_promise=True)
            page.console.clear()
            page.reload()
            self.start_game("the game on the new build")
            page.wait_for(f"caches.has('tinystage-{version}').then(h => !h)", timeout=30,
                          what="the old build's cache to go", await_promise=True)
            self.assertEqual(self.caches(), {f"tinystage-{new}": kept(files)})
            cached = page.evaluate(CACHED_PAGE_JS % json.dumps(f"tinystage-{new}"),
                                   await_promise=True)
            self.assertTrue(cached.endswith(marker), "the new cache holds the old page.js")
            served = page.evaluate("fetch('page.js').then(r => r.text())", await_promise=True)
            self.assertTrue(served.endswith(marker), "the page runs the old build")

        with self.subTest("a bad offline copy: one start from the network replaces it"):
            page.evaluate(SPOIL_CACHED_WASM, await_promise=True)
            page.console.clear()
            page.reload()
            self.start_game("the game after the bad copy")
            warnings = [t for kind, t in page.console if "did not start" in t]
            self.assertTrue(warnings, "the console does not say the offline copy was replaced")
            self.assertTrue(page.evaluate("tinystage.fromNetwork"))
            self.wait_for_worker("the worker to come back")
            self.wait_for_offline_copy(files)
            wasm = next(f for f in files if f["path"] == "tinystage.wasm")
            self.assertEqual(page.evaluate(CACHED_SIZE % json.dumps("tinystage.wasm"),
                                           await_promise=True), wasm["size"])


class PoisonedInstall(Visits):
    """A Wi-Fi login page answers for tinystage.wasm with 200 text/html during the first visit:
    for every request, or only for the worker's copy after the page's own."""

    def test_a_login_page_never_becomes_the_module(self):
        _, _, files = built_worker()
        wasm = next(f for f in files if f["path"] == "tinystage.wasm")
        flag = os.path.join(harness.WORK_DIR, "poison")
        for mode in ("all", "after-first"):
            with self.subTest(mode):
                os.makedirs(harness.WORK_DIR, exist_ok=True)
                with open(flag, "w", encoding="utf-8") as f:
                    f.write(mode)
                server = harness.Server(harness.WEB_DIR,
                                        program=os.path.join(os.path.dirname(__file__),
                                                             "serve_poisoned"),
                                        env={"TINYSTAGE_POISON": flag})
                session = harness.Session(harness.WEB_DIR,
                                          ["--autoplay-policy=no-user-gesture-required"],
                                          server=server)
                self.page = page = session.page
                try:
                    page.navigate(session.server.url)
                    page.wait_for("tinystage.state === 'error' || "
                                  "tinystage.navigationToFirstFrameMs", timeout=30,
                                  what="the first visit to end or start")
                    if mode == "after-first":
                        self.assertEqual(page.evaluate("tinystage.state"), "running")
                        # The worker tries to keep the login page as the module, and keeps nothing.
                        page.wait_for("tinystage.offline === 'redundant'", timeout=60,
                                      what="the worker's install to fail")
                        self.assertEqual(self.caches(), {})
                    os.remove(flag)
                    page.reload()
                    self.start_game("the second start")
                    self.wait_for_worker()
                    self.wait_for_offline_copy(files)
                    self.assertEqual(page.evaluate(CACHED_SIZE % json.dumps("tinystage.wasm"),
                                                   await_promise=True), wasm["size"])
                    session.server.stop()
                    page.reload()
                    self.start_game("the game offline")
                finally:
                    if os.path.exists(flag):
                        os.remove(flag)
                    session.close()
