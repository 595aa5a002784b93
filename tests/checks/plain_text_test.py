"""The check of tools/checks/plain_text.py on small trees: labels plain by
construction, tips through the one helper, rich text in the document windows."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing lands in the source tree
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "checks"))

import plain_text  # noqa: E402
from fixture_tree import assert_each_named_once, run_check, temporary_tree  # noqa: E402

# A tree that keeps every rule, in the shapes the real one uses.
GOOD = {
    "src/platform/ui/PlainLabel.h": (
        "#pragma once\n#include <QLabel>\nnamespace platform {\n"
        "class PlainLabel : public QLabel {\n    Q_OBJECT\npublic:\n"
        "    explicit PlainLabel(QWidget* parent = nullptr);\n"
        "    void setTextFormat(Qt::TextFormat) = delete;\n};\n}\n"),
    "src/platform/ui/PlainLabel.cpp": (
        "PlainLabel::PlainLabel(QWidget* parent) : QLabel(parent)\n{\n"
        "    QLabel::setTextFormat(Qt::PlainText);\n}\n"),
    "src/platform/ui/Dialogs.cpp": (
        "void QtDialogs::message(const QString& text)\n{\n    QMessageBox box;\n"
        "    box.setTextFormat(Qt::PlainText);\n    box.setText(text);\n}\n"),
    "src/widgets/FittedLabel.h": "class FittedLabel : public platform::PlainLabel {\n};\n",
    "src/widgets/FittedLabel.cpp": (
        "void FittedLabel::fit()\n{\n"
        "    setToolTip(shown == m_full ? QString() : platform::plainTip(m_full));\n}\n"),
    "src/exchange/WordListModel.cpp": (
        "QVariant WordListModel::data(const QModelIndex& index, int role) const\n{\n"
        "    switch (role) {\n    case Qt::DisplayRole: return lineAt(index.row());\n"
        "    // a contributor's word\n"
        "    case Qt::ToolTipRole: return platform::plainTip(lineAt(index.row()));\n"
        "    default: return {};\n    }\n}\n"),
    "src/chat/classroom/ui/Window.cpp": (
        "class QLabel;\n"
        "std::array<QLabel*, 3> rows{};\n"
        "void Window::build()\n{\n"
        "    // new QLabel(this) is what this file no longer does\n"
        "    auto* l = new platform::PlainLabel(QStringLiteral(\"Name\"), this);\n"
        "    auto* m = named<platform::PlainLabel>(this, \"Lblusers\");\n"
        "    if (auto* label = qobject_cast<QLabel*>(watched))\n        label->setText(name);\n"
        "    connect(pad, &Pad::changed, m, &QLabel::setText);\n"
        "    b->setToolTip(QStringLiteral(\"Help\"));\n"
        "    b->setToolTip(\"Close\");\n"
        "    c->setToolTip(QString());\n"
        "    c->setToolTip({});\n"
        "    d->setWhatsThis(tr(\"What\"));\n"
        "    e->setToolTip(QStringLiteral(\"Sending to \") + QStringLiteral(\"all\"));\n"
        "    f->setToolTip(platform::plainTip(name));\n"
        "    g->setToolTip(m_auto ? platform::plainTip(m_target) : toolTip());\n"
        "    item->setData(Qt::ToolTipRole, platform::plainTip(name));\n"
        "    combo->setItemData(0, QStringLiteral(\"first\"), Qt::ToolTipRole);\n"
        "    QToolTip::showText(pos, platform::plainTip(name), this);\n"
        "    m->setText(QStringLiteral(\"setHtml(<b>)\"));\n"
        "    auto* form = new QFormLayout;\n"
        "    form->addRow(new platform::PlainLabel(QStringLiteral(\"Your ID:\")), box);\n"
        "    form->addRow(caption, box);\n"
        "    form->addRow(buttons);\n"
        "}\n"
        "QVariant Model::data(const QModelIndex& index, int role) const\n{\n"
        "    if (role == Qt::ToolTipRole)\n        return plainTip(name(index));\n    return {};\n}\n"),
    "src/controls/hyperlink/LinkLabel.h": "class LinkLabel : public QLabel {\n};\n",
    "src/controls/hyperlink/LinkLabel.cpp": (
        "LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent)\n{\n"
        "    setTextFormat(Qt::PlainText);\n    setMouseTracking(true);\n}\n"),
    "src/shell/ui/FrmWebControls.h": "struct FrmWeb::Controls {\n    QTextBrowser* brwWebBrowser;\n};\n",
    "src/shell/ui/FrmWeb.cpp": (
        "void FrmWeb::build()\n{\n    m_ui->brwWebBrowser = new QTextBrowser(this);\n"
        "    m_ui->brwWebBrowser->setHtml(page);\n}\n"),
    "src/widgets/ColorApply.cpp": "bool rich(QWidget* w)\n{\n    return qobject_cast<const QTextBrowser*>(w);\n}\n",
    "src/chat/common/ui/PaneControls.h": "struct Pane::Controls {\n    QTextEdit* TxtMsg = nullptr;\n};\n",
    "src/chat/common/ui/Pane.cpp": (
        "#include \"chat/common/ui/PaneControls.h\"\n"
        "void Pane::build()\n{\n    m_ui->TxtMsg = named<QTextEdit>(this, \"TxtMsg\");\n"
        "    m_ui->TxtMsg->setReadOnly(true);\n    m_ui->TxtMsg->setAcceptRichText(false);\n}\n"
        "void Pane::show(const QString& post)\n{\n    m_ui->TxtMsg->setPlainText(post);\n"
        "    m_ui->Line->setText(post);\n}\n"),
}

# (what, path, text, line the check names, words of its message)
BAD = [
    ("a QLabel made with new", "src/chat/classroom/ui/TestTab.cpp",
     "void f()\n{\n    auto* l = new QLabel(this);\n}\n", 3, "makes a QLabel"),
    ("a QLabel made by a helper", "src/chat/classroom/ui/TestTab.cpp",
     "void f()\n{\n    m_ui->LblStudents[i] = named<QLabel>(rows, name);\n}\n", 3, "makes a QLabel"),
    ("a QLabel object", "src/widgets/Row.cpp", "void f()\n{\n    QLabel caption(text);\n}\n", 3, "makes a QLabel"),
    ("a class deriving from QLabel", "src/widgets/Note.h", "#pragma once\nclass Note : public QLabel {\n};\n", 2,
     "Note derives from QLabel"),
    ("a control's label left automatic", "src/controls/thumbnail/Caption.h", "class Caption : public QLabel {\n};\n",
     1, "Caption derives from QLabel and its constructor does not set Qt::PlainText"),
    ("a format other than plain", "src/chat/classroom/ui/frmMainTabs.cpp",
     "void f()\n{\n    m_ui->LblStudent[i]->setTextFormat(format);\n}\n", 3, "sets the text format format"),
    ("the format as a property", "src/widgets/Row.cpp",
     "void f()\n{\n    label->setProperty(\"textFormat\", 1);\n}\n", 3, '"textFormat"'),
    ("a message box of its own", "src/exchange/ui/Nots.cpp",
     "void f()\n{\n    QMessageBox::information(this, title, word);\n}\n", 3, "QMessageBox"),
    ("a form row labelled by a text", "src/chat/client/ui/FrmNewStudent.cpp",
     "void f()\n{\n    auto* form = new QFormLayout;\n    form->addRow(QStringLiteral(\"Class:\"), box);\n}\n", 4,
     "addRow takes the label"),
    ("a tool tip of a name", "src/widgets/FittedLabel2.cpp",
     "void f()\n{\n    setToolTip(shown == m_full ? QString() : m_full);\n}\n", 3, "setToolTip takes"),
    ("a literal joined with a name", "src/chat/classroom/ui/frmMain.cpp",
     "void f()\n{\n    m_ui->Lblusers->setToolTip(QStringLiteral(\"Sending to user: \") + name);\n}\n", 3,
     "setToolTip takes"),
    ("the helper's result joined with more", "src/chat/classroom/ui/frmMain.cpp",
     "void f()\n{\n    b->setToolTip(platform::plainTip(name) + note);\n}\n", 3, "setToolTip takes"),
    ("a What's-This of a post", "src/chat/common/ui/BoardTab.cpp",
     "void f()\n{\n    list->setWhatsThis(post.subject);\n}\n", 3, "setWhatsThis takes"),
    ("a tool tip shown by hand", "src/exchange/ui/FrmStats.cpp",
     "void f()\n{\n    QToolTip::showText(pos, contributor, this);\n}\n", 3, "QToolTip::showText takes"),
    ("a role let through to a later return", "src/exchange/WordList2.cpp",
     "QVariant M::data(const QModelIndex& index, int role) const\n{\n"
     "    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))\n        return {};\n"
     "    return m_words.at(index.row()).toString();\n}\n", 3, "names Qt::ToolTipRole"),
    ("a role given a word", "src/exchange/WordList2.cpp",
     "QVariant M::data(const QModelIndex& index, int role) const\n{\n    switch (role) {\n"
     "    case Qt::WhatsThisRole: return m_words.at(index.row());\n    }\n}\n", 4, "names Qt::WhatsThisRole"),
    ("an item's tool tip of a name", "src/chat/classroom/ui/Users.cpp",
     "void f()\n{\n    item->setData(Qt::ToolTipRole, nick);\n}\n", 3, "names Qt::ToolTipRole"),
    ("markup outside the document windows", "src/chat/common/ui/BoardTab.cpp",
     "void f()\n{\n    m_ui->TxtMsg->setHtml(message);\n}\n", 3, "setHtml reads markup"),
    ("a browser outside the document windows", "src/dictionary/ui/FrmInfo.cpp",
     "void f()\n{\n    auto* b = new QTextBrowser(this);\n}\n", 3, "makes a QTextBrowser"),
    ("a rich format named", "src/widgets/Note.cpp",
     "void f()\n{\n    doc.setDefaultTextOption(Qt::RichText);\n}\n", 3, "Qt::RichText"),
    ("a text box taking rich pastes", "src/dictionary/ui/AutoLookupTab.cpp",
     "void f()\n{\n    m_ui->TxtSoka = new QTextEdit(this);\n    m_ui->TxtSoka->setReadOnly(true);\n}\n", 3,
     "without setAcceptRichText(false)"),
    ("a text box given its text at its making", "src/dictionary/ui/AutoLookupTab.cpp",
     "void f()\n{\n    auto* box = new QTextEdit(found, this);\n    box->setAcceptRichText(false);\n}\n", 3,
     "makes a QTextEdit with a text"),
    ("a text box's text guessed", "src/chat/common/ui/Pane.cpp",
     "#include \"chat/common/ui/PaneControls.h\"\nvoid Pane::show(const QString& post)\n{\n"
     "    m_ui->TxtMsg->setText(post);\n}\n", 4, "gives the QTextEdit TxtMsg text by setText"),
    ("a line appended, guessed", "src/chat/common/ui/Chat.cpp",
     "void Chat::show(QTextEdit* pane, const QString& line)\n{\n    pane->append(line);\n}\n", 3,
     "gives the QTextEdit pane text by append"),
]


class PlainText(unittest.TestCase):
    def run_on(self, files):
        return run_check(plain_text.main, ["--root", temporary_tree(self, files)])

    def test_a_tree_that_shows_outside_text_as_typed_passes(self):
        self.assertEqual(self.run_on(GOOD), (0, []))

    def test_each_way_to_read_text_as_markup_is_named(self):
        assert_each_named_once(self, plain_text.main, GOOD, BAD)

    def test_a_tree_without_src_cannot_be_checked(self):
        self.assertEqual(self.run_on({"README.md": "nothing\n"})[0], 2)


if __name__ == "__main__":
    unittest.main()
