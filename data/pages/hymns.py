"""The hymn pages of the poem tree, the MIDI file each one plays, and the two
fonts of the product that the pages show (notation and arrows).

A hymn's record (hymn_data.txt) names its page, title, tune, key, MIDI file,
play count and a Bible passage; the tune (hymn_tunes.txt) gives the music
lines. The lyrics are the passage, read from the demo's Bible text and sung
one character a note: the play count is the number of verses, so the MIDI
file holds the tune once and the player plays it once for each verse. The
notation shown and the notes played come from the same tune line.
"""
import html
import os
import re
import xml.etree.ElementTree as ET

import fonts
import midifile
import notation

HERE = os.path.dirname(os.path.abspath(__file__))
BIBLE = os.path.join(HERE, "..", "chi-cuv-simp.usfx.xml")

# The numbered characters that begin each verse's lyric line.
VERSE_MARKS = "⒈⒉⒊⒋⒌⒍⒎⒏⒐"

# Short names of the books, as references are written in the pages.
BOOK_NAMES = dict(zip(
    "GEN EXO LEV NUM DEU JOS JDG RUT 1SA 2SA 1KI 2KI 1CH 2CH EZR NEH EST JOB PSA PRO ECC SNG "
    "ISA JER LAM EZK DAN HOS JOL AMO OBA JON MIC NAM HAB ZEP HAG ZEC MAL MAT MRK LUK JHN ACT "
    "ROM 1CO 2CO GAL EPH PHP COL 1TH 2TH 1TI 2TI TIT PHM HEB JAS 1PE 2PE 1JN 2JN 3JN JUD REV".split(),
    "创 出 利 民 申 书 士 得 撒上 撒下 王上 王下 代上 代下 拉 尼 斯 伯 诗 箴 传 歌 赛 耶 哀 结 但 何 珥 摩 俄 拿 "
    "弥 鸿 哈 番 该 亚 玛 太 可 路 约 徒 罗 林前 林后 加 弗 腓 西 帖前 帖后 提前 提后 多 门 来 雅 彼前 彼后 "
    "约壹 约贰 约叁 犹 启".split()))

# Marks that close a sung phrase; they stay with the character before them.
PHRASE_END = "，。；：！？、"
# What fills the last verse when the passage ends before the tune.
FILLER = "哈利路亚"
FILLER_TAIL = {1: "颂", 2: "阿们", 3: "赞美主"}


class Tune:
    def __init__(self, name, time, tempo):
        self.name = name
        self.time = time
        self.tempo = tempo
        self.lines = []  # (shown text, notes)

    def notes(self):
        return [n for _, notes in self.lines for n in notes]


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
                    tune.lines.append(notation.parse_line(line))
                except ValueError as e:
                    raise SystemExit(f"{path}: {tune.name}: {e}")
    return tunes


class Hymn:
    FIELDS = ["page", "title", "tune", "key", "midi", "count", "passage"]

    def __init__(self, fields):
        for name, value in zip(self.FIELDS, fields):
            setattr(self, name, value)
        self.count = int(self.count)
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
    if not m or m.group(1) not in BOOK_NAMES:
        raise SystemExit(f"cannot read the reference {text!r}")
    first = int(m.group(3))
    return m.group(1), int(m.group(2)), first, int(m.group(4) or first)


def ref_label(ref):
    book, chapter, first, last = ref
    verses = str(first) if first == last else f"{first}-{last}"
    return f"{BOOK_NAMES[book]}{chapter}:{verses}"


