#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The package's copyright file: Debian's machine-readable format 1.0
(python3-debian parses it strictly), a Files stanza for the project's code,
the sample issue, each font and the Nuked emulator, and for every licence
named either its text or Debian's common-licenses reference.
Usage: check_copyright.py COPYRIGHT_FILE"""
import sys

from debian import copyright as dep5

# A file of each part and the licence its stanza must give.
EXPECTED = {
    "apps/magview.cpp": "GPL-3+",
    "examples/make_intro.cpp": "GPL-3+",
    "examples/issue1/res2/EDITOR.TXT": "CC-BY-SA-4.0",
    "examples/issue1/res2/fe_8x16.fnt": "OFL-1.1",
    "platform/builtin_font_8x16.cpp": "u-vga16",
    "src/nukedopl.c": "LGPL-2.1+",
}
# What each licence's text must contain: a phrase of the text itself, or the
# common-licenses file Debian keeps it in.
TEXT = {
    "GPL-3+": "/usr/share/common-licenses/GPL-3",
    "LGPL-2.1+": "/usr/share/common-licenses/LGPL-2.1",
    "CC-BY-SA-4.0": "Section 3 -- License Conditions.",
    "OFL-1.1": "TERMINATION",
    "u-vga16": "Permission is hereby granted, free of charge",
}


def main(path):
    with open(path, encoding="utf-8") as f:
        parsed = dep5.Copyright(f, strict=True)
    problems = []
    for file, licence in EXPECTED.items():
        stanza = parsed.find_files_paragraph(file)
        got = stanza.license.synopsis if stanza else None
        if got != licence:
            problems.append(f"{file}: licence {got}, not {licence}")
    texts = {p.license.synopsis: p.license.text for p in parsed.all_license_paragraphs()}
    for licence, phrase in TEXT.items():
        if phrase not in texts.get(licence, ""):
            problems.append(f"licence {licence}: no text with \"{phrase}\"")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
