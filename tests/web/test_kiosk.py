"""The child-safe mode of whoever serves the page: a settings.json beside it saying kiosk, and the
page address's query over it. In the mode the browser's Back never ends the game, more apps opens
nothing, and Escape held 3 s is the adult's way out."""

import json
import os
import shutil
import time
import unittest

import harness

WIDTH, HEIGHT = 1024, 768
SITE = os.path.join(harness.WORK_DIR, "kiosk-site")

# Every window.open the game asks for, kept instead of opened.
CATCH_OPEN = "window.__opened = []; window.open = (...a) => { window.__opened.push(a[0]); return null; };"


def setUpModule():
    global session, page
    shutil.rmtree(SITE, ignore_errors=True)
    os.makedirs(SITE)
    for name in os.listdir(harness.WEB_DIR):
        os.symlink(os.path.join(harness.WEB_DIR, name), os.path.join(SITE, name))
    with open(os.path.join(SITE, "settings.json"), "w") as f:
        json.dump({"kiosk": True, "music-volume": 80, "surprise": 1}, f)
    session = harness.Session(SITE, ["--autoplay-policy=no-user-gesture-required"],
                              viewport=(WIDTH, HEIGHT, 1, False))
    page = session.page


def tearDownModule():
    session.close()


def events():
    return [json.loads(line) for line in harness.trace_lines(page.console).splitlines()]


def wait_for_event(match, what, after=0, timeout=15):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for e in events()[after:]:
            if match(e):
                return e
        page.pump(0.1)
    seen = events()[max(0, after - 8):][-30:]
    raise AssertionError(f"no {what} in the trace after {timeout} s; last events {seen}")


def arrive(name, after=0):
    """Waits for screen `name` and the end of its fade (the input is on again)."""
    shown = wait_for_event(lambda e: e["ev"] == "scene" and e["name"] == name, f"the {name}", after)
    wait_for_event(lambda e: e["ev"] == "scene_destroyed", f"the end of the fade to {name}",
                   events().index(shown))


def click(x, y):
    """A click at design point (x, y), y up."""
    at = {"x": x / 1024 * WIDTH, "y": (1 - y / 768) * HEIGHT}
    page.send("Input.dispatchMouseEvent", type="mouseMoved", **at)
    for kind in ("mousePressed", "mouseReleased"):
        page.send("Input.dispatchMouseEvent", type=kind, button="left", clickCount=1, **at)
        page.pump(0.05)
    page.pump(1.2)  # a button keeps input off for 0.8 s


def escape(kind):
    page.send("Input.dispatchKeyEvent", type=kind, key="Escape", code="Escape", windowsVirtualKeyCode=27)


def start(query=""):
    page.console.clear()
    page.navigate(session.server.url + query)
    page.wait_for("window.tinystage && tinystage.state === 'running'", timeout=30, what="the game")
    page.evaluate(CATCH_OPEN)
    arrive("MainScreen")


class Kiosk(unittest.TestCase):
    def test_1_the_query_overrides_the_file(self):
        # ?kiosk=no: the game as it always was; more apps asks the browser for the store page.
        start("?kiosk=no")
        click(964, 708)
        self.assertEqual(len(page.evaluate("window.__opened")), 1, "more apps opened nothing")

    def test_2_back_never_ends_it_and_escape_held_does(self):
        start()
        warned = [text for kind, text in page.console if "[settings]" in text]
        self.assertEqual(warned, ["[settings] settings.json line 3: unknown key 'surprise'"])
        before = len(events())
        click(525, 195)  # Play
        arrive("LevelScreen", before)
        click(319, 630)  # tile 1, the piano
        arrive("PianoView", before)
        page.pump(1.0)
        back = len(events())
        # Each Back once the screen it leads to is there: the piano's goes by the loading screen.
        for expected in ("LevelScreen", "MainScreen", None, None):
            at = len(events())
            page.evaluate("history.back()")
            if expected:
                arrive(expected, at)
            else:
                wait_for_event(lambda e: e["ev"] in ("end", "end_held"), "Back on the main screen", at)
            page.pump(0.5)
        route = [e.get("name", e["ev"]) for e in events()[back:] if e["ev"] in ("scene", "end", "end_held")]
        self.assertEqual(route[-2:], ["end_held", "end_held"], route)
        self.assertEqual([r for r in route if r.endswith("Screen") or r == "PianoView"][-1], "MainScreen")
        self.assertEqual(page.evaluate("tinystage.state"), "running")
        self.assertTrue(page.evaluate("location.href").startswith(session.server.url), "the page left")
        click(964, 708)  # more apps
        click(60, 708)  # video
        self.assertEqual(page.evaluate("window.__opened"), [], "the mode opened a page")
        # Escape held: running at 2 s, ended by 3.5 s.
        escape("keyDown")
        page.pump(2.0)
        self.assertEqual(page.evaluate("tinystage.state"), "running", "ended before the 3 s")
        page.pump(1.5)
        escape("keyUp")
        page.wait_for("tinystage.state === 'ended'", timeout=3, what="Escape held 3 s to end the game")

    def back_on_the_main_screen(self):
        """What Back on the main screen does: 'end_held' in the mode, 'end' without it."""
        at = len(events())
        page.evaluate("history.back()")
        return wait_for_event(lambda e: e["ev"] in ("end", "end_held"), "Back on the main screen",
                              at)["ev"]

    def test_3_offline_the_mode_holds(self):
        # The worker keeps the settings with the build: a parent's choice is not lost offline.
        start()
        page.wait_for("tinystage.offline === 'activated' && !!navigator.serviceWorker.controller",
                      timeout=60, what="the offline copy")
        port = session.server.port
        session.server.stop()
        try:
            start()
            self.assertIn("[settings] settings.json line 3: unknown key 'surprise'",
                          [text for kind, text in page.console], "the settings were not read")
            self.assertEqual(self.back_on_the_main_screen(), "end_held")
            page.pump(0.5)
            self.assertEqual(page.evaluate("tinystage.state"), "running")
        finally:
            session.server.start(port)

    def test_4_a_site_that_drops_its_settings_drops_them_offline_too(self):
        os.remove(os.path.join(SITE, "settings.json"))
        start()
        self.assertFalse(page.evaluate("caches.has('tinystage-settings')", await_promise=True),
                         "the kept copy outlived the site's own")
        port = session.server.port
        session.server.stop()
        try:
            start()
            self.assertEqual(self.back_on_the_main_screen(), "end")
        finally:
            session.server.start(port)


if __name__ == "__main__":
    unittest.main()
