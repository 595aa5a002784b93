#pragma once

#include "SharedAnswers.h"
#include "SoapAnswer.h"
#include "StatementRunner.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>

// The service's one operation: a SOAP 1.1 GetData request in, the rowset of
// its statement (or a SOAP fault) out. It may answer on many threads at once.
namespace service {

class GetDataService {
public:
    // An answer larger than this is a fault. It holds the largest answer
    // Velmora asks for, a first download of every stroke animation (some
    // 30-40 MB for a full character set).
    static constexpr qint64 kMaxAnswerBytes = 48 * 1024 * 1024;

    // How long a large answer is kept for those who ask the same a moment
    // after the others.
    static constexpr std::chrono::milliseconds kKeepAnswers{10'000};

    // Each calling thread runs statements on a connection of its own, opened
    // from the path of `database`.
    explicit GetDataService(const platform::Database& database, qint64 maxAnswerBytes = kMaxAnswerBytes,
                            std::chrono::milliseconds keepAnswers = kKeepAnswers);

    // `soapAction` is the request's SOAPAction header (empty when absent).
    // Once `gone` is set the work stops and the answer's status is 0.
    SoapAnswer handle(const QByteArray& envelope, const QByteArray& soapAction,
                      const std::atomic<bool>* gone = nullptr) const;

    // How many answers to reading statements were made; identical requests
    // at the same time share one.
    quint64 answersMade() const { return m_shared.made(); }

    static SoapAnswer fault(const QString& code, const QString& text);

private:
    SoapAnswer tooLarge() const;
    // Nothing when cancelled.
    std::optional<SoapAnswer> make(const PreparedStatement& statement, const RunControl& control) const;

    StatementRunner m_runner;
    qint64 m_maxAnswerBytes;
    mutable SharedAnswers m_shared;
};

} // namespace service
