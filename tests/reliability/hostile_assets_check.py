#!/usr/bin/env python3
"""The game on an asset folder made hostile, the way an outside attack made it, with small budgets.

    hostile_assets_check.py headless TINYSTAGE ASSETS WORKDIR plain|sanitized
    hostile_assets_check.py desktop TINYSTAGE ASSETS WORKDIR plain|sanitized

Every fixture is made here, from the real asset folder, and takes little room on the disk:
  bombs      every picture replaced by a PNG of a few kilobytes that declares 8192 x 8192 (256 MiB
             decoded), the full-screen ones by one of 2048 x 2048 (16 MiB): with a 32 MiB budget two
             of those decode at a time (a fade shows two screens) and everything else is a
             placeholder, judged from the header before decoding (a decoded bomb in place of a button
             would cover the screen, and buttons that overlap all answer a tap);
  huge       a particle description of 526 MB (a sparse file), refused by its size before reading;
  FIFO       a picture, a description and a sound that are FIFOs, which a plain open waits on;
  /dev/zero  a picture, a description and a sound that are links to /dev/zero, which never ends;
  outside    a picture that is a link out of the folder, and a description whose texture is
             "../outside.png", with absurd counts;
  long       the launch jingle made an hour long (an 8 kbit/s MP3 of 3.6 MB), refused by the
             desktop player's sound device from its header.

headless  a monkey tour (every screen it reaches) ends with no fault, its trace is valid JSON with
          each broken file reported once, and (in a build without sanitizers) its peak resident
          memory stays below the 32 MiB picture budget plus 100 MB.
desktop   the player under Xvfb plays on the folder with 32 MiB budgets for pictures and sound,
          says once that the jingle is refused, ends on SIGTERM, and its peak resident memory stays
          below that of the player on an empty asset folder plus the two budgets, the pictures'
          textures (as much again as the pictures) and 100 MB.
"""
import json
import os
import resource
import shutil
import signal
import struct
import subprocess
import sys
import time
import zlib

MIB = 1 << 20
BUDGET_MIB = 32
MARGIN = 100 * 1000 * 1000  # bytes


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def bomb_png(side):
    """A grey picture of one bit a pixel, all black: a few kilobytes that decode to side^2 * 4 bytes."""
    row = b"\x00" + b"\x00" * (side // 8)
    data = zlib.compress(row * side, 9)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 1, 0, 0, 0, 0)) +
            png_chunk(b"IDAT", data) + png_chunk(b"IEND", b""))


def small_png():
    row = b"\x00" + b"\xff\x00\x00\xff" * 8
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 6, 0, 0, 0)) +
            png_chunk(b"IDAT", zlib.compress(row * 8)) + png_chunk(b"IEND", b""))


ESCAPING_DESCRIPTION = """<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>texture</key><string>../outside.png</string>
<key>maxParticles</key><integer>999999999</integer>
<key>emissionRate</key><real>1e9</real>
<key>life</key><real>1e9</real>
<key>startSize</key><real>1e30</real>
<key>startSizeVariance</key><real>1e30</real>
</dict></plist>
"""

# Broken files the game asks for on the way, and how each is broken.
SPECIAL = {
    "Back.png": "fifo",
    "Curtain_1.png": "link-out",
    "Curtain_2.png": "zero",
    "backDustyParticles.plist": "huge",
    "mapSelection.plist": "fifo",
    "fruit.plist": "escaping",
    "successSparkle_fullScreen.plist": "zero",
    "buttons.mp3": "fifo",
    "Curtain Open.mp3": "zero",
}


