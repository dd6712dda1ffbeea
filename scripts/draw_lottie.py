#!/usr/bin/env python3
"""Draws the application's vector animations (host/assets/lottie/*.json).

Each animation is made of shape layers only (ellipses, rectangles, strokes, fills, trims
and transforms), which is what the Qt Lottie player plays. Run again after a change.
"""
import json
import math
import os

PRIMARY = [0.204, 0.353, 0.851, 1]   # the theme's primary blue
SOFT = [0.204, 0.353, 0.851, 0.25]
INK = [0.106, 0.106, 0.122, 1]
WHITE = [1, 1, 1, 1]
GREEN = [0.247, 0.639, 0.302, 1]        # 0xFF3FA34D
LIGHT_GREEN = [0.4, 0.871, 0.365, 1]   # 0xFF66DE5D
BOLT = [0.184, 0.329, 0.886, 1]        # 0xFF2F54E2


def kf(t, v, ease=True):
    k = {"t": t, "s": v if isinstance(v, list) else [v]}
    if ease:
        k["i"] = {"x": [0.5], "y": [1]}
        k["o"] = {"x": [0.5], "y": [0]}
    return k


def static(v):
    return {"a": 0, "k": v}


def segments(frames):
    # keyframes in the form the Qt Lottie player interpolates: each one carries its start ("s")
    # and end ("e") value, and the last is a bare time closing the range. Without that closing
    # time the player holds the property at its first value on every frame.
    keys = []
    for here, after in zip(frames, frames[1:]):
        k = dict(here)
        k["e"] = after["s"]
        keys.append(k)
    keys.append({"t": frames[-1]["t"]})
    return {"a": 1, "k": keys}


def transform(p=(0, 0), r=None, s=None, o=None):
    return {"ty": "tr", "p": static(list(p)), "a": static([0, 0]), "s": s or static([100, 100]),
            "r": r or static(0), "o": o or static(100)}


def layer(name, shapes, size, frames, rotation=None, position=None):
    return {"ddd": 0, "ind": 1, "ty": 4, "nm": name, "sr": 1, "ip": 0, "op": frames, "st": 0,
            "ks": {"o": static(100), "r": rotation or static(0), "p": static(list(position or (size / 2, size / 2, 0))),
                   "a": static([0, 0, 0]), "s": static([100, 100, 100])},
            "shapes": shapes}


def ellipse(d):
    return {"ty": "el", "p": static([0, 0]), "s": static([d, d])}


def stroke(color, width):
    return {"ty": "st", "c": static(color), "o": static(100), "w": static(width), "lc": 2, "lj": 2}


def fill(color):
    return {"ty": "fl", "c": static(color[:3] + [1]), "o": static(color[3] * 100)}


def animation(name, size, frames, layers):
    for i, l in enumerate(layers):
        l["ind"] = i + 1
    return {"v": "5.7.0", "fr": 60, "ip": 0, "op": frames, "w": size, "h": size, "nm": name, "ddd": 0,
            "assets": [], "layers": layers}


def loading_circular():
    # a quarter-to-three-quarter arc that grows, shrinks and turns round a pale ring
    trim = {"ty": "tm", "s": segments([kf(0, 0), kf(45, 0), kf(90, 75)]),
            "e": segments([kf(0, 5), kf(45, 80), kf(90, 80)]), "o": static(0), "m": 1}
    arc = {"ty": "gr", "it": [ellipse(80), trim, stroke(PRIMARY, 10), transform()]}
    ring = {"ty": "gr", "it": [ellipse(80), stroke(SOFT, 10), transform()]}
    turn = segments([kf(0, 0, ease=False), kf(90, 360, ease=False)])
    return animation("loadingCircular", 100, 90, [layer("arc", [arc], 100, 90, rotation=turn),
                                                   layer("ring", [ring], 100, 90)])


def loading():
    # three dots that rise and fall one after the other
    layers = []
    for i in range(3):
        x = 25 + i * 25
        delay = i * 10
        scale = segments([kf(0 + delay, [60, 60]), kf(20 + delay, [120, 120]), kf(40 + delay, [60, 60]),
                          kf(60 + delay, [60, 60])])
        # white with a primary ring: seen on the primary colour and on light surfaces alike
        dot = {"ty": "gr", "it": [ellipse(14), stroke(PRIMARY, 3), fill(WHITE), transform(s=scale)]}
        layers.append(layer(f"dot{i}", [dot], 100, 80, position=(x, 50, 0)))
    return animation("loading", 100, 80, layers)


