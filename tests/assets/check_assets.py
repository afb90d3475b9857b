#!/usr/bin/python3
"""Checks the generated assets: every listed file is there and decodes as the game needs.

usage: /usr/bin/python3 tests/assets/check_assets.py ASSETS_DIR
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import wave
import zlib
import struct
from concurrent.futures import ThreadPoolExecutor

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "assetgen"))
import sizes  # noqa: E402
import notes  # noqa: E402
import catalogue  # noqa: E402

MAX_TOTAL_BYTES = 20 * 1024 * 1024
MAX_LEAD_SILENCE_S = 0.002
MAX_PEAK_DBFS = -1.0
ONSET_BELOW_PEAK_DB = 50.0   # a sound begins at its first sample this far under its peak
SILENT_DBFS = -45.0          # a file whose loudest moment is under this counts as silent
LENGTH_TOLERANCE_S = 0.1
QUARTER_TONE_CENTS = 50.0
SPINNING_PICTURES = ["MainScreen_PlayBtn.png"]
SPIN_SYMBOL_MARGIN = 9        # px: the symbol's outline (7 px) and its smoothing
SPIN_MAX_MEAN_DIFF = 1.0      # of 255, per channel
SPIN_MAX_CENTRE_OFFSET = 2.0  # px

# Every effect within CATEGORY_SPREAD_LU of its category's median integrated loudness (EBU R128,
# ffmpeg's ebur128 filter, each sound measured played over and over so that a short one fills the
# filter's blocks: its loudness over its own length).
CATEGORY_SPREAD_LU = 3.0
LOUDNESS_CATEGORIES = [
    ("instruments", r"^(PianoView_Snd\d+|XView_Snd\d+|Do|Re|Mi|Fa|Sal|La|Ti|Do2)\.mp3$"),
    ("band", r"^drum\d+\.mp3$"),
    ("buttons", r"^(buttons|button_click|Curtain Open|success_particle_4)\.mp3$"),
    ("calls", r"^Animal-\d+\.mp3$"),
    ("speech", r"^(lang/[a-z]+/)?(\d+|Sound_2_\d+)\.mp3$"),
]
# A call rises from nothing and falls back to it: its first and last millisecond this far under
# its peak at least (a 5 ms fade each way), and no stretch of digital silence inside it longer
# than CALL_GAP_S (a dropout, not a pause).
CALL_EDGE_DB = -30.0
CALL_GAP_S = 0.002

results = []


def check(name, ok, detail=""):
    results.append((name, bool(ok), detail))


def report():
    """Prints every failed check and the count; -> the exit status."""
    failed = [r for r in results if not r[1]]
    for name, ok, detail in failed:
        print("FAIL %s%s" % (name, (": " + detail) if detail else ""))
    print("%d passed, %d failed" % (len(results) - len(failed), len(failed)))
    return 1 if failed else 0


# --- PNG ---------------------------------------------------------------------

def png_size(path):
    """Decode the PNG fully (zlib stream and every scanline) and return (w, h)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, w = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        crc = struct.unpack(">I", data[pos + 8 + n:pos + 12 + n])[0]
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("bad CRC in %s chunk" % kind.decode())
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    if w is None:
        raise ValueError("no IHDR")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    stride = (w * channels * depth + 7) // 8
    raw = zlib.decompress(idat)
    if len(raw) != h * (stride + 1):
        raise ValueError("image data is %d bytes, expected %d" % (len(raw), h * (stride + 1)))
    if colour not in (4, 6):
        raise ValueError("picture has no alpha channel")
    return w, h