def read_verses(path, wanted):
    """{(book, chapter, verse): text} of the books in `wanted`."""
    verses = {}
    root = ET.parse(path).getroot()
    for book in root.iter("book"):
        name = book.get("id")
        if name not in wanted:
            continue
        chapter = 0
        verse = None
        parts = []

        def close():
            if verse is not None:
                verses[(name, chapter, verse)] = "".join(parts)

        # The verse text is the text between <v/> and <ve/>, whatever
        # elements stand around it.
        for kind, elem in walk(book):
            if kind == "start" and elem.tag == "c":
                chapter = int(elem.get("id"))
            elif kind == "start" and elem.tag == "v":
                close()
                verse = int(elem.get("id"))
                parts = []
            elif kind == "start" and elem.tag == "ve":
                close()
                verse = None
            elif kind == "text" and verse is not None:
                parts.append(elem)
        close()
    return verses


def walk(elem):
    """The element tree in document order: ("start", element) and ("text", text)."""
    yield "start", elem
    if elem.text and elem.tag not in ("f", "x"):
        yield "text", elem.text
    for child in elem:
        yield from walk(child)
        if child.tail:
            yield "text", child.tail


def syllables(text):
    """The sung characters of a text, each with the phrase marks after it.
    A psalm's heading in brackets is not sung."""
    text = re.sub(r"[（(〔][^）)〕]*[）)〕]", "", text)
    out = []
    for ch in text:
        if ch in PHRASE_END:
            if out and out[-1][-1] not in PHRASE_END:
                out[-1] += ch
        elif "\u4e00" <= ch <= "\u9fff":
            out.append(ch)
    return out


