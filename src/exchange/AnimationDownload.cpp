#include "exchange/AnimationDownload.h"

#include "dictionary/CharacterDatabase.h"
#include "exchange/ExchangeTimes.h"
#include "exchange/Sentence.h"
#include "exchange/UploadCursor.h"
#include "platform/Database.h"
#include "strokes/AnimationPage.h"
#include "webservice/RemoteQuery.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace exchange {

using webservice::QueryAnswer;
using webservice::Recordset;
using webservice::RemoteQuery;
using webservice::RowPieces;
using webservice::ServiceStatement;
using webservice::Shape;
using webservice::SOAPSender;

namespace {

const QString kLastpost2 = QStringLiteral("lastpost2");

// Stores the animations of an answer a piece at a time, each piece in a
// transaction of its own, and keeps where the next download may resume.
class AnimationStore {
public:
    AnimationStore(const platform::Database& database, qint64 maxRows, AnimationsReceived& result)
        : m_database(database)
        , m_characters(database)
        , m_maxRows(maxRows)
        , m_result(result)
    {
    }

    bool take(const Recordset& piece, QString* why);
    // As far as the pieces stored so far go.
    const UploadCursor& cursor() const { return m_cursor; }

private:
    bool failed(QSqlDatabase& handle, const QString& why, QString* out)
    {
        handle.rollback();
        *out = why;
        return false;
    }

    const platform::Database& m_database;
    const dictionary::CharacterDatabase m_characters;
    const qint64 m_maxRows;
    AnimationsReceived& m_result;
    UploadCursor m_cursor;
};

bool AnimationStore::take(const Recordset& piece, QString* why)
{
    if (piece.isEmpty())
        return true;
    const qsizetype nummerColumn = piece.columnIndex(u"nummer");
    const qsizetype strokesColumn = piece.columnIndex(u"strokes");
    const qsizetype uploadedColumn = piece.columnIndex(u"uploaded");
    if (nummerColumn < 0 || strokesColumn < 0) {
        *why = QStringLiteral("The service's animations lack the character or the strokes.");
        return false;
    }
    const qsizetype rows = qsizetype(std::min<qint64>(piece.rowCount(), m_maxRows - m_result.received));
    QSqlDatabase handle = m_database.handle();
    if (!handle.transaction()) {
        *why = QStringLiteral("The character database could not be written: ") + handle.lastError().text();
        return false;
    }
    UploadCursor cursor = m_cursor;
    int stored = 0;
    int unreadable = 0;
    int unknown = 0;
    // Oldest upload first, so the newest of a character's uploads stays.
    for (qsizetype row = 0; row < rows; ++row) {
        if (uploadedColumn >= 0)
            cursor.seen(piece.text(row, uploadedColumn));
        bool ok = false;
        const qint64 nummer = piece.value(row, nummerColumn).toLongLong(&ok);
        const QString page = piece.text(row, strokesColumn);
        if (!ok || !strokes::AnimationPage::read(page)) {
            ++unreadable;
            continue;
        }
        QString error;
        const std::optional<dictionary::CharacterRow> known = m_characters.byNumber(nummer, &error);
        if (!known) {
            if (!error.isEmpty())
                return failed(handle, QStringLiteral("The character database could not be read: ") + error, why);
            ++unknown;
            continue;
        }
        // The cursor's own second comes again with every download.
        if (known->strokeanimation.toString() == page)
            continue;
        if (!m_characters.setStrokeAnimation(nummer, page, &error))
            return failed(handle, QStringLiteral("The character database could not be written: ") + error, why);
        ++stored;
    }
    if (!handle.commit())
        return failed(handle,
                      QStringLiteral("The character database could not be written: ") + handle.lastError().text(), why);
    m_cursor = cursor;
    m_result.received += int(rows);
    m_result.stored += stored;
    m_result.unreadable += unreadable;
    m_result.unknown += unknown;
    if (rows < piece.rowCount()) {
        *why = QStringLiteral("The web service sent more than %1 animations, twice as many as the character database "
                              "has characters; the rest was not read.")
                   .arg(m_maxRows);
        return false;
    }
    return true;
}

} // namespace

