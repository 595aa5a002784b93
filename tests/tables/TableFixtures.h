#pragma once

// What the character-table tests share: readable QString failures, the
// written-down fixture files (one record a line, fields split by blanks), and
// a character's two bytes in a legacy character set.

#include <QChar>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>

#include <iconv.h>
#include <optional>
#include <ostream>
#include <utility>

// The two bytes of one character in a double-byte character set ("GB2312",
// "BIG5") through glibc iconv, or nothing when the set lacks the character.
inline std::optional<std::pair<unsigned char, unsigned char>> doubleByteOf(const char* charset, QChar c)
{
    iconv_t cd = iconv_open(charset, "UTF-16LE");
    if (cd == iconv_t(-1))
        return std::nullopt;
    char16_t in = c.unicode();
    char out[8];
    char* inp = reinterpret_cast<char*>(&in);
    char* outp = out;
    size_t inLeft = 2, outLeft = sizeof out;
    const bool converted = iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1) && outp - out == 2;
    iconv_close(cd);
    if (!converted)
        return std::nullopt;
    return std::make_pair(static_cast<unsigned char>(out[0]), static_cast<unsigned char>(out[1]));
}

// Readable failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline QList<QStringList> fixture(const char* name)
{
    QFile file(QStringLiteral(FIXTURE_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        ADD_FAILURE() << "cannot open fixture " << name;
    QList<QStringList> lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!fields.isEmpty())
            lines.append(fields);
    }
    return lines;
}
