#pragma once

// Typing into a window's compose boxes in any order, and what a raw peer
// reads from the chat line that follows.
#include "ChatTestSupport.h"

#include "chat/protocol/CodeStringDecoders.h"
#include "support/Controls.h"

#include <QLineEdit>
#include <QTest>

namespace chattest {

// Keys for one box: letters and digits as they are, "\b" Backspace, "\r" Enter.
struct Keys {
    const char* box;
    const char* keys;
};

inline void typeInto(QWidget& root, std::initializer_list<Keys> steps)
{
    for (const Keys& step : steps) {
        auto* box = testsupport::control<QLineEdit>(root, step.box);
        for (const char* k = step.keys; *k; ++k) {
            if (*k == '\b')
                QTest::keyClick(box, Qt::Key_Backspace);
            else if (*k == '\r')
                QTest::keyClick(box, Qt::Key_Return);
            else
                QTest::keyClicks(box, QString(QLatin1Char(*k)));
        }
    }
}

// What a student's pane shows for the first `word` line in the bytes: the
// line as the chat decoder makes it, sender and terminator left off.
inline QString decodedLine(const QByteArray& received, const QByteArray& word)
{
    const qsizetype start = received.indexOf("\x01" + word + ";");
    if (start < 0)
        return QStringLiteral("<no line>");
    const qsizetype from = start + word.size() + 2;
    qsizetype end = received.indexOf('\r', from);
    const QString argument = QString::fromUtf8(received.mid(from, end < 0 ? -1 : end - from));
    QString shown = word == "chinachat" ? chat::protocol::AppendChineseLine(argument)
                    : word == "pinyin"  ? chat::protocol::AppendPinyinLine(argument)
                                        : chat::protocol::AppendMixedLine(argument);
    shown.chop(2); // CR LF
    return shown.mid(shown.indexOf(u':') + 1);
}

// True when text has the shape: "*" stands for one CJK character, every
// other character for itself.
inline bool matchesShape(const QString& text, const QString& shape)
{
    if (text.size() != shape.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool cjk = text[i].unicode() >= 0x3400 && text[i].unicode() < 0xA000;
        if (shape[i] == u'*' ? !cjk : shape[i] != text[i])
            return false;
    }
    return true;
}

} // namespace chattest
