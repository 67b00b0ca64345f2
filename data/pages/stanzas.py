"""How a hymn's words are cut into stanzas and lines, and which phrases of
its tune each line is sung to.

The words are the sung characters of the passage, each with the marks after
it (syllables()). A stanza is whole sentences and a line whole clauses: a
stanza ends only where a sentence ends, a line only at a mark.

Each stanza sings its tune from the start. Its lines take the tune's phrases
in turn, the closing phrase ending the stanza's last line: a short line one
phrase, a long line two or more phrases that follow each other in the tune
(never one phrase twice, never a phrase cut short). The tune's opening
phrase opens every stanza as the tune writes it, note for note. The cut
into lines is the one where the lines' lengths come nearest to the notes of
their phrases (Plan.cost).

Where the passage falls into stanzas of one length whose lines can end at
the same places, they share one music (Shared); otherwise each stanza is cut
on its own.
"""
import functools

import bible
import melody

# Marks that close a sung phrase; they stay with the character before them.
PHRASE_END = "，。；：！？、"
# Marks that close a sentence: a stanza ends after one of them.
SENTENCE_END = "。！？"
# What a stanza's character less than one singing of its tune costs, in
# notes tied or split (a character more costs twice as much).
STRAY = 0.5
# A stanza may hold up to two singings of its tune, or this many characters.
STANZA_CHARACTERS = 48
# Stanzas that share one music hold between these many characters each, and
# their lines may stray from their phrases up to this many times as far as
# those of the stanzas cut on their own.
SHARED_STANZA = (20, 100)
SHARED_COST = 1.5
# A note tied away costs this many split ones: it takes a pitch out of the
# phrase, where a split only sounds one twice.
TIED = 2
# What singing a line to one more phrase costs, in notes tied or split: a
# line takes two phrases only when its clauses cannot be cut nearer to one.
JOINED = 4
# The most stanzas a hymn may have (the numbered characters ⒈ to ⒛).
MOST_STANZAS = 20


def syllables(verses):
    """The sung characters, each with the phrase marks after it, and whether
    a stanza may end after it (a sentence's end)."""
    out = []  # [text, may end a stanza]
    for verse in verses:
        for ch in verse:
            if ch in PHRASE_END:
                if out and out[-1][0][-1] not in PHRASE_END:
                    out[-1][0] += ch
            elif bible.is_han(ch):
                out.append([ch, False])
    for unit in out:
        if unit[0][-1] in SENTENCE_END:
            unit[1] = True
    return out


class Phrases:
    """A tune's phrases as a stanza takes them: the phrases but the last in
    turn, the last one closing the stanza."""

    def __init__(self, sources):
        self.sources = sources
        self.bars = [melody.phrase_bars(p) for p in sources]
        self.turn = list(range(len(sources) - 1)) or [0]
        self.closing = len(sources) - 1
        # A line sings each note of its phrases at most twice.
        self.longest_line = 2 * sum(melody.sung(bars) for bars in self.bars)

    def run(self, start, count, last):
        """The phrase numbers of a line that begins at turn `start` and takes
        `count` phrases; a stanza's last line ends with the closing phrase.
        None when a phrase would come twice."""
        turns = count - 1 if last else count
        run = [self.turn[(start + i) % len(self.turn)] for i in range(turns)]
        if last:
            run.append(self.closing)
        if len(set(run)) != len(run):
            return None
        return tuple(run)

    def most(self):
        """The most phrases one line may take."""
        return len(set(self.turn) | {self.closing})

    @functools.lru_cache(maxsize=None)
    def notes(self, run):
        return sum(melody.sung(self.bars[p]) for p in run)

    @functools.lru_cache(maxsize=None)
    def note_range(self, run, opening):
        bars = [bar for p in run for bar in self.bars[p]]
        return melody.note_range(bars, len(self.bars[run[0]]) if opening else 0)

    @functools.lru_cache(maxsize=None)
    def fit(self, run, n, opening):
        """The bars of the phrases `run` fitted to n notes, the first phrase
        kept whole when the line opens the stanza; None when they cannot be."""
        bars = [bar for p in run for bar in self.bars[p]]
        try:
            return melody.fit_bars(bars, n, len(self.bars[run[0]]) if opening else 0)
        except ValueError:
            return None

    def cost(self, run, n, opening):
        """How far a line of n characters strays from the notes of its
        phrases: the notes tied or split, and JOINED for each phrase past
        the first; None when it cannot be sung (an opening line begins
        with the opening phrase)."""
        if run is None or (opening and run[0] != 0):
            return None
        notes = self.notes(run)
        fewest, most = self.note_range(run, opening)
        if not fewest <= n <= min(most, 2 * notes):
            return None
        return (TIED if n < notes else 1) * abs(n - notes) + JOINED * (len(run) - 1)


class Plan:
    """A stanza's cut into lines: the ends of its lines (character counts
    from the stanza's start) and the phrases of each line."""

    def __init__(self, ends, runs, cost):
        self.ends = ends
        self.runs = runs
        self.cost = cost


