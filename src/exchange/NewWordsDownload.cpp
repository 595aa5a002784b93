#include "exchange/NewWordsDownload.h"

#include "dictionary/WordDictionary.h"
#include "exchange/ExchangeTimes.h"
#include "exchange/ReadingPlaces.h"
#include "webservice/RemoteQuery.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace exchange {

using webservice::QueryAnswer;
using webservice::Recordset;
using webservice::RemoteQuery;
using webservice::RowPieces;
using webservice::ServiceStatement;
using webservice::Shape;
using webservice::SOAPSender;

namespace {

const QString kLastpost = QStringLiteral("lastpost");

// What a download counts for what it keeps (see NewWordsDownload.h).
constexpr qint64 kNumberBytes = qint64(sizeof(qint64)); // an id, a stamp, a text's hash
// A word passed over as it is read: its id, stamp and text's hash.
constexpr qint64 kPassedBytes = 3 * kNumberBytes;
constexpr qint64 kEndBytes = qint64(sizeof(std::uint32_t));
qint64 textBytes(qsizetype units)
{
    return PackedTexts::kBytesPerText + 2 * qint64(units);
}
qint64 wordBytes(qsizetype codes, qsizetype pinyin)
{
    return 2 * kNumberBytes + textBytes(codes) + textBytes(pinyin) + kEndBytes;
}

// A stamp as the seconds of "lastpost"'s form, read without the time zone's
// rules (whole seconds); a row's stamp that is no time is kNoStamp.
constexpr qint64 kNoStamp = std::numeric_limits<qint64>::min();
qint64 stampOf(const QVariant& datum)
{
    const QDateTime time = datum.typeId() == QMetaType::QDateTime
                               ? datum.toDateTime()
                               : ExchangeTimes::read(datum.toString()).value_or(QDateTime());
    if (!time.isValid())
        return kNoStamp;
    const QTime t = time.time();
    return QDateTime(time.date(), QTime(t.hour(), t.minute(), t.second()), Qt::UTC).toSecsSinceEpoch();
}
// Empty for kNoStamp.
QString stampText(qint64 stamp)
{
    return stamp == kNoStamp ? QString() : ExchangeTimes::text(QDateTime::fromSecsSinceEpoch(stamp, Qt::UTC));
}
// The first second of the horizon, where no place is kept.
qint64 horizon()
{
    static const qint64 first = stampOf(QString::fromLatin1(webservice::served::kHorizonStamp));
    return first;
}

// "lastpost" as a time in the stamps' form, for the ids an older dictionary
// recorded alone; empty when it is none.
QString carriedUpTo(const QString& lastpost)
{
    const std::optional<QDateTime> time = ExchangeTimes::read(lastpost);
    return time ? ExchangeTimes::text(*time) : QString();
}

// A word in a few dozen characters: its id and its first characters.
QString wordName(qint64 id, QStringView codes)
{
    constexpr qsizetype kShownCodes = qsizetype{4} * 6;
    const QString characters = NewWordsDownload::codesToText(codes.left(kShownCodes).toString());
    QString name = QStringLiteral("word %1").arg(id);
    if (!characters.isEmpty())
        name += QStringLiteral(" (%1%2)").arg(characters, codes.size() > kShownCodes ? QStringLiteral("…") : QString());
    return name;
}

QString passedLine(qint64 id, QStringView codes, const QString& why)
{
    return QStringLiteral("Passed over %1: %2.").arg(wordName(id, codes), why);
}

// Why a word's codes or pinyin are more than the new-word window makes.
std::optional<QString> pastTheWindow(QStringView codes, QStringView pinyin, const NewWordsBounds& bounds)
{
    if (codes.size() > bounds.longestText)
        return QStringLiteral("its characters are longer than %1 characters").arg(bounds.longestText);
    if (pinyin.size() > bounds.longestText)
        return QStringLiteral("its pinyin is longer than %1 characters").arg(bounds.longestText);
    return std::nullopt;
}

// The stamps of the rows an answer gave, taken or not, in their order.
struct Stamps {
    qint64 first = kNoStamp;
    qint64 last = kNoStamp;
    qint64 newest = kNoStamp;
    qint64 newestBelowHorizon = kNoStamp;
    bool any = false;
    // Oldest first, every stamp a time.
    bool inOrder = true;

