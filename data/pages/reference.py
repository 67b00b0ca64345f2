"""The reference pages: the tables APPENDIX1-APPENDIX9 from appendices.txt
and the usage pages ONLINEHELP.HTM and SPECIALTY.HTM from help_pages.txt."""
import bible
import layout

# Text, link, visited link and active link colours of the tables that set them.
BODY_COLOURS = ' text="#000000" link="#0000ff" vlink="#800080" alink="#ff0000"'


def cell(text, last):
    """A table cell; "@40003 text" is a chapter link, an empty cell holds an
    ideographic space so that its border shows."""
    cls = "td3" if last else "td1"
    if text.startswith("@"):
        code, _, label = text[1:].partition(" ")
        if len(code) != 5 or not code.isdigit():
            raise SystemExit(f"appendices.txt: {text}: a chapter link needs a five-digit code")
        book = int(code[:2])
        if not 1 <= book <= len(bible.BOOK_IDS) or not bible.text().chapter_verses(bible.BOOK_IDS[book - 1], int(code[2:])):
            raise SystemExit(f"appendices.txt: {text}: the Bible text has no such chapter")
        text = f'<a href="{code}">{label}</a>'
    else:
        text = layout.inline(text) or "\u3000"
    return f"<td class={cls}>{text}</td>"


def appendix_page(name, options, lines):
    background = options[0]
    script = "noscript" not in options
    colours = BODY_COLOURS if "colours" in options else ""
    title = next((l[2:] for l in lines if l.startswith("# ")), None)
    if title is None:
        raise SystemExit(f"appendices.txt: {name}: no heading")
    width = max(len(l.split("\t")) for l in lines if not l.startswith(("#", ">")))
    out = [layout.head(title, script=script).rstrip("\n"), f'<body bgcolor="{background}"{colours}>']
    table_open = False

    def close():
        nonlocal table_open
        if table_open:
            out.append("</table>")
            table_open = False

    for line in lines:
        if line.startswith("# "):
            close()
            out.append(f"<h3>{line[2:]}</h3>")
        elif line.startswith("## "):
            close()
            out.append(f"<h4>{line[3:]}</h4>")
        elif line.startswith("> "):
            close()
            out.append(layout.paragraph(line[2:]))
        else:
            if not table_open:
                out.append('<table class=tb width="96%" align=center>')
                table_open = True
            header = line.startswith("! ")
            cells = (line[2:] if header else line).split("\t")
            cells += [""] * (width - len(cells))
            if header:
                row = "".join(f"<td class={'td3' if i == len(cells) - 1 else 'td5'}>{c}</td>"
                              for i, c in enumerate(cells))
                out.append(f'<tr bgcolor="#fff8dd">{row}</tr>')
            else:
                out.append("<tr>" + "".join(cell(c, i == len(cells) - 1) for i, c in enumerate(cells)) + "</tr>")
    close()
    out += ["</body>", "</html>", ""]
    return "\n".join(out)


def help_page(title, background, lines):
    out = [layout.head(title, css=False, script=False).rstrip("\n"), f'<body bgcolor="{background}">']
    for line in lines:
        mark, _, rest = line.partition(" ")
        if mark == "###":
            out.append(f"<h3>{rest}</h3>")
        elif mark == "####":
            out.append(f"<h4>{rest}</h4>")
        elif line.startswith("<img"):
            out.append(f"<p>{line}</p>")
        else:
            out.append(layout.paragraph(line))
    out += ["</body>", "</html>", ""]
    return "\n".join(out)


def generate(site):
    for header, lines in layout.records(site.data("appendices.txt")):
        name, *options = header.split(" ")
        for line in lines:
            # A table cell's reference stands beside a heading, not a claim.
            bible.check_study_text(f"appendices.txt: {name}", line, claims=line.startswith("> "))
        site.page(name, appendix_page(name, options, lines))
    for header, lines in layout.records(site.data("help_pages.txt")):
        name, title, background = header.split(" ")
        for line in lines:
            bible.check_study_text(f"help_pages.txt: {name}", line)
        site.page(name, help_page(title, background, lines))
