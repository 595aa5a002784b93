#!/usr/bin/env python3
"""Checks that every header opens with #pragma once: its first preprocessor
line, before any include or guard. Prints one line per header that does not
and exits 1 when there is one, 0 when there is none, 2 when it cannot check."""

import os
import re
import sys

sys.dont_write_bytecode = True  # importing the shared helpers writes nothing into the tree
from findings import main_on_src  # noqa: E402

HEADER_SUFFIXES = (".h", ".hh", ".hpp", ".h.in")
FOLDERS = ("src", "service", "tests", "bench", "tools")
DIRECTIVE = re.compile(r"^\s*#\s*(\w+)(.*)$")


def first_directive(path):
    """The first preprocessor line as (number, directive, rest), or None.
    Lines inside /* */ comments do not count."""
    in_comment = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            text = line
            if in_comment:
                end = text.find("*/")
                if end < 0:
                    continue
                text = text[end + 2:]
                in_comment = False
            stripped = text.lstrip()
            if stripped.startswith("/*") and "*/" not in stripped[2:]:
                in_comment = True
                continue
            m = DIRECTIVE.match(text)
            if m:
                return number, m.group(1), m.group(2).strip()
    return None


def check(root, folders=FOLDERS):
    """Every header under the folders of root that does not open with
    #pragma once, as (path below root, line, message)."""
    problems = []
    for folder in folders:
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for filename in sorted(filenames):
                if not filename.endswith(HEADER_SUFFIXES):
                    continue
                path = os.path.join(dirpath, filename)
                shown = os.path.relpath(path, root)
                found = first_directive(path)
                if found is None:
                    problems.append((shown, 1, "has no #pragma once"))
                    continue
                number, directive, rest = found
                if directive == "pragma" and rest == "once":
                    continue
                if directive == "ifndef":
                    problems.append((shown, number, "has an include guard; write #pragma once instead"))
                else:
                    problems.append((shown, number, f"opens with #{directive}, not #pragma once"))
    return problems


def main(argv):
    return main_on_src(__doc__, "pragma_once", check, argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
