#include "exchange/NewWordsDownload.h"

#include "dictionary/WordDictionary.h"
#include "exchange/Bookkeeping.h"
#include "exchange/ExchangeTimes.h"
#include "webservice/RemoteQuery.h"

namespace exchange {

using webservice::QueryAnswer;
using webservice::RemoteQuery;
using webservice::Shape;
using webservice::SOAPSender;

namespace {

const QString kLastpost = QStringLiteral("lastpost");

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

NewWordList NewWordsDownload::list(SOAPSender& sender, const QString& serviceHost, const QString& settingsFolder)
{
    NewWordList result;
    const std::optional<QString> lastpost = ExchangeTimes::readSetting(settingsFolder, kLastpost, &result.error);
    if (!lastpost)
        return result;
    const QueryAnswer answer =
        RemoteQuery(sender, serviceHost, Shape::NewWordList, {ExchangeTimes::askedFrom(*lastpost)});
    if (!answer.ok) {
        result.error = answer.error;
        return result;
    }
    for (qsizetype row = 0; row < answer.rows.rowCount(); ++row)
        result.words << codesToText(answer.rows.text(row, 0));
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
    const QueryAnswer words = RemoteQuery(sender, serviceHost, Shape::NewWords, {ExchangeTimes::askedFrom(*lastpost)});
    if (!words.ok) {
        result.error = words.error;
        return result;
    }
    const qsizetype idColumn = words.rows.columnIndex(u"id");
    const qsizetype chineseColumn = words.rows.columnIndex(u"chinese");
    const qsizetype pinyinColumn = words.rows.columnIndex(u"pinyin");
    const qsizetype datumColumn = words.rows.columnIndex(u"datum");
    if (!words.rows.isEmpty() && (idColumn < 0 || chineseColumn < 0 || pinyinColumn < 0)) {
        result.error = QStringLiteral("The service's new words lack an id, the characters or the pinyin.");
        return result;
    }

    std::vector<dictionary::WordDictionary::NewWord> received;
    received.reserve(size_t(words.rows.rowCount()));
    QStringList datums;
    const dictionary::WordDictionary dictionary(wordDictionary);
    for (qsizetype row = 0; row < words.rows.rowCount(); ++row) {
        if (datumColumn >= 0)
            datums << words.rows.text(row, datumColumn);
        // The cursor's own second comes again with every download: a word
        // already in the dictionary under the same characters and pinyin is
        // not added twice.
        const QString chinese = words.rows.text(row, chineseColumn);
        const QString pinyin = words.rows.text(row, pinyinColumn);
        QString lookupError;
        const std::optional<bool> stored = dictionary.hasWord(chinese, pinyin, &lookupError);
        if (!stored) {
            result.error = QStringLiteral("The word dictionary could not be read: ") + lookupError;
            return result;
        }
        if (*stored)
            continue;
        bool idOk = false;
        const qint64 id = words.rows.value(row, idColumn).toLongLong(&idOk);
        if (!idOk) {
            result.error = QStringLiteral("A new word on the service has no readable id.");
            return result;
        }
        // Each word's translations are asked for by its own id.
        const QueryAnswer translations = RemoteQuery(sender, serviceHost, Shape::NewWordTranslations, {id});
        if (!translations.ok) {
            result.error = translations.error;
            return result;
        }
        dictionary::WordDictionary::NewWord word{chinese, pinyin, {}};
        for (qsizetype t = 0; t < translations.rows.rowCount(); ++t)
            word.translations << translations.rows.text(t, 0);
        received.push_back(std::move(word));
    }
    // The cursor is the newest stamp received, never a second later: a word
    // stamped in that same second after this download still comes next time.
    const std::optional<QString> next = ExchangeTimes::newest(datums);
    if (received.empty()) {
        QString error;
        if (next && *next != *lastpost && Bookkeeping::writeText(settingsFolder, kLastpost, *next, &error))
            result.lastpost = *next;
        result.ok = true;
        return result;
    }

    // "lastpost" is written first, in its own file: should the words then
    // fail to go in, it is put back, so the next download offers them again.
    QString error;
    if (next && !Bookkeeping::writeText(settingsFolder, kLastpost, *next, &error)) {
        result.error = QStringLiteral("The settings could not be written: ") + error;
        return result;
    }
    const std::optional<std::vector<qint64>> ids = dictionary.addWords(received, &error);
    if (!ids) {
        if (next)
            Bookkeeping::writeText(settingsFolder, kLastpost, *lastpost);
        result.error = QStringLiteral("The new words could not be added to the word dictionary: ") + error;
        return result;
    }
    result.added = int(ids->size());
    if (next)
        result.lastpost = *next;
    result.ok = true;
    return result;
}

} // namespace exchange
