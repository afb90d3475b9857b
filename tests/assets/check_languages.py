#!/usr/bin/python3
"""Checks every other language's files against English and against their sources: all 46 spoken
numbers and letters are there and decode, each is its own recording (peak normalised
cross-correlation with the source resampled to the same rate), starts at the recording's first
sound, and each language's set is as loud as the English set (EBU R128, as ffmpeg's ebur128
filter measures it); the pictures with words are there at both sizes, differ from the English
ones, and nothing else is copied into a language's folder.

usage: /usr/bin/python3 tests/assets/check_languages.py ASSETS_DIR

The sources are Debian's asterisk-core-sounds-{es,fr,it}-g722; without them this check is
skipped (exit status 77).
"""
import os
import statistics
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "assetgen"))
import audio  # noqa: E402
import check_assets as ca  # noqa: E402
import check_calls  # noqa: E402
import check_speech  # noqa: E402
import languages  # noqa: E402
import sizes  # noqa: E402
import voice  # noqa: E402

SKIPPED = 77
MIN_CORRELATION = 0.9
MAX_START_S = 0.005         # from the source's first sound, either way
MAX_SET_LOUDNESS_LU = 1.0   # a language's median from the English median
RATE = 48000


def spoken(name, lang="en"):
    """The untrimmed source of spoken file `name` in `lang`, mono at 48 kHz."""
    if name.startswith("Sound_2_"):
        return voice.letter(int(name[8:-4]), lang=lang)[:, 0]
    return voice.number(int(name[:-4]), lang=lang)[:, 0]


def check_word(root, lang, name):
    """-> (correlation, start against the source's first sound in seconds, loudness in LUFS)."""
    path = os.path.join(root, languages.path(lang, name))
    out, rate = ca.decode(path)
    ca.check("%s is 48 kHz mono" % path, rate == RATE and out.shape[1] == 1,
             "%d Hz, %d channels" % (rate, out.shape[1]))
    src = spoken(name, lang)
    ncc, at = check_calls.best_match(src, out[:, 0])
    start = (at - check_speech.onset(src, rate)) / rate
    return ncc, start, audio.ebur128_lufs(path)


def main():
    if len(sys.argv) != 2:
        print("usage: check_languages.py ASSETS_DIR")
        return 2
    missing = [languages.VOICES[c]["package"] for c in languages.CODES if not languages.available(c)]
    if missing:
        print("SKIP: %s not installed, so the voices cannot be compared with their recordings; "
              "install them (apt-get install %s) to run this check" % (", ".join(missing), " ".join(missing)))
        return SKIPPED
    root = sys.argv[1]

    with ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 2)) as pool:
        english = dict(zip(languages.SPOKEN, pool.map(
            lambda n: audio.ebur128_lufs(os.path.join(root, n)), languages.SPOKEN)))
        english_median = statistics.median(english.values())
        print("en: loudness median %.1f LUFS (%.1f to %.1f)" %
              (english_median, min(english.values()), max(english.values())))
        for lang in languages.CODES:
            names = languages.sounds(lang)
            there = [n for n in names if os.path.isfile(os.path.join(root, languages.path(lang, n)))]
            for n in names:
                ca.check("%s exists" % languages.path(lang, n), n in there)

            def one(n, lang=lang):
                try:
                    return n, check_word(root, lang, n), None
                except Exception as e:  # noqa: BLE001 - report and go on
                    return n, None, e
            loud, starts, nccs = {}, [], []
            for n, got, err in pool.map(one, there):
                rel = languages.path(lang, n)
                if err is not None:
                    ca.check("%s decodes" % rel, False, str(err))
                    continue
                ncc, start, lufs = got
                loud[n] = lufs
                starts.append(start)
                nccs.append(ncc)
                ca.check("%s is its recording" % rel, ncc >= MIN_CORRELATION,
                         "peak normalised cross-correlation %.3f" % ncc)
                ca.check("%s starts at its recording's first sound" % rel, abs(start) <= MAX_START_S,
                         "%+.1f ms from it" % (start * 1000))
            if loud:
                median = statistics.median(loud.values())
                print("%s: %s, correlation %.3f to %.3f, start %+.1f to %+.1f ms, loudness median "
                      "%.1f LUFS (%.1f to %.1f)" % (
                          lang, languages.VOICES[lang]["speaker"], min(nccs), max(nccs),
                          min(starts) * 1000, max(starts) * 1000, median, min(loud.values()),
                          max(loud.values())))
                ca.check("%s's spoken set is within %g LU of the English set" % (lang, MAX_SET_LOUDNESS_LU),
                         abs(median - english_median) <= MAX_SET_LOUDNESS_LU,
                         "median %.1f LUFS, English %.1f" % (median, english_median))

    for lang in languages.CODES:
        folder = os.path.join(root, "lang", lang)
        wanted = set(languages.files(lang))
        found = set()
        for dp, _, fs in os.walk(folder):
            for f in fs:
                found.add(os.path.relpath(os.path.join(dp, f), folder))
        pictures = languages.pictures(lang)
        dense = {"2x/" + n for n in pictures}
        extra = sorted(found - wanted - dense)
        ca.check("lang/%s holds only its spoken files and its pictures with words" % lang, not extra,
                 ", ".join(extra[:8]))
        for name in pictures:
            for rel, scale in ((name, 1), ("2x/" + name, 2)):
                path = os.path.join(folder, rel)
                w, h = sizes.SIZES[name]
                try:
                    got = ca.png_size(path)
                except Exception as e:  # noqa: BLE001
                    ca.check("lang/%s/%s decodes" % (lang, rel), False, str(e))
                    continue
                ca.check("lang/%s/%s is %dx%d" % (lang, rel, w * scale, h * scale),
                         got == (w * scale, h * scale), "%dx%d" % got)
            with open(os.path.join(folder, name), "rb") as a, open(os.path.join(root, name), "rb") as b:
                ca.check("lang/%s/%s shows other words than the English %s" % (lang, name, name),
                         a.read() != b.read())
    return ca.report()


if __name__ == "__main__":
    sys.exit(main())
