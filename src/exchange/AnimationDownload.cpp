#include "exchange/AnimationDownload.h"

#include "dictionary/CharacterDatabase.h"
#include "exchange/ExchangeTimes.h"
#include "exchange/ReadingPlaces.h"
#include "exchange/Sentence.h"
#include "exchange/UploadCursor.h"
#include "platform/Database.h"
#include "strokes/AnimationPage.h"
#include "webservice/RemoteQuery.h"

#include <QDateTime>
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

bool among(const QList<qint64>& sorted, qint64 nummer)
{
    return std::binary_search(sorted.begin(), sorted.end(), nummer);
}

// What a reading's answer shows of its place: her rows of the place are the
// characters she took in its second, at whatever stamp they come.
class PlaceRows {
public:
    PlaceRows(const ReadingPlaces::Place& place, QList<qint64> takenThere)
        : m_check(place, PlaceCheck::Rows::Restamped)
        , m_taken(std::move(takenThere))
    {
    }
    void row(const std::optional<QDateTime>& stamp, const std::optional<qint64>& nummer)
    {
        m_check.row(stamp ? ExchangeTimes::text(*stamp) : QString(), nummer && among(m_taken, *nummer));
    }
    bool behindAtTheEnd() { return m_check.ended() == PlaceCheck::Verdict::Behind; }

private:
    PlaceCheck m_check;
    const QList<qint64> m_taken; // in `nummer` order
};

// Stores the animations of an answer a piece at a time, each piece in a
// transaction of its own, and keeps where the next download may resume.
class AnimationStore {
public:
    AnimationStore(const platform::Database& database, qint64 maxRows, AnimationsReceived& result, PlaceRows& place)
        : m_database(database)
        , m_characters(database)
        , m_maxRows(maxRows)
        , m_result(result)
        , m_place(place)
    {
    }

    bool take(const Recordset& piece, QString* why);
    // As far as the pieces stored so far go.
    const UploadCursor& cursor() const { return m_cursor; }
    qint64 received() const { return m_received; }
    // It stopped the answer itself (the character database, or rows past
    // the bound).
    bool stopped() const { return m_stopped; }

private:
    bool failed(QSqlDatabase& handle, const QString& why, QString* out)
    {
        handle.rollback();
        *out = why;
        m_stopped = true;
        return false;
    }

    const platform::Database& m_database;
    const dictionary::CharacterDatabase m_characters;
    const qint64 m_maxRows;
    AnimationsReceived& m_result;
    PlaceRows& m_place;
    UploadCursor m_cursor;
    qint64 m_received = 0;
    bool m_stopped = false;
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
        m_stopped = true;
        return false;
    }
    const qsizetype rows = qsizetype(std::min<qint64>(piece.rowCount(), m_maxRows - m_received));
    QSqlDatabase handle = m_database.handle();
    if (!handle.transaction()) {
        *why = QStringLiteral("The character database could not be written: ") + handle.lastError().text();
        m_stopped = true;
        return false;
    }
    QString error;
    UploadCursor cursor = m_cursor;
    // Taken as they came, a page that is no animation too, so that the list
    // does not offer it again.
    QList<dictionary::CharacterDatabase::TakenUpload> taken;
    taken.reserve(rows);
    int stored = 0;
    int unreadable = 0;
    int unknown = 0;
    // Oldest upload first, so the newest of a character's uploads stays.
    for (qsizetype row = 0; row < rows; ++row) {
        const std::optional<QDateTime> stamp =
            uploadedColumn >= 0 ? ExchangeTimes::read(piece.text(row, uploadedColumn)) : std::nullopt;
        if (uploadedColumn >= 0)
            cursor.seen(stamp);
        bool ok = false;
        const qint64 nummer = piece.value(row, nummerColumn).toLongLong(&ok);
        m_place.row(stamp, ok ? std::optional<qint64>(nummer) : std::nullopt);
        if (ok && stamp)
            taken.append({nummer, ExchangeTimes::text(*stamp)});
        const QString page = piece.text(row, strokesColumn);
        if (!ok || !strokes::AnimationPage::read(page)) {
            ++unreadable;
            continue;
        }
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
    if (!m_characters.recordDownloaded(taken, &error))
        return failed(handle, QStringLiteral("The character database could not be written: ") + error, why);
    if (!handle.commit())
        return failed(handle,
                      QStringLiteral("The character database could not be written: ") + handle.lastError().text(), why);
    m_cursor = cursor;
    m_received += rows;
    m_result.received += int(rows);
    m_result.stored += stored;
    m_result.unreadable += unreadable;
    m_result.unknown += unknown;
    if (rows < piece.rowCount()) {
        *why = QStringLiteral("The web service sent more than %1 animations, twice as many as the character database "
                              "has characters; the rest was not read.")
                   .arg(m_maxRows);
        m_stopped = true;
        return false;
    }
    return true;
}

