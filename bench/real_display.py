"""The player as a family meets it: its real window full screen on an X display (Xvfb with
openbox, started here) at a laptop's and a dense tablet's size, its sound through PulseAudio to a
null sink (a server of its own, started and stopped here), driven by X clicks and measured from
outside: processor time while a screen sits idle (the game's and its X server's, whose work for the
game's frames is the game's cost too), resident memory on each screen, and the time from start to
the first drawn frame as an X client sees it. GCompris (Debian's gcompris-qt), when installed, runs
beside it the same way at the same time, each on its own processor; a missing one is reported, not
failed."""
import array, json, math, os, shutil, signal, statistics, subprocess, sys, tempfile, time

WIDTH, HEIGHT = 1024, 768
SIZES = [(1024, 768), (2048, 1536)]
IDLE_SECONDS = int(os.environ.get("BENCH_IDLE_SECONDS", "30"))
# Window points at 1024 x 768 (design y flipped), scaled to the screen: Play on the main screen,
# the piano's tile on the level screen, the page arrow there and the animal band's tile on the
# second page.
PLAY = (525, 573)
PIANO_TILE = (319, 138)
NEXT_PAGE = (964, 347)
BAND_TILE = (690, 516)
BAND_ANIMALS = [(139, 414), (311, 345), (545, 322), (705, 342), (924, 415),
                (228, 583), (447, 548), (723, 559), (904, 599)]
