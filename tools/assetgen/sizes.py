"""The one size table: every picture's pixel size, with the reason for it.

Picture sizes are the game's hit boxes, so each row is chosen against the
positions the screens place the pictures at on the 1024 x 768 stage. Those
positions live only in the screens' own tables (game/*.cpp); the layout check
(tests/assets/check_layout.py) reads them back from the running game's scene
dumps and proves that the boxes meet only where it lists a reason.
"""

STAGE = (1024, 768)

# (file pattern, numbers for %d / %s / %c or None, (width, height), reason)
ROWS = [
    # --- full screen -------------------------------------------------------
    ("%s.png", ["loading_LandScape_background", "MainScreen_Bg", "LevelScreenBg",
                "PianoView_Bg", "Xylophone_Bg", "BandView_Bg", "GuitarView_Bg",
                "AlphabetView_Bg", "AnimalInstrumentView_Bg"], (1024, 768),
     "backgrounds fill the 1024x768 stage at its centre"),
    ("black.png", None, (1024, 768), "the dark veil covers the whole stage"),
    ("Curtain_%d.png", [1, 2], (540, 784),
     "halves at x=262 and x=768 span -8..532 and 498..1038, y -9..775: together they cover the stage and overlap 34 px in the middle"),
    # --- loading screen ----------------------------------------------------
    ("Loading_Landscape_Title.png", None, (640, 220), "title flies alone through the screen; big and readable"),
    ("Loading_loading.png", None, (290, 80), "caption at x=436 ends at 581, before the first dot at 592"),
    ("Loading_dot_animation.png", None, (22, 22), "dots are 28 px apart; 22 px leaves a 6 px gap"),
    # --- main screen -------------------------------------------------------
    ("MainScreen_Title_1.png", None, (300, 90), "name banner at (580,598); the title pieces and animal 3 are decoration and touch its lower left and upper right corners"),
    ("MainScreen_Title_%d.png", [2, 3, 4, 5], (96, 96), "note badges about 150 px apart in a zig-zag under the banner"),
    ("MainScreen_Animal_%d_%d.png", [(i, f) for i in range(1, 8) for f in (1, 2)], (130, 130),
     "closest animals (1 and 5) are 157 px apart in x; 130 keeps them apart and off the title"),
    ("MainScreen_PlayBtn.png", None, (180, 180), "the one big button, alone at (525,195), spins inside its own square"),
    ("more-apps.png", None, (100, 100), "corner button 60 px from the top right edge fits in 120 px"),
    ("videoBtn.png", None, (100, 100), "corner button 60 px from the top left edge fits in 120 px"),
    # --- level selection ---------------------------------------------------
    ("Level_%d.png", list(range(1, 9)), (300, 220),
     "tiles 385 px apart in x and 380 in y; 300x220 leaves room for the title between the rows"),
    ("Level_Title.png", None, (540, 130), "fits between the bottom tiles (top 361) and the top tiles (bottom 515) at y=439"),
    ("Level_Animal_%d.png", [1, 2, 3, 4], (100, 100), "small decorations in the margins and between tiles"),
    ("Level_Music_Notes_%d.png", [1, 2, 3, 4, 5], (56, 64), "small fading notes in the gaps"),
    ("Level_%sButton.png", ["Next", "Prev"], (90, 110), "arrows 60 px from the side edges, between the tile columns and the edge"),
    ("Setting_%d.png", [1, 2, 3, 4, 5], (84, 84), "folded-out settings buttons are 90 px apart; also the home button in a corner"),
    # --- activity frame ----------------------------------------------------
    ("Back.png", None, (110, 110), "top left corner at (70,702): 15..125 x 647..757"),
    ("InstrumentLevelBtn%d.png", [1, 2, 3, 4], (110, 110), "switcher buttons 121..125 px apart leave gaps of 11 px or more"),
    ("LevelsBtn%d.png", [1, 2, 3, 4], (110, 110), "same bar, same spacing as the instrument switcher"),
    # --- piano -------------------------------------------------------------
    ("PianoBack.png", None, (1010, 440), "the piano body behind the keys, 120..560 high"),
    ("PianoFront.png", None, (990, 240), "at y=455 spans 335..575; the board is drawn from its top down to y=%d only, above every key, and carries the buttons" % 416),
    ("PainioView_Key%d.png", list(range(1, 9)), (108, 170), "keys 116..118 px apart: 108 wide leaves 8 px gaps; 170 high ends the highest (y=327) at 412, under the board's drawn edge, so a key is tapped only where it is seen"),
    ("PainioView_Key%d_2.png", list(range(1, 9)), (108, 170), "pressed key replaces the key: same size"),
    ("PainoView_Sound_%s.png", ["on", "off"], (88, 88), "toggle at (383,523) is 128 px from song 1 and 97 px above song 3"),
    ("PainoView_BGmusicBtn%d.png", list(range(1, 7)), (88, 88), "song buttons 121..126 px apart in rows 96 px apart"),
    # --- xylophone ---------------------------------------------------------
    ("XView_Key%d.png", list(range(1, 9)), None, "bars at least 110 px apart: 100 wide; length falls from bar 8 (low) to bar 1 (high) and still crosses both rails"),
    ("XView_Key%d_2.png", list(range(1, 9)), None, "struck bar replaces the bar: same size"),
    ("XView_Stick%d.png", [1, 2], (940, 34), "the two rails run under all eight bars, below and above"),
    # --- guitar ------------------------------------------------------------
    ("GuitarBig.png", None, (920, 380), "body on the left under the strings, neck to the right under the song buttons"),
    ("%s.png", ["Do", "Re", "Mi", "Fa", "Sal", "La", "Ti", "Do2"], (96, 76),
     "La and Ti are 97 px apart in x and 82 in y, Sal and Do2 110: 96 x 76 keeps 6 px between any two"),
    ("Sound%s.png", ["On", "Off"], (90, 90), "toggle on the neck at (608,330); clear of song 1 by 32 px"),
    ("GuitarMusicBtn%d.png", [1, 2, 3], (100, 100), "song buttons 119..123 px apart; the last ends at 1022"),
    ("Guitar_Wire%d.png", [1, 2, 3, 4], (230, 10), "strings 50 px apart over the body from the bridge to the neck"),
    ("Guitar_Wire5.png", None, (26, 190), "the bridge across the four strings"),
    ("Guitar_Wire6.png", None, (20, 190), "the nut across the four strings where the neck starts"),
    # --- band --------------------------------------------------------------
    ("Drum_%d.png", [1, 2, 3, 4], (180, 160), "bottom row 203..252 px apart; 160 high stays under the cymbal at (239,388)"),
    ("Drum_5.png", None, (170, 180), "between drum 6 (182 px left) and cymbal 8 (157 px right)"),
    ("Drum_6.png", None, (156, 166), "between cymbal 7 (149 px left) and drum 5; 166 high leaves 6 px above drum 2"),
    ("Bazz.png", None, (128, 80), "flat cymbal: 131 px from drum 2 in x, 126 in y, so it must be low; 128 x 80 leaves 6 px to drums 2, 5 and 6"),
    ("Gugra.png", None, (100, 64),
     "bell strap; instruments 9 and 10 are 69 x 58 px apart, so their boxes overlap at a corner as the band's overlap rule expects"),
    # --- animals -----------------------------------------------------------
    ("AnimalInstrument_%d.png", list(range(1, 10)), (152, 160),
     "upper row 160 px apart at the closest; rows 169 px apart at the closest: 152 x 160 leaves 6 px or more between any two"),
    ("Animal-%d.png", list(range(1, 16)), (172, 156),
     "grid columns 183 px apart, rows 182..186; 156 high keeps row 1 6 px under the switcher bar (636)"),
    # --- numbers and letters ----------------------------------------------
    ("%d.png", list(range(1, 21)), (120, 128), "grid columns 127..129 px apart, rows 140..141"),
    ("%c.png", [chr(64 + n) for n in range(1, 27)], (118, 110), "grid columns 127 px apart, rows 117..121"),
    # --- effects, settings, hints -----------------------------------------
    ("Rainbow%d.png", list(range(1, 16)), (640, 360), "the rainbow plays alone in the middle of the stage"),
    ("RoundHint.png", None, (300, 300), "shown at scale 0.4..0.5, so 120..150 px on screen"),
    ("HandHint.png", None, (120, 140), "a hand about the size of a button"),
    ("particle_star.png", None, (64, 64), "particle texture, scaled by the particle sizes"),
    ("particle_dot.png", None, (32, 32), "soft round particle texture"),
]


def xylo_size(i):
    """Bar i (1 = rightmost, highest note) is the shortest."""
    return (100, 252 + 6 * (i - 1))


def _expand(pattern, values):
    if values is None:
        return [pattern]
    out = []
    for v in values:
        out.append(pattern % v)
    return out


def size_table():
    """{file name: ((w, h), reason)} for every picture."""
    table = {}
    for pattern, values, size, reason in ROWS:
        for v, name in zip(values or [None], _expand(pattern, values)):
            if size is None:
                n = v if isinstance(v, int) else int(v)
                table[name] = (xylo_size(n), reason)
            else:
                table[name] = (size, reason)
    return table


SIZES = {name: wh for name, (wh, _) in size_table().items()}


def size_of(name):
    return SIZES[name]
