"""The clang-tidy check of tools/checks/tidy.py on a small tree with its own
compile database and the checkout's .clang-tidy: clean files pass, every
finding in the program's sources or their headers fails the check, each
printed once, and tests, benchmarks and generated files are not checked."""

import json
import os
import shutil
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


def database(root, files):
    """A compile database in root/build for the .cpp files given."""
    entries = [{"directory": os.path.join(root, "build"), "file": os.path.join(root, f),
                "command": f"c++ -std=c++20 -I{os.path.join(root, 'src')} -c {os.path.join(root, f)}"}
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


if __name__ == "__main__":
    unittest.main()
