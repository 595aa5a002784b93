#pragma once

#include "AnswerSink.h"
#include "ServiceErrors.h"
#include "SoapAnswer.h"
#include "StatementRunner.h"
#include "webservice/ServiceBounds.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The service's one operation: a SOAP 1.1 GetData request in, the rowset of
// its statement (or a SOAP fault) out. It may answer on many threads at once.
//
// The rows of a reading statement are written into the answer as they are
// read and handed on a piece at a time, so an answer of any size takes the
// same small memory, and its first bytes leave as soon as its first rows are
// read. An answer that ends within its first piece goes whole, with its
// length. When the sink has no room for more, the making stops, and what is
// left (where its reading stands, holding nothing of the database) is given
// back to be taken up again later, on any thread.
namespace service {

class GetDataService {
public:
    // An answer larger than this is a fault, or, once its first pieces have
    // left, cut short (AnswerSink::endPastBound): the bound both ends know
    // (webservice::served).
    static constexpr qint64 kMaxAnswerBytes = webservice::served::kMostAnswerBytes;
    // The size of the pieces an answer is handed on in.
    static constexpr qsizetype kPieceBytes = qsizetype{64} * 1024;

    // Each calling thread runs statements on a connection of its own, opened
    // from the path of `database`; `stamping` is what new words and uploaded
    // animations are stamped with (the system's clock unless a test says).
    explicit GetDataService(const platform::Database& database, qint64 maxAnswerBytes = kMaxAnswerBytes,
                            Stamping stamping = {});

    // Answers one request into `sink`, as far as the sink has room: nothing
    // once the answer has ended, else what is left of it, to go on with once
    // the sink has room again. `soapAction` is the request's SOAPAction
    // header (empty when absent). Once the sink is abandoned the work stops.
    std::unique_ptr<PendingAnswer> answer(const QByteArray& envelope, const QByteArray& soapAction,
                                          AnswerSink& sink) const;
    // The same, the answer gathered whole.
    SoapAnswer handle(const QByteArray& envelope, const QByteArray& soapAction) const;

    // Rows read so far for all answers.
    quint64 rowsRead() const { return m_runner.rowsRead(); }

    static SoapAnswer fault(const QString& code, const QString& text);

private:
    void answerChange(const PreparedStatement& statement, AnswerSink& sink) const;
    std::unique_ptr<PendingAnswer> answerReading(const PreparedStatement& statement, AnswerSink& sink) const;

    StatementRunner m_runner;
    qint64 m_maxAnswerBytes;
    // A reading the database cannot start, or that fails once begun, and a
    // change it cannot make, are the service's own faults (unreadable, say);
    // while one lasts every request may meet it. Their counts are written
    // within seconds of being due, also when no request comes after them,
    // and what is left as the service stops.
    std::unique_ptr<ServiceErrors> m_errors;
};

} // namespace service