def fit(words, per_line, verses):
    """The lyric lines: [verse][music line] texts, `verses` verses sung to
    lines of `per_line` notes. The passage is cut at the end of a phrase
    where it is too long and filled with hallelujahs where it is short."""
    total = sum(per_line) * verses
    if len(words) > total:
        cut = total
        while cut > 0 and words[cut - 1][-1] not in PHRASE_END:
            cut -= 1
        words = words[:cut or total]
    missing = total - len(words)
    if missing:
        if words and words[-1][-1] not in PHRASE_END:
            words[-1] += "，"
        pad = []
        for i in range(missing // len(FILLER)):
            pad += list(FILLER)
            pad[-1] += "，"
        pad += list(FILLER_TAIL.get(missing % len(FILLER), ""))
        pad[-1] = pad[-1].rstrip("，") + "！"
        words = words + pad
    lines = []
    at = 0
    for _ in range(verses):
        verse = []
        for n in per_line:
            verse.append("".join(words[at:at + n]))
            at += n
        lines.append(verse)
    return lines


def player_script(hymn):
    """The player of the page: through "playstr.js", or for M01.HTM the
    page's own older copy of playstr."""
    call = f'<script>document.write(playstr("{hymn.midi}",{hymn.count}));</script>\n'
    if hymn.page != "M01":
        return '<script src="playstr.js"></script>\n' + call
    return ("<script>\n"
            "// This page's own player: the hymn's file under \"midi/\", without asking\n"
            "// the component for the installation's path.\n"
            "var hymnPlayer = null;\n"
            "var hymnUrl = \"\";\n"
            "var hymnTimes = 1;\n"
            "function playstr(midiurl, itimes)\n"
            "{\n"
            "  hymnUrl = \"midi/\" + midiurl;\n"
            "  hymnTimes = itimes;\n"
            "  try {\n"
            "    hymnPlayer = new ActiveXObject(\"pendrik.hymnplayer\");\n"
            "    hymnPlayer.Play(hymnUrl, itimes);\n"
            "  } catch (e) {\n"
            "    hymnPlayer = null;\n"
            "  }\n"
            "  return \"\u3000<span id=Player style='display:inline-block;width:400px;height:64px'>\"\n"
            "    + \"<input type=button value='&#x25B6;' onclick='hymnPlay()'> \"\n"
            "    + \"<input type=button value='&#x25A0;' onclick='hymnStop()'> \"\n"
            "    + midiurl + \"</span>\";\n"
            "}\n"
            "function hymnPlay()\n"
            "{\n"
            "  if (hymnPlayer) hymnPlayer.Play(hymnUrl, hymnTimes);\n"
            "}\n"
            "function hymnStop()\n"
            "{\n"
            "  if (hymnPlayer) hymnPlayer.Stop();\n"
            "}\n"
            "</script>\n" + call)


# The page that sets the notation font with font elements.
FONT_ELEMENT_PAGE = "S300"


def page_html(hymn, tune, lyrics):
    title = html.escape(hymn.title, quote=False)
    if re.fullmatch(r"M\d{3}", hymn.page):
        # The first group writes its charset with doubled quotes.
        meta = '<meta http-equiv=""Content-Type"" content=""text/html; charset=gb2312"">'
    else:
        meta = '<meta http-equiv="Content-Type" content="text/html; charset=gb2312">'
    font_elements = hymn.page == FONT_ELEMENT_PAGE
    out = ["<html>", "<head>", meta, f"<title>{title}</title>"]
    if not font_elements:
        out.append("<style>i {font-style:normal; font-family:JianPu}</style>")
    out += ["</head>", "<body>", '<table width="100%">']
    heading = f'<font size=5 face="黑体">{title}</font>'
    if hymn.page == "M01":
        out.append(f"<tr><td>\u3000\u3000\u3000\u3000{heading}</td></tr>")
    else:
        out.append(f"<tr><td align=center>{heading}</td></tr>")
    refs = "，".join(ref_label(r) for r in hymn.refs)
    text = [f"<tr><td><b>{hymn.key} {tune.time} {refs}</b>\n" + player_script(hymn) + "<br>"]
    for i, (shown, _) in enumerate(tune.lines):
        line = f"<i>{shown}</i>"
        if font_elements:
            line = f'<font face="JianPu">{line}</font>'
        text.append(line + "<br>")
        for v, verse in enumerate(lyrics):
            text.append(f"{VERSE_MARKS[v]}{verse[i]}<br>")
    out.append("\n".join(text))
    out += ["</td></tr>", "</table>", "</body>", "</html>", ""]
    return "\n".join(out)


def generate(site):
    tunes = read_tunes(site.data("hymn_tunes.txt"))
    hymns = read_hymns(site.data("hymn_data.txt"))
    verses = read_verses(BIBLE, {r[0] for h in hymns for r in h.refs})

    site.demo_file("cfg/jianpu2.5.1.ttf", fonts.notation_font())
    site.demo_file("cfg/WINGDNG3.TTF", fonts.arrows_font())

    music = {}  # MIDI file (upper case) -> (tune, key) it was made from
    for hymn in hymns:
        tune = tunes.get(hymn.tune)
        if tune is None:
            raise SystemExit(f"{hymn.page}: no tune {hymn.tune}")
        if not 1 <= hymn.count <= len(VERSE_MARKS):
            raise SystemExit(f"{hymn.page}: play count {hymn.count}")
        text = ""
        for book, chapter, first, last in hymn.refs:
            for v in range(first, last + 1):
                if (book, chapter, v) not in verses:
                    raise SystemExit(f"{hymn.page}: no verse {book} {chapter}:{v}")
                text += verses[(book, chapter, v)]
        per_line = [notation.sung(notes) for _, notes in tune.lines]
        lyrics = fit(syllables(text), per_line, hymn.count)
        site.page(hymn.page + ".HTM", page_html(hymn, tune, lyrics), charset_check=False)

        # A page may play another hymn's file only when it shows that
        # hymn's music, so that what is shown is what plays.
        made = music.get(hymn.midi.upper())
        if made is None:
            music[hymn.midi.upper()] = (tune.name, hymn.key)
            data = midifile.melody(hymn.midi.upper(), tune.tempo, tune.notes(),
                                   notation.key_note(hymn.key))
            site.demo_file("midi/" + hymn.midi.upper(), data)
        elif made != (tune.name, hymn.key):
            raise SystemExit(f"{hymn.page}: {hymn.midi} holds other music")
