"""The four particle descriptions, in the engine's property-list format."""

TEXTURES = ["particle_star.png", "particle_dot.png"]

SYSTEMS = {
    # a small colourful burst from a tapped item: 0.5 s of emission, all gone by ~1.4 s
    "fruit.plist": dict(
        texture="particle_star.png", maxParticles=36, emissionRate=64, duration=0.5,
        life=0.6, lifeVariance=0.25, speed=230, speedVariance=70, angle=90, angleVariance=180,
        gravityY=-320, startSize=30, startSizeVariance=8, endSize=10, endSizeVariance=4,
        startSpin=0, startSpinVariance=90, endSpin=180, endSpinVariance=90,
        startColor=[1.0, 0.7, 0.3, 1.0], startColorVariance=[0.0, 0.3, 0.7, 0.0],
        endColor=[1.0, 1.0, 1.0, 0.0], blend="additive"),
    # a twinkle where a menu button is pressed
    "mapSelection.plist": dict(
        texture="particle_star.png", maxParticles=30, emissionRate=56, duration=0.5,
        life=0.7, lifeVariance=0.2, speed=150, speedVariance=50, angle=90, angleVariance=180,
        gravityY=-60, positionVarianceX=30, positionVarianceY=30,
        startSize=26, startSizeVariance=8, endSize=6,
        startSpin=0, startSpinVariance=180, endSpin=0, endSpinVariance=180,
        startColor=[1.0, 0.95, 0.55, 1.0], startColorVariance=[0.0, 0.05, 0.4, 0.0],
        endColor=[1.0, 1.0, 1.0, 0.0], blend="additive"),
    # slow dust drifting over the whole menu screen for ever (placed at the screen centre)
    "backDustyParticles.plist": dict(
        texture="particle_dot.png", maxParticles=40, emissionRate=4, duration=-1,
        life=9, lifeVariance=3, speed=14, speedVariance=8, angle=90, angleVariance=40,
        gravityY=0, positionVarianceX=512, positionVarianceY=384,
        startSize=14, startSizeVariance=8, endSize=22, endSizeVariance=8,
        startColor=[1.0, 1.0, 1.0, 0.55], startColorVariance=[0.0, 0.0, 0.0, 0.2],
        endColor=[1.0, 1.0, 1.0, 0.0], blend="normal"),
    # sparkles raining over the whole stage
    "successSparkle_fullScreen.plist": dict(
        texture="particle_star.png", maxParticles=160, emissionRate=260, duration=0.5,
        life=1.4, lifeVariance=0.4, speed=90, speedVariance=60, angle=270, angleVariance=30,
        gravityY=-120, positionVarianceX=512, positionVarianceY=384,
        startSize=34, startSizeVariance=12, endSize=8, endSizeVariance=4,
        startSpin=0, startSpinVariance=180, endSpin=360, endSpinVariance=180,
        startColor=[1.0, 0.85, 0.4, 1.0], startColorVariance=[0.0, 0.15, 0.6, 0.0],
        endColor=[1.0, 1.0, 1.0, 0.0], blend="additive"),
}

INTEGER_KEYS = {"maxParticles"}


def _value(key, v):
    if isinstance(v, str):
        return "<string>%s</string>" % v
    if isinstance(v, list):
        return "<array>" + "".join("<real>%s</real>" % _num(x) for x in v) + "</array>"
    if key in INTEGER_KEYS:
        return "<integer>%d</integer>" % v
    return "<real>%s</real>" % _num(v)


def _num(x):
    return ("%.6g" % x)


def plist_text(d):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', "<dict>"]
    for key in d:
        lines.append("  <key>%s</key>%s" % (key, _value(key, d[key])))
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)
