"""The layout rules the content modules share: page heads, the inline marks
of the data files, the settings file and the encoding of the page set."""
import html
import re

CHARSET_META = '<meta http-equiv="Content-Type" content="text/html; charset=gb2312">'
STYLE_LINK = '<link rel="stylesheet" type="text/css" href="bible.css">'
PAGE_SCRIPT = '<script src="zvqpage.js"></script>'

# Two ideographic spaces open every paragraph of a study text.
INDENT = "\u3000\u3000"


def head(title, charset=True, css=True, script=True, extra=()):
    """The head of a page: its title, then the charset, style sheet and page
    script where the page has them, then any extra lines."""
    lines = ["<html>", "<head>", f"<title>{html.escape(title, quote=False)}</title>"]
    if charset:
        lines.append(CHARSET_META)
    if css:
        lines.append(STYLE_LINK)
    if script:
        lines.append(PAGE_SCRIPT)
    lines.extend(extra)
    lines.append("</head>")
    return "\n".join(lines) + "\n"


def inline(text):
    """Expands the inline marks of the data files: {name} is a person (u),
    【name】 a place (b). Divine names (\\name|), bracketed references and any
    HTML stand in the data as the page shows them."""
    text = re.sub(r"\{([^{}]+)\}", r"<u>\1</u>", text)
    return re.sub("\u3010([^\u3010\u3011]+)\u3011", r"<b>\1</b>", text)


def paragraph(text):
    return f"<p>{INDENT}{inline(text)}</p>"


def to_gbk(text, name, strict=True):
    """The page as the page set stores it: GBK with CR LF line ends. strict
    keeps the text inside GB2312, the charset the pages declare, which also
    keeps the markup bytes (backslash, bar, brackets) out of the characters."""
    text = text.replace("\r\n", "\n").replace("\n", "\r\n")
    try:
        if strict:
            text.encode("gb2312")
        return text.encode("gbk")
    except UnicodeEncodeError as e:
        raise SystemExit(f"{name}: {text[e.start:e.end]!r} is outside the page set's charset")


def read_settings(path):
    """The [config] values of the demo's bible.ini (UTF-8 in the repository)."""
    values = {}
    section = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if line.startswith("["):
                section = line.strip("[]")
            elif section == "config" and "=" in line:
                key, value = line.split("=", 1)
                values.setdefault(key, value)
    return values


def records(path, marker="== "):
    """Splits a data file into records: a line starting with marker opens
    one (its rest is the record's header); blank lines and lines starting
    with ";" are left out. Yields (header, lines)."""
    header, lines = None, []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith(marker):
                if header is not None:
                    yield header, lines
                header, lines = line[len(marker):].strip(), []
            elif line.strip() and not line.startswith(";"):
                if header is None:
                    raise SystemExit(f"{path}: text before the first record")
                lines.append(line.strip())
    if header is not None:
        yield header, lines


def table_rows(path):
    """The rows of a tab-separated data file, without comments and blank lines."""
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.strip() and not line.startswith("#"):
                yield line.split("\t")
