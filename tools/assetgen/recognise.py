"""An offline speech recogniser (Debian's pocketsphinx with its US English model) that says which
word of a small grammar a sound file is. The asset check scores every number and letter file with
it, and voice_trial.py scores the candidate voices the same way.

Each file is converted to 16 kHz without dither (sox's default dither adds noise that changes the
answer from run to run) and padded with 0.3 s of silence at both ends, so the recogniser hears
the word's start and end and gives the same answer every run.
"""
import os
import subprocess
import tempfile
from concurrent.futures import ThreadPoolExecutor

MODEL = "/usr/share/pocketsphinx/model/en-us"
PAD_S = 0.3

# The dictionary's entries for the single letters are their names ("b" is B IY, "w" is
# D AH B AH L Y UW), so a letter grammar is the 26 lower-case letters.
LETTER_WORDS = [chr(97 + k) for k in range(26)]


def _prepare(wav, out):
    subprocess.run(["sox", "-D", wav, "-e", "signed-integer", "-b", "16", "-c", "1", "-r", "16000",
                    out, "pad", str(PAD_S), str(PAD_S)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def _hear(wav, grammar, padded):
    _prepare(wav, padded)
    # pocketsphinx_continuous, not _batch: the batch tool's defaults (no voice-activity
    # segmentation) hear noticeably worse on these isolated words.
    r = subprocess.run(["pocketsphinx_continuous", "-infile", padded,
                        "-hmm", os.path.join(MODEL, "en-us"),
                        "-dict", os.path.join(MODEL, "cmudict-en-us.dict"),
                        "-jsgf", grammar, "-logfn", os.devnull],
                       check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return " ".join(r.stdout.decode().split())


def recognise(wavs, words, jobs=4):
    """{key: wav path} -> {key: the words of `words` heard, "" for nothing}."""
    with tempfile.TemporaryDirectory() as d:
        grammar = os.path.join(d, "g.gram")
        with open(grammar, "w") as f:
            f.write("#JSGF V1.0;\ngrammar g;\npublic <w> = %s;\n" % " | ".join(words))
        keys = sorted(wavs)
        with ThreadPoolExecutor(max_workers=jobs) as pool:
            heard = list(pool.map(lambda i: _hear(wavs[keys[i]], grammar, os.path.join(d, "u%d.wav" % i)),
                                  range(len(keys))))
    return dict(zip(keys, heard))
