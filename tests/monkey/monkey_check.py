#!/usr/bin/env python3
"""The monkey, its replay scripts and the game with no sound card.

    monkey_check.py short EVENTS TINYSTAGE ASSETS WORKDIR
    monkey_check.py memory TINYSTAGE ASSETS WORKDIR
    monkey_check.py replay TINYSTAGE ASSETS WORKDIR
    monkey_check.py crash TINYSTAGE ASSETS WORKDIR
    monkey_check.py regression SCRIPT TINYSTAGE ASSETS WORKDIR
    monkey_check.py headless-silent TINYSTAGE ASSETS WORKDIR
    monkey_check.py desktop-mixer-fails TINYSTAGE DESKTOP_PROBE ASSETS
    monkey_check.py mixer-callbacks SDL_AUDIO_CPP

short      EVENTS seeded random events over every screen: no fault, and every screen visited.
memory     a million events: the monkey's resident memory (the median of the samples around each
           mark) grows by at most 2 MiB from 100,000 to 1,000,000 events; its replay script goes
           to a file as it is made, and its backends keep a bounded window of calls.
replay     the script a monkey run writes replays, with the same seed (the game draws random
           numbers of its own), to the same trace byte for byte.
crash      a monkey that dies of a fatal signal leaves a replay script the runner accepts.
regression a replay script of a fault found once plays to its end with no fault now.
headless-silent  the headless runner never needs a sound card: with SDL's audio unusable and no
           display it plays the same trace as with them.
desktop-mixer-fails  the desktop player when SDL's audio starts but SDL2_mixer cannot open the
           device: it plays on silently to the main screen, says so once, and ends cleanly.
mixer-callbacks  no function the mixer calls back (on its own thread) calls into SDL2_mixer.
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

SCREENS = ["LoadingScreen", "MainScreen", "LevelScreen", "PianoView", "GuitarView", "Xylophone", "BandView",
           "AnimalSoundView", "AnimalInstrumentView", "AlphabetView", "NumbersView"]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(args, cwd, env=None, timeout=1200):
    return subprocess.run(args, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=timeout)


def fresh(workdir):
    os.makedirs(workdir, exist_ok=True)
    for name in os.listdir(workdir):
        path = os.path.join(workdir, name)
        if os.path.isfile(path):
            os.remove(path)
    return workdir


def screens_visited(report):
    line = re.search(r"^monkey: screens visited:(.*)$", report, re.M)
    if not line:
        fail("the monkey printed no screens: " + report)
    words = line.group(1).split()
    return {words[i]: int(words[i + 1]) for i in range(0, len(words) - 1, 2)}


def check_short(events, tinystage, assets, workdir):
    fresh(workdir)
    r = run([tinystage, "--headless", "--monkey", str(events), "--seed", "1", "--assets", assets], workdir)
    print(r.stdout, end="")
    if r.returncode != 0 or "monkey: no fault" not in r.stdout:
        fail(f"status {r.returncode}: {r.stderr[-4000:]}")
    sent = int(re.search(r"^monkey: events (\d+)", r.stdout, re.M).group(1))
    if sent < events:
        fail(f"only {sent} of {events} events sent")
    missed = [s for s in SCREENS if screens_visited(r.stdout).get(s, 0) == 0]
    if missed:
        fail("never reached: " + ", ".join(missed))
    if os.listdir(workdir):
        fail("a run with no fault wrote files: " + ", ".join(os.listdir(workdir)))


def check_memory(tinystage, assets, workdir):
    fresh(workdir)
    r = run([tinystage, "--headless", "--monkey", "1000000", "--seed", "1", "--assets", assets], workdir,
            timeout=1800)
    print(r.stdout, end="")
    if r.returncode != 0 or "monkey: no fault" not in r.stdout:
        fail(f"status {r.returncode}: {r.stderr[-4000:]}")
    line = re.search(r"^monkey: resident KiB, the median .*by events sent:(.*)$", r.stdout, re.M)
    if not line:
        fail("the monkey printed no memory figures")
    marks = {int(a): int(b) for a, b in re.findall(r"(\d+): (\d+)", line.group(1))}
    if 100000 not in marks or 1000000 not in marks:
        fail(f"no figures at 100,000 and 1,000,000 events: {marks}")
    grown = marks[1000000] - marks[100000]
    print(f"resident memory grew by {grown} KiB from 100,000 to 1,000,000 events")
    if grown > 2048:
        fail(f"resident memory grew by {grown} KiB (allowed 2048)")


def check_replay(tinystage, assets, workdir):
    fresh(workdir)
    env = dict(os.environ, TINYSTAGE_MONKEY_SCRIPT="monkey.script")
    m = run([tinystage, "--headless", "--monkey", "3000", "--seed", "7", "--assets", assets, "--trace",
             "monkey.trace"], workdir, env)
    if m.returncode != 0:
        fail(f"the monkey: status {m.returncode}: {m.stderr[-4000:]}")
    script = open(os.path.join(workdir, "monkey.script")).read()
    verbs = set(re.findall(r"^[0-9.]+ (\w+)", script, re.M))
    for verb in ("tap", "began", "moved", "ended", "cancelled", "key", "background", "foreground"):
        if verb not in verbs:
            fail(f"no '{verb}' line in 3000 events")
    r = run([tinystage, "--headless", "--script", "monkey.script", "--seed", "7", "--assets", assets, "--trace",
             "replay.trace"], workdir)
    if r.returncode != 0:
        fail(f"the replay: status {r.returncode}: {r.stderr[-4000:]}")
    ours = open(os.path.join(workdir, "monkey.trace")).read().splitlines()
    theirs = open(os.path.join(workdir, "replay.trace")).read().splitlines()
    if ours != theirs:
        first = next((i for i, (a, b) in enumerate(zip(ours, theirs)) if a != b), min(len(ours), len(theirs)))
        fail(f"the replay's trace parts at line {first + 1}: "
             f"{ours[first] if first < len(ours) else 'END'} / {theirs[first] if first < len(theirs) else 'END'}")
    if len([line for line in ours if '"ev":"scene"' in line]) < 10:
        fail("the monkey's run hardly left the first screens")
    print(f"{len(ours)} trace lines replayed identically")


def check_crash(tinystage, assets, workdir):
    fresh(workdir)
    env = dict(os.environ)
    # The abort is ours: a core file or a sanitizer's leak report of the half-run is no news.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0:disable_coredump=1"
    game = subprocess.Popen([tinystage, "--headless", "--monkey", "100000000", "--seed", "5", "--assets", assets],
                            cwd=workdir, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    time.sleep(2)
    game.send_signal(signal.SIGABRT)
    _, err = game.communicate(timeout=60)
    if game.returncode != -signal.SIGABRT:
        fail(f"status {game.returncode} after SIGABRT: {err[-2000:]}")
    path = os.path.join(workdir, "monkey-5.script")
    if "monkey-5.script" not in err or not os.path.exists(path):
        fail("no replay script named on a crash: " + err[-2000:])
    text = open(path).read()
    if "--seed 5" not in text or len(text.splitlines()) < 10:
        fail("the replay script is short or does not name its seed: " + text[:500])
    r = run([tinystage, "--headless", "--script", "monkey-5.script", "--seed", "5", "--assets", assets], workdir)
    if r.returncode != 0:
        fail(f"the runner refuses the crash's replay script: {r.stderr[-2000:]}")
    print(f"crash replay script of {len(text.splitlines())} lines")


def check_regression(script, tinystage, assets, workdir):
    fresh(workdir)
    seed = re.search(r"--seed (\d+)", open(script).read())
    r = run([tinystage, "--headless", "--script", script, "--seed", seed.group(1) if seed else "1", "--assets",
             assets], workdir)
    if r.returncode != 0:
        fail(f"status {r.returncode}: {r.stderr[-4000:]}")


def check_headless_silent(tinystage, assets, workdir):
    fresh(workdir)
    args = [tinystage, "--headless", "--monkey", "2000", "--seed", "3", "--assets", assets, "--trace"]
    normal = run(args + ["normal.trace"], workdir)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env["SDL_AUDIODRIVER"] = "nonexistent"
    silent = run(args + ["silent.trace"], workdir, env)
    if normal.returncode != 0 or silent.returncode != 0:
        fail(f"status {normal.returncode} / {silent.returncode}: {silent.stderr[-2000:]}")
    a = open(os.path.join(workdir, "normal.trace")).read()
    if a != open(os.path.join(workdir, "silent.trace")).read():
        fail("the headless game plays differently without a sound card")
    if '"ev":"effect"' not in a:
        fail("no effect in the trace")
    if "playing silently" in silent.stderr:
        fail("the headless runner tried a sound card")


def check_desktop_mixer_fails(tinystage, tool, assets):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
    import xvfb_play as xp

    loading_bg = os.path.join(assets, "loading_LandScape_background.png")
    main_bg = os.path.join(assets, "MainScreen_Bg.png")
    with tempfile.TemporaryDirectory(prefix="tinystage_nomixer_") as workdir:
        # SDL's disk driver starts, then cannot open its output (a folder sits in its place), so
        # SDL's audio is up and only the mixer's device fails.
        os.mkdir(os.path.join(workdir, "out.raw"))
        xvfb = xp.Xvfb()
        try:
            game, stderr, _ = xp.start_game(xvfb, tinystage, assets, workdir, "disk")
            xp.wait_for_screen(xvfb, tool, workdir, "main", main_bg, loading_bg, 25)
            time.sleep(0.6)
            # Play, which leads on through the loading screen: the game keeps going with no sound.
            xvfb.run("xdotool", "mousemove", "525", str(768 - 195), "click", "1")
            xp.wait_for_screen(xvfb, tool, workdir, "level", os.path.join(assets, "LevelScreenBg.png"), main_bg, 25)
            if game.poll() is not None:
                fail(f"the game ended with {game.returncode}")
            game.send_signal(signal.SIGTERM)
            game.wait(10)
        finally:
            xvfb.close()
        stderr.seek(0)
        said = stderr.read()
    ours = [line for line in said.splitlines() if "playing silently" in line]
    if len(ours) != 1:
        fail("expected one line saying the game plays silently, got: " + said)
    if "nonexistent" in ours[0] or "not available" in ours[0]:
        fail("SDL's audio itself failed; this check wants the mixer's device to fail: " + ours[0])
    print(ours[0])


def check_mixer_callbacks(source):
    text = open(source).read()
    registered = re.findall(
        r"Mix_(?:RegisterEffect|ChannelFinished|HookMusicFinished|HookMusic|SetPostMix)\s*\(([^;]*)\)\s*;", text)
    names = set()
    for args in registered:
        names.update(re.findall(r"&?(?:\w+::)*(\w+)", args))
    checked = 0
    for name in names:
        for m in re.finditer(r"\n[^\n;]*\b" + name + r"\s*\([^)]*\)\s*\{", text):
            depth, i = 1, m.end()
            while depth and i < len(text):
                depth += {"{": 1, "}": -1}.get(text[i], 0)
                i += 1
            body = text[m.end():i]
            calls = re.findall(r"\b(Mix_\w+|SDL_LockAudio\w*)\s*\(", body)
            if calls:
                fail(f"{name}, which the mixer calls back on its own thread, calls {', '.join(sorted(set(calls)))}")
            checked += 1
    if registered and not checked:
        fail("found no body for the mixer callbacks " + ", ".join(sorted(names)))
    print(f"{len(registered)} mixer callback registrations, {checked} callback bodies free of mixer calls")


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        sys.exit(2)
    check, args = sys.argv[1], sys.argv[2:]
    checks = {
        "short": lambda: check_short(int(args[0]), *args[1:]),
        "memory": lambda: check_memory(*args),
        "replay": lambda: check_replay(*args),
        "crash": lambda: check_crash(*args),
        "regression": lambda: check_regression(*args),
        "headless-silent": lambda: check_headless_silent(*args),
        "desktop-mixer-fails": lambda: check_desktop_mixer_fails(*args),
        "mixer-callbacks": lambda: check_mixer_callbacks(*args),
    }
    if check not in checks:
        print(__doc__)
        sys.exit(2)
    checks[check]()
    print("ok")


if __name__ == "__main__":
    main()
