"""Every file the game loads, by name, and what kind of file it is.

Names are exactly the ones the game's code asks for, odd spellings included.
"""
import re

import sizes
import sounds

PARTICLES = ["fruit.plist", "mapSelection.plist", "backDustyParticles.plist",
             "successSparkle_fullScreen.plist"]


def pictures():
    return sorted(sizes.SIZES)


def sound_names():
    return sorted(name for name, _, _ in sounds.jobs())


def all_files():
    """Every file the manifest lists: the game's own names, then each language's under lang/."""
    import languages
    own = sorted(set(pictures() + sound_names() + PARTICLES), key=lambda s: s.encode())
    return sorted(own + languages.all_files(), key=lambda s: s.encode())


def base_name(name):
    """The game's own name of a file (lang/es/7.mp3 is 7.mp3 spoken in Spanish)."""
    parts = name.split("/")
    return "/".join(parts[2:]) if len(parts) > 2 and parts[0] == "lang" else name


_MUSIC = re.compile(r"^(song\d+lite|guitar_song_\d+|bg_music|brightnook_loading|Animal_\d+_song)\.mp3$")


def is_music(name):
    """Music is stereo; tap sounds and speech are mono."""
    return bool(_MUSIC.match(name))


_LOOP = re.compile(r"^(song\d+lite|guitar_song_\d+|bg_music)\.mp3$")


def is_loop(name):
    """Background music that the game plays looped."""
    return bool(_LOOP.match(name))


expected_length = sounds.expected_length

# Plausible decoded lengths in seconds, for files without an exact one.
_RANGES = [
    (r"^(song\d+lite|guitar_song_\d+)\.mp3$", (20.0, 40.0)),
    (r"^bg_music\.mp3$", (20.0, 40.0)),
    (r"^brightnook_loading\.mp3$", (0.5, 3.0)),
    (r"^Curtain Open\.mp3$", (2.5, 3.5)),
    (r"^(buttons|button_click)\.mp3$", (0.02, 0.3)),
    (r"^success_particle_4\.mp3$", (0.5, 3.0)),
    (r"^PianoView_Snd\d+\.mp3$", (0.3, 2.5)),
    (r"^XView_Snd\d+\.mp3$", (0.15, 2.5)),
    (r"^(Do|Re|Mi|Fa|Sal|La|Ti|Do2)\.mp3$", (0.3, 2.5)),
    (r"^drum\d+\.mp3$", (0.1, 2.5)),
    (r"^(\d+|Sound_2_\d+)\.mp3$", (0.2, 2.0)),
    (r"^Animal-\d+\.mp3$", (0.3, 2.5 + 0.05)),
]


def length_range(name):
    for pattern, rng in _RANGES:
        if re.match(pattern, name):
            return rng
    return (0.05, 60.0)
