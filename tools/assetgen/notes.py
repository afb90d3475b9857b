"""The note each tuned tap sound plays (MIDI numbers; 60 is C4)."""

PIANO = {i: n for i, n in enumerate([60, 62, 64, 65, 67, 69, 71, 72], 1)}       # key 1 leftmost
XYLOPHONE = {i: n for i, n in enumerate([84, 83, 81, 79, 77, 76, 74, 72], 1)}   # bar 1 rightmost, highest
GUITAR = {"Do": 60, "Re": 62, "Mi": 64, "Fa": 65, "Sal": 67, "La": 69, "Ti": 71, "Do2": 72}
GUITAR_ORDER = ["Do", "Re", "Mi", "Fa", "Ti", "La", "Sal", "Do2"]  # button number order on screen

NOTE_FILES = {}
NOTE_FILES.update({"PianoView_Snd%d.mp3" % i: n for i, n in PIANO.items()})
NOTE_FILES.update({"XView_Snd%d.mp3" % i: n for i, n in XYLOPHONE.items()})
NOTE_FILES.update({"%s.mp3" % k: n for k, n in GUITAR.items()})


def hz(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
# The one naming the pictures show, on every instrument: the guitar's files are named for it.
SOLFEGE = {0: "Do", 2: "Re", 4: "Mi", 5: "Fa", 7: "Sol", 9: "La", 11: "Ti"}


def solfege(note):
    return SOLFEGE[note % 12]


def name(note):
    return "%s%d" % (NAMES[note % 12], note // 12 - 1)
