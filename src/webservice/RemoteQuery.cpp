/*
 * Posts one statement to the service and turns the streamed answer into rows. prepare writes the
 * request into the SOAPSender, and Send hands the answer's bytes to AnswerRows. AnswerRows feeds
 * them to an AnswerReader, passes its result text on to a RowsetReader, and hands each full piece
 * of rows to the RowPieces taker. The reading may end early, with success and `more` set, at the
 * taker's row or byte bound; after a failure, the rows read whole are still handed on. The
 * whole-answer and first-row readings are built on this with a taker that keeps the piece it is
 * given.
 */
#include "webservice/RemoteQuery.h"

#include "webservice/AnswerReader.h"
#include "webservice/RowsetReader.h"
#include "webservice/ServiceProtocol.h"

#include <algorithm>
#include <limits>

namespace webservice {

namespace {

// Reads an answer's bytes as SOAPSender hands them on: its result's text
// into rows, the rows handed on in pieces.
class AnswerRows {
public:
    // m_answer calls back into rowset, which uses m_rows; the members are declared so that m_rows
    // is built before m_answer.
    explicit AnswerRows(const RowPieces& pieces)
        : m_pieces(pieces)
        , m_answer([this](QStringView text, QString* why) { return rowset(text, why); })
    {
        // With a row bound, the first piece is no larger than it: rowsPerPiece 500 and mostRows 1
        // make a piece of one row, handed on as soon as that row is read.
        m_rows.setPieceRows(pieces.mostRows > 0 ? qsizetype(std::min<qint64>(pieces.rowsPerPiece, pieces.mostRows))
                                                : pieces.rowsPerPiece);
        m_rows.setPieceBytes(pieces.pieceBytes);
        m_rows.setUnreadableDatesAsNull(pieces.unreadableDatesAsNull);
    }

    // The reading ended after the rows its taker uses, or at the most bytes
    // read.
    bool enough() const { return m_enough; }

    bool take(QByteArrayView bytes, QString* why)
    {
        const qint64 most = m_pieces.mostBytes;
        // Bytes past the bound are never fed: with mostBytes 1000, 900 bytes already read and a
        // chunk of 300, only 100 go in, and later chunks are cut to nothing.
        if (most > 0 && bytes.size() > most - m_bytes)
            bytes = bytes.first(most - m_bytes);
        m_bytes += bytes.size();
        if (!m_answer.feed(bytes)) {
            *why = m_answer.error();
            return false;
        }
        // Returning false ends Send; post then sees enough() and reports success with more set. An
        // answer that is already well formed by then has ended, and is read to its end as usual.
        if (most > 0 && m_bytes >= most && !m_answer.wellFormed()) {
            // Every row of the bytes fed has been read: what waits is handed
            // on, and the rest is never read.
            if (!handOn(why))
                return false;
            m_enough = true;
            *why = QStringLiteral("the most bytes read have come");
            return false;
        }
        if (m_pieces.progress)
            m_pieces.progress(m_bytes, m_handed + m_rows.rows().rowCount());
        return true;
    }

    // The whole answer has come.
    bool finish(QString* why)
    {
        // The answer is checked as a whole before the rowset, and the last, possibly short, piece
        // is handed on only when both have ended well.
        if (!m_answer.finish()) {
            *why = m_answer.error();
            return false;
        }
        if (!m_rows.finish()) {
            *why = m_rows.error();
            return false;
        }
        return handOn(why);
    }

    // After a failure: the rows read whole before it, unless their taker
    // stopped the answer or none is left.
    void salvage()
    {
        QString ignored;
        if (!m_stopped && !m_rows.rows().isEmpty())
            handOn(&ignored);
    }

private:
    bool rowset(QStringView text, QString* why)
    {
        // feed stops early when a piece fills, so the loop hands that piece on, and readMore goes
        // on through the text already fed before the next piece fills.
        bool more = m_rows.feed(text);
        while (more && m_rows.pieceFull()) {
            if (!handOn(why))
                return false;
            if (m_pieces.mostRows > 0 && m_handed >= m_pieces.mostRows) {
                // The rest is never read: the post ends here.
                m_enough = true;
                *why = QStringLiteral("the rows used have come");
                return false;
            }
            if (m_pieces.mostRows > 0)
                m_rows.setPieceRows(qsizetype(std::min<qint64>(m_pieces.rowsPerPiece, m_pieces.mostRows - m_handed)));
            more = m_rows.readMore();
        }
        if (!more)
            *why = m_rows.error();
        return more;
    }

    bool handOn(QString* why)
    {
        const Recordset piece = m_rows.takeRows();
        // The first piece is handed on even when empty, so the taker of an answer with no rows
        // still gets its columns; later empty pieces are skipped.
        if (piece.isEmpty() && m_handedOnce)
            return true;
        m_handedOnce = true;
        m_handed += piece.rowCount();
        if (!m_pieces.take(piece, why)) {
            m_stopped = true;
            return false;
        }
        return true;
    }

