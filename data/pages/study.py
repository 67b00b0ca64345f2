"""The study pages: the chapters of the booklet 建殿木料 and the other study
texts of the daily-study tree, from the records of study_pages.txt.

A record opens with "== NAME.HTM" for a booklet chapter (titled 建殿木料),
or "== NAME.HTM title boxed" for a study text that stands in a centred
one-cell table. Its lines: "# " an h1, "### " an h3, "#### " an h4,
"##### " an h5, anything else a paragraph."""
import bible
import layout

BOOKLET_TITLE = "建殿木料"
HEADINGS = {"#": "h1", "###": "h3", "####": "h4", "#####": "h5"}

# The notation examples of the hymn notes are drawn in the notation face,
# and the page carries the hymn tune as its background sound.
PSALM_NOTES_EXTRA = ["<style>i {font-style:normal; font-family:JianPu; font-weight:normal}</style>"]
PSALM_NOTES_SOUND = '<bgsound src="cfg/0102.mid" loop=5>'

# The chapters of the keyed text "revoree" that REVORVI.HTM opens.
REVELATION_CHAPTERS = ["十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十", "廿一", "廿二"]


def body_lines(lines):
    out = []
    for line in lines:
        mark, _, rest = line.partition(" ")
        if mark in HEADINGS and rest:
            tag = HEADINGS[mark]
            out.append(f"<{tag}>{layout.inline(rest)}</{tag}>")
        else:
            out.append(layout.paragraph(line))
    return out


def booklet_page(lines):
    return layout.head(BOOKLET_TITLE) + "<body>\n" + "\n".join(body_lines(lines)) + "\n</body>\n</html>\n"


def boxed_page(name, title, lines):
    extra = PSALM_NOTES_EXTRA if name == "DELVEPSMINTRO.HTM" else ()
    parts = [layout.head(title, extra=extra), "<body>"]
    if name == "DELVEPSMINTRO.HTM":
        parts.append(PSALM_NOTES_SOUND)
    parts += ['<table width="98%" align=center class=tb>', "<tr><td class=td8>"]
    parts += body_lines(lines)
    parts += ["</td></tr>", "</table>", "</body>", "</html>", ""]
    return "\n".join(parts)


def revelation_page():
    links = "".join(f'<a href="revoree#r{n}">第{word}章</a>\u3000'
                    for n, word in zip(range(11, 23), REVELATION_CHAPTERS))
    return (layout.head("启示录·Orvith倒嚼") + "<body>\n"
            '<table width="98%" align=center>\n<tr><td class=td8>\n<h3>启示录</h3>\n'
            + links + "\n</td></tr>\n</table>\n</body>\n</html>\n")


def generate(site):
    for header, lines in layout.records(site.data("study_pages.txt")):
        fields = header.split(" ")  # titles keep their ideographic spaces
        name = fields[0].upper()
        for line in lines:
            bible.check_study_text(f"study_pages.txt: {name}", line)
        if len(fields) == 1:
            site.page(name, booklet_page(lines))
        elif fields[-1] == "boxed":
            site.page(name, boxed_page(name, " ".join(fields[1:-1]), lines))
        else:
            raise SystemExit(f"study_pages.txt: {header}: unknown layout")
    # The title's middle dot is GBK's, as the tree shows it.
    site.page("REVORVI.HTM", revelation_page(), charset_check=False)
