"""A child's visit in real time, on a phone-shaped landscape screen with touch, under the browser's
default autoplay rules: the start veil, the jingle, the page going to the background and back,
fingers on the Play button, a level tile and the piano's keys, Escape and the browser's Back."""

import json
import time
import unittest

import cdp
import harness

# A phone held sideways: wider than 4:3, so the design area is stretched on both axes unequally.
WIDTH, HEIGHT = 844, 390


def setUpModule():
    global session, server, page
    session = harness.Session(harness.site(), viewport=(WIDTH, HEIGHT, 2, True), touch=True)
    server, page = session.server, session.page


def tearDownModule():
    session.close()


def on_screen(x, y):
    """A design point (1024 x 768, y up) on the page, in CSS pixels."""
    return {"x": x / 1024 * WIDTH, "y": (1 - y / 768) * HEIGHT}


def touch(*fingers):
    """Fingers (id, design x, design y) down together, then lifted."""
    points = [dict(on_screen(x, y), id=i) for i, x, y in fingers]
    page.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=points)
    page.pump(0.05)
    page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


def events():
    lines = harness.trace_lines(page.console).splitlines()
    return [json.loads(line) for line in lines]


def wait_for_event(match, timeout=15, what=None, after=0):
    """Waits for a trace event for which match(event) holds, past the first `after` events."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for e in events()[after:]:
            if match(e):
                return e
        page.pump(0.1)
    raise AssertionError(f"no {what or 'such event'} in the trace after {timeout} s")


def scene(name):
    return lambda e: e["ev"] == "scene" and e["name"] == name


def arrive(name, after=0):
    """Waits for screen `name` to show and its fade in to end (the input is on again)."""
    shown = wait_for_event(scene(name), timeout=12, what=f"the {name}", after=after)
    at = events().index(shown)
    wait_for_event(lambda e: e["ev"] == "scene_destroyed", timeout=3,
                   what=f"the end of the fade to {name}", after=at)


def call(name):
    return page.evaluate(f"Module.ccall({name!r}, 'number', [], [])")


class Visit(unittest.TestCase):
    """One visit, step by step: each test goes on from where the last one left the game."""

    broken = None

    def setUp(self):
        if Visit.broken:
            self.skipTest(f"the visit stopped at {Visit.broken}")

    def run(self, result=None):
        # Only this step's own failures stop the visit, not those of other tests before it.
        before = len(result.failures) + len(result.errors) if result else 0
        outcome = super().run(result)
        if result and len(result.failures) + len(result.errors) > before and not Visit.broken:
            Visit.broken = self.id().rsplit(".", 1)[1]
        return outcome

    def test_1_the_veil_waits_for_a_tap_and_the_jingle_starts(self):
        page.navigate(server.url)
        state = page.wait_for("window.tinystage && tinystage.state !== 'loading' && tinystage.state",
                              timeout=30)
        # Chromium holds sound until a gesture: the veil is the page asking for one.
        self.assertEqual(state, "veil", page.evaluate("tinystage.message"))
        self.assertEqual(page.evaluate("tinystage.audio ? tinystage.audio.state : 'none'"),
                         "suspended")
        self.assertEqual(harness.trace_lines(page.console), "", "the game started under the veil")
        touch((0, 512, 384))
        page.wait_for("tinystage.state === 'running' && tinystage.audio.state === 'running'",
                      what="the sound to start after the tap")
        self.assertTrue(page.evaluate("document.getElementById('veil').hidden"))
        # The first touch asks for full screen (and then the landscape lock).
        self.assertTrue(page.evaluate("tinystage.fullscreenAsked"))
        first = wait_for_event(lambda e: e["ev"] == "effect", what="the jingle")
        self.assertEqual(first["file"], "brightnook_loading.mp3")
        page.wait_for("Module.ccall('tinystage_web_effects_sounding', 'number', [], []) > 0",
                      what="the jingle to sound in the mixer")
        # The design area fills the window, stretched, no border.
        rect = page.evaluate("(r => [r.left, r.top, r.width, r.height])"
                             "(document.getElementById('canvas').getBoundingClientRect())")
        self.assertEqual(rect, [0, 0, WIDTH, HEIGHT])

    def test_2_the_main_screen_plays_its_music(self):
        arrive("MainScreen")
        page.wait_for("Module.ccall('tinystage_web_music_state', 'number', [], []) === 1",
                      what="the main screen's music")

    def test_3_hidden_pauses_the_music_and_shown_resumes_it(self):
        before = len(events())
        window = page.send("Browser.getWindowForTarget")["windowId"]
        # A real trip to the background: the window minimised and the page frozen, as a phone
        # does to a tab that is switched away from.
        page.send("Browser.setWindowBounds", windowId=window, bounds={"windowState": "minimized"})
        page.send("Page.setWebLifecycleState", state="frozen")
        page.pump(0.5)
        page.send("Page.setWebLifecycleState", state="active")
        self.assertEqual(page.evaluate("document.visibilityState"), "hidden")
        self.assertEqual(call("tinystage_web_music_state"), 2, "the music is not paused")
        self.assertEqual(call("tinystage_web_effects_sounding"), 0)
        hidden = [e["ev"] for e in events()[before:]]
        self.assertEqual(hidden[:3], ["loop", "music_pause", "effects_pause"])
        page.send("Browser.setWindowBounds", windowId=window, bounds={"windowState": "normal"})
        page.wait_for("document.visibilityState === 'visible' && "
                      "Module.ccall('tinystage_web_music_state', 'number', [], []) === 1",
                      what="the music to resume")
        shown = [e["ev"] for e in events()[before:]]
        self.assertEqual(shown[3:6], ["loop", "music_resume", "effects_resume"])
        self.assertEqual([e["running"] for e in events()[before:] if e["ev"] == "loop"],
                         [False, True])

    def test_4_fingers_lead_to_the_piano_and_play_its_keys(self):
        before = len(events())
        touch((7, 525, 195))  # Play
        burst = wait_for_event(lambda e: e["ev"] == "particles" and e["file"] == "mapSelection.plist",
                               what="the Play button's burst", after=before)
        self.assertAlmostEqual(burst["x"], 525, delta=2)
        self.assertAlmostEqual(burst["y"], 195, delta=2)
        arrive("LevelScreen", after=before)
        touch((3, 319, 630))  # tile 1, the piano
        arrive("PianoView", after=before)
        page.pump(1.0)  # the curtain
        keys = len(events())
        # Two fingers, each its own touch: the second goes down while the first is held.
        page.send("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[dict(on_screen(101, 276), id=11)])
        page.pump(0.1)
        page.send("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[dict(on_screen(101, 276), id=11), dict(on_screen(921, 320), id=12)])
        page.pump(0.1)
        page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        wait_for_event(lambda e: e.get("file") == "PianoView_Snd8.mp3", what="key 8", after=keys)
        # And a mouse, as on a laptop.
        at = on_screen(570, 286)
        for kind in ("mousePressed", "mouseReleased"):
            page.send("Input.dispatchMouseEvent", type=kind, button="left", clickCount=1, **at)
        wait_for_event(lambda e: e.get("file") == "PianoView_Snd5.mp3", what="key 5", after=keys)
        played = [e["file"] for e in events()[keys:] if e["ev"] == "effect"]
        self.assertEqual(played, ["PianoView_Snd1.mp3", "PianoView_Snd8.mp3", "PianoView_Snd5.mp3"])
        route = [(e["ev"], e.get("name", e.get("method"))) for e in events()[before:]
                 if e["ev"] in ("scene", "host")]
        self.assertEqual(route, [("scene", "LoadingScreen"), ("host", "showInterstitial"),
                                 ("scene", "LevelScreen"), ("host", "cache_Interstitial"),
                                 ("scene", "LoadingScreen"), ("scene", "PianoView")])
        self.assertEqual(page.evaluate("tinystage.lateAssets"), [], "assets the game waited for")

    def test_4b_the_piano_at_rest_asks_for_no_frames_and_a_key_wakes_it(self):
        # Nothing moves and nothing sounds: the loop rests and the sound's context is suspended.
        page.wait_for("(s => s[3] === '1' && s[4] === '1')(Module.ccall("
                      "'tinystage_web_rest_stats', 'string', [], []).split(' '))", timeout=10,
                      what="the piano to rest")
        self.assertEqual(page.evaluate("tinystage.audio.state"), "suspended")
        self.assertTrue(page.evaluate("tinystage.soundResting"))
        page.evaluate("""window.framesAsked = 0;
          window.requestAnimationFrame = (ask => f => (window.framesAsked++, ask(f)))(
            window.requestAnimationFrame.bind(window));""")
        steps = int(page.evaluate("Module.ccall('tinystage_web_rest_stats', 'string', [], [])")
                    .split()[0])
        page.pump(1.0)
        self.assertEqual(page.evaluate("window.framesAsked"), 0, "a resting page asked for frames")
        now = int(page.evaluate("Module.ccall('tinystage_web_rest_stats', 'string', [], [])")
                  .split()[0])
        # The timer's looks still run the game's clock on.
        self.assertGreater(now - steps, 30)
        keys = len(events())
        touch((13, 101, 276))
        wait_for_event(lambda e: e.get("file") == "PianoView_Snd1.mp3", what="key 1", after=keys)
        page.wait_for("tinystage.audio.state === 'running' && "
                      "Module.ccall('tinystage_web_effects_sounding', 'number', [], []) > 0",
                      what="the key's sound")
        self.assertFalse(page.evaluate("tinystage.soundResting"))
        self.assertGreater(page.evaluate("window.framesAsked"), 0, "the key did not wake the loop")

    def test_5_a_tap_sounds_at_once_whatever_the_decoder_leaves(self):
        # SDL2_mixer's own MP3 decoder keeps the encoder's silent lead-in; the game's device cuts
        # it, so the first sample a tap plays is already the note.
        for name in ["PianoView_Snd1.mp3", "XView_Snd1.mp3", "drum1.mp3", "Do.mp3", "1.mp3",
                     "Animal-1.mp3", "button_click.mp3"]:
            with self.subTest(name):
                lead = "Module.ccall('tinystage_web_effect_lead_ms', 'number', ['string', 'number'], "
                raw = page.evaluate(lead + f"[{name!r}, 1])")
                played = page.evaluate(lead + f"[{name!r}, 0])")
                self.assertGreater(raw, 10, "the decoder no longer leaves a lead-in: is it dr_mp3?")
                self.assertLess(played, 1, f"the game plays {played:.1f} ms of silence first")

    def test_6_escape_and_the_browsers_back_are_the_back_key(self):
        before = len(events())
        page.send("Input.dispatchKeyEvent", type="keyDown", key="Escape", code="Escape",
                  windowsVirtualKeyCode=27)
        page.send("Input.dispatchKeyEvent", type="keyUp", key="Escape", code="Escape",
                  windowsVirtualKeyCode=27)
        arrive("LevelScreen", after=before)
        history = page.send("Page.getNavigationHistory")
        back = history["entries"][history["currentIndex"] - 1]["id"]
        page.send("Page.navigateToHistoryEntry", entryId=back)
        arrive("MainScreen", after=before)
        self.assertTrue(page.evaluate("location.href").startswith(server.url), "the page left")
        page.send("Input.dispatchKeyEvent", type="keyDown", key="Escape", code="Escape",
                  windowsVirtualKeyCode=27)
        page.send("Input.dispatchKeyEvent", type="keyUp", key="Escape", code="Escape",
                  windowsVirtualKeyCode=27)
        page.wait_for("tinystage.state === 'ended'", what="Back on the main screen to end the game")
        self.assertEqual(events()[-1]["ev"], "end")

    def test_7_a_fault_mid_play_offers_the_game_afresh(self):
        # As WebKit's own fault shows itself: the module's trap, thrown out of a frame.
        page.navigate(server.url)
        page.wait_for("window.tinystage && tinystage.state === 'veil'", timeout=30)
        touch((0, 512, 384))
        page.wait_for("tinystage.state === 'running'", what="the game to run after the tap")
        page.evaluate("setTimeout(() => { throw new WebAssembly.RuntimeError('memory access out of bounds'); })")
        page.wait_for("tinystage.state === 'error'", what="the fault to be seen")
        self.assertIn("out of bounds", page.evaluate("tinystage.message"))
        self.assertEqual(page.evaluate("[document.getElementById('veil').hidden, "
                                       "document.getElementById('veil-text').textContent, "
                                       "document.getElementById('loading').hidden]"),
                         [False, "Tap to play again", True])
        page.evaluate("window.beforeAfresh = true")
        touch((0, 512, 384))
        # A fresh page (no mark of the old one) whose game starts: under the veil or, with the
        # tab's gesture behind it, at once.
        page.wait_for("!window.beforeAfresh && window.tinystage && "
                      "['veil', 'running'].includes(tinystage.state)", timeout=30,
                      what="the game to start afresh")


class SlowNetwork(unittest.TestCase):
    """On a slow line the game starts long before its assets are all there, and the main screen
    finds what it shows already downloaded."""

    def test_the_first_screen_waits_only_for_its_own_assets(self):
        with cdp.Browser(["--autoplay-policy=no-user-gesture-required"]) as slow:
            p = slow.page()
            # The page must never stop for the network: every synchronous request is noted.
            p.send("Page.addScriptToEvaluateOnNewDocument", source="""
              window.syncRequests = [];
              const open = XMLHttpRequest.prototype.open;
              XMLHttpRequest.prototype.open = function (method, url, async) {
                if (async === false) window.syncRequests.push(String(url));
                return open.apply(this, arguments);
              };
              // The module compiled as it streams in, and when the bar reaches its end.
              window.streamed = 0;
              const stream = WebAssembly.instantiateStreaming;
              WebAssembly.instantiateStreaming = function () {
                window.streamed++;
                return stream.apply(this, arguments);
              };
              window.barFullAt = null;
              new MutationObserver(() => {
                const bar = document.getElementById('loading');
                if (bar && bar.getAttribute('aria-valuenow') === '100' && window.barFullAt === null)
                  window.barFullAt = performance.now();
              }).observe(document, { subtree: true, attributes: true });""")
            p.send("Network.enable")
            # 4 Mbit/s: the 11 MB of assets take over 20 s.
            p.send("Network.emulateNetworkConditions", offline=False, latency=20,
                   downloadThroughput=500_000, uploadThroughput=500_000)
            p.navigate(server.url)
            p.wait_for("window.tinystage && tinystage.navigationToFirstFrameMs", timeout=30,
                       what="the first frame")
            total = p.evaluate("fetch('assets.json').then(r => r.json()).then(a => a.files.length)",
                               await_promise=True)
            self.assertEqual(p.evaluate("window.streamed"), 1)
            # The bar counts the module: it is full only once the module is in.
            wasm_end = p.evaluate("performance.getEntriesByType('resource')"
                                  ".find(e => e.name.endsWith('/tinystage.wasm')).responseEnd")
            self.assertGreaterEqual(p.evaluate("window.barFullAt"), wasm_end - 50)
            self.assertLess(p.evaluate("tinystage.assetsAtFirstFrame"), total / 10)
            # The main screen, one second in.
            deadline = time.monotonic() + 15
            while '"name":"MainScreen"' not in harness.trace_lines(p.console):
                self.assertLess(time.monotonic(), deadline, "no main screen in 15 s")
                p.pump(0.1)
            p.pump(1.0)
            self.assertEqual(p.evaluate("tinystage.lateAssets"), [],
                             "the main screen had to wait for these")
            self.assertLess(p.evaluate("tinystage.assetsArrived"), total,
                            "the line was not slow: everything had arrived")
            self.assertEqual(p.evaluate("window.syncRequests"), [])
            p.close()
