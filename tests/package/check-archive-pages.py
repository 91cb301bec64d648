#!/usr/bin/env python3
"""check-archive-pages.py FOLDER: every HTML page of an unpacked archive sends its reader only to
files the archive holds: each link and picture leads to one of them, and each path that a page
names in code (`Vorlam/VorlamDlg.cpp`, `./run`, `scripts/experiments.sh`) is one of them. And
each page's title, which a browser shows in its tab, is its first heading, whole.

A path in code is a word with a slash that is neither absolute nor a command's option
(`/affinity`, `C:\\windows`), or a word that names a source or script file.
"""
import html
import os
import re
import sys
import urllib.parse

SOURCE_FILE = re.compile(r"\.(cpp|h|c|rc|sh|py|cmake|ps1|bat)$")


def named_paths(page):
    for code in re.findall(r"<code[^>]*>(.*?)</code>", page, re.S):
        for word in html.unescape(re.sub(r"<[^>]*>", "", code)).split():
            word = word.strip("\"'`(),;")
            if "://" in word or word.startswith(("/", "-", "\\")) or re.match(r"[A-Za-z]:\\", word):
                continue
            if ("/" in word and not word.endswith("/") and re.match(r"[\w.]", word)) or SOURCE_FILE.search(word):
                yield word


def main(folder):
    bad = 0
    pages = 0
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            if not name.endswith(".html"):
                continue
            pages += 1
            path = os.path.join(root, name)
            page = open(path, encoding="utf-8").read()
            shown = os.path.relpath(path, folder)
            for target in re.findall(r'(?:href|src)="([^"#:]+)', page):
                if not os.path.exists(os.path.join(root, urllib.parse.unquote(target))):
                    print(f"broken link in {shown}: {target}", file=sys.stderr)
                    bad += 1
            title = re.search(r"<title>(.*?)</title>", page, re.S)
            heading = re.search(r"<h1>(.*?)</h1>", page, re.S)
            if heading and (not title or html.unescape(title.group(1)) != html.unescape(re.sub(r"<[^>]*>", "", heading.group(1)))):
                print(f"{shown}: its title {title.group(1) if title else None!r} is not its first heading", file=sys.stderr)
                bad += 1
            for word in sorted(set(named_paths(page))):
                if not any(os.path.exists(os.path.join(base, word)) for base in (root, folder)):
                    print(f"{shown} names {word}, which the archive does not hold", file=sys.stderr)
                    bad += 1
    if not pages:
        print(f"no pages in {folder}", file=sys.stderr)
        return 1
    print(f"{os.path.basename(os.path.normpath(folder))}: {pages} pages, every link and path inside it, each title whole"
          if not bad else f"{bad} faults in the pages of {folder}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
