"""Sound plumbing: MIDI writing, fluidsynth rendering, finishing and MP3 encoding.

Everything works on float numpy arrays (frames x channels) at RATE.
"""
import os
import struct
import subprocess
import tempfile
import wave

import numpy as np

RATE = 48000  # the rate the game mixes at, so no sound is resampled when it is decoded
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
PPQ = 480
DRUM_CHANNEL = 9

# LAME settings are fixed so the output is the same bytes every run.
MP3_MUSIC = ["-b", "112", "-m", "j"]
MP3_EFFECT = ["-b", "80", "-m", "m"]

PEAK_LIMIT_DB = -1.8        # leaves room for MP3 overshoot under -1 dBFS
EFFECT_LOUDNESS_DB = -17.0  # short-term RMS every effect is matched to
ONSET_BELOW_PEAK_DB = 50.0  # a sound begins at its first sample this far under its peak
ONSET_MAX_GAP_S = 0.005     # ... and goes on with no longer pause to its loud part,
ONSET_LOUD_DB = 20.0        # the first sample this far under the peak
ONSET_KEEP_S = 0.0015       # kept before the onset; the asset check allows 2 ms
LEAD_RAMP_S = 0.0005        # the start of the kept lead-in that fades in


def db(x):
    return 20 * np.log10(max(float(x), 1e-12))


def undb(d):
    return 10 ** (d / 20.0)


# --- wav i/o ---------------------------------------------------------------

def read_wav(path):
    with wave.open(path, "rb") as w:
        ch, width, rate, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(n)
    if width != 2:
        raise ValueError("%s: expected 16-bit samples" % path)
    a = np.frombuffer(raw, dtype="<i2").astype(np.float64) / 32768.0
    return a.reshape(-1, ch), rate


