"""The hymn pages of the poem tree, the MIDI file each one plays, and the two
fonts of the product that the pages show (notation and arrows).

A hymn's record (hymn_data.txt) names its page, title, tune, key, MIDI file
and a Bible passage; the tune (hymn_tunes.txt) gives the music as phrases.
The words are the passage, whole, read from the demo's Bible text and sung
one character a note, with the verse text the translation sets in round
brackets. The passage is cut into stanzas at sentence ends and each stanza
into lines at its punctuation; each stanza sings the tune from its opening
phrase, every line to whole phrases fitted to its length (stanzas.py,
melody.py). Where the stanzas can be cut to the same lines they share one
music: the MIDI file holds it once and the player plays it once a stanza.
Otherwise each stanza shows its own music and the file holds the whole
hymn, played once. Each character stands in the cell under its note; what
is shown is what plays, note for note.

Before a page is written the generator checks it: the lyrics, without their
punctuation, are the text of the verses the key line cites, the verse text
in round brackets included; no stanza or line begins with a mark, every
line ends at the text's punctuation and every stanza at the end of a
sentence; every line is sung to whole phrases, none twice, and every stanza
opens with the tune's opening phrase whole; every tune keeps within
melody.MAX_RANGE. A fault stops the build.
"""
import html
import re

import bible
import fonts
import melody
import midifile
import notation
import stanzas

# The numbered characters that begin each stanza's lyric line (⒈ to ⒛).
VERSE_MARKS = "".join(chr(0x2488 + i) for i in range(20))

PHRASE_END = stanzas.PHRASE_END
SENTENCE_END = stanzas.SENTENCE_END
# Quotes and brackets that may close after a sentence's mark.
CLOSERS = "」』”’）"
# Round brackets hold verse text and are sung, except a psalm's heading (the
# bracket that opens its first verse), the pause "（细拉）" and the few notes of
# the translators set in round brackets: another reading ("或作", "原文作",
# "下同") or a pointer to another chapter and verse. The translators' notes in
# 〔〕, the speakers' names set in ［］ in the Song and the mark of a verse joined
# to the one before it are not sung either.
ROUND = re.compile(r"（[^（）]*）")
NOTE = re.compile(r"〔[^〕]*〕|［[^］]*］|^并于上节$")
ROUND_NOTE = re.compile(r"^（细拉）$|或作|原文作|下同|[一二三四五六七八九十百两]+章[一二三四五六七八九十百]+节|第?[一二三四五六七八九十百两]+节")
class Tune:
    def __init__(self, name, time, tempo):
        self.name = name
        self.time = time
        self.tempo = tempo
        self.phrases = []  # source lines


def read_tunes(path):
    tunes = {}
    tune = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            m = re.fullmatch(r"== (\S+) time (\d+/\d+) tempo (\d+)", line)
            if m:
                tune = tunes[m.group(1)] = Tune(m.group(1), m.group(2), int(m.group(3)))
            elif tune is None:
                raise SystemExit(f"{path}: notation before the first tune: {line}")
            else:
                try:
                    melody.phrase_bars(line)
                except ValueError as e:
                    raise SystemExit(f"{path}: {tune.name}: {e}")
                tune.phrases.append(line)
    for tune in tunes.values():
        tones = [t for p in tune.phrases for bar in melody.phrase_bars(p) for t in bar]
        if melody.compass(tones) > melody.MAX_RANGE:
            raise SystemExit(f"{path}: {tune.name} spans {melody.compass(tones)} semitones, "
                             f"more than {melody.MAX_RANGE}")
    return tunes


class Hymn:
    FIELDS = ["page", "title", "tune", "key", "midi", "passage"]

    def __init__(self, fields):
        for name, value in zip(self.FIELDS, fields):
            setattr(self, name, value)
        self.refs = [parse_ref(r) for r in self.passage.split(";")]


def read_hymns(path):
    hymns = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            fields = [x.strip() for x in line.split("|")]
            if len(fields) != len(Hymn.FIELDS):
                raise SystemExit(f"{path}:{number}: {len(fields)} fields")
            hymns.append(Hymn(fields))
    return hymns


def parse_ref(text):
    """("PSA", 23, 1, 6) from "PSA 23:1-6"."""
    m = re.fullmatch(r"\s*(\w{3}) (\d+):(\d+)(?:-(\d+))?\s*", text)
    if not m or m.group(1) not in bible.BOOK_NAMES:
        raise SystemExit(f"cannot read the reference {text!r}")
    first = int(m.group(3))
    return m.group(1), int(m.group(2)), first, int(m.group(4) or first)


def ref_label(ref):
    book, chapter, first, last = ref
    verses = str(first) if first == last else f"{first}-{last}"
    return f"{bible.BOOK_NAMES[book]}{chapter}:{verses}"


