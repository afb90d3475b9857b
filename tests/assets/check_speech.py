#!/usr/bin/python3
"""Checks the spoken files as a listener would: an offline recogniser hears every number file as
its word and most letter files as their letter, and no spoken file starts later than its source.

usage: /usr/bin/python3 tests/assets/check_speech.py ASSETS_DIR

Needs pocketsphinx, pocketsphinx-en-us, sox, mpg123 and the voice's source (for the recorded
voice: asterisk-core-sounds-en-g722 and ffmpeg). Prints what the recogniser heard for every file.
"""
import os
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "assetgen"))
import audio  # noqa: E402
import check_assets as ca  # noqa: E402
import recognise  # noqa: E402
import voice  # noqa: E402

MIN_LETTERS = 22          # of 26; every number must be heard right
MAX_LATE_S = 0.005        # a spoken file may start at most this much later than its source
ONSET_BELOW_PEAK_DB = 50.0
ONSET_MAX_GAP_S = 0.005
ONSET_LOUD_DB = 20.0


def onset(m, rate):
    """The word's first sound: the first sample over 50 dB under the peak from which such
    samples follow one another, never more than 5 ms apart, up to the word's loud part (20 dB
    under the peak). Soft consonants count; a lone click in the silence before the word does
    not."""
    m = np.abs(m)
    loud = int(np.argmax(m > m.max() * 10 ** (-ONSET_LOUD_DB / 20)))
    above = np.nonzero(m[:loud + 1] > m.max() * 10 ** (-ONSET_BELOW_PEAK_DB / 20))[0]
    gaps = np.nonzero(np.diff(above) > ONSET_MAX_GAP_S * rate)[0]
    return int(above[gaps[-1] + 1] if len(gaps) else above[0])


def first_sample(m):
    """The first sample over 50 dB under the peak, clicks included (reported, not checked)."""
    m = np.abs(m)
    return int(np.argmax(m > m.max() * 10 ** (-ONSET_BELOW_PEAK_DB / 20)))


def where_in(src, out):
    """The sample of src at which out's first sample lies: the peak of their cross-correlation."""
    n = len(src) + len(out)
    size = 1 << (n - 1).bit_length()
    corr = np.fft.irfft(np.fft.rfft(src, size) * np.conj(np.fft.rfft(out, size)), size)
    return int(np.argmax(corr[:len(src)]))


def hear_all(root, names, words, d):
    wavs = {}
    decoded = {}
    for name in names:
        a, rate = ca.decode(os.path.join(root, name))
        decoded[name] = (a[:, 0], rate)
        wavs[name] = os.path.join(d, name[:-4] + ".wav")
        audio.write_wav(wavs[name], a[:, :1], rate)
    return recognise.recognise(wavs, words), decoded


def main():
    if len(sys.argv) != 2:
        print("usage: check_speech.py ASSETS_DIR")
        return 2
    root = sys.argv[1]
    numbers = ["%d.mp3" % n for n in range(1, 21)]
    letters = ["Sound_2_%d.mp3" % n for n in range(1, 27)]
    with tempfile.TemporaryDirectory() as d:
        heard_n, dec_n = hear_all(root, numbers, voice.NUMBER_WORDS, d)
        heard_l, dec_l = hear_all(root, letters, recognise.LETTER_WORDS, d)
    print("voice: %s" % voice.VOICE)
    print("numbers heard: " + ", ".join("%s %s" % (n[:-4], heard_n[n] or "-") for n in numbers))
    print("letters heard: " + ", ".join("%s %s" % (voice.LETTERS[k], heard_l[n].upper() or "-")
                                        for k, n in enumerate(letters)))
    for k, name in enumerate(numbers):
        ca.check("%s is heard as \"%s\"" % (name, voice.NUMBER_WORDS[k]),
                 heard_n[name] == voice.NUMBER_WORDS[k], "heard \"%s\"" % heard_n[name])
    right = [voice.LETTERS[k] for k, n in enumerate(letters) if heard_l[n] == recognise.LETTER_WORDS[k]]
    wrong = ["%s as %s" % (voice.LETTERS[k], heard_l[n].upper() or "nothing")
             for k, n in enumerate(letters) if heard_l[n] != recognise.LETTER_WORDS[k]]
    ca.check("at least %d of the 26 letter files are heard as their letter" % MIN_LETTERS,
             len(right) >= MIN_LETTERS, "%d/26; heard %s" % (len(right), ", ".join(wrong)))

    # Against a fresh copy of the untrimmed source: where the file's first sample lies in it,
    # compared with where the word starts in it.
    lates, clicks = [], []
    for name, (out, rate) in list(dec_n.items()) + list(dec_l.items()):
        n = int(name[8:-4]) if name.startswith("Sound_2_") else int(name[:-4])
        src = voice.letter(n)[:, 0] if name.startswith("Sound_2_") else voice.number(n)[:, 0]
        start = where_in(src, out)
        late = (start - onset(src, rate)) / rate
        lates.append(late)
        skipped = (onset(src, rate) - first_sample(src)) / rate
        if skipped > 0:
            clicks.append("%s %.0f ms" % (name, skipped * 1000))
        ca.check("%s starts no later than its source's first sound + %g ms" % (name, MAX_LATE_S * 1000),
                 late <= MAX_LATE_S, "starts %.1f ms after it" % (late * 1000))
    print("start against the source's first sound: %.1f to %.1f ms" % (min(lates) * 1000, max(lates) * 1000))
    print("lone samples over the onset level, more than 5 ms before the sound runs on, left out: " +
          (", ".join(clicks) or "none"))

    return ca.report()


if __name__ == "__main__":
    sys.exit(main())
