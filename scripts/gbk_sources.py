#!/usr/bin/env python3
"""Copies the sources the fuzz harnesses need into a folder, with every
narrow string and character literal that holds non-ASCII text rewritten as
octal escapes of its GBK bytes. g++ makes these bytes itself
(-fexec-charset=GBK); clang, which libFuzzer needs, has no GBK execution
character set, so it builds this copy and gets the same bytes.

    gbk_sources.py SOURCE_ROOT DEST

Only files that changed are written again, so rebuilds stay small."""
import os
import re
import sys

FOLDERS = ["cmake", "common", "platform", "component", "setup", "shell", "tests/fuzz"]
FILES = ["CMakeLists.txt"]
CONVERTED = (".cpp", ".h", ".cc", ".hpp")


def escape(text):
    """Octal escapes of the GBK bytes of non-ASCII characters; the rest as is."""
    out = []
    for ch in text:
        if ord(ch) < 0x80:
            out.append(ch)
        else:
            out.extend("\\%03o" % b for b in ch.encode("gbk"))
    return "".join(out)


def raw_to_plain(body):
    """The text of a raw literal as the body of an ordinary literal."""
    out = []
    for ch in body:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "\r":
            out.append("\\r")
        else:
            out.append(ch)
    return escape("".join(out))


def convert(src):
    out = []
    i, n = 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            j = src.find("\n", i)
            j = n if j < 0 else j
            out.append(src[i:j])
            i = j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(src[i:j])
            i = j
        elif c in "\"'":
            last = out[-1] if out else ""
            word = re.search(r"[A-Za-z0-9_]*$", last).group(0)
            if c == "'" and word[:1].isdigit():
                # A digit separator (1'000), not a literal.
                out.append(c)
                i += 1
                continue
            encoded = word in ("u8", "u", "U", "L", "u8R", "uR", "UR", "LR")
            if c == '"' and word.endswith("R") and word in ("R", "u8R", "uR", "UR", "LR"):
                close = src.find("(", i)
                delim = src[i + 1:close]
                end = src.find(")" + delim + '"', close)
                body = src[close + 1:end]
                j = end + len(delim) + 2
                if encoded or all(ord(ch) < 0x80 for ch in body):
                    out.append(src[i:j])
                else:
                    out[-1] = last[:-1]  # the R goes: an ordinary literal follows
                    out.append('"' + raw_to_plain(body) + '"')
                i = j
                continue
            j = i + 1
            while j < n and src[j] != c:
                j += 2 if src[j] == "\\" else 1
            literal = src[i:j + 1]
            out.append(literal if encoded else escape(literal))
            i = j + 1
        else:
            j = i
            while j < n and src[j] not in "\"'/":
                j += 1
            if j == i:
                j = i + 1
            out.append(src[i:j])
            i = j
    return "".join(out)


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    source, dest = sys.argv[1], sys.argv[2]
    paths = list(FILES)
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(source, folder)):
            for name in files:
                paths.append(os.path.relpath(os.path.join(base, name), source))
    for rel in paths:
        with open(os.path.join(source, rel), "rb") as f:
            data = f.read()
        if rel.endswith(CONVERTED):
            data = convert(data.decode("utf-8")).encode("utf-8")
        write_if_changed(os.path.join(dest, rel), data)


if __name__ == "__main__":
    main()
