#pragma once

// The message board of the chat windows: writing a post through its boxes
// and reading the list as a user sees it.
#include "ChatTestSupport.h"

#include "chat/classroom/ui/BoardTab.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace chattest {

// The lines of the board's list, top to bottom.
inline QStringList boardLines(const chat::classroom::BoardTab& board)
{
    QStringList lines;
    for (int i = 0; i < board.Lista->count(); ++i)
        lines << board.Lista->item(i)->text();
    return lines;
}

// Writes a heading of one English word and a message of the first
// candidate of a syllable, then presses the post button of the mode.
inline void writeAndPost(chat::classroom::BoardTab& board, const QString& word, const char* syllable)
{
    QTest::keyClicks(board.TxtHeadingText, word);
    QTest::keyClick(board.TxtHeadingText, Qt::Key_Return);
    QTest::keyClicks(board.TxtChineseMessage, syllable);
    QTest::keyClick(board.TxtChineseMessage, Qt::Key_1);
    QPushButton* post = board.CmdSubject->isEnabled() ? board.CmdSubject : board.CmdReply;
    post->click();
}

// Chooses the list line that holds the text; false when there is none.
inline bool choose(chat::classroom::BoardTab& board, const QString& text)
{
    const QStringList lines = boardLines(board);
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text)) {
            board.Lista->setCurrentRow(i);
            return true;
        }
    return false;
}

} // namespace chattest