    void seen(qint64 stamp)
    {
        if (stamp == kNoStamp || (any && stamp < last))
            inOrder = false;
        if (stamp == kNoStamp)
            return;
        if (!any)
            first = stamp;
        any = true;
        last = stamp;
        newest = std::max(newest, stamp);
        if (stamp < horizon())
            newestBelowHorizon = std::max(newestBelowHorizon, stamp);
    }
};

// The rows of the new-words answer that no earlier download took, known by
// the service's id with their stamp (the same characters and pinyin in the
// dictionary, its shipped words or another contributor's, do not make a row
// taken; WordDictionary::downloadedAmong), read a piece at a time and kept
// packed, within the bounds. The list and the download know them alike.
class OfferedWords {
public:
    // `whole`: the download's rows (id, stamp, codes, pinyin); else the
    // list's (the word's characters). `carriedUpTo`: "lastpost" as a time,
    // for ids an older dictionary recorded alone. `place`: where the
    // reading is asked from.
    OfferedWords(const dictionary::WordDictionary& dictionary, bool whole, const NewWordsBounds& bounds,
                 PassedOver& passedOver, const QString& carriedUpTo, const ReadingPlaces::Place& place)
        : m_dictionary(dictionary)
        , m_whole(whole)
        , m_bounds(bounds)
        , m_passedOver(passedOver)
        , m_carriedUpTo(carriedUpTo)
        , m_check(place)
    {
    }

    bool take(const Recordset& piece, QString* why);
    // The answer has ended: a row the download's answer gave twice is kept
    // once, where it came first.
    void finish();

    qint64 bytesOf(size_t word) const
    {
        return wordBytes(chinese.at(qsizetype(word)).size(), pinyin.at(qsizetype(word)).size());
    }
    // Lets go of the last words, as many as it takes to hold no more than
    // `most`, but none before `from`: this download leaves them for the
    // next.
    void leaveLast(size_t from, qint64 most)
    {
        size_t kept = ids.size();
        while (kept > from && held > most) {
            --kept;
            held -= bytesOf(kept);
            left = std::min(left, stamps[kept]);
        }
        ids.resize(kept);
        stamps.resize(kept);
        chinese.truncate(qsizetype(kept));
        pinyin.truncate(qsizetype(kept));
    }

