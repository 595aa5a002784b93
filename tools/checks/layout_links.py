#!/usr/bin/env python3
"""Checks the CMake link lines of src/ and service/ against the layers, and
every include there against the link lines.

The folder of a target's CMakeLists.txt gives its layer: src/app the program,
src/controls/* control libraries, src/widgets and src/windows the shared
widget libraries, a ui/ folder a window library, anything else under src/ and
service/ a core library.

- A window library links no window library of another subsystem; the shared
  ones (SHARED_WINDOW_LIBRARIES) aside, and those of the shell, which
  assembles the main window from the subsystems' tabs.
- A core library links neither Qt Widgets (nor a Qt module built on it) nor a
  window, widget or control library.
- A control library links only Qt and CONTROL_LINKS, so any program can load it.
- Nothing but src/shell and src/app links a shell library.
- The targets link no cycle.
- Folders kept APART: nothing in the first links a target of the second or
  includes a header of it, whatever the link lines say.
- A file includes only headers of its own target and of the targets that
  target links, directly or through their PUBLIC links: the link lines are the
  one statement of the layers, and no include runs from a lower layer up.

Prints one line per offence (file, line, rule) and exits 1 when there is one,
0 when there is none, 2 when it cannot check.
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # importing the shared helpers writes nothing into the tree
import layout_includes  # noqa: E402
from findings import parser_with_root, report  # noqa: E402

FOLDERS = ("src", "service")

# Window libraries that every subsystem's windows may link, and the folders
# whose windows may link one that only some share.
SHARED_WINDOW_LIBRARIES = {
    "velmora_platform_ui": "",
    "velmora_widgets": "",
    "velmora_windows": "",
    "velmora_input_ui": "",
    "velmora_strokes_ui": "",
    "velmora_chat_common_ui": "src/chat/",
}
# Besides Qt, what a control library may link: the store of its properties and
# the platform core for twips and colour numbers, both without widgets.
CONTROL_LINKS = ("velmora_propertybag", "velmora_platform")
SHELL_FOLDERS = ("src/shell", "src/app")
# (folder, folder it may not use, why): the chat server is a plain TCP server
# whose handler interfaces the classroom implements; it knows no classroom.
APART = (
    ("src/chat/server", "src/chat/classroom",
     "the chat server knows no classroom; the classroom implements the server's handler interfaces"),
)
QT_TARGET = re.compile(r"^Qt6?::")
# Qt modules that bring Qt Widgets with them.
QT_WIDGETS_TARGET = re.compile(r"^Qt6?::(\w*Widgets|PrintSupport)$")

VISIBILITY = {"PUBLIC": "PUBLIC", "PRIVATE": "PRIVATE", "INTERFACE": "INTERFACE",
              "LINK_PUBLIC": "PUBLIC", "LINK_PRIVATE": "PRIVATE", "LINK_INTERFACE_LIBRARIES": "INTERFACE"}
LINK_CONFIG_WORDS = ("debug", "optimized", "general")
LIBRARY_WORDS = ("STATIC", "SHARED", "MODULE", "OBJECT", "INTERFACE", "UNKNOWN", "EXCLUDE_FROM_ALL")
EXECUTABLE_WORDS = ("WIN32", "MACOSX_BUNDLE", "EXCLUDE_FROM_ALL")
SOURCE_WORDS = ("PRIVATE", "PUBLIC", "INTERFACE")

TOKEN = re.compile(r"""
    (?P<comment>\#\[(?P<ceq>=*)\[.*?\](?P=ceq)\]|\#[^\n]*)
  | (?P<bracket>\[(?P<beq>=*)\[.*?\](?P=beq)\])
  | (?P<quoted>"(?:\\.|[^"\\])*")
  | (?P<open>\()
  | (?P<close>\))
  | (?P<space>\s+)
  | (?P<word>(?:[^\s()#"\\]|\\.)+)
""", re.S | re.X)


def commands(text):
    """Every command call of a CMake file as (name in lower case, line, args),
    each argument as (text, line). Quotes and brackets are taken off; the
    parentheses of nested groups (if(NOT (A))) are left out."""
    found = []
    line = 1
    name, start, depth, args = None, 0, 0, []
    for m in TOKEN.finditer(text):
        kind, token = m.lastgroup, m.group(0)
        if kind == "bracket":
            token = token[token.index("[", 1) + 1:token.rindex("]", 0, len(token) - 1)]
        elif kind == "quoted":
            token = token[1:-1]
        if kind == "open":
            depth += 1
        elif kind == "close" and depth > 0:
            depth -= 1
            if depth == 0:
                found.append(((name or "").lower(), start, args))
                name, args = None, []
        elif kind in ("word", "quoted", "bracket"):
            if depth > 0:
                args.append((token, line))
            else:
                name, start = token, line
        line += m.group(0).count("\n")
    return found


class Target:
    def __init__(self, name, folder, cmake_file, line):
        self.name = name
        self.folder = folder  # below the checkout, with "/"
        self.cmake_file = cmake_file
        self.line = line
        self.sources = set()
        self.links = []  # (name, visibility, cmake file, line)


def layer_of(folder):
    """'app', 'control', 'shared', 'ui' or 'core' for a folder below the
    checkout; None outside the checked folders."""
    parts = folder.split("/")
    if parts[0] == "service":
        return "core"
    if parts[0] != "src" or len(parts) < 2:
        return None
    if parts[1] == "app":
        return "app"
    if parts[1] == "controls":
        return "control"
    if parts[1] in ("widgets", "windows"):
        return "shared"
    if "ui" in parts[2:]:
        return "ui"
    return "core"


def within(folder, tops):
    """Whether the folder is one of tops or below one."""
    return any(folder == top or folder.startswith(top + "/") for top in tops)


def subsystem_of(folder):
    """A ui/ folder's subsystem: the folder above its ui/."""
    parts = folder.split("/")
    return "/".join(parts[:parts.index("ui", 2)])


def source_path(root, folder, text):
    """A source argument as a path below root, or None when a variable other
    than the current folder is in it."""
    for var in ("${CMAKE_CURRENT_SOURCE_DIR}", "${CMAKE_CURRENT_LIST_DIR}"):
        text = text.replace(var, os.path.join(root, folder))
    if "$" in text:
        return None
    path = os.path.normpath(os.path.join(root, folder, text))
    rel = os.path.relpath(path, root)
    return None if rel.startswith("..") else rel.replace(os.sep, "/")


def read_targets(root, folders=FOLDERS):
    """The targets declared by the CMakeLists.txt files under the folders,
    by name."""
    targets = {}
    pending = []  # (command, target name, args, folder, file): applied once all are declared
    for top in folders:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            if "CMakeLists.txt" not in filenames:
                continue
            cmake_path = os.path.join(dirpath, "CMakeLists.txt")
            folder = os.path.relpath(dirpath, root).replace(os.sep, "/")
            shown = f"{folder}/CMakeLists.txt"
            with open(cmake_path, encoding="utf-8", errors="replace") as f:
                calls = commands(f.read())
            for name, line, args in calls:
                if not args:
                    continue
                words = [a for a, _ in args]
                if name in ("add_library", "add_executable"):
                    if len(words) > 1 and words[1] in ("ALIAS", "IMPORTED"):
                        continue
                    target = Target(words[0], folder, shown, line)
                    skip = LIBRARY_WORDS if name == "add_library" else EXECUTABLE_WORDS
                    target.sources.update(p for w in words[1:] if w not in skip
                                          for p in [source_path(root, folder, w)] if p)
                    targets[words[0]] = target
                elif name in ("target_link_libraries", "target_sources"):
                    pending.append((name, words[0], args[1:], folder, shown))
    for name, target_name, args, folder, shown in pending:
        target = targets.get(target_name)
        if target is None:
            continue
        if name == "target_sources":
            target.sources.update(p for w, _ in args if w not in SOURCE_WORDS
                                  for p in [source_path(root, folder, w)] if p)
            continue
        visibility = "PUBLIC"  # the plain signature passes its links on
        for word, line in args:
            if word in VISIBILITY:
                visibility = VISIBILITY[word]
            elif word not in LINK_CONFIG_WORDS and not word.startswith("$") and not word.startswith("-"):
                target.links.append((word, visibility, shown, line))
    return targets


def reach(targets, name):
    """The targets whose headers the target may include: those it links and,
    through them, everything they link PUBLIC or INTERFACE."""
    seen = set()
    stack = [link for link, _, _, _ in targets[name].links if link in targets]
    while stack:
        current = stack.pop()
        if current in seen:
            continue
        seen.add(current)
        stack.extend(link for link, visibility, _, _ in targets[current].links
                     if link in targets and visibility != "PRIVATE")
    return seen


def link_problems(targets):
    problems = []
    for target in sorted(targets.values(), key=lambda t: (t.cmake_file, t.line)):
        layer = layer_of(target.folder)
        if layer is None:
            continue
        for link, _, cmake_file, line in target.links:
            other = targets.get(link)
            other_layer = layer_of(other.folder) if other else None
            here = f"{target.name} links {link}"

            def offence(rule):
                problems.append((cmake_file, line, f"{here}: {rule}"))

            if (layer == "ui" and other_layer == "ui" and subsystem_of(other.folder) != subsystem_of(target.folder)
                    and not within(target.folder, SHELL_FOLDERS)):
                shared_in = SHARED_WINDOW_LIBRARIES.get(link)
                if shared_in is None or not target.folder.startswith(shared_in):
                    offence("a window library links another subsystem's window library; "
                           "open its windows through src/windows")
            if layer == "core":
                if QT_WIDGETS_TARGET.match(link):
                    offence("a core library links Qt Widgets; widgets belong in the subsystem's ui/ folder")
                elif other_layer in ("ui", "shared", "control", "app"):
                    offence("a core library links a window library; widgets belong in the subsystem's ui/ folder")
            if layer == "control" and not QT_TARGET.match(link) and link not in CONTROL_LINKS:
                offence(f"a control library links only Qt, {' and '.join(CONTROL_LINKS)}, "
                       "so any program can load it")
            if other and within(other.folder, SHELL_FOLDERS[:1]) and not within(target.folder, SHELL_FOLDERS):
                offence("only src/shell and src/app link the shell")
            if other:
                for why in apart_rules(target.folder, other.folder):
                    offence(why)
    return problems


def apart_rules(user, used):
    """Why a file or target in folder user may not use one in folder used
    (see APART); empty when it may."""
    return [f"{user_top} may not use {used_top}: {why}" for user_top, used_top, why in APART
            if within(user, (user_top,)) and within(used, (used_top,))]


def cycle_problems(targets):
    """One line per cycle of links among the targets, at the link that starts
    it from its first target by name."""
    problems = []
    reported = set()
    for start in sorted(targets):
        if start in reported:
            continue
        path = find_cycle(targets, start)
        if not path:
            continue
        reported.update(path)
        first = targets[start]
        cmake_file, line = next((f, n) for link, _, f, n in first.links if link == path[1])
        problems.append((cmake_file, line, f"the targets link a cycle: {' -> '.join(path)}"))
    return problems


def find_cycle(targets, start):
    """The shortest link path from start back to start, or None."""
    previous = {start: None}
    queue = [start]
    while queue:
        current = queue.pop(0)
        for link, _, _, _ in targets[current].links:
            if link == start:
                path = [start]
                while current is not None:
                    path.insert(1, current)
                    current = previous[current]
                return path[1:] + [start]
            if link in targets and link not in previous:
                previous[link] = current
                queue.append(link)
    return None


def owners_by_file(targets):
    owners = {}
    for target in targets.values():
        for path in target.sources:
            owners.setdefault(path, []).append(target.name)
    by_folder = {}
    for target in targets.values():
        by_folder.setdefault(target.folder, []).append(target.name)

    def owners_of(path):
        """The targets a file below the checkout belongs to: those that list
        it, else those of the nearest folder above it that declares any."""
        if path in owners:
            return owners[path]
        folder = os.path.dirname(path)
        while folder:
            if folder in by_folder:
                return by_folder[folder]
            folder = os.path.dirname(folder)
        return []

    return owners_of


def include_problems(root, targets, folders=FOLDERS):
    owners_of = owners_by_file(targets)
    src = os.path.join(root, "src")
    reaches = {}
    problems = []
    for top in folders:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for filename in sorted(filenames):
                if not filename.endswith(layout_includes.SOURCE_SUFFIXES):
                    continue
                path = os.path.relpath(os.path.join(dirpath, filename), root).replace(os.sep, "/")
                mine = owners_of(path)
                if not mine:
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    lines = list(f)
                for number, text in enumerate(lines, 1):
                    m = layout_includes.INCLUDE.match(text)
                    if not m:
                        continue
                    header = header_path(root, src, dirpath, m.group(2).strip(), m.group(1) == '"')
                    theirs = owners_of(header) if header else []
                    if not theirs:
                        continue
                    kept_apart = apart_rules(os.path.dirname(path), os.path.dirname(header))
                    if kept_apart:
                        problems.append((path, number, f'includes "{header}": {kept_apart[0]}'))
                        continue
                    for owner in mine:
                        if owner not in reaches:
                            reaches[owner] = reach(targets, owner) | {owner}
                        if not reaches[owner].intersection(theirs):
                            problems.append((path, number,
                                             f'includes "{header}" of {" or ".join(theirs)}, '
                                             f"which {owner} does not link"))
    return problems


def header_path(root, src, including_dir, name, quoted):
    """An include as a path below root: beside the including file, else from
    src/ as the layer check reads it; None when it names no file of ours."""
    if quoted:
        beside = os.path.relpath(os.path.normpath(os.path.join(including_dir, name)), root)
        if not beside.startswith("..") and os.path.isfile(os.path.join(root, beside)):
            return beside.replace(os.sep, "/")
    parts = layout_includes.resolve(src, src, name, quoted)
    return "/".join(["src"] + parts) if parts else None


def check(root):
    targets = read_targets(root)
    return link_problems(targets) + cycle_problems(targets) + include_problems(root, targets)


def main(argv):
    args = parser_with_root(__doc__).parse_args(argv)
    if not os.path.isfile(os.path.join(args.root, "src", "CMakeLists.txt")):
        print(f"layout_links: no src/CMakeLists.txt in {args.root}", file=sys.stderr)
        return 2
    return report(check(args.root))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
