"""The browser's language: with Chromium speaking Italian (its Accept-Language, which
navigator.languages reports, set over the DevTools protocol), the numbers case plays the Italian files (the runner's English trace with each spoken
number named lang/it/N.mp3), and the page downloads no other language's file."""

import os
import re
import unittest

import harness


def setUpModule():
    global session, server, page
    session = harness.Session(harness.site(), browser_args=("--lang=it",),
                              viewport=(1024, 768, 1, False))
    server, page = session.server, session.page
    # Headless Chromium keeps its own locale whatever --lang says; the override is what a
    # browser set to Italian tells the page.
    agent = page.evaluate("navigator.userAgent")
    page.send("Emulation.setUserAgentOverride", userAgent=agent, acceptLanguage="it-IT,it")
    # Every download in the page's resource list, not only the first 250.
    page.send("Page.addScriptToEvaluateOnNewDocument",
              source="performance.setResourceTimingBufferSize(100000)")


def tearDownModule():
    session.close()


class Italian(unittest.TestCase):
    def test_the_numbers_speak_italian_and_only_italian_is_downloaded(self):
        page.console.clear()
        page.navigate(f"{server.url}?script=cases/learning_numbers.script&seed=1")
        page.wait_for("window.tinystage && ['done', 'error'].includes(tinystage.state)", 180,
                      what="the numbers case to finish")
        state = page.evaluate("[tinystage.state, tinystage.message, tinystage.exitCode]")
        self.assertEqual((state[0], state[2]), ("done", 0), state[1])
        self.assertEqual(page.evaluate("navigator.languages[0]"), "it-IT")
        self.assertEqual(page.evaluate("tinystage.language"), "it")
        page.pump(0.2)
        with open(os.path.join(harness.E2E, "cases", "learning_numbers.trace")) as f:
            english = f.read()
        got = harness.trace_lines(list(page.console))
        self.assertIn('{"t":27.500,"ev":"effect","file":"lang/it/7.mp3","loop":false}', got)
        self.assertEqual(got, re.sub(r'"file":"(\d+\.mp3)"', r'"file":"lang/it/\1"', english))

        fetched = page.evaluate("performance.getEntriesByType('resource').map((e) => e.name)")
        self.assertGreater(len(fetched), 300, "the page's resource list holds every download")
        languages = {re.search(r"/assets/lang/([^/]+)/", u).group(1) for u in fetched
                     if "/assets/lang/" in u}
        self.assertEqual(languages, {"it"}, "language folders fetched")
        self.assertTrue(any(u.endswith("/assets/lang/it/7.mp3") for u in fetched))
        # The pictures with words come in Italian too.
        self.assertTrue(any(u.endswith("/assets/lang/it/Level_7.png") for u in fetched))


if __name__ == "__main__":
    unittest.main()
