#!/usr/bin/env python3
"""The desktop player in a virtual X display, as a family would use it.

    xvfb_play.py play|silent|background|nodisplay|slow|flood TINYSTAGE DESKTOP_PROBE ASSETS

play      the window shows the loading screen, then the main screen; a click on the video button
          sounds its click in the written audio (SDL's disk driver); the loading jingle is there
          too; Escape on the main screen ends the game with status 0 and one line saying so.
silent    with no usable sound output the game still runs to the main screen and ends cleanly,
          and says once that it plays silently.
background hiding the window pauses the music (and the frame loop); showing and focusing it
          again brings the music back, and the game still ends with Escape.
nodisplay without any display it exits 2 and points at --headless.
settings  store = off in the user's settings file: more apps starts no browser, and the file's bad
          line is told once; kiosk = yes in the system's file: the plain launcher is child-safe.
kiosk     --kiosk: more apps and video open nothing outside the game (a stand-in browser
          records every address handed to it), Escape on the main screen does not end it, holding
          Escape shows a filling bar and ends it with status 0 after 3 s, and SIGTERM still ends
          it; without --kiosk more apps hands the store page to the browser.
slow      every frame made 40 ms late (about 18 frames a second, as a big screen on a slow machine
          draws): clicks are still heard, and Escape, SIGTERM and SIGINT still end the game, each
          within 0.5 s (the check allows twice that for a click and four times for an ending, and
          prints what it measured).
flood     three floods of clicks at once (thousands a second) from launch: frames keep coming (the
          loading screen runs its 6 s and the main screen shows), resident memory stays flat, and
          Escape still ends the game.
"""
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 1024, 768
VIDEO_BUTTON = (60, 60)  # window pixels: design (60, 708)
MORE_APPS_BUTTON = (964, 60)  # design (964, 708)
HOLD_BAR = (255, 214, 0)  # the colour the held quit key fills its bar with
SETTING_VARIABLES = ["TINYSTAGE_" + k.upper().replace("-", "_") for k in
                     ("kiosk", "fullscreen", "store", "video", "music-volume", "effects-volume", "mute",
                      "language", "store-url")]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def start_xvfb(width, height, prefix=()):
    """An Xvfb of its own on a free display (the server picks the number and writes it back), as
    (process, ":N"); the display is None when it did not start, the process then killed.
    `prefix` goes before the command (a processor to pin it to, say)."""
    read_end, write_end = os.pipe()
    # -noreset: an X server resets when its last client leaves, and refuses connections while
    # it does, so a game started right after another ended (or after a screenshot) could find
    # no display on a busy machine.
    proc = subprocess.Popen(
        list(prefix) + ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten",
                        "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.time() + 20
    while not number.endswith(b"\n") and time.time() < deadline:
        ready, _, _ = select.select([read_end], [], [], 1)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip():
        proc.kill()
        proc.wait()
        return proc, None
    return proc, ":" + number.decode().strip()


class Xvfb:
    def __init__(self):
        self.proc, self.display = start_xvfb(WIDTH, HEIGHT)
        if self.display is None:
            fail("Xvfb did not start")

    def run(self, *args, check=True):
        env = dict(os.environ, DISPLAY=self.display)
        return subprocess.run(list(args), env=env, check=check, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, timeout=30)

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def probe(tool, *args):
    out = subprocess.run([tool] + [str(a) for a in args], check=True, stdout=subprocess.PIPE, text=True).stdout
    return [float(v) for v in out.split()]


def heard_until(workdir):
    """How far the written audio has got, in seconds. The mixer falls behind the clock on a busy
    machine, so times in the output are read off it rather than off the wall clock."""
    try:
        return os.path.getsize(os.path.join(workdir, "out.raw")) / (48000 * 4)
    except OSError:
        return 0.0


def start_game(xvfb, tinystage, assets, workdir, audio_driver, args=(), extra_env=None):
    env = {k: v for k, v in os.environ.items()
           if k not in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY") and k not in SETTING_VARIABLES}
    env.update(DISPLAY=xvfb.display, SDL_AUDIODRIVER=audio_driver, TINYSTAGE_MEASURE_LATENCY="1",
               SDL_DISKAUDIOFILE=os.path.join(workdir, "out.raw"))
    # Settings files of the check's own, none unless it writes them: never the machine's.
    env.update(XDG_CONFIG_HOME=os.path.join(workdir, "config"),
               TINYSTAGE_SYSTEM_SETTINGS=os.path.join(workdir, "system.conf"))
    env.update(extra_env or {})
    if "ASAN_OPTIONS" in env:
        # The GL driver's allocations are unloaded with it before the leak check runs, so they
        # show as leaks that no suppression can name. Memory errors are still caught here; the
        # player's own code is leak-checked by desktop_tests.
        env["ASAN_OPTIONS"] += ":detect_leaks=0"
    stderr = open(os.path.join(workdir, "stderr.txt"), "w+")
    game = subprocess.Popen([tinystage, "--assets", assets, *args], env=env, stdout=subprocess.DEVNULL,
                            stderr=stderr)
    started = time.time()
    deadline = started + 15
    while time.time() < deadline:
        if game.poll() is not None:
            stderr.seek(0)
            fail(f"tinystage ended at start with {game.returncode}: {stderr.read()}")
        if xvfb.run("xdotool", "search", "--name", "^TinyStage$", check=False).returncode == 0:
            return game, stderr, started
        time.sleep(0.1)
    game.kill()
    fail("no TinyStage window appeared")


def wait_for_screen(xvfb, tool, workdir, name, picture, other, timeout):
    """Takes pictures of the display until it shows `picture` (and not `other`); returns the file."""
    deadline = time.time() + timeout
    shot = os.path.join(workdir, name + ".png")
    seen = (0.0, 0.0)
    while time.time() < deadline:
        xvfb.run("import", "-window", "root", "-depth", "8", "PNG32:" + shot)
        alike, other_alike = probe(tool, "match", shot, picture)[0], probe(tool, "match", shot, other)[0]
        seen = (alike, other_alike)
        if alike > 0.5 and alike > other_alike + 0.2:
            return shot
        time.sleep(0.3)
    fail(f"the {name} screen never showed (last picture {shot}: {seen[0]:.2f} like it, {seen[1]:.2f} like the other)")


def expect_exit(game, seconds, what):
    """Waits for the game to end with status 0; `what` is what should have ended it."""
    try:
        status = game.wait(seconds)
    except subprocess.TimeoutExpired:
        game.kill()
        fail(f"{what} did not end the game")
    if status != 0:
        fail(f"{what} ended the game with status {status}")


def end_with_escape(xvfb, game):
    xvfb.run("xdotool", "key", "Escape")
    expect_exit(game, 10, "Escape on the main screen")


def tap_video_then_escape(xvfb, game, workdir):
    """On the main screen: clicks the video button once input is on, then ends the game with
    Escape; returns the time of the click in the written audio."""
    time.sleep(0.6)  # the fade's end switches input on
    tapped = heard_until(workdir)
    xvfb.run("xdotool", "mousemove", *map(str, VIDEO_BUTTON), "click", "1")
    time.sleep(1.2)  # the video button keeps input off for 0.8 s
    end_with_escape(xvfb, game)
    return tapped


def check_play(tinystage, tool, assets):
    loading_bg = os.path.join(assets, "loading_LandScape_background.png")
    main_bg = os.path.join(assets, "MainScreen_Bg.png")
    with tempfile.TemporaryDirectory(prefix="tinystage_xvfb_") as workdir:
        xvfb = Xvfb()
        try:
            game, stderr, _ = start_game(xvfb, tinystage, assets, workdir, "disk")
            wait_for_screen(xvfb, tool, workdir, "loading", loading_bg, main_bg, 6)
            wait_for_screen(xvfb, tool, workdir, "main", main_bg, loading_bg, 25)
            main_at = heard_until(workdir)
            tap_at = tap_video_then_escape(xvfb, game, workdir)
        finally:
            xvfb.close()
        stderr.seek(0)
        said = stderr.read()
        out = os.path.join(workdir, "out.raw")
        # The jingle plays from launch, alone.
        jingle, _ = probe(tool, "find", out, os.path.join(assets, "brightnook_loading.mp3"), 0, 2)
        if jingle < 0.8:
            fail(f"the loading jingle is not in the written audio (likeness {jingle:.2f})")
        # The click, over the title music: clearly there after the tap, not before it.
        click = os.path.join(assets, "buttons.mp3")
        after, where = probe(tool, "find", out, click, tap_at - 0.5, tap_at + 1.5)
        before, _ = probe(tool, "find", out, click, main_at, tap_at - 0.5)
        print(f"click likeness {after:.2f} at {where:.2f} s (tap at about {tap_at:.2f} s); "
              f"before the tap at most {before:.2f}")
        if after < 0.3 or after < before + 0.2:
            fail("the click on the video button is not in the written audio")
        for line in said.splitlines():
            if "tap to first audible sample" in line:
                print(line)
        if not re.search(r"tap to first audible sample: [0-9.]+ ms", said):
            fail("the click's sound never left the mixer: " + said)
        endings = [line for line in said.splitlines() if "quitting:" in line]
        if endings != ["[sdl] quitting: the game ended (Back on the main screen)"]:
            fail(f"the end should be one line saying what ended the game, said {endings}")


def check_silent(tinystage, tool, assets):
    loading_bg = os.path.join(assets, "loading_LandScape_background.png")
    main_bg = os.path.join(assets, "MainScreen_Bg.png")
    with tempfile.TemporaryDirectory(prefix="tinystage_xvfb_") as workdir:
        xvfb = Xvfb()
        try:
            game, stderr, _ = start_game(xvfb, tinystage, assets, workdir, "nonexistent")
            wait_for_screen(xvfb, tool, workdir, "main", main_bg, loading_bg, 25)
            tap_video_then_escape(xvfb, game, workdir)
        finally:
            xvfb.close()
        stderr.seek(0)
        said = stderr.read()
        if said.count("playing silently") != 1:
            fail("expected one line saying the game plays silently, got: " + said)


def check_background(tinystage, tool, assets):
    loading_bg = os.path.join(assets, "loading_LandScape_background.png")
    main_bg = os.path.join(assets, "MainScreen_Bg.png")
    with tempfile.TemporaryDirectory(prefix="tinystage_xvfb_") as workdir:
        xvfb = Xvfb()
        try:
            game, _, _ = start_game(xvfb, tinystage, assets, workdir, "disk")
            wait_for_screen(xvfb, tool, workdir, "main", main_bg, loading_bg, 25)
            time.sleep(1.0)
            window = xvfb.run("xdotool", "search", "--name", "^TinyStage$").stdout.split()[0]
            hidden_at = heard_until(workdir)
            xvfb.run("xdotool", "windowunmap", window)
            time.sleep(2.0)
            xvfb.run("xdotool", "windowmap", window)
            # With no window manager here, nothing gives the window its focus back but us.
            xvfb.run("xdotool", "windowfocus", window)
            back_at = heard_until(workdir)
            time.sleep(1.5)
            wait_for_screen(xvfb, tool, workdir, "main again", main_bg, loading_bg, 5)
            end_with_escape(xvfb, game)
        finally:
            xvfb.close()
        out = os.path.join(workdir, "out.raw")
        before = probe(tool, "level", out, hidden_at - 0.9, hidden_at - 0.2)[0]
        during = probe(tool, "level", out, hidden_at + 0.5, back_at - 0.5)[0]
        after = probe(tool, "level", out, back_at + 0.5, back_at + 1.3)[0]
        print(f"music level before hiding {before:.1f} dBFS, hidden {during:.1f}, shown again {after:.1f}")
        if before < -30 or after < -30:
            fail("the title music is not playing around the hidden spell")
        if during > -60:
            fail("the music went on while the window was hidden")


def fake_browser(workdir):
    """A folder with an xdg-open (what SDL hands web addresses to) that only writes them down;
    returns the environment that puts it first and the file it writes."""
    folder = os.path.join(workdir, "bin")
    os.makedirs(folder)
    opened = os.path.join(workdir, "opened.txt")
    script = os.path.join(folder, "xdg-open")
    with open(script, "w") as f:
        f.write('#!/bin/sh\necho "$@" >> "%s"\n' % opened)
    os.chmod(script, 0o755)
    return {"PATH": folder + os.pathsep + os.environ.get("PATH", "")}, opened


def pixel(xvfb, workdir, x, y):
    shot = os.path.join(workdir, "pixel.png")
    xvfb.run("import", "-window", "root", "-depth", "8", "PNG32:" + shot)
    text = subprocess.run(["convert", shot, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"], check=True,
                          stdout=subprocess.PIPE, text=True).stdout
    values = re.search(r"\((\d+),(\d+),(\d+)", text.splitlines()[-1])
    return tuple(int(v) for v in values.groups())


def near(colour, target, slack=40):
    return all(abs(a - b) <= slack for a, b in zip(colour, target))


def opened_addresses(opened, wait=2.0):
    time.sleep(wait)  # the browser is started by a child process of SDL's
    return open(opened).read().split() if os.path.exists(opened) else []


def tap(xvfb, where):
    xvfb.run("xdotool", "mousemove", *map(str, where), "click", "1")
    time.sleep(1.2)  # the button keeps input off for 0.8 s


def check_kiosk(tinystage, tool, assets):
    loading_bg = os.path.join(assets, "loading_LandScape_background.png")
    main_bg = os.path.join(assets, "MainScreen_Bg.png")
    with tempfile.TemporaryDirectory(prefix="tinystage_xvfb_") as workdir:
        browser_env, opened = fake_browser(workdir)
        xvfb = Xvfb()
        try:
            # Without the mode: more apps hands the store page to the browser, as it always has.
            game, _, _ = start_game(xvfb, tinystage, assets, workdir, "dummy", extra_env=browser_env)
            wait_for_screen(xvfb, tool, workdir, "main", main_bg, loading_bg, 25)
            time.sleep(0.6)
            tap(xvfb, MORE_APPS_BUTTON)
            addresses = opened_addresses(opened)
            if len(addresses) != 1 or "store" not in addresses[0]:
                fail(f"without --kiosk more apps should open the store page once, opened {addresses}")
            end_with_escape(xvfb, game)
            os.remove(opened)

            # The mode, from the variable a launcher would set.
            game, stderr, _ = start_game(xvfb, tinystage, assets, workdir, "dummy",
                                         extra_env=dict(browser_env, TINYSTAGE_KIOSK="1"))
            wait_for_screen(xvfb, tool, workdir, "main (kiosk)", main_bg, loading_bg, 25)
            time.sleep(0.6)
            tap(xvfb, MORE_APPS_BUTTON)
            tap(xvfb, VIDEO_BUTTON)
            addresses = opened_addresses(opened)
            if addresses:
                fail(f"with --kiosk nothing should open outside the game, opened {addresses}")
            band = (100, 12)
            before = pixel(xvfb, workdir, *band)
            xvfb.run("xdotool", "key", "Escape")
            time.sleep(1.5)
            if game.poll() is not None:
                fail(f"with --kiosk Escape on the main screen ended the game ({game.returncode})")
            # A hold let go early: the bar goes and the game shows there again.
            xvfb.run("xdotool", "keydown", "Escape")
            time.sleep(1.0)
            xvfb.run("xdotool", "keyup", "Escape")
            time.sleep(0.5)
            after = pixel(xvfb, workdir, *band)
            if not near(after, before):
                fail(f"a hold let go leaves {after} in the top band, where the game showed {before}")
            xvfb.run("xdotool", "keydown", "Escape")
            time.sleep(1.5)
            held = pixel(xvfb, workdir, *band)
            unfilled = pixel(xvfb, workdir, WIDTH - 60, 12)
            print(f"top band before the hold {before}, held halfway {held} at the left, {unfilled} at the right")
            if near(before, HOLD_BAR) or not near(held, HOLD_BAR) or near(unfilled, HOLD_BAR):
                fail("holding Escape shows no bar filling from the left")
            try:
                expect_exit(game, 6, "holding Escape for 3 s")
            finally:
                xvfb.run("xdotool", "keyup", "Escape")
            stderr.seek(0)
            said = stderr.read()
            if said.count("Back held") != 1:
                fail(f"the hold should say once that it quits, said {said!r}")

            # An adult's other ways out still work.
            game, _, _ = start_game(xvfb, tinystage, assets, workdir, "dummy", args=("--kiosk",))
            time.sleep(1.0)
            game.terminate()
            expect_exit(game, 10, "SIGTERM in the child-safe mode")
        finally:
            xvfb.close()


def check_settings(tinystage, tool, assets):
    loading_bg = os.path.join(assets, "loading_LandScape_background.png")
    main_bg = os.path.join(assets, "MainScreen_Bg.png")
    with tempfile.TemporaryDirectory(prefix="tinystage_settings_") as workdir:
        browser_env, opened = fake_browser(workdir)
        os.makedirs(os.path.join(workdir, "config", "tinystage"))
        user = os.path.join(workdir, "config", "tinystage", "tinystage.conf")
        with open(user, "w") as f:
            f.write("# a parent's\nstore = off\nsurprise = yes\n")
        xvfb = Xvfb()
        try:
            # store = off in the user's file: more apps opens nothing, and the bad line is told.
            game, stderr, _ = start_game(xvfb, tinystage, assets, workdir, "dummy", extra_env=browser_env)
            wait_for_screen(xvfb, tool, workdir, "main (store off)", main_bg, loading_bg, 25)
            time.sleep(0.6)
            tap(xvfb, MORE_APPS_BUTTON)
            addresses = opened_addresses(opened)
            if addresses:
                fail(f"with store = off more apps should open nothing, opened {addresses}")
            end_with_escape(xvfb, game)
            stderr.seek(0)
            told = [line for line in stderr.read().splitlines() if line.startswith("[settings]")]
            if told != [f"[settings] {user} line 3: unknown key 'surprise'"]:
                fail(f"the bad line should be told once with its file and line, told {told}")
            os.remove(user)

            # kiosk = yes in the system's file: the plain launcher is child-safe.
            with open(os.path.join(workdir, "system.conf"), "w") as f:
                f.write("kiosk = yes\n")
            game, stderr, _ = start_game(xvfb, tinystage, assets, workdir, "dummy", extra_env=browser_env)
            wait_for_screen(xvfb, tool, workdir, "main (kiosk from the system)", main_bg, loading_bg, 25)
            time.sleep(0.6)
            xvfb.run("xdotool", "key", "Escape")
            time.sleep(1.5)
            if game.poll() is not None:
                fail(f"with kiosk = yes in the system's file Escape ended the game ({game.returncode})")
            xvfb.run("xdotool", "keydown", "Escape")
            try:
                expect_exit(game, 6, "holding Escape for 3 s (kiosk from the system's file)")
            finally:
                xvfb.run("xdotool", "keyup", "Escape")
        finally:
            xvfb.close()


# What the slow and flood checks allow: the goal is 0.5 s; a busy machine gets the rest.
CLICK_HEARD_WITHIN = 0.5 + 0.5
ENDED_WITHIN = 0.5 + 1.5


def ended_within(game, send, what):
    """Sends the ending (a key or a signal), then returns how long the game took to exit."""
    sent = time.time()
    send()
    try:
        status = game.wait(10)
    except subprocess.TimeoutExpired:
        game.kill()
        fail(f"{what} did not end the game within 10 s")
    took = time.time() - sent
    print(f"{what} ended the game in {took:.2f} s")
    if status not in (0, -signal.SIGTERM, -signal.SIGINT):
        fail(f"{what}: the game ended with status {status}")
    if took > ENDED_WITHIN:
        fail(f"{what} took {took:.2f} s to end the game (allowed {ENDED_WITHIN} s)")
    return took


def check_slow(tinystage, tool, assets):
    loading_bg = os.path.join(assets, "loading_LandScape_background.png")
    main_bg = os.path.join(assets, "MainScreen_Bg.png")
    slow = {"TINYSTAGE_TEST_FRAME_DELAY_MS": "40"}
    with tempfile.TemporaryDirectory(prefix="tinystage_slow_") as workdir:
        xvfb = Xvfb()
        try:
            game, _, _ = start_game(xvfb, tinystage, assets, workdir, "disk", extra_env=slow)
            # The game's clock runs at a third of the wall's: the loading screen's 6 s take 20.
            wait_for_screen(xvfb, tool, workdir, "main", main_bg, loading_bg, 60)
            time.sleep(1.5)  # the fade's end switches input on
            taps = []
            for _ in range(4):
                taps.append(heard_until(workdir))
                xvfb.run("xdotool", "mousemove", *map(str, VIDEO_BUTTON), "click", "1")
                time.sleep(3)  # the video button keeps input off for 0.8 s of the game's clock
            ended_within(game, lambda: xvfb.run("xdotool", "key", "Escape"), "Escape")
            out = os.path.join(workdir, "out.raw")
            click = os.path.join(assets, "buttons.mp3")
            for tapped in taps:
                likeness, where = probe(tool, "find", out, click, tapped - 0.2, tapped + 2.5)
                print(f"click at {tapped:.2f} s of the written audio heard at {where:.2f} s "
                      f"(likeness {likeness:.2f})")
                if likeness < 0.3 or where - tapped > CLICK_HEARD_WITHIN:
                    fail(f"a click at {tapped:.2f} s was not heard within {CLICK_HEARD_WITHIN} s")
            for sig in (signal.SIGTERM, signal.SIGINT):
                game, _, _ = start_game(xvfb, tinystage, assets, workdir, "disk", extra_env=slow)
                time.sleep(2)
                ended_within(game, lambda: game.send_signal(sig), sig.name)
        finally:
            xvfb.close()


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def check_flood(tinystage, tool, assets):
    loading_bg = os.path.join(assets, "loading_LandScape_background.png")
    main_bg = os.path.join(assets, "MainScreen_Bg.png")
    with tempfile.TemporaryDirectory(prefix="tinystage_flood_") as workdir:
        xvfb = Xvfb()
        floods = []
        try:
            env = dict(os.environ, DISPLAY=xvfb.display)
            # A point that nothing answers on the loading and the main screen: design (900, 100).
            flood = ["xdotool", "mousemove", "900", "668", "click", "--delay", "0", "--repeat"]
            timed = time.time()
            for f in [subprocess.Popen(flood + ["3000", "1"], env=env) for _ in range(3)]:
                f.wait(60)
            print(f"the floods click about {9000 / (time.time() - timed):.0f} times a second")
            game, _, _ = start_game(xvfb, tinystage, assets, workdir, "disk")
            started = time.time()
            floods = [subprocess.Popen(flood + ["100000000", "1"], env=env) for _ in range(3)]
            # Only frames move the loading screen on to the main screen.
            wait_for_screen(xvfb, tool, workdir, "main under the flood", main_bg, loading_bg, 40)
            print(f"the main screen showed {time.time() - started:.1f} s into the flood")
            samples = []
            for _ in range(6):
                samples.append(resident_kib(game.pid))
                time.sleep(1)
            print("resident KiB during the flood: " + " ".join(map(str, samples)))
            if any(f.poll() is not None for f in floods):
                fail("a flood ended before the checks did: the checks ran without one")
            if os.environ.get("TINYSTAGE_SANITIZED"):
                print("memory bound not checked: a sanitized build's resident memory is not the game's")
            elif samples[-1] - samples[0] > 16 * 1024:
                fail("resident memory grew by more than 16 MiB in 5 s of flood")
            ended_within(game, lambda: xvfb.run("xdotool", "key", "Escape"), "Escape under the flood")
        finally:
            for f in floods:
                if f.poll() is None:
                    f.kill()
            xvfb.close()


def check_nodisplay(tinystage, assets):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env["SDL_AUDIODRIVER"] = "dummy"
    run = subprocess.run([tinystage, "--assets", assets], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True, timeout=30)
    ours = [line for line in run.stderr.splitlines() if line.startswith("tinystage:")]
    if run.returncode != 2 or len(ours) != 1 or "--headless" not in ours[0]:
        fail(f"without a display: status {run.returncode}, said {run.stderr!r}")
    bad = subprocess.run([tinystage, "--frame", "12"], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         text=True, timeout=30)
    if bad.returncode != 2 or len(bad.stderr.strip().splitlines()) != 1:
        fail(f"a bad option: status {bad.returncode}, said {bad.stderr!r}")


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    check, tinystage, tool, assets = sys.argv[1:]
    if check == "play":
        check_play(tinystage, tool, assets)
    elif check == "silent":
        check_silent(tinystage, tool, assets)
    elif check == "background":
        check_background(tinystage, tool, assets)
    elif check == "nodisplay":
        check_nodisplay(tinystage, assets)
    elif check == "kiosk":
        check_kiosk(tinystage, tool, assets)
    elif check == "settings":
        check_settings(tinystage, tool, assets)
    elif check == "slow":
        check_slow(tinystage, tool, assets)
    elif check == "flood":
        check_flood(tinystage, tool, assets)
    else:
        print(__doc__)
        sys.exit(2)
    print("ok")


if __name__ == "__main__":
    main()
