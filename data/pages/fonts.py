"""The product's own fonts, drawn here as plain outlines:

- "jianpu2.5.1.ttf", family "JianPu": numbered musical notation. Digits and
  the signs between them take room; the beam and octave-dot letters of
  notation.py take none and draw over the digit before them.
- "WINGDNG3.TTF", family "Pendrik Arrows": the back and forward arrows the
  pages show as the letters Å and Æ in the "wingdings 3" face (the setup
  tool's font step aliases that face to this family).
"""
import io
import math

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPM = 1000
ASCENT = 1000
DESCENT = 420
# A fixed date (2007-01-01) keeps the built fonts byte for byte the same.
FONT_DATE = 3250454400

CELL = 560           # a digit's advance
TOP = 760            # a digit's height
STROKE = 88
LEFT, RIGHT = 110, 450


def rect(pen, x0, y0, x1, y1):
    """A filled rectangle, drawn clockwise as TrueType outlines are."""
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()


def polygon(pen, points):
    """A filled polygon; `points` go clockwise."""
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()


def dot(pen, cx, cy, r=40):
    """A round dot (a sixteen-sided polygon), clockwise."""
    points = [(round(cx + r * math.cos(-2 * math.pi * i / 16)),
               round(cy + r * math.sin(-2 * math.pi * i / 16))) for i in range(16)]
    polygon(pen, points)


# The digit strokes: horizontal bars at the top, middle and bottom, and the
# upper and lower halves of the left and right sides.
MID = TOP // 2
STROKES = {
    "top": (LEFT, TOP - STROKE, RIGHT, TOP),
    "middle": (LEFT, MID - STROKE // 2, RIGHT, MID + STROKE // 2),
    "bottom": (LEFT, 0, RIGHT, STROKE),
    "upper left": (LEFT, MID, LEFT + STROKE, TOP),
    "lower left": (LEFT, 0, LEFT + STROKE, MID),
    "upper right": (RIGHT - STROKE, MID, RIGHT, TOP),
    "lower right": (RIGHT - STROKE, 0, RIGHT, MID),
}
DIGITS = {
    "0": ["top", "bottom", "upper left", "lower left", "upper right", "lower right"],
    "2": ["top", "upper right", "middle", "lower left", "bottom"],
    "3": ["top", "upper right", "middle", "lower right", "bottom"],
    "4": ["upper left", "middle", "upper right", "lower right"],
    "5": ["top", "upper left", "middle", "lower right", "bottom"],
    "6": ["top", "upper left", "lower left", "middle", "lower right", "bottom"],
}


def draw_digit(pen, digit):
    if digit == "1":
        x = (LEFT + RIGHT) // 2 - STROKE // 2
        rect(pen, x, 0, x + STROKE, TOP)
        polygon(pen, [(x + 10, TOP - 10), (x + STROKE, TOP), (x + STROKE, TOP - 110),
                      (LEFT + 30, TOP - 190), (LEFT + 30, TOP - 120)])
        return
    if digit == "7":
        rect(pen, *STROKES["top"])
        polygon(pen, [(LEFT + 80, 0), (RIGHT - STROKE - 10, TOP - STROKE), (RIGHT, TOP - STROKE),
                      (LEFT + 80 + STROKE + 20, 0)])
        return
    for name in DIGITS[digit]:
        rect(pen, *STROKES[name])


# Over the digit cell before a mark: its centre and the beam lines.
OVER = -CELL // 2
BEAM_Y = [-70, -150]
BEAM_H = 36


def draw_beams(pen, count):
    for y in BEAM_Y[:count]:
        rect(pen, -CELL, y - BEAM_H, 0, y)


def draw_low_dots(pen, count, beams):
    y = -110 - 80 * beams
    for i in range(count):
        dot(pen, OVER, y - 100 * i)


def notation_glyphs():
    """{character: (advance, draw function)} of the notation font."""
    glyphs = {" ": (280, lambda pen: None)}
    for d in "01234567":
        glyphs[d] = (CELL, lambda pen, d=d: draw_digit(pen, d))
    glyphs["q"] = (0, lambda pen: draw_beams(pen, 1))
    glyphs["w"] = (0, lambda pen: draw_beams(pen, 2))
    glyphs["h"] = (0, lambda pen: dot(pen, OVER, TOP + 110))
    glyphs["k"] = (0, lambda pen: (dot(pen, OVER, TOP + 100), dot(pen, OVER, TOP + 200)))
    for beams, (one, two) in enumerate([("l", "L"), ("m", "M"), ("n", "N")]):
        glyphs[one] = (0, lambda pen, b=beams: draw_low_dots(pen, 1, b))
        glyphs[two] = (0, lambda pen, b=beams: draw_low_dots(pen, 2, b))
    glyphs["."] = (200, lambda pen: dot(pen, 100, MID))
    glyphs["-"] = (CELL, lambda pen: rect(pen, LEFT, MID - 30, RIGHT, MID + 30))
    glyphs["|"] = (240, lambda pen: rect(pen, 100, -120, 140, TOP + 80))
    glyphs["]"] = (340, lambda pen: (rect(pen, 60, -120, 100, TOP + 80),
                                     rect(pen, 170, -120, 270, TOP + 80)))
    return glyphs


def arrow_glyphs():
    """The back (Å) and forward (Æ) arrows: a shaft with a triangular head."""
    def back(pen):
        polygon(pen, [(80, 350), (420, 680), (420, 450), (820, 450), (820, 250),
                      (420, 250), (420, 20)])

    def forward(pen):
        polygon(pen, [(80, 450), (480, 450), (480, 680), (820, 350), (480, 20),
                      (480, 250), (80, 250)])
    return {" ": (300, lambda pen: None), "\u00c5": (900, back), "\u00c6": (900, forward)}


def build(family, glyphs):
    """The TrueType file's bytes of a font with `glyphs`."""
    names = {".notdef": ".notdef"}
    order = [".notdef"]
    cmap = {}
    for ch in glyphs:
        name = "uni%04X" % ord(ch)
        order.append(name)
        names[ch] = name
        cmap[ord(ch)] = name
    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    outlines = {}
    metrics = {}
    pen = TTGlyphPen(None)
    rect(pen, 60, 0, 440, TOP)
    polygon(pen, [(120, 60), (380, 60), (380, TOP - 60), (120, TOP - 60)])  # the hole
    outlines[".notdef"] = pen.glyph()
    metrics[".notdef"] = (500, 60)
    for ch, (advance, draw) in glyphs.items():
        pen = TTGlyphPen(None)
        draw(pen)
        glyph = pen.glyph()
        outlines[names[ch]] = glyph
        metrics[names[ch]] = (advance, 0)
    fb.setupGlyf(outlines)
    glyf = fb.font["glyf"]
    for name, (advance, _) in list(metrics.items()):
        g = glyf[name]
        g.recalcBounds(glyf)
        metrics[name] = (advance, getattr(g, "xMin", 0))
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
    fb.setupNameTable({"familyName": family, "styleName": "Regular",
                       "uniqueFontIdentifier": family + " Regular",
                       "fullName": family, "psName": family.replace(" ", "") + "-Regular",
                       "version": "Version 2.5.1",
                       "copyright": "Drawn for the Veltari reader; free to use with it."})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=DESCENT, fsType=0,
                achVendID="VLTR")
    fb.setupPost()
    fb.font["head"].created = FONT_DATE
    fb.font["head"].modified = FONT_DATE
    out = io.BytesIO()
    fb.save(out)
    return out.getvalue()


def notation_font():
    return build("JianPu", notation_glyphs())


def arrows_font():
    return build("Pendrik Arrows", arrow_glyphs())
