"""The layer check of tools/checks/layout_includes.py on small trees: a tree
that keeps the layers passes, and each kind of crossing is found at its line:
an include that runs up a layer, and a window found by its type outside
src/app."""

import contextlib
import io
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing lands in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "checks"))

import layout_includes  # noqa: E402
from fixture_tree import run_check, temporary_tree  # noqa: E402

# A small stand-in for the Qt headers: Widgets names, and a forwarding header
# that Qt Gui has too.
QT_HEADERS = {
    "QtWidgets": ["QWidget", "QLabel", "QPushButton", "QtWidgets", "qaction.h"],
    "QtGui": ["QColor", "qaction.h"],
    "QtCore": ["QString", "QObject"],
}

# Every file of a tree that keeps the layers.
CLEAN_TREE = {
    "src/dictionary/WordSearch.h": '#pragma once\n#include "dictionary/SearchOptions.h"\n#include <QString>\n',
    "src/dictionary/SearchOptions.h": "#pragma once\n",
    "src/dictionary/WordSearch.cpp": (
        '#include "WordSearch.h"\n#include "platform/Twips.h"\n#include <QColor>\n#include <qaction.h>\n'
        "// #include <QWidget> stays a comment\n"
    ),
    "src/dictionary/ui/Strokeorder.h": (
        '#pragma once\n#include "windows/StrokeOrderViewerWindow.h"\n'
        "namespace dictionary {\nclass Strokeorder final : public windows::StrokeOrderViewerWindow {\n};\n}\n"
    ),
    "src/dictionary/ui/Strokeorder.cpp": (
        '#include "dictionary/ui/Strokeorder.h"\n#include "widgets/BorderlessSkin.h"\n#include <QLabel>\n'
    ),
    "src/platform/Twips.h": "#pragma once\n#include <QObject>\n",
    "src/platform/ui/Dialogs.cpp": '#include "platform/Twips.h"\n#include <QtWidgets/QPushButton>\n',
    "src/platform/speech/EspeakEngine.cpp": '#include "platform/Twips.h"\n',
    "src/widgets/BorderlessSkin.h": "#pragma once\n#include <QWidget>\n",
    "src/windows/StrokeOrderViewerWindow.h": (
        '#pragma once\n#include "platform/ui/Window.h"\n'
        "namespace windows {\nclass StrokeOrderViewerWindow : public platform::Window {\n};\n}\n"
    ),
    # An interface of src/windows that is no Window itself.
    "src/windows/MainWindowServices.h": "#pragma once\nnamespace windows {\nclass MainWindowServices {\n};\n}\n",
    "src/platform/ui/Window.h": "#pragma once\n#include <QWidget>\nnamespace platform {\nclass Window : public QWidget {\n};\n}\n",
    # A widget cast to its own type, and the program, which may find any window.
    "src/widgets/TileBackground.cpp": (
        "class TiledBackdrop : public QWidget {\n};\n"
        "void tile(QObject* child) { if (auto* b = dynamic_cast<TiledBackdrop*>(child)) b->update(); }\n"
    ),
    "src/app/Windows.cpp": "auto* v = dynamic_cast<windows::StrokeOrderViewerWindow*>(w);\n",
    "src/controls/hyperlink/Hyperlink.cpp": "#include <QLabel>\n",
    "src/shell/Globals.h": "#pragma once\n",
    "src/shell/ui/omvandling.cpp": '#include "shell/Globals.h"\n#include "dictionary/ui/Strokeorder.h"\n',
    "src/app/main.cpp": '#include "shell/ui/omvandling.h"\n#include <QtWidgets>\n',
    "src/shell/ui/omvandling.h": "#pragma once\nnamespace shell {\nclass omvandling : public platform::Window {\n};\n}\n",
}