    const RowPieces& m_pieces;
    RowsetReader m_rows;
    AnswerReader m_answer;
    qint64 m_bytes = 0;
    qint64 m_handed = 0;
    bool m_handedOnce = false;
    bool m_stopped = false; // by the taker
    bool m_enough = false;
};

// Writes the request into the sender; false when the host is refused.
bool prepare(SOAPSender& sender, const QString& serviceHost, const QString& statement, QString* error)
{
    const QString ns = QString::fromLatin1(protocol::kServiceNamespace);
    const std::optional<QUrl> url = protocol::serviceUrl(serviceHost, error);
    if (!url)
        return false;
    sender.BeginBodyPart(QString::fromLatin1(protocol::kOperation), ns);
    sender.BeginElement(QString::fromLatin1(protocol::kParameter), ns);
    sender.WriteText(statement);
    sender.EndElement();
    sender.EndBodyPart();
    sender.setSoapAction(QString::fromLatin1(protocol::kSoapAction));
    sender.setServiceUrl(*url);
    return true;
}

QueryAnswer post(SOAPSender& sender, const QString& serviceHost, const QString& statement, RequestKind kind,
                 const RowPieces& pieces)
{
    QueryAnswer answer;
    if (!prepare(sender, serviceHost, statement, &answer.error))
        return answer;
    AnswerRows rows(pieces);
    const bool sent =
        sender.Send([&rows](QByteArrayView bytes, QString* why) { return rows.take(bytes, why); }, &answer.error, kind);
    // An early end also makes Send fail, because take returned false. enough() tells that apart
    // from a real failure, and the stop reason left in error is cleared.
    if ((sent && rows.finish(&answer.error)) || rows.enough()) {
        answer.ok = true;
        answer.more = rows.enough();
        answer.error.clear();
        return answer;
    }
    answer.answerLost = sender.answerLost();
    rows.salvage();
    return answer;
}

QueryAnswer post(SOAPSender& sender, const QString& serviceHost, const QString& statement, RequestKind kind,
                 QueryRead read)
{
    if (read == QueryRead::PostOnly) {
        QueryAnswer answer;
        if (!prepare(sender, serviceHost, statement, &answer.error))
            return answer;
        // The answer to a change is not read.
        answer.ok = sender.Send([](QByteArrayView, QString*) { return true; }, &answer.error, kind);
        answer.answerLost = sender.answerLost();
        return answer;
    }
    Recordset whole;
    RowPieces pieces;
    // With no row or byte bound on a piece, the rows come as one piece, which the taker below
    // keeps.
    pieces.rowsPerPiece = std::numeric_limits<qsizetype>::max();
    pieces.pieceBytes = 0;
    if (read == QueryRead::FirstRow)
        pieces.mostRows = 1;
    pieces.take = [&whole](const Recordset& piece, QString*) {
        whole = piece;
        return true;
    };
    QueryAnswer answer = post(sender, serviceHost, statement, kind, pieces);
    if (answer.ok) {
        whole.squeeze();
        answer.rows = std::move(whole);
    }
    return answer;
}

// What a statement's shape says it does; a text alone is taken for a change.
RequestKind kindOf(const ServiceStatement& statement)
{
    return statement.reads() ? RequestKind::Read : RequestKind::Change;
}

} // namespace

QueryAnswer postGetData(SOAPSender& sender, const QString& serviceHost, const QString& statement,
                        const RowPieces& pieces)
{
    return post(sender, serviceHost, statement, RequestKind::Change, pieces);
}

QueryAnswer postGetData(SOAPSender& sender, const QString& serviceHost, const QString& statement, QueryRead read)
{
    return post(sender, serviceHost, statement, RequestKind::Change, read);
}

QueryAnswer RemoteQuery(SOAPSender& sender, const QString& serviceHost, Shape shape,
                        const QList<ServiceSql::Value>& values, QueryRead read)
{
    QueryAnswer answer;
    const std::optional<ServiceStatement> statement = serviceStatement(shape, values, &answer.error);
    if (!statement)
        return answer;
    return RemoteQuery(sender, serviceHost, *statement, read);
}

QueryAnswer RemoteQuery(SOAPSender& sender, const QString& serviceHost, const ServiceStatement& statement,
                        QueryRead read)
{
    return post(sender, serviceHost, statement.text(), kindOf(statement), read);
}

QueryAnswer RemoteQuery(SOAPSender& sender, const QString& serviceHost, const ServiceStatement& statement,
                        const RowPieces& pieces)
{
    return post(sender, serviceHost, statement.text(), kindOf(statement), pieces);
}

} // namespace webservice
