"""Public-domain children's tunes as data, and simple arrangements of them.

A melody is a string of tokens NOTE:BEATS (a quarter note is one beat);
BEATS may be left out to repeat the previous length; "r" is a rest.
Chords are given one per bar (or "X/Y" for two halves of a bar).
"""
from audio import Part, DRUM_CHANNEL

NAMES = {"c": 0, "d": 2, "e": 4, "f": 5, "g": 7, "a": 9, "b": 11}


def midi(name):
    """'C4' -> 60, 'F#3' -> 54, 'Bb4' -> 70."""
    n = name.lower()
    base = NAMES[n[0]]
    i = 1
    while i < len(n) and n[i] in "#b":
        base += 1 if n[i] == "#" else -1
        i += 1
    return base + 12 * (int(n[i:]) + 1)


def parse(melody):
    """-> list of (start beat, beats, midi note or None), total beats."""
    out, t, beats = [], 0.0, 1.0
    for tok in melody.split():
        if tok == "|":
            continue
        name, _, length = tok.partition(":")
        if length:
            beats = float(length)
        out.append((t, beats, None if name == "r" else midi(name)))
        t += beats
    return out, t


CHORDS = {  # root position triads, as semitones over C
    "C": (0, 4, 7), "F": (5, 9, 12), "G": (7, 11, 14), "G7": (7, 11, 14, 17), "Am": (9, 12, 16),
    "Dm": (2, 5, 9), "Em": (4, 7, 11), "D7": (2, 6, 9, 12), "D": (2, 6, 9), "C7": (0, 4, 7, 10),
    "E7": (4, 8, 11, 14),
}


class Tune:
    def __init__(self, title, melody, chords, bar, bpm, key=0):
        self.title, self.bar, self.bpm, self.key = title, bar, bpm, key
        self.notes, self.beats = parse(melody)
        self.chords = chords.split()
        bars = self.beats / bar
        if abs(bars - round(bars)) > 1e-6 or len(self.chords) != round(bars):
            raise ValueError("%s: %g beats, %d chords, bar %g" % (title, self.beats, len(self.chords), bar))

    @property
    def bars(self):
        return int(round(self.beats / self.bar))

    def chord_at(self, bar):
        """-> list of (offset in bar, beats, chord name)."""
        parts = self.chords[bar].split("/")
        step = self.bar / len(parts)
        return [(k * step, step, c) for k, c in enumerate(parts)]


TUNES = {
    "twinkle": Tune("Twinkle Twinkle Little Star",
                    "c4:1 c4 g4 g4 a4 a4 g4:2 f4:1 f4 e4 e4 d4 d4 c4:2 "
                    "g4:1 g4 f4 f4 e4 e4 d4:2 g4:1 g4 f4 f4 e4 e4 d4:2 "
                    "c4:1 c4 g4 g4 a4 a4 g4:2 f4:1 f4 e4 e4 d4 d4 c4:2",
                    "C F/C G/C G/C C/G C/G C/G C/G C F/C G/C G/C", 4, 112),
    "mary": Tune("Mary Had a Little Lamb",
                 "e4:1 d4 c4 d4 e4 e4 e4:2 d4:1 d4 d4:2 e4:1 g4 g4:2 "
                 "e4:1 d4 c4 d4 e4 e4 e4 e4 d4 d4 e4 d4 c4:4",
                 "C C G C C C G/C C", 4, 120),
    "london": Tune("London Bridge",
                   "g4:1.5 a4:.5 g4:1 f4 e4 f4 g4:2 d4:1 e4 f4:2 e4:1 f4 g4:2 "
                   "g4:1.5 a4:.5 g4:1 f4 e4 f4 g4:2 d4:2 g4:2 e4:1 c4:3",
                   "C C G C C C G/C C", 4, 116),
    "jacques": Tune("Frere Jacques",
                    "c4:1 d4 e4 c4 c4 d4 e4 c4 e4 f4 g4:2 e4:1 f4 g4:2 "
                    "g4:.5 a4 g4 f4 e4:1 c4 g4:.5 a4 g4 f4 e4:1 c4 c4 g3 c4:2 c4:1 g3 c4:2",
                    "C C C C C C C C", 4, 116),
    "ode": Tune("Ode to Joy",
                "e4:1 e4 f4 g4 g4 f4 e4 d4 c4 c4 d4 e4 e4:1.5 d4:.5 d4:2 "
                "e4:1 e4 f4 g4 g4 f4 e4 d4 c4 c4 d4 e4 d4:1.5 c4:.5 c4:2",
                "C G/C C G C G/C C G/C", 4, 120),
    "yankee": Tune("Yankee Doodle",
                   "c4:.5 c4 d4 e4 c4 e4 d4 g3 c4 c4 d4 e4 c4:1 b3 "
                   "c4:.5 c4 d4 e4 f4 e4 d4 c4 b3 g3 a3 b3 c4:1 c4",
                   "C C/G C/F G/C", 4, 112),
    "row": Tune("Row Row Row Your Boat",
                "c4:1.5 c4 c4:1 d4:.5 e4:1.5 e4:1 d4:.5 e4:1 f4:.5 g4:3 "
                "c5:.5 c5 c5 g4 g4 g4 e4 e4 e4 c4 c4 c4 g4:1 f4:.5 e4:1 d4:.5 c4:3",
                "C C C C C C G/C C", 3, 96),
    "macdonald": Tune("Old MacDonald",
                      "c4:1 c4 c4 g3 a3 a3 g3:2 e4:1 e4 d4 d4 c4:3 g3:1 "
                      "c4:1 c4 c4 g3 a3 a3 g3:2 e4:1 e4 d4 d4 c4:4",
                      "C F/C C G/C C F/C C G/C", 4, 126),
    "oldman": Tune("This Old Man",
                   "g4:1 e4 g4:2 g4:1 e4 g4:2 a4:1 g4 f4 e4 d4 e4 f4:2 "
                   "e4:1 f4 g4:1 c4 c4:.5 c4 c4:1 c4:.5 d4 e4 f4 g4:2 g4:1 d4 d4 f4 e4 d4 c4:4",
                   "C C F G C C/G G C C", 4, 120),
    "skip": Tune("Skip to My Lou",
                 "e4:1 e4 c4 c4 e4:1 e4 g4:2 d4:1 d4 b3 b3 d4:1 d4 f4:2 "
                 "e4:1 e4 c4 c4 e4:1 e4 g4:2 d4:1 e4 f4 d4 c4:4",
                 "C C G G C C G C", 4, 132),
    "buns": Tune("Hot Cross Buns",
                 "e4:1 d4 c4:2 e4:1 d4 c4:2 c4:.5 c4 c4 c4 d4 d4 d4 d4 e4:1 d4 c4:2",
                 "C C G/C G/C", 4, 120),
}