def plan_lines(phrases, ends):
    """The best cut of a stanza whose clauses end at `ends` (ascending, the
    last the stanza's length) into lines; None when none can be sung."""
    ends = [0] + list(ends)
    last = len(ends) - 1
    # best[(i, turn)]: (cost, lines) of the cheapest way to sing the
    # characters up to ends[i] with the next line at that turn of the tune.
    best = {(0, 0): (0, [])}
    for i in range(last):
        for turn in range(len(phrases.turn)):
            here = best.get((i, turn))
            if here is None:
                continue
            for j in range(i + 1, last + 1):
                n = ends[j] - ends[i]
                if n > phrases.longest_line:
                    break
                for count in range(1, phrases.most() + 1):
                    run = phrases.run(turn, count, j == last)
                    cost = phrases.cost(run, n, i == 0)
                    if cost is None:
                        continue
                    key = (j, (turn + count) % len(phrases.turn)) if j < last else (j, 0)
                    entry = (here[0] + cost, here[1] + [(ends[j], run)])
                    if key not in best or entry[0] < best[key][0]:
                        best[key] = entry
    if (last, 0) not in best:
        return None
    cost, lines = best[(last, 0)]
    return Plan([e for e, _ in lines], [r for _, r in lines], cost)


def clause_ends(units):
    return [i + 1 for i, (text, _) in enumerate(units) if text[-1] in PHRASE_END]


def own_stanzas(phrases, units):
    """The stanzas cut on their own, at sentence ends: the cut where the
    stanzas' lines sit best on their phrases and each stanza comes near one
    singing of the tune (STRAY for each character it is longer or shorter).
    A list of (units, Plan)."""
    ends = [i + 1 for i, (_, end) in enumerate(units) if end]
    if not ends or ends[-1] != len(units):
        ends.append(len(units))
    tune_notes = sum(melody.sung(bars) for bars in phrases.bars)
    longest = max(2 * tune_notes, STANZA_CHARACTERS)
    best = {0: (0, [])}
    for i, start in enumerate([0] + ends):
        if start not in best:
            continue
        for end in ends[i:]:
            if end - start > longest and end != ends[i]:
                break
            group = units[start:end]
            plan = plan_lines(phrases, clause_ends(group))
            if plan is None:
                continue
            stray = STRAY * abs(len(group) - tune_notes) * (2 if len(group) > tune_notes else 1)
            cost = best[start][0] + plan.cost + stray
            if end not in best or cost < best[end][0]:
                best[end] = (cost, best[start][1] + [(group, plan)])
    if len(units) not in best:
        raise ValueError("the words cannot be sung to the tune")
    return best[len(units)][1]


class Song:
    """The stanzas (lists of lines, a line a list of sung characters), the
    phrases each line is sung to, and whether all stanzas share one music
    (then `runs` holds one stanza's phrases)."""

    def __init__(self, stanzas, runs, shared):
        self.stanzas = stanzas
        self.runs = runs
        self.shared = shared


def cut(units, plan):
    lines, start = [], 0
    for end in plan.ends:
        lines.append([text for text, _ in units[start:end]])
        start = end
    return lines


def shared_song(phrases, units):
    """The song whose stanzas share one music, the cheapest the passage
    allows with stanzas within SHARED_STANZA, and its cost (the sum of its
    stanzas' costs); None when the passage allows none."""
    total = len(units)
    sentence_ends = {i + 1 for i, (_, ends) in enumerate(units) if ends}
    marks = set(clause_ends(units))
    best = None
    for count in range(2, MOST_STANZAS + 1):
        size = total // count
        if total % count or not SHARED_STANZA[0] <= size <= SHARED_STANZA[1]:
            continue
        if any(size * k not in sentence_ends for k in range(1, count + 1)):
            continue
        common = set(range(1, size + 1))
        for k in range(count):
            common &= {m - size * k for m in marks}
        plan = plan_lines(phrases, sorted(common))
        if plan is not None and (best is None or plan.cost * count < best[1].cost * (total // best[0])):
            best = (size, plan)
    if best is None:
        return None
    size, plan = best
    stanzas = [cut(units[k:k + size], plan) for k in range(0, total, size)]
    return Song(stanzas, [plan.runs], True), plan.cost * len(stanzas)


def song_of(sources, units):
    """The song of a hymn sung to the tune of `sources` (its phrases): its
    stanzas share one music unless that music would fit the lines more than
    SHARED_COST times worse than the stanzas cut on their own."""
    phrases = Phrases(tuple(sources))
    cuts = own_stanzas(phrases, units)
    if len(cuts) > 1:
        shared = shared_song(phrases, units)
        if shared is not None and shared[1] <= SHARED_COST * sum(plan.cost for _, plan in cuts):
            return shared[0]
    if len(cuts) > MOST_STANZAS:
        raise ValueError(f"{len(cuts)} stanzas")
    return Song([cut(group, plan) for group, plan in cuts], [plan.runs for _, plan in cuts], len(cuts) == 1)
