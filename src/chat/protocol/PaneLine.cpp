/*
 * Builds the text a pane shows for a said line, a join and a rename, with every name passed
 * through platform::shownName, every said text through platform::shownSaid, and a line end at the
 * close. The overloads that take a whole received line or notice cut it into parts and hand them
 * to the overloads that take parts, so both paths shape a line the same way.
 */
#include "chat/protocol/PaneLine.h"

#include "platform/OutsideText.h"

namespace chat::protocol {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kRenamed = QStringLiteral(" Is now known as ");
const QString kDots = QStringLiteral("...");
} // namespace

QString paneLine(QStringView name, QStringView between, QStringView text, QStringView end)
{
    return platform::shownName(name) + between.toString() + platform::shownSaid(text) + end.toString();
}

QString paneLine(QStringView received)
{
    // A line ending in CR LF has an end of 2, one ending in a lone CR or LF has 1, and one with
    // neither has 0, so it gets CR LF.
    const qsizetype endSize = received.endsWith(u"\r\n")                             ? 2
                              : received.endsWith(u'\r') || received.endsWith(u'\n') ? 1
                                                                                     : 0;
    const QStringView line = received.chopped(endSize);
    const QString end = endSize > 0 ? received.last(endSize).toString() : kCrLf;
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return platform::shownSaid(line) + end;
    qsizetype nameEnd = colon;
    // Blanks before the colon go into the between part: for "Ann  : hi" the colon is at 5, nameEnd
    // steps back to 3, and the parts are "Ann", "  :" and " hi".
    while (nameEnd > 0 && line[nameEnd - 1] == u' ')
        --nameEnd;
    return paneLine(line.first(nameEnd), line.mid(nameEnd, colon + 1 - nameEnd), line.mid(colon + 1), end);
}

QString joinLine(QStringView name, QStringView joined)
{
    return platform::shownName(name) + joined.toString() + kCrLf;
}

QString renameLine(QStringView notice)
{
    // The dots are cut off before the search and added back in both results; with no rename words
    // in it, the rest is shown as one name.
    const QStringView names = notice.endsWith(kDots) ? notice.chopped(kDots.size()) : notice;
    const qsizetype at = names.indexOf(kRenamed);
    if (at < 0)
        return platform::shownName(names) + kDots + kCrLf;
    return renameLine(names.first(at), kRenamed, names.mid(at + kRenamed.size()), kDots);
}

QString renameLine(QStringView old, QStringView words, QStringView nick, QStringView dots)
{
    return platform::shownName(old) + words.toString() + platform::shownName(nick) + dots.toString() + kCrLf;
}

} // namespace chat::protocol