    PackedTexts chinese;        // the codes, or for the list the characters
    PackedTexts pinyin;         // the download's only
    std::vector<qint64> ids;    // the download's only
    std::vector<qint64> stamps; // the download's only
    // The download's words passed over as they were read, with their stamps
    // and their texts' hashes.
    std::vector<qint64> passedIds;
    std::vector<qint64> passedStamps;
    std::vector<qint64> passedHashes;
    qint64 held = 0; // the download's, counted as NewWordsDownload.h says
    Stamps seen;
    // The reading stopped at a row for which the download had no room.
    bool full = false;
    // The oldest stamp of the words read but left for the next download
    // (kNoStamp among them when one had none); max() when none.
    qint64 left = std::numeric_limits<qint64>::max();
    // The reading stopped where it showed the service behind its place.
    bool behind = false;
    // The answer has ended whole.
    void ended() { behind = m_check.ended() == PlaceCheck::Verdict::Behind; }

private:
    const dictionary::WordDictionary& m_dictionary;
    const bool m_whole;
    const NewWordsBounds& m_bounds;
    PassedOver& m_passedOver;
    const QString m_carriedUpTo;
    PlaceCheck m_check;
    std::optional<std::pair<qint64, qint64>> m_last; // id and stamp
};

bool OfferedWords::take(const Recordset& piece, QString* why)
{
    const qsizetype idColumn = piece.columnIndex(u"id");
    const qsizetype chineseColumn = piece.columnIndex(u"chinese");
    const qsizetype pinyinColumn = piece.columnIndex(u"pinyin");
    const qsizetype datumColumn = piece.columnIndex(u"datum");
    if (!piece.isEmpty() && (idColumn < 0 || chineseColumn < 0 || pinyinColumn < 0)) {
        *why = QStringLiteral("The service's new words lack an id, the characters or the pinyin.");
        return false;
    }
    std::vector<dictionary::WordDictionary::ServiceWord> pieceWords(size_t(piece.rowCount()));
    std::vector<qint64> pieceStamps(size_t(piece.rowCount()));
    for (qsizetype row = 0; row < piece.rowCount(); ++row) {
        bool idOk = false;
        dictionary::WordDictionary::ServiceWord& word = pieceWords[size_t(row)];
        word.id = piece.value(row, idColumn).toLongLong(&idOk);
        if (!idOk) {
            *why = QStringLiteral("A new word on the service has no readable id.");
            return false;
        }
        const qint64 stamp = datumColumn >= 0 ? stampOf(piece.value(row, datumColumn)) : kNoStamp;
        pieceStamps[size_t(row)] = stamp;
        word.stamp = stampText(stamp);
        word.chinese = piece.text(row, chineseColumn);
        word.pinyin = piece.text(row, pinyinColumn);
    }
    QString error;
    const std::optional<std::vector<bool>> taken = m_dictionary.downloadedAmong(pieceWords, m_carriedUpTo, &error);
    if (!taken) {
        *why = QStringLiteral("The word dictionary could not be read: ") + error;
        return false;
    }
    for (qsizetype row = 0; row < piece.rowCount(); ++row) {
        const qint64 stamp = pieceStamps[size_t(row)];
        if (m_check.row(pieceWords[size_t(row)].stamp, (*taken)[size_t(row)]) == PlaceCheck::Verdict::Behind) {
            // What it read is read again from an earlier place.
            behind = true;
            *why = QStringLiteral("The service is behind the place the reading was asked from.");
            return false;
        }
        seen.seen(stamp);
        const qint64 id = pieceWords[size_t(row)].id;
        // The service gives its rows in order, so a row given twice comes
        // twice in a row.
        if ((*taken)[size_t(row)] || m_last == std::pair{id, stamp})
            continue;
        m_last = std::pair{id, stamp};
        const QString& codes = pieceWords[size_t(row)].chinese;
        const QString& spoken = pieceWords[size_t(row)].pinyin;
        std::optional<QString> past = pastTheWindow(codes, spoken, m_bounds);
        if (!m_whole) {
            if (past)
                m_passedOver.add(passedLine(id, codes, *past));
            else
                chinese.append(NewWordsDownload::codesToText(codes));
            continue;
        }
        // A word passed over is kept by its id, stamp and hash alone.
        qint64 bytes = past ? kPassedBytes : wordBytes(codes.size(), spoken.size());
        if (held + bytes > m_bounds.heldBytes) {
            if (held > 0) {
                // This word and the rest are for the next download.
                full = true;
                left = std::min(left, stamp);
                *why = QStringLiteral("The download holds no more words.");
                return false;
            }
            past = QStringLiteral("it is larger than one download holds");
            bytes = kPassedBytes;
        }
        held += bytes;
        if (past) {
            m_passedOver.add(passedLine(id, codes, *past));
            passedIds.push_back(id);
            passedStamps.push_back(stamp);
            passedHashes.push_back(dictionary::WordDictionary::serviceWordHash(codes, spoken));
            continue;
        }
        ids.push_back(id);
        stamps.push_back(stamp);
        chinese.append(codes);
        pinyin.append(spoken);
    }
    return true;
}

void OfferedWords::finish()
{
    chinese.squeeze();
    if (!m_whole)
        return;
    // A service that does not answer in order may repeat a row anywhere:
    // sorted by id and stamp, then by place, a repeat follows the row it
    // repeats.
    std::vector<std::uint32_t> order(ids.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = std::uint32_t(i);
    const auto word = [this](std::uint32_t i) { return std::pair{ids[i], stamps[i]}; };
    std::stable_sort(order.begin(), order.end(),
                     [&word](std::uint32_t a, std::uint32_t b) { return word(a) < word(b); });
    std::vector<bool> keep(ids.size(), true);
    bool repeats = false;
    for (size_t i = 1; i < order.size(); ++i) {
        if (word(order[i]) == word(order[i - 1])) {
            keep[order[i]] = false;
            repeats = true;
        }
    }
    order = {};
    if (repeats) {
        std::vector<qint64> keptIds;
        std::vector<qint64> keptStamps;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (keep[i]) {
                keptIds.push_back(ids[i]);
                keptStamps.push_back(stamps[i]);
            } else {
                held -= bytesOf(i);
            }
        }
        ids = std::move(keptIds);
        stamps = std::move(keptStamps);
        chinese.keepOnly(keep);
        pinyin.keepOnly(keep);
    }
    ids.shrink_to_fit();
    stamps.shrink_to_fit();
    pinyin.squeeze();
}

// Reads the new words asked from `place` in pieces into `offered`; a
// reading stopped because the download holds no more is ok, with `more`.
QueryAnswer readOffered(SOAPSender& sender, const QString& serviceHost, const QString& place, OfferedWords& offered,
                        const NewWordsDownload::Progress& progress, const NewWordsBounds& bounds)
{
    QueryAnswer answer;
    const std::optional<ServiceStatement> statement =
        serviceStatement(Shape::NewWords, {ExchangeTimes::askedFrom(place)}, &answer.error);
    if (!statement)
        return answer;
    RowPieces pieces;
    pieces.rowsPerPiece = NewWordsDownload::kPieceRows;
    pieces.mostBytes = bounds.answerBytes;
    pieces.take = [&offered](const Recordset& piece, QString* why) { return offered.take(piece, why); };
    // A stamp that cannot be read counts as none, which the cursor provides
    // for.
    pieces.unreadableDatesAsNull = true;
    pieces.progress = progress;
    answer = RemoteQuery(sender, serviceHost, *statement, pieces);
    if (offered.full) {
        answer.ok = true;
        answer.more = true;
        answer.error.clear();
    } else if (answer.ok && !answer.more) {
        offered.ended();
    }
    if (answer.ok && !offered.behind)
        offered.finish();
    return answer;
}

// The places of the new words' readings from "lastpost", by the words the
// dictionary holds.
ReadingPlaces placesOf(const dictionary::WordDictionary& dictionary, const QString& lastpost)
{
    const auto unread = [](QString* error) {
        *error = QStringLiteral("The word dictionary could not be read: ") + *error;
    };
    return ReadingPlaces(
        lastpost,
        [&dictionary, unread](const QString& second, QString* error) {
            std::optional<bool> held = dictionary.downloadedAt(second, error);
            if (!held)
                unread(error);
            return held;
        },
        [&dictionary, unread](const QString& second, QString* error) {
            std::optional<QStringList> held = dictionary.downloadedSecondsBefore(second, ReadingPlaces::picked, error);
            if (!held)
                unread(error);
            return held;
        });
}

// Reads the new words from the first of `places`, and again from an earlier
// one each time a reading shows the service behind its place; `begin` makes
// the words of each reading afresh.
QueryAnswer readFromPlaces(SOAPSender& sender, const QString& serviceHost, ReadingPlaces& places,
                           const std::function<OfferedWords&(const ReadingPlaces::Place&)>& begin,
                           const NewWordsDownload::Progress& progress, const NewWordsBounds& bounds)
{
    QueryAnswer answer;
    for (std::optional<ReadingPlaces::Place> place = places.first(&answer.error); place;
         place = places.earlier(&answer.error)) {
        OfferedWords& offered = begin(*place);
        answer = readOffered(sender, serviceHost, place->from, offered, progress, bounds);
        if (!offered.behind)
            return answer;
        answer = {};
    }
    return answer;
}

// Every word's translations, one after another in `texts`, and in `ends`
// where each word's translations end.
struct Translations {
    PackedTexts texts;
    std::vector<std::uint32_t> ends;
};

enum class Taken {
    Read,
    PassedOver, // the word is past a bound on its own: `why` says which
    NoRoom,     // the words before it hold the room it needs
    Failed,     // `why` says why
};

// The translations of word `word` of `offered`, in pieces, after the others
// in `into`; the words after it are let go when it needs their room. Past a
// bound, what was read of them is dropped again.
Taken readTranslations(SOAPSender& sender, const QString& serviceHost, OfferedWords& offered, size_t word,
                       Translations& into, const NewWordsBounds& bounds, QString* why)
{
    const std::optional<ServiceStatement> statement =
        serviceStatement(Shape::NewWordTranslations, {offered.ids[word]}, why);
    if (!statement)
        return Taken::Failed;
    const qsizetype begin = into.texts.size();
    qint64 own = offered.bytesOf(word);
    Taken taken = Taken::Read;
    RowPieces pieces;
    pieces.rowsPerPiece = NewWordsDownload::kPieceRows;
    pieces.mostBytes = bounds.answerBytes;
    pieces.take = [&](const Recordset& piece, QString* stop) {
        for (qsizetype t = 0; t < piece.rowCount(); ++t) {
            const QString text = piece.text(t, 0);
            if (text.size() > bounds.longestText) {
                *why = QStringLiteral("a translation is longer than %1 characters").arg(bounds.longestText);
                taken = Taken::PassedOver;
            } else if (into.texts.size() - begin >= bounds.mostTranslations) {
                *why = QStringLiteral("it has more than %1 translations").arg(bounds.mostTranslations);
                taken = Taken::PassedOver;
            } else {
                into.texts.append(text);
                own += textBytes(text.size());
                offered.held += textBytes(text.size());
                if (own > bounds.heldBytes) {
                    *why = QStringLiteral("it is larger than one download holds");
                    taken = Taken::PassedOver;
                } else if (offered.held > bounds.heldBytes) {
                    // The last words still to come make room; past that,
                    // the words before it hold it, and it waits for the
                    // next download, where it comes first.
                    offered.leaveLast(word + 1, bounds.heldBytes);
                    if (offered.held > bounds.heldBytes)
                        taken = Taken::NoRoom;
                }
            }
            if (taken != Taken::Read) {
                *stop = QStringLiteral("The translations are not read further.");
                return false;
            }
        }
        return true;
    };
    const QueryAnswer answer = RemoteQuery(sender, serviceHost, *statement, pieces);
    if (taken == Taken::Read && answer.ok && answer.more) {
        *why = QStringLiteral("its translations are more than one answer holds");
        taken = Taken::PassedOver;
    }
    if (taken == Taken::Read && !answer.ok) {
        *why = answer.error;
        return Taken::Failed;
    }
    if (taken != Taken::Read) {
        for (qsizetype t = begin; t < into.texts.size(); ++t)
            offered.held -= textBytes(into.texts.at(t).size());
        into.texts.truncate(begin);
    }
    into.ends.push_back(std::uint32_t(into.texts.size()));
    return taken;
}

} // namespace