// One reading of the download, from the second of `from` on (every
// animation when it is empty), stored as it comes.
struct Reading {
    QueryAnswer answer;
    std::optional<QString> cursor; // where the next download may ask from after it
    qint64 received = 0;
    bool stopped = false; // by the store, not by the answer
};

Reading readAnimations(SOAPSender& sender, const QString& serviceHost, const QString& from,
                       const platform::Database& characterDatabase, qint64 maxRows, AnimationsReceived& result,
                       PlaceRows& place, const AnimationDownload::Progress& progress)
{
    Reading reading;
    const std::optional<ServiceStatement> statement =
        serviceStatement(Shape::NewAnimations, {ExchangeTimes::askedFrom(from)}, &reading.answer.error);
    if (!statement)
        return reading;
    AnimationStore store(characterDatabase, maxRows, result, place);
    RowPieces pieces;
    pieces.rowsPerPiece = AnimationDownload::kPieceRows;
    pieces.take = [&store](const Recordset& piece, QString* why) { return store.take(piece, why); };
    // An upload time that cannot be read counts as none, which the cursor
    // provides for.
    pieces.unreadableDatesAsNull = true;
    pieces.progress = progress;
    reading.answer = RemoteQuery(sender, serviceHost, *statement, pieces);
    reading.received = store.received();
    reading.stopped = store.stopped();
    reading.cursor = reading.answer.ok ? store.cursor().whole() : store.cursor().cut();
    return reading;
}

// The characters listed with an upload after `after` (every one when it is
// empty), added to `numbers`.
QueryAnswer listAfter(SOAPSender& sender, const QString& serviceHost, const QString& after, QList<qint64>& numbers,
                      const AnimationDownload::Progress& progress)
{
    QueryAnswer answer;
    const std::optional<ServiceStatement> statement = serviceStatement(Shape::NewAnimationList, {after}, &answer.error);
    if (!statement)
        return answer;
    RowPieces pieces;
    pieces.rowsPerPiece = AnimationDownload::kPieceRows;
    pieces.mostRows = AnimationDownload::kMaxListed;
    pieces.mostBytes = AnimationDownload::kMostListBytes;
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
    return RemoteQuery(sender, serviceHost, *statement, pieces);
}

// The places of the readings from "lastpost2", by what the character
// database took: she holds rows of a second where she took characters in it
// (`taken`, read for the first place). Her rows of a place may come anywhere
// in its answer (PlaceCheck::Rows::Restamped), so no second before it is
// tried: the place before it is the beginning.
ReadingPlaces placesOf(const platform::Database& characterDatabase, const QString& lastpost2,
                       dictionary::CharacterDatabase::TakenSince& taken)
{
    return ReadingPlaces(
        lastpost2,
        [&characterDatabase, &taken](const QString& second, QString* error) -> std::optional<bool> {
            std::optional<dictionary::CharacterDatabase::TakenSince> since =
                dictionary::CharacterDatabase(characterDatabase).downloadedSince(second, error);
            if (!since) {
                *error = QStringLiteral("The character database could not be read: ") + *error;
                return std::nullopt;
            }
            taken = std::move(*since);
            return !taken.at.isEmpty();
        },
        [](const QString&, QString*) { return std::optional<QStringList>(QStringList()); });
}

} // namespace

QChar AnimationDownload::character(qint64 nummer)
{
    return QChar(char16_t(quint16(qint16(nummer))));
}

