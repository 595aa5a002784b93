#include "exchange/NewWordsDownload.h"

#include "dictionary/WordDictionary.h"
#include "exchange/Bookkeeping.h"
#include "exchange/ExchangeTimes.h"
#include "webservice/RemoteQuery.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdint>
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

// The rows of the new-words answer that no earlier download took, known by
// the service's id (the same characters and pinyin in the dictionary, its
// shipped words or another contributor's, do not make a row taken), read a
// piece at a time and kept packed.
class OfferedWords {
public:
    // `whole`: the download's rows (id, codes, pinyin); else the list's
    // (the word's characters).
    OfferedWords(const dictionary::WordDictionary& dictionary, bool whole) : m_dictionary(dictionary), m_whole(whole) {}

    bool take(const Recordset& piece, QString* why);
    // The answer has ended: a row the download's answer gave twice is kept
    // once, where it came first (the list drops a repeat as it comes).
    void finish();

    PackedTexts chinese;     // the codes, or for the list the characters
    PackedTexts pinyin;      // the download's only
    std::vector<qint64> ids; // the download's only

    // The newest stamp of every row received, as "lastpost" keeps it.
    std::optional<QString> newest() const
    {
        if (!m_newest)
            return std::nullopt;
        return ExchangeTimes::text(QDateTime(m_newest->first, m_newest->second, Qt::UTC));
    }

private:
    // Keeps the stamp when it is the newest so far; one that is no time is
    // passed over. Compared as date and time, whole seconds, without the
    // time zone's rules, which would be looked up for each row.
    void stamped(const QVariant& datum)
    {
        QDateTime time = datum.typeId() == QMetaType::QDateTime
                             ? datum.toDateTime()
                             : ExchangeTimes::read(datum.toString()).value_or(QDateTime());
        if (!time.isValid())
            return;
        const std::pair<QDate, QTime> stamp{time.date(),
                                            QTime(time.time().hour(), time.time().minute(), time.time().second())};
        if (!m_newest || stamp > *m_newest)
            m_newest = stamp;
    }

    std::optional<std::pair<QDate, QTime>> m_newest;
    std::optional<qint64> m_lastListed;
    const dictionary::WordDictionary& m_dictionary;
    const bool m_whole;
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
    std::vector<qint64> pieceIds(size_t(piece.rowCount()));
    for (qsizetype row = 0; row < piece.rowCount(); ++row) {
        if (datumColumn >= 0)
            stamped(piece.value(row, datumColumn));
        bool idOk = false;
        pieceIds[size_t(row)] = piece.value(row, idColumn).toLongLong(&idOk);
        if (!idOk) {
            *why = QStringLiteral("A new word on the service has no readable id.");
            return false;
        }
    }
    QString error;
    const std::optional<std::vector<qint64>> taken = m_dictionary.downloadedAmong(pieceIds, &error);
    if (!taken) {
        *why = QStringLiteral("The word dictionary could not be read: ") + error;
        return false;
    }
    for (qsizetype row = 0; row < piece.rowCount(); ++row) {
        const qint64 id = pieceIds[size_t(row)];
        if (std::binary_search(taken->begin(), taken->end(), id))
            continue;
        if (m_whole) {
            ids.push_back(id);
            chinese.append(piece.text(row, chineseColumn));
            pinyin.append(piece.text(row, pinyinColumn));
        } else if (id != m_lastListed) {
            // The service gives its rows by id, so a row given twice comes
            // twice in a row; the list keeps no ids.
            m_lastListed = id;
            chinese.append(NewWordsDownload::codesToText(piece.text(row, chineseColumn)));
        }
    }
    return true;
}

void OfferedWords::finish()
{
    chinese.squeeze();
    if (!m_whole)
        return;
    // Sorted by id, then by place: a repeat follows the row it repeats.
    std::vector<std::uint32_t> order(ids.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = std::uint32_t(i);
    std::stable_sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) { return ids[a] < ids[b]; });
    std::vector<bool> keep(ids.size(), true);
    bool repeats = false;
    for (size_t i = 1; i < order.size(); ++i) {
        if (ids[order[i]] == ids[order[i - 1]]) {
            keep[order[i]] = false;
            repeats = true;
        }
    }
    order = {};
    if (repeats) {
        std::vector<qint64> kept;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (keep[i])
                kept.push_back(ids[i]);
        }
        ids = std::move(kept);
        chinese.keepOnly(keep);
        pinyin.keepOnly(keep);
    }
    ids.shrink_to_fit();
    pinyin.squeeze();
}

// Reads the new words asked from `lastpost` in pieces into `offered`.
QueryAnswer readOffered(SOAPSender& sender, const QString& serviceHost, const QString& lastpost, OfferedWords& offered,
                        const NewWordsDownload::Progress& progress)
{
    QueryAnswer answer;
    const std::optional<ServiceStatement> statement =
        serviceStatement(Shape::NewWords, {ExchangeTimes::askedFrom(lastpost)}, &answer.error);
    if (!statement)
        return answer;
    RowPieces pieces;
    pieces.rowsPerPiece = NewWordsDownload::kPieceRows;
    pieces.take = [&offered](const Recordset& piece, QString* why) { return offered.take(piece, why); };
    pieces.progress = progress;
    answer = RemoteQuery(sender, serviceHost, *statement, pieces);
    if (answer.ok)
        offered.finish();
    return answer;
}

// Every word's translations, one after another in `texts`, and in `ends`
// where each word's translations end.
struct Translations {
    PackedTexts texts;
    std::vector<std::uint32_t> ends;
    qsizetype units = 0; // of all the texts, at most kMaxTranslationUnits
};