def shift(part_notes, semis):
    return [(s, b, None if n is None else n + semis) for s, b, n in part_notes]


def melody_part(tune, program, channel=0, vel=96, octave=0, start=0.0, legato=0.95):
    p = Part(program, channel)
    for s, b, n in tune.notes:
        if n is not None:
            p.add(start + s, b * legato, n + tune.key + 12 * octave, vel)
    return p


def accompaniment(tune, style, program, channel=1, vel=62, start=0.0, octave=0):
    """Bass and chords under the melody, in one of a few simple styles."""
    p = Part(program, channel)
    k = tune.key + 12 * octave
    for bar in range(tune.bars):
        for off, beats, name in tune.chord_at(bar):
            t = start + bar * tune.bar + off
            ch = CHORDS[name]
            root = 48 + ch[0] + k
            triad = [60 + c + k - (12 if ch[0] >= 7 else 0) for c in ch[:3]]
            if style == "piano":  # bass on the beat, soft chords after it
                p.add(t, min(beats, 2) * 0.95, root, vel + 6)
                step = 1.0 if tune.bar == 4 else 1.5
                x = step
                while x < beats - 1e-6:
                    for n in triad:
                        p.add(t + x, step * 0.8, n, vel - 14)
                    x += step
            elif style == "guitar":  # finger-picked arpeggio in eighths
                seq = [root - 12 + 12, triad[1], triad[2], triad[0] + 12, triad[2], triad[1]]
                x, i = 0.0, 0
                while x < beats - 1e-6:
                    n = seq[i % len(seq)]
                    p.add(t + x, 0.9, n - 12 if i == 0 else n, vel + (8 if i == 0 else 0))
                    x += 0.5
                    i += 1
            elif style == "bass":  # root and fifth
                p.add(t, beats / 2 * 0.9, root - 12, vel + 10)
                if beats >= 2:
                    p.add(t + beats / 2, beats / 2 * 0.9, root - 12 + 7, vel + 4)
            elif style == "pads":  # whole chord held
                for n in triad:
                    p.add(t, beats * 0.98, n, vel - 10)
    return p


def drum_groove(beats, bar, start=0.0, vel=70, busy=False):
    """Light percussion: bass drum on 1 (and 3), closed hat on eighths."""
    p = Part(0, DRUM_CHANNEL)
    t = 0.0
    while t < beats - 1e-6:
        pos = t % bar
        if abs(pos) < 1e-6 or (bar == 4 and abs(pos - 2) < 1e-6):
            p.add(start + t, 0.4, 36, vel + 10)
        if bar == 4 and (abs(pos - 1) < 1e-6 or abs(pos - 3) < 1e-6):
            p.add(start + t, 0.4, 38 if busy else 37, vel - 6)
        p.add(start + t, 0.2, 42, vel - 22 + (8 if abs(pos - round(pos)) < 1e-6 else 0))
        t += 0.5
    return p
