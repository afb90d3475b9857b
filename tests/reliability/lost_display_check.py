#!/usr/bin/env python3
"""The player when its display server goes away mid-game, or a terminating signal comes.

    lost_display_check.py TINYSTAGE ASSETS

The player plays on an X server of its own. A table of signals (HUP, PIPE, ALRM, USR1, QUIT) each
ends it as SIGTERM does, with status 0 and nothing of a crash; then the X server is stopped: the
player ends within 10 s with the exit status the manual gives for it (4) and one line that says
the X server went away, in place of Xlib's own message.
"""
import signal
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
import xvfb_play  # noqa: E402


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    tinystage, assets = sys.argv[1:]
    xvfb = xvfb_play.Xvfb()
    env = {k: v for k, v in os.environ.items() if k not in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY")}
    env.update(DISPLAY=xvfb.display, SDL_AUDIODRIVER="dummy")
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":detect_leaks=0"
    for sig in (signal.SIGHUP, signal.SIGPIPE, signal.SIGALRM, signal.SIGUSR1, signal.SIGQUIT):
        game = subprocess.Popen([tinystage, "--assets", assets], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        time.sleep(1.5)
        game.send_signal(sig)
        try:
            _, err = game.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            game.kill()
            xvfb.close()
            fail(f"{sig.name}: the player was still running 10 s after it")
        if game.returncode != 0:
            xvfb.close()
            fail(f"{sig.name}: status {game.returncode}: {err.decode(errors='replace')[-2000:]}")
        print(f"{sig.name}: ended as on SIGTERM, status 0")
    game = subprocess.Popen([tinystage, "--assets", assets], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    try:
        time.sleep(3)
        if game.poll() is not None:
            fail(f"the player ended before its display did: {game.returncode}: {game.stderr.read().decode()}")
        xvfb.proc.kill()
        xvfb.proc.wait(10)
        _, err = game.communicate(timeout=10)
    except subprocess.TimeoutExpired:
        game.kill()
        fail("the player was still running 10 s after its X server went away")
    finally:
        xvfb.close()
    err = err.decode(errors="replace")
    said = [line for line in err.splitlines() if "X server" in line or "X connection" in line]
    if game.returncode != 4 or said != ["tinystage: the X server went away; the game ends"]:
        fail(f"status {game.returncode}, said {said}: {err[-2000:]}")
    print("the X server stopped: status 4 and one line")
    print("ok")


if __name__ == "__main__":
    main()
