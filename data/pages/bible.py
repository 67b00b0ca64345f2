"""The demo's Bible text as the content modules check against it: the verses
of the USFX copy, the short book names the pages write, and the reading of
the references and names the pages carry.

The text is read once per run; every module that checks a name, a quotation
or a reference asks the same Text object."""
import os
import re
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
USFX = os.path.join(HERE, "..", "chi-cuv-simp.usfx.xml")

BOOK_IDS = ("GEN EXO LEV NUM DEU JOS JDG RUT 1SA 2SA 1KI 2KI 1CH 2CH EZR NEH EST JOB PSA PRO ECC SNG "
            "ISA JER LAM EZK DAN HOS JOL AMO OBA JON MIC NAM HAB ZEP HAG ZEC MAL MAT MRK LUK JHN ACT "
            "ROM 1CO 2CO GAL EPH PHP COL 1TH 2TH 1TI 2TI TIT PHM HEB JAS 1PE 2PE 1JN 2JN 3JN JUD REV").split()
SHORT_NAMES = ("创 出 利 民 申 书 士 得 撒上 撒下 王上 王下 代上 代下 拉 尼 斯 伯 诗 箴 传 歌 赛 耶 哀 结 但 何 珥 摩 俄 拿 "
               "弥 鸿 哈 番 该 亚 玛 太 可 路 约 徒 罗 林前 林后 加 弗 腓 西 帖前 帖后 提前 提后 多 门 来 雅 彼前 彼后 "
               "约壹 约贰 约叁 犹 启").split()
# Short names of the books, as references are written in the pages.
BOOK_NAMES = dict(zip(BOOK_IDS, SHORT_NAMES))
BOOK_BY_SHORT = dict(zip(SHORT_NAMES, BOOK_IDS))


def is_han(ch):
    return "\u4e00" <= ch <= "\u9fff" or "\u3400" <= ch <= "\u4dbf"


def han_only(text):
    """The text's Chinese characters alone: what remains when punctuation,
    spaces and marks are taken out."""
    return "".join(ch for ch in text if is_han(ch))


def _walk(elem):
    """The element tree in document order: ("start", element) and ("text", text).
    Footnotes and cross references are not part of the verse text."""
    yield "start", elem
    if elem.text and elem.tag not in ("f", "x"):
        yield "text", elem.text
    for child in elem:
        yield from _walk(child)
        if child.tail:
            yield "text", child.tail


class Text:
    """The verses {(book id, chapter, verse): text}, in the text's order."""

    def __init__(self, path=USFX):
        self.verses = {}
        root = ET.parse(path).getroot()
        for book in root.iter("book"):
            name = book.get("id")
            chapter = 0
            verse = None
            parts = []

            def close():
                if verse is not None:
                    self.verses[(name, chapter, verse)] = "".join(parts).strip()

            # The verse text is the text between <v/> and <ve/>, whatever
            # elements stand around it.
            for kind, elem in _walk(book):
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
        self._all = None

    def verse(self, book, chapter, number):
        return self.verses.get((book, chapter, number))

    def chapter_verses(self, book, chapter):
        return sorted(v for (b, c, v) in self.verses if b == book and c == chapter)

    def all_text(self):
        """Every verse joined, for finding names."""
        if self._all is None:
            self._all = "\n".join(self.verses.values())
        return self._all

    def has_name(self, name):
        return name in self.all_text()

    def passage(self, ref):
        """The verses of a reference (book, chapter, first, last) as a list of
        (verse key, text); a missing verse raises ValueError."""
        book, chapter, first, last = ref
        out = []
        for v in range(first, last + 1):
            text = self.verse(book, chapter, v)
            if text is None:
                raise ValueError(f"no verse {BOOK_NAMES.get(book, book)}{chapter}:{v}")
            out.append(((book, chapter, v), text))
        return out


# A reference as the pages write it: 诗42:1, 王上6:7, 路10:39-42, 士4:1-5:31,
# 创1-2章, 创6章.
PAGE_REF = re.compile(r"(?P<book>[\u4e00-\u9fff]{1,2}?)(?:(?P<c1>\d+):(?P<v1>\d+)(?:-(?:(?P<c2>\d+):)?(?P<v2>\d+))?"
                      r"|(?P<ch1>\d+)(?:-(?P<ch2>\d+))?章)")


def _read_page_ref(text):
    m = PAGE_REF.fullmatch(text)
    if not m or m.group("book") not in BOOK_BY_SHORT:
        raise ValueError(f"cannot read the reference [{text}]")
    return m


def check_page_ref(bible, text):
    """The passages [(book, chapter, first, last)] the reference [text]
    covers; raises ValueError unless every verse it names is in the Bible
    text and its ranges run forward."""
    m = _read_page_ref(text)
    book = BOOK_BY_SHORT[m.group("book")]
    if m.group("c1"):
        c1, v1 = int(m.group("c1")), int(m.group("v1"))
        c2 = int(m.group("c2") or c1)
        v2 = int(m.group("v2") or v1)
        if (c2, v2) < (c1, v1):
            raise ValueError(f"[{text}] runs backwards")
        for c, v in ((c1, v1), (c2, v2)):
            if bible.verse(book, c, v) is None:
                raise ValueError(f"[{text}]: no verse {m.group('book')}{c}:{v} in the text")
        if c1 == c2:
            return [(book, c1, v1, v2)]
        return ([(book, c1, v1, max(bible.chapter_verses(book, c1)))]
                + [(book, c, 1, max(bible.chapter_verses(book, c))) for c in range(c1 + 1, c2)]
                + [(book, c2, 1, v2)])
    ch1 = int(m.group("ch1"))
    ch2 = int(m.group("ch2") or ch1)
    if ch2 < ch1:
        raise ValueError(f"[{text}] runs backwards")
    for c in (ch1, ch2):
        if not bible.chapter_verses(book, c):
            raise ValueError(f"[{text}]: no chapter {m.group('book')}{c} in the text")
    return [(book, c, 1, max(bible.chapter_verses(book, c))) for c in range(ch1, ch2 + 1)]


