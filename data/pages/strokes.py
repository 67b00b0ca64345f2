"""Stroke counts of Chinese characters from the Unicode Han database
(kTotalStrokes of Debian's unicode-data), for the place-name index's
stroke groups."""
import bz2
import os

UNIHAN = "/usr/share/unicode/Unihan_IRGSources.txt.bz2"

_counts = None


def total_strokes(ch):
    """The character's total stroke count; where the database gives two (the
    first for the simplified form as written in mainland China), the first."""
    global _counts
    if _counts is None:
        if not os.path.exists(UNIHAN):
            raise SystemExit(f"{UNIHAN} is missing: install the package unicode-data")
        _counts = {}
        with bz2.open(UNIHAN, "rt", encoding="utf-8") as f:
            for line in f:
                if "\tkTotalStrokes\t" in line:
                    code, _, value = line.rstrip("\n").split("\t")
                    _counts[chr(int(code[2:], 16))] = int(value.split()[0])
    if ch not in _counts:
        raise SystemExit(f"{ch!r}: no stroke count in {UNIHAN}")
    return _counts[ch]
