"""What the check scripts share: the checkout they sit in, its command line,
and how they print what they find."""

import argparse
import os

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
