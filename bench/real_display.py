"""The player as a family meets it: its real window on an X display (Xvfb, started here), driven
by X clicks, measured from outside: processor time while a screen sits idle, resident memory on
each screen, and the time from start to the first drawn frame as an X client sees it. GCompris
(Debian's gcompris-qt), when installed, is measured beside it the same way; it is not installed
here, and a missing one is reported, not failed."""
import json, os, shutil, signal, statistics, subprocess, sys, tempfile, time

WIDTH, HEIGHT = 1024, 768
IDLE_SECONDS = 30
# Window points (design y flipped): Play on the main screen, the piano's tile on the level
# screen, the page arrow there and the animal band's tile on the second page.
PLAY = (525, 573)
PIANO_TILE = (319, 138)
NEXT_PAGE = (964, 347)
BAND_TILE = (690, 516)
BAND_ANIMALS = [(139, 414), (311, 345), (545, 322), (705, 342), (924, 415),
                (228, 583), (447, 548), (723, 559), (904, 599)]
LOADING_SECONDS = 9.0  # the loading screen between two screens shows 6 s, then a fade
SETTLED_SECONDS = 3.0  # curtains open and tiles dropped


# The tests' own virtual display (a free display number, the same screen size).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "desktop"))
import xvfb_play  # noqa: E402


