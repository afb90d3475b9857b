#!/usr/bin/python3
"""Lays the generated pictures out as the screens place them, to look at.

usage: /usr/bin/python3 tools/assetgen/preview.py ASSETS_DIR OUT_DIR
"""
import os
import sys

import cairo

FRAME = [("Back.png", 70, 702)]
INSTR_BAR = [("InstrumentLevelBtn%d.png" % i, x, 691) for i, x in zip(range(1, 5), (571, 696, 817, 942))]
LEARN_BAR = [("LevelsBtn%d.png" % i, x, 691) for i, x in zip(range(1, 5), (571, 696, 817, 942))]

SCREENS = {
    "loading": [("loading_LandScape_background.png", 512, 384), ("Loading_loading.png", 436, 339),
                ("Loading_dot_animation.png", 603, 326), ("Loading_dot_animation.png", 631, 326),
                ("Loading_dot_animation.png", 659, 326), ("Loading_Landscape_Title.png", 512, 560)],
    "main": [("MainScreen_Bg.png", 512, 384)] +
            [("MainScreen_Title_%d.png" % i, x, y) for i, (x, y) in
             enumerate([(580, 598), (277, 455), (438, 527), (588, 417), (746, 502)], 1)] +
            [("MainScreen_Animal_%d_%d.png" % (i, 1 + i % 2), x, y) for i, (x, y) in
             enumerate([(256, 318), (871, 451), (765, 668), (289, 627), (413, 356), (683, 325), (112, 469)], 1)] +
            [("MainScreen_PlayBtn.png", 525, 195), ("more-apps.png", 964, 708), ("videoBtn.png", 60, 708)],
    "level": [("LevelScreenBg.png", 512, 384), ("Level_Title.png", 502, 439)] +
             [("Level_%d.png" % i, x, y) for i, (x, y) in enumerate([(319, 630), (706, 625), (321, 234), (692, 251)], 1)] +
             [("Level_Animal_%d.png" % i, x, y) for i, (x, y) in enumerate([(51, 574), (854, 390), (55, 216), (504, 551)], 1)] +
             [("Level_Music_Notes_%d.png" % i, x, y) for i, (x, y) in
              enumerate([(493, 134), (840, 141), (211, 368), (523, 734), (845, 496)], 1)] +
             [("Level_NextButton.png", 964, 421), ("Level_PrevButton.png", 60, 421), ("more-apps.png", 964, 708),
              ("Setting_2.png", 60, 708)],
    "piano": [("PianoView_Bg.png", 512, 384)] + FRAME + INSTR_BAR + [("PianoBack.png", 517, 340)] +
             [("PainioView_Key%d%s.png" % (i, "_2" if i == 3 else ""), x, y) for i, (x, y) in enumerate(
                 [(101, 276), (217, 322), (334, 280), (452, 325), (570, 286), (688, 327), (804, 279), (921, 320)], 1)] +
             [("PianoFront.png", 513, 455), ("PainoView_Sound_on.png", 383, 523)] +
             [("PainoView_BGmusicBtn%d.png" % j, x, y) for j, (x, y) in enumerate(
                 [(511, 520), (637, 518), (328, 426), (449, 424), (571, 424), (693, 423)], 1)],
    "xylophone": [("Xylophone_Bg.png", 512, 384)] + FRAME + INSTR_BAR +
                 [("XView_Stick1.png", 513, 262), ("XView_Stick2.png", 512, 473)] +
                 [("XView_Key%d%s.png" % (i, "_2" if i == 5 else ""), x, y) for i, (x, y) in enumerate(
                     [(922, 368), (812, 363), (699, 363), (587, 364), (476, 362), (365, 362), (250, 364), (128, 368)], 1)],
    "guitar": [("GuitarView_Bg.png", 512, 384)] + FRAME + INSTR_BAR + [("GuitarBig.png", 534, 320)] +
              [("%s.png" % n, x, y) for n, (x, y) in zip(
                  ["Do", "Re", "Mi", "Fa", "Ti", "La", "Sal", "Do2"],
                  [(276, 534), (169, 415), (176, 268), (326, 137), (740, 560), (643, 478), (580, 205), (690, 146)])] +
              [("SoundOn.png", 608, 330)] +
              [("GuitarMusicBtn%d.png" % j, x, y) for j, (x, y) in enumerate([(730, 328), (853, 329), (972, 329)], 1)] +
              [("Guitar_Wire%d.png" % w, x, y) for w, (x, y) in enumerate(
                  [(409, 405), (409, 355), (409, 306), (409, 253), (311, 332), (510, 331)], 1)],
    "band": [("BandView_Bg.png", 512, 384)] + FRAME + INSTR_BAR +
            [(n, x, y, r) for n, (x, y), r in zip(
                ["Drum_1.png", "Drum_2.png", "Drum_3.png", "Drum_4.png", "Drum_5.png", "Drum_6.png",
                 "Bazz.png", "Bazz.png", "Gugra.png", "Gugra.png"],
                [(146, 242), (370, 262), (622, 241), (825, 246), (570, 449), (388, 431), (239, 388), (727, 402),
                 (866, 472), (935, 414)], [0] * 9 + [50])],
    "animal_instruments": [("AnimalInstrumentView_Bg.png", 512, 384)] + FRAME + LEARN_BAR +
                          [("AnimalInstrument_%d.png" % j, x, y) for j, (x, y) in enumerate(
                              [(139, 354), (311, 423), (545, 446), (705, 426), (924, 353), (228, 185), (447, 220),
                               (723, 209), (904, 169)], 1)],
    "animal_instruments_highlight": [("AnimalInstrumentView_Bg.png", 512, 384)] + FRAME + LEARN_BAR +
                          [("AnimalInstrument_%d.png" % j, x, y) for j, (x, y) in enumerate(
                              [(139, 354), (311, 423), (545, 446), (705, 426), (924, 353), (228, 185), (447, 220),
                               (723, 209), (904, 169)], 1) if j != 3] +
                          [("black.png", 512, 384), ("AnimalInstrument_3.png", 545, 446)],
    "animal_sounds": [("AlphabetView_Bg.png", 512, 384)] + FRAME + LEARN_BAR +
                     [("Animal-%d.png" % j, x, y) for j, (x, y) in enumerate(
                         [(x, y) for y in (552, 370, 184) for x in (150, 333, 516, 699, 882)], 1)],
    "numbers": [("AlphabetView_Bg.png", 512, 384)] + FRAME + LEARN_BAR +
               [("%d.png" % n, x, y) for n, (x, y) in enumerate(
                   [(123, 469), (252, 469), (381, 469), (510, 469), (639, 469), (768, 469), (897, 469),
                    (125, 329), (252, 329), (381, 329), (510, 329), (639, 329), (768, 329), (897, 329),
                    (125, 188), (252, 188), (381, 188), (510, 188), (639, 188), (768, 188)], 1)],
    "letters": [("AlphabetView_Bg.png", 512, 384)] + FRAME + LEARN_BAR +
               [("%c.png" % chr(64 + n), x, y) for n, (x, y) in enumerate(
                   [(x, 534) for x in (133, 260, 387, 514, 641, 768, 895)] +
                   [(x, 417) for x in (133, 260, 387, 514, 641, 768, 895)] +
                   [(x, 300) for x in (133, 260, 387, 514, 641, 768, 895)] +
                   [(x, 179) for x in (260, 387, 514, 641, 768)], 1)],
    "curtain_closed": [("PianoView_Bg.png", 512, 384), ("Curtain_1.png", 262, 383), ("Curtain_2.png", 768, 383)],
    "rainbow": [("AlphabetView_Bg.png", 512, 384), ("Rainbow12.png", 512, 384),
                ("RoundHint.png", 300, 200, 0, 0.45), ("HandHint.png", 330, 170)] +
               [("Setting_%d.png" % i, 60 + 90 * (i - 1), 630) for i in range(1, 6)],
}


def compose(assets, items, path):
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, 1024, 768)
    ctx = cairo.Context(surf)
    ctx.set_source_rgb(0, 0, 0)
    ctx.paint()
    for item in items:
        name, x, y = item[:3]
        rot = item[3] if len(item) > 3 else 0
        scale = item[4] if len(item) > 4 else 1.0
        img = cairo.ImageSurface.create_from_png(os.path.join(assets, name))
        ctx.save()
        ctx.translate(x, 768 - y)
        ctx.rotate(rot * 3.14159265 / 180)
        ctx.scale(scale, scale)
        ctx.set_source_surface(img, -img.get_width() / 2, -img.get_height() / 2)
        ctx.paint()
        ctx.restore()
    surf.write_to_png(path)


def main():
    assets, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name, items in SCREENS.items():
        compose(assets, items, os.path.join(out, name + ".png"))


if __name__ == "__main__":
    main()
