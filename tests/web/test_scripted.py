"""The scripted mode: the runner's scripts played inside the page on the simulated clock give the
desktop runner's traces byte for byte, refuse the same bad scripts with the same words, and take
screenshots off the canvas that look like the runner's own."""

import base64
import os
import subprocess
import tempfile
import unittest

from PIL import Image

import harness

CASES = sorted(n[: -len(".script")] for n in os.listdir(os.path.join(harness.E2E, "cases"))
               if n.endswith(".script"))
BAD = sorted(n[: -len(".script")] for n in os.listdir(os.path.join(harness.E2E, "bad"))
             if n.endswith(".script"))


def setUpModule():
    global session, server, page
    # The runner's frame, so that the canvas is drawn at the runner's size.
    session = harness.Session(harness.site(), viewport=(1024, 768, 1, False))
    server, page = session.server, session.page


def tearDownModule():
    session.close()


def play(script, timeout=180, query="&seed=1"):
    """Loads the page on a script; returns the page's state, message and exit code, and its
    console in order."""
    page.console.clear()
    page.exceptions.clear()
    page.navigate(f"{server.url}?script={script}{query}")
    page.wait_for("window.tinystage && ['done', 'error'].includes(tinystage.state)", timeout,
                  what=f"{script} to finish")
    state = page.evaluate("[tinystage.state, tinystage.message, tinystage.exitCode]")
    page.pump(0.2)  # the last console messages
    return state, list(page.console)


def native_runner():
    for preset in ("release", "debug"):
        path = os.path.join(harness.ROOT, "build", preset, "host", "desktop", "tinystage")
        if os.access(path, os.X_OK):
            return path
    return None


class Traces(unittest.TestCase):
    def test_every_case_gives_the_blessed_trace(self):
        for name in CASES:
            with self.subTest(name):
                (state, message, code), console = play(f"cases/{name}.script")
                self.assertEqual((state, code), ("done", 0), f"{message} {page.exceptions}")
                with open(os.path.join(harness.E2E, "cases", f"{name}.trace")) as f:
                    want = f.read()
                got = harness.trace_lines(console)
                if got != want:
                    out = os.path.join(harness.WORK_DIR, f"{name}.trace")
                    with open(out, "w") as f:
                        f.write(got)
                    self.fail(f"trace differs from the blessed one: diff -u {f.name} {out}")
                # The dumps the case blesses, as the page's file store holds them.
                expected = os.path.join(harness.E2E, "cases", f"{name}.expected")
                for dump in sorted(os.listdir(expected)) if os.path.isdir(expected) else []:
                    with open(os.path.join(expected, dump)) as f:
                        want = f.read()
                    got = page.evaluate(f"Module.FS.readFile('/{dump}', {{encoding: 'utf8'}})")
                    self.assertEqual(got, want, f"{name}: dump {dump}")

    def test_bad_scripts_are_refused_as_the_runner_refuses_them(self):
        for name in BAD:
            with self.subTest(name):
                (state, message, code), console = play(f"bad/{name}.script")
                self.assertEqual((state, code), ("done", 2), message)
                with open(os.path.join(harness.E2E, "bad", f"{name}.stderr")) as f:
                    want = f.read()
                errors = "".join(t + "\n" for k, t in console if k == "warning")
                self.assertIn(want, errors)
                self.assertEqual(harness.trace_lines(console), "")


    def test_a_bad_query_is_refused_with_its_reason(self):
        for script, query, reason in [
            ("cases/readme_example.script", "&seed=x", "seed must be a whole number"),
            ("cases/readme_example.script", "&seed=4294967296", "seed must be a whole number"),
            ("cases/readme_example.script", "&until=soon", "until must be a number of seconds"),
            ("cases/no_such.script", "&seed=1", "cases/no_such.script: HTTP 404"),
        ]:
            with self.subTest(query=query, script=script):
                (state, message, _), console = play(script, query=query)
                self.assertEqual(state, "error")
                self.assertIn(reason, message)
                self.assertEqual(harness.trace_lines(console), "")


class Screenshots(unittest.TestCase):
    SHOTS = ["main.png", "level.png", "piano.png"]

    def test_the_canvas_matches_the_runners_pictures(self):
        runner = native_runner()
        if not runner:
            self.skipTest("no native build (make build) to compare with")
        script = os.path.join(harness.SITE_DIR, "shots", "three_screens.script")
        work = tempfile.mkdtemp(prefix="shots-", dir=harness.WORK_DIR)
        subprocess.run([runner, "--headless", "--script", script, "--seed", "1", "--assets",
                        os.path.join(harness.ROOT, "assets")], cwd=work, check=True,
                       capture_output=True)
        (state, message, code), _ = play("shots/three_screens.script")
        self.assertEqual((state, code), ("done", 0), message)
        for shot in self.SHOTS:
            with self.subTest(shot):
                url = page.evaluate(f"tinystage.shots[{shot!r}] || ''")
                self.assertTrue(url.startswith("data:image/png;base64,"), f"no canvas shot {shot}")
                browser_png = os.path.join(work, "browser_" + shot)
                with open(browser_png, "wb") as f:
                    f.write(base64.b64decode(url.split(",", 1)[1]))
                with Image.open(browser_png) as a, Image.open(os.path.join(work, shot)) as b:
                    error = harness.rmse(a, b)
                self.assertLess(error, 0.05, f"{shot}: RMSE {error:.3f} (pictures in {work})")
