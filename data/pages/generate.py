#!/usr/bin/python3
"""Lays out the reader's page set and the demo files that belong to it.

The hand-written pages of shell/pages are copied as they are; the content
modules of this folder write the pages that follow one layout rule from the
records of their data files. Each module named in MODULES offers
generate(site) and writes through the site; a module that is not there is
skipped.

    generate.py --pages shell/pages --out build/pageset --demo build/demo \
                --settings data/bible.ini
"""
import argparse
import importlib
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import bible  # noqa: E402
import layout  # noqa: E402

# The content modules, in the order they run.
MODULES = ["study", "reference", "maps", "hymns"]


class Site:
    """Where the modules write: the page set folder and the demo tree."""

    def __init__(self, pages_dir, out_dir, demo_dir, settings_path):
        self.pages_dir = pages_dir
        self.out_dir = out_dir
        self.demo_dir = demo_dir
        self.settings = layout.read_settings(settings_path)
        self.hand_written = {n.upper() for n in os.listdir(pages_dir)}
        self.written = set()

    def data(self, name):
        """The path of a data file of this folder."""
        return os.path.join(HERE, name)

    def page(self, name, html, charset_check=True):
        """Writes one page (text, written GBK with CR LF) under its resource name."""
        self.resource(name, layout.to_gbk(html, name, strict=charset_check))

    def resource(self, name, data):
        """Writes one resource of the page set as it is."""
        name = name.upper()
        if name in self.hand_written:
            raise SystemExit(f"{name}: written by hand in {self.pages_dir} and generated")
        if name in self.written:
            raise SystemExit(f"{name}: generated twice")
        self.written.add(name)
        with open(os.path.join(self.out_dir, name), "wb") as f:
            f.write(data)

    def demo_file(self, relative, data):
        """Writes one file of the demo installation (relative to its root)."""
        path = os.path.join(self.demo_dir, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pages", required=True, help="the hand-written pages")
    parser.add_argument("--out", required=True, help="the page set folder to fill")
    parser.add_argument("--demo", required=True, help="the demo installation's root")
    parser.add_argument("--settings", required=True, help="the demo's bible.ini (UTF-8)")
    args = parser.parse_args()

    # Start from an empty page set so that no page outlives its record.
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    for name in sorted(os.listdir(args.pages)):
        shutil.copyfile(os.path.join(args.pages, name), os.path.join(args.out, name.upper()))

    site = Site(args.pages, args.out, args.demo, args.settings)
    for name in MODULES:
        if not os.path.exists(os.path.join(HERE, name + ".py")):
            continue
        importlib.import_module(name).generate(site)

    # Every page, written by hand or laid out here, spells the names as the
    # Bible text does.
    for name in sorted(os.listdir(args.out)):
        if name.endswith(".HTM"):
            with open(os.path.join(args.out, name), "rb") as f:
                bible.check_page_names(name, f.read().decode("gbk"))


if __name__ == "__main__":
    main()
