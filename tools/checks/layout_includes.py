#!/usr/bin/env python3
"""Checks that the includes under src/ follow the layers.

- A file in a core folder (src/<subsystem> or src/chat/<name> outside its ui/
  subfolder, src/platform outside src/platform/ui) includes no widget header:
  no header of Qt Widgets (<QWidget>, <QtWidgets/QLabel>, ...) and none of our
  widget folders (a ui/ subfolder, src/widgets, src/windows).
- Nothing under src/ but src/shell and src/app includes a shell header.
- Nothing under src/ but src/app finds a window by its type: no dynamic_cast
  or qobject_cast names a window class as its target. A window class is a
  class declared in a header of src/windows (the window interfaces, namespace
  windows), platform::Window, or a class of src/ that derives from one of
  these, directly or through others (judged by the class names of the
  declarations). A window reads what it shares with others from the
  program's state (AppContext::state) and opens another through src/windows.

src/app, src/widgets, src/windows and src/controls/* are widget folders by
nature and may include Widgets headers. Prints one line per offending include
and exits 1 when there is one, 0 when there is none, 2 when it cannot check.
"""

import argparse
import glob
import os
import re
import sys

sys.dont_write_bytecode = True  # importing the shared helpers writes nothing into the tree
from findings import CHECKOUT, report  # noqa: E402

SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".h.in")
WIDGET_FOLDERS = ("app", "widgets", "windows", "controls")  # may include Widgets headers
WIDGET_HEADER_FOLDERS = ("widgets", "windows")  # our own widget libraries
SHELL_INCLUDERS = ("shell", "app")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
CAST_FINDERS = ("app",)  # may find a window by its type
# A class declaration with its bases (the bases up to the opening brace).
CLASS = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::([^{;]*))?\{")
CAST = re.compile(r"\b(?:dynamic_cast|qobject_cast)\s*<\s*(?:const\s+)?([\w:]+)")


def find_qt_widgets_dir():
    """The folder of the Qt Widgets headers on this machine, or None."""
    candidates = sorted(glob.glob("/usr/include/*/qt6/QtWidgets")) + ["/usr/include/qt6/QtWidgets"]
    for c in candidates:
        if os.path.isfile(os.path.join(c, "QWidget")):
            return c
    return None


def widget_header_names(widgets_dir):
    """The header names only Qt Widgets has. Names that Qt Core or Qt Gui also
    have (forwarding headers such as qaction.h) are not widget headers."""
    names = set(os.listdir(widgets_dir))
    parent = os.path.dirname(os.path.normpath(widgets_dir))
    for other in ("QtCore", "QtGui"):
        other_dir = os.path.join(parent, other)
        if os.path.isdir(other_dir):
            names -= set(os.listdir(other_dir))
    return names


def layer_of(parts):
    """parts: the path below src/, split. 'widget' for a widget folder, 'ui'
    for a ui/ subfolder, 'core' otherwise."""
    if parts[0] in WIDGET_FOLDERS:
        return "widget"
    if "ui" in parts[1:-1]:
        return "ui"
    return "core"


def is_widget_header(parts):
    return parts[0] in WIDGET_HEADER_FOLDERS or "ui" in parts[1:-1]


def resolve(src, including_dir, name, quoted):
    """The include as a path below src/ (split), or None when it names no
    file of ours. Quoted includes are looked up beside the including file
    first; every include is looked up from src/, the project's include root."""
    candidates = []
    if quoted:
        candidates.append(os.path.join(including_dir, name))
    candidates.append(os.path.join(src, name))
    for c in candidates:
        if os.path.isfile(c):
            rel = os.path.relpath(os.path.normpath(c), src)
            if rel.startswith(".."):
                return None
            return rel.split(os.sep)
    # Not in the tree (a generated header): judge by the path as written.
    rel = os.path.normpath(name)
    if quoted and not rel.startswith("..") and not os.path.isabs(rel):
        return rel.split(os.sep)
    return None


def is_qt_widgets_include(name, widget_names):
    if "/" in name:
        module, base = name.split("/", 1)
        return module == "QtWidgets" and base in widget_names
    return name in widget_names


def short_name(name):
    """A class name without its namespace or template arguments."""
    return name.split("<")[0].strip().split("::")[-1]


def source_files(src):
    """Every C++ file under src, in path order, as (path, parts below src)."""
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        for filename in sorted(filenames):
            if filename.endswith(SOURCE_SUFFIXES):
                path = os.path.join(dirpath, filename)
                yield path, os.path.relpath(path, src).split(os.sep)


def window_classes(src):
    """The short names of the window classes declared under src: those of
    src/windows, "Window" (platform::Window) and whatever derives from them."""
    windows = {"Window"}
    bases = {}
    for path, parts in source_files(src):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in CLASS.finditer(text):
            name = m.group(1)
            if parts[0] == "windows" and path.endswith(".h"):
                windows.add(name)
            for base in (m.group(2) or "").split(","):
                words = base.split()
                if words:
                    bases.setdefault(name, set()).add(short_name(words[-1]))
    grown = True
    while grown:
        grown = False
        for name, of in bases.items():
            if name not in windows and of & windows:
                windows.add(name)
                grown = True
    return windows


def check(src, widget_names):
    """Every offending include under src as (path below src's parent, line,
    message), in path order."""
    problems = []
    top = os.path.dirname(os.path.normpath(src))
    windows = window_classes(src)
    for path, parts in source_files(src):
        dirpath = os.path.dirname(path)
        if len(parts) < 2:
            continue
        layer = layer_of(parts)
        shown = os.path.relpath(path, top)
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                if parts[0] not in CAST_FINDERS:
                    for cast in CAST.finditer(line.split("//")[0]):
                        if short_name(cast.group(1)) in windows:
                            problems.append((shown, number,
                                             f'finds the window "{cast.group(1)}" by its type; a window reads '
                                             "shared state from AppContext::state, only src/app may cast to a window"))
                m = INCLUDE.match(line)
                if not m:
                    continue
                quoted, name = m.group(1) == '"', m.group(2).strip()
                target = resolve(src, dirpath, name, quoted)
                if layer == "core":
                    if not quoted and is_qt_widgets_include(name, widget_names):
                        problems.append((shown, number,
                                         f"a core file includes the Qt Widgets header <{name}>; "
                                         "widgets belong in the subsystem's ui/ folder"))
                    elif target and is_widget_header(target):
                        problems.append((shown, number,
                                         f'a core file includes the widget header "{"/".join(target)}"'))
                if target and target[0] == "shell" and parts[0] not in SHELL_INCLUDERS:
                    problems.append((shown, number,
                                     f'includes the shell header "{"/".join(target)}"; '
                                     "only src/shell and src/app may"))
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", default=os.path.join(CHECKOUT, "src"),
                        help="the source folder to check (default: this checkout's src/)")
    parser.add_argument("--qt-widgets-dir", default=None,
                        help="the folder of the Qt Widgets headers (default: found under /usr/include)")
    args = parser.parse_args(argv)

    if not os.path.isdir(args.src):
        print(f"layout_includes: no source folder {args.src}", file=sys.stderr)
        return 2
    widgets_dir = args.qt_widgets_dir or find_qt_widgets_dir()
    # Without the real list every Widgets include would pass unseen.
    if not widgets_dir or not os.path.isfile(os.path.join(widgets_dir, "QWidget")):
        print(f"layout_includes: no Qt Widgets headers in {widgets_dir or '/usr/include'} "
              "(Debian package qt6-base-dev); give --qt-widgets-dir", file=sys.stderr)
        return 2

    return report(check(args.src, widget_header_names(widgets_dir)))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
