"""The page in WebKit (every iPad browser is WebKit): WebKitGTK's MiniBrowser under WebKitWebDriver.
The runner's scripts give the blessed traces byte for byte; a visit by pointer goes past the veil,
Play and a level tile to the activity; after one visit the game starts with the server gone;
held upright, the page asks for the device to be turned."""

import os
import time
import unittest

import harness
import webdriver

CASES = sorted(n[: -len(".script")] for n in os.listdir(os.path.join(harness.E2E, "cases"))
               if n.endswith(".script"))


def setUpModule():
    why = webdriver.available()
    if why:
        raise unittest.SkipTest(why)


# JavaScriptCore compiles a hot WebAssembly function again on threads of its own while the module
# runs it, and in WebKitGTK 2.50 that now and then runs the module wrongly: a trap ("Out of bounds
# memory access") or a run that ends well with its trace cut short, in about one case run in a
# hundred, at random cases and places. The same module never goes wrong in Chromium, nor in WebKit
# with that compiling done on the page's own thread. The traces here are the game's, held byte for
# byte; test_webkit_soak shows the fault with WebKit as it comes.
JSC_SETTINGS = {"JSC_useConcurrentJIT": "0"}


def open_webkit(*size):
    """A WebKit whose JavaScriptCore compiles on the page's thread."""
    saved = {k: os.environ.get(k) for k in JSC_SETTINGS}
    os.environ.update(JSC_SETTINGS)
    try:
        return webdriver.WebKit(*size)
    finally:
        for k, v in saved.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v


def trace_of(browser):
    lines = browser.evaluate("tinystage.trace")
    return "".join(line + "\n" for line in lines if line.startswith('{"t":'))


def run_case(browser, server, name):
    """Plays case `name` on the simulated clock: [state, exit code, message] at its end."""
    # Nothing of the last case's page left to be read as this one's.
    browser.navigate("about:blank")
    browser.navigate(f"{server.url}?script=cases/{name}.script&seed=1&trace=keep")
    return browser.wait_for(
        "window.tinystage && ['done', 'error'].includes(tinystage.state) && "
        "[tinystage.state, tinystage.exitCode, tinystage.message]",
        timeout=180, what=f"{name} to finish")


class WebKitTraces(unittest.TestCase):
    def test_every_case_gives_the_blessed_trace(self):
        server = harness.Server(harness.site()).start()
        browser = open_webkit()
        try:
            for name in CASES:
                with self.subTest(name):
                    blessed = os.path.join(harness.E2E, "cases", f"{name}.trace")
                    with open(blessed) as f:
                        want = f.read()
                    state = run_case(browser, server, name)
                    got = trace_of(browser)
                    self.assertEqual(state[:2], ["done", 0], state[2])
                    if got != want:
                        out = os.path.join(harness.WORK_DIR, f"webkit-{name}.trace")
                        with open(out, "w") as f:
                            f.write(got)
                        self.fail(f"trace differs from the blessed one: diff -u {blessed} {out}")
        finally:
            browser.close()
            server.stop()


def scene_shown(browser, name, after=0, timeout=15):
    """Waits for screen `name` and the end of its fade in (the input on again)."""
    import json

    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        events = [json.loads(t) for t in browser.evaluate("tinystage.trace")[after:]
                  if t.startswith('{"t":')]
        names = [e.get("name") for e in events if e["ev"] == "scene"]
        if name in names:
            at = names.index(name)
            scenes = [i for i, e in enumerate(events) if e["ev"] == "scene"]
            if any(e["ev"] == "scene_destroyed" for e in events[scenes[at]:]):
                return
        time.sleep(0.1)
    raise AssertionError(f"no {name} in {timeout} s")


class WebKitVisit(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = harness.Server(harness.WEB_DIR).start()
        cls.browser = open_webkit(1024, 768)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()

    def design_tap(self, x, y):
        w, h = self.browser.evaluate("[innerWidth, innerHeight]")
        self.browser.tap(x / 1024 * w, (1 - y / 768) * h)

    def test_a_visit_reaches_the_activity_then_starts_offline_and_asks_to_turn(self):
        b = self.browser
        b.navigate(self.server.url + "?trace=keep")
        state = b.wait_for("window.tinystage && tinystage.state !== 'loading' && tinystage.state",
                           timeout=60, what="the page to load")
        self.assertIn(state, ("veil", "running"), b.evaluate("tinystage.message"))
        if state == "veil":
            self.design_tap(512, 384)
            b.wait_for("tinystage.state === 'running'", what="the veil to go")
        scene_shown(b, "MainScreen")
        n = len(b.evaluate("tinystage.trace"))
        self.design_tap(525, 195)  # Play
        scene_shown(b, "LevelScreen", after=n, timeout=20)
        n = len(b.evaluate("tinystage.trace"))
        self.design_tap(319, 630)  # tile 1, the piano
        scene_shown(b, "PianoView", after=n, timeout=20)

        with self.subTest("offline"):
            b.wait_for("navigator.serviceWorker.controller !== null", timeout=90,
                       what="the worker to take the page")
            b.wait_for("tinystage.offline === 'activated'", timeout=90, what="the offline copy")
            self.server.stop()
            b.refresh()
            b.wait_for("window.tinystage && tinystage.navigationToFirstFrameMs && "
                       "tinystage.state === 'running' || (window.tinystage && "
                       "tinystage.state === 'veil')", timeout=60,
                       what="the game to start with the server gone")

        with self.subTest("portrait"):
            b.resize(390, 844)
            shown = b.wait_for("innerHeight > innerWidth && [getComputedStyle("
                               "document.getElementById('turn')).display, getComputedStyle("
                               "document.getElementById('canvas')).visibility]", timeout=10,
                               what="a portrait window")
            self.assertEqual(shown, ["flex", "hidden"])
            b.screenshot(os.path.join(harness.WORK_DIR, "webkit-portrait.png"))