def empty_content():
    # an open box with a slowly bobbing question dot above it
    box = {"ty": "gr", "it": [{"ty": "rc", "p": static([0, 10]), "s": static([60, 40]), "r": static(6)},
                              stroke(INK, 3), transform()]}
    bob = segments([kf(0, [0, -28]), kf(60, [0, -36]), kf(120, [0, -28])])
    dot = {"ty": "gr", "it": [ellipse(10), fill(PRIMARY), {"ty": "tr", "p": bob, "a": static([0, 0]),
                                                            "s": static([100, 100]), "r": static(0), "o": static(100)}]}
    return animation("emptyContent", 100, 120, [layer("dot", [dot], 100, 120), layer("box", [box], 100, 120)])


def audio_player(color, name):
    # three level bars that move while a recording plays
    layers = []
    for i, (lo, hi) in enumerate([(30, 100), (60, 100), (40, 90)]):
        h = segments([kf(0 + i * 8, [100, lo]), kf(30 + i * 8, [100, hi]), kf(60 + i * 8, [100, lo]),
                      kf(120, [100, lo])])
        bar = {"ty": "gr", "it": [{"ty": "rc", "p": static([0, 0]), "s": static([6, 40]), "r": static(3)},
                                  fill(color), transform(s=h)]}
        layers.append(layer(f"bar{i}", [bar], 100, 120, position=(38 + i * 12, 50, 0)))
    return animation(name, 100, 120, layers)


def arc(r, degrees):
    # an open arc of radius r round the origin, from -degrees/2 to +degrees/2 (0 points right),
    # as one cubic segment
    half = math.radians(degrees / 2)
    k = 4 / 3 * math.tan(half / 2) * r
    start = [round(r * math.cos(-half), 3), round(r * math.sin(-half), 3)]
    end = [round(r * math.cos(half), 3), round(r * math.sin(half), 3)]
    out = [round(-k * math.sin(-half), 3), round(k * math.cos(-half), 3)]
    inward = [round(k * math.sin(half), 3), round(-k * math.cos(half), 3)]
    return {"ty": "sh", "ks": static({"i": [[0, 0], inward], "o": [out, [0, 0]], "v": [start, end], "c": False})}


def audio_player_button(color, name):
    # a speaker with three waves that light up one after the other in one cycle of 90 frames
    # (1500 ms); the last frame, with every wave lit, is the resting picture
    size, frames = 100, 90
    body = {"ty": "sh", "ks": static({"i": [[0, 0]] * 6, "o": [[0, 0]] * 6, "c": True,
                                      "v": [[-20, -7], [-12, -7], [-3, -16], [-3, 16], [-12, 7], [-20, 7]]})}
    layers = [layer("speaker", [{"ty": "gr", "it": [body, fill(color), transform()]}], size, frames,
                    position=(52, 50, 0))]
    for i, r in enumerate([7, 13, 19]):
        lit = 22 * (i + 1)
        glow = segments([kf(0, 25), kf(lit - 10, 25), kf(lit, 100), kf(frames, 100)])
        wave = {"ty": "gr", "it": [arc(r, 90), stroke(color, 3), transform(o=glow)]}
        layers.append(layer(f"wave{i}", [wave], size, frames, position=(49, 50, 0)))
    return animation(name, size, frames, layers)


def correct_tile_match():
    # a tick drawn in from its short stroke while a ring spreads and fades, over 250 ms; the
    # first frame is empty. Drawn large: the player draws at this size and the tile scales it.
    tick = {"ty": "gr", "it": [
        {"ty": "sh", "ks": static({"i": [[0, 0]] * 3, "o": [[0, 0]] * 3, "v": [[-42, 0], [-12, 30], [48, -36]], "c": False})},
        {"ty": "tm", "s": static(0), "e": segments([kf(0, 0), kf(9, 100)]), "o": static(0), "m": 1},
        stroke(GREEN, 18), transform()]}
    ring = {"ty": "gr", "it": [{"ty": "el", "p": static([0, 0]), "s": segments([kf(0, [0, 0]), kf(15, [276, 276])])},
                               stroke(LIGHT_GREEN, 12),
                               transform(o=segments([kf(0, 100), kf(15, 0)]))]}
    size = 300
    return animation("correctTileMatch", size, 15, [layer("tick", [tick], size, 15), layer("ring", [ring], size, 15)])


