#pragma once

// The message board of the chat windows: writing a post through its boxes
// and reading the list as a user sees it, on the window the board is on.
#include "ChatTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace chattest {

// The lines of the board's list, top to bottom.
inline QStringList boardLines(const QWidget& window)
{
    const auto* list = testsupport::control<QListWidget>(window, "Lista");
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// The sign on the board's reading page as the student reads it: the text
// of the label shown there, empty while none is.
inline QString boardSign(const QWidget& window)
{
    const QWidget* reading = testsupport::control<QTabWidget>(window, "MsgTab")->widget(0);
    for (const QLabel* label : reading->findChildren<QLabel*>())
        if (!label->isHidden() && !label->text().isEmpty())
            return label->text();
    return {};
}

// Writes a heading of one English word and a message of the first
// candidate of a syllable, then presses the post button of the mode.
inline void writeAndPost(QWidget& window, const QString& word, const char* syllable)
{
    auto* heading = testsupport::control<QLineEdit>(window, "TxtHeadingText");
    QTest::keyClicks(heading, word);
    QTest::keyClick(heading, Qt::Key_Return);
    auto* message = testsupport::control<QLineEdit>(window, "TxtChineseMessage");
    QTest::keyClicks(message, syllable);
    QTest::keyClick(message, Qt::Key_1);
    auto* subject = testsupport::control<QPushButton>(window, "CmdSubject");
    (subject->isEnabled() ? subject : testsupport::control<QPushButton>(window, "CmdReply"))->click();
}

// Chooses the list line that holds the text; false when there is none.
inline bool choose(QWidget& window, const QString& text)
{
    const QStringList lines = boardLines(window);
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text)) {
            testsupport::control<QListWidget>(window, "Lista")->setCurrentRow(i);
            return true;
        }
    return false;
}

} // namespace chattest
