"""Every sound of the game: what it is made of, by name."""
import numpy as np

import audio
import calls
import notes
import tunes
import voice
from audio import Part, DRUM_CHANNEL, RATE

PIANO, CELESTA, GLOCKENSPIEL, MARIMBA, XYLOPHONE = 0, 8, 9, 12, 13
ACCORDION, NYLON_GUITAR, STEEL_GUITAR, ACOUSTIC_BASS = 21, 24, 25, 32
VIOLIN, PIZZICATO, HARP, TIMPANI, TRUMPET, FLUTE, BANJO = 40, 45, 46, 47, 56, 73, 105


# --- tap sounds -------------------------------------------------------------

def one_note(program, note, seconds, vel=100, gain=0.6):
    p = Part(program, 0).add(0, seconds, note, vel)
    return audio.render([p], 60, seconds + 1.0, gain)


def piano_key(path, note):
    audio.effect(path, one_note(PIANO, note, 1.3)[: int(1.9 * RATE)])


def xylophone_bar(path, note):
    audio.effect(path, one_note(XYLOPHONE, note, 0.8)[: int(1.4 * RATE)])


def guitar_note(path, note):
    audio.effect(path, one_note(NYLON_GUITAR, note, 1.6, vel=110)[: int(2.0 * RATE)])


# (GM percussion note, offset in seconds, velocity) per drum; 6 is a kettle drum (timpani). The
# soundfont's kit has the GM2 bells: 83 sleigh bells, 84 bell tree.
DRUMS = {
    1: [(36, 0.0, 110)],                                 # bass drum
    2: [(38, 0.0, 100)],                                 # snare drum
    3: [(48, 0.0, 105)],                                 # tom-tom
    4: [(60, 0.0, 105), (61, 0.14, 95)],                 # bongos, high then low
    5: [(63, 0.0, 105), (64, 0.2, 90)],                  # conga
    6: "timpani",
    7: [(49, 0.0, 100)],                                 # crash cymbal
    8: [(55, 0.0, 100)],                                 # splash cymbal
    # 9 and 10 are both the strap of jingle bells in the picture, so both ring like bells
    9: [(83, 0.0, 105), (83, 0.16, 90)],                 # sleigh bells shaken twice
    10: [(84, 0.0, 100), (83, 0.0, 80), (83, 0.2, 70)],  # a bell tree's shimmer over the jingles
}


BAND_LUFS = -20.0  # every drum of the band, over its own length


def drum(path, n):
    hits = DRUMS[n]
    if hits == "timpani":
        parts = [Part(TIMPANI, 0).add(0, 1.2, 43, 115).add(0, 1.2, 50, 80)]
    else:
        p = Part(0, DRUM_CHANNEL)
        for note, t, vel in hits:
            p.add(t, 0.3, note, vel)
        parts = [p]
    a = audio.render(parts, 60, 2.2, 0.6)
    # Matched by integrated loudness: a kettle drum's long low ring measured at the short-term
    # level of a cymbal's crash sounded 4 LU under the band.
    audio.effect_at_loudness(path, a, BAND_LUFS)


# --- interface sounds -------------------------------------------------------

