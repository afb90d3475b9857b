#!/usr/bin/env python3
"""The game on an asset folder made hostile, the way an outside attack made it, with small budgets.

    hostile_assets_check.py headless TINYSTAGE ASSETS WORKDIR plain|sanitized
    hostile_assets_check.py desktop TINYSTAGE ASSETS WORKDIR plain|sanitized
    hostile_assets_check.py lying TINYSTAGE ASSETS WORKDIR plain|sanitized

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
lying     files whose headers lie about the work they take, each a case of one table, against the
          player (or the runner) on the real folder: a 1 x 1 picture followed by 15 MB of
          compressed zeros (15 GB inflated), as the loading screen's and the main screen's
          backgrounds; the launch jingle as an MP3 whose Xing header claims 2 frames and which holds
          2.6 hours of them; and a 1 s jingle behind a 300 KiB ID3 tag (cover art), which plays. The
          first frame comes within 1 s of the plain run's and the peak memory stays under 300 MB
          above it.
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


def idat_bomb_png(megabytes=15):
    """1 x 1 pixel declared, then `megabytes` of compressed zeros: a thousand times that inflated."""
    # After a full flush a deflate stream starts afresh, so every mebibyte of zeros compresses to
    # the same bytes: made once and repeated, with the checksum of all those zeros at the end.
    z = zlib.compressobj(9)
    zeros = bytes(1 << 20)
    first = z.compress(zeros) + z.flush(zlib.Z_FULL_FLUSH)
    piece = z.compress(zeros) + z.flush(zlib.Z_FULL_FLUSH)
    count = megabytes * 1000 * 1000 // len(piece)
    inflated = (count + 1) << 20
    adler = ((inflated % 65521) << 16) | 1
    data = first + piece * count + b"\x03\x00" + struct.pack(">I", adler)
    chunks = b"".join(png_chunk(b"IDAT", data[i:i + (1 << 20)]) for i in range(0, len(data), 1 << 20))
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0)) + chunks +
            png_chunk(b"IEND", b""))


def mp3_frames(data):
    """The frames of an MP3 of MPEG 2.5 layer III at 8 kHz (what sox writes at 8 kbit/s)."""
    frames, at = [], 0
    while at + 4 <= len(data):
        if data[at] == 0xFF and data[at + 1] == 0xE3:
            frames.append(data[at:at + 72 + ((data[at + 2] >> 1) & 1)])
            at += len(frames[-1])
        else:
            at += 1
    return frames


def lying_mp3(workdir, hours=2.6):
    """Hours of 8 kbit/s frames behind a Xing header that claims two: about 9 MB."""
    one = os.path.join(workdir, "one_second.mp3")
    subprocess.run(["sox", "-n", "-r", "8000", "-c", "1", "-C", "8", one, "synth", "1", "sine", "440"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    frames = mp3_frames(open(one, "rb").read())
    # Mono MPEG 2.5: the Xing tag follows 9 bytes of side information.
    xing = frames[0][:4] + bytes(9) + b"Xing" + struct.pack(">III", 3, 2, 144)
    xing += bytes(72 - len(xing))
    count = int(hours * 3600 / 0.072)
    return xing + b"".join(frames[i % len(frames)] for i in range(count))


def id3_tagged(mp3, size=300 * 1024):
    """An ID3v2.3 tag of `size` bytes of cover art in front of `mp3`."""
    art = b"\x00image/jpeg\x00\x03\x00" + bytes(random_bytes(size))
    frame = b"APIC" + struct.pack(">I", len(art)) + b"\x00\x00" + art
    n = len(frame)
    syncsafe = bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
    return b"ID3\x03\x00\x00" + syncsafe + frame + mp3


def random_bytes(n):
    import random
    return random.Random(30).randbytes(n)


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
        # the other languages' folders are left out: the broken English files are the point
        if (name.endswith(".png") or os.path.exists(os.path.join(folder, name))
                or os.path.isdir(os.path.join(assets, name))):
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


def linked_copy(assets, folder):
    os.makedirs(folder)
    for name in os.listdir(assets):
        if os.path.isdir(os.path.join(assets, name)):
            shutil.copytree(os.path.join(assets, name), os.path.join(folder, name))
            continue
        try:
            os.link(os.path.join(assets, name), os.path.join(folder, name))
        except OSError:
            shutil.copyfile(os.path.join(assets, name), os.path.join(folder, name))


def first_frame(tinystage, display, folder, workdir, extra_env=None):
    """The player until its first frame: seconds from start, peak memory in KiB, what it said."""
    env = {k: v for k, v in os.environ.items() if k not in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY")}
    env.update(DISPLAY=display, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(workdir, "out.raw"),
               TINYSTAGE_EXIT_AFTER_FIRST_FRAME="1")
    env.update(extra_env or {})
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":detect_leaks=0"
    start = time.monotonic_ns()
    proc = subprocess.run([tinystage, "--assets", folder], cwd=workdir, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    out = proc.stdout.decode(errors="replace")
    stamps = [int(line.split()[1]) for line in out.splitlines() if line.startswith("first_frame_monotonic_ns")]
    if proc.returncode != 0 or not stamps:
        fail(f"the player on {folder} ended with {proc.returncode} and no first frame: {proc.stderr[-2000:]}")
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return (stamps[0] - start) / 1e9, peak, proc.stderr.decode(errors="replace")


def sounded(path, after=0):
    """Whether the disk driver's 48 kHz stereo 16-bit output holds anything louder than -40 dBFS."""
    import array
    samples = array.array("h", open(path, "rb").read()[after:])
    return any(abs(v) > 328 for v in samples)


