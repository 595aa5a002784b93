#pragma once

#include "GetDataService.h"
#include "exchange/ExchangeTimes.h"
#include "platform/Database.h"
#include "service/ServiceLoopback.h"
#include "strokes/AnimationPage.h"
#include "webservice/ServiceProtocol.h"
#include "webservice/ServiceStatements.h"

#include <QByteArray>
#include <QDateTime>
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

// The upload time of the row-th animation of animate(): three to a second.
inline QString stampOf(int row)
{
    return QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC).addSecs(row / 3).toString("yyyy-MM-dd HH:mm:ss");
}

// `count` characters (nummer 30000 on) in the local character database and
// on the service, each animated on the service with a page of its own,
// uploaded as stampOf() says; false when they could not be written.
inline bool animate(const platform::Database& local, const platform::Database& central, int count)
{
    if (!local.handle().transaction() || !central.handle().transaction())
        return false;
    for (int i = 0; i < count; ++i) {
        const qint64 nummer = 30000 + i;
        const QString page =
            strokes::AnimationPage::wrap(QStringLiteral("#1PR:%1,40;170,38;#3PO:95,12;96,%2;").arg(i % 300).arg(i));
        if (!local.run("INSERT INTO chinese (ChineseID, nummer) VALUES (?, ?)", {1000 + i, nummer}).isActive()
            || !central
                    .run("INSERT INTO chinese (chineseid, nummer, uploaded, strokes) VALUES (?, ?, ?, ?)",
                         {1000 + i, nummer, stampOf(i), page})
                    .isActive())
            return false;
    }
    return local.handle().commit() && central.handle().commit();
}

// The service's own answer to the animation download (or, given
// NewAnimationList, its listing) asked from `lastpost2`, as it goes on the
// wire, with its length.
inline QByteArray animationAnswer(const service::GetDataService& service, const QString& lastpost2,
                                  webservice::Shape shape = webservice::Shape::NewAnimations)
{
    const std::optional<webservice::ServiceStatement> statement =
        webservice::serviceStatement(shape, {exchange::ExchangeTimes::askedFrom(lastpost2)});
    const service::SoapAnswer answer =
        service.handle(servicetest::envelope({statement->text()}), webservice::protocol::kSoapAction);
    return "HTTP/1.1 " + QByteArray::number(answer.status)
           + " X\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(answer.body.size())
           + "\r\nConnection: close\r\n\r\n" + answer.body;
}

} // namespace exchangetest