def _t(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def soft_pop(path, f0, f1, seconds, brightness):
    """A soft wooden 'pop': a falling sine with a quick decay and a whisper of noise."""
    t = _t(seconds)
    f = f1 + (f0 - f1) * np.exp(-t / 0.012)
    ph = 2 * np.pi * np.cumsum(f) / RATE
    env = np.exp(-t / (seconds / 5)) * (1 - np.exp(-t / 0.0004))
    rng = np.random.default_rng(7)
    noise = rng.standard_normal(len(t)) * np.exp(-t / 0.004) * brightness
    a = (np.sin(ph) + 0.25 * np.sin(2 * ph)) * env + noise
    a[0] = 0.02  # audible from the first sample
    audio.effect(path, a[:, None], target_db=audio.EFFECT_LOUDNESS_DB - 4)


def curtain_swoosh(path):
    """About 3 s: a breathy swoosh that swells and fades, with a soft harp run."""
    seconds = 3.0
    t = _t(seconds)
    rng = np.random.default_rng(3)
    noise = rng.standard_normal(len(t))
    # a slowly moving band-pass made from two one-pole filters
    out = np.zeros(len(t))
    lo = hi = 0.0
    for i in range(len(t)):
        c = 0.02 + 0.10 * np.sin(np.pi * t[i] / seconds) ** 2
        lo += c * (noise[i] - lo)
        hi += 0.5 * (lo - hi)
        out[i] = lo - hi * 0.6
    env = 0.18 + 0.82 * np.sin(np.pi * np.minimum(t / seconds, 1.0)) ** 1.5
    env *= np.minimum(1.0, (seconds - t) / 0.5)
    swoosh = out * env
    swoosh /= np.abs(swoosh).max()
    harp = Part(HARP, 0)
    for k, n in enumerate([60, 64, 67, 72, 76, 79, 84, 88]):
        harp.add(0.2 + k * 0.16, 1.6, n, 60 + k * 3)
    h = audio.mono(audio.render([harp], 60, seconds, 0.6))
    h = h / max(np.abs(h).max(), 1e-9)
    a = 0.7 * swoosh + 0.45 * h
    a[0] = 0.05
    audio.effect(path, a[:, None], target_db=audio.EFFECT_LOUDNESS_DB - 2)


def sparkle(path):
    p = Part(CELESTA, 0)
    q = Part(GLOCKENSPIEL, 1)
    for k, n in enumerate([84, 88, 91, 96, 100]):
        p.add(k * 0.07, 0.8, n, 95)
        q.add(k * 0.07 + 0.02, 0.6, n, 55)
    p.add(0.45, 1.2, 96, 90).add(0.45, 1.2, 100, 80)
    audio.effect(path, audio.render([p, q], 60, 2.2, 0.6))


def jingle(path):
    """The start-up jingle, under 3 s: a bright rising call and a chord."""
    m = Part(MARIMBA, 0, pan=50)
    g = Part(GLOCKENSPIEL, 1, pan=78)
    b = Part(PIZZICATO, 2, pan=64)
    for k, n in enumerate([72, 76, 79, 84]):
        m.add(k * 0.25, 0.3, n, 100)
    for n in (72, 76, 79, 84):
        m.add(1.0, 1.0, n, 90)
    g.add(1.0, 1.2, 88, 70).add(1.0, 1.2, 91, 60)
    b.add(0, 0.4, 48, 90).add(1.0, 1.0, 36, 100)
    a = audio.render([m, g, b], 120, 5.0, 0.6)[: int(2.6 * RATE)]
    a = audio.trim_front(a)
    a = audio.fade_out(a, 0.5)
    audio.encode_checked(path, audio.music_level(a), music=True)


# --- songs ------------------------------------------------------------------

def arrange(tune, passes, lead, accomp_style, accomp_prog, bpm=None, drums=False,
            counter=None):
    parts = []
    lead_p = Part(lead, 0, pan=52)
    acc = Part(accomp_prog, 1, pan=80, volume=90)
    bass = Part(ACOUSTIC_BASS, 2, pan=64, volume=96)
    for r in range(passes):
        start = r * tune.beats
        for s, b, n in tune.notes:
            if n is not None:
                oct_up = 12 if (counter == "octave" and r % 2 == 1) else 0
                lead_p.add(start + s, b * 0.95, n + oct_up, 96)
        acc.notes += tunes.accompaniment(tune, accomp_style, accomp_prog, start=start).notes
        if accomp_style != "piano":
            bass.notes += tunes.accompaniment(tune, "bass", ACOUSTIC_BASS, start=start).notes
    parts += [lead_p, acc]
    if bass.notes:
        parts.append(bass)
    if drums:
        parts.append(tunes.drum_groove(tune.beats * passes, tune.bar))
    return parts, (bpm or tune.bpm)


def loop_song(path, tune_name, passes, lead, style, accomp, drums=False, counter=None, bpm=None):
    """A song that loops: an exact number of bars, its tail folded onto its start."""
    tune = tunes.TUNES[tune_name]
    parts, bpm = arrange(tune, passes, lead, style, accomp, bpm, drums, counter)
    beats = tune.beats * passes
    a = audio.render(parts, bpm, beats + 2 * tune.bar, 0.5)
    loop = int(round(beats * 60.0 / bpm * RATE))
    a = audio.loop_fold(a, loop)
    # start the loop where the first note speaks: rotating a loop keeps it seamless
    a = np.roll(a, -max(0, len(a) - len(audio.trim_front(a))), axis=0)
    audio.encode_checked(path, audio.music_level(a), music=True, trim=False)


PIANO_SONGS = {  # song number: (tune, passes, melody octave variation)
    1: ("twinkle", 1, None), 2: ("mary", 2, "octave"), 3: ("london", 2, "octave"),
    4: ("jacques", 2, "octave"), 5: ("ode", 2, None), 6: ("yankee", 3, "octave"),
}
GUITAR_SONGS = {1: ("row", 2), 2: ("macdonald", 2), 3: ("oldman", 2)}


def piano_song(path, j):
    name, passes, counter = PIANO_SONGS[j]
    loop_song(path, name, passes, PIANO, "piano", PIANO, counter=counter)


def guitar_song(path, j):
    name, passes = GUITAR_SONGS[j]
    loop_song(path, name, passes, NYLON_GUITAR, "guitar", NYLON_GUITAR)


def title_music(path):
    loop_song(path, "skip", 2, MARIMBA, "guitar", STEEL_GUITAR, drums=True, counter="octave")


# --- animal songs: each exactly as long as its animal is shown -----------------

# animal number: (instrument program or "drums", tune, chords under it, highlight seconds)
ANIMAL_SONGS = {
    1: (PIANO, "oldman", "piano", 30.41),
    2: ("drums", None, None, 12.04),
    3: (NYLON_GUITAR, "buns", "guitar", 30.38),
    4: (TRUMPET, "yankee", None, 31.58),
    5: (VIOLIN, "twinkle", None, 41.17),
    6: (FLUTE, "jacques", None, 21.37),
    7: (XYLOPHONE, "london", None, 20.61),
    8: (ACCORDION, "skip", "pads", 25.23),
    9: (BANJO, "macdonald", "guitar", 19.72),
}


ROLLED = (XYLOPHONE,)
ROLL_BEATS = 0.5


def _fit(beats_per_pass, seconds, bpm0, ring=1.0):
    """Passes and tempo that fill the time, leaving `ring` seconds for the last note to ring."""
    best = None
    for r in range(1, 8):
        bpm = r * beats_per_pass * 60.0 / (seconds - ring)
        if 80 <= bpm <= 160:
            score = abs(bpm - bpm0)
            if best is None or score < best[2]:
                best = (r, bpm, score)
    if best is None:
        raise ValueError("no tempo fits %g beats in %g s" % (beats_per_pass, seconds))
    return best[0], best[1]


def drum_solo(seconds):
    bars = 6
    bpm = bars * 4 * 60.0 / (seconds - 1.0)
    p = Part(0, DRUM_CHANNEL)
    for bar in range(bars):
        t0 = bar * 4
        fill = bar % 2 == 1
        for k in range(8):
            t = t0 + k * 0.5
            if k in (0, 3, 4):
                p.add(t, 0.3, 36, 105)
            if k in (2, 6) and not (fill and k == 6):
                p.add(t, 0.3, 38, 95)
            p.add(t, 0.2, 42, 60)
        if fill:
            for k, n in enumerate([50, 48, 47, 45]):
                p.add(t0 + 3 + k * 0.25, 0.25, n, 100)
    p.add(bars * 4, 1.0, 36, 110).add(bars * 4, 1.0, 49, 95)
    return [p], bpm, bars * 4 + 4


def animal_song(path, j):
    prog, tune_name, style, seconds = ANIMAL_SONGS[j]
    if prog == "drums":
        parts, bpm, end = drum_solo(seconds)
    else:
        tune = tunes.TUNES[tune_name]
        passes, bpm = _fit(tune.beats, seconds, tune.bpm, ring=0.4 if prog in ROLLED else 1.0)
        lead = Part(prog, 0, pan=56)
        acc = Part(prog, 1, pan=76, volume=80)
        for r in range(passes):
            start = r * tune.beats
            for s, b, n in tune.notes:
                if n is None:
                    continue
                up = 12 if prog in (FLUTE, VIOLIN) and r % 2 == 1 else 0
                if prog in ROLLED and b >= 1.5:
                    # a struck bar dies within half a second: long notes are rolled, as a
                    # player would, so the song sounds to its end instead of falling silent
                    for k in range(int(b / ROLL_BEATS)):
                        lead.add(start + s + k * ROLL_BEATS, ROLL_BEATS * 0.9, n + up, 98 if k == 0 else 84)
                else:
                    lead.add(start + s, b * 0.95, n + up, 98)
            if style:
                acc.notes += tunes.accompaniment(tune, style, prog, start=start).notes
        parts = [lead] + ([acc] if acc.notes else [])
        end = passes * tune.beats + 8
    a = audio.render(parts, bpm, end, 0.5)
    a = audio.trim_front(a)
    n = int(round(seconds * RATE))
    if len(a) < n:
        a = np.vstack([a, np.zeros((n - len(a), 2))])
    a = audio.fade_out(a[:n], 0.6)
    audio.encode_checked(path, audio.music_level(a), music=True)


# --- speech -----------------------------------------------------------------

def spoken_number(path, n):
    audio.effect(path, voice.number(n))


def spoken_letter(path, n):
    audio.effect(path, voice.letter(n))


def spoken_in_language(path, lang, kind, n):
    """A number (kind "number") or letter word of another language, finished as the English one
    and then matched to the English word's integrated loudness: the voices differ in how loud a
    word sounds for the same short-term level, by up to 2 LU."""
    say = voice.number if kind == "number" else voice.letter
    ours = say(n, lang=lang)
    # the English word is only measured: nothing of it is in the file
    english = audio.integrated_loudness(audio.finished_effect(say(n)))
    audio.effect_at_loudness(path, ours, english)


# --- the job list -----------------------------------------------------------

def jobs():
    """[(file name, function, args)] for every sound."""
    j = []
    for i, n in notes.PIANO.items():
        j.append(("PianoView_Snd%d.mp3" % i, piano_key, (n,)))
    for i, n in notes.XYLOPHONE.items():
        j.append(("XView_Snd%d.mp3" % i, xylophone_bar, (n,)))
    for name, n in notes.GUITAR.items():
        j.append(("%s.mp3" % name, guitar_note, (n,)))
    for i in range(1, 11):
        j.append(("drum%d.mp3" % i, drum, (i,)))
    for i in PIANO_SONGS:
        j.append(("song%dlite.mp3" % i, piano_song, (i,)))
    for i in GUITAR_SONGS:
        j.append(("guitar_song_%d.mp3" % i, guitar_song, (i,)))
    for i in ANIMAL_SONGS:
        j.append(("Animal_%d_song.mp3" % i, animal_song, (i,)))
    j.append(("bg_music.mp3", title_music, ()))
    j.append(("brightnook_loading.mp3", jingle, ()))
    j.append(("buttons.mp3", soft_pop, (820.0, 520.0, 0.09, 0.15)))
    j.append(("button_click.mp3", soft_pop, (1300.0, 900.0, 0.06, 0.25)))
    j.append(("Curtain Open.mp3", curtain_swoosh, ()))
    j.append(("success_particle_4.mp3", sparkle, ()))
    for n in range(1, 21):
        j.append(("%d.mp3" % n, spoken_number, (n,)))
    for n in range(1, 27):
        j.append(("Sound_2_%d.mp3" % n, spoken_letter, (n,)))
    for n, kind in enumerate(calls.SOURCES, 1):
        j.append(("Animal-%d.mp3" % n, calls.call, (kind,)))
    return j


def language_jobs():
    """[(file name in the asset folder, function, args)] for every other language's voice."""
    import languages
    j = []
    for lang in languages.CODES:
        for n in range(1, 21):
            j.append((languages.path(lang, "%d.mp3" % n), spoken_in_language, (lang, "number", n)))
        for n in range(1, 27):
            j.append((languages.path(lang, "Sound_2_%d.mp3" % n), spoken_in_language, (lang, "letter", n)))
    return j


# Expected decoded length in seconds, where the game depends on it (else None).
def expected_length(name):
    for j, (_, _, _, seconds) in ANIMAL_SONGS.items():
        if name == "Animal_%d_song.mp3" % j:
            return seconds
    return None
