#!/usr/bin/env python3
"""Fails when a QML property that people read is bound to a string literal not marked for
translation, and names each one ("file:line: property: literal").

The properties: text, placeholderText, title, ToolTip.text, Accessible.name and
Accessible.description. A literal passes inside qsTr(...), qsTranslate(...) or
qsTrId(...); a literal without a letter in it (once its escapes are read: "", " · ",
"\\u2715") is a symbol or a separator, the same in every language, and passes too.

Usage: check-qml-strings.py <folder of .qml files>"""

import pathlib
import re
import sys

PROPERTY = re.compile(
    r"^\s*(text|placeholderText|title|ToolTip\.text|Accessible\.name|Accessible\.description)"
    r"\s*:\s*(.*)$")
LITERAL = re.compile(r'"(?:[^"\\]|\\.)*"|\'(?:[^\'\\]|\\.)*\'')
MARKED = re.compile(r"\b(qsTr|qsTranslate|qsTrId)\s*\(\s*$")


def has_letter(literal):
    text = re.sub(r"\\u([0-9a-fA-F]{4})", lambda escape: chr(int(escape.group(1), 16)),
                  literal[1:-1])
    text = re.sub(r"\\.", "", text)
    return any(character.isalpha() for character in text)


def unmarked(expression):
    """The literals of `expression` (one line) that are neither marked nor letter-free."""
    found = []
    for match in LITERAL.finditer(expression):
        before = expression[:match.start()]
        marked = MARKED.search(before) or re.search(
            r"\bqsTranslate\s*\(\s*(\"[^\"]*\"|'[^']*')\s*,\s*$", before)
        if not marked and has_letter(match.group(0)):
            found.append(match.group(0))
    return found


def main():
    failures = []
    for path in sorted(pathlib.Path(sys.argv[1]).glob("*.qml")):
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if line.lstrip().startswith("//"):
                continue
            match = PROPERTY.match(line)
            if match:
                for literal in unmarked(match.group(2)):
                    failures.append(f"{path.name}:{number}: {match.group(1)}: {literal}")
    if failures:
        print("Texts not marked with qsTr():")
        print("\n".join(failures))
        sys.exit(1)
    print("every literal text is marked for translation")


if __name__ == "__main__":
    main()
