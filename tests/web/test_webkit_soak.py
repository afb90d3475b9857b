"""WebKit's own fault, shown: every end-to-end case played many times in one WebKit as it comes
(test_webkit runs it with JavaScriptCore compiling on the page's thread, where the fault does not
come), failing on any run that traps or ends early. It takes minutes and the fault comes at
random, so it runs only when asked for, with the number of rounds:

    TINYSTAGE_WEBKIT_SOAK=30 tests/web/run -k soak

JavaScriptCore reads its options from the environment (JSC_useOMGJIT=0, JSC_useOMGInlining=0,
JSC_useConcurrentJIT=0), so the same command tells which of its parts the fault needs. It passes
once a WebKit runs the module right."""

import os
import unittest

import harness
import webdriver
from test_webkit import CASES, run_case, trace_of

ROUNDS = int(os.environ.get("TINYSTAGE_WEBKIT_SOAK", "0") or 0)

# JavaScriptCore's words for a WebAssembly trap on a memory access outside the module's memory.
TRAP = "Out of bounds memory access"


def engine_fault(state, got, want):
    """What JavaScriptCore's fault looks like at a case's end, or None: a trap, or a run that
    ended well with its trace cut short."""
    if state[0] == "error" and TRAP in (state[2] or ""):
        return state[2]
    if state[:2] == ["done", 0] and got != want and want.startswith(got):
        return f"the trace ends after {got.count(chr(10))} of its {want.count(chr(10))} lines"
    return None


class WebKitSoak(unittest.TestCase):
    @unittest.skipUnless(ROUNDS > 0, "TINYSTAGE_WEBKIT_SOAK is not set")
    def test_every_run_of_every_case_gives_the_blessed_trace(self):
        why = webdriver.available()
        if why:
            self.skipTest(why)
        wants = {}
        for name in CASES:
            with open(os.path.join(harness.E2E, "cases", f"{name}.trace")) as f:
                wants[name] = f.read()
        server = harness.Server(harness.site()).start()
        # As it comes: without test_webkit's settings.
        browser = webdriver.WebKit()
        faults = []
        runs = 0
        try:
            for r in range(ROUNDS):
                for name in CASES:
                    state = run_case(browser, server, name)
                    got = trace_of(browser)
                    runs += 1
                    if state[:2] == ["done", 0] and got == wants[name]:
                        continue
                    faults.append(f"round {r + 1} {name}: "
                                  f"{engine_fault(state, got, wants[name]) or state}")
                    print(f"\nwebkit soak: {faults[-1]}", flush=True)
                    # A browser that went wrong once is not trusted with the next case.
                    browser.close()
                    browser = webdriver.WebKit()
        finally:
            browser.close()
            server.stop()
        print(f"\nwebkit soak: {runs} runs, {len(faults)} wrong", flush=True)
        self.assertEqual(faults, [])
