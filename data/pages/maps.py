"""The place-name index, the map and chart pages, and the pictures their
lists name.

A map page is an empty shell whose call of linkmap has the component build
its table of tiles from the picture list "TU"+NN of bible.ini. Every cell of
a list gets a picture here, drawn with ImageMagick: the cell's name and the
places of places.tsv that lie in it (charts: their lines of charts.txt).
The index pages MAPADDR03-MAPADDR13 list the places by the stroke count of
their first character, each with links to its cells."""
import os
import subprocess
from concurrent.futures import ThreadPoolExecutor

import bible
import layout
import strokes

STROKE_GROUPS = range(3, 14)
STROKE_TITLES = {3: "三画", 4: "四画", 5: "五画", 6: "六画", 7: "七画", 8: "八画", 9: "九画",
                 10: "十画", 11: "十一画", 12: "十二画", 13: "十三画以上"}

PAPER, INK, GRID = "#f4ead0", "#3b2f1e", "#b59f72"


def picture_list(site, number):
    """The entries (name, width, height) of the picture list TU+number."""
    entries = []
    for item in site.settings.get("TU" + number, "").split(";"):
        name, _, size = item.partition("=")
        width, _, height = size.partition(",")
        if name:
            entries.append((name, int(width), int(height)))
    return entries


def read_places(site):
    """(strokes, name, [cells]) in the order of places.tsv."""
    places = []
    text = bible.text()
    for count, name, cells in layout.table_rows(site.data("places.tsv")):
        if int(count) != strokes.total_strokes(name[0]):
            raise SystemExit(f"places.tsv: {name}: {name[0]} has {strokes.total_strokes(name[0])} strokes, not {count}")
        if not text.has_name(name):
            raise SystemExit(f"places.tsv: {name}: the Bible text has no such name")
        places.append((min(int(count), 13), name, cells.split()))
    return places


def map_page(title, key):
    return (layout.head(title, charset=False, css=False, script=False) + "<body>\n"
            + layout.PAGE_SCRIPT + f'\n<script>fso.linkmap("{key}");</script>\n</body>\n</html>\n')


def index_page(group, places):
    """One stroke group of the index: pairs of name and map references, two
    pairs a row; a name on several maps spans one row per reference."""
    def column(entries):
        rows = []
        for name, cells in entries:
            for i, cell in enumerate(cells):
                link = f'<a href="tu{cell[:2]}.htm#{cell}">{cell}</a>'
                rows.append((f"<b>{name}</b>", len(cells)) if i == 0 else (None, 0))
                rows[-1] = rows[-1] + (link,)
        return rows

    # The left half takes the first entries until it holds at least half of
    # the rows.
    total = sum(len(c) for _, c in places)
    split, rows_left = 0, 0
    while split < len(places) and rows_left * 2 < total:
        rows_left += len(places[split][1])
        split += 1
    left, right = column(places[:split]), column(places[split:])

    def cells(row, last):
        end = "td3" if last else "td1"
        if row is None:
            return f"<td class=td1>\u3000</td><td class={end}>\u3000</td>"
        name, span, link = row
        head = ""
        if name is not None:
            head = f"<td class=td1 rowspan={span}>{name}</td>" if span > 1 else f"<td class=td1>{name}</td>"
        return head + f"<td class={end}>{link}</td>"

    lines = [layout.head(STROKE_TITLES[group]).rstrip("\n"), '<body bgcolor="#FFFFCC">',
             '<table class=tb width="96%" align=center>',
             '<tr bgcolor="#fff8dd"><td class=td5>地名</td><td class=td5>图号</td>'
             '<td class=td5>地名</td><td class=td3>图号</td></tr>']
    for i in range(max(len(left), len(right))):
        # A padding row of the shorter half stands only where no rowspan of
        # that half covers it.
        l = left[i] if i < len(left) else None
        r = right[i] if i < len(right) else None
        lines.append("<tr>" + cells(l, False) + cells(r, True) + "</tr>")
    lines += ["</table>", "</body>", "</html>", ""]
    return "\n".join(lines)


def cjk_font():
    out = subprocess.run(["fc-match", "-f", "%{file}", "Noto Sans CJK SC:style=Regular"],
                         capture_output=True, text=True)
    return out.stdout.strip() if out.returncode == 0 and out.stdout.strip() else "DejaVu-Sans"


def draw(path, width, height, heading, lines, footer, font):
    """A picture: paper, a frame, the heading at the top left, the lines
    under it, each with a dot, and a small footer at the bottom."""
    cmd = ["convert", "-size", f"{width}x{height}", f"xc:{PAPER}",
           "-fill", "none", "-stroke", GRID, "-draw", f"rectangle 0,0 {width - 1},{height - 1}",
           "-stroke", "none", "-font", font, "-fill", INK, "-pointsize", "15",
           "-annotate", "+8+20", heading, "-pointsize", "13"]
    for i, line in enumerate(lines):
        y = 37 + i * 15
        cmd += ["-fill", "#8b2500", "-draw", f"circle 14,{y - 5} 17,{y - 5}",
                "-fill", INK, "-annotate", f"+24+{y}", line]
    cmd += ["-fill", GRID, "-pointsize", "10", "-annotate", f"+8+{height - 4}", footer]
    cmd += ["-quality", "90", path]
    subprocess.run(cmd, check=True)


def generate(site):
    maps = list(layout.table_rows(site.data("maps.tsv")))
    places = read_places(site)
    charts = {header: lines for header, lines in layout.records(site.data("charts.txt"))}
    for header, lines in charts.items():
        for line in lines:
            bible.check_study_text(f"charts.txt: {header}", line)
    font = cjk_font()

    jobs = []
    for number, title, key, caption in maps:
        site.page(f"TU{number}.HTM", map_page(title, key), charset_check=False)
        entries = picture_list(site, number)
        if not entries:
            raise SystemExit(f"bible.ini: no picture list TU{number}")
        for name, width, height in entries:
            if number in ("12", "13", "14", "15"):
                if name not in charts:
                    raise SystemExit(f"charts.txt: no lines for the picture {name}")
                lines = charts[name]
            else:
                lines = [n for _, n, cells in places if name in cells]
            path = os.path.join(site.demo_dir, "cfg", "pic", f"tu{name}.jpg")
            if number in ("12", "13", "14", "15"):
                jobs.append((path, width, height, f"{caption}  {name}", lines, ""))
            else:
                jobs.append((path, width, height, name, lines, f"图{int(number)} {caption}"))

    # Every cell the index names is a tile of its map's list.
    listed = {name for number, *_ in maps for name, _, _ in picture_list(site, number)}
    for _, name, cells in places:
        for cell in cells:
            if cell not in listed:
                raise SystemExit(f"places.tsv: {name}: {cell} is no tile of map {cell[:2]}")

    for group in STROKE_GROUPS:
        names = [(name, cells) for s, name, cells in places if s == group]
        site.page(f"MAPADDR{group:02d}.HTM", index_page(group, names))

    os.makedirs(os.path.join(site.demo_dir, "cfg", "pic"), exist_ok=True)
    with ThreadPoolExecutor(max_workers=4) as pool:
        for f in [pool.submit(draw, *job, font) for job in jobs]:
            f.result()
