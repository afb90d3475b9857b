"""What the web tests share: the build folders, a server of a folder on 127.0.0.1, pictures."""

import os
import subprocess
import sys

import cdp

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
WEB_DIR = os.environ.get("TINYSTAGE_WEB_DIR", os.path.join(ROOT, "build", "web"))
WORK_DIR = os.path.join(ROOT, "build", "web-test")


def isolate():
    """As root, runs this program again in a network namespace of its own whose only device is
    the loopback, so that neither the browser nor the page can reach past 127.0.0.1."""
    import shutil

    if os.environ.get("TINYSTAGE_WEB_NETNS") or os.geteuid() != 0 or not shutil.which("unshare"):
        return
    env = dict(os.environ, TINYSTAGE_WEB_NETNS="1")
    inner = 'ip link set lo up && exec "$0" "$@"'
    r = subprocess.run(["unshare", "--net", "sh", "-c", inner, sys.executable, *sys.argv], env=env)
    sys.exit(r.returncode)


class Server:
    """tools/web/serve on a free port of 127.0.0.1; stop() makes the origin unreachable."""

    def __init__(self, folder, program=None, env=None):
        self.folder = folder
        self.program = program or os.path.join(ROOT, "tools", "web", "serve")
        self.env = env
        self.proc = None
        self.url = None

    def start(self, port=0):
        self.proc = subprocess.Popen(
            [sys.executable, self.program, "--dir", self.folder, "--port", str(port)],
            env=dict(os.environ, **self.env) if self.env else None,
            stdout=subprocess.PIPE,
            stdin=subprocess.DEVNULL,
            text=True,
            preexec_fn=cdp.die_with_parent,
        )
        line = self.proc.stdout.readline().strip()
        if not line.startswith("http://127.0.0.1:"):
            self.stop()
            raise RuntimeError(f"the server did not start: {line!r}")
        self.url = line
        return self

    @property
    def port(self):
        return int(self.url.rsplit(":", 1)[1].strip("/"))

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)
        if self.proc and self.proc.stdout:
            self.proc.stdout.close()
        self.proc = None


class Session:
    """A server of one folder and a fresh browser with one page on it, ended together.
    `viewport` is (width, height, device pixel ratio, mobile) for the page's screen."""

    def __init__(self, folder, browser_args=(), viewport=None, touch=False, server=None):
        self.server = (server or Server(folder)).start()
        self.browser = cdp.Browser(browser_args)
        self.page = self.browser.page()
        if viewport:
            width, height, scale, mobile = viewport
            self.page.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                           deviceScaleFactor=scale, mobile=mobile)
        if touch:
            self.page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def close(self):
        self.page.close()
        self.browser.close()
        self.server.stop()


def pixel(image, x, y):
    return image.getpixel((x, y))[:3]


def near(rgb, want, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, want))


def rmse(a, b, size=(256, 192)):
    """Root mean square error of two pictures scaled to one size, as a fraction of full scale."""
    from PIL import Image, ImageChops, ImageStat

    a = a.convert("RGB").resize(size, Image.BILINEAR)
    b = b.convert("RGB").resize(size, Image.BILINEAR)
    diff = ImageStat.Stat(ImageChops.difference(a, b))
    squares = [s / (size[0] * size[1]) for s in diff.sum2]
    return (sum(squares) / len(squares)) ** 0.5 / 255


E2E = os.path.join(ROOT, "tests", "e2e")
SITE_DIR = os.path.join(WORK_DIR, "site")


def site():
    """The browser build with the runner's scripts beside the page (cases/, bad/, shots/)."""
    if not os.path.isfile(os.path.join(WEB_DIR, "index.html")):
        raise RuntimeError(f"{WEB_DIR} has no index.html: run make web first")
    import shutil

    shutil.rmtree(SITE_DIR, ignore_errors=True)
    os.makedirs(SITE_DIR)
    for name in os.listdir(WEB_DIR):
        os.symlink(os.path.join(WEB_DIR, name), os.path.join(SITE_DIR, name))
    for sub, src in [("cases", os.path.join(E2E, "cases")), ("bad", os.path.join(E2E, "bad")),
                     ("shots", os.path.join(os.path.dirname(__file__), "shots"))]:
        os.makedirs(os.path.join(SITE_DIR, sub))
        for name in os.listdir(src):
            if name.endswith(".script"):
                shutil.copy(os.path.join(src, name), os.path.join(SITE_DIR, sub, name))
    return SITE_DIR


def trace_lines(console):
    """The JSON Lines trace among a page's console messages, as the runner writes it."""
    return "".join(text + "\n" for kind, text in console if kind == "log" and text.startswith('{"t":'))
