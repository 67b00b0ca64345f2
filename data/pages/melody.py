"""The tunes as phrase patterns, and the music lines fitted to lyric lines.

A tune of hymn_tunes.txt is a set of phrases (its source lines), each a run
of bars. A lyric line of n characters is sung to one or more whole phrases
(stanzas.py chooses which) shaped to carry exactly n notes: short notes are
tied into the note before them, or long notes are split into two of the
same pitch, until there is one note for each character. No bar is dropped
or repeated, so every phrase is heard whole; bars keep their length, so the
metre stays; the pitches are the phrase's own, so the line never leaves the
tune's range.
"""
import notation

# One beat in quarters of a beat, as notation counts lengths.
BEAT = notation.BEAT
# The lengths one written note can have: a sixteenth, an eighth, a dotted
# eighth, a quarter, a dotted quarter, and a quarter held with dashes.
SINGLE = {1, 2, 3, BEAT, BEAT + BEAT // 2}

# The bound of a tune's compass, from its lowest to its highest note: an
# octave and a sixth, which a congregation can sing.
MAX_RANGE = 21


def writable(length):
    return length in SINGLE or (length % BEAT == 0 and length > 0)


class Tone:
    """A note of a fitted line: degree (0 a rest), octave shift, length."""

    def __init__(self, degree, octave, length):
        self.degree = degree
        self.octave = octave
        self.length = length

    def copy(self, length=None):
        return Tone(self.degree, self.octave, self.length if length is None else length)

    def semitones(self):
        return notation.SCALE[self.degree - 1] + 12 * self.octave

    def source(self):
        """The note written as a tune line writes it."""
        marks = "'" * self.octave if self.octave > 0 else "," * -self.octave
        if self.length % BEAT == 0:
            return str(self.degree) + marks + " -" * (self.length // BEAT - 1)
        tail = {1: "=", 2: "_", 3: "_.", BEAT + BEAT // 2: "."}[self.length]
        return str(self.degree) + marks + tail


def phrase_bars(source):
    """The bars of one source line: lists of Tones (a bar line ends a bar)."""
    bars = []
    for part in source.replace("||", "|").split("|"):
        if not part.strip():
            continue
        _, notes = notation.parse_line(part)
        bars.append([Tone(n.degree, n.octave, n.length) for n in notes])
    return bars


def sung(bars):
    return sum(1 for bar in bars for t in bar if t.degree)


def tie_one(bars, whole=0):
    """Ties the shortest note that can be tied into the note before it in
    its bar, leaving the first `whole` bars as they are; False when no note
    can."""
    best = None
    for b, bar in enumerate(bars):
        if b < whole:
            continue
        for i in range(1, len(bar)):
            prev, tone = bar[i - 1], bar[i]
            if not tone.degree or not prev.degree or not writable(prev.length + tone.length):
                continue
            key = (tone.length, tone.degree != prev.degree or tone.octave != prev.octave, -b, -i)
            if best is None or key < best[0]:
                best = (key, b, i)
    if best is None:
        return False
    _, b, i = best
    bars[b][i - 1].length += bars[b][i].length
    del bars[b][i]
    return True


def split_one(bars, whole=0):
    """Splits the longest note in two of the same pitch (the closing note
    last of all), leaving the first `whole` bars as they are; False when
    every other note is a sixteenth."""
    places = [(b, i) for b, bar in enumerate(bars) for i, t in enumerate(bar)
              if t.degree and t.length > 1 and b >= whole]
    if not places:
        return False
    last = places[-1] if (len(bars) - 1, len(bars[-1]) - 1) == places[-1] else None
    inner = [p for p in places if p != last] or places
    b, i = max(inner, key=lambda p: (bars[p[0]][p[1]].length, -p[0], -p[1]))
    tone = bars[b][i]
    first = halves(tone.length)
    bars[b][i:i + 1] = [tone.copy(first), tone.copy(tone.length - first)]
    return True


def halves(length):
    """Where a note of this length is split: a held note into held notes or
    quarters, a dotted note into the plain note and its dot, others into
    halves."""
    if length % BEAT == 0 and length > BEAT:
        return BEAT * ((length // BEAT + 1) // 2)
    first = 1
    while first * 2 < length:
        first *= 2
    return first


def fit_bars(bars, n, whole=0):
    """The bars carrying exactly n sung notes. Bars are neither dropped nor
    repeated: short notes are tied into the note before them, or long notes
    split into two of the same pitch, until there is one note for each
    character. The first `whole` bars stay as they are. ValueError when the
    bars cannot carry n notes."""
    if n < 1:
        raise ValueError("a line without characters")
    bars = [[t.copy() for t in bar] for bar in bars]
    notes = sung(bars)
    while notes != n:
        if not (tie_one(bars, whole) if notes > n else split_one(bars, whole)):
            raise ValueError(f"cannot fit {n} notes to {sung(bars)}")
        notes += -1 if notes > n else 1
    return bars


def same_bars(source, fitted):
    """Whether the fitted bars begin with the source bars, note for note."""
    def notes(bars):
        return [[(t.degree, t.octave, t.length) for t in bar] for bar in bars]
    return notes(fitted[:len(source)]) == notes(source)


def note_range(bars, whole=0):
    """The fewest and the most notes fit_bars can shape the bars to carry."""
    tied = [[t.copy() for t in bar] for bar in bars]
    while tie_one(tied, whole):
        pass
    kept = sum(1 for bar in bars[:whole] for t in bar if t.degree)
    return sung(tied), kept + sum(t.length for bar in bars[whole:] for t in bar if t.degree)


def compass(tones):
    """The distance in semitones from the lowest to the highest note."""
    pitches = [t.semitones() for t in tones if t.degree]
    return max(pitches) - min(pitches) if pitches else 0