def png_rgba(path):
    """-> h x w x 4 uint8 array of a straight-RGBA PNG whose rows are stored unfiltered (as the
    generator writes every picture)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    if (depth, colour) != (8, 6):
        raise ValueError("not 8-bit RGBA")
    rows = np.frombuffer(zlib.decompress(idat), dtype=np.uint8).reshape(h, w * 4 + 1)
    if rows[:, 0].any():
        raise ValueError("filtered rows: this reader only takes the generator's unfiltered rows")
    return rows[:, 1:].reshape(h, w, 4)


def grow(mask, r):
    """The mask widened by r pixels in every direction (a square neighbourhood)."""
    out = mask.copy()
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            out |= np.roll(np.roll(mask, dy, axis=0), dx, axis=1)
    return out


def check_spins_evenly(path, name):
    """A picture the game turns a full turn must look the same at every angle but for its
    symbol: turned by 90, 180 and 270 degrees about its centre, it must match itself outside
    the white symbol (its fill, outline and smoothing: the white pixels widened by
    SPIN_SYMBOL_MARGIN). A lip at the bottom, a light from above or an off-centre disc all
    show up here."""
    img = png_rgba(path).astype(np.float64)
    if img.shape[0] != img.shape[1]:
        check("%s is square, so it turns inside its own box" % name, False, "%dx%d" % img.shape[1::-1])
        return
    white = (img[:, :, :3].min(axis=2) > 235) & (img[:, :, 3] > 235)
    ys, xs = np.nonzero(white)
    off = np.hypot(xs.mean() + 0.5 - img.shape[1] / 2, ys.mean() + 0.5 - img.shape[0] / 2)
    check("%s has its symbol's centre at its own, so it turns in place" % name,
          off <= SPIN_MAX_CENTRE_OFFSET, "%.1f px off the centre" % off)
    symbol = grow(white, SPIN_SYMBOL_MARGIN)
    for quarter in (1, 2, 3):
        turned = np.rot90(img, quarter)
        outside = ~(symbol | np.rot90(symbol, quarter))
        diff = np.abs(turned - img)[outside].mean()
        check("%s turned %d degrees matches itself outside its symbol" % (name, 90 * quarter),
              diff < SPIN_MAX_MEAN_DIFF, "mean difference %.2f of 255 (bound %g)" % (diff, SPIN_MAX_MEAN_DIFF))


# --- MP3 ---------------------------------------------------------------------

def decode(path):
    """Decode with mpg123 (which honours LAME's gapless header), -> (samples, rate)."""
    with tempfile.TemporaryDirectory() as d:
        wav = os.path.join(d, "x.wav")
        subprocess.run(["mpg123", "-q", "-w", wav, path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        with wave.open(wav, "rb") as w:
            ch, rate, n = w.getnchannels(), w.getframerate(), w.getnframes()
            a = np.frombuffer(w.readframes(n), dtype="<i2").astype(np.float64) / 32768.0
    return a.reshape(-1, ch), rate


def dbfs(x):
    return 20 * np.log10(max(float(x), 1e-12))


def short_term_loudness(m, rate, window=0.3):
    n = max(1, int(window * rate))
    if len(m) <= n:
        return dbfs(np.sqrt(np.mean(m ** 2)))
    c = np.concatenate([[0.0], np.cumsum(m ** 2)])
    return dbfs(np.sqrt(((c[n:] - c[:-n]) / n).max()))


def pitch_hz(m, rate, lo=60.0, hi=2500.0):
    """Fundamental by YIN (cumulative mean normalised difference) over a steady stretch."""
    m = m - m.mean()
    env = np.abs(m)
    start = int(np.argmax(env)) + int(0.04 * rate)   # skip the strike
    seg = m[start:start + int(0.12 * rate)]
    if len(seg) < int(0.05 * rate):
        seg = m[-int(0.1 * rate):]
    tau_max = int(rate / lo)
    tau_min = max(2, int(rate / hi))
    w = len(seg) - tau_max
    if w < 256:
        raise ValueError("too short to measure")
    x = seg
    d = np.array([np.sum((x[:w] - x[t:t + w]) ** 2) for t in range(tau_max + 1)])
    cm = np.ones_like(d)
    cs = np.cumsum(d[1:])
    cm[1:] = d[1:] * np.arange(1, len(d)) / np.maximum(cs, 1e-12)
    idx = None
    for t in range(tau_min, tau_max):
        if cm[t] < 0.15:
            while t + 1 < tau_max and cm[t + 1] < cm[t]:
                t += 1
            idx = t
            break
    if idx is None:
        idx = tau_min + int(np.argmin(cm[tau_min:tau_max]))
    # parabolic interpolation
    if 1 <= idx < len(cm) - 1:
        a, b, c = cm[idx - 1], cm[idx], cm[idx + 1]
        den = a - 2 * b + c
        off = 0.5 * (a - c) / den if den != 0 else 0.0
    else:
        off = 0.0
    return rate / (idx + off)


def refined_pitch_hz(m, rate):
    """YIN finds which partial is the fundamental (no octave mistakes); the nearest
    peak of a long, zero-padded spectrum then gives its exact frequency."""
    coarse = pitch_hz(m, rate)
    start = int(np.argmax(np.abs(m))) + int(0.03 * rate)
    seg = m[start:start + int(0.5 * rate)]
    seg = (seg - seg.mean()) * np.hanning(len(seg))
    n = 1 << 19
    spectrum = np.abs(np.fft.rfft(seg, n))
    freqs = np.fft.rfftfreq(n, 1.0 / rate)
    band = (freqs > coarse * 2 ** (-1.5 / 12)) & (freqs < coarse * 2 ** (1.5 / 12))
    k = int(np.argmax(np.where(band, spectrum, 0.0)))
    a, b, c = np.log(spectrum[k - 1:k + 2] + 1e-12)
    off = 0.5 * (a - c) / (a - 2 * b + c) if (a - 2 * b + c) != 0 else 0.0
    return (k + off) * rate / n


def check_sound(name, path):
    out = {}
    a, rate = decode(path)
    m = np.abs(a).max(axis=1)
    peak = dbfs(m.max())
    out["peak"] = peak
    check("%s is not silent" % name, peak > SILENT_DBFS, "peak %.1f dBFS" % peak)
    check("%s peaks at or under %g dBFS" % (name, MAX_PEAK_DBFS), peak <= MAX_PEAK_DBFS + 1e-9,
          "peak %.2f dBFS" % peak)
    onset = np.nonzero(m > m.max() * 10 ** (-ONSET_BELOW_PEAK_DB / 20))[0]
    lead = onset[0] / rate if len(onset) else float("inf")
    check("%s starts within 2 ms" % name, lead <= MAX_LEAD_SILENCE_S,
          "first sample %g dB under the peak at %.1f ms" % (ONSET_BELOW_PEAK_DB, lead * 1000))
    length = len(a) / rate
    # a language's copy (lang/es/7.mp3) is held to its English file's bounds
    want = catalogue.expected_length(catalogue.base_name(name))
    lo, hi = catalogue.length_range(catalogue.base_name(name))
    if want is not None:
        check("%s lasts %.2f s" % (name, want), abs(length - want) <= LENGTH_TOLERANCE_S, "%.3f s" % length)
    else:
        check("%s lasts %g..%g s" % (name, lo, hi), lo <= length <= hi, "%.3f s" % length)
    music = catalogue.is_music(name)
    check("%s is %s" % (name, "stereo" if music else "mono"), a.shape[1] == (2 if music else 1),
          "%d channels" % a.shape[1])
    check("%s is 44.1 or 48 kHz" % name, rate in (44100, 48000), "%d Hz" % rate)
    if catalogue.is_loop(name):
        # played looped: the jump from the last sample to the first must be no bigger
        # than the jumps the music makes anyway, or the loop clicks
        steps = np.abs(np.diff(a, axis=0)).max(axis=1)
        seam = np.abs(a[0] - a[-1]).max()
        ordinary = np.percentile(steps, 99.9)
        check("%s loops without a click" % name, seam <= ordinary,
              "seam step %.4f, 99.9th percentile step %.4f" % (seam, ordinary))
        edge = int(0.05 * rate)
        start_db = dbfs(np.sqrt(np.mean(a[:edge] ** 2)))
        end_db = dbfs(np.sqrt(np.mean(a[-edge:] ** 2)))
        check("%s loops without a gap" % name, max(start_db, end_db) > SILENT_DBFS,
              "%.1f dBFS before the seam, %.1f after it" % (end_db, start_db))
    if not music:
        out["loudness"] = short_term_loudness(a.mean(axis=1), rate)
        import audio
        out["lufs"] = audio.ebur128_lufs(path, length)
    if re.match(r"^Animal-\d+\.mp3$", name):
        check_call_edges(name, a[:, 0], rate)
    if name in notes.NOTE_FILES:
        want_note = notes.NOTE_FILES[name]
        f = refined_pitch_hz(a.mean(axis=1), rate)
        cents = 1200 * np.log2(f / notes.hz(want_note))
        check("%s sounds %s" % (name, notes.name(want_note)), abs(cents) <= QUARTER_TONE_CENTS,
              "measured %.1f Hz, %+.0f cents" % (f, cents))
    return out


def check_call_edges(name, m, rate):
    peak = np.abs(m).max()
    ms = int(0.001 * rate)
    for where, part in (("first", m[:ms]), ("last", m[-ms:])):
        level = dbfs(np.abs(part).max() / peak) if peak > 0 else 0.0
        check("%s is faded %s (its %s millisecond %g dB under its peak)" %
              (name, "in" if where == "first" else "out", where, -CALL_EDGE_DB),
              level <= CALL_EDGE_DB, "%.1f dB" % level)
    # Between its first and its last sound: a fade may end in a few samples of nothing.
    sounding = np.flatnonzero(np.abs(m) >= 0.5 / 32768)
    inside = np.abs(m[sounding[0]:sounding[-1] + 1]) < 0.5 / 32768 if len(sounding) else m[:0]
    edges = np.flatnonzero(np.diff(np.concatenate([[0], inside.astype(np.int8), [0]])))
    longest = max((e - s for s, e in zip(edges[::2], edges[1::2])), default=0) / rate
    check("%s has no digital silence inside it" % name, longest <= CALL_GAP_S,
          "%.1f ms of it" % (longest * 1000))


def check_loudness_categories(measured):
    lufs = {n: o["lufs"] for n, o in measured.items() if "lufs" in o}
    for category, pattern in LOUDNESS_CATEGORIES:
        members = {n: v for n, v in lufs.items() if re.match(pattern, n)}
        if not members:
            check("the %s category has sounds" % category, False)
            continue
        median = statistics.median(members.values())
        print("loudness %-11s median %6.1f LUFS, %s" % (category, median, ", ".join(
            "%s %+.1f" % (n, v - median) for n, v in sorted(members.items(), key=lambda kv: kv[1])
            if abs(v - median) > 1.5) or "every sound within 1.5 LU"))
        for n, v in members.items():
            check("%s is within %g LU of the %s' median" % (n, CATEGORY_SPREAD_LU, category),
                  abs(v - median) <= CATEGORY_SPREAD_LU, "%+.1f LU (%.1f LUFS, median %.1f)" %
                  (v - median, v, median))
    lost = sorted(n for n in lufs if not any(re.match(p, n) for _, p in LOUDNESS_CATEGORIES))
    check("every effect is in a loudness category", not lost, ", ".join(lost))


def main():
    if len(sys.argv) != 2:
        print("usage: check_assets.py ASSETS_DIR")
        return 2
    root = sys.argv[1]
    manifest_path = os.path.join(root, "manifest.txt")
    with open(manifest_path, encoding="utf-8") as f:
        listed = [line.rstrip("\n") for line in f if line.strip()]
    check("manifest is sorted bytewise and has no repeats",
          listed == sorted(set(listed), key=lambda s: s.encode()), "")
    want = catalogue.all_files()
    missing_from_manifest = sorted(set(want) - set(listed))
    check("manifest lists every file the game asks for", not missing_from_manifest,
          ", ".join(missing_from_manifest[:10]))
    extra = sorted(set(listed) - set(want))
    check("manifest lists nothing the generator does not make", not extra, ", ".join(extra[:10]))
    for name in listed:
        check("%s exists" % name, os.path.isfile(os.path.join(root, name)))

    table = sizes.SIZES
    for name in listed:
        path = os.path.join(root, name)
        if name.endswith(".png") and os.path.isfile(path):
            try:
                wh = png_size(path)
                want_wh = table[catalogue.base_name(name)]
                check("%s decodes at %dx%d" % (name, *want_wh), wh == tuple(want_wh),
                      "got %dx%d" % wh)
            except Exception as e:  # noqa: BLE001 - report and go on
                check("%s decodes" % name, False, str(e))
        if name.endswith(".plist") and os.path.isfile(path):
            try:
                import plistlib
                with open(path, "rb") as f:
                    d = plistlib.load(f)
                tex = d.get("texture", "")
                check("%s names a listed texture" % name, tex in listed, tex)
            except Exception as e:  # noqa: BLE001
                check("%s parses" % name, False, str(e))

    for name in SPINNING_PICTURES:
        try:
            check_spins_evenly(os.path.join(root, name), name)
        except Exception as e:  # noqa: BLE001
            check("%s decodes" % name, False, str(e))

    sounds = [n for n in listed if n.endswith(".mp3") and os.path.isfile(os.path.join(root, n))]
    measured = {}

    def one(n):
        try:
            return n, check_sound(n, os.path.join(root, n)), None
        except Exception as e:  # noqa: BLE001
            return n, None, e

    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for n, out, err in pool.map(one, sounds):
            if err is not None:
                check("%s decodes" % n, False, str(err))
            else:
                measured[n] = out
    check_loudness_categories(measured)
    loud = {n: o["loudness"] for n, o in measured.items() if "loudness" in o}
    if loud:
        # Loudness is matched and checked by EBU R128 (check_loudness_categories); the loudest
        # 0.3 s is only reported, since it hears a kettle drum's strike and not its ring.
        quiet = min(loud, key=loud.get)
        noisy = max(loud, key=loud.get)
        print("loudest 0.3 s of each effect: %.1f dBFS (%s) to %.1f dBFS (%s)" %
              (loud[quiet], quiet, loud[noisy], noisy))

    total = sum(os.path.getsize(os.path.join(dp, f)) for dp, _, fs in os.walk(root) for f in fs)
    check("assets total under 20 MB", total < MAX_TOTAL_BYTES, "%.2f MB" % (total / 1e6))

    return report()


if __name__ == "__main__":
    sys.exit(main())
