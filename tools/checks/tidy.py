#!/usr/bin/env python3
"""Runs clang-tidy with the checkout's .clang-tidy on every file of the
program's own sources that the build compiles (src/ and service/, but not the
generated tables of src/tables), and fails on any warning or error it reports,
in those files or in the headers they include. Tests and benchmarks are left
out: the naming rule alone took more than half as long there as all the
checks on the program's sources, and finds nothing there.

The files come from the build's compile_commands.json, and from the fuzz
targets' own build when there is one; each is checked once, the likely
slowest first so that no long file starts last. Prints each finding once and
exits 1 when there is one, 0 when there is none, 2 when it cannot check, 77 (a
skip under CTest) when clang-tidy is not installed.

A unit (a file with its compile command) that clang-tidy once found clean is
not checked again while nothing its findings depend on has changed: the record
(tools/checks/tidy-clean.txt) holds one key for each such unit, a hash of its
whole translation unit (the bytes of every file the preprocessor reads for
it, Qt's and the system's headers too), its compile command, the configuration clang-tidy applies to it and
clang-tidy's version, with the checkout's and the build's folders taken out so
that a clone elsewhere finds the same keys. The check only reads the record;
--update brings it up to date (it checks what the record lacks and writes the
keys of every unit found clean), and --all checks every unit whatever it holds.
A record that is missing or cannot be read checks every unit.
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # importing the shared helpers writes nothing into the tree
from findings import parser_with_root  # noqa: E402

FOLDERS = ("src", "service")
GENERATED = (os.path.join("src", "tables"),)
FUZZ_DATABASE = os.path.join("tests", "fuzz", "targets", "compile_commands.json")
RECORD = os.path.join("tools", "checks", "tidy-clean.txt")
FINDING = re.compile(r"^(?P<place>[^\s:][^:]*:\d+:\d+): (?P<kind>warning|error): ")
QT_MODULE = re.compile(r"/Qt\w+(?=\s|$)")
ENTRY = re.compile(r"[0-9a-f]{64}")
SKIP = 77

# How a unit is checked: a key made under other arguments says nothing.
TIDY_ARGUMENTS = ("--quiet", "-p")
# Changed whenever what a key covers changes, so that older keys no longer match.
KEY_FORMAT = "velmora tidy key 1"
LAUNCHERS = ("ccache", "sccache", "distcc")
SCANNER = "clang-scan-deps"
# Arguments of a compile command that say where output goes, not what is read:
# the scanner is given its own. Each with the number of arguments it takes.
OUTPUT_FLAGS = {"-o": 1, "-MD": 0, "-MMD": 0, "-M": 0, "-MM": 0, "-MP": 0, "-MF": 1, "-MT": 1, "-MQ": 1}
RECORD_HEADER = ("# Keys of the units clang-tidy found clean (tools/checks/tidy.py); "
                 "bring it up to date with tools/checks/tidy.py --update, see docs/ARCHITECTURE.md.\n")


class Unit:
    """One file as its compile database has it: the database's folder, the
    folder its commands run in and each command as a list of arguments (a
    file compiled twice by one build is checked under both)."""

    def __init__(self, database_dir, directory, commands):
        self.database_dir = database_dir
        self.directory = directory
        self.commands = commands


def ours(rel):
    """Whether a path below the checkout is one of the sources checked:
    generated ones, in the build tree or src/tables, are not."""
    return rel.split(os.sep)[0] in FOLDERS and not any(rel.startswith(g + os.sep) for g in GENERATED)


def sources(root, build):
    """Our files that the build compiles, as {file: Unit}, in path order; a
    file that both builds compile is checked as the main build has it."""
    found = {}
    for database in (os.path.join(build, "compile_commands.json"), os.path.join(build, FUZZ_DATABASE)):
        if not os.path.isfile(database):
            continue
        with open(database, encoding="utf-8") as f:
            entries = json.load(f)
        here = {}
        for entry in entries:
            directory = entry.get("directory", "")
            path = os.path.normpath(os.path.join(directory, entry["file"]))
            if ours(os.path.relpath(path, root)) and os.path.isfile(path) and path not in found:
                command = entry.get("arguments") or shlex.split(entry.get("command", ""))
                here.setdefault(path, Unit(os.path.dirname(database), directory, [])).commands.append(command)
        found.update(here)
    return dict(sorted(found.items()))


def likely_cost(path, unit):
    """How long clang-tidy will take on a file, as a number to sort by.
    The headers, parsed and then searched by every check, take most of it:
    a file takes longer the more Qt modules its target uses and the more
    headers it includes itself."""
    with open(path, encoding="utf-8", errors="replace") as f:
        includes = sum(1 for line in f if line.startswith("#include"))
    return (len(QT_MODULE.findall(" ".join(unit.commands[0]))), includes)


def tidy(clang_tidy, root, path, database_dir):
    """clang-tidy's findings in one file and the headers it includes, each
    with the lines that explain it; a run that fails without a finding is
    one."""
    run = subprocess.run([clang_tidy, *TIDY_ARGUMENTS, database_dir, path], cwd=root,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
    findings = []
    for line in run.stdout.splitlines():
        if line.startswith(root + os.sep):
            line = line[len(root) + 1:]
        if FINDING.match(line):
            findings.append([line])
        elif findings and not line.endswith(" generated."):
            findings[-1].append(line)
    if run.returncode != 0 and not findings:
        findings.append([f"{os.path.relpath(path, root)}: clang-tidy failed ({run.returncode}): "
                         + " ".join(run.stdout.split()[-20:])])
    return findings


class Places:
    """Writes the checkout's and the build's folders as names, so that what
    a key holds is the same in a clone elsewhere. The build's folder comes
    first: it may lie inside the checkout."""

    def __init__(self, root, build):
        pairs = {}
        for folder, name in ((build, "<build>"), (root, "<root>")):
            for form in {os.path.abspath(folder), os.path.realpath(folder)}:
                pairs.setdefault(form, name)
        self.pairs = sorted(pairs.items(), key=lambda pair: len(pair[0]), reverse=True)
        self.byte_pairs = [(folder.encode(), name.encode()) for folder, name in self.pairs]

    def path(self, path):
        for folder, name in self.pairs:
            if path == folder or path.startswith(folder + os.sep):
                return name + path[len(folder):]
        return path

    def text(self, data):
        """Bytes with every folder named; compile commands and generated
        files hold them."""
        for folder, name in self.byte_pairs:
            data = data.replace(folder, name)
        return data


def without_launcher(arguments):
    """A compile command without the launcher it may start with, which does
    not change what the compiler reads."""
    arguments = list(arguments)
    while arguments and os.path.basename(arguments[0]) in LAUNCHERS:
        arguments.pop(0)
    return arguments


def reading(arguments, output):
    """A compile command that writes its object to output and no dependency
    file of its own: what the scanner is given."""
    kept = []
    skip = 0
    for argument in arguments:
        if skip:
            skip -= 1
        elif argument in OUTPUT_FLAGS:
            skip = OUTPUT_FLAGS[argument]
        elif not argument.startswith(("-o", "-MF", "-MT", "-MQ")):
            kept.append(argument)
    return kept + ["-o", output]


def version_lines(text):
    """The lines of a --version answer that say which release it is, not the
    processor of the machine (clang-tidy's "Host CPU") nor where it lies."""
    return "\n".join(line.strip() for line in text.splitlines() if re.search(r"version|target", line, re.I))


def answer(command):
    """What a command prints, or None when it fails."""
    try:
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    except OSError:
        return None
    return run.stdout.decode("utf-8", "replace") if run.returncode == 0 else None


class Keys:
    """The key of each unit: a hash of all its findings depend on."""

    def __init__(self, clang_tidy, root, build):
        self.clang_tidy = clang_tidy
        self.places = Places(root, build)
        # The scanner of clang-tidy's own release (Debian's clang-tools, which
        # clang-tidy depends on): it reads a command as clang-tidy does.
        beside = os.path.join(os.path.dirname(os.path.realpath(clang_tidy)), SCANNER)
        self.scanner = beside if os.access(beside, os.X_OK) else shutil.which(SCANNER)
        self.contents = {}
        self.configs = {}
        self.depends = {}
        self.common = None
        if self.scanner:
            versions = [version_lines(answer([tool, "--version"]) or "") for tool in (clang_tidy, self.scanner)]
            if all(versions):
                self.common = "\n".join((KEY_FORMAT, " ".join(TIDY_ARGUMENTS), *versions))

    def scan(self, files, jobs):
        """Finds every file the preprocessor reads for each command of each
        unit, in one run of the scanner over all of them; a command it
        cannot read gets no list."""
        if self.common is None:
            return
        entries = []
        names = {}
        for path, unit in files.items():
            for index, arguments in enumerate(unit.commands):
                name = f"velmora-unit-{len(entries)}.o"
                names[name] = (path, index)
                entries.append({"directory": unit.directory, "file": path,
                                "arguments": reading(without_launcher(arguments), name)})
        with tempfile.TemporaryDirectory(prefix="velmora-tidy-") as folder:
            database = os.path.join(folder, "compile_commands.json")
            with open(database, "w", encoding="utf-8") as f:
                json.dump(entries, f)
            # A unit it cannot read is left out of what it prints, and is checked.
            run = subprocess.run([self.scanner, "-compilation-database", database, "-j", str(max(1, jobs)),
                                  "-mode", "preprocess", "-format", "make"],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        # Make's syntax: "unit.o: a b \<newline> c", a space in a name as "\ ".
        text = run.stdout.decode("utf-8", "surrogateescape").replace("\\\n", " ")
        for line in text.splitlines():
            words = [re.sub(r"\\(.)", r"\1", w).replace("$$", "$") for w in re.findall(r"(?:\\.|[^\s\\])+", line)]
            if words and words[0].endswith(":") and words[0][:-1] in names:
                path, index = names[words[0][:-1]]
                directory = files[path].directory
                self.depends[(path, index)] = [os.path.normpath(os.path.join(directory, w)) for w in words[1:]]

    def config(self, path):
        """The configuration clang-tidy applies to a file: every .clang-tidy
        on the way up from its folder counts."""
        folder = os.path.dirname(path)
        if folder not in self.configs:
            dumped = answer([self.clang_tidy, "--dump-config", path])
            # The user's name, where clang-tidy writes it, is not configuration.
            self.configs[folder] = None if dumped is None else "\n".join(
                line for line in dumped.splitlines() if not line.startswith("User:"))
        return self.configs[folder]

    def content(self, path):
        """A hash of a file's bytes, the folders named (generated files hold
        them); comments, NOLINT and macros no one expands all count."""
        if path not in self.contents:
            try:
                with open(path, "rb") as f:
                    self.contents[path] = hashlib.sha256(self.places.text(f.read())).hexdigest()
            except OSError:
                self.contents[path] = None
        return self.contents[path]

    def key(self, path, unit):
        """The unit's key, or None when one of its parts cannot be had (it is
        then checked, and not recorded): with its commands and the versions,
        the bytes of every file it reads make the whole translation unit."""
        config = self.common and self.config(path)
        if not config:
            return None
        parts = [self.common, config, self.places.path(unit.directory), self.places.path(path)]
        for index, arguments in enumerate(unit.commands):
            arguments = without_launcher(arguments)
            depends = self.depends.get((path, index))
            if not arguments or not depends:
                return None
            # The compiler by its name: where it lies is no part of the command.
            parts.append("\0".join([os.path.basename(arguments[0])]
                                    + [self.places.text(a.encode()).decode() for a in arguments[1:]]))
            for name in depends:
                digest = self.content(name)
                if digest is None:
                    return None
                parts.append(f"{self.places.path(name)} {digest}")
        return hashlib.sha256("\n\0".join(parts).encode("utf-8", "surrogateescape")).hexdigest()


def read_record(path):
    """The keys of the record, or None and why when it cannot be read."""
    try:
        with open(path, encoding="ascii") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return None, "there is none"
    except (OSError, UnicodeDecodeError) as error:
        return None, f"it cannot be read ({error})"
    keys = set()
    for number, line in enumerate(lines, 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if not ENTRY.fullmatch(line):
            return None, f"line {number} is no key"
        keys.add(line)
    return keys, None


def write_record(path, keys):
    """Writes the record whole or not at all."""
    folder = os.path.dirname(path) or "."
    os.makedirs(folder, exist_ok=True)
    with tempfile.NamedTemporaryFile("w", encoding="ascii", dir=folder, prefix=".tidy-clean.", delete=False) as f:
        f.write(RECORD_HEADER)
        f.writelines(key + "\n" for key in sorted(keys))
    os.replace(f.name, path)


def main(argv):
    parser = parser_with_root(__doc__)
    parser.add_argument("--build", default=None, help="the build folder (default: <root>/build)")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("VELMORA_TIDY_JOBS", os.cpu_count() or 1)),
                        help="files checked at once (default: VELMORA_TIDY_JOBS, else every processor)")
    parser.add_argument("--clang-tidy", default=os.environ.get("CLANG_TIDY", "clang-tidy"))
    parser.add_argument("--record", default=None, help=f"the record of units found clean (default: <root>/{RECORD})")
    parser.add_argument("--update", action="store_true",
                        help="check the units the record lacks, then write the record: "
                             "the keys of every unit found clean")
    parser.add_argument("--all", action="store_true", help="check every unit, whatever the record holds")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    build = os.path.abspath(args.build or os.path.join(root, "build"))
    record = os.path.abspath(args.record or os.path.join(root, RECORD))

    clang_tidy = shutil.which(args.clang_tidy)
    if not clang_tidy:
        print(f"tidy: {args.clang_tidy} not found (Debian package clang-tidy); skipped", file=sys.stderr)
        return SKIP
    files = sources(root, build)
    if not files:
        print(f"tidy: no file of {', '.join(FOLDERS)} in {build}/compile_commands.json; "
              "configure the build first", file=sys.stderr)
        return 2

    known = set()
    if not args.all:
        known, why = read_record(record)
        if known is None:
            print(f"tidy: every unit checked: the record {os.path.relpath(record, root)}: {why}")
            known = set()

    keys = Keys(clang_tidy, root, build)
    if keys.common is None:
        print(f"tidy: every unit checked: no {SCANNER} beside clang-tidy or on the PATH to read the units with")
    keys.scan(files, args.jobs)

    def check(path):
        key = keys.key(path, files[path])
        if key is not None and key in known:
            return key, None
        return key, tidy(clang_tidy, root, path, files[path].database_dir)

    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        # The slowest first: the pool then ends with short files, not with
        # one long file running alone.
        order = sorted(files, key=lambda path: likely_cost(path, files[path]), reverse=True)
        runs = [(path, pool.submit(check, path)) for path in order]
        results = [(path, run.result()) for path, run in runs]

    seen = set()
    problems = 0
    clean = set()
    checked = []
    for path, (key, findings) in results:
        if findings is None:
            clean.add(key)
            continue
        checked.append(os.path.relpath(path, root))
        if not findings and key is not None:
            clean.add(key)
        for finding in findings:
            # A header's finding comes once from every file that includes it.
            if finding[0] in seen:
                continue
            seen.add(finding[0])
            problems += 1
            print("\n".join(finding))
    for path in sorted(checked):
        print(f"tidy: checked {path}")
    print(f"tidy: {len(files)} units: {len(files) - len(checked)} found clean in the record, {len(checked)} checked")
    if args.update:
        before, _ = read_record(record)
        write_record(record, clean)
        before = before or set()
        print(f"tidy: record {os.path.relpath(record, root)}: {len(clean)} keys, {len(clean - before)} new, "
              f"{len(before - clean)} dropped (no unit of this build has them)")
    if problems:
        print(f"tidy: {problems} finding(s) in {len(checked)} checked units; see .clang-tidy", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
