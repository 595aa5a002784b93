"""What the check scripts share: the checkout they sit in, its command line,
and how they print what they find."""

import argparse
import os
import sys

CHECKOUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def parser_with_root(doc):
    """A command line with --root, the checkout to check (default: this one)."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--root", default=CHECKOUT, help="the checkout to check (default: this one)")
    return parser


def report(problems):
    """Prints each (path, line, message) as "path:line: message"; the exit
    code: 1 when there is one, 0 when there is none."""
    for path, line, message in problems:
        print(f"{path}:{line}: {message}")
    return 1 if problems else 0


def main_on_src(doc, name, check, argv):
    """The main of a check of the src/ folder of --root: check(root) gives
    the findings; exit 2 when root has no src/."""
    args = parser_with_root(doc).parse_args(argv)
    if not os.path.isdir(os.path.join(args.root, "src")):
        print(f"{name}: no src folder in {args.root}", file=sys.stderr)
        return 2
    return report(check(args.root))
