#pragma once

// What the character-table tests share: readable QString failures and the
// written-down fixture files (one record a line, fields split by blanks).

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>

#include <ostream>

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
