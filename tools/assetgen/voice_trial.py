#!/usr/bin/python3
"""Scores every candidate voice of voice.py as the asset check scores the game's files: each
number and letter is made exactly as the game's file would be (loudness, trim, MP3), decoded as
the game decodes it and given to the offline recogniser with a grammar of the 20 number words or
of the 26 letter names.

usage: /usr/bin/python3 tools/assetgen/voice_trial.py [--jobs N] [CANDIDATE ...]

Prints one line per candidate and, with --answers, what the recogniser heard for every file.
"""
import argparse
import os
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import audio  # noqa: E402
import recognise  # noqa: E402
import voice  # noqa: E402


def _make(args):
    cand, kind, n, folder = args
    a = voice.number(n, cand) if kind == "n" else voice.letter(n, cand)
    mp3 = os.path.join(folder, "%s%d.mp3" % (kind, n))
    audio.effect(mp3, a)
    wav = os.path.join(folder, "%s%d.wav" % (kind, n))
    audio.write_wav(wav, audio.decode(mp3))
    return kind, n, wav


def score(cand, jobs):
    """-> (numbers heard, letters heard): lists of the recogniser's answers in order."""
    with tempfile.TemporaryDirectory() as d:
        work = [(cand, "n", n, d) for n in range(1, 21)] + [(cand, "l", n, d) for n in range(1, 27)]
        with ProcessPoolExecutor(max_workers=jobs) as pool:
            made = list(pool.map(_make, work))
        nums = {n: w for k, n, w in made if k == "n"}
        lets = {n: w for k, n, w in made if k == "l"}
        heard_n = recognise.recognise(nums, voice.NUMBER_WORDS)
        heard_l = recognise.recognise(lets, recognise.LETTER_WORDS)
    return [heard_n[n] for n in range(1, 21)], [heard_l[n] for n in range(1, 27)]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--answers", action="store_true", help="also print every answer")
    ap.add_argument("candidates", nargs="*", default=list(voice.CANDIDATES))
    args = ap.parse_args()
    for cand in args.candidates:
        nums, lets = score(cand, args.jobs)
        n_ok = sum(h == w for h, w in zip(nums, voice.NUMBER_WORDS))
        l_ok = sum(h == w for h, w in zip(lets, recognise.LETTER_WORDS))
        print("%-20s numbers %2d/20  letters %2d/26" % (cand, n_ok, l_ok), flush=True)
        if args.answers:
            print("  numbers: " + ", ".join("%s->%s" % (w, h or "-") for w, h in zip(voice.NUMBER_WORDS, nums)))
            print("  letters: " + ", ".join("%s->%s" % (w.upper(), h.upper() or "-")
                                             for w, h in zip(recognise.LETTER_WORDS, lets)))


if __name__ == "__main__":
    main()