void PassedOver::add(const QString& line)
{
    if (lines.size() < kKeptLines)
        lines << line;
    ++count;
}

QString PassedOver::text() const
{
    QString text = lines.join(QLatin1Char('\n'));
    if (count > lines.size())
        text += QStringLiteral("\n%1 more words were passed over.").arg(count - lines.size());
    return text;
}

QString NewWordsListed::listed(const NewWordList& list)
{
    if (!list.ok) {
        m_goesOn = false;
        return QStringLiteral("The new words could not be listed: ") + list.error;
    }
    m_shown += list.words.size();
    m_goesOn = list.more || list.passedOver.count > 0;
    QStringList lines;
    if (m_shown == 0 && !list.more)
        lines << QStringLiteral("No new words available");
    if (list.more && list.words.isEmpty())
        lines << QStringLiteral("The list shows no new word, but more are waiting after the words this listing read. "
                                "A download goes on after them, and \"Connect to server\" then lists what follows.");
    else if (list.more)
        lines << QStringLiteral("The list shows the first of the new words; more are waiting after them. A download "
                                "adds the listed words in this order, in one download or more, and tells of any it "
                                "passes over instead; \"Connect to server\" then lists the words that follow.");
    if (list.passedOver.count > 0) {
        lines << list.passedOver.text();
        if (!list.more)
            lines << QStringLiteral("A download passes these over, in one download or more; once passed over, no "
                                    "listing shows them again.");
    }
    return lines.join(QStringLiteral("\n\n"));
}