# One crossing of each kind: the file added to the clean tree, and the lines
# the check must name in it (1-based).
CROSSINGS = [
    ("ui header from a core file", "src/input/CodeText.cpp", '#include <QString>\n#include "dictionary/ui/Strokeorder.h"\n', [2]),
    ("ui header written beside the file", "src/platform/Twips.cpp", '#include "ui/Window.h"\n', [1]),
    ("our widget library from a core file", "src/authoring/StrokeData.cpp", '#include "widgets/BorderlessSkin.h"\n', [1]),
    ("a window interface from a core file", "src/chat/server/ChatServer.cpp", '#include "windows/StrokeOrderViewerWindow.h"\n', [1]),
    ("a Widgets class header", "src/input/PinyinBox.h", "#pragma once\n#include <QLabel>\n", [2]),
    ("a Widgets header by module path", "src/platform/Clipboard.cpp", "#  include <QtWidgets/QPushButton>\n", [1]),
    ("the Widgets module header", "src/dictionary/CharacterSearch.cpp", "#include <QtWidgets>\n", [1]),
    ("a Widgets header in a subsystem subfolder", "src/platform/rtf/RtfReader.cpp", "#include <QWidget>\n", [1]),
    ("a shell header from another subsystem's ui", "src/dictionary/ui/CharacterCard.cpp", '#include "shell/Globals.h"\n', [1]),
    ("a shell header from the widget library", "src/widgets/DragForm.cpp", '#include "shell/ui/omvandling.h"\n', [1]),
    ("a shell header from a core file", "src/translator/Segmenter.cpp", '#include <QString>\n\n#include "shell/Globals.h"\n', [3]),
    ("a window interface found among the windows", "src/translator/ui/frmkina.cpp",
     "// dynamic_cast<windows::MainWindowServices*> in a comment is no cast\n"
     "if (auto* m = dynamic_cast<windows::MainWindowServices*>(w))\n", [2]),
    ("a window class of another subsystem", "src/chat/classroom/ui/ViewerParts.cpp",
     "auto* main = qobject_cast<shell::omvandling *>(w);\n", [1]),
    ("a window that derives from an interface", "src/authoring/ui/Lists.cpp",
     "const auto* v = dynamic_cast< const dictionary::Strokeorder* >(w);\n", [1]),
    ("platform::Window itself", "src/widgets/DragForm.cpp", "auto* top = dynamic_cast<platform::Window&>(*w);\n", [1]),
]


def run(root):
    """The check's exit code and the lines it printed."""
    return run_check(layout_includes.main, ["--src", os.path.join(root, "src"),
                                            "--qt-widgets-dir", os.path.join(root, "qt", "QtWidgets")])


class LayoutIncludes(unittest.TestCase):
    def tree(self, extra=None):
        files = dict(CLEAN_TREE)
        for module, names in QT_HEADERS.items():
            for name in names:
                files[f"qt/{module}/{name}"] = ""
        files.update(extra or {})
        return temporary_tree(self, files)

    def test_a_tree_that_keeps_the_layers_passes(self):
        self.assertEqual(run(self.tree()), (0, []))

    def test_each_crossing_is_named_at_its_line(self):
        for what, path, text, lines in CROSSINGS:
            with self.subTest(what):
                code, printed = run(self.tree({path: text}))
                self.assertEqual(code, 1)
                self.assertEqual([p.split(":")[:2] for p in printed], [[path, str(n)] for n in lines])

    def test_without_widgets_headers_it_refuses_to_pass(self):
        root = self.tree()
        err = io.StringIO()
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(err):
            code = layout_includes.main(["--src", os.path.join(root, "src"),
                                         "--qt-widgets-dir", os.path.join(root, "qt", "QtCore")])
        self.assertEqual(code, 2)
        self.assertIn("no Qt Widgets headers", err.getvalue())

    def test_finds_the_installed_widgets_headers(self):
        found = layout_includes.find_qt_widgets_dir()
        self.assertIsNotNone(found)
        names = layout_includes.widget_header_names(found)
        self.assertIn("QWidget", names)
        self.assertIn("QLabel", names)
        self.assertNotIn("QString", names)


if __name__ == "__main__":
    unittest.main()
