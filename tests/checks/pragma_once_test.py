"""The #pragma once check of tools/checks/pragma_once.py on small trees."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing lands in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "checks"))

import pragma_once  # noqa: E402
from fixture_tree import assert_each_named_once, run_check, temporary_tree  # noqa: E402

# Headers that open well: the pragma after comments of either kind.
GOOD = {
    "src/input/CodeText.h": "#pragma once\n\n#include <QString>\n",
    "src/encoder/Sonvelt.h": "// The two exports.\n/* plain C\n   #ifndef inside a comment */\n#pragma once\n",
    "src/dictionary/SchemaText.h.in": "#pragma once\n// generated\n",
    "tests/support/Fake.h": "  #  pragma once\n",
    "src/input/CodeText.cpp": "#include <QString>\n",  # not a header
}

# (what, header, text, line the check names, words of its message)
BAD = [
    ("include guard", "src/encoder/WaveLayout.h", "// layout\n#ifndef WAVE_H\n#define WAVE_H\n#endif\n", 2, "include guard"),
    ("include before the pragma", "tests/chat/Support.h", "#include <QString>\n#pragma once\n", 1, "#include"),
    ("no directive at all", "bench/support/Empty.h", "// nothing\n", 1, "no #pragma once"),
    ("another pragma", "service/Db.hpp", "#pragma pack(1)\n", 1, "#pragma"),
]


class PragmaOnce(unittest.TestCase):
    def run_on(self, files):
        return run_check(pragma_once.main, ["--root", temporary_tree(self, files)])

    def test_headers_that_open_with_the_pragma_pass(self):
        self.assertEqual(self.run_on(GOOD), (0, []))

    def test_each_other_opening_is_named(self):
        assert_each_named_once(self, pragma_once.main, GOOD, BAD)


if __name__ == "__main__":
    unittest.main()
