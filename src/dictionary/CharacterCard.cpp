/*
 * Builds the character card's labels and value lines from found entries, each a character number
 * as text that numberOfEntry parses and range-checks. values opens a CharacterDatabase over the
 * given connection and fills each line from its own query, every value ending in a comma.
 */
#include "dictionary/CharacterCard.h"

#include "dictionary/CharacterCode.h"
#include "dictionary/CharacterDatabase.h"

#include <optional>

namespace dictionary {

namespace {

std::optional<qint64> numberOfEntry(const QString& entry)
{
    bool ok = false;
    // Trimming lets " -27073 " parse; a number outside -32768..65535 is rejected like text that is
    // no number.
    const qint64 number = entry.trimmed().toLongLong(&ok);
    if (!ok || !unitOfNumber(number))
        return std::nullopt;
    return number;
}

QString listed(const QStringList& values)
{
    QString text;
    for (const QString& value : values)
        text += value + QLatin1Char(',');
    return text;
}

} // namespace

std::vector<CardLabel> CharacterCard::labels(const QStringList& found)
{
    std::vector<CardLabel> shown;
    for (int i = 0; i < found.size(); ++i) {
        if (const auto number = numberOfEntry(found[i]))
            shown.push_back({i, QString(QChar(*unitOfNumber(*number)))});
    }
    return shown;
}

CharacterCard::Lines CharacterCard::values(const QString& entry, const platform::Database* characters)
{
    Lines lines;
    const auto number = numberOfEntry(entry);
    if (!number || !characters)
        return lines;
    const CharacterDatabase database(*characters);
    const auto readings = [&](Reading kind) { return listed(database.readingsOfNumber(*number, kind)); };
    lines[Translation] = readings(Reading::Meaning);
    lines[Pinyin] = readings(Reading::Pinyin);
    if (const auto row = database.byNumber(*number)) {
        const qsizetype point = row->kinesisktradikal.indexOf(QLatin1Char('.'));
        // For "9.2" the lines become "9," and "2,"; with no point both stay empty, and with no row
        // the radical and total lines stay empty too.
        if (point >= 0) {
            lines[RadicalNumber] = row->kinesisktradikal.left(point) + QLatin1Char(',');
            lines[FurtherStrokes] = row->kinesisktradikal.mid(point + 1) + QLatin1Char(',');
        }
        // A missing stroke total still gives the line ",".
        lines[TotalStrokes] = (row->summa ? QString::number(*row->summa) : QString()) + QLatin1Char(',');
    }
    lines[Korean] = readings(Reading::Korean);
    lines[JapaneseOn] = readings(Reading::On);
    lines[JapaneseKun] = readings(Reading::Kun);
    lines[Cantonese] = readings(Reading::Cantonese);
    lines[Tang] = readings(Reading::Tang);
    return lines;
}

} // namespace dictionary
