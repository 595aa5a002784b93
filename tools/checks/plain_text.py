#!/usr/bin/env python3
"""Checks that src/ shows text from outside as the characters it holds.

Qt reads a label left in its automatic format, a tool tip, a What's-This and
a QTextEdit's setText or append as markup whenever the text looks like some,
and a picture in markup is read from disk as it is drawn. So, in src/:

- Labels. A label is made as platform::PlainLabel (plain by construction) or
  a class deriving from it: no QLabel is made (new QLabel, QLabel x,
  make<QLabel>(...)) and no class derives from QLabel but PlainLabel itself
  (src/platform/ui/PlainLabel.h) and, in src/controls, whose libraries link
  none of the program's ui libraries, a class whose constructor sets
  Qt::PlainText. No setTextFormat takes anything but Qt::PlainText, nor is
  "textFormat" set as a property. Message boxes and the like (QMessageBox,
  QInputDialog, QProgressDialog, QErrorMessage), which make labels of their
  own, are named only in platform::Dialogs (src/platform/ui/Dialogs.cpp),
  whose box is plain; in a file that names QFormLayout, addRow and insertRow
  take their label as a widget (made there with new, or held in a name),
  never as a text, of which the form would make a label of its own.
- Tips. The text of every setToolTip, setWhatsThis, setTabToolTip,
  setTabWhatsThis, setItemToolTip, QToolTip::showText and QWhatsThis::showText
  is a literal, a call of platform::plainTip (the one helper), either of these
  on each side of a ?:, or a widget's own toolTip() handed on (checked where
  it was set). Every statement that names Qt::ToolTipRole or Qt::WhatsThisRole
  gives that role's value the same way: "case Qt::ToolTipRole: return V;",
  "if (role == Qt::ToolTipRole) return V;" or a setData/setItemData call
  holding the role and V; any other mention (role != Qt::ToolTipRole, ...)
  fails.
- Rich text stays in the document windows (DOCUMENT_WINDOWS: the web
  window's pages, the help files, the generated missing-animation page):
  elsewhere no QTextBrowser is made, no setHtml, insertHtml, appendHtml,
  fromHtml, setMarkdown or insertMarkdown is called, no Qt::RichText,
  Qt::AutoText or Qt::MarkdownText is named; a QTextEdit
  is made with no text, refuses rich pastes (setAcceptRichText(false) in the
  function that makes it) and is never given text by setText or append (a
  name declared QTextEdit* in the file or a header it includes).

Prints one line per finding and exits 1 when there is one, 0 when there is
none, 2 when it cannot check.
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # importing the shared helpers writes nothing into the tree
from findings import main_on_src  # noqa: E402

SOURCE_SUFFIXES = (".h", ".cpp")
PLAIN_LABEL_FILES = ("src/platform/ui/PlainLabel.h", "src/platform/ui/PlainLabel.cpp")
DIALOG_FILES = ("src/platform/ui/Dialogs.cpp",)
# A control library links Qt, its property bag and the platform core only.
OWN_LABEL_FOLDERS = ("src/controls/",)
# The windows that show pages as pages, on purpose.
DOCUMENT_WINDOWS = (  # each a window's files: its .h, .cpp and Controls.h
    "src/shell/ui/FrmWeb",  # the web window's pages
    "src/shell/ui/FrmHelp",  # the help files
    "src/shell/ui/HelpTab",
    "src/shell/ui/HelpView",
    "src/platform/rtf/",  # the help files' reader
    "src/authoring/ui/MissingAnimationListView",  # the generated missing-animation page
)
HELPER = "plainTip"

TIP_CALLS = {  # call: the index of its text argument (-1: the last)
    "setToolTip": -1,
    "setWhatsThis": -1,
    "setTabToolTip": -1,
    "setTabWhatsThis": -1,
    "setItemToolTip": -1,
}
TIP_SHOWS = re.compile(r"\b(QToolTip|QWhatsThis)\s*::\s*showText\s*\(")
TIP_CALL = re.compile(r"(?<![\w:])(?:[\w:]*::)?(" + "|".join(TIP_CALLS) + r")\s*\(")
# A function's declaration or definition, not a call: "void name(".
DECLARED = re.compile(r"\bvoid\s+(?:\w+\s*::\s*)?\Z")
ROLE = re.compile(r"\bQt\s*::\s*(ToolTipRole|WhatsThisRole)\b")

LABEL_MADE = [
    re.compile(r"\bnew\s+QLabel\b"),
    re.compile(r"<\s*QLabel\s*>\s*\("),
    re.compile(r"\bQLabel\s+(?!const\b)\w+\s*[({;=]"),
]
CLASS = re.compile(r"\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:([^{;]*)\{")
TEXT_FORMAT = re.compile(r"\bsetTextFormat\s*\(")
FORMAT_PROPERTY = re.compile(r'\bsetProperty\s*\(\s*"textFormat"')  # matched on the text
DIALOG_CLASSES = re.compile(r"\b(QMessageBox|QInputDialog|QProgressDialog|QErrorMessage)\b")
FORM_ROW = re.compile(r"(?:->|\.)\s*(addRow|insertRow)\s*\(")
RICH_CALLS = re.compile(r"\b(setHtml|insertHtml|appendHtml|fromHtml|setMarkdown|insertMarkdown)\s*\(")
RICH_NAMES = re.compile(r"\b(Qt\s*::\s*(?:RichText|AutoText|MarkdownText))\b")
BROWSER_MADE = re.compile(r"(?:\bnew\s+QTextBrowser\b|<\s*QTextBrowser\s*>\s*\(|\bQTextBrowser\s+(?!const\b)\w+\s*[({;=])")
TEXT_EDIT_MADE = re.compile(
    r"(?:(\w+(?:(?:->|\.)\w+)*(?:\[\w+\])?)\s*=\s*)?(new\s+QTextEdit\s*\(|[\w:]+\s*<\s*QTextEdit\s*>\s*\()")
TEXT_EDIT_DECLARED = re.compile(r"\bQTextEdit\s*\*\s*(?:const\s+)?(\w+)\s*(\()?")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)

LITERAL_PIECE = re.compile(  # matched on the masked code, whose literals hold only "x"
    r"""(?:(?:u8|u|U|L)?"x*"\s*)+"""
    r"""|(?:QStringLiteral|QLatin1String|QLatin1StringView|QStringView|QString|QString\s*::\s*fromUtf8"""
    r"""|QString\s*::\s*fromLatin1|(?:QObject\s*::\s*)?tr)\s*\(\s*(?:(?:u8|u|U|L)?"x*"\s*)*\)"""
    r"""|(?:QString\s*)?\{\s*\}"""
)
HANDED_ON = re.compile(r"(?:\w+\s*(?:->|\.)\s*)*toolTip\s*\(\s*\)")


def masked(text):
    """The text with comments blanked and string and character literals'
    insides replaced by "x", offsets and line breaks kept, so that what is
    searched is code only."""
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                out[k] = " "
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if text[k] != "\n":
                    out[k] = " "
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            for k in range(i + 1, min(j, n)):
                out[k] = "x"
            i = j + 1
        else:
            i += 1
    return "".join(out)


def close_of(code, open_at):
    """The offset of the bracket closing the one at open_at, or -1."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = []
    for i in range(open_at, len(code)):
        c = code[i]
        if c in pairs:
            stack.append(pairs[c])
        elif c in ")]}":
            if not stack or stack.pop() != c:
                return -1
            if not stack:
                return i
    return -1


