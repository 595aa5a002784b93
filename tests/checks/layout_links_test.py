"""The link check of tools/checks/layout_links.py on small trees: a tree whose
link lines and includes keep the layers passes, and each rule is found at the
line that breaks it."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing lands in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "checks"))

import layout_links  # noqa: E402
from fixture_tree import run_check, temporary_tree  # noqa: E402


def library(name, sources, *links, kind="STATIC"):
    """A CMakeLists.txt that declares one library and its link line."""
    text = f"add_library({name} {kind} {sources})\n"
    if links:
        text += f"target_link_libraries({name} {' '.join(links)})\n"
    return text


# A tree that keeps the layers, in every layer and with the CMake forms the
# real tree uses: comments, quoted and folder-relative sources, sources added
# from another file, two targets in one folder, PRIVATE links.
CLEAN_TREE = {
    "src/CMakeLists.txt": "add_subdirectory(platform)\n",
    "src/platform/CMakeLists.txt": library("velmora_platform", "Twips.h Database.h Database.cpp",
                                           "PUBLIC Qt6::Core Qt6::Sql"),
    "src/platform/Twips.h": "#pragma once\n",
    "src/platform/Database.h": "#pragma once\n",
    "src/platform/Database.cpp": '#include "platform/Database.h"\n#include "Twips.h"\n',
    "src/platform/ui/CMakeLists.txt": library("velmora_platform_ui", "Window.h",
                                              "PUBLIC velmora_platform Qt6::Widgets Qt6::PrintSupport"),
    "src/platform/ui/Window.h": '#pragma once\n#include "platform/Twips.h"\n#include <QWidget>\n',
    "src/input/CMakeLists.txt": library("velmora_input", '"${CMAKE_CURRENT_SOURCE_DIR}/CodeText.h" CodeText.cpp',
                                        "PUBLIC velmora_platform"),
    "src/input/CodeText.h": "#pragma once\n",
    "src/input/CodeText.cpp": '#include "input/CodeText.h"\n#include "platform/Twips.h"\n',
    "src/input/ui/CMakeLists.txt": library("velmora_input_ui", "PinyinBox.h", "PUBLIC velmora_input Qt6::Widgets"),
    "src/input/ui/PinyinBox.h": '#pragma once\n#include "input/CodeText.h"\n',
    "src/dictionary/CMakeLists.txt": (
        "# Look-ups.\nadd_library(velmora_dictionary STATIC WordSearch.h)\n"
        "target_link_libraries(velmora_dictionary\n"
        "  PUBLIC velmora_input  # velmora_input_ui would bring widgets\n"
        "  #[[ PRIVATE velmora_shell ]]\n)\nadd_subdirectory(ui)\n"
        "target_sources(velmora_dictionary PRIVATE WordSearch.cpp)\n"
    ),
    "src/dictionary/WordSearch.h": "#pragma once\n",
    "src/dictionary/WordSearch.cpp": (
        '#include "dictionary/WordSearch.h"\n#include "dictionary/SchemaText.h"\n'
        '#include "platform/Database.h"\n#include <QString>\n'
    ),
    "src/dictionary/ui/CMakeLists.txt": library(
        "velmora_dictionary_ui", "Strokeorder.h Strokeorder.cpp",
        "PUBLIC velmora_dictionary velmora_widgets velmora_windows velmora_input_ui velmora_strokes_ui"),
    "src/dictionary/ui/Strokeorder.h": '#pragma once\n#include "windows/Viewer.h"\n',
    "src/dictionary/ui/Strokeorder.cpp": (
        '#include "Strokeorder.h"\n#include "strokes/ui/StrokePlayer.h"\n#include "input/ui/PinyinBox.h"\n'
        '#include "platform/ui/Window.h"\n#include "widgets/DragForm.h"\n'
    ),
    "src/strokes/ui/CMakeLists.txt": library("velmora_strokes_ui", "StrokePlayer.h", "PUBLIC velmora_platform_ui"),
    "src/strokes/ui/StrokePlayer.h": "#pragma once\n",
    "src/widgets/CMakeLists.txt": library("velmora_widgets", "DragForm.h DragForm.cpp",
                                          "PUBLIC velmora_platform_ui", "PRIVATE velmora_tessavo"),
    "src/widgets/DragForm.h": "#pragma once\n",
    "src/widgets/DragForm.cpp": '#include "widgets/DragForm.h"\n#include "controls/hyperlink/Hyperlink.h"\n',
    "src/windows/CMakeLists.txt": library("velmora_windows", "Viewer.h", "PUBLIC velmora_platform_ui"),
    "src/windows/Viewer.h": '#pragma once\n#include "platform/ui/Window.h"\n',
    "src/chat/common/ui/CMakeLists.txt": library("velmora_chat_common_ui", "BoardTab.h", "PUBLIC velmora_platform_ui"),
    "src/chat/common/ui/BoardTab.h": "#pragma once\n",
    # The classroom plugs into the chat server's handler interfaces.
    "src/chat/server/CMakeLists.txt": library("velmora_chat_server", "Dispatcher.h Dispatcher.cpp",
                                              "PUBLIC velmora_platform Qt6::Network"),
    "src/chat/server/Dispatcher.h": "#pragma once\n",
    "src/chat/server/Dispatcher.cpp": '#include "chat/server/Dispatcher.h"\n',
    "src/chat/classroom/CMakeLists.txt": library("velmora_chat_classroom", "Classroom.h Classroom.cpp",
                                                 "PUBLIC velmora_chat_server"),
    "src/chat/classroom/Classroom.h": '#pragma once\n#include "chat/server/Dispatcher.h"\n',
    "src/chat/classroom/Classroom.cpp": '#include "chat/classroom/Classroom.h"\n',
    "src/chat/client/ui/CMakeLists.txt": library("velmora_chat_client_ui", "frmMain2.cpp",
                                                 "PUBLIC velmora_chat_common_ui velmora_windows"),
    "src/chat/client/ui/frmMain2.cpp": '#include "chat/common/ui/BoardTab.h"\n',
    "src/webservice/CMakeLists.txt": (
        library("velmora_webservice", "Soap.h Soap.cpp", "PUBLIC Qt6::Network")
        + library("velmora_exchange", "Bookkeeping.h Bookkeeping.cpp", "PUBLIC velmora_webservice velmora_dictionary")
    ),
    "src/webservice/Soap.h": "#pragma once\n",
    "src/webservice/Soap.cpp": '#include "webservice/Soap.h"\n',
    "src/webservice/Bookkeeping.h": "#pragma once\n",
    "src/webservice/Bookkeeping.cpp": '#include "webservice/Bookkeeping.h"\n#include "webservice/Soap.h"\n',
    "src/controls/propertybag/CMakeLists.txt": library("velmora_propertybag", "PropertyBag.h", "PUBLIC Qt6::Core"),
    "src/controls/propertybag/PropertyBag.h": "#pragma once\n",
    "src/controls/hyperlink/CMakeLists.txt": library("velmora_tessavo", "Hyperlink.h Hyperlink.cpp",
                                                     "PUBLIC velmora_propertybag Qt6::Widgets",
                                                     "PRIVATE velmora_platform", kind="SHARED"),
    "src/controls/hyperlink/Hyperlink.h": '#pragma once\n#include "controls/propertybag/PropertyBag.h"\n',
    "src/controls/hyperlink/Hyperlink.cpp": '#include "controls/hyperlink/Hyperlink.h"\n#include "platform/Twips.h"\n',
    "src/shell/CMakeLists.txt": library("velmora_shell", "Globals.h", "PUBLIC velmora_exchange"),
    "src/shell/Globals.h": '#pragma once\n#include "webservice/Bookkeeping.h"\n',
    # The main window assembles tabs of the subsystems' window libraries.
    "src/shell/ui/CMakeLists.txt": library("velmora_shell_ui", "omvandling.h",
                                           "PUBLIC velmora_shell velmora_widgets velmora_dictionary_ui"),
    "src/shell/ui/omvandling.h": '#pragma once\n#include "shell/Globals.h"\n#include "dictionary/ui/Strokeorder.h"\n',
    "src/app/CMakeLists.txt": (
        "add_executable(velmora main.cpp)\n"
        "target_link_libraries(velmora PRIVATE velmora_shell_ui velmora_dictionary_ui velmora_chat_client_ui)\n"
    ),
    "src/app/main.cpp": '#include "shell/ui/omvandling.h"\n#include "dictionary/ui/Strokeorder.h"\n',
    "service/CMakeLists.txt": (
        library("velmora_service_core", "Db.h Db.cpp", "PUBLIC velmora_webservice velmora_platform")
        + "add_executable(velmora-service main.cpp)\n"
        + "target_link_libraries(velmora-service PRIVATE velmora_service_core)\n"
    ),
    "service/Db.h": "#pragma once\n",
    "service/Db.cpp": '#include "Db.h"\n#include "platform/Database.h"\n#include "webservice/Soap.h"\n',
    "service/main.cpp": '#include "Db.h"\n',
}

# (rule, files put into the clean tree, [(file, line)] the check names,
# words of the rule it prints)
BREAKS = [
    ("window library links another subsystem's",
     {"src/dictionary/ui/CMakeLists.txt": library("velmora_dictionary_ui", "Strokeorder.cpp",
                                                  "PUBLIC velmora_dictionary velmora_widgets velmora_windows",
                                                  "velmora_input_ui velmora_strokes_ui PRIVATE velmora_chat_client_ui")},
     [("src/dictionary/ui/CMakeLists.txt", 2)], "another subsystem's window library"),
    ("chat's shared window library outside chat",
     {"src/dictionary/ui/CMakeLists.txt": library("velmora_dictionary_ui", "Strokeorder.cpp",
                                                  "PUBLIC velmora_dictionary velmora_widgets velmora_windows",
                                                  "velmora_input_ui velmora_strokes_ui velmora_chat_common_ui")},
     [("src/dictionary/ui/CMakeLists.txt", 2)], "another subsystem's window library"),
    ("core links Qt Widgets",
     {"src/input/CMakeLists.txt": library("velmora_input", "CodeText.cpp", "PUBLIC velmora_platform\n  Qt6::Widgets")},
     [("src/input/CMakeLists.txt", 3)], "core library links Qt Widgets"),
    ("core links a module built on Widgets",
     {"service/CMakeLists.txt": library("velmora_service_core", "Db.cpp",
                                        "PUBLIC velmora_webservice velmora_platform PRIVATE Qt6::PrintSupport")},
     [("service/CMakeLists.txt", 2)], "core library links Qt Widgets"),
    ("core links a window library",
     {"src/webservice/CMakeLists.txt": (library("velmora_webservice", "Soap.cpp", "PUBLIC Qt6::Network")
                                        + library("velmora_exchange", "Bookkeeping.cpp",
                                                  "PUBLIC velmora_webservice", "PRIVATE velmora_input_ui"))},
     [("src/webservice/CMakeLists.txt", 4)], "core library links a window library"),
    ("core links the shared widgets",
     {"src/shell/CMakeLists.txt": library("velmora_shell", "Globals.h", "PUBLIC velmora_exchange velmora_widgets")},
     [("src/shell/CMakeLists.txt", 2)], "core library links a window library"),
    ("control links a subsystem",
     {"src/controls/hyperlink/CMakeLists.txt": library("velmora_tessavo", "Hyperlink.cpp",
                                                       "PUBLIC velmora_propertybag Qt6::Widgets velmora_dictionary",
                                                       kind="SHARED")},
     [("src/controls/hyperlink/CMakeLists.txt", 2)], "control library links only Qt"),
    ("control links an outside library",
     {"src/controls/hyperlink/CMakeLists.txt": library("velmora_tessavo", "Hyperlink.cpp",
                                                       "PRIVATE velmora_propertybag velmora_platform PkgConfig::ESPEAKNG",
                                                       kind="SHARED")},
     [("src/controls/hyperlink/CMakeLists.txt", 2)], "control library links only Qt"),
    ("shell linked from a subsystem",
     {"src/chat/client/ui/CMakeLists.txt": library("velmora_chat_client_ui", "frmMain2.cpp",
                                                   "PUBLIC velmora_chat_common_ui", "PRIVATE velmora_shell")},
     [("src/chat/client/ui/CMakeLists.txt", 2)], "only src/shell and src/app link the shell"),
    ("two targets link each other",
     {"src/platform/CMakeLists.txt": library("velmora_platform", "Database.cpp", "PUBLIC Qt6::Core",
                                             "PRIVATE velmora_dictionary")},
     [("src/dictionary/CMakeLists.txt", 4)],
     "cycle: velmora_dictionary -> velmora_input -> velmora_platform -> velmora_dictionary"),
    ("a target links itself",
     {"src/strokes/ui/CMakeLists.txt": library("velmora_strokes_ui", "StrokePlayer.h", "velmora_strokes_ui")},
     [("src/strokes/ui/CMakeLists.txt", 2)], "cycle: velmora_strokes_ui -> velmora_strokes_ui"),
    ("the chat server links the classroom",
     {"src/chat/server/CMakeLists.txt": library("velmora_chat_server", "Dispatcher.cpp",
                                                "PUBLIC velmora_platform", "PRIVATE velmora_chat_classroom")},
     [("src/chat/server/CMakeLists.txt", 2), ("src/chat/classroom/CMakeLists.txt", 2)],
     "src/chat/server may not use src/chat/classroom"),
    ("the chat server includes the classroom",
     {"src/chat/server/Dispatcher.cpp": '#include "chat/server/Dispatcher.h"\n#include "chat/classroom/Classroom.h"\n'},
     [("src/chat/server/Dispatcher.cpp", 2)], "src/chat/server may not use src/chat/classroom"),
    ("the chat server's windows include the classroom",
     {"src/chat/server/ui/CMakeLists.txt": library("velmora_chat_server_ui", "frmMain.cpp",
                                                   "PUBLIC velmora_chat_server velmora_chat_classroom"),
      "src/chat/server/ui/frmMain.cpp": '#include "chat/classroom/Classroom.h"\n'},
     [("src/chat/server/ui/CMakeLists.txt", 2), ("src/chat/server/ui/frmMain.cpp", 1)],
     "src/chat/server may not use src/chat/classroom"),
    ("include from a lower layer up",
     {"src/input/CodeText.cpp": '#include "input/CodeText.h"\n\n#include "dictionary/WordSearch.h"\n'},
     [("src/input/CodeText.cpp", 3)], "of velmora_dictionary, which velmora_input does not link"),
    ("include through a PRIVATE link",
     {"src/dictionary/ui/Strokeorder.cpp": '#include "controls/hyperlink/Hyperlink.h"\n'},
     [("src/dictionary/ui/Strokeorder.cpp", 1)], "of velmora_tessavo, which velmora_dictionary_ui does not link"),
    ("include of the other target in the same folder",
     {"src/webservice/Soap.cpp": '#include "webservice/Soap.h"\n#include "webservice/Bookkeeping.h"\n'},
     [("src/webservice/Soap.cpp", 2)], "of velmora_exchange, which velmora_webservice does not link"),
    ("include of a generated header, judged by its folder",
     {"src/platform/Database.cpp": '#include "dictionary/SchemaText.h"\n'},
     [("src/platform/Database.cpp", 1)], "of velmora_dictionary, which velmora_platform does not link"),
    ("include in a header of another top folder",
     {"service/Db.h": '#pragma once\n#include "input/CodeText.h"\n'},
     [("service/Db.h", 2)], "of velmora_input, which velmora_service_core does not link"),
]


def run(root):
    """The check's exit code and the lines it printed."""
    return run_check(layout_links.main, ["--root", root])