def make_folder(assets, workdir, long_jingle):
    shutil.rmtree(workdir, ignore_errors=True)
    folder = os.path.join(workdir, "assets")
    os.makedirs(folder)
    with open(os.path.join(workdir, "outside.png"), "wb") as f:
        f.write(small_png())
    big, small = bomb_png(8192), bomb_png(2048)
    for name in sorted(n for n in os.listdir(assets) if n.endswith(".png")):
        with open(os.path.join(assets, name), "rb") as f:
            width = struct.unpack(">I", f.read(24)[16:20])[0]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(small if width >= 1024 else big)
    for name in os.listdir(assets):
        if name.endswith(".png") or os.path.exists(os.path.join(folder, name)):
            continue
        # The 2x folder is left out: a game at 1024 x 768 reads the 1x pictures only.
        if os.path.isdir(os.path.join(assets, name)):
            continue
        try:
            os.link(os.path.join(assets, name), os.path.join(folder, name))
        except OSError:
            shutil.copyfile(os.path.join(assets, name), os.path.join(folder, name))
    for name, how in SPECIAL.items():
        path = os.path.join(folder, name)
        if os.path.lexists(path):
            os.remove(path)
        if how == "fifo":
            os.mkfifo(path)
        elif how == "zero":
            os.symlink("/dev/zero", path)
        elif how == "link-out":
            os.symlink("../outside.png", path)
        elif how == "huge":
            with open(path, "wb") as f:
                f.truncate(526 * 1000 * 1000)
        elif how == "escaping":
            with open(path, "w") as f:
                f.write(ESCAPING_DESCRIPTION)
    if long_jingle:
        jingle = os.path.join(folder, "brightnook_loading.mp3")
        os.remove(jingle)
        subprocess.run(["sox", "-n", "-r", "8000", "-c", "1", "-C", "8", jingle, "synth", "3600", "sine", "440"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return folder


def run_measured(args, cwd, timeout=900):
    """Runs to the end; returns status, output, error and the peak resident memory in KiB."""
    proc = subprocess.Popen(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = proc.communicate(timeout=timeout)
    # Reaped by communicate(): its peak is among the children's.
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return proc.returncode, out.decode(errors="replace"), err.decode(errors="replace"), peak


def reported_once(said, files):
    for name in files:
        lines = [line for line in said.splitlines() if f"cannot use asset '{name}'" in line]
        if len(lines) != 1:
            fail(f"{name}: expected one log line, got {len(lines)}: {lines}")


def check_headless(tinystage, assets, workdir, build):
    folder = make_folder(assets, workdir, long_jingle=False)
    trace = os.path.join(workdir, "tour.trace")
    status, out, err, peak = run_measured(
        [tinystage, "--headless", "--monkey", "6000", "--seed", "3", "--assets", folder, "--picture-budget",
         str(BUDGET_MIB), "--trace", trace], workdir)
    print(out, end="")
    if status != 0 or "monkey: no fault" not in out:
        fail(f"status {status}: {err[-3000:]}")
    events = [json.loads(line) for line in open(trace, encoding="utf-8")]
    missing = {e["file"] for e in events if e["ev"] == "asset_missing"}
    for name in ("Back.png", "Curtain_1.png", "Curtain_2.png", "backDustyParticles.plist", "mapSelection.plist",
                 "../outside.png", "buttons.mp3", "Curtain Open.mp3"):
        if name not in missing:
            fail(f"{name} was never reported missing")
    reported_once(err, [n for n in SPECIAL if n in missing] + ["../outside.png"])
    budget_lines = [line for line in err.splitlines() if "picture budget" in line]
    if not budget_lines:
        fail("no picture was refused for the budget: " + err[-2000:])
    limit = BUDGET_MIB * MIB + MARGIN
    print(f"peak resident memory {peak / 1024:.1f} MiB (bound {limit / MIB:.1f} MiB); "
          f"{len(budget_lines)} pictures refused for the budget")
    if build == "plain" and peak * 1024 > limit:
        fail(f"peak resident memory {peak} KiB is above the budget plus 100 MB")


def desktop_peak(tinystage, display, folder, workdir, extra):
    """The player on `folder`: the main screen, Play, the level screen, then SIGTERM. Returns the
    status, what it said and its peak resident memory in KiB."""
    env = {k: v for k, v in os.environ.items() if k not in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY")}
    env.update(DISPLAY=display, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(workdir, "out.raw"))
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":detect_leaks=0"  # the GL driver's, as in xvfb_play.py
    with open(os.path.join(workdir, "stderr.txt"), "w+") as err:
        proc = subprocess.Popen([tinystage, "--assets", folder] + extra, cwd=workdir, env=env,
                                stdout=subprocess.DEVNULL, stderr=err)

        def said(text, timeout):
            deadline = time.time() + timeout
            while time.time() < deadline and proc.poll() is None:
                err.seek(0)
                if text in err.read():
                    return True
                time.sleep(0.2)
            return False

        # The main screen asks for its dust as it is made; its fade ends half a second later.
        if said("'backDustyParticles.plist'", 60):
            time.sleep(2)
            # Play (a placeholder where the button was): on to the level screen, with its burst.
            subprocess.run(["xdotool", "mousemove", "525", str(768 - 195), "click", "1"], env=env, check=False)
            said("'mapSelection.plist'", 20)
        proc.send_signal(signal.SIGTERM)
        status = proc.wait(30)
        err.seek(0)
        text = err.read()
    return status, text, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss


def check_desktop(tinystage, assets, workdir, build):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
    import xvfb_play
    if not shutil.which("sox"):
        fail("sox is needed to make the hour-long jingle (make deps-test installs it)")
    folder = make_folder(assets, workdir, long_jingle=True)
    empty = os.path.join(workdir, "empty")
    os.makedirs(empty)
    xvfb = xvfb_play.Xvfb()
    try:
        # Each run in a process of its own, so each peak is its own.
        args = [sys.executable, os.path.abspath(__file__), "desktop-run", tinystage, xvfb.display, workdir]
        baseline = json.loads(subprocess.run(args + [empty], stdout=subprocess.PIPE, check=True).stdout)
        hostile = json.loads(subprocess.run(args + [folder, "--picture-budget", str(BUDGET_MIB), "--sound-budget",
                                                    str(BUDGET_MIB)], stdout=subprocess.PIPE, check=True).stdout)
    finally:
        xvfb.close()
    for name, run in (("empty folder", baseline), ("hostile folder", hostile)):
        if run["status"] != 0:
            fail(f"the player on the {name} ended with {run['status']}: {run['err'][-3000:]}")
    err = hostile["err"]
    jingle = [line for line in err.splitlines() if "'brightnook_loading.mp3'" in line]
    if len(jingle) != 1 or "longer than the 60 s" not in jingle[0]:
        fail("the hour-long jingle was not refused once: " + "\n".join(jingle))
    reported_once(err, ["brightnook_loading.mp3", "backDustyParticles.plist", "mapSelection.plist"])
    limit = baseline["peak"] * 1024 + 3 * BUDGET_MIB * MIB + MARGIN
    print(f"peak resident memory {hostile['peak'] / 1024:.1f} MiB; on an empty folder "
          f"{baseline['peak'] / 1024:.1f} MiB; bound {limit / MIB:.1f} MiB")
    if build == "plain" and hostile["peak"] * 1024 > limit:
        fail("the player's peak resident memory is above its bound")


def desktop_run(tinystage, display, workdir, folder, *extra):
    status, err, peak = desktop_peak(tinystage, display, folder, workdir, list(extra))
    print(json.dumps({"status": status, "err": err, "peak": peak}))


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "desktop-run":
        desktop_run(*sys.argv[2:])
        return
    if len(sys.argv) != 6:
        print(__doc__)
        sys.exit(2)
    check, tinystage, assets, workdir, build = sys.argv[1:]
    checks = {"headless": check_headless, "desktop": check_desktop}
    if check not in checks:
        print(__doc__)
        sys.exit(2)
    checks[check](tinystage, assets, workdir, build)
    print("ok")


if __name__ == "__main__":
    main()
