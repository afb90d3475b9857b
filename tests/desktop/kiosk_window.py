#!/usr/bin/env python3
"""The child-safe mode under a real window manager (openbox), as a curious child tries it.

    kiosk_window.py held|plain|second TINYSTAGE ASSETS

held   --kiosk --fullscreen: each of F11, Alt+F4, Alt+Space, Alt+Tab (with another window to
       switch to), Super, Super+D, the window manager's close (wmctrl -c), the window manager
       taking the window out of full screen or minimising it, and Escape held 2.9 s leaves the
       game running, full screen (its _NET_WM_STATE and its size read back), and the active
       window; Escape held 3.5 s ends it with status 0 and one line saying so; SIGTERM ends it
       at once with its line.
plain  without --kiosk: F11 leaves full screen as it always has, and the window manager's close
       ends the game with status 0 and one line saying so.
second a second start while a game runs (minimised): it exits 0 at once, saying so, with no
       window and no sound of its own, and the running game's window comes back to the front.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xvfb_play import SETTING_VARIABLES, expect_exit, fail, start_xvfb  # noqa: E402

# Not the window's own 1024 x 768, so a window out of full screen shows in its size.
SCREEN = (1280, 800)


class Display:
    """Xvfb with openbox on it, both started here and stopped at the end."""

    def __init__(self, home):
        self.xvfb, display = start_xvfb(*SCREEN)
        if display is None:
            fail("Xvfb did not start")
        # openbox keeps its session files under the home it is given, not the user's.
        # The game's settings are the check's own too: none, whatever this machine has.
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY") and k not in SETTING_VARIABLES}
        self.env.update(DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local"),
                        XDG_RUNTIME_DIR=home, TINYSTAGE_SYSTEM_SETTINGS=os.path.join(home, "no-system.conf"))
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        deadline = time.time() + 15
        while self.run("wmctrl", "-m", check=False).returncode != 0:
            if time.time() > deadline or self.wm.poll() is not None:
                self.close()
                fail("openbox did not start")
            time.sleep(0.1)
        self.others = []

    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, check=check, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, timeout=30)

    def other_window(self):
        """Another window on the desktop, for Alt+Tab to switch to."""
        self.others.append(subprocess.Popen(["xmessage", "-name", "other", "another window"], env=self.env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # Shown before the game starts, so that on a loaded machine it cannot take the focus from
        # a game that opened first.
        deadline = time.time() + 15
        while time.time() < deadline:
            if self.run("xdotool", "search", "--onlyvisible", "--classname", "^other$", check=False).returncode == 0:
                return
            time.sleep(0.1)
        fail("the other window did not appear")

    def close(self):
        for p in self.others + [self.wm, self.xvfb]:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


def start(display, tinystage, assets, workdir, args, sound=None):
    env = dict(display.env, SDL_AUDIODRIVER="dummy")
    if sound:
        env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=sound)
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":detect_leaks=0"
    log = open(os.path.join(workdir, "stderr.txt"), "w+")
    game = subprocess.Popen([tinystage, "--assets", assets, *args], env=env, stdout=subprocess.DEVNULL, stderr=log)
    deadline = time.time() + 15
    while time.time() < deadline:
        if game.poll() is not None:
            log.seek(0)
            fail(f"tinystage ended at start with {game.returncode}: {log.read()}")
        found = display.run("xdotool", "search", "--onlyvisible", "--name", "^TinyStage$", check=False)
        if found.returncode == 0:
            window = found.stdout.split()[0]
            # openbox puts it full screen and gives it the focus, a moment later on a busy machine.
            settle = time.time() + 5
            while time.time() < settle:
                if display.run("xdotool", "getactivewindow", check=False).stdout.strip() == window:
                    break
                time.sleep(0.1)
            time.sleep(0.5)
            return game, log, window
        time.sleep(0.1)
    game.kill()
    fail("no TinyStage window appeared")


def state(display, window):
    """(full screen and not minimised per _NET_WM_STATE, width, height, the active window's id)."""
    props = display.run("xprop", "-id", window, "_NET_WM_STATE").stdout
    geometry = display.run("xdotool", "getwindowgeometry", "--shell", window).stdout
    size = dict(line.split("=", 1) for line in geometry.split())
    active = display.run("xdotool", "getactivewindow", check=False).stdout.strip()
    shown_full = "_NET_WM_STATE_FULLSCREEN" in props and "_NET_WM_STATE_HIDDEN" not in props
    return shown_full, int(size["WIDTH"]), int(size["HEIGHT"]), active


def hold(display, key, seconds):
    display.run("xdotool", "keydown", key)
    time.sleep(seconds)
    display.run("xdotool", "keyup", key)


def said(log):
    log.seek(0)
    return [line for line in log.read().splitlines() if "quitting" in line or "asked to close" in line]


def check_held(tinystage, assets):
    tries = [
        ("F11", lambda d, w: d.run("xdotool", "key", "F11")),
        ("Alt+F4", lambda d, w: d.run("xdotool", "key", "alt+F4")),
        ("Alt+Space", lambda d, w: d.run("xdotool", "key", "alt+space")),
        ("Alt+Tab", lambda d, w: d.run("xdotool", "key", "alt+Tab")),
        ("Super", lambda d, w: d.run("xdotool", "key", "super")),
        ("Super+D", lambda d, w: d.run("xdotool", "key", "super+d")),
        ("wmctrl -c", lambda d, w: d.run("wmctrl", "-i", "-c", w)),
        ("out of full screen", lambda d, w: d.run("wmctrl", "-i", "-r", w, "-b", "remove,fullscreen")),
        ("minimised", lambda d, w: d.run("xdotool", "windowminimize", w)),
        ("Escape held 2.9 s", lambda d, w: hold(d, "Escape", 2.9)),
    ]
    with tempfile.TemporaryDirectory(prefix="tinystage_kiosk_wm_") as workdir:
        display = Display(workdir)
        try:
            display.other_window()
            game, log, window = start(display, tinystage, assets, workdir, ("--kiosk", "--fullscreen"))
            first = state(display, window)
            print(f"at start: full screen {first[0]}, {first[1]}x{first[2]}, active {first[3]} (game {window})")
            if first[:3] != (True, *SCREEN) or first[3] != window:
                fail(f"the game did not start full screen and active: {first}")
            failures = []
            for name, act in tries:
                act(display, window)
                time.sleep(2.0)  # a close request's bar runs out; a lost full screen comes back
                if game.poll() is not None:
                    log.seek(0)
                    fail(f"{name} ended the game ({game.returncode}); it said:\n{log.read()[-4000:]}")
                now = state(display, window)
                print(f"{name:20} full screen {now[0]}, {now[1]}x{now[2]}, active {'game' if now[3] == window else now[3]}")
                if now != first:
                    failures.append(name)
            if failures:
                fail("the game did not stay full screen and active after " + ", ".join(failures))
            closes = [line for line in said(log) if "asked to close" in line]
            if not closes:
                fail("the window manager's close left no line")
            hold(display, "Escape", 3.5)
            expect_exit(game, 5, "Escape held 3.5 s")
            lines = said(log)
            if [line for line in lines if "quitting" in line] != ["[sdl] quitting: Back held for 3 s"]:
                fail(f"the hold should end the game with one line saying so, said {lines}")

            game, log, window = start(display, tinystage, assets, workdir, ("--kiosk", "--fullscreen"))
            game.terminate()
            expect_exit(game, 5, "SIGTERM in the child-safe mode")
            if [line for line in said(log) if "quitting" in line] != ["[sdl] quitting: SIGTERM"]:
                fail(f"SIGTERM should end the game with one line saying so, said {said(log)}")
        finally:
            display.close()


def check_plain(tinystage, assets):
    with tempfile.TemporaryDirectory(prefix="tinystage_plain_wm_") as workdir:
        display = Display(workdir)
        try:
            game, log, window = start(display, tinystage, assets, workdir, ("--fullscreen",))
            full = state(display, window)
            display.run("xdotool", "key", "F11")
            time.sleep(1.5)
            windowed = state(display, window)
            print(f"F11 from {full[1]}x{full[2]} (full screen {full[0]}) to {windowed[1]}x{windowed[2]} "
                  f"(full screen {windowed[0]})")
            if not full[0] or windowed[0] or windowed[1:3] == SCREEN:
                fail("without --kiosk F11 should take the game out of full screen")
            display.run("wmctrl", "-i", "-c", window)
            expect_exit(game, 5, "the window manager's close without --kiosk")
            if [line for line in said(log) if "quitting" in line] != ["[sdl] quitting: the window was closed"]:
                fail(f"closing should end the game with one line saying so, said {said(log)}")
        finally:
            display.close()


def check_second(tinystage, assets):
    with tempfile.TemporaryDirectory(prefix="tinystage_second_") as workdir:
        display = Display(workdir)
        try:
            first_sound = os.path.join(workdir, "first.raw")
            second_sound = os.path.join(workdir, "second.raw")
            game, log, window = start(display, tinystage, assets, workdir, (), sound=first_sound)
            display.run("xdotool", "windowminimize", window)
            time.sleep(1.0)
            hidden = "_NET_WM_STATE_HIDDEN" in display.run("xprop", "-id", window, "_NET_WM_STATE").stdout
            env = dict(display.env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=second_sound)
            try:
                second = subprocess.run([tinystage, "--assets", assets], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, timeout=10)
            except subprocess.TimeoutExpired:
                fail("a second start went on running: two games at once")
            time.sleep(1.0)
            windows = display.run("xdotool", "search", "--name", "^TinyStage$", check=False).stdout.split()
            shown = "_NET_WM_STATE_HIDDEN" not in display.run("xprop", "-id", window, "_NET_WM_STATE").stdout
            active = display.run("xdotool", "getactivewindow", check=False).stdout.strip()
            print(f"second start: status {second.returncode}, said {second.stdout.strip()!r}; "
                  f"windows {windows}; the first minimised {hidden}, shown again {shown}, active {active == window}")
            if second.returncode != 0 or "already running" not in second.stdout:
                fail(f"a second start should say the game runs and exit 0: {second.returncode}, "
                     f"{second.stdout!r} {second.stderr!r}")
            if windows != [window]:
                fail(f"a second start left windows {windows}, not only the first's {window}")
            if os.path.exists(second_sound):
                fail("a second start opened a sound output of its own")
            if game.poll() is not None:
                fail(f"the first game ended ({game.returncode})")
            if not hidden or not shown or active != window:
                fail("the running game's window did not come back to the front")
            game.terminate()
            expect_exit(game, 10, "SIGTERM")
        finally:
            display.close()


def main():
    checks = {"held": check_held, "plain": check_plain, "second": check_second}
    if len(sys.argv) != 4 or sys.argv[1] not in checks:
        print(__doc__)
        sys.exit(2)
    check, tinystage, assets = sys.argv[1:]
    checks[check](tinystage, assets)
    print("ok")


if __name__ == "__main__":
    main()
