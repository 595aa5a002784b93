#pragma once

#include "AnswerTurns.h"

#include "StatementRunner.h"

#include <QByteArray>
#include <QString>

// The service's one operation: a SOAP 1.1 GetData request in, the rowset of
// its statement (or a SOAP fault) out. It may answer on many threads at once.
namespace service {

struct SoapAnswer {
    int status = 200; // 500 with a fault
    QByteArray body;
    // A large answer keeps its turn until it has been sent, so only a few
    // large answers are held at once, however slowly their clients read.
    AnswerTurns::Turn turn;
};

class GetDataService {
public:
    // An answer larger than this is a fault. It holds the largest answer
    // Velmora asks for, a first download of every stroke animation (some
    // 30-40 MB for a full character set).
    static constexpr qint64 kMaxAnswerBytes = 48 * 1024 * 1024;

    // Each calling thread runs statements on a connection of its own, opened
    // from the path of `database`.
    explicit GetDataService(const platform::Database& database, qint64 maxAnswerBytes = kMaxAnswerBytes);

    // `soapAction` is the request's SOAPAction header (empty when absent).
    SoapAnswer handle(const QByteArray& envelope, const QByteArray& soapAction) const;

    static SoapAnswer fault(const QString& code, const QString& text);

private:
    SoapAnswer tooLarge() const;

    StatementRunner m_runner;
    qint64 m_maxAnswerBytes;
};

} // namespace service