LOADING_SECONDS = 9.0  # the loading screen between two screens shows 6 s, then a fade
SETTLED_SECONDS = 3.0  # curtains open and tiles dropped
PEER_SETTLE_SECONDS = 15.0  # GCompris from start to a settled screen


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


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Pulse:
    """A PulseAudio server of its own with a null sink at 48 kHz, on a socket in a fresh folder;
    None of it outlives close()."""

    def __init__(self, pin=()):
        self.dir = tempfile.mkdtemp(prefix="bench_pulse_")
        socket = os.path.join(self.dir, "native")
        conf = os.path.join(self.dir, "default.pa")
        with open(conf, "w") as f:
            f.write("load-module module-null-sink sink_name=bench rate=48000\n"
                    "set-default-sink bench\n"
                    "load-module module-native-protocol-unix auth-anonymous=1 socket=%s\n" % socket)
        env = dict(os.environ, HOME=self.dir, XDG_RUNTIME_DIR=self.dir,
                   XDG_CONFIG_HOME=os.path.join(self.dir, "config"))
        env.pop("PULSE_SERVER", None)
        self.proc = subprocess.Popen(
            list(pin) + ["pulseaudio", "-n", "-F", conf, "--daemonize=no", "--exit-idle-time=-1",
                         "--use-pid-file=no"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.server = "unix:" + socket
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if subprocess.run(["pactl", "-s", self.server, "info"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.1)
        self.close()
        raise RuntimeError("pulseaudio did not start")

    def close(self):
        stop(self.proc)
        shutil.rmtree(self.dir, ignore_errors=True)


def have_pulse():
    return bool(shutil.which("pulseaudio") and shutil.which("pactl"))


class Display:
    """A virtual screen of `size` with openbox on it (full screen needs a window manager) and,
    where PulseAudio is installed, a sound server of its own; everything started on it (and it
    itself) runs on processor `cpu` when one is given."""

    def __init__(self, size, cpu=None):
        self.width, self.height = size
        self.pin = ["taskset", "-c", str(cpu)] if cpu is not None else []
        self.xvfb, self.display = xvfb_play.start_xvfb(*size, prefix=self.pin)
        if self.display is None:
            raise RuntimeError("Xvfb did not start")
        self.pulse = None
        self.wm = None
        try:
            self.wm = subprocess.Popen(self.pin + ["openbox", "--sm-disable"],
                                       env=self.env(os.environ), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            time.sleep(1.0)  # openbox takes the screen before any window maps
            if have_pulse():
                self.pulse = Pulse(self.pin)
        except Exception:
            self.close()
            raise

    def env(self, base):
        env = {k: v for k, v in base.items() if k not in ("SDL_VIDEODRIVER", "WAYLAND_DISPLAY")}
        env["DISPLAY"] = self.display
        if getattr(self, "pulse", None):
            env["PULSE_SERVER"] = self.pulse.server
        return env

    def click(self, point, base):
        x = round(point[0] * self.width / WIDTH)
        y = round(point[1] * self.height / HEIGHT)
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"],
                       env=self.env(base), check=False, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def pids(self):
        """The X server's and the sound server's processes."""
        return {"x": self.xvfb.pid, "sound": self.pulse.proc.pid if self.pulse else None}

    def close(self):
        if self.pulse:
            self.pulse.close()
        if self.wm:
            stop(self.wm)
        stop(self.xvfb)


def player_env(base, display=None):
    # Through the display's PulseAudio where it has one; else mixed as in play and written
    # nowhere (SDL's disk driver).
    if display is not None and display.pulse:
        env = display.env(base)
        env["SDL_AUDIODRIVER"] = base.get("BENCH_AUDIODRIVER", "pulseaudio")
        return env
    env = dict(base, SDL_AUDIODRIVER=base.get("BENCH_AUDIODRIVER", "disk"),
               SDL_DISKAUDIOFILE="/dev/null")
    return display.env(env) if display is not None else env


def start_player(display, player, assets, base, fullscreen=True):
    return subprocess.Popen(display.pin + [player, "--assets", assets] +
                            (["--fullscreen"] if fullscreen else []),
                            env=player_env(base, display), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


GCOMPRIS = shutil.which("gcompris-qt") or (
    "/usr/games/gcompris-qt" if os.path.exists("/usr/games/gcompris-qt") else None)
# GCompris's free piano, the nearest of its activities to ours.
GCOMPRIS_PIANO = "piano_composition"


def start_gcompris(display, base, home, activity=None):
    """GCompris full screen on `display`, in an empty network namespace, its settings read from
    ~/.config/gcompris/gcompris-qt.conf under `home` (settled as after some use: no first-run
    welcome, which animates for as long as it shows, and no downloads)."""
    conf = os.path.join(home, ".config", "gcompris")
    os.makedirs(conf, exist_ok=True)
    with open(os.path.join(conf, "gcompris-qt.conf"), "w") as f:
        f.write("[General]\nenableAutomaticDownloads=false\nfullscreen=true\n"
                "previousWidth=%d\npreviousHeight=%d\n\n[Internal]\nexeCount=10\n"
                "lastGCVersionRan=30100\n" % (display.width, display.height))
    env = display.env(dict(base, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config")))
    args = display.pin + ["unshare", "-n", GCOMPRIS, "--fullscreen"]
    if activity:
        args += ["--launch", activity]
    return subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)


def stop_group(proc):
    try:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait(10)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()


def measure_idle(watched, seconds=IDLE_SECONDS):
    """Processor seconds per `seconds` of each (name, pid) in `watched`, over the same stretch."""
    watched = {k: p for k, p in watched.items() if p}
    c0 = {k: cpu_seconds(p) for k, p in watched.items()}
    t0 = time.monotonic()
    time.sleep(seconds)
    scale = seconds / (time.monotonic() - t0)
    return {k: (cpu_seconds(p) - c0[k]) * scale for k, p in watched.items()}


def pick_cpus():
    cpus = sorted(os.sched_getaffinity(0))
    return (cpus[-1], cpus[-2]) if len(cpus) >= 2 else (None, None)


def tour_pair(player, assets, base, size):
    """One player from start, full screen at `size`, and GCompris beside it on its own display:
    idle processor time (each with its X server) and resident memory on our main screen against
    GCompris's menu, our level screen, and our piano against GCompris's piano."""
    ours_cpu, peer_cpu = pick_cpus()
    ours = Display(size, ours_cpu)
    theirs = Display(size, peer_cpu) if GCOMPRIS else None
    home = tempfile.mkdtemp(prefix="bench_gcompris_")
    out = {}
    game = peer = None

    def alive(proc, who):
        if proc.poll() is not None:
            raise RuntimeError("%s ended on its own" % who)

    try:
        game = start_player(ours, player, assets, base)
        if theirs:
            peer = start_gcompris(theirs, base, home)
        time.sleep(max(LOADING_SECONDS, PEER_SETTLE_SECONDS if peer else 0))

        def watch(with_peer):
            alive(game, "the player")
            w = {"game": game.pid, "game_x": ours.pids()["x"], "game_sound": ours.pids()["sound"]}
            if with_peer and peer:
                alive(peer, "gcompris-qt")
                w.update(peer=peer.pid, peer_x=theirs.pids()["x"],
                         peer_sound=theirs.pids()["sound"])
            got = measure_idle(w)
            got["game_rss"] = status_mb(game.pid, "VmRSS")
            if with_peer and peer:
                got["peer_rss"] = status_mb(peer.pid, "VmRSS")
            return got

        m = watch(True)
        out["MainScreen"] = m
        if peer:
            out["GComprisMenu"] = m
            stop_group(peer)
            peer = start_gcompris(theirs, base, home, GCOMPRIS_PIANO)
        ours.click(PLAY, base)
        time.sleep(max(LOADING_SECONDS + SETTLED_SECONDS, PEER_SETTLE_SECONDS if peer else 0))
        out["LevelScreen"] = watch(False)
        ours.click(PIANO_TILE, base)
        time.sleep(LOADING_SECONDS + SETTLED_SECONDS)
        m = watch(True)
        out["PianoView"] = m
        if peer:
            out["GComprisPiano"] = m
    finally:
        if game:
            stop(game)
        if peer:
            stop_group(peer)
        ours.close()
        if theirs:
            theirs.close()
        shutil.rmtree(home, ignore_errors=True)
    return out


def band_memory(player, assets, base):
    """Resident memory on the animal band's screen after each animal's song has started."""
    display = Display((WIDTH, HEIGHT))
    try:
        game = start_player(display, player, assets, base)
        try:
            time.sleep(LOADING_SECONDS)
            display.click(PLAY, base)
            time.sleep(LOADING_SECONDS)
            display.click(NEXT_PAGE, base)
            time.sleep(1.5)
            display.click(BAND_TILE, base)
            time.sleep(LOADING_SECONDS + SETTLED_SECONDS)
            for animal in BAND_ANIMALS:
                display.click(animal, base)
                time.sleep(1.0)
            time.sleep(2.0)
            return {"rss": status_mb(game.pid, "VmRSS"), "peak": status_mb(game.pid, "VmHWM")}
        finally:
            stop(game)
    finally:
        display.close()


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


def pulse_taps(build, assets, base, taps, *options):
    """tap_bench's taps with `options`, through a PulseAudio server of its own (the player's loop
    on SDL's dummy video driver)."""
    pulse = Pulse()
    try:
        env = dict(base, PULSE_SERVER=pulse.server, SDL_AUDIODRIVER="pulseaudio",
                   SDL_VIDEODRIVER="dummy")
        return json.loads(subprocess.run(
            [os.path.join(build, "bench/tap_bench"), "--mode", "asap", "--taps", str(taps),
             *options, "--assets", assets], env=env, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True, check=True, timeout=600).stdout)
    finally:
        pulse.close()


def taps_after_silence(build, assets, base, taps=12, silence=5):
    """Tap to the mixed sample for piano taps each made after `silence` seconds without a sound,
    through PulseAudio."""
    return pulse_taps(build, assets, base, taps, "--after-silence", str(silence))


# The player's mixing buffer (SdlAudioDevice::kPlayerBufferFrames) at 48 kHz: the sound thread has
# this many buffers a second to mix, and should wake about once for each.
PLAYER_BUFFER_FRAMES = 240
BUFFERS_PER_SECOND = 48000 / PLAYER_BUFFER_FRAMES


def thread_stats(pid):
    """Each thread of `pid`: its name, processor seconds and voluntary context switches (the times
    it went to sleep, so its wake-ups), by thread id."""
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            name = open("/proc/%d/task/%s/comm" % (pid, tid)).read().strip()
            f = open("/proc/%d/task/%s/stat" % (pid, tid)).read().rsplit(")", 1)[1].split()
            wakes = 0
            with open("/proc/%d/task/%s/status" % (pid, tid)) as st:
                for line in st:
                    if line.startswith("voluntary_ctxt_switches:"):
                        wakes = int(line.split()[1])
            out[tid] = (name, (int(f[11]) + int(f[12])) / os.sysconf("SC_CLK_TCK"), wakes)
        except (FileNotFoundError, ProcessLookupError):
            pass
    return out


def thread_change(before, after, seconds, pick=lambda name: True):
    """Processor seconds and wake-ups a second, summed over the threads `pick` takes."""
    cpu = wakes = 0.0
    for tid, (name, c, w) in after.items():
        if tid in before and pick(name):
            cpu += c - before[tid][1]
            wakes += w - before[tid][2]
    return cpu, wakes / seconds


def loudness(raw_path):
    """A raw 48 kHz 16-bit stereo recording: its length, its loudness (RMS, dBFS) and peak from its
    first sound on, and the 5 ms blocks of digital silence between its first and last sound (an
    output that ran dry, music having no such silence)."""
    samples = array.array("h")
    with open(raw_path, "rb") as f:
        samples.frombytes(f.read())
    block = 2 * 240
    energies = [sum(x * x for x in samples[i:i + block])
                for i in range(0, len(samples) - block + 1, block)]
    heard = [i for i, e in enumerate(energies) if e > 0]
    if not heard:
        return {"seconds": len(samples) / 96000, "silent": True}
    body = energies[heard[0]:heard[-1] + 1]
    rms = math.sqrt(sum(body) / (len(body) * block)) / 32768
    return {"seconds": len(samples) / 96000, "silent": False,
            "rms_dbfs": 20 * math.log10(rms), "peak": max(abs(x) for x in samples),
            "gaps": sum(1 for e in body if e == 0)}


def sound_idle(player, assets, base, seconds=IDLE_SECONDS, record_seconds=10):
    """The player full screen at 1024 x 768 on its main screen, whose music loops, through its own
    PulseAudio server: the sound thread's processor time and wake-ups, the sound server's, the
    queue the server reports for the stream, and then the music as it reaches the null sink
    (recorded from its monitor, after the timed stretch so that the recording costs it nothing)."""
    display = Display((WIDTH, HEIGHT), pick_cpus()[0])
    raw = os.path.join(tempfile.mkdtemp(prefix="bench_sound_"), "sink.raw")
    game = rec = None
    try:
        if not display.pulse:
            return None
        game = start_player(display, player, assets, base)
        time.sleep(LOADING_SECONDS)
        server = display.pulse.proc.pid
        g0, s0, t0 = thread_stats(game.pid), thread_stats(server), time.monotonic()
        time.sleep(seconds)
        g1, s1, t1 = thread_stats(game.pid), thread_stats(server), time.monotonic()
        scale = seconds / (t1 - t0)
        snd_cpu, snd_wakes = thread_change(g0, g1, t1 - t0, lambda n: n.startswith("SDLAudio"))
        srv_cpu, srv_wakes = thread_change(s0, s1, t1 - t0)
        queue = {}
        listing = subprocess.run(["pactl", "-s", display.pulse.server, "list", "sink-inputs"],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 text=True).stdout
        for line in listing.splitlines():
            line = line.strip()
            for key in ("Buffer Latency", "Sink Latency"):
                if line.startswith(key + ":"):
                    queue[key] = float(line.split()[2]) / 1000  # usec -> ms
        rec = subprocess.Popen(["parec", "-s", display.pulse.server, "-d", "bench.monitor",
                                "--format=s16le", "--rate=48000", "--channels=2", "--raw", raw],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(record_seconds)
        stop(rec)
        rec = None
        return {"sound_thread_s": snd_cpu * scale, "sound_thread_wakes": snd_wakes,
                "server_s": srv_cpu * scale, "server_wakes": srv_wakes, "queue": queue,
                "sink": loudness(raw)}
    finally:
        if rec:
            stop(rec)
        if game:
            stop(game)
        display.close()
        shutil.rmtree(os.path.dirname(raw), ignore_errors=True)


def taps_with_music(build, assets, base, taps=200, music="bg_music.mp3"):
    """Tap to the mixed sample through PulseAudio while `music` loops on each tapped screen, so
    that the stream never rests."""
    return pulse_taps(build, assets, base, taps, "--music", music)


def spread(values):
    return "%.2f (%.2f-%.2f over %d runs)" % (statistics.median(values), min(values), max(values),
                                              len(values))


def pct(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(round(p / 100 * (len(v) - 1))))]


def measure(build, assets, base, row, goal, repeats=3):
    player = os.path.join(build, "host/desktop/tinystage")
    section = "real window (Xvfb, the renderer the player picks here)"
    if not shutil.which("Xvfb") or not shutil.which("xdotool") or not shutil.which("openbox"):
        row(section, "not measured", "Xvfb, xdotool or openbox missing")
        return {}
    # The 1024 x 768 idle figures, for the browser's to be held against.
    native = {}
    tool = os.path.join(build, "bench/first_frame")
    if os.path.exists(tool):
        ff = first_frames(tool, player, assets, base)
        times = [r["first_frame_ms"] for r in ff if r["first_frame_ms"] >= 0]
        before = max(r["windows_before_last"] for r in ff)
        first = statistics.median(times) if times else float("nan")
        row(section + ", 1024x768 window",
            "start to first drawn frame, seen by an X client (median of %d)" % len(ff),
            "%.1f ms (%.1f-%.1f); windows mapped: %d, before the real one: %d" %
            (first, min(times or [first]), max(times or [first]), max(r["windows_mapped"] for r in ff),
             before))
        goal("real_first_frame_ms", first, "ms", 100, first <= 100)
        goal("real_windows_before_first", before, "windows", 0, before == 0)
    sound = "PulseAudio, null sink" if have_pulse() else "SDL's disk driver (no PulseAudio here)"
    limits = {1024: 1.5, 2048: 2.0}
    for size in SIZES:
        w, h = size
        sec = "real window full screen %dx%d (Xvfb + openbox, sound: %s; processor seconds per " \
              "%d s idle, the program's and its X server's)" % (w, h, sound, IDLE_SECONDS)
        # Repeated, GCompris beside the player each time, so both meet the same load.
        tours = []
        for _ in range(repeats):
            try:
                tours.append(tour_pair(player, assets, base, size))
            except RuntimeError as e:
                row(sec, "a run failed", str(e))
        if not tours:
            continue
        total = {}
        if w == WIDTH:
            native = total
        for name in ("MainScreen", "LevelScreen", "PianoView"):
            cpu = [t[name]["game"] + t[name]["game_x"] for t in tours]
            game_only = [t[name]["game"] for t in tours]
            xs = [t[name]["game_x"] for t in tours]
            snd = [t[name].get("game_sound", 0) for t in tours]
            rss = [t[name]["game_rss"] for t in tours]
            total[name] = statistics.median(cpu)
            row(sec, "%s idle" % name,
                "%s s (game %.2f + X server %.2f; its sound server %.2f, not counted); RSS %.1f MB"
                % (spread(cpu), statistics.median(game_only), statistics.median(xs),
                   statistics.median(snd), statistics.median(rss)))
            if w == WIDTH:
                goal("idle_cpu_%s_s" % name, total[name], "s",
                     {"MainScreen": 1.5}.get(name, 1.0), total[name] <= {"MainScreen": 1.5}.get(name, 1.0))
        if w == WIDTH:
            worst = max(t[n]["game_rss"] for t in tours for n in ("MainScreen", "LevelScreen", "PianoView"))
            goal("real_rss_mb", worst, "MB", 60, worst <= 60)
        peers = [t for t in tours if "GComprisMenu" in t]
        if not peers:
            row(sec, "GCompris (gcompris-qt)", "not installed: no comparison (not a fault)")
            continue
        theirs = {}
        for name, label in (("GComprisMenu", "its first screen (menu)"),
                            ("GComprisPiano", "its piano (%s)" % GCOMPRIS_PIANO)):
            cpu = [t[name]["peer"] + t[name]["peer_x"] for t in peers]
            theirs[name] = statistics.median(cpu)
            row(sec, "GCompris 3.1 idle on %s, same runs" % label,
                "%s s (program %.2f + X server %.2f; its sound server %.2f); RSS %.1f MB"
                % (spread(cpu), statistics.median([t[name]["peer"] for t in peers]),
                   statistics.median([t[name]["peer_x"] for t in peers]),
                   statistics.median([t[name].get("peer_sound", 0) for t in peers]),
                   statistics.median([t[name]["peer_rss"] for t in peers])))
        for ours_name, peer_name, key, limit in (
                ("MainScreen", "GComprisMenu", "main_vs_gcompris_menu", limits[w]),
                ("LevelScreen", "GComprisMenu", "level_vs_gcompris_menu", limits[w]),
                ("PianoView", "GComprisPiano", "piano_vs_gcompris_piano", 1.0)):
            ratio = total[ours_name] / theirs[peer_name] if theirs[peer_name] > 0 else float("inf")
            goal("idle_%s_%dx%d_x" % (key, w, h), ratio, "x", limit, ratio <= limit)
    band = band_memory(player, assets, base)
    row(section + ", 1024x768 full screen",
        "AnimalInstrumentView after all nine songs started: resident, peak",
        "%.1f MB, peak %.1f MB" % (band["rss"], band["peak"]))
    goal("real_rss_band_mb", band["rss"], "MB", 70, band["rss"] <= 70)
    if have_pulse() and os.path.exists(os.path.join(build, "bench/tap_bench")):
        d = taps_after_silence(build, assets, base,
                               taps=int(os.environ.get("BENCH_SILENT_TAPS", "12")))
        for cold, label in ((False, "each after 5 s of silence (the sound rested)"),
                            (True, "first tap of each key, after 5 s of silence")):
            v = [s["ms"] for s in d["samples"] if s["cold"] == cold]
            if not v:
                continue
            row("tap to the mixed sample through PulseAudio (piano, %d taps)" % len(v), label,
                "median %.2f ms, p95 %.2f ms, max %.2f ms (taps made before the sound rested: %d)"
                % (statistics.median(v), pct(v, 95), max(v), d.get("not_resting", 0)))
            if not cold:
                goal("tap_after_silence_median_ms", statistics.median(v), "ms", 4,
                     statistics.median(v) <= 4)
                goal("tap_after_silence_p95_ms", pct(v, 95), "ms", 6, pct(v, 95) <= 6)
        d = taps_with_music(build, assets, base,
                            taps=int(os.environ.get("BENCH_MUSIC_TAPS", "200")))
        v = [s["ms"] for s in d["samples"] if not s["cold"]]
        if v:
            row("tap to the mixed sample through PulseAudio (%d taps: piano keys, drums, letters)"
                % len(v), "while %s loops (the stream never rests)" % d["music"],
                "median %.2f ms, p95 %.2f ms, max %.2f ms (%d lost)"
                % (statistics.median(v), pct(v, 95), max(v), d["lost"]))
            goal("tap_with_music_median_ms", statistics.median(v), "ms", 4,
                 statistics.median(v) <= 4)
            goal("tap_with_music_p95_ms", pct(v, 95), "ms", 6, pct(v, 95) <= 6)
    if have_pulse():
        s = sound_idle(player, assets, base)
        sec = ("sound through PulseAudio (null sink, 48 kHz), main screen's music, 1024x768 full "
               "screen, per %d s" % IDLE_SECONDS)
        if s:
            per_buffer = s["sound_thread_wakes"] / BUFFERS_PER_SECOND
            row(sec, "the player's sound thread",
                "%.3f s, %.0f wake-ups a second (%.2f a %d-frame buffer)"
                % (s["sound_thread_s"], s["sound_thread_wakes"], per_buffer, PLAYER_BUFFER_FRAMES))
            row(sec, "the PulseAudio server (not counted in the idle figures)",
                "%.3f s, %.0f wake-ups a second over its threads"
                % (s["server_s"], s["server_wakes"]))
            row(sec, "the stream's queue at the server (pactl)",
                ", ".join("%s %.1f ms" % kv for kv in s["queue"].items()) or "not reported")
            sink = s["sink"]
            if sink["silent"]:
                row(sec, "the music at the sink (its monitor)", "silent")
            else:
                row(sec, "the music at the sink (its monitor, %.1f s)" % sink["seconds"],
                    "%.2f dBFS RMS, peak %d, 5 ms blocks of silence inside it: %d"
                    % (sink["rms_dbfs"], sink["peak"], sink["gaps"]))
            # One request for each buffer, and the server's other messages at its sink's own pace
            # (main: 5.5, four or five requests a buffer).
            goal("sound_thread_wakes_per_buffer", per_buffer, "wakes", 2, per_buffer <= 2)
            gaps = -1 if sink["silent"] else sink["gaps"]
            goal("music_at_sink_gaps", gaps, "blocks", 0, gaps == 0)
    return native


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
