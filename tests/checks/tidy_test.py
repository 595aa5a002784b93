"""The clang-tidy check of tools/checks/tidy.py on a small tree with its own
compile database and the checkout's .clang-tidy: clean files pass, every
finding in the program's sources or their headers fails the check, each
printed once, and tests, benchmarks and generated files are not checked. The
record of units found clean spares the units nothing has changed in, and no
change that can bring a finding gets past it."""

import json
import os
import re
import shutil
import stat
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.dont_write_bytecode = True  # nothing lands in the source tree
sys.path.insert(0, os.path.join(CHECKOUT, "tools", "checks"))

import tidy  # noqa: E402
from fixture_tree import run_check, temporary_tree, write_tree  # noqa: E402

CLEAN = {
    "src/input/CodeText.h": "#pragma once\nclass CodeText {\npublic:\n    int size() const { return m_size; }\n\n"
                            "private:\n    int m_size = 0;\n};\n",
    "src/input/CodeText.cpp": '#include "input/CodeText.h"\nconstexpr int kPageSize = 8;\n'
                              "int pageOf(const CodeText& t) { return t.size() / kPageSize; }\n",
    "tests/input/code_text_test.cpp": '#include "input/CodeText.h"\nint main() { return CodeText().size(); }\n',
    # Generated into the build folder: not ours to name.
    "build/moc_CodeText.cpp": "static const int qt_meta_size = 1;\nint f() { return qt_meta_size; }\n",
}

# What the checks would find, in files the check leaves out.
LEFT_OUT = {
    "tests/input/cursor_test.cpp": "class Cursor {\n    int row_ = 0;\n};\ndouble half(int n) { return n / 2; }\n",
    "bench/input/cursor_bench.cpp": "double half(int n) { return n / 2; }\nint main() { return int(half(3)); }\n",
    "src/tables/Rows.cpp": "const int rowCount = 2;\nlong bytes() { return rowCount * 1024; }\n",
}


def database(root, files, flags=""):
    """A compile database in root/build for the .cpp files given, the
    compiler named by its whole path as CMake writes it."""
    compiler = shutil.which("c++") or "/usr/bin/c++"
    entries = [{"directory": os.path.join(root, "build"), "file": os.path.join(root, f),
                "command": f"{compiler} -std=c++20 {flags} -I{os.path.join(root, 'src')} -c {os.path.join(root, f)}"}
               for f in files if f.endswith(".cpp")]
    return json.dumps(entries)


