"""Firefox for the web tests: Debian's Firefox ESR, headless, with a fresh profile, driven over
WebDriver BiDi (its own WebSocket; no geckodriver needed). Only what the tests use: navigation,
a page's viewport, a pointer's tap, evaluating an expression and reading back its value."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import time

import websocket

import cdp

FIREFOX = "/usr/bin/firefox-esr"

# Nothing of the browser's own on the network, nothing between the test and the page.
PREFS = {
    "app.update.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.enabled": False,
    "services.settings.server": "http://127.0.0.1:9/",
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "media.autoplay.default": 0,
    "dom.serviceWorkers.testing.enabled": True,
}


def available():
    return None if os.access(FIREFOX, os.X_OK) else f"no {FIREFOX} (Debian's firefox-esr)"


class BidiError(RuntimeError):
    pass


def value_of(remote):
    """A BiDi remote value as Python."""
    t = remote.get("type")
    if t in ("undefined", "null"):
        return None
    if t in ("string", "boolean"):
        return remote["value"]
    if t == "number":
        v = remote["value"]
        return float(v) if isinstance(v, str) else v
    if t == "array":
        return [value_of(v) for v in remote.get("value", [])]
    if t == "object":
        return {k if isinstance(k, str) else value_of(k): value_of(v)
                for k, v in remote.get("value", [])}
    return remote.get("value", {})


class Firefox:
    def __init__(self, width=1024, height=768):
        self.profile = tempfile.mkdtemp(prefix="tinystage-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w", encoding="utf-8") as f:
            for k, v in PREFS.items():
                f.write(f"user_pref({json.dumps(k)}, {json.dumps(v)});\n")
        self.log = open(os.path.join(self.profile, "firefox.log"), "w+b")
        env = dict(os.environ, HOME=self.profile, MOZ_HEADLESS="1")
        self.proc = subprocess.Popen(
            [FIREFOX, "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port", "0", "about:blank"],
            stdout=self.log, stderr=subprocess.STDOUT, env=env, preexec_fn=cdp.die_with_parent)
        url = None
        deadline = time.monotonic() + 30
        while url is None:
            self.log.seek(0)
            m = re.search(rb"WebDriver BiDi listening on (ws://\S+)", self.log.read())
            if m:
                url = m.group(1).decode()
            elif time.monotonic() > deadline or self.proc.poll() is not None:
                self.close()
                raise BidiError("Firefox did not start its WebDriver BiDi server")
            else:
                time.sleep(0.1)
        self.ws = websocket.create_connection(url.rstrip("/") + "/session", timeout=120,
                                              suppress_origin=True)
        self.next_id = 0
        self.send("session.new", capabilities={})
        self.context = self.send("browsingContext.getTree")["contexts"][0]["context"]
        self.resize(width, height)

    def send(self, method, **params):
        self.next_id += 1
        mid = self.next_id
        self.ws.send(json.dumps({"id": mid, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == mid:
                if msg.get("type") == "error":
                    raise BidiError(f"{method}: {msg.get('error')}: {msg.get('message')}")
                return msg.get("result", {})

    def navigate(self, url):
        self.send("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def reload(self):
        self.send("browsingContext.reload", context=self.context, wait="complete")

    def resize(self, width, height):
        self.send("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height})

    def tap(self, x, y):
        """A pointer press and release at a page point (CSS pixels)."""
        self.send("input.performActions", context=self.context, actions=[{
            "type": "pointer", "id": "finger", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "x": int(x), "y": int(y)},
                        {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 50},
                        {"type": "pointerUp", "button": 0}]}])
        self.send("input.releaseActions", context=self.context)

    def evaluate(self, expression, await_promise=False):
        r = self.send("script.evaluate", expression=expression, awaitPromise=await_promise,
                      target={"context": self.context}, resultOwnership="none")
        if r.get("type") == "exception":
            raise BidiError(r["exceptionDetails"].get("text"))
        return value_of(r["result"])

    def wait_for(self, expression, timeout=30, what=None):
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except BidiError:
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise BidiError(f"timed out after {timeout} s waiting for {what or expression}")
            time.sleep(0.05)

    def close(self):
        try:
            if getattr(self, "ws", None):
                self.send("browser.close")
        except Exception:
            pass
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