AnimationList AnimationDownload::list(SOAPSender& sender, const QString& serviceHost, const QString& settingsFolder,
                                      const platform::Database& characterDatabase, const Progress& progress)
{
    AnimationList result;
    const std::optional<QString> lastpost2 = ExchangeTimes::readSetting(settingsFolder, kLastpost2, &result.error);
    if (!lastpost2)
        return result;
    result.lastpost2 = *lastpost2;
    dictionary::CharacterDatabase::TakenSince taken;
    ReadingPlaces places = placesOf(characterDatabase, *lastpost2, taken);
    QList<qint64> numbers;
    QueryAnswer answer;
    std::optional<ReadingPlaces::Place> place = places.first(&result.error);
    for (; place; place = places.earlier(&result.error)) {
        numbers.clear();
        answer = listAfter(sender, serviceHost, ExchangeTimes::askedFrom(place->from), numbers, progress);
        // The list carries no upload times: only a list of none shows the
        // service behind her place, and the download reads from the
        // beginning.
        PlaceCheck check({place->from, false}, PlaceCheck::Rows::Restamped);
        if (!numbers.isEmpty())
            check.row(QString(), false);
        if (!answer.ok || check.ended() != PlaceCheck::Verdict::Behind)
            break;
    }
    if (!place)
        return result;
    result.behind = places.movesBack();
    if (answer.ok && !result.behind && ExchangeTimes::read(place->from)) {
        // What she took from that second on is left out, unless the service
        // has stamped it again since: those of that second when they come
        // again past it, those of a later second (rows in the horizon) as
        // she took them.
        const bool anyTaken = std::any_of(numbers.cbegin(), numbers.cend(), [&taken](qint64 nummer) {
            return among(taken.at, nummer) || among(taken.later, nummer);
        });
        if (anyTaken) {
            QList<qint64> since;
            const QueryAnswer past = listAfter(sender, serviceHost, place->from, since, {});
            if (!past.ok) {
                result.error = past.error;
                return result;
            }
            if (!past.more) {
                std::sort(since.begin(), since.end());
                numbers.removeIf([&taken, &since](qint64 nummer) {
                    const bool again = among(since, nummer);
                    return (among(taken.at, nummer) && !again) || (among(taken.later, nummer) && again);
                });
            }
        }
    }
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
    const qint64 maxRows = counted.value(0).toLongLong() * kRowsPerCharacter;
    counted.finish();

    // Counted on across both readings when the second one comes.
    qint64 bytesBefore = 0;
    qint64 rowsBefore = 0;
    qint64 bytesNow = 0;
    qint64 rowsNow = 0;
    Progress shown;
    if (progress) {
        shown = [&](qint64 bytes, qint64 rows) {
            bytesNow = bytes;
            rowsNow = rows;
            progress(bytesBefore + bytes, rowsBefore + rows);
        };
    }

    dictionary::CharacterDatabase::TakenSince taken;
    ReadingPlaces places = placesOf(characterDatabase, lastpost2, taken);
    Reading reading;
    std::optional<ReadingPlaces::Place> place = places.first(&error);
    for (; place; place = places.earlier(&error)) {
        PlaceRows rows(*place, place->checked ? taken.at : QList<qint64>());
        reading = readAnimations(sender, serviceHost, place->from, characterDatabase, maxRows, result, rows, shown);
        // An answer cut off after its first rows shows as far as it came.
        const bool answered = reading.answer.ok || (reading.received > 0 && !reading.stopped);
        if (!answered || !rows.behindAtTheEnd())
            break;
        bytesBefore = bytesNow;
        rowsBefore = rowsNow;
    }
    if (!place) {
        result.error = error;
        return result;
    }
    result.caughtUp = places.movesBack();

    if (!reading.answer.ok) {
        result.error = reading.answer.error;
        if (result.received == 0)
            return result;
        result.partial = true;
    }
    if (reading.cursor) {
        // A download asked from before the place kept (a second "Download"
        // goes from the last listing's) may end before that place: it stays,
        // unless the service was found behind it.
        const std::optional<QString> kept = places.keep(settingsFolder, kLastpost2, *reading.cursor, &error);
        if (!kept) {
            // The animations are in; the next download only brings them again.
            result.error = result.partial ? sentence(result.error) + QStringLiteral(" ") + error : error;
            return result;
        }
        result.lastpost2 = *kept;
    }
    result.ok = reading.answer.ok;
    return result;
}

} // namespace exchange
