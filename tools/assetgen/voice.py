"""The game's one speaking voice, chosen by how well an offline recogniser understands it.

VOICE below is the choice; every spoken file follows it. CANDIDATES are the voices that were
tried. tools/assetgen/voice_trial.py scores each one through the same finishing as the game's
files (loudness, trim, MP3) with the recogniser of the asset check; its last run (Debian 12,
pocketsphinx 0.8+5prealpha-15, grammars of the 20 number words and the 26 letter names):

    candidate           numbers  letters  letters heard wrong (numbers heard wrong)
    recorded             20/20    23/26   A as E, D as B, T as E
    flite-slt            20/20    20/26   B D E M O V
    flite-rms            19/20    20/26   C D E F V Z (six as sixteen)
    flite-awb            20/20    19/26   E F M P T V Z
    festival-kal         20/20    18/26   D E G K N P V Z
    flite-kal16          20/20    17/26   A B D E G P T V Z
    festival-slt-hts     20/20    16/26   A B C D G O P S V Z (the voice the game had)
    festival-ked         18/20    14/26   A B E F G K M N P T V Z (two, three)
    espeak-ng            15/20     9/26   17 letters (six, seven, eight, ten, eleven)
    flite-kal             6/20     4/26   (an 8 kHz voice: nearly everything heard as "one")

Only the recorded voice reaches the asset check's 22/26 for letters.
The recorded voice is a person (Allison Smith's prompts for Asterisk, Debian's
asterisk-core-sounds-en-g722, CC-BY-SA-3.0), so the files made from it carry that licence.
"""
import os
import subprocess
import tempfile

import audio

VOICE = "recorded"

RECORDINGS = "/usr/share/asterisk/sounds/en_US_f_Allison"
PACE = 0.9  # synthetic voices speak slower than their own pace, for small listeners

# name: (engine, engine's voice)
CANDIDATES = {
    "recorded": ("recorded", None),
    "flite-kal16": ("flite", "kal16"),
    "flite-slt": ("flite", "slt"),
    "flite-rms": ("flite", "rms"),
    "flite-awb": ("flite", "awb"),
    "flite-kal": ("flite", "kal"),
    "festival-slt-hts": ("festival", "(voice_cmu_us_slt_arctic_hts)"),
    "festival-kal": ("festival", "(voice_kal_diphone)"),
    "festival-ked": ("festival", "(voice_ked_diphone)"),
    "espeak-ng": ("espeak-ng", "en-us"),
}

NUMBER_WORDS = ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
                "eighteen", "nineteen", "twenty"]
LETTERS = [chr(65 + k) for k in range(26)]
# What a synthetic voice is given for each letter, spelled so it says the letter's name (a bare
# "A" comes out as "uh").
_LETTER_TEXT = {"A": "Ay", "B": "Bee"}


def number(n, voice=None, lang="en"):
    """-> mono samples at audio.RATE saying the number n (1..20), not trimmed; another language
    than English is always its recorded voice (languages.VOICES)."""
    if lang != "en":
        return _recording("digits/%d.g722" % n, _folder(lang))
    engine, arg = CANDIDATES[voice or VOICE]
    if engine == "recorded":
        return _recording("digits/%d.g722" % n)
    return _synthesis(engine, arg, NUMBER_WORDS[n - 1].capitalize() + ".")


def letter(n, voice=None, lang="en"):
    """-> mono samples at audio.RATE saying the name of letter n (1 = A .. 26 = Z), not trimmed."""
    c = LETTERS[n - 1]
    if lang != "en":
        return _recording("letters/%s.g722" % c.lower(), _folder(lang))
    engine, arg = CANDIDATES[voice or VOICE]
    if engine == "recorded":
        return _recording("letters/%s.g722" % c.lower())
    return _synthesis(engine, arg, _LETTER_TEXT.get(c, c) + ".")


def _folder(lang):
    import languages
    return languages.VOICES[lang]["folder"]


def _recording(rel, folder=RECORDINGS):
    # The prompts are G.722, which sox cannot read; ffmpeg decodes them to 16 kHz PCM.
    with tempfile.TemporaryDirectory() as d:
        wav = os.path.join(d, "v.wav")
        subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "g722",
                        "-i", os.path.join(folder, rel), "-ac", "1", "-c:a", "pcm_s16le", wav],
                       check=True)
        a, rate = audio.read_wav(wav)
    return audio.resample(a, rate)


def _synthesis(engine, arg, text):
    with tempfile.TemporaryDirectory() as d:
        wav = os.path.join(d, "v.wav")
        if engine == "festival":
            subprocess.run(["text2wave", "-eval", arg, "-o", wav], input=text.encode(), check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        elif engine == "flite":
            subprocess.run(["flite", "-voice", arg, "-t", text, "-o", wav], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        else:
            subprocess.run(["espeak-ng", "-v", arg, "-s", "140", "-w", wav, text], check=True)
        a, rate = audio.read_wav(wav)
    a = audio.resample(a, rate)
    return audio.sox_effect(a, "tempo", "-s", str(PACE))
