"""Files whose headers lie about the work they take, in the browser build.

- MainScreen_Bg.png as a 1 x 1 picture followed by 15 MB of compressed zeros (15 GB inflated): a
  script to the main screen on the simulated clock reports the picture missing, and the run takes
  at most 1 s longer than on the plain build (the whole-file reader stalled for 31 s).
- The launch jingle as an MP3 whose Xing header claims 2 frames over 2.6 hours of them, and as a
  1 s jingle behind a 300 KiB ID3 tag, in real time after the veil's tap: the first is refused in
  one line and the game starts within 1 s of the plain build's start; the second sounds in the
  mixer."""

import os
import shutil
import sys
import time
import unittest

import harness

sys.path.insert(0, os.path.join(harness.ROOT, "tests", "reliability"))
import hostile_assets_check  # noqa: E402


def make_site(folder, replace):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "assets"))
    for name in os.listdir(harness.WEB_DIR):
        if name != "assets":
            os.symlink(os.path.join(harness.WEB_DIR, name), os.path.join(folder, name))
    for name in os.listdir(os.path.join(harness.WEB_DIR, "assets")):
        target = os.path.join(folder, "assets", name)
        if name in replace:
            with open(target, "wb") as f:
                f.write(replace[name])
        else:
            os.symlink(os.path.join(harness.WEB_DIR, "assets", name), target)
    with open(os.path.join(folder, "main.script"), "w") as f:
        f.write("7 quit\n")
    return folder


def run(folder):
    """Seconds from navigation to the end of the script, and the trace."""
    session = harness.Session(folder, viewport=(1024, 768, 1, False))
    try:
        page = session.page
        start = time.monotonic()
        page.navigate(f"{session.server.url}?script=main.script&seed=1")
        page.wait_for("window.tinystage && ['done', 'error'].includes(tinystage.state)", 120,
                      what="the script to finish")
        seconds = time.monotonic() - start
        state = page.evaluate("[tinystage.state, tinystage.exitCode]")
        page.pump(0.2)
        return seconds, state, harness.trace_lines(page.console)
    finally:
        session.close()


def visit(folder):
    """The page in real time: the veil tapped, then the seconds to the launch event, the console,
    and whether an effect sounds in the mixer within 5 s."""
    session = harness.Session(folder, viewport=(1024, 768, 1, False), touch=True)
    try:
        page = session.page
        page.navigate(session.server.url)
        page.wait_for("window.tinystage && tinystage.state !== 'loading' && tinystage.state", 60)
        start = time.monotonic()
        page.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": 512, "y": 384}])
        page.pump(0.05)
        page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        page.wait_for("tinystage.state === 'running'", 30, what="the game to start after the tap")
        while '"ev":"launch"' not in harness.trace_lines(page.console) and time.monotonic() < start + 60:
            page.pump(0.02)
        seconds = time.monotonic() - start
        sounding = False
        deadline = time.monotonic() + 5
        while not sounding and time.monotonic() < deadline:
            sounding = page.evaluate("Module.ccall('tinystage_web_effects_sounding', 'number', [], [])") > 0
            page.pump(0.05)
        return seconds, list(page.console), sounding
    finally:
        session.close()


class LyingJingle(unittest.TestCase):
    def test_a_lying_mp3_is_refused_at_once_and_an_id3_tag_is_no_sound(self):
        work = os.path.join(harness.WORK_DIR, "hostile")
        jingle = os.path.join(harness.WEB_DIR, "assets", "brightnook_loading.mp3")
        os.makedirs(work, exist_ok=True)
        with open(jingle, "rb") as f:
            tagged = hostile_assets_check.id3_tagged(f.read())
        plain = make_site(os.path.join(work, "plain"), {})
        lying = make_site(os.path.join(work, "lying"),
                          {"brightnook_loading.mp3": hostile_assets_check.lying_mp3(work)})
        id3 = make_site(os.path.join(work, "id3"), {"brightnook_loading.mp3": tagged})
        base, _, sounded = visit(plain)
        self.assertTrue(sounded, "the plain jingle did not sound")
        seconds, console, _ = visit(lying)
        said = [text for _, text in console if "brightnook_loading.mp3" in text and not text.startswith('{"t"')]
        self.assertEqual(len(said), 1, said)
        self.assertIn("longer than the 60 s", said[0])
        self.assertLess(seconds, base + 1, f"{seconds:.2f} s against {base:.2f} s")
        _, console, sounded = visit(id3)
        said = [text for _, text in console if "brightnook_loading.mp3" in text and not text.startswith('{"t"')]
        self.assertEqual(said, [])
        self.assertTrue(sounded, "the ID3-tagged jingle did not sound")


class InflatingPicture(unittest.TestCase):
    def test_it_is_refused_while_inflating_and_the_run_goes_on(self):
        work = os.path.join(harness.WORK_DIR, "hostile")
        plain = make_site(os.path.join(work, "plain"), {})
        hostile = make_site(os.path.join(work, "hostile"),
                            {"MainScreen_Bg.png": hostile_assets_check.idat_bomb_png()})
        # The plain build twice, the quicker taken, so a busy moment does not make the bound.
        base = min(run(plain)[0], run(plain)[0])
        seconds, state, trace = run(hostile)
        self.assertEqual(state, ["done", 0])
        self.assertIn('"ev":"asset_missing","file":"MainScreen_Bg.png"', trace)
        self.assertLess(seconds, base + 1, f"{seconds:.2f} s against {base:.2f} s")