QString NewWordsDownload::codesToText(const QString& codes)
{
    const QString trimmed = codes.trimmed();
    QString text;
    for (qsizetype i = 0; i < trimmed.size(); i += 6) {
        const QString piece = trimmed.mid(i, 6);
        bool ok = false;
        const uint code = piece.startsWith(QLatin1String("&H"), Qt::CaseInsensitive) ? piece.mid(2).toUInt(&ok, 16) : 0;
        if (ok && code <= 0xFFFF)
            text += QChar(char16_t(code));
    }
    return text;
}

NewWordList NewWordsDownload::list(SOAPSender& sender, const QString& serviceHost, const QString& settingsFolder,
                                   const platform::Database& wordDictionary, const Progress& progress,
                                   const NewWordsBounds& bounds)
{
    NewWordList result;
    const std::optional<QString> lastpost = ExchangeTimes::readSetting(settingsFolder, kLastpost, &result.error);
    if (!lastpost)
        return result;
    // The whole rows, not only the characters: their ids tell which words a
    // download already took.
    const dictionary::WordDictionary dictionary(wordDictionary);
    ReadingPlaces places = placesOf(dictionary, *lastpost);
    std::optional<OfferedWords> offered;
    const QueryAnswer answer = readFromPlaces(
        sender, serviceHost, places,
        [&](const ReadingPlaces::Place& place) -> OfferedWords& {
            result.passedOver = {};
            return offered.emplace(dictionary, false, bounds, result.passedOver, carriedUpTo(*lastpost), place);
        },
        progress, bounds);
    if (!answer.ok) {
        result.error = answer.error;
        result.passedOver = {};
        return result;
    }
    result.words = std::move(offered->chinese);
    result.more = answer.more;
    result.ok = true;
    return result;
}

