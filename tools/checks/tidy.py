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
"""

import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # importing the shared helpers writes nothing into the tree
from findings import parser_with_root  # noqa: E402

FOLDERS = ("src", "service")
GENERATED = (os.path.join("src", "tables"),)
FUZZ_DATABASE = os.path.join("tests", "fuzz", "targets", "compile_commands.json")
FINDING = re.compile(r"^(?P<place>[^\s:][^:]*:\d+:\d+): (?P<kind>warning|error): ")
QT_MODULE = re.compile(r"/Qt\w+(?=\s|$)")
SKIP = 77


def ours(rel):
    """Whether a path below the checkout is one of the sources checked:
    generated ones, in the build tree or src/tables, are not."""
    return rel.split(os.sep)[0] in FOLDERS and not any(rel.startswith(g + os.sep) for g in GENERATED)


def sources(root, build):
    """Our files that the build compiles, as {file: (folder of its compile
    database, its command line)}, in path order."""
    found = {}
    for database in (os.path.join(build, "compile_commands.json"), os.path.join(build, FUZZ_DATABASE)):
        if not os.path.isfile(database):
            continue
        with open(database, encoding="utf-8") as f:
            entries = json.load(f)
        for entry in entries:
            path = os.path.normpath(os.path.join(entry.get("directory", ""), entry["file"]))
            if ours(os.path.relpath(path, root)) and os.path.isfile(path):
                command = entry.get("command") or " ".join(entry.get("arguments", []))
                found.setdefault(path, (os.path.dirname(database), command))
    return dict(sorted(found.items()))


def likely_cost(path, command):
    """How long clang-tidy will take on a file, as a number to sort by.
    The headers, parsed and then searched by every check, take most of it:
    a file takes longer the more Qt modules its target uses and the more
    headers it includes itself."""
    with open(path, encoding="utf-8", errors="replace") as f:
        includes = sum(1 for line in f if line.startswith("#include"))
    return (len(QT_MODULE.findall(command)), includes)


def tidy(clang_tidy, root, path, database_dir):
    """clang-tidy's findings in one file and the headers it includes, each
    with the lines that explain it."""
    run = subprocess.run([clang_tidy, "--quiet", "-p", database_dir, path], cwd=root,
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


def main(argv):
    parser = parser_with_root(__doc__)
    parser.add_argument("--build", default=None, help="the build folder (default: <root>/build)")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("VELMORA_TIDY_JOBS", os.cpu_count() or 1)),
                        help="files checked at once (default: VELMORA_TIDY_JOBS, else every processor)")
    parser.add_argument("--clang-tidy", default=os.environ.get("CLANG_TIDY", "clang-tidy"))
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    build = os.path.abspath(args.build or os.path.join(root, "build"))

    clang_tidy = shutil.which(args.clang_tidy)
    if not clang_tidy:
        print(f"tidy: {args.clang_tidy} not found (Debian package clang-tidy); skipped", file=sys.stderr)
        return SKIP
    files = sources(root, build)
    if not files:
        print(f"tidy: no file of {', '.join(FOLDERS)} in {build}/compile_commands.json; "
              "configure the build first", file=sys.stderr)
        return 2

    seen = set()
    problems = 0
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        # The slowest first: the pool then ends with short files, not with
        # one long file running alone.
        order = sorted(files, key=lambda path: likely_cost(path, files[path][1]), reverse=True)
        runs = [pool.submit(tidy, clang_tidy, root, path, files[path][0]) for path in order]
        for done in runs:
            for finding in done.result():
                # A header's finding comes once from every file that includes it.
                if finding[0] in seen:
                    continue
                seen.add(finding[0])
                problems += 1
                print("\n".join(finding))
    if problems:
        print(f"tidy: {problems} finding(s) in {len(files)} files; see .clang-tidy", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