def unsung_round(key, verse):
    """Whether the round bracket that verse `key` holds is left unsung: the
    heading that opens a psalm, or a note of the translators."""
    book, _, number = key
    return lambda m: (book == "PSA" and number == 1 and m.start() == 0) or bool(ROUND_NOTE.search(m.group()))


def sung_text(key, verse):
    """The words of verse `key` (book, chapter, verse) as they are sung."""
    verse = NOTE.sub("", verse.strip())
    unsung = unsung_round(key, verse)
    return ROUND.sub(lambda m: "" if unsung(m) else m.group(), verse)


def passage_verses(text, hymn):
    """The sung text of each verse the key line cites."""
    out = []
    for ref in hymn.refs:
        try:
            part = [sung_text(k, v) for k, v in text.passage(ref)]
        except ValueError as e:
            raise SystemExit(f"{hymn.page}: {e}")
        if "".join(part).rstrip(CLOSERS)[-1:] not in SENTENCE_END:
            raise SystemExit(f"{hymn.page}: {ref_label(ref)} ends inside a sentence")
        out += part
    return out


def check_lyrics(text, hymn, verses, song):
    """Stops the build unless the stanzas sing the cited verses, whole, with
    the verse text they hold in round brackets, and are cut where the text
    allows: every line at a mark, every stanza at a sentence's end."""
    sung = "".join(ch for stanza in song for line in stanza for ch in line)
    wanted = "".join(verses)
    if bible.han_only(sung) != bible.han_only(wanted):
        raise SystemExit(f"{hymn.page}: the lyrics are not the text of {hymn.passage}")
    sung = bible.han_only(sung)
    for ref in hymn.refs:
        for key, verse in text.passage(ref):
            unsung = unsung_round(key, verse)
            for m in ROUND.finditer(NOTE.sub("", verse)):
                if not unsung(m) and bible.han_only(m.group()) not in sung:
                    raise SystemExit(f"{hymn.page}: {ref_label(key + (key[2],))}'s {m.group()} is not sung")
    for number, stanza in enumerate(song, 1):
        for line in stanza:
            if not line or not bible.is_han(line[0][0]):
                raise SystemExit(f"{hymn.page}: stanza {number}: a line begins with a mark")
            if line[-1][-1] not in PHRASE_END:
                raise SystemExit(f"{hymn.page}: stanza {number}: the line {''.join(line)} ends inside a phrase")
        if stanza[-1][-1][-1] not in "。！？":
            raise SystemExit(f"{hymn.page}: stanza {number} ends inside a sentence, on "
                             f"“{''.join(stanza[-1])}”")


# A lyric row of a music line: the stanza's numbered character, then a cell
# under each note, dash and bar line.
LYRIC_ROW = re.compile("<tr><td>([\u2488-\u249b])</td>(.*?)</tr>")


def check_page_lyrics(hymn, verses, page):
    """Stops the build unless the words the page shows, stanza after stanza,
    are the cited verses: what the reader sees is checked, not only what the
    page was made from."""
    shown = {}
    for mark, cells in LYRIC_ROW.findall(page):
        shown[mark] = shown.get(mark, "") + html.unescape(re.sub("<[^>]*>", "", cells))
    sung = "".join(shown[mark] for mark in sorted(shown))
    if bible.han_only(sung) != bible.han_only("".join(verses)):
        raise SystemExit(f"{hymn.page}: the page's words are not the text of {hymn.passage}")
    if any(not bible.is_han(words[:1] or "?") for words in shown.values()):
        raise SystemExit(f"{hymn.page}: a stanza begins with a mark")


def check_start(text, hymn):
    """Stops the build when a cited passage begins inside a sentence: the verse
    before it ends with a comma or a pause."""
    for book, chapter, first, _ in hymn.refs:
        before = text.verse(book, chapter, first - 1)
        if before and sung_text((book, chapter, first - 1), before).rstrip(CLOSERS)[-1:] in "，、":
            raise SystemExit(f"{hymn.page}: {ref_label((book, chapter, first, first))} begins inside a sentence")


class Music:
    """The music of a hymn: per stanza (or once for all), per line, the bars
    of fitted tones."""

    def __init__(self, tune, song):
        self.shared = song.shared
        phrases = stanzas.Phrases(tuple(tune.phrases))
        sources = song.stanzas[:1] if self.shared else song.stanzas
        self.stanzas = [[phrases.fit(run, len(line), i == 0) for i, (line, run) in enumerate(zip(stanza, runs))]
                        for stanza, runs in zip(sources, song.runs)]
        self.runs = song.runs
        self.play_count = len(song.stanzas) if self.shared else 1

    def tones(self):
        return [t for stanza in self.stanzas for line in stanza for bar in line for t in bar]

    def source(self):
        """The whole music, written as a tune line writes it."""
        return " | ".join(" ".join(t.source() for t in bar)
                          for stanza in self.stanzas for line in stanza for bar in line) + " ||"


