"""The languages the game speaks besides English: whose voice says the numbers and letters, and
the words its pictures show.

English stays where the game's own file names put it; every other language's files go to
lang/<code>/ under the same names, and only the files that differ from English: the 46 spoken
numbers and letters, and the pictures whose lettering reads differently.
"""
import os

import animals
import notes

# code: the Asterisk prompts' folder (Debian's asterisk-core-sounds-<code>-g722), who speaks,
# the recording's copyright and its licence (as the package's copyright file gives them).
VOICES = {
    "es": dict(folder="/usr/share/asterisk/sounds/es_MX_f_Allison", package="asterisk-core-sounds-es-g722",
               language="Mexican Spanish", speaker="Allison Smith",
               copyright="2003-2010 Allison Smith (recorded for Digium, Inc.)", licence="CC-BY-SA-3.0"),
    "fr": dict(folder="/usr/share/asterisk/sounds/fr_CA_f_June", package="asterisk-core-sounds-fr-g722",
               language="Canadian French", speaker="June Wallack",
               copyright="2006-2008 June Wallack", licence="CC-BY-SA-3.0"),
    # The Italian prompts are under the Attribution licence without ShareAlike (the package's
    # copyright file, "Files: it-*").
    "it": dict(folder="/usr/share/asterisk/sounds/it_IT_m_Carlo", package="asterisk-core-sounds-it-g722",
               language="Italian", speaker="Carlo Flora",
               copyright="2012 Carlo Flora (http://www.segreterietelefoniche.it)", licence="CC-BY-3.0"),
}
CODES = sorted(VOICES)

# The English words of the pictures, as each language says them to a small child.
WORDS = {
    "es": {
        "Loading": "Cargando", "Let's play!": "¡A jugar!",
        "Piano": "Piano", "Band": "Banda", "Xylophone": "Xilófono", "Guitar": "Guitarra",
        "Animal Band": "Banda animal", "Animal Sounds": "Sonidos animales", "Numbers": "Números",
        "Letters": "Letras",
        "Cow": "Vaca", "Pig": "Cerdo", "Dog": "Perro", "Cat": "Gato", "Sheep": "Oveja", "Duck": "Pato",
        "Horse": "Caballo", "Rooster": "Gallo", "Lion": "León", "Elephant": "Elefante", "Frog": "Rana",
        "Monkey": "Mono", "Owl": "Búho", "Mouse": "Ratón", "Bee": "Abeja",
        "Do": "Do", "Re": "Re", "Mi": "Mi", "Fa": "Fa", "Sol": "Sol", "La": "La", "Ti": "Si",
    },
    "fr": {
        "Loading": "Chargement", "Let's play!": "On joue !",
        "Piano": "Piano", "Band": "Fanfare", "Xylophone": "Xylophone", "Guitar": "Guitare",
        "Animal Band": "Animaux musiciens", "Animal Sounds": "Cris d'animaux", "Numbers": "Nombres",
        "Letters": "Lettres",
        "Cow": "Vache", "Pig": "Cochon", "Dog": "Chien", "Cat": "Chat", "Sheep": "Mouton",
        "Duck": "Canard", "Horse": "Cheval", "Rooster": "Coq", "Lion": "Lion", "Elephant": "Éléphant",
        "Frog": "Grenouille", "Monkey": "Singe", "Owl": "Hibou", "Mouse": "Souris", "Bee": "Abeille",
        "Do": "Do", "Re": "Ré", "Mi": "Mi", "Fa": "Fa", "Sol": "Sol", "La": "La", "Ti": "Si",
    },
    "it": {
        "Loading": "Caricamento", "Let's play!": "Giochiamo!",
        "Piano": "Pianoforte", "Band": "Banda", "Xylophone": "Xilofono", "Guitar": "Chitarra",
        "Animal Band": "Banda animale", "Animal Sounds": "Versi animali", "Numbers": "Numeri",
        "Letters": "Lettere",
        "Cow": "Mucca", "Pig": "Maiale", "Dog": "Cane", "Cat": "Gatto", "Sheep": "Pecora",
        "Duck": "Anatra", "Horse": "Cavallo", "Rooster": "Gallo", "Lion": "Leone",
        "Elephant": "Elefante", "Frog": "Rana", "Monkey": "Scimmia", "Owl": "Gufo", "Mouse": "Topo",
        "Bee": "Ape",
        "Do": "Do", "Re": "Re", "Mi": "Mi", "Fa": "Fa", "Sol": "Sol", "La": "La", "Ti": "Si",
    },
}


def word(lang, english):
    """What the picture shows for `english` in `lang` (English itself for "en")."""
    if lang in (None, "en"):
        return english
    return WORDS[lang][english]


def _picture_words():
    """{picture name: the English words drawn on it}, for every picture with lettering that
    changes with the language (the title is the game's name, the same everywhere)."""
    import pictures
    out = {"Loading_loading.png": ["Loading"], "Level_Title.png": ["Let's play!"]}
    for n, (label, _) in pictures.LEVEL_TILES.items():
        out["Level_%d.png" % n] = [label]
    for j, kind in enumerate(animals.SOUND_ANIMALS, 1):
        out["Animal-%d.png" % j] = [animals.ANIMALS[kind]["name"]]
    # the notes' names on the piano's keys, the xylophone's bars and the guitar's buttons
    for i, n in notes.PIANO.items():
        out["PainioView_Key%d.png" % i] = out["PainioView_Key%d_2.png" % i] = [notes.solfege(n)]
    for i, n in notes.XYLOPHONE.items():
        out["XView_Key%d.png" % i] = out["XView_Key%d_2.png" % i] = [notes.solfege(n)]
    for label, n in notes.GUITAR.items():
        out["%s.png" % label] = [notes.solfege(n)]
    return out


def pictures(lang):
    """The pictures drawn again for `lang`: those where at least one word reads differently."""
    return sorted(n for n, ws in _picture_words().items() if any(word(lang, w) != w for w in ws))


SPOKEN = ["%d.mp3" % n for n in range(1, 21)] + ["Sound_2_%d.mp3" % n for n in range(1, 27)]


def sounds(lang):
    return list(SPOKEN)


def files(lang):
    """Every file of `lang`'s folder, by its name inside the folder."""
    return sorted(pictures(lang) + sounds(lang), key=lambda s: s.encode())


def path(lang, name):
    """The name of `lang`'s copy of `name` in the asset folder."""
    return "lang/%s/%s" % (lang, name)


def all_files():
    """Every language file by its name in the asset folder (lang/<code>/<name>)."""
    return [path(lang, n) for lang in CODES for n in files(lang)]


def available(lang):
    return os.path.isdir(VOICES[lang]["folder"])
