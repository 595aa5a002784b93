/*
 * Keeps the missing words in "text.txt" as quoted UTF-8 records ending in CR LF. append adds one
 * record in append mode. write rebuilds the whole file through QSaveFile, which commits or
 * discards it as a whole. read runs the file's text through parse, a lenient reader that also
 * accepts comma-separated and unquoted fields.
 */
#include "exchange/MissingWordsFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace exchange {

namespace {

// A quote inside a word is written twice, so that the record's own closing
// quote stays the first lone one; records without quotes read as before.
QByteArray record(const QString& word)
{
    QString quoted = word;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // The word a"b is written as "a""b" followed by CR LF.
    return '"' + quoted.toUtf8() + "\"\r\n";
}

} // namespace

bool MissingWordsFile::append(const QString& folder, const QString& word, QString* error)
{
    QFile file(QDir(folder).filePath(fileName()));
    // Append mode creates the file when it is missing and writes after the existing records.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray line = record(word);
    // A short write counts as a failure, but the bytes already written stay in the file.
    const bool ok = file.write(line) == line.size();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

bool MissingWordsFile::read(const QString& folder, QStringList* words, QString* error)
{
    words->clear();
    QFile file(QDir(folder).filePath(fileName()));
    // A missing file is not an error: it means no words yet.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    *words = parse(QString::fromUtf8(file.readAll()));
    return true;
}

bool MissingWordsFile::write(const QString& folder, const QStringList& words, QString* error)
{
    QSaveFile file(QDir(folder).filePath(fileName()));
    if (file.open(QIODevice::WriteOnly)) {
        for (const QString& word : words)
            file.write(record(word));
        // QSaveFile refuses to commit after any failed write, so errors inside the loop surface
        // here and the old file stays.
        if (file.commit())
            return true;
    }
    if (error)
        *error = file.errorString();
    return false;
}

QStringList MissingWordsFile::parse(const QString& text)
{
    QStringList records;
    int i = 0;
    const int n = int(text.size());
    auto isBreak = [](QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    while (i < n) {
        // Leading spaces and tabs before a field are skipped.
        while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
            ++i;
        if (i >= n)
            break;
        QString field;
        if (text[i] == QLatin1Char('"')) {
            // Up to the first quote that is not doubled; "" stands for one.
            ++i;
            while (i < n) {
                // For "a""b",c the doubled quote adds one quote, giving a"b, and the next field is
                // c.
                const int close = int(text.indexOf(QLatin1Char('"'), i));
                // A quote that is never closed takes the rest of the text as the field.
                if (close < 0) {
                    field += text.mid(i);
                    i = n;
                    break;
                }
                field += text.mid(i, close - i);
                i = close + 1;
                if (i < n && text[i] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                    continue;
                }
                break;
            }
            // Text between the closing quote and the separator is dropped, so "ab"x, reads as ab.
            while (i < n && !isBreak(text[i]))
                ++i;
        } else {
            const int start = i;
            while (i < n && !isBreak(text[i]))
                ++i;
            // Unquoted fields are trimmed, while quoted ones keep their inner blanks.
            field = text.mid(start, i - start).trimmed();
        }
        // One separator ends the field; CR LF counts as one.
        if (i < n && text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            i += 2;
        else if (i < n)
            ++i;
        // Empty fields are dropped, so blank lines, ",," and "" add no record.
        if (!field.isEmpty())
            records << field;
    }
    return records;
}

} // namespace exchange