_shared = None


def text():
    """The Bible text, read on first use."""
    global _shared
    if _shared is None:
        _shared = Text()
    return _shared


# Names as other translations and today's maps write them, with the spelling
# of this Bible text: a page writes a name as the text does, in its marks or
# anywhere else in its text.
OTHER_SPELLINGS = {
    "约旦": "约但", "大马士革": "大马色", "西奈": "西乃", "黎巴嫩": "利巴嫩", "撒马利亚": "撒玛利亚",
    "塞浦路斯": "居比路", "克里特": "革哩底", "底格里斯": "希底结", "幼发拉底": "伯拉", "死海": "盐海",
    "基底斯": "基低斯", "凯撒": "该撒", "马大拉": "抹大拉", "拉撒禄": "拉撒路", "雅法": "约帕",
    "马耳他": "米利大", "锡拉库萨": "叙拉古", "加利利湖": "加利利海", "太巴列": "提比哩亚",
    "米底亚": "玛代", "阿拉伯": "亚拉伯", "苏萨": "书珊", "帕特莫斯": "拔摩", "赛达": "西顿",
}

TAG = re.compile(r"<script.*?</script>|<style.*?</style>|<[^>]*>", re.S | re.I)


def check_page_names(name, page, bible=None):
    """Checks the text of one page of the page set (its markup left out) for
    names spelt otherwise than the Bible text spells them. Raises SystemExit
    naming the first."""
    bible = bible or text()
    words = TAG.sub(" ", page)
    for other, own in OTHER_SPELLINGS.items():
        if bible.has_name(other) or not bible.has_name(own):
            raise SystemExit(f"bible.py: the Bible text writes {other}, not only {own}")
        if other in words:
            raise SystemExit(f"{name}: {other} is written {own} in the Bible text")


# The marks of the data files' text: [reference], {person}, 【place】 and a
# quotation with the reference it cites right after it.
REF_MARK = re.compile(r"\[([^\[\]]+)\]")
PERSON_MARK = re.compile(r"\{([^{}]+)\}")
PLACE_MARK = re.compile("\u3010([^\u3010\u3011]+)\u3011")
QUOTED = re.compile("\u201c([^\u201c\u201d]+)\u201d\\[([^\\[\\]]+)\\]")
# A speaker named right before the words he said and their reference:
# {name}说：“...”[ref] (other words may stand between name and 说; a name
# after 对 or 向 is the one spoken to).
SPEAKER = re.compile("(?<![对向])\\{([^{}]+)\\}[^。；，{}\u201c]{0,6}?说[：:]\u201c[^\u201c\u201d]+\u201d\\[([^\\[\\]]+)\\]")


# The clause a reference closes: the words after the last mark or reference
# before it.
CLAUSE_BREAK = re.compile(r"[，。；：！？、\]]")


def cited_text(bible, ref):
    """The Chinese characters of the verses a reference cites."""
    return "".join(han_only(bible.verse(b, c, v) or "") for b, c, first, last in check_page_ref(bible, ref)
                   for v in range(first, last + 1))


def check_claim(bible, before, ref):
    """Raises ValueError unless the clause that reference [ref] closes (the
    words in `before` after their last mark) shares a word of two characters
    with the verses it cites: a clause that says what no cited verse says
    names the wrong verse."""
    clause = han_only(CLAUSE_BREAK.split(before)[-1])
    if len(clause) < 2:
        return
    cited = cited_text(bible, ref)
    if not any(clause[i:i + 2] in cited for i in range(len(clause) - 1)):
        raise ValueError(f"[{ref}] does not say “{CLAUSE_BREAK.split(before)[-1]}”")


def check_study_text(where, line, bible=None, claims=True):
    """Checks one line of a study or reference text against the Bible text:
    every bracketed reference names verses that are there, every person and
    place written with its mark is a name the text holds, every quotation
    followed by its reference is found in the verses cited, a speaker named
    before a cited saying is named in those verses, and (with `claims`, for
    prose) the clause each reference closes shares its words with the
    verses cited. Raises SystemExit naming the first fault."""
    bible = bible or text()
    try:
        for m in REF_MARK.finditer(line):
            check_page_ref(bible, m.group(1))
            if claims:
                check_claim(bible, line[:m.start()], m.group(1))
        for name in PERSON_MARK.findall(line) + PLACE_MARK.findall(line):
            if not bible.has_name(name):
                raise ValueError(f"the Bible text has no name {name}")
        for words, ref in QUOTED.findall(line):
            if han_only(words) not in cited_text(bible, ref):
                raise ValueError(f"“{words}” is not in [{ref}]")
        for name, ref in SPEAKER.findall(line):
            cited = "".join(bible.verse(b, c, v) or "" for b, c, first, last in check_page_ref(bible, ref)
                            for v in range(first, last + 1))
            if name not in cited:
                raise ValueError(f"{name} is not named in [{ref}], which the text credits to him")
    except ValueError as e:
        raise SystemExit(f"{where}: {e}")