def check_lying(tinystage, assets, workdir, build):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
    import xvfb_play
    if not shutil.which("sox"):
        fail("sox is needed to make the MP3 fixtures (make deps-test installs it)")
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    plain = os.path.join(workdir, "plain")
    linked_copy(assets, plain)
    bomb = idat_bomb_png()
    lying = lying_mp3(workdir)
    tagged = id3_tagged(open(os.path.join(assets, "brightnook_loading.mp3"), "rb").read())
    # name: the files replaced, the lines expected about them, whether the jingle sounds.
    cases = [
        ("inflating pictures", {"loading_LandScape_background.png": bomb, "MainScreen_Bg.png": bomb},
         {"loading_LandScape_background.png": "inflates past"}, True),
        ("lying MP3", {"brightnook_loading.mp3": lying}, {"brightnook_loading.mp3": "longer than the 60 s"}, False),
        ("ID3 tag", {"brightnook_loading.mp3": tagged}, {}, True),
    ]
    xvfb = xvfb_play.Xvfb()
    try:
        # Each run in a process of its own, so each peak is its own; the plain run twice, the
        # quicker taken, so a busy moment of the machine does not make the bound.
        args = [sys.executable, os.path.abspath(__file__), "first-frame", tinystage, xvfb.display, workdir]

        def run(folder):
            return json.loads(subprocess.run(args + [folder], stdout=subprocess.PIPE, check=True).stdout)

        base = min((run(plain) for _ in range(2)), key=lambda r: r["seconds"])
        print(f"plain folder: first frame after {base['seconds']:.2f} s, peak {base['peak'] / 1024:.0f} MiB")
        for name, files, lines, sounds in cases:
            folder = os.path.join(workdir, name.replace(" ", "_"))
            linked_copy(assets, folder)
            for f, data in files.items():
                os.remove(os.path.join(folder, f))
                with open(os.path.join(folder, f), "wb") as out:
                    out.write(data)
            got = run(folder)
            print(f"{name}: first frame after {got['seconds']:.2f} s, peak {got['peak'] / 1024:.0f} MiB")
            if got["seconds"] > base["seconds"] + 1:
                fail(f"{name}: the first frame came {got['seconds'] - base['seconds']:.2f} s later than without it")
            if build == "plain" and (got["peak"] - base["peak"]) * 1024 > 300 * 1000 * 1000:
                fail(f"{name}: peak memory {got['peak']} KiB, more than 300 MB above {base['peak']} KiB")
            for f, part in lines.items():
                said = [line for line in got["err"].splitlines() if f"'{f}'" in line]
                if len(said) != 1 or part not in said[0]:
                    fail(f"{name}: expected one line about {f} saying '{part}', got {said}")
            jingle = [line for line in got["err"].splitlines() if "'brightnook_loading.mp3'" in line]
            if sounds and jingle:
                fail(f"{name}: the jingle was refused: {jingle}")
            if sounds and "brightnook_loading.mp3" in files:
                # The runner's trace has its effect event, and no word of it as missing.
                trace = os.path.join(workdir, "id3.trace")
                subprocess.run([tinystage, "--headless", "--until", "1", "--trace", trace, "--assets", folder],
                               cwd=workdir, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                events = [json.loads(line) for line in open(trace, encoding="utf-8")]
                if not any(e["ev"] == "effect" and e.get("file") == "brightnook_loading.mp3" for e in events) or \
                        any(e["ev"] == "asset_missing" for e in events):
                    fail(f"{name}: the runner's trace: {events[:6]}")
            if sounds:
                # Played for a second on the mixer: the jingle's samples reach the output.
                status, err, _ = desktop_seconds(tinystage, xvfb.display, folder, workdir, 1.5)
                if status != 0 or "'brightnook_loading.mp3'" in err:
                    fail(f"{name}: the player ended with {status} or refused the jingle: {err[-2000:]}")
                if not sounded(os.path.join(workdir, "out.raw")):
                    fail(f"{name}: the jingle's samples never reached the sound output")
    finally:
        xvfb.close()


def desktop_seconds(tinystage, display, folder, workdir, seconds):
    env = {k: v for k, v in os.environ.items() if k not in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY")}
    env.update(DISPLAY=display, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(workdir, "out.raw"))
    if "ASAN_OPTIONS" in env:
        env["ASAN_OPTIONS"] += ":detect_leaks=0"
    proc = subprocess.Popen([tinystage, "--assets", folder], cwd=workdir, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    time.sleep(seconds)
    proc.send_signal(signal.SIGTERM)
    _, err = proc.communicate(timeout=30)
    return proc.returncode, err.decode(errors="replace"), None


def first_frame_run(tinystage, display, workdir, folder):
    seconds, peak, err = first_frame(tinystage, display, folder, workdir)
    print(json.dumps({"seconds": seconds, "peak": peak, "err": err}))


def desktop_run(tinystage, display, workdir, folder, *extra):
    status, err, peak = desktop_peak(tinystage, display, folder, workdir, list(extra))
    print(json.dumps({"status": status, "err": err, "peak": peak}))


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "desktop-run":
        desktop_run(*sys.argv[2:])
        return
    if len(sys.argv) >= 2 and sys.argv[1] == "first-frame":
        first_frame_run(*sys.argv[2:])
        return
    if len(sys.argv) != 6:
        print(__doc__)
        sys.exit(2)
    check, tinystage, assets, workdir, build = sys.argv[1:]
    checks = {"headless": check_headless, "desktop": check_desktop, "lying": check_lying}
    if check not in checks:
        print(__doc__)
        sys.exit(2)
    checks[check](tinystage, assets, workdir, build)
    print("ok")


if __name__ == "__main__":
    main()