def check_music(hymn, tune, music):
    """Stops the build unless every line is sung to whole phrases of the
    tune, none twice in a line, and every stanza opens with the tune's
    opening phrase as the tune writes it."""
    bars = [melody.phrase_bars(p) for p in tune.phrases]
    for number, (lines, runs) in enumerate(zip(music.stanzas, music.runs), 1):
        for i, (line, run) in enumerate(zip(lines, runs)):
            if len(set(run)) != len(run) or len(line) != sum(len(bars[p]) for p in run):
                raise SystemExit(f"{hymn.page}: stanza {number}: a line is not sung to whole phrases of {tune.name}")
        if runs[0][0] != 0 or not melody.same_bars(bars[0], lines[0]):
            raise SystemExit(f"{hymn.page}: stanza {number} does not open with {tune.name}'s opening phrase whole")


def player_script(hymn, count):
    """The player of the page: through "playstr.js", or for M01.HTM the
    page's own older copy of playstr."""
    call = f'<script>document.write(playstr("{hymn.midi}",{count}));</script>\n'
    if hymn.page != "M01":
        return '<script src="playstr.js"></script>\n' + call
    return ("<script>\n"
            "// This page's own player: the hymn's file under \"midi/\", without asking\n"
            "// the component for the installation's path.\n"
            "var hymnPlayer = null;\n"
            "var hymnUrl = \"\";\n"
            "var hymnTimes = 1;\n"
            "var hymnNoOutput = \"\\u6CA1\\u6709MIDI\\u8F93\\u51FA\\u8BBE\\u5907\\uFF0C\\u4E0D\\u80FD\\u64AD\\u653E\\u3002\";\n"
            "function playstr(midiurl, itimes)\n"
            "{\n"
            "  hymnUrl = \"midi/\" + midiurl;\n"
            "  hymnTimes = itimes;\n"
            "  var silent = false;\n"
            "  try {\n"
            "    hymnPlayer = new ActiveXObject(\"pendrik.hymnplayer\");\n"
            "    silent = !hymnPlayer.Play(hymnUrl, itimes) && hymnPlayer.NoOutput;\n"
            "  } catch (e) {\n"
            "    hymnPlayer = null;\n"
            "    silent = true;\n"
            "  }\n"
            "  return \"\u3000<span id=Player style='display:inline-block;width:400px;height:64px'>\"\n"
            "    + \"<input type=button value='&#x25B6;' onclick='hymnPlay()'> \"\n"
            "    + \"<input type=button value='&#x25A0;' onclick='hymnStop()'> \"\n"
            "    + midiurl + \" <span id=PlayerNote style='color:#c00000'>\" + (silent ? hymnNoOutput : \"\")\n"
            "    + \"</span></span>\";\n"
            "}\n"
            "function hymnPlay()\n"
            "{\n"
            "  var note = document.getElementById(\"PlayerNote\");\n"
            "  var silent = !hymnPlayer || (!hymnPlayer.Play(hymnUrl, hymnTimes) && hymnPlayer.NoOutput);\n"
            "  if (note) note.innerText = silent ? hymnNoOutput : \"\";\n"
            "}\n"
            "function hymnStop()\n"
            "{\n"
            "  if (hymnPlayer) hymnPlayer.Stop();\n"
            "}\n"
            "</script>\n" + call)



# The page that sets the notation font with font elements.
FONT_ELEMENT_PAGE = "S300"

# The cells of a music line: a note's cell above the cell of its character.
# A character's punctuation stands after it without widening its cell.
CELL_STYLE = ("table.m td {text-align:center; padding:0 1px; line-height:130%}\n"
              "table.m span {position:absolute}")