def write_wav(path, a, rate=RATE):
    a = np.atleast_2d(a.T).T if a.ndim == 1 else a
    pcm = np.clip(np.round(a * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(a.shape[1])
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def resample(a, rate):
    """Resample to RATE with sox (its very high quality setting)."""
    if rate == RATE:
        return a
    with tempfile.TemporaryDirectory() as d:
        src, dst = os.path.join(d, "in.wav"), os.path.join(d, "out.wav")
        write_wav(src, a, rate)
        run(["sox", "-R", "-D", src, "-r", str(RATE), dst, "rate", "-v"])
        return read_wav(dst)[0]


def sox_effect(a, *effects):
    """Run a sox effect chain (e.g. 'tempo', '0.9') over the samples."""
    with tempfile.TemporaryDirectory() as d:
        src, dst = os.path.join(d, "in.wav"), os.path.join(d, "out.wav")
        write_wav(src, a)
        run(["sox", "-R", "-D", src, dst] + list(effects))
        return read_wav(dst)[0]


# --- MIDI ------------------------------------------------------------------

def _vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    return bytes(reversed(out))


class Part:
    """One instrument line: notes as (start beat, length in beats, midi note, velocity)."""

    def __init__(self, program, channel, volume=100, pan=64):
        self.program, self.channel, self.volume, self.pan = program, channel, volume, pan
        self.notes = []

    def add(self, start, length, note, vel=90):
        self.notes.append((start, length, note, vel))
        return self


def write_midi(path, parts, bpm, end_beat):
    """A type-1 MIDI file; end_beat extends the file so tails are rendered."""
    tempo = int(round(60_000_000 / bpm))
    tracks = [b"\x00\xff\x51\x03" + tempo.to_bytes(3, "big")]
    for p in parts:
        events = []
        ch = p.channel
        head = []
        if ch != DRUM_CHANNEL:
            head.append(bytes([0xC0 | ch, p.program]))
        head.append(bytes([0xB0 | ch, 7, p.volume]))
        head.append(bytes([0xB0 | ch, 10, p.pan]))
        head.append(bytes([0xB0 | ch, 91, 0]))  # no reverb send: loops and taps stay dry and clean
        head.append(bytes([0xB0 | ch, 93, 0]))
        for start, length, note, vel in p.notes:
            on = int(round(start * PPQ))
            off = int(round((start + length) * PPQ)) - 1
            events.append((on, 1, bytes([0x90 | ch, note, vel])))
            events.append((max(off, on + 1), 0, bytes([0x80 | ch, note, 0])))
        events.sort(key=lambda e: (e[0], e[1]))
        data = b"".join(b"\x00" + h for h in head)
        t = 0
        for tick, _, msg in events:
            data += _vlq(tick - t) + msg
            t = tick
        endt = int(round(end_beat * PPQ))
        data += _vlq(max(endt - t, 0)) + bytes([0xB0 | ch, 123, 0])
        tracks.append(data)
    out = struct.pack(">4sIHHH", b"MThd", 6, 1, len(tracks), PPQ)
    for tr in tracks:
        tr = tr + b"\x00\xff\x2f\x00"
        out += struct.pack(">4sI", b"MTrk", len(tr)) + tr
    with open(path, "wb") as f:
        f.write(out)


def render(parts, bpm, end_beat, gain=0.5):
    """Render parts with fluidsynth; returns stereo samples (dry: no reverb or chorus)."""
    with tempfile.TemporaryDirectory() as d:
        mid, wav = os.path.join(d, "s.mid"), os.path.join(d, "s.wav")
        write_midi(mid, parts, bpm, end_beat)
        run(["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", str(gain), "-r", str(RATE),
             "-o", "synth.cpu-cores=1", "-F", wav, "-T", "wav", SOUNDFONT, mid])
        a, _ = read_wav(wav)
    want = int(round(end_beat * 60.0 / bpm * RATE))
    if len(a) < want:
        a = np.vstack([a, np.zeros((want - len(a), a.shape[1]))])
    return a[:want]


# --- measuring -------------------------------------------------------------

def mono(a):
    return a.mean(axis=1) if a.ndim == 2 else a


def short_term_loudness(a, window=0.3):
    """RMS (dBFS) of the loudest window: what a listener hears as 'how loud'."""
    m = mono(a)
    n = max(1, int(window * RATE))
    if len(m) <= n:
        return db(np.sqrt(np.mean(m ** 2)))
    c = np.concatenate([[0.0], np.cumsum(m ** 2)])
    e = (c[n:] - c[:-n]) / n
    return db(np.sqrt(e.max()))


# --- finishing -------------------------------------------------------------

def onset_index(a, below_peak_db=ONSET_BELOW_PEAK_DB, max_gap_s=ONSET_MAX_GAP_S):
    """Where the sound begins: its first sample louder than `below_peak_db` under its peak
    that is followed by more such samples, with no pause longer than max_gap_s, all the way
    to the sound's loud part. Soft opening consonants (/f/, /th/, /p/) lie 30 to 45 dB under
    a word's peak and hover near that level, so they count; a lone lip smack or click in the
    silence before the word does not. None for a silent sound."""
    m = np.abs(a).max(axis=1) if a.ndim == 2 else np.abs(a)
    peak = m.max() if len(m) else 0.0
    if peak <= 0:
        return None
    loud = int(np.argmax(m > peak * undb(-ONSET_LOUD_DB)))
    above = np.nonzero(m[:loud + 1] > peak * undb(-below_peak_db))[0]
    gaps = np.nonzero(np.diff(above) > max_gap_s * RATE)[0]
    return int(above[gaps[-1] + 1] if len(gaps) else above[0])


def first_sample_index(a, below_peak_db=ONSET_BELOW_PEAK_DB):
    """The first sample louder than `below_peak_db` under the peak, or None."""
    m = np.abs(a).max(axis=1) if a.ndim == 2 else np.abs(a)
    idx = np.nonzero(m > m.max() * undb(-below_peak_db))[0] if len(m) and m.max() > 0 else []
    return int(idx[0]) if len(idx) else None


def _lead_in(a):
    """The kept lead-in rises from nothing over its first part, so the cut makes no click."""
    n = min(int(LEAD_RAMP_S * RATE), len(a))
    a[:n] *= np.linspace(0.0, 1.0, n + 1)[1:, None]
    return a


def trim_front(a):
    """Cut the leading silence so the sound starts at once, never into the sound: the cut is
    ONSET_KEEP_S before the onset."""
    start = onset_index(a)
    if start is None:
        raise ValueError("silent sound")
    return _lead_in(a[max(0, start - int(ONSET_KEEP_S * RATE)):].copy())


def trim_tail(a, floor_db=-60.0, fade=0.03):
    m = np.abs(a).max(axis=1)
    idx = np.nonzero(m > undb(floor_db))[0]
    end = int(idx[-1]) + 1 if len(idx) else len(a)
    a = a[: min(len(a), end + int(0.01 * RATE))].copy()
    return fade_out(a, fade)


def fade_out(a, seconds):
    n = min(len(a), int(seconds * RATE))
    if n > 0:
        a[-n:] *= np.linspace(1.0, 0.0, n)[:, None] ** 2
    return a


def limit_peak(a, limit_db=PEAK_LIMIT_DB):
    """Soft-knee peak limiter: keeps loudness, stops peaks above the limit."""
    lim = undb(limit_db)
    env = np.abs(a).max(axis=1)
    over = env > lim * 0.7
    if not over.any():
        return a
    # gain computed from a smoothed envelope (fast attack, 50 ms release)
    g = np.ones(len(a))
    knee = lim * 0.7
    target = np.where(env > knee, knee + (lim - knee) * np.tanh((env - knee) / (lim - knee)), env)
    need = np.where(env > 0, target / np.maximum(env, 1e-12), 1.0)
    rel = np.exp(-1.0 / (0.05 * RATE))
    cur = 1.0
    for i in range(len(g)):  # sample loop is fine: sounds are short
        n = need[i]
        cur = n if n < cur else n + (cur - n) * rel
        g[i] = cur
    # look-ahead: take the minimum over the next 2 ms so attacks are caught in time
    k = int(0.002 * RATE)
    gl = np.minimum.reduce([np.concatenate([g[j:], np.ones(j)]) for j in range(k)])
    out = a * gl[:, None]
    peak = np.abs(out).max()
    if peak > lim:
        out *= lim / peak
    return out


def loudness_match(a, target_db=EFFECT_LOUDNESS_DB):
    a = a * undb(target_db - short_term_loudness(a))
    return limit_peak(a)


MUSIC_LOUDNESS_DB = -17.0  # music sits at the level of the tap sounds, not over them


def music_level(a):
    return loudness_match(a, MUSIC_LOUDNESS_DB)


def normalise_peak(a, peak_db=PEAK_LIMIT_DB):
    return a * (undb(peak_db) / max(np.abs(a).max(), 1e-12))


def to_channels(a, n):
    if a.ndim == 1:
        a = a[:, None]
    if a.shape[1] == n:
        return a
    if n == 1:
        return a.mean(axis=1, keepdims=True)
    return np.repeat(a[:, :1], n, axis=1)


def encode(path, a, music):
    """Encode to MP3; LAME's gapless header lets mpg123 drop the encoder delay."""
    a = to_channels(a, 2 if music else 1)
    with tempfile.TemporaryDirectory() as d:
        wav = os.path.join(d, "x.wav")
        write_wav(wav, a)
        # --resample: at the music bitrate LAME would pick 44.1 kHz by itself.
        run(["lame", "--quiet", "--noreplaygain", "-q", "2", "--cbr", "--resample", str(RATE // 1000)] +
            (MP3_MUSIC if music else MP3_EFFECT) + [wav, path])


def decode(path):
    """Decode as the game's desktop player does (mpg123 honours the gapless header)."""
    with tempfile.TemporaryDirectory() as d:
        wav = os.path.join(d, "x.wav")
        run(["mpg123", "-q", "-w", wav, path])
        return read_wav(wav)[0]


MAX_LEAD_S = 0.002  # the asset check's limit on the quiet lead before the first sound
# Shorter lead-ins to try, in seconds, where the codec left the first sound under the onset
# level for longer than MAX_LEAD_S: moving the start moves the codec's frames over it.
SHORTER_LEADS_S = (0.001, 0.0005, 0.00025, 0.0)


def encode_checked(path, a, music, trim=True):
    """Encode, then decode and check what the encoder changed. A peak pushed over the limit is
    fixed by a little less gain. Where a word's first sound hovers at the onset level, the
    codec's small changes of level can leave it under that level for a few milliseconds; then
    a shorter part of the quiet lead-in that trim_front kept is tried, which moves the codec's
    frames. Only the lead-in is cut, never the sound, and if no lead-in works it is an error."""
    leads = [a]
    if trim:
        on = onset_index(a)
        leads += [_lead_in(a[on - int(s * RATE):].copy()) for s in SHORTER_LEADS_S
                  if on is not None and on - int(s * RATE) > 0]
    for b in leads:
        for _ in range(4):
            encode(path, b, music)
            d = decode(path)
            peak = db(np.abs(d).max())
            if peak <= -1.25:
                break
            b = b * undb(-1.25 - peak - 0.3)
        else:
            raise RuntimeError("%s: could not bring the peak under the limit" % path)
        late = first_sample_index(d)  # the asset check's measure: clicks count here
        if not trim or (late is not None and late <= int(MAX_LEAD_S * RATE)):
            return
    raise RuntimeError("%s: the encoded sound starts %s late" %
                       (path, "never" if late is None else "%.1f ms" % (late * 1000.0 / RATE)))


def finished_effect(a, target_db=EFFECT_LOUDNESS_DB):
    """A tap sound as it is encoded: mono, its tail cut, matched loudness, started at once."""
    a = to_channels(a, 1)
    a = trim_tail(a, floor_db=-70.0)
    a = loudness_match(a, target_db)
    return trim_front(a)


def effect(path, a, target_db=EFFECT_LOUDNESS_DB):
    """A tap sound: starts at once, matched loudness, mono."""
    encode_checked(path, finished_effect(a, target_db), music=False)


def loudness_target(finish, lufs):
    """The short-term level (dBFS, as loudness_match takes it) at which `finish(level)` comes out
    at `lufs` integrated loudness. The two differ with a sound's shape (a drum's ringing tail, a
    word's length) by several LU; a measured try or two finds it to a few tenths (a second where
    the peak limiter held the first back)."""
    level = EFFECT_LOUDNESS_DB
    for _ in range(2):
        miss = lufs - integrated_loudness(finish(level))
        level += miss
        if abs(miss) <= 0.3:
            break
    return level


def effect_at_loudness(path, a, lufs):
    """A tap sound as effect() makes it, at `lufs` integrated loudness (EBU R128)."""
    effect(path, a, loudness_target(lambda level: finished_effect(a, level), lufs))


def loop_fold(a, loop_frames):
    """Fold what rings past the loop end back onto its start, so a looped
    playback sounds like one continuous performance with no click."""
    out = a[:loop_frames].copy()
    tail = a[loop_frames:]
    while len(tail):
        n = min(len(tail), loop_frames)
        out[:n] += tail[:n]
        tail = tail[n:]
    return out


LOUDNESS_PLAYS_S = 3.0  # a sound is measured played over and over for at least this long


def integrated_loudness(a):
    """EBU R128 integrated loudness (LUFS) as ffmpeg's ebur128 filter measures it. A tap's sound
    is shorter than or near the filter's 400 ms blocks, so it is measured played over and over
    (at least four times, and for LOUDNESS_PLAYS_S): its loudness over its own length, with
    blocks to gate."""
    with tempfile.TemporaryDirectory() as d:
        wav = os.path.join(d, "x.wav")
        write_wav(wav, to_channels(a, 1))
        return ebur128_lufs(wav, len(a) / RATE)


def ebur128_lufs(path, seconds=None):
    """The integrated loudness of a sound file played over and over (see integrated_loudness);
    `seconds` its length, asked of ffprobe when not given."""
    if seconds is None:
        seconds = float(subprocess.run(
            ["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
            check=True, capture_output=True, text=True).stdout)
    plays = max(4, int(np.ceil(LOUDNESS_PLAYS_S / max(seconds, 1e-3))))
    r = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-stream_loop", str(plays - 1), "-i", path,
                        "-af", "ebur128", "-f", "null", "-"], check=True, capture_output=True, text=True)
    summary = r.stderr[r.stderr.rindex("Summary:"):]
    return float(summary.split("I:")[1].split("LUFS")[0])