@unittest.skipUnless(shutil.which("clang-tidy"), "clang-tidy is not installed")
class Tidy(unittest.TestCase):
    def run_on(self, extra=None, argv=()):
        files = {**CLEAN, **(extra or {})}
        root = temporary_tree(self, files)
        write_tree(root, {"build/compile_commands.json": database(root, files)})
        shutil.copy(os.path.join(CHECKOUT, ".clang-tidy"), root)
        code, printed = run_check(tidy.main, ["--root", root, "--jobs", "2", *argv])
        return code, [line for line in printed if ": warning: " in line or ": error: " in line]

    def test_clean_files_pass_and_tests_benchmarks_and_generated_ones_are_left_out(self):
        self.assertEqual(self.run_on(LEFT_OUT), (0, []))

    def test_each_finding_fails_the_check_once(self):
        # (what, files added, the finding printed once, or for a file that does
        # not compile the start of its errors)
        cases = [
            ("a member without m_", {"src/input/Cursor.cpp": "class Cursor {\n    int row_ = 0;\n};\n"},
             "src/input/Cursor.cpp:2:9: warning: invalid case style for private member 'row_'"),
            ("a constant without k, in a header two files include",
             {"src/input/Limits.h": "#pragma once\nconst int maxRows = 4;\n",
              "src/input/Rows.cpp": '#include "input/Limits.h"\nint rows() { return maxRows; }\n',
              "service/RowCount.cpp": '#include "input/Limits.h"\nint rowCount() { return maxRows; }\n'},
             "src/input/Limits.h:2:11: warning: invalid case style for global constant 'maxRows'"),
            # The bugprone- and performance- checks, on faults they are there for.
            ("an integer division used as a fraction",
             {"src/input/Scale.cpp": "double half(int n) { return n / 2; }\n"},
             "src/input/Scale.cpp:1:29: warning: result of integer division used in a floating point context"),
            ("a multiplication that overflows before it is widened",
             {"src/input/Sizes.cpp": "long long bytes(int megabytes) { return megabytes * 1024 * 1024; }\n"},
             "src/input/Sizes.cpp:1:41: warning: performing an implicit widening conversion"),
            ("a use after move",
             {"src/input/Moved.cpp": "#include <utility>\nstruct Rows { int* p = nullptr; Rows() = default; "
                                     "Rows(Rows&& o) noexcept : p(o.p) { o.p = nullptr; } };\n"
                                     "int* f() { Rows a; Rows b(std::move(a)); return a.p; }\n"},
             "src/input/Moved.cpp:3:49: warning: 'a' used after it was moved"),
            ("a file that does not compile", {"service/Broken.cpp": "int broken( {\n"}, "service/Broken.cpp:1:"),
        ]
        for what, files, finding in cases:
            with self.subTest(what):
                code, printed = self.run_on(files)
                self.assertEqual(code, 1)
                self.assertTrue(printed and all(line.startswith(finding) for line in printed), printed)
                if ": warning: " in finding:
                    self.assertEqual(len(printed), 1, printed)

    def test_without_clang_tidy_it_skips(self):
        self.assertEqual(self.run_on(argv=["--clang-tidy", "no-such-clang-tidy"])[0], tidy.SKIP)

    def test_without_a_compile_database_it_refuses_to_pass(self):
        self.assertEqual(run_check(tidy.main, ["--root", temporary_tree(self, {})]), (2, []))


# The compile flags of the record's trees: the build's warnings, as errors.
WARNINGS = "-Wall -Wextra -Werror"
SUMMARY = re.compile(r"^tidy: (\d+) units: (\d+) found clean in the record, (\d+) checked$")
RECORD = os.path.join("tools", "checks", "tidy-clean.txt")
# A header reached through another one, an assert whose side effect a build
# with NDEBUG drops (the compiler's -Wall then finds its variable unused), and
# a subfolder whose .clang-tidy turns the naming rule off.
CHAIN = {
    "src/input/Limits.h": "#pragma once\nconstexpr int kMaxRows = 4;\n",
    "src/input/Rows.h": '#pragma once\n#include "input/Limits.h"\nint rows();\n',
    "src/input/Rows.cpp": '#include "input/Rows.h"\nint rows() { return kMaxRows; }\n',
}
SEEN = {"src/input/Seen.cpp": "#include <cassert>\nint rows(int n) {\n    int seen = 0;\n"
                              "    assert(++seen <= n);\n    return n;\n}\n"}
NAMING_OFF = "InheritParentConfig: true\nChecks: '-readability-identifier-naming'\n"
LEGACY = {"src/legacy/.clang-tidy": NAMING_OFF,
          "src/legacy/Ages.cpp": "const int maxAge = 1;\nint age() { return maxAge; }\n"}
SCALE = {"src/input/Scale.cpp": "double half(int n) { return n / 2; }\n"}


def stand_in(folder, answer):
    """A clang-tidy that finds nothing in any file and, asked its version,
    gives the answer given (None: the real one's); it dumps the real
    configuration. It stands for a release without the check that finds the
    fault, or with "fails", for a run that ends without a word."""
    real = shutil.which("clang-tidy")
    version = f'exec "{real}" --version' if answer is None else f'echo "{answer}"'
    check = "exit 1" if answer == "fails" else "exit 0"
    folder = os.path.join(folder, "stand-in")
    os.makedirs(folder)
    path = os.path.join(folder, "clang-tidy")
    with open(path, "w", encoding="utf-8") as f:
        f.write(f'#!/bin/sh\ncase "$1" in\n  --version) {version} ;;\n  --dump-config) exec "{real}" "$@" ;;\n'
                f"  *) {check} ;;\nesac\n")
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    # Installed as the real one is, with the scanner of its release beside it.
    os.symlink(scanner(), os.path.join(folder, tidy.SCANNER))
    return path


