#pragma once

// The panes that grow with what students send, filled past their bound the
// way lines reach them: the same check for the teacher's window and the
// student's.
#include "ChatTestSupport.h"

#include "chat/protocol/Builders.h"
#include "chat/protocol/CodeItems.h"
#include "chat/protocol/Limits.h"
#include "support/Controls.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace chattest {

// One pane of a window, the button that clears it, and line i as it
// travels to that pane from the student "Ann".
struct BoundedPane {
    const char* name;
    const char* clear;
    std::function<QByteArray(int)> line;
};

// The text a pane shows, plain or rich.
inline QString paneText(const QWidget& window, const char* name)
{
    auto* pane = testsupport::control<QWidget>(window, name);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(pane))
        return plain->toPlainText();
    return qobject_cast<QTextEdit*>(pane)->toPlainText();
}

inline QString numbered(int i)
{
    return QStringLiteral("line %1.").arg(i);
}

// The four panes, filled by relayed chat lines.
inline std::vector<BoundedPane> relayedPanes(const char* chatClear, const char* chineseClear, const char* pinyinClear,
                                             const char* multiClear, bool toStudents)
{
    using namespace chat::protocol;
    // What each pane is written in: chosen characters, typed letters.
    const auto chinese = [](int i) {
        QString code = code::codeItem(u'\u4F60');
        for (const QChar c : numbered(i))
            code += code::codeItem(c.unicode());
        return code;
    };
    const auto pinyin = [](int i) {
        QString code;
        for (const QChar c : numbered(i))
            code += code::letterItem(c);
        return code;
    };
    const QString ann = QStringLiteral("Ann");
    if (!toStudents)
        return {
            {"txtChat", chatClear, [=](int i) { return chatMessage(ann, numbered(i)); }},
            {"txtChinaChat", chineseClear, [=](int i) { return chinaChatMessage(ann, chinese(i)); }},
            {"Txtpinyin", pinyinClear, [=](int i) { return pinyinMessage(ann, pinyin(i)); }},
            {"TextBox7", multiClear, [=](int i) { return multiChatMessage(ann, chinese(i)); }},
        };
    const QString from = ann + QStringLiteral(" :");
    return {
        {"txtChat", chatClear, [=](int i) { return build(MessageId::ChatToStudents, from + numbered(i)); }},
        {"txtChinaChat", chineseClear, [=](int i) { return build(MessageId::ChinaChatRelay, from + chinese(i)); }},
        {"Txtpinyin", pinyinClear, [=](int i) { return build(MessageId::PinyinToStudents, from + pinyin(i)); }},
        {"TextBox7", multiClear, [=](int i) { return build(MessageId::MultiChatRelay, from + chinese(i)); }},
    };
}

// Sends kMaxPaneLines + 20 numbered lines to each pane, then clears it with
// its button and sends kMaxPaneLines + 5 more: each time the pane shows the
// newest kMaxPaneLines lines, the oldest first, each whole.
inline void expectNewestLinesKept(const QWidget& window, const std::function<void(const QByteArray&)>& send,
                                  const std::vector<BoundedPane>& panes)
{
    constexpr int kMax = chat::protocol::kMaxPaneLines;
    for (const BoundedPane& p : panes)
        for (const int extra : {20, 5}) {
            QByteArray lines;
            for (int i = 0; i < kMax + extra; ++i)
                lines += p.line(i);
            send(lines);
            const QString last = numbered(kMax + extra - 1);
            ASSERT_TRUE(waitUntil([&] { return paneText(window, p.name).trimmed().endsWith(last); }, 20000)) << p.name;
            const QStringList shown = paneText(window, p.name).split(u'\n', Qt::SkipEmptyParts);
            EXPECT_EQ(shown.size(), kMax) << p.name;
            EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Ann"))) << p.name;
            EXPECT_TRUE(shown.first().trimmed().endsWith(numbered(extra)))
                << p.name << " " << shown.first().toStdString();
            testsupport::control<QPushButton>(window, p.clear)->click();
            EXPECT_TRUE(paneText(window, p.name).isEmpty()) << p.name;
        }
}

// Long lines: the pane keeps no more than kMaxPaneCharacters, the oldest
// lines going whole and the newest shown whole.
inline void expectLongLinesKeptWhole(const QWidget& window, const char* pane,
                                     const std::function<void(const QByteArray&)>& send,
                                     const std::function<QByteArray(const QString&)>& line)
{
    constexpr int kLetters = 60 * 1000;
    const int lines = chat::protocol::kMaxPaneCharacters / kLetters + 2;
    for (int i = 0; i < lines; ++i)
        send(line(numbered(i) + QString(kLetters, u'w')));
    const QString last = numbered(lines - 1);
    ASSERT_TRUE(waitUntil([&] { return paneText(window, pane).contains(last); }, 30000));
    const QString text = paneText(window, pane);
    EXPECT_LE(text.size(), chat::protocol::kMaxPaneCharacters);
    const QStringList shown = text.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(shown.size(), 2);
    EXPECT_LT(shown.size(), lines);
    for (const QString& l : shown) {
        EXPECT_TRUE(l.startsWith(QStringLiteral("Ann"))) << l.left(40).toStdString();
        EXPECT_TRUE(asWritten(l).endsWith(QString(100, u'w'))) << l.left(40).toStdString();
    }
    EXPECT_TRUE(shown.last().contains(last));
}

} // namespace chattest