// One word's translations, in pieces, at most kMaxTranslations of them,
// after the others in `into`.
bool readTranslations(SOAPSender& sender, const QString& serviceHost, qint64 id, Translations& into, QString* error)
{
    const std::optional<ServiceStatement> statement = serviceStatement(Shape::NewWordTranslations, {id}, error);
    if (!statement)
        return false;
    qsizetype count = 0;
    RowPieces pieces;
    pieces.rowsPerPiece = NewWordsDownload::kPieceRows;
    pieces.take = [&into, &count](const Recordset& piece, QString* why) {
        if (count + piece.rowCount() > NewWordsDownload::kMaxTranslations) {
            *why = QStringLiteral("The web service sent more than %1 translations for one word; the rest was not "
                                  "read.")
                       .arg(NewWordsDownload::kMaxTranslations);
            return false;
        }
        for (qsizetype t = 0; t < piece.rowCount(); ++t) {
            into.units += piece.text(t, 0).size();
            if (into.units > NewWordsDownload::kMaxTranslationUnits) {
                *why = QStringLiteral("The web service sent more translations than one download holds (%1 MiB); "
                                      "nothing was added.")
                           .arg(NewWordsDownload::kMaxTranslationUnits * 2 / (qsizetype{1024} * 1024));
                return false;
            }
            into.texts.append(piece.text(t, 0));
        }
        count += piece.rowCount();
        return true;
    };
    const QueryAnswer answer = RemoteQuery(sender, serviceHost, *statement, pieces);
    if (!answer.ok) {
        *error = answer.error;
        return false;
    }
    into.ends.push_back(std::uint32_t(into.texts.size()));
    return true;
}

} // namespace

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
                                   const platform::Database& wordDictionary, const Progress& progress)
{
    NewWordList result;
    const std::optional<QString> lastpost = ExchangeTimes::readSetting(settingsFolder, kLastpost, &result.error);
    if (!lastpost)
        return result;
    // The whole rows, not only the characters: their ids tell which words a
    // download already took.
    const dictionary::WordDictionary dictionary(wordDictionary);
    OfferedWords offered(dictionary, false);
    const QueryAnswer answer = readOffered(sender, serviceHost, *lastpost, offered, progress);
    if (!answer.ok) {
        result.error = answer.error;
        return result;
    }
    result.words = std::move(offered.chinese);
    result.ok = true;
    return result;
}

NewWordsReceived NewWordsDownload::download(SOAPSender& sender, const QString& serviceHost,
                                            const QString& settingsFolder, const platform::Database& wordDictionary,
                                            const Progress& progress, const Counted& translated)
{
    NewWordsReceived result;
    const std::optional<QString> lastpost = ExchangeTimes::readSetting(settingsFolder, kLastpost, &result.error);
    if (!lastpost)
        return result;
    result.lastpost = *lastpost;
    const dictionary::WordDictionary dictionary(wordDictionary);
    OfferedWords offered(dictionary, true);
    const QueryAnswer answer = readOffered(sender, serviceHost, *lastpost, offered, progress);
    if (!answer.ok) {
        result.error = answer.error;
        return result;
    }

    // Each word's translations are asked for by its own id, and kept packed
    // until the words go in.
    const qint64 total = qint64(offered.ids.size());
    Translations translations;
    translations.ends.reserve(offered.ids.size());
    QElapsedTimer sinceShown;
    sinceShown.start();
    if (translated)
        translated(0, total);
    for (qint64 i = 0; i < total; ++i) {
        QString error;
        if (!readTranslations(sender, serviceHost, offered.ids[size_t(i)], translations, &error)) {
            result.error = error;
            return result;
        }
        if (translated && ((i + 1) % kPieceRows == 0 || i + 1 == total || sinceShown.elapsed() >= kShownEveryMs)) {
            translated(i + 1, total);
            sinceShown.restart();
        }
    }
    translations.texts.squeeze();
    // The words go in with their service ids before "lastpost" moves: should
    // the settings then not be written, the next download asks for these
    // words again and skips them. Each is made only as it goes in.
    QString error;
    if (total > 0) {
        const auto wordAt = [&offered, &translations](qsizetype i) {
            const qsizetype begin = i == 0 ? 0 : qsizetype(translations.ends[size_t(i) - 1]);
            QStringList meanings;
            meanings.reserve(qsizetype(translations.ends[size_t(i)]) - begin);
            for (qsizetype t = begin; t < qsizetype(translations.ends[size_t(i)]); ++t)
                meanings << translations.texts.at(t).toString();
            return dictionary::WordDictionary::NewWord{offered.chinese.at(i).toString(),
                                                       offered.pinyin.at(i).toString(), std::move(meanings),
                                                       offered.ids[size_t(i)]};
        };
        const std::optional<qsizetype> added = dictionary.addWords(qsizetype(total), wordAt, &error);
        if (!added) {
            result.error = QStringLiteral("The new words could not be added to the word dictionary: ") + error;
            return result;
        }
        result.added = int(*added);
    }
    // The cursor is the newest stamp received, never a second later: a word
    // stamped in that same second after this download still comes next time.
    const std::optional<QString> next = offered.newest();
    if (next && *next != *lastpost) {
        if (!Bookkeeping::writeText(settingsFolder, kLastpost, *next, &error)) {
            result.error = QStringLiteral("The settings could not be written: ") + error;
            return result;
        }
        result.lastpost = *next;
    }
    result.ok = true;
    return result;
}

} // namespace exchange
