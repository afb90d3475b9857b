"""A picture whose compressed data inflates a thousand times past its size, in the browser build:
MainScreen_Bg.png replaced by a 1 x 1 picture followed by 15 MB of compressed zeros (15 GB
inflated). A script to the main screen on the simulated clock reports the picture missing, and the
run takes at most 1 s longer than on the plain build (the whole-file reader stalled for 31 s)."""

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