def note_cells(bars, last):
    """The notation cells of one line: (shown text, sung) for each note, dash
    and bar line."""
    cells = []
    for b, bar in enumerate(bars):
        for tone in bar:
            quarter = tone.length % melody.BEAT == 0
            written = tone.copy(melody.BEAT) if quarter else tone
            shown, _ = notation.parse_line(written.source())
            cells.append((shown, bool(tone.degree)))
            if quarter:
                cells += [("-", False)] * (tone.length // melody.BEAT - 1)
        cells.append(("]" if last and b == len(bars) - 1 else "|", False))
    return cells


def lyric_cell(word):
    """A sung character, its punctuation set apart."""
    marks = word[1:]
    return html.escape(word[0]) + (f"<span>{html.escape(marks)}</span>" if marks else "")


def music_table(bars, lyric_rows, font_elements, last):
    """One line of music: the notation row, then a row for each stanza sung to
    it, each character under its note."""
    cells = note_cells(bars, last)
    notes = []
    for shown, _ in cells:
        text = f"<i>{shown}</i>"
        if font_elements:
            text = f'<font face="JianPu">{text}</font>'
        notes.append(f"<td>{text}</td>")
    rows = ["<tr><td></td>" + "".join(notes) + "</tr>"]
    for mark, line in lyric_rows:
        words = iter(line)
        row = [f"<td>{mark}</td>"]
        for _, is_sung in cells:
            row.append(f"<td>{lyric_cell(next(words))}</td>" if is_sung else "<td></td>")
        rows.append("<tr>" + "".join(row) + "</tr>")
    return '<table class=m cellspacing=0 cellpadding=0>\n' + "\n".join(rows) + "\n</table>"


def page_html(hymn, tune, song, music):
    title = html.escape(hymn.title, quote=False)
    if re.fullmatch(r"M\d{3}", hymn.page):
        # The first group writes its charset with doubled quotes.
        meta = '<meta http-equiv=""Content-Type"" content=""text/html; charset=gb2312"">'
    else:
        meta = '<meta http-equiv="Content-Type" content="text/html; charset=gb2312">'
    font_elements = hymn.page == FONT_ELEMENT_PAGE
    out = ["<html>", "<head>", meta, f"<title>{title}</title>", "<style>"]
    # The page with font elements sets only the upright style on its notation.
    out.append("i {font-style:normal}" if font_elements else "i {font-style:normal; font-family:JianPu}")
    out += [CELL_STYLE, "</style>", "</head>", "<body>", '<table width="100%">']
    heading = f'<font size=5 face="黑体">{title}</font>'
    if hymn.page == "M01":
        out.append(f"<tr><td>\u3000\u3000\u3000\u3000{heading}</td></tr>")
    else:
        out.append(f"<tr><td align=center>{heading}</td></tr>")
    refs = "，".join(ref_label(r) for r in hymn.refs)
    text = [f"<tr><td><b>{hymn.key} {tune.time} {refs}</b>\n" + player_script(hymn, music.play_count) + "<br>"]
    for s, stanza_music in enumerate(music.stanzas):
        if s:
            text.append("<br>")  # a stanza's own music stands apart
        for i, bars in enumerate(stanza_music):
            if music.shared:
                rows = [(VERSE_MARKS[v], stanza[i]) for v, stanza in enumerate(song)]
            else:
                rows = [(VERSE_MARKS[s], song[s][i])]
            last = s == len(music.stanzas) - 1 and i == len(stanza_music) - 1
            text.append(music_table(bars, rows, font_elements, last))
    out.append("\n".join(text))
    out += ["</td></tr>", "</table>", "</body>", "</html>", ""]
    return "\n".join(out)


def generate(site):
    tunes = read_tunes(site.data("hymn_tunes.txt"))
    hymns = read_hymns(site.data("hymn_data.txt"))
    text = bible.text()

    site.demo_file("cfg/jianpu2.5.1.ttf", fonts.notation_font())
    site.demo_file("cfg/WINGDNG3.TTF", fonts.arrows_font())

    music_of = {}  # MIDI file (upper case) -> the music it holds
    for hymn in hymns:
        tune = tunes.get(hymn.tune)
        if tune is None:
            raise SystemExit(f"{hymn.page}: no tune {hymn.tune}")
        check_start(text, hymn)
        verses = passage_verses(text, hymn)
        try:
            cut = stanzas.song_of(tune.phrases, stanzas.syllables(verses))
        except ValueError as e:
            raise SystemExit(f"{hymn.page}: {e}")
        song = cut.stanzas
        check_lyrics(text, hymn, verses, song)
        if len(song) > len(VERSE_MARKS):
            raise SystemExit(f"{hymn.page}: {len(song)} stanzas")
        music = Music(tune, cut)
        check_music(hymn, tune, music)
        if melody.compass(music.tones()) > melody.MAX_RANGE:
            raise SystemExit(f"{hymn.page}: the music spans {melody.compass(music.tones())} semitones")
        page = page_html(hymn, tune, song, music)
        check_page_lyrics(hymn, verses, page)
        site.page(hymn.page + ".HTM", page, charset_check=False)

        # A page may play another hymn's file only when it shows that
        # hymn's music, so that what is shown is what plays.
        source = (hymn.key, music.source(), music.play_count)
        made = music_of.get(hymn.midi.upper())
        if made is None:
            music_of[hymn.midi.upper()] = source
            _, notes = notation.parse_line(music.source())
            data = midifile.melody(hymn.midi.upper(), tune.tempo, notes, notation.key_note(hymn.key))
            site.demo_file("midi/" + hymn.midi.upper(), data)
        elif made != source:
            raise SystemExit(f"{hymn.page}: {hymn.midi} holds other music")
