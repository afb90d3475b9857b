"""Starts Debian's headless Chromium and drives one page over the DevTools protocol.

Only what the web tests use: a fresh browser profile, one page target, commands with their
replies, the console's messages in order, and waiting for a condition in the page.
"""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time

import websocket

CHROMIUM = os.environ.get("CHROMIUM", "/usr/bin/chromium")


class CdpError(RuntimeError):
    pass


def die_with_parent():
    """For a child process: ends it when the test that started it dies, however it dies."""
    import ctypes
    import signal

    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class Browser:
    """One headless Chromium with a fresh profile, reached on a debugging port of 127.0.0.1."""

    def __init__(self, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="tinystage-chromium-")
        args = [
            CHROMIUM,
            "--headless=new",
            "--remote-debugging-address=127.0.0.1",
            "--remote-debugging-port=0",
            f"--user-data-dir={self.profile}",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-extensions",
            # WebGL on a machine without a GPU: the software rasteriser, which Chromium keeps
            # behind this switch.
            "--enable-unsafe-swiftshader",
            "--use-angle=swiftshader",
            "--window-size=1024,768",
            *extra_args,
        ]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(
            args + ["about:blank"], stdout=self.log, stderr=subprocess.STDOUT,
            stdin=subprocess.DEVNULL, preexec_fn=die_with_parent,
        )
        self.port = self._wait_for_port()

    def _wait_for_port(self):
        # Chromium writes the port it chose into the profile once it listens.
        path = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise CdpError(f"chromium exited with {self.proc.returncode}: {self.tail_log()}")
            try:
                with open(path) as f:
                    first = f.readline().strip()
                if first:
                    return int(first)
            except FileNotFoundError:
                pass
            time.sleep(0.05)
        raise CdpError("chromium did not open its debugging port in 30 s")

    def tail_log(self):
        self.log.flush()
        with open(self.log.name, "rb") as f:
            return f.read()[-2000:].decode(errors="replace")

    def page(self):
        """The first page target (the about:blank the browser opened with)."""
        import urllib.request

        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list", timeout=10) as r:
            targets = json.load(r)
        for t in targets:
            if t.get("type") == "page":
                return Page(t["webSocketDebuggerUrl"])
        raise CdpError("no page target")

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Page:
    """One page target: send commands, keep every event, read the console in order."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.console = []  # (type, text) in the order the page wrote them
        self.exceptions = []
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Log.enable")

    def _take(self, msg):
        method = msg.get("method")
        if method == "Runtime.consoleAPICalled":
            p = msg["params"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in p["args"])
            self.console.append((p["type"], text))
        elif method == "Runtime.exceptionThrown":
            d = msg["params"]["exceptionDetails"]
            self.exceptions.append(d.get("exception", {}).get("description", d.get("text")))
        elif method:
            self.events.append(msg)

    def send(self, method, **params):
        self.next_id += 1
        mid = self.next_id
        self.ws.send(json.dumps({"id": mid, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == mid:
                if "error" in msg:
                    raise CdpError(f"{method}: {msg['error']}")
                return msg.get("result", {})
            self._take(msg)

    def pump(self, seconds):
        """Reads events for a while without sending anything."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            self.ws.settimeout(left)
            try:
                self._take(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                return
            finally:
                self.ws.settimeout(60)

    def evaluate(self, expression, await_promise=False):
        r = self.send(
            "Runtime.evaluate",
            expression=expression,
            returnByValue=True,
            awaitPromise=await_promise,
        )
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise CdpError(d.get("exception", {}).get("description", d.get("text")))
        return r["result"].get("value")

    def wait_for(self, expression, timeout=30, what=None, await_promise=False):
        """Polls a page expression until it is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression, await_promise)
            if value:
                return value
            if time.monotonic() > deadline:
                raise CdpError(f"timed out after {timeout} s waiting for {what or expression}")
            self.pump(0.05)

    def wait_event(self, method, since, timeout=30):
        """Waits for an event `method` among those that came after the first `since`."""
        deadline = time.monotonic() + timeout
        while True:
            for e in self.events[since:]:
                if e["method"] == method:
                    return e
            if time.monotonic() > deadline:
                raise CdpError(f"no {method} in {timeout} s")
            self.pump(0.05)

    def navigate(self, url):
        """Loads `url` and returns once its load event has fired."""
        since = len(self.events)
        r = self.send("Page.navigate", url=url)
        if r.get("errorText"):
            raise CdpError(f"{url}: {r['errorText']}")
        self.wait_event("Page.loadEventFired", since)

    def reload(self):
        since = len(self.events)
        self.send("Page.reload")
        self.wait_event("Page.loadEventFired", since)

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    def close(self):
        self.ws.close()
