#pragma once

#include "platform/Database.h"
#include "strokes/AnimationPage.h"

#include <QByteArray>
#include <QFile>
#include <QSqlQuery>
#include <QString>

// What the exchange tests share: a small stroke page, and reading back what
// an exchange left in files and databases.
namespace exchangetest {

inline const QString kPage = strokes::AnimationPage::wrap(QStringLiteral("#1PR:19,40;170,38;#3PO:95,12;96,230;"));

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The first value of the first row; -1 without a row.
inline qint64 count(const platform::Database& db, const QString& sql)
{
    QSqlQuery q = db.run(sql);
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace exchangetest