def rewarding_lightning_circle():
    # a jagged ring of light, one colour (the overlay tints it): two broken strokes run round
    # it in opposite directions once a second; the ring sits well inside the frame, which the
    # overlay scales (drawn large, as the player draws at this size)
    size, frames = 800, 60
    points = []
    for i in range(36):
        angle = 2 * math.pi * i / 36
        r = 160 if i % 2 == 0 else 140
        points.append([round(r * math.cos(angle), 2), round(r * math.sin(angle), 2)])
    path = {"ty": "sh", "ks": static({"i": [[0, 0]] * 36, "o": [[0, 0]] * 36, "v": points, "c": True})}
    layers = []
    for name, width, length, turn in [("outer", 20, 70, 360), ("inner", 12, 45, -360)]:
        trim = {"ty": "tm", "s": static(0), "e": static(length),
                "o": segments([kf(0, 0, ease=False), kf(frames, turn, ease=False)]), "m": 1}
        group = {"ty": "gr", "it": [path, trim, stroke(BOLT, width), transform()]}
        layers.append(layer(name, [group], size, frames))
    glow = {"ty": "gr", "it": [ellipse(304), stroke([1, 1, 1, 1], 8), transform(o=static(35))]}
    layers.append(layer("glow", [glow], size, frames))
    return animation("rewardingLightningCircle", size, frames, layers)


GOLD = [0.961, 0.745, 0.271, 1]        # 0xFFF5BE45
AMBER = [0.914, 0.663, 0.231, 1]       # 0xFFE9A93B


def treat_burst():
    # where flying treats land: a golden ring spreads and fades while eight sparks fly out
    # and shrink, over 600 ms on an 80 x 80 canvas
    size, frames = 80, 36
    ring = {"ty": "gr", "it": [{"ty": "el", "p": static([0, 0]), "s": segments([kf(0, [8, 8]), kf(frames, [74, 74])])},
                               stroke(GOLD, 4), transform(o=segments([kf(0, 100), kf(frames, 0)]))]}
    layers = [layer("ring", [ring], size, frames)]
    for i in range(8):
        angle = 2 * math.pi * i / 8 + 0.2
        end = [round(34 * math.cos(angle), 2), round(34 * math.sin(angle), 2)]
        spark = {"ty": "gr", "it": [ellipse(7), fill(AMBER if i % 2 else GOLD),
                                    transform(p=segments([kf(0, [0, 0]), kf(frames, end)]),
                                              s=segments([kf(0, [100, 100]), kf(frames, [30, 30])]),
                                              o=segments([kf(0, 100), kf(frames, 0)]))]}
        layers.append(layer("spark%d" % i, [spark], size, frames))
    return animation("treatBurst", size, frames, layers)


def treat_fountain():
    # treats spring up from the bottom middle of a 260 x 260 canvas and fall apart, fading,
    # over 1.5 s
    size, frames = 260, 90
    layers = []
    for i in range(14):
        side = -1 if i % 2 else 1
        spread = side * (12 + 7 * i)
        top = -150 - (i % 4) * 22
        start = [0, 110]
        peak = [round(spread * 0.6, 2), top]
        end = [spread, round(top + 90 + (i % 3) * 25, 2)]
        delay = (i % 5) * 4
        drop = {"ty": "gr", "it": [ellipse(9 if i % 3 else 12), fill(GOLD if i % 2 else AMBER),
                                   transform(p=segments([kf(0, start), kf(delay, start), kf(delay + 35, peak), kf(frames, end)]),
                                             o=segments([kf(0, 0), kf(delay, 100), kf(delay + 45, 100), kf(frames, 0)]))]}
        layers.append(layer("drop%d" % i, [drop], size, frames))
    return animation("treatFountain", size, frames, layers)


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "host", "assets", "lottie")
    os.makedirs(out, exist_ok=True)
    for file, data in [("loading.json", loading()), ("loading_circular.json", loading_circular()),
                       ("empty_content.json", empty_content()),
                       ("audio_player.json", audio_player(INK, "audioPlayer")),
                       ("audio_player_primary.json", audio_player(PRIMARY, "audioPlayerPrimary")),
                       ("audio_player_button.json", audio_player_button(INK, "audioPlayerButton")),
                       ("correct_tile_match.json", correct_tile_match()),
                       ("rewarding_lightning_circle.json", rewarding_lightning_circle()),
                       ("treat_burst.json", treat_burst()), ("treat_fountain.json", treat_fountain())]:
        with open(os.path.join(out, file), "w") as f:
            json.dump(data, f, separators=(",", ":"))
            f.write("\n")


if __name__ == "__main__":
    main()