def top_level(code, start, end):
    """The offsets and characters of code[start:end] where no bracket is open."""
    depth = 0
    for i in range(start, end):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0:
            yield i, c


def split_top(code, start, end, separator):
    """The (start, end) spans of code[start:end] split at separator where no
    bracket is open."""
    spans, begin = [], start
    for i, c in top_level(code, start, end):
        if c == separator:
            spans.append((begin, i))
            begin = i + 1
    spans.append((begin, end))
    return spans


def arguments(code, open_at):
    """The argument spans of the call whose "(" is at open_at, and its end."""
    close = close_of(code, open_at)
    if close < 0:
        return [], -1
    spans = split_top(code, open_at + 1, close, ",")
    if len(spans) == 1 and not code[spans[0][0]:spans[0][1]].strip():
        spans = []
    return spans, close


def ternary(code, start, end):
    """The two branches of a top-level ?: in code[start:end], or None."""
    question = -1
    for i, c in top_level(code, start, end):
        if c == "?" and question < 0:
            question = i
        elif c == ":" and question >= 0 and code[i - 1] != ":" and code[i + 1:i + 2] != ":":
            return (question + 1, i), (i + 1, end)
    return None


def trimmed(code, start, end):
    """The span without the blanks at its ends."""
    while start < end and code[start].isspace():
        start += 1
    while end > start and code[end - 1].isspace():
        end -= 1
    return start, end