class LayoutLinks(unittest.TestCase):
    def tree(self, extra=None):
        return temporary_tree(self, {**CLEAN_TREE, **(extra or {})})

    def test_a_tree_that_keeps_the_layers_passes(self):
        self.assertEqual(run(self.tree()), (0, []))

    def test_each_rule_is_named_at_its_line(self):
        for rule, files, places, words in BREAKS:
            with self.subTest(rule):
                code, printed = run(self.tree(files))
                self.assertEqual(code, 1)
                self.assertEqual([tuple(p.split(":")[:2]) for p in printed], [(f, str(n)) for f, n in places])
                self.assertIn(words, printed[0])

    def test_without_cmake_files_it_refuses_to_pass(self):
        root = self.tree()
        os.remove(os.path.join(root, "src", "CMakeLists.txt"))
        self.assertEqual(run(root)[0], 2)

    def test_reads_the_targets_of_this_checkout(self):
        # A parser that read nothing would pass every tree.
        targets = layout_links.read_targets(os.path.join(HERE, "..", ".."))
        platform = targets["velmora_platform"]
        self.assertEqual(platform.folder, "src/platform")
        self.assertIn("src/platform/Database.cpp", platform.sources)
        self.assertIn(("Qt6::Sql", "PUBLIC"), [link[:2] for link in platform.links])
        self.assertEqual(layout_links.layer_of(targets["velmora_platform_ui"].folder), "ui")


if __name__ == "__main__":
    unittest.main()