def scanner():
    """The dependency scanner the check finds beside the real clang-tidy."""
    real = shutil.which("clang-tidy")
    beside = real and os.path.join(os.path.dirname(os.path.realpath(real)), tidy.SCANNER)
    return beside if beside and os.access(beside, os.X_OK) else shutil.which(tidy.SCANNER)


class Tree:
    """A small checkout with the real .clang-tidy and a build folder with its
    compile database."""

    def __init__(self, test, files):
        self.files = {**CLEAN, **files}
        self.root = temporary_tree(test, self.files)
        shutil.copy(os.path.join(CHECKOUT, ".clang-tidy"), self.root)
        self.compile_with(WARNINGS)

    def compile_with(self, flags):
        write_tree(self.root, {"build/compile_commands.json": database(self.root, self.files, flags)})

    def write(self, files):
        self.files.update(files)
        write_tree(self.root, files)

    def keys(self):
        return [line for line in (self.record() or b"").decode().splitlines() if not line.startswith("#")]

    def record(self):
        try:
            with open(os.path.join(self.root, RECORD), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def check(self, *argv, clang_tidy="clang-tidy"):
        """The exit code, the findings' first lines and how many units were
        checked."""
        code, printed = run_check(tidy.main, ["--root", self.root, "--jobs", "2", "--clang-tidy", clang_tidy, *argv])
        counts = [SUMMARY.match(line) for line in printed if SUMMARY.match(line)]
        findings = [line for line in printed if ": warning: " in line or ": error: " in line]
        return code, findings, int(counts[0].group(3)) if counts else None


@unittest.skipUnless(shutil.which("clang-tidy") and scanner(), "clang-tidy or its clang-scan-deps is not installed")
class Record(unittest.TestCase):
    def test_what_a_finding_depends_on_changing_brings_the_unit_back(self):
        def corrupt(tail):
            # The record's keys left whole, with a line after them that is none.
            def change(tree):
                with open(os.path.join(tree.root, RECORD), "ab") as f:
                    f.write(tail)
            return change

        # (what, the tree the record is made on, who makes the record ("real",
        # or a stand-in's version: None for the real one's), the change, which
        # returns the check's arguments, and the finding it must then print)
        cases = [
            ("a source", {}, "real",
             lambda t: t.write({"src/input/CodeText.cpp": CLEAN["src/input/CodeText.cpp"].replace("kPage", "page")}),
             "src/input/CodeText.cpp:2:15: warning: invalid case style for global constant 'pageSize'"),
            ("a header reached through another header", CHAIN, "real",
             lambda t: t.write({"src/input/Limits.h": CHAIN["src/input/Limits.h"] + "const int maxColumns = 2;\n"}),
             "src/input/Limits.h:3:11: warning: invalid case style for global constant 'maxColumns'"),
            ("NDEBUG set, under an assert with a side effect", SEEN, "real",
             lambda t: t.compile_with(WARNINGS + " -DNDEBUG"),
             "src/input/Seen.cpp:3:9: error: unused variable 'seen'"),
            ("the .clang-tidy of a subfolder", LEGACY, "real",
             lambda t: t.write({"src/legacy/.clang-tidy": "InheritParentConfig: true\n"}),
             "src/legacy/Ages.cpp:1:11: warning: invalid case style for global constant 'maxAge'"),
            ("another clang-tidy version", SCALE, "LLVM version 13.0.0", lambda t: None,
             "src/input/Scale.cpp:1:29: warning: result of integer division used in a floating point context"),
            ("a line of the record that is no key, as a merge by hand leaves", SCALE, None,
             corrupt(b"<<<<<<< HEAD\n"),
             "src/input/Scale.cpp:1:29: warning: result of integer division used in a floating point context"),
            ("bytes in the record that are no text", SCALE, None, corrupt(b"\xff\xfe\x00\n"),
             "src/input/Scale.cpp:1:29: warning: result of integer division used in a floating point context"),
            ("the record removed", SCALE, None, lambda t: os.remove(os.path.join(t.root, RECORD)),
             "src/input/Scale.cpp:1:29: warning: result of integer division used in a floating point context"),
            ("every unit asked for", SCALE, None, lambda t: ["--all"],
             "src/input/Scale.cpp:1:29: warning: result of integer division used in a floating point context"),
        ]
        for what, files, recorder, change, finding in cases:
            with self.subTest(what):
                tree = Tree(self, files)
                tool = "clang-tidy" if recorder == "real" else stand_in(tree.root, recorder)
                self.assertEqual(tree.check("--update", clang_tidy=tool)[:2], (0, []))
                # Unchanged, the tree checks no unit: the record clears what it holds.
                self.assertEqual(tree.check(clang_tidy=tool), (0, [], 0))
                argv = change(tree) or []
                record = tree.record()
                code, printed, checked = tree.check(*argv)
                self.assertEqual(code, 1)
                self.assertTrue(printed and all(line.startswith(finding) for line in printed), printed)
                self.assertGreater(checked, 0)
                # The check only reads the record.
                self.assertEqual(tree.record(), record)

    def test_only_a_complete_run_without_findings_is_recorded(self):
        tree = Tree(self, {"src/input/Cursor.cpp": "class Cursor {\n    int row_ = 0;\n};\n",
                           "service/Broken.cpp": "int broken( {\n"})
        code, printed, checked = tree.check("--update")
        self.assertEqual((code, checked), (1, 3))
        # The clean unit alone is recorded: the next check takes up the other two again.
        self.assertEqual(len(tree.keys()), 1)
        code, printed, checked = tree.check()
        self.assertEqual((code, checked), (1, 2))
        self.assertTrue(any(line.startswith("src/input/Cursor.cpp:2:9: warning:") for line in printed), printed)
        self.assertTrue(any(line.startswith("service/Broken.cpp:1:") for line in printed), printed)
        # A run that fails without a word records nothing, and fails the check.
        os.remove(os.path.join(tree.root, RECORD))
        tree.write({"src/input/Cursor.cpp": CLEAN["src/input/CodeText.cpp"].replace("kPage", "kRow"),
                    "service/Broken.cpp": "int unbroken() { return 0; }\n"})
        self.assertEqual(tree.check("--update", clang_tidy=stand_in(tree.root, "fails"))[::2], (1, 3))
        self.assertEqual(tree.keys(), [])

    def test_a_clone_in_another_folder_finds_the_record_current(self):
        # A generated header that names the build's folder, as generated
        # files do, reached through the command's include path.
        files = {**CHAIN, "src/input/Where.cpp": '#include "Where.h"\nconst char* where() { return kBuildTree; }\n'}
        first = Tree(self, files)

        def generate(tree):
            build = os.path.join(tree.root, "build")
            where = f'#pragma once\ninline constexpr const char* kBuildTree = "{build}";\n'
            write_tree(build, {"generated/Where.h": where})
            tree.compile_with(f'{WARNINGS} -I{build}/generated -DVELMORA_SOURCE_TREE=\\"{tree.root}\\"')

        generate(first)
        self.assertEqual(first.check("--update")[:2], (0, []))
        clone = Tree(self, files)
        write_tree(clone.root, {RECORD: first.record().decode()})
        generate(clone)
        self.assertNotEqual(first.root, clone.root)
        self.assertEqual(clone.check(), (0, [], 0))


if __name__ == "__main__":
    unittest.main()