HELPER_CALL = re.compile(r"(?:platform\s*::\s*)?" + HELPER + r"\s*\(")


def shows_as_typed(code, start, end, handed_on=False):
    """The value in code[start:end] is a literal, the helper's result, a
    handed-on toolTip(), or a ?: of these."""
    start, end = trimmed(code, start, end)
    while start < end and code[start] == "(" and close_of(code, start) == end - 1:
        start, end = trimmed(code, start + 1, end - 1)
    branches = ternary(code, start, end)
    if branches:
        return all(shows_as_typed(code, s, e, handed_on) for s, e in branches)
    if all(LITERAL_PIECE.fullmatch(code, *trimmed(code, s, e)) for s, e in split_top(code, start, end, "+")):
        return True
    helper = HELPER_CALL.match(code, start, end)
    if helper and close_of(code, helper.end() - 1) == end - 1:
        return True
    return handed_on and bool(HANDED_ON.fullmatch(code, start, end))


def declared_at(code, offset):
    """Whether the name at offset is a function's declaration or definition
    ("void name(" or "void Class::name("), not a call."""
    return bool(DECLARED.search(code[max(0, offset - 80):offset]))


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def statement_around(code, offset):
    """The span of the statement holding offset: from after the last ;, { or }
    before it to its next ;."""
    begin = max(code.rfind(c, 0, offset) for c in ";{}") + 1
    end = code.find(";", offset)
    return begin, (len(code) if end < 0 else end)


def enclosing_call(code, begin, offset):
    """The offset of the "(" of the innermost call in code[begin:offset] that
    is still open at offset, or -1."""
    stack = []
    for i in range(begin, offset):
        if code[i] == "(":
            stack.append(i)
        elif code[i] == ")" and stack:
            stack.pop()
    return stack[-1] if stack else -1


def role_gives_value(code, m):
    """Whether the statement naming a tip role at m gives its value as one
    that shows as typed."""
    begin, end = statement_around(code, m.start())
    statement = code[begin:end]
    ret = re.search(r"\breturn\b", statement)
    if ret:
        before = code[begin:m.start()]
        after = code[m.end():begin + ret.start()]
        compared = re.search(r"\bcase\s*$", before) or re.search(r"==\s*$", before) or re.match(r"\s*==", after)
        if not compared:
            return False
        return shows_as_typed(code, begin + ret.end(), end)
    call = enclosing_call(code, begin, m.start())
    if call < 0 or not re.search(r"\b(setData|setItemData)\s*$", code[begin:call]):
        return False
    spans, _ = arguments(code, call)
    others = [(s, e) for s, e in spans if not (s <= m.start() < e)]
    if len(others) == len(spans) or not others:
        return False
    s, e = others[-1] if len(others) == 2 else others[0]
    return shows_as_typed(code, s, e)


