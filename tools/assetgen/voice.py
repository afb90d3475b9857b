"""The game's one speaking voice. Change it here and every spoken file follows."""
import os
import subprocess
import tempfile

import audio

# Festival's HTS voice is the most natural English voice Debian ships.
ENGINE = "festival"
FESTIVAL_VOICE = "(voice_cmu_us_slt_arctic_hts)"
ESPEAK_VOICE = ["-v", "en-us", "-s", "140"]
PACE = 0.9  # slower than the voice's own pace, for small listeners


def speak(text):
    """-> mono samples at audio.RATE saying text."""
    with tempfile.TemporaryDirectory() as d:
        wav = os.path.join(d, "v.wav")
        if ENGINE == "festival":
            subprocess.run(["text2wave", "-eval", FESTIVAL_VOICE, "-o", wav],
                           input=text.encode(), check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
        else:
            subprocess.run(["espeak-ng"] + ESPEAK_VOICE + ["-w", wav, text], check=True)
        a, rate = audio.read_wav(wav)
    a = audio.resample(a, rate)
    if PACE != 1.0:
        a = audio.sox_effect(a, "tempo", "-s", str(PACE))
    return a
