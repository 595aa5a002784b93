/*
 * Turns board posts into the two board messages and reads received ones back into rows. Each field
 * of a row ends with its own separator character. subjectsMessage and repliesMessage clean the
 * fields and hand the rows to newestRows, which keeps as many of the newest rows as fit in
 * maxBytes and then adds a closing row of separators alone. parse checks the leading word, and
 * rowsOf splits the rest and drops rows whose fields are all empty, so the closing row is dropped
 * as well.
 */
#include "chat/common/BoardRows.h"

#include "chat/protocol/Arguments.h"
#include "chat/protocol/Builders.h"

#include <QStringList>

namespace chat::common {

namespace {

constexpr QChar kEndId{u'\x0e'};
constexpr QChar kEndHeading{u'\x0f'};
constexpr QChar kEndMessage{u'\x10'};
constexpr QChar kEndReply{u'\x11'};

const QString kSubjectsWord = QStringLiteral("\x01msgarray1");
const QString kRepliesWord = QStringLiteral("\x01msgarray2");

// A field never carries a row separator, whatever a file edited elsewhere
// holds.
QString field(const QString& text)
{
    return protocol::cleanArgument(u"\x02\x03", text);
}

std::vector<BoardRow> rowsOf(QStringView rows, int fields)
{
    std::vector<BoardRow> out;
    const QChar ends[] = {kEndId, kEndHeading, kEndMessage, kEndReply};
    QString parts[4];
    int field = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A field ends only at its own separator; any other separator character found first stays
        // in the field's text.
        if (rows[i] != ends[field])
            continue;
        parts[field] = rows.mid(start, i - start).toString();
        start = i + 1;
        if (++field < fields)
            continue;
        // A row is pushed only once its last separator is seen, so text after the last complete
        // row is not returned.
        BoardRow row{parts[0], parts[1], parts[2], fields == 4 ? parts[3] : QString()};
        if (!(row.first.isEmpty() && row.heading.isEmpty() && row.message.isEmpty() && row.replyId.isEmpty()))
            out.push_back(std::move(row));
        field = 0;
    }
    return out;
}

std::vector<BoardRow> parse(const QString& whole, const QString& word, int fields)
{
    // The word is matched in any letter case; a message that starts with another word gives no
    // rows.
    if (!whole.startsWith(word, Qt::CaseInsensitive))
        return {};
    return rowsOf(QStringView(whole).mid(word.size()), fields);
}

} // namespace

namespace {

// The newest rows whose message, with its word, closing row and terminator,
// stays within maxBytes; in stored order.
QByteArray newestRows(protocol::MessageId id, const QStringList& rows, const QString& closing, qsizetype maxBytes,
                      std::size_t* kept)
{
    const qsizetype frame = protocol::build(id, closing).size();
    qsizetype size = frame;
    qsizetype first = rows.size();
    while (first > 0) {
        // Rows are taken newest first from the end, counted in UTF-8 bytes. The first row that
        // would pass maxBytes stops the loop, even when an older, shorter row would still fit.
        const qsizetype row = rows[first - 1].toUtf8().size();
        if (size + row > maxBytes)
            break;
        size += row;
        --first;
    }
    if (kept)
        *kept = std::size_t(rows.size() - first);
    // When no row fits, or none is given, the message is the word alone, without the closing row.
    if (first == rows.size())
        return protocol::build(id);
    return protocol::build(id, rows.mid(first).join(QString()) + closing);
}

} // namespace

QByteArray subjectsMessage(const std::vector<BoardPost>& subjects, qsizetype maxBytes, std::size_t* kept)
{
    QStringList rows;
    for (const BoardPost& s : subjects)
        rows << QString::number(s.id) + kEndId + field(s.heading) + kEndHeading + field(s.message) + kEndMessage;
    return newestRows(protocol::MessageId::MsgArray1, rows, QString(kEndId) + kEndHeading + kEndMessage, maxBytes,
                      kept);
}

QByteArray repliesMessage(const std::vector<BoardPost>& replies, qsizetype maxBytes, std::size_t* kept)
{
    QStringList rows;
    for (const BoardPost& r : replies)
        rows << QString::number(r.subjectId) + kEndId + field(r.heading) + kEndHeading + field(r.message) + kEndMessage
                    + QString::number(r.id) + kEndReply;
    return newestRows(protocol::MessageId::MsgArray2, rows, QString(kEndId) + kEndHeading + kEndMessage + kEndReply,
                      maxBytes, kept);
}

std::vector<BoardRow> parseSubjects(const QString& wholeMessage)
{
    return parse(wholeMessage, kSubjectsWord, 3);
}

std::vector<BoardRow> parseReplies(const QString& wholeMessage)
{
    return parse(wholeMessage, kRepliesWord, 4);
}

std::vector<BoardRow> subjectRowsOf(const QString& rows)
{
    return rowsOf(rows, 3);
}

std::vector<BoardRow> replyRowsOf(const QString& rows)
{
    return rowsOf(rows, 4);
}

} // namespace chat::common