class Xvfb(xvfb_play.Xvfb):
    def env(self, base):
        env = {k: v for k, v in base.items() if k not in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY")}
        env["DISPLAY"] = self.display
        return env

    def click(self, point, base):
        subprocess.run(["xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1"],
                       env=self.env(base), check=False, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


def cpu_seconds(pid):
    """User and system time of the process and all its threads."""
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status_mb(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024
    return float("nan")


def idle_cpu(pid, seconds=IDLE_SECONDS):
    c0 = cpu_seconds(pid)
    t0 = time.monotonic()
    time.sleep(seconds)
    # Scaled to exactly `seconds`, should the sleep run a little long.
    return (cpu_seconds(pid) - c0) * seconds / (time.monotonic() - t0)


def player_env(base):
    # Sound is mixed as in play (the mixer runs, the music is decoded) and written nowhere.
    return dict(base, SDL_AUDIODRIVER=base.get("BENCH_AUDIODRIVER", "disk"),
                SDL_DISKAUDIOFILE="/dev/null")


def start_player(xvfb, player, assets, base):
    return subprocess.Popen([player, "--assets", assets], env=xvfb.env(player_env(base)),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def tour_idle(player, assets, base):
    """One player from start: idle CPU and resident memory on the main screen, the level screen
    and the piano, in that order."""
    xvfb = Xvfb()
    out = {}
    try:
        game = start_player(xvfb, player, assets, base)
        try:
            time.sleep(LOADING_SECONDS)
            for name, click in (("MainScreen", None), ("LevelScreen", PLAY),
                                ("PianoView", PIANO_TILE)):
                if click:
                    xvfb.click(click, base)
                    time.sleep(LOADING_SECONDS + SETTLED_SECONDS)
                if game.poll() is not None:
                    raise RuntimeError("the player ended on its own")
                out[name] = {"cpu": idle_cpu(game.pid), "rss": status_mb(game.pid, "VmRSS")}
        finally:
            stop(game)
    finally:
        xvfb.close()
    return out


def band_memory(player, assets, base):
    """Resident memory on the animal band's screen after each animal's song has started."""
    xvfb = Xvfb()
    try:
        game = start_player(xvfb, player, assets, base)
        try:
            time.sleep(LOADING_SECONDS)
            xvfb.click(PLAY, base)
            time.sleep(LOADING_SECONDS)
            xvfb.click(NEXT_PAGE, base)
            time.sleep(1.5)
            xvfb.click(BAND_TILE, base)
            time.sleep(LOADING_SECONDS + SETTLED_SECONDS)
            for animal in BAND_ANIMALS:
                xvfb.click(animal, base)
                time.sleep(1.0)
            time.sleep(2.0)
            return {"rss": status_mb(game.pid, "VmRSS"), "peak": status_mb(game.pid, "VmHWM")}
        finally:
            stop(game)
    finally:
        xvfb.close()


def first_frames(tool, player, assets, base, runs=7):
    results = []
    for _ in range(runs):
        xvfb = Xvfb()
        try:
            out = subprocess.run([tool, "20", player, "--assets", assets],
                                 env=xvfb.env(player_env(base)), stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True, timeout=60).stdout
            results.append(json.loads(out))
        finally:
            xvfb.close()
    return results


GCOMPRIS = shutil.which("gcompris-qt") or (
    "/usr/games/gcompris-qt" if os.path.exists("/usr/games/gcompris-qt") else None)


def gcompris_idle(base, seconds=IDLE_SECONDS):
    """GCompris on its own display, in an empty network namespace, with its automatic downloads
    switched off; idle CPU on its first screen once it has settled."""
    xvfb = Xvfb()
    home = tempfile.mkdtemp(prefix="bench_gcompris_")
    try:
        conf = os.path.join(home, ".config", "gcompris")
        os.makedirs(conf)
        with open(os.path.join(conf, "gcompris-qt.conf"), "w") as f:
            # Settled as after some use: no first-run welcome (it animates for as long as it
            # shows), no downloads.
            f.write("[General]\nenableAutomaticDownloads=false\nfullscreen=false\n"
                    "previousWidth=%d\npreviousHeight=%d\n\n[Internal]\nexeCount=10\n"
                    "lastGCVersionRan=30100\n" % (WIDTH, HEIGHT))
        env = xvfb.env(dict(base, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config")))
        peer = subprocess.Popen(["unshare", "-n", GCOMPRIS], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            time.sleep(15)
            if peer.poll() is not None:
                raise RuntimeError("gcompris-qt ended on its own")
            return {"cpu": idle_cpu(peer.pid, seconds), "rss": status_mb(peer.pid, "VmRSS")}
        finally:
            try:
                os.killpg(peer.pid, signal.SIGTERM)
                peer.wait(10)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                os.killpg(peer.pid, signal.SIGKILL)
    finally:
        xvfb.close()
        shutil.rmtree(home, ignore_errors=True)


def spread(values):
    return "%.2f (%.2f-%.2f over %d runs)" % (statistics.median(values), min(values), max(values),
                                              len(values))


def measure(build, assets, base, row, goal, repeats=3):
    section = "real window (Xvfb %dx%d, the renderer the player picks here)" % (WIDTH, HEIGHT)
    player = os.path.join(build, "host/desktop/tinystage")
    if not shutil.which("Xvfb") or not shutil.which("xdotool"):
        row(section, "not measured", "Xvfb or xdotool missing")
        return
    tool = os.path.join(build, "bench/first_frame")
    if os.path.exists(tool):
        ff = first_frames(tool, player, assets, base)
        times = [r["first_frame_ms"] for r in ff if r["first_frame_ms"] >= 0]
        before = max(r["windows_before_last"] for r in ff)
        first = statistics.median(times) if times else float("nan")
        row(section, "start to first drawn frame, seen by an X client (median of %d)" % len(ff),
            "%.1f ms (%.1f-%.1f); windows mapped: %d, before the real one: %d" %
            (first, min(times or [first]), max(times or [first]), max(r["windows_mapped"] for r in ff),
             before))
        goal("real_first_frame_ms", first, "ms", 100, first <= 100)
        goal("real_windows_before_first", before, "windows", 0, before == 0)
    # Interleaved with the peer's runs, so both meet the same load on a shared machine.
    tours, peers = [], []
    for _ in range(repeats):
        tours.append(tour_idle(player, assets, base))
        if GCOMPRIS:
            try:
                peers.append(gcompris_idle(base))
            except RuntimeError as e:
                row(section, "GCompris", "failed: %s" % e)
    limits = {"MainScreen": 1.5, "LevelScreen": 1.0, "PianoView": 1.0}
    worst_rss = 0
    for name, limit in limits.items():
        cpu = [t[name]["cpu"] for t in tours]
        rss = [t[name]["rss"] for t in tours]
        worst_rss = max(worst_rss, max(rss))
        row(section, "%s idle: CPU seconds per %d s, resident MB" % (name, IDLE_SECONDS),
            "%s s; RSS %.1f MB" % (spread(cpu), statistics.median(rss)))
        goal("idle_cpu_%s_s" % name, statistics.median(cpu), "s", limit,
             statistics.median(cpu) <= limit)
    goal("real_rss_mb", worst_rss, "MB", 60, worst_rss <= 60)
    band = band_memory(player, assets, base)
    row(section, "AnimalInstrumentView after all nine songs started: resident, peak",
        "%.1f MB, peak %.1f MB" % (band["rss"], band["peak"]))
    goal("real_rss_band_mb", band["rss"], "MB", 70, band["rss"] <= 70)
    main = statistics.median([t["MainScreen"]["cpu"] for t in tours])
    medians = {name: statistics.median([t[name]["cpu"] for t in tours]) for name in limits}
    if peers:
        peer = statistics.median([p["cpu"] for p in peers])
        row(section, "GCompris 3.1 (gcompris-qt) idle on its first screen, same runs",
            "%s s per %d s; RSS %.1f MB" % (spread([p["cpu"] for p in peers]), IDLE_SECONDS,
                                           statistics.median([p["rss"] for p in peers])))
        ratio = main / peer if peer > 0 else float("inf")
        goal("idle_cpu_main_vs_gcompris_x", ratio, "x", 3, ratio <= 3)
    else:
        row(section, "GCompris (gcompris-qt)", "not installed: no comparison (not a fault)")
    return medians


def audio_server_latency(build, assets, base):
    """The latency the audio server reports for the player's stream, when a PulseAudio-speaking
    server runs; None otherwise."""
    if not shutil.which("pactl") or subprocess.run(["pactl", "info"], stdout=subprocess.DEVNULL,
                                                  stderr=subprocess.DEVNULL).returncode != 0:
        return None
    env = dict(base, SDL_AUDIODRIVER="pulseaudio", SDL_VIDEODRIVER="dummy")
    game = subprocess.Popen([os.path.join(build, "host/desktop/tinystage"), "--assets", assets],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(3)
        out = subprocess.run(["pactl", "list", "sink-inputs"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True).stdout
    finally:
        stop(game)
    found = {}
    for line in out.splitlines():
        line = line.strip()
        for key in ("Buffer Latency", "Sink Latency"):
            if line.startswith(key + ":"):
                found[key] = float(line.split()[2]) / 1000  # usec -> ms
    return found or None
