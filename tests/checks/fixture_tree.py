"""Small source trees on disk for the tests of the check scripts."""

import contextlib
import io
import os
import tempfile


def write_tree(root, files):
    """Writes files ({path below root: text}) under root, making folders."""
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def temporary_tree(test, files):
    """A temporary folder holding files ({path below it: text}), removed when
    the test ends."""
    tmp = tempfile.TemporaryDirectory()
    test.addCleanup(tmp.cleanup)
    write_tree(tmp.name, files)
    return tmp.name


def run_check(main, argv):
    """A check script's exit code and the lines it printed; what it says on
    stderr stays out of the test's output."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
        code = main(argv)
    return code, out.getvalue().splitlines()


def assert_each_named_once(test, main, good, bad):
    """For each (what, path, text, line, words) of bad: the check's main,
    run on the tree good with that file put in, fails and prints one line,
    at path and line, holding words."""
    for what, path, text, line, words in bad:
        with test.subTest(what):
            code, printed = run_check(main, ["--root", temporary_tree(test, {**good, path: text})])
            test.assertEqual(code, 1)
            test.assertEqual(len(printed), 1, printed)
            test.assertTrue(printed[0].startswith(f"{path}:{line}: "), printed[0])
            test.assertIn(words, printed[0])
