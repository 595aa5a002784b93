#include "exchange/NewWordsDownload.h"

#include "dictionary/WordDictionary.h"
#include "exchange/Bookkeeping.h"
#include "exchange/ExchangeTimes.h"
#include "webservice/RemoteQuery.h"

#include <QSet>

namespace exchange {

using webservice::QueryAnswer;
using webservice::RemoteQuery;
using webservice::Shape;
using webservice::SOAPSender;

namespace {

const QString kLastpost = QStringLiteral("lastpost");

// One row of the service's new words.
struct ServiceWord {
    qint64 id = 0;
    QString chinese;
    QString pinyin;
};

struct Offered {
    bool ok = false;
    QString error;
    std::vector<ServiceWord> words; // no earlier download took them; in the service's order
    QStringList datums;             // the stamps of every row received
};

// The new words of the answer that no earlier download took, known by the
// service's id: the same characters and pinyin in the dictionary (its
// shipped words, another contributor's) do not make a row taken.
Offered notYetTaken(const QueryAnswer& answer, const dictionary::WordDictionary& dictionary)
{
    Offered result;
    const qsizetype idColumn = answer.rows.columnIndex(u"id");
    const qsizetype chineseColumn = answer.rows.columnIndex(u"chinese");
    const qsizetype pinyinColumn = answer.rows.columnIndex(u"pinyin");
    const qsizetype datumColumn = answer.rows.columnIndex(u"datum");
    if (!answer.rows.isEmpty() && (idColumn < 0 || chineseColumn < 0 || pinyinColumn < 0)) {
        result.error = QStringLiteral("The service's new words lack an id, the characters or the pinyin.");
        return result;
    }
    QSet<qint64> seen;
    for (qsizetype row = 0; row < answer.rows.rowCount(); ++row) {
        if (datumColumn >= 0)
            result.datums << answer.rows.text(row, datumColumn);
        bool idOk = false;
        const qint64 id = answer.rows.value(row, idColumn).toLongLong(&idOk);
        if (!idOk) {
            result.error = QStringLiteral("A new word on the service has no readable id.");
            return result;
        }
        if (seen.contains(id))
            continue;
        seen.insert(id);
        QString error;
        const std::optional<bool> taken = dictionary.wasDownloaded(id, &error);
        if (!taken) {
            result.error = QStringLiteral("The word dictionary could not be read: ") + error;
            return result;
        }
        if (!*taken)
            result.words.push_back({id, answer.rows.text(row, chineseColumn), answer.rows.text(row, pinyinColumn)});
    }
    result.ok = true;
    return result;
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
                                   const platform::Database& wordDictionary)
{
    NewWordList result;
    const std::optional<QString> lastpost = ExchangeTimes::readSetting(settingsFolder, kLastpost, &result.error);
    if (!lastpost)
        return result;
    // The whole rows, not only the characters: their ids tell which words a
    // download already took.
    const QueryAnswer answer = RemoteQuery(sender, serviceHost, Shape::NewWords, {ExchangeTimes::askedFrom(*lastpost)});
    if (!answer.ok) {
        result.error = answer.error;
        return result;
    }
    const Offered offered = notYetTaken(answer, dictionary::WordDictionary(wordDictionary));
    if (!offered.ok) {
        result.error = offered.error;
        return result;
    }
    for (const ServiceWord& word : offered.words)
        result.words << codesToText(word.chinese);
    result.ok = true;
    return result;
}

NewWordsReceived NewWordsDownload::download(SOAPSender& sender, const QString& serviceHost,
                                            const QString& settingsFolder, const platform::Database& wordDictionary)
{
    NewWordsReceived result;
    const std::optional<QString> lastpost = ExchangeTimes::readSetting(settingsFolder, kLastpost, &result.error);
    if (!lastpost)
        return result;
    result.lastpost = *lastpost;
    const QueryAnswer answer = RemoteQuery(sender, serviceHost, Shape::NewWords, {ExchangeTimes::askedFrom(*lastpost)});
    if (!answer.ok) {
        result.error = answer.error;
        return result;
    }
    const dictionary::WordDictionary dictionary(wordDictionary);
    const Offered offered = notYetTaken(answer, dictionary);
    if (!offered.ok) {
        result.error = offered.error;
        return result;
    }

    std::vector<dictionary::WordDictionary::NewWord> received;
    received.reserve(offered.words.size());
    for (const ServiceWord& word : offered.words) {
        // Each word's translations are asked for by its own id.
        const QueryAnswer translations = RemoteQuery(sender, serviceHost, Shape::NewWordTranslations, {word.id});
        if (!translations.ok) {
            result.error = translations.error;
            return result;
        }
        dictionary::WordDictionary::NewWord stored{word.chinese, word.pinyin, {}, word.id};
        for (qsizetype t = 0; t < translations.rows.rowCount(); ++t)
            stored.translations << translations.rows.text(t, 0);
        received.push_back(std::move(stored));
    }

    // The words go in with their service ids before "lastpost" moves: should
    // the settings then not be written, the next download asks for these
    // words again and skips them.
    QString error;
    if (!received.empty()) {
        const std::optional<std::vector<qint64>> ids = dictionary.addWords(received, &error);
        if (!ids) {
            result.error = QStringLiteral("The new words could not be added to the word dictionary: ") + error;
            return result;
        }
        result.added = int(ids->size());
    }
    // The cursor is the newest stamp received, never a second later: a word
    // stamped in that same second after this download still comes next time.
    const std::optional<QString> next = ExchangeTimes::newest(offered.datums);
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
