"""Small source trees on disk for the tests of the check scripts."""

import os


def write_tree(root, files):
    """Writes files ({path below root: text}) under root, making folders."""
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
