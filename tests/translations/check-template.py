#!/usr/bin/env python3
"""Fails when the committed template translations/brimwell.ts lacks a string that lupdate
finds in the sources now, and names each one ("context: source").

Usage: check-template.py <source folder> <lupdate>
lupdate writes into a temporary folder only; the source tree is left as it is."""

import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


def messages(ts_file):
    found = set()
    for context in ElementTree.parse(ts_file).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            found.add((name, message.findtext("source"), message.get("numerus") == "yes"))
    return found


def main():
    source, lupdate = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        current = os.path.join(folder, "brimwell.ts")
        run = subprocess.run(
            [os.path.join(source, "scripts", "lupdate-sources"), "-ts", current],
            env=dict(os.environ, LUPDATE=lupdate), capture_output=True, text=True)
        if run.returncode != 0 or not os.path.exists(current):
            sys.exit(f"lupdate failed ({run.returncode}): {run.stderr}")
        missing = messages(current) - messages(os.path.join(source, "translations", "brimwell.ts"))
    if missing:
        print("translations/brimwell.ts lacks these strings; run `make translations`:")
        for context, text, numerus in sorted(missing):
            print(f"  {context}: {text!r}" + (" (plural)" if numerus else ""))
        sys.exit(1)
    print("translations/brimwell.ts holds every source string")


if __name__ == "__main__":
    main()
