#include "chat/common/BoardListing.h"

#include "chat/protocol/CodeStringDecoders.h"
#include "platform/OutsideText.h"

#include <QHash>

namespace chat::common {

namespace {

// What the "Re." word of a reply's heading decodes to; the list shows
// "Re: " in its place.
const QString kReplyWord = QStringLiteral(" Re.");

// A heading is listed on one line: a break in it could start what reads as
// another row of the list.
QString listedHeading(const QString& heading)
{
    return platform::onOneLine(protocol::tecken(heading));
}

QString replyLine(const QString& heading)
{
    QString text = listedHeading(heading);
    if (text.startsWith(kReplyWord))
        text.remove(0, kReplyWord.size());
    return QStringLiteral("   -Re: ") + text;
}

} // namespace

std::vector<BoardEntry> boardEntries(const std::vector<BoardRow>& subjects, const std::vector<BoardRow>& replies)
{
    QHash<QString, std::vector<const BoardRow*>> bySubject;
    for (const BoardRow& r : replies)
        bySubject[r.first].push_back(&r);
    std::vector<BoardEntry> out;
    out.reserve(subjects.size() + replies.size());
    for (auto s = subjects.rbegin(); s != subjects.rend(); ++s) {
        out.push_back({listedHeading(s->heading), u'M' + s->first, s->message});
        const auto it = bySubject.constFind(s->first);
        if (it == bySubject.cend())
            continue;
        for (const BoardRow* r : *it)
            out.push_back({replyLine(r->heading), u'S' + r->replyId, r->message});
    }
    return out;
}

std::vector<BoardRow> subjectRows(const std::vector<BoardPost>& subjects)
{
    std::vector<BoardRow> rows;
    rows.reserve(subjects.size());
    for (const BoardPost& s : subjects)
        rows.push_back({QString::number(s.id), s.heading, s.message, {}});
    return rows;
}

std::vector<BoardRow> replyRows(const std::vector<BoardPost>& replies)
{
    std::vector<BoardRow> rows;
    rows.reserve(replies.size());
    for (const BoardPost& r : replies)
        rows.push_back({QString::number(r.subjectId), r.heading, r.message, QString::number(r.id)});
    return rows;
}

} // namespace chat::common
