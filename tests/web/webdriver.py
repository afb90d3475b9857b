"""WebKit for the web tests: Debian's WebKitWebDriver driving WebKitGTK's MiniBrowser on an Xvfb
display of its own, through plain W3C WebDriver over HTTP. Only what the tests use: a session,
navigation, running a script, window size, pointer actions and a screenshot."""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

import cdp

DRIVER = "/usr/bin/WebKitWebDriver"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


def available():
    """Why WebKit cannot run here, or None when it can."""
    for path in (DRIVER, MINIBROWSER):
        if not os.access(path, os.X_OK):
            return f"no {path} (Debian's webkit2gtk-driver)"
    if not shutil.which("Xvfb"):
        return "no Xvfb"
    return None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebKitError(RuntimeError):
    pass


class WebKit:
    """One MiniBrowser under WebKitWebDriver on a free Xvfb display; close() ends them all."""

    def __init__(self, width=1024, height=768):
        self.home = tempfile.mkdtemp(prefix="tinystage-webkit-")
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, preexec_fn=cdp.die_with_parent)
        display = self.xvfb.stdout.readline().decode().strip()
        if not display:
            self.xvfb.kill()
            raise WebKitError("Xvfb gave no display")
        env = dict(os.environ, DISPLAY=":" + display, HOME=self.home,
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   XDG_DATA_HOME=os.path.join(self.home, "data"),
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   # No GPU here: WebKit draws with the processor.
                   LIBGL_ALWAYS_SOFTWARE="1", WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS="1")
        env.pop("WAYLAND_DISPLAY", None)
        self.port = free_port()
        self.log = open(os.path.join(self.home, "driver.log"), "wb")
        self.driver = subprocess.Popen([DRIVER, f"--port={self.port}"], env=env, stdout=self.log,
                                       stderr=subprocess.STDOUT, preexec_fn=cdp.die_with_parent)
        self.base = f"http://127.0.0.1:{self.port}"
        deadline = time.monotonic() + 20
        while True:
            try:
                self._call("GET", "/status")
                break
            except (urllib.error.URLError, ConnectionError):
                if time.monotonic() > deadline:
                    self.close()
                    raise WebKitError("WebKitWebDriver did not start")
                time.sleep(0.1)
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "MiniBrowser",
            "webkitgtk:browserOptions": {"binary": MINIBROWSER,
                                         "args": ["--automation", f"--geometry={width}x{height}"]},
        }}}
        self.session = self._call("POST", "/session", caps)["sessionId"]
        self.resize(width, height)

    def _call(self, method, path, body=None, timeout=120):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return json.loads(r.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise WebKitError(f"{method} {path}: {e.read().decode(errors='replace')}") from None

    def _s(self, method, path, body=None):
        return self._call(method, f"/session/{self.session}{path}", body)

    def navigate(self, url):
        self._s("POST", "/url", {"url": url})

    def refresh(self):
        self._s("POST", "/refresh", {})

    def evaluate(self, expression):
        return self._s("POST", "/execute/sync", {"script": f"return ({expression});", "args": []})

    def evaluate_async(self, expression):
        """The value of a promise-valued expression."""
        script = f"const done = arguments[arguments.length - 1]; Promise.resolve({expression})" \
                 ".then(done, (e) => done({error: String(e)}));"
        return self._s("POST", "/execute/async", {"script": script, "args": []})

    def wait_for(self, expression, timeout=30, what=None):
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except WebKitError:
                value = None  # a page between two documents
            if value:
                return value
            if time.monotonic() > deadline:
                raise WebKitError(f"timed out after {timeout} s waiting for {what or expression}")
            time.sleep(0.05)

    def resize(self, width, height):
        self._s("POST", "/window/rect", {"width": width, "height": height})

    def tap(self, x, y):
        """A pointer press and release at a page point (CSS pixels)."""
        self._s("POST", "/actions", {"actions": [{
            "type": "pointer", "id": "finger", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "x": int(x), "y": int(y), "origin": "viewport"},
                        {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 50},
                        {"type": "pointerUp", "button": 0}]}]})
        self._s("DELETE", "/actions")

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self._s("GET", "/screenshot")))
        return path

    def close(self):
        try:
            if getattr(self, "session", None):
                self._call("DELETE", f"/session/{self.session}", timeout=20)
        except Exception:
            pass
        for proc in (getattr(self, "driver", None), self.xvfb):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
        if getattr(self, "log", None):
            self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
