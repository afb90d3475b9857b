"""The page in Firefox ESR, over WebDriver BiDi: the runner's scripts give the blessed traces byte for
byte, the game starts after one visit with the server gone, and held upright the page asks for
the device to be turned. (Headless Firefox here has no WebGL: the page draws without it.)"""

import os
import unittest

import bidi
import harness

CASES = sorted(n[: -len(".script")] for n in os.listdir(os.path.join(harness.E2E, "cases"))
               if n.endswith(".script"))


def setUpModule():
    why = bidi.available()
    if why:
        raise unittest.SkipTest(why)


class FirefoxPage(unittest.TestCase):
    def test_traces_offline_and_portrait(self):
        server = harness.Server(harness.site()).start()
        browser = bidi.Firefox()
        try:
            for name in CASES:
                with self.subTest(name):
                    browser.navigate(f"{server.url}?script=cases/{name}.script&seed=1&trace=keep")
                    state = browser.wait_for(
                        "window.tinystage && ['done', 'error'].includes(tinystage.state) && "
                        "[tinystage.state, tinystage.exitCode, tinystage.message]",
                        timeout=180, what=f"{name} to finish")
                    self.assertEqual(state[:2], ["done", 0], state[2])
                    with open(os.path.join(harness.E2E, "cases", f"{name}.trace")) as f:
                        want = f.read()
                    lines = browser.evaluate("tinystage.trace")
                    got = "".join(t + "\n" for t in lines if t.startswith('{"t":'))
                    if got != want:
                        out = os.path.join(harness.WORK_DIR, f"firefox-{name}.trace")
                        with open(out, "w") as f:
                            f.write(got)
                        self.fail(f"trace differs from the blessed one: diff -u {f.name} {out}")

            with self.subTest("offline"):
                browser.navigate(server.url)
                state = browser.wait_for("window.tinystage && tinystage.state !== 'loading' && "
                                         "tinystage.state", timeout=60, what="the page to load")
                if state == "veil":  # Firefox holds the sound for a gesture
                    browser.tap(512, 384)
                browser.wait_for("window.tinystage && tinystage.offline === 'activated' && "
                                 "navigator.serviceWorker.controller !== null", timeout=90,
                                 what="the offline copy")
                server.stop()
                browser.reload()
                # The game has loaded without a server: it waits for the tap, or runs.
                state = browser.wait_for("window.tinystage && tinystage.state !== 'loading' && "
                                         "tinystage.state", timeout=60,
                                         what="the game to load with the server gone")
                if state == "veil":
                    browser.tap(512, 384)
                browser.wait_for("tinystage.state === 'running' && "
                                 "tinystage.navigationToFirstFrameMs", timeout=30,
                                 what="the game to start with the server gone")

            with self.subTest("portrait"):
                browser.resize(390, 844)
                shown = browser.wait_for(
                    "innerHeight > innerWidth && [getComputedStyle(document.getElementById("
                    "'turn')).display, getComputedStyle(document.getElementById('canvas'))"
                    ".visibility]", timeout=10, what="a portrait viewport")
                self.assertEqual(shown, ["flex", "hidden"])
        finally:
            browser.close()
            server.stop()