NewWordsReceived NewWordsDownload::download(SOAPSender& sender, const QString& serviceHost,
                                            const QString& settingsFolder, const platform::Database& wordDictionary,
                                            const Progress& progress, const Counted& translated,
                                            const NewWordsBounds& bounds)
{
    NewWordsReceived result;
    const std::optional<QString> lastpost = ExchangeTimes::readSetting(settingsFolder, kLastpost, &result.error);
    if (!lastpost)
        return result;
    result.lastpost = *lastpost;
    const dictionary::WordDictionary dictionary(wordDictionary);
    const QString upTo = carriedUpTo(*lastpost);
    QString error;
    if (!dictionary.carryOverDownloaded(upTo, &error)) {
        result.error = QStringLiteral("The word dictionary could not be written: ") + error;
        return result;
    }
    PassedOver passedOver;
    ReadingPlaces places = placesOf(dictionary, *lastpost);
    std::optional<OfferedWords> reading;
    const QueryAnswer answer = readFromPlaces(
        sender, serviceHost, places,
        [&](const ReadingPlaces::Place& place) -> OfferedWords& {
            passedOver = {};
            return reading.emplace(dictionary, true, bounds, passedOver, upTo, place);
        },
        progress, bounds);
    if (!answer.ok) {
        result.error = answer.error;
        return result;
    }
    OfferedWords& offered = *reading;

    // Each word's translations are asked for by its own id, and kept packed
    // until the words go in.
    Translations translations;
    translations.ends.reserve(offered.ids.size());
    std::vector<bool> passed;
    QElapsedTimer sinceShown;
    sinceShown.start();
    if (translated)
        translated(0, qint64(offered.ids.size()));
    for (size_t i = 0; i < offered.ids.size(); ++i) {
        QString why;
        const Taken taken = readTranslations(sender, serviceHost, offered, i, translations, bounds, &why);
        if (taken == Taken::Failed) {
            result.error = why;
            return result;
        }
        if (taken == Taken::NoRoom) {
            translations.ends.pop_back();
            offered.leaveLast(i, -1);
            break;
        }
        passed.push_back(taken == Taken::PassedOver);
        if (taken == Taken::PassedOver)
            passedOver.add(passedLine(offered.ids[i], offered.chinese.at(qsizetype(i)), why));
        const qint64 total = qint64(offered.ids.size());
        if (translated
            && ((i + 1) % kPieceRows == 0 || qint64(i) + 1 == total || sinceShown.elapsed() >= kShownEveryMs)) {
            translated(qint64(i) + 1, total);
            sinceShown.restart();
        }
    }
    translations.texts.squeeze();
    // The words go in with their service ids before "lastpost" moves: should
    // the settings then not be written, the next download asks for these
    // words again and skips them. Each is made only as it goes in.
    // The words passed over go in last, by their ids alone.
    std::vector<std::uint32_t> kept;
    for (size_t i = 0; i < passed.size(); ++i) {
        if (!passed[i])
            kept.push_back(std::uint32_t(i));
    }
    const size_t words = kept.size();
    for (size_t i = 0; i < passed.size(); ++i) {
        if (passed[i])
            kept.push_back(std::uint32_t(i));
    }
    if (!kept.empty() || !offered.passedIds.empty()) {
        const auto wordAt = [&offered, &translations, &kept, &passed](qsizetype k) {
            dictionary::WordDictionary::NewWord word;
            word.passedOver = size_t(k) >= kept.size() || passed[kept[size_t(k)]];
            if (size_t(k) >= kept.size()) {
                const size_t passedAt = size_t(k) - kept.size();
                word.serviceId = offered.passedIds[passedAt];
                word.serviceStamp = stampText(offered.passedStamps[passedAt]);
                word.serviceHash = offered.passedHashes[passedAt];
                return word;
            }
            const size_t i = kept[size_t(k)];
            word.serviceId = offered.ids[i];
            word.serviceStamp = stampText(offered.stamps[i]);
            if (word.passedOver) {
                word.serviceHash = dictionary::WordDictionary::serviceWordHash(offered.chinese.at(qsizetype(i)),
                                                                               offered.pinyin.at(qsizetype(i)));
                return word;
            }
            const qsizetype begin = i == 0 ? 0 : qsizetype(translations.ends[i - 1]);
            word.translations.reserve(qsizetype(translations.ends[i]) - begin);
            for (qsizetype t = begin; t < qsizetype(translations.ends[i]); ++t)
                word.translations << translations.texts.at(t).toString();
            word.chinese = offered.chinese.at(qsizetype(i)).toString();
            word.pinyin = offered.pinyin.at(qsizetype(i)).toString();
            return word;
        };
        if (!dictionary.addWords(qsizetype(kept.size()) + qsizetype(offered.passedIds.size()), wordAt, &error)) {
            result.error = QStringLiteral("The new words could not be added to the word dictionary: ") + error;
            return result;
        }
        result.added = int(words);
    }
    result.passedOver = std::move(passedOver);

    // Where the next download begins: never past a word read but not added
    // (nor passed over); when the reading ended before the answer's end,
    // never past the last row read either, whose second may go on, and only
    // when the rows came oldest first, since those not read could be older.
    const Stamps& seen = offered.seen;
    constexpr qint64 kNothingLeft = std::numeric_limits<qint64>::max();
    const bool unread = answer.more;
    result.more = unread || offered.left != kNothingLeft;
    std::optional<qint64> next;
    if (!result.more) {
        if (seen.any)
            next = seen.newest;
    } else if (!unread || (seen.inOrder && seen.any)) {
        const qint64 limit = unread && !offered.full ? std::min(offered.left, seen.last) : offered.left;
        if (limit != kNoStamp)
            next = limit;
        // Every row this answer gave lies in one second, which no answer
        // carries whole: the next download would read the same rows again.
        if (unread && !offered.full && offered.left == kNothingLeft && seen.first == seen.last) {
            next = seen.last + 1;
            result.passedOver.add(QStringLiteral("More words were added at %1 than one download holds; those it "
                                                 "did not read were passed over.")
                                      .arg(stampText(seen.last)));
        }
    }
    // Never into the horizon: the newest stamp below it this reading got to
    // stands for it.
    if (next && *next >= horizon())
        next = seen.newestBelowHorizon != kNoStamp ? std::optional(seen.newestBelowHorizon) : std::nullopt;
    if (next) {
        // Back too, to where this reading got, when the service was behind
        // "lastpost".
        const std::optional<QString> stored = places.keep(settingsFolder, kLastpost, stampText(*next), &error);
        if (!stored) {
            result.error = error;
            return result;
        }
        result.lastpost = *stored;
    }
    result.ok = true;
    return result;
}

} // namespace exchange
