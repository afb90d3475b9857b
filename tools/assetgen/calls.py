"""The animal calls: recordings of the animals themselves, from Debian's tuxpaint-stamps-default
(Tux Paint's stamps, GPL-2.0-or-later). The package is a 161 MB download that only the generator
needs; the game ships the finished MP3s, and the asset check compares them with their sources
only where the package is installed.
"""
import os
import subprocess
import tempfile

import numpy as np

import audio

PACKAGE = "tuxpaint-stamps-default"
STAMPS = "/usr/share/tuxpaint/stamps"
MAX_S = 2.5  # a tap's answer, not a performance

# The animals of the animal-sounds grid in number order (Animal-1.mp3 is the cow's call), each
# with its recording under STAMPS, the second where the call starts in it and where it ends (None:
# at the end). A window is taken only where a recording is long or opens with a quiet stretch.
SOURCES = {
    "cow": ("animals/mammals/bovines/cow.ogg", 0.0, None),
    "pig": ("animals/mammals/pig.ogg", 0.0, None),
    "dog": ("animals/mammals/dogs/dog.ogg", 0.0, None),
    "cat": ("seasonal/halloween/blackcat.ogg", 0.0, None),  # the only cat that meows
    "sheep": ("animals/mammals/bovines/sheep.ogg", 0.0, None),
    "duck": ("animals/birds/duck.ogg", 0.1, 1.9),  # the first four of its quacks
    "horse": ("animals/mammals/equines/horse.ogg", 0.45, None),  # from the neigh, past the rustle
    "rooster": ("animals/birds/rooster.ogg", 0.0, None),
    "lion": ("animals/mammals/cats/lion.ogg", 0.0, None),
    "elephant": ("animals/mammals/elephant.ogg", 0.0, None),
    "frog": ("animals/amphibians/frog.ogg", 0.0, None),
    "monkey": ("animals/mammals/apes/chimp.ogg", 0.0, 2.5),  # a chimpanzee
    "owl": ("animals/birds/owl.ogg", 0.0, None),
    "mouse": ("animals/mammals/rodents/mouse.ogg", 0.0, None),
    "bee": ("animals/insects/bee.ogg", 0.9, 3.4),  # past its slow fade-in
}
FADE_S = 0.08       # the end of a whole recording
CUT_FADE_S = 0.35   # the end of a window cut from a longer recording
ENTRY_FADE_S = 0.01  # a window that starts mid-sound rises this fast, so its cut does not click


def available():
    return os.path.isdir(STAMPS)


def source_path(kind):
    return os.path.join(STAMPS, SOURCES[kind][0])


def recording(kind):
    """-> the whole recording, mono at audio.RATE, as sox decodes it."""
    with tempfile.TemporaryDirectory() as d:
        wav = os.path.join(d, "c.wav")
        subprocess.run(["sox", "-D", source_path(kind), "-b", "16", "-c", "1", wav], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        a, rate = audio.read_wav(wav)
    return audio.resample(a, rate)


CALL_LUFS = -20.0   # every call over its own length (EBU R128), as the band's drums
EDGE_FADE_S = 0.005  # every call rises over its first and falls over its last 5 ms at least
GAP_S = 0.001        # a run of (near) digital silence this long inside a recording is filled
GAP_LEVEL_DB = -66.0  # near: under this, where the encoder leaves nothing
GAP_FILL_DB = -42.0  # with noise this far under full scale: a room's quiet, not a dropout (the
                     # encoder drops a softer one as inaudible, and the gap comes back)


def fill_gaps(a, seed):
    """Digital silence inside a recording (an edit in the source: the pig's has 0.1 s of it,
    after a fall to -90 dB that the encoder rounds to nothing) sounds like the sound cutting out;
    each such run gets a soft noise, faded in and out."""
    m = a[:, 0]
    quiet = np.abs(m) < audio.undb(GAP_LEVEL_DB)
    edges = np.flatnonzero(np.diff(np.concatenate([[0], quiet.astype(np.int8), [0]])))
    rng = np.random.default_rng(seed)
    for s, e in zip(edges[::2], edges[1::2]):
        if e - s < GAP_S * audio.RATE or s == 0 or e == len(m):
            continue
        noise = rng.standard_normal(e - s)
        noise = np.convolve(noise, np.ones(8) / 8, mode="same")  # softer, lower hiss
        noise *= audio.undb(GAP_FILL_DB) / max(np.sqrt(np.mean(noise ** 2)), 1e-12)
        ramp = min(int(0.002 * audio.RATE), (e - s) // 2)
        if ramp:
            noise[:ramp] *= np.linspace(0, 1, ramp)
            noise[-ramp:] *= np.linspace(1, 0, ramp)
        m[s:e] += noise
    return a


def fade_in(a, seconds=EDGE_FADE_S):
    n = min(len(a), int(seconds * audio.RATE))
    a[:n] *= (np.sin(np.linspace(0.0, np.pi / 2, n)) ** 2)[:, None]
    return a


def finish(kind, level):
    """The finished call at short-term `level` (dBFS): its window, started at its onset, faded
    in and out, with no digital silence inside."""
    _, start, end = SOURCES[kind]
    a = recording(kind)
    i0 = int(round(start * audio.RATE))
    i1 = len(a) if end is None else int(round(end * audio.RATE))
    i1 = min(i1, i0 + int(MAX_S * audio.RATE))
    a = a[i0:i1].copy()
    if i0 > 0:
        n = int(ENTRY_FADE_S * audio.RATE)
        a[:n] *= np.linspace(0.0, 1.0, n)[:, None]
    a = fill_gaps(a, seed=list(SOURCES).index(kind))
    a = audio.loudness_match(a, level)
    a = audio.trim_front(a)
    a = fade_in(a)
    return audio.fade_out(a, max(EDGE_FADE_S, CUT_FADE_S if end is not None else FADE_S))


def call(path, kind):
    """The finished call, as loud as every other call."""
    audio.encode_checked(path, finish(kind, audio.loudness_target(lambda level: finish(kind, level),
                                                                   CALL_LUFS)), music=False)