def class_constructor_sets_plain(root, rel_dir, name):
    """Whether a constructor of class name, defined in a file of rel_dir,
    sets Qt::PlainText in its body."""
    folder = os.path.join(root, rel_dir)
    for filename in sorted(os.listdir(folder)):
        if not filename.endswith(SOURCE_SUFFIXES):
            continue
        with open(os.path.join(folder, filename), encoding="utf-8", errors="replace") as f:
            code = masked(f.read())
        for m in re.finditer(r"\b" + name + r"\s*::\s*" + name + r"\s*\(", code):
            body = code.find("{", close_of(code, m.end() - 1))
            close = close_of(code, body) if body >= 0 else -1
            if close > 0 and re.search(r"\bsetTextFormat\s*\(\s*Qt\s*::\s*PlainText\s*\)", code[body:close]):
                return True
    return False


def text_edit_names(root, text, code, cache):
    """The names declared QTextEdit* in the file or in the headers of src/ it
    includes: members, locals, parameters and functions returning one."""
    names = set()
    for m in TEXT_EDIT_DECLARED.finditer(code):
        names.add(m.group(1) + ("()" if m.group(2) else ""))
    for m in INCLUDE.finditer(text):
        header = os.path.join(root, "src", m.group(1))
        if not os.path.isfile(header):
            continue
        if header not in cache:
            with open(header, encoding="utf-8", errors="replace") as f:
                header_code = masked(f.read())
            cache[header] = {m2.group(1) + ("()" if m2.group(2) else "")
                             for m2 in TEXT_EDIT_DECLARED.finditer(header_code)}
        names |= cache[header]
    return names


def function_end(code, offset):
    """The end of the function body holding offset: the next "}" at the start
    of a line (the code is formatted so)."""
    m = re.compile(r"^\}", re.M).search(code, offset)
    return m.start() if m else len(code)