QChar AnimationDownload::character(qint64 nummer)
{
    return QChar(char16_t(quint16(qint16(nummer))));
}

AnimationList AnimationDownload::list(SOAPSender& sender, const QString& serviceHost, const QString& settingsFolder,
                                      const Progress& progress)
{
    AnimationList result;
    const std::optional<QString> lastpost2 = ExchangeTimes::readSetting(settingsFolder, kLastpost2, &result.error);
    if (!lastpost2)
        return result;
    result.lastpost2 = *lastpost2;
    const std::optional<ServiceStatement> statement =
        serviceStatement(Shape::NewAnimationList, {ExchangeTimes::askedFrom(*lastpost2)}, &result.error);
    if (!statement)
        return result;
    QList<qint64> numbers;
    RowPieces pieces;
    pieces.rowsPerPiece = kPieceRows;
    pieces.mostRows = kMaxListed;
    pieces.mostBytes = kMostListBytes;
    pieces.take = [&numbers](const Recordset& piece, QString*) {
        for (qsizetype row = 0; row < piece.rowCount(); ++row) {
            bool ok = false;
            const qint64 nummer = piece.value(row, 1).toLongLong(&ok);
            if (ok)
                numbers << nummer;
        }
        return true;
    };
    pieces.progress = progress;
    const QueryAnswer answer = RemoteQuery(sender, serviceHost, *statement, pieces);
    if (!answer.ok) {
        result.error = answer.error;
        return result;
    }
    numbers.squeeze();
    result.numbers = std::move(numbers);
    result.more = answer.more;
    result.ok = true;
    return result;
}

AnimationsReceived AnimationDownload::download(SOAPSender& sender, const QString& serviceHost,
                                               const QString& settingsFolder, const QString& lastpost2,
                                               const platform::Database& characterDatabase, const Progress& progress)
{
    AnimationsReceived result;
    result.lastpost2 = lastpost2;
    QString error;
    QSqlQuery counted = characterDatabase.run(QStringLiteral("SELECT count(*) FROM chinese"), {}, &error);
    if (!counted.next()) {
        result.error = QStringLiteral("The character database could not be read: ") + error;
        return result;
    }
    const qint64 characters = counted.value(0).toLongLong();
    counted.finish();
    const std::optional<ServiceStatement> statement =
        serviceStatement(Shape::NewAnimations, {ExchangeTimes::askedFrom(lastpost2)}, &result.error);
    if (!statement)
        return result;

    AnimationStore store(characterDatabase, characters * kRowsPerCharacter, result);
    RowPieces pieces;
    pieces.rowsPerPiece = kPieceRows;
    pieces.take = [&store](const Recordset& piece, QString* why) { return store.take(piece, why); };
    // An upload time that cannot be read counts as none, which the cursor
    // provides for.
    pieces.unreadableDatesAsNull = true;
    pieces.progress = progress;
    const QueryAnswer answer = RemoteQuery(sender, serviceHost, *statement, pieces);
    std::optional<QString> cursor;
    if (answer.ok) {
        cursor = store.cursor().whole();
    } else {
        result.error = answer.error;
        if (result.received == 0)
            return result;
        result.partial = true;
        cursor = store.cursor().cut();
    }
    if (cursor) {
        // A download asked from before the place kept (a second "Download"
        // goes from the last listing's) may end before that place: it stays.
        const std::optional<QString> kept = ExchangeTimes::advanceSetting(settingsFolder, kLastpost2, *cursor, &error);
        if (!kept) {
            // The animations are in; the next download only brings them again.
            result.error = result.partial ? sentence(result.error) + QStringLiteral(" ") + error : error;
            return result;
        }
        result.lastpost2 = *kept;
    }
    result.ok = answer.ok;
    return result;
}

} // namespace exchange