def check_file(root, rel, text, problems, cache):
    code = masked(text)
    in_documents = rel.startswith(DOCUMENT_WINDOWS)

    def found(offset, message):
        problems.append((rel, line_of(text, offset), message))

    # Labels.
    if rel not in PLAIN_LABEL_FILES:
        for pattern in LABEL_MADE:
            for m in pattern.finditer(code):
                found(m.start(), "makes a QLabel; make it a platform::PlainLabel, whose text is plain by "
                                 "construction")
        for m in CLASS.finditer(code):
            bases = [b.split()[-1] for b in m.group(2).split(",") if b.split()]
            if "QLabel" not in bases:
                continue
            if rel.startswith(OWN_LABEL_FOLDERS):
                if not class_constructor_sets_plain(root, os.path.dirname(rel), m.group(1)):
                    found(m.start(), f"{m.group(1)} derives from QLabel and its constructor does not set "
                                     "Qt::PlainText")
            else:
                found(m.start(), f"{m.group(1)} derives from QLabel; derive it from platform::PlainLabel")
    for m in TEXT_FORMAT.finditer(code):
        if declared_at(code, m.start()):
            continue
        spans, _ = arguments(code, m.end() - 1)
        value = code[spans[-1][0]:spans[-1][1]].strip() if spans else ""
        if not re.fullmatch(r"Qt\s*::\s*PlainText", value):
            found(m.start(), f"sets the text format {value or '(none)'}; text is shown plain (Qt::PlainText)")
    for m in FORMAT_PROPERTY.finditer(text):
        if not code.startswith("setProperty", m.start()):
            continue  # in a comment or a literal
        found(m.start(), 'sets "textFormat" as a property; text is shown plain')
    if rel not in DIALOG_FILES:
        for m in DIALOG_CLASSES.finditer(code):
            found(m.start(), f"uses {m.group(1)}, which makes labels of its own; "
                             "show messages through platform::Dialogs")
    if "QFormLayout" in code:
        for m in FORM_ROW.finditer(code):
            spans, _ = arguments(code, m.end() - 1)
            at = 0 if m.group(1) == "addRow" else 1
            if len(spans) < at + 2:
                continue  # a row of one widget or layout: no label
            label = code[slice(*trimmed(code, *spans[at]))]
            if not re.fullmatch(r"new\s.*|[\w:]+(?:(?:->|\.)\w+|\[\w+\])*", label, re.S):
                found(m.start(1), f"{m.group(1)} takes the label {text[slice(*trimmed(code, *spans[at]))]}, "
                                  "which QFormLayout makes a label of Qt's automatic format; give a "
                                  "platform::PlainLabel made there or held in a name")

    # Tips.
    for m in TIP_CALL.finditer(code):
        if declared_at(code, m.start()):
            continue
        spans, _ = arguments(code, m.end() - 1)
        if not spans:
            continue
        s, e = spans[TIP_CALLS[m.group(1)]]
        if not shows_as_typed(code, s, e, handed_on=True):
            found(m.start(1), f"{m.group(1)} takes {text[s:e].strip()!r}: give a literal or "
                              f"platform::{HELPER}(...), which shows outside text as typed")
    for m in TIP_SHOWS.finditer(code):
        spans, _ = arguments(code, m.end() - 1)
        if len(spans) >= 2 and not shows_as_typed(code, *spans[1]):
            found(m.start(), f"{m.group(1)}::showText takes {text[spans[1][0]:spans[1][1]].strip()!r}: give a "
                             f"literal or platform::{HELPER}(...)")
    for m in ROLE.finditer(code):
        if not role_gives_value(code, m):
            found(m.start(), f"names Qt::{m.group(1)} where it does not give that role's value as a literal or "
                             f"platform::{HELPER}(...) (case Qt::{m.group(1)}: return platform::{HELPER}(text);)")

    # Rich text.
    if in_documents:
        return
    for m in RICH_CALLS.finditer(code):
        found(m.start(), f"{m.group(1)} reads markup outside the document windows; show text plainly")
    for m in RICH_NAMES.finditer(code):
        found(m.start(), f"{''.join(m.group(1).split())} shows rich text outside the document windows")
    for m in BROWSER_MADE.finditer(code):
        found(m.start(), "makes a QTextBrowser, which shows pages, outside the document windows")
    for m in TEXT_EDIT_MADE.finditer(code):
        spans, close = arguments(code, m.end() - 1)
        name = m.group(1)
        if m.group(2).startswith("new") and len(spans) > 1:
            found(m.start(), "makes a QTextEdit with a text, which it reads as markup; set it with setPlainText")
        if not name:
            found(m.start(), "makes a QTextEdit that is kept in no name, so nothing shows it refuses rich pastes")
            continue
        body = code[close:function_end(code, close)]
        if not re.search(re.escape(name) + r"\s*->\s*setAcceptRichText\s*\(\s*false\s*\)", body):
            found(m.start(), f"makes the QTextEdit {name} without setAcceptRichText(false): a paste of rich "
                             "text would be read as markup")
    names = text_edit_names(root, text, code, cache)
    for name in sorted(names):
        pattern = re.compile(r"(?<![\w.>])(?:\w+\s*(?:->|\.)\s*)*" + re.escape(name).replace(r"\(\)", r"\s*\(\s*\)")
                             + r"\s*->\s*(setText|append)\s*\(")
        for m in pattern.finditer(code):
            found(m.start(), f"gives the QTextEdit {name} text by {m.group(1)}, which reads it as markup when it "
                             "looks like some; use setPlainText or insertPlainText")


def check(root):
    """Every finding under root/src as (path below root, line, message), in
    path order."""
    problems = []
    cache = {}
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, "src")):
        dirnames.sort()
        for filename in sorted(filenames):
            if not filename.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(dirpath, filename)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                found = []
                check_file(root, rel, f.read(), found, cache)
                problems += sorted(found, key=lambda p: p[1])
    return problems


def main(argv):
    return main_on_src(__doc__, "plain_text", check, argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
