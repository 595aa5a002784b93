#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QString>

#include <functional>

class QNetworkRequest;

// One post of an envelope to the exchange service, with user input held
// until it ends, given up for silence, for an answer that does not begin in
// time, for one that comes too slowly or one past the largest answer taken,
// never for an answer's length. The body of a "200" answer is handed on as
// it arrives, read on the calling thread no faster than it is taken, so the
// program holds no more of an answer than its read buffer, however fast the
// peer and however busy the machine.
namespace webservice {

class HttpConnection;

// Where the body of a "200" answer goes, a piece at a time; false ends the
// post there, with `why` as its reason.
using AnswerPieces = std::function<bool(QByteArrayView piece, QString* why)>;

// How a post is paced.
struct Pacing {
    int silenceMs = 0;
    QDeadlineTimer start;      // for the answer to begin
    qint64 floorPerWindow = 0; // bytes
    int windowMs = 0;
};

struct PostResult {
    QByteArray kept; // the start of an answer that is no "200"
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    int status = 0; // 0 until the answer's status line and headers arrived
    QByteArray retryAfter;
    qint64 received = 0;
    bool silent = false;  // nothing moved for the inactivity time-out
    bool overdue = false; // the answer did not begin in time
    bool slow = false;    // it came at less than the floor over a window
    bool tooLarge = false;
    bool stopped = false; // its reader ended it
    QString stopReason;
    bool reused = false; // it went out on a connection kept from an earlier post
    bool heard = false;  // some byte of an answer came
};

// The request's URL and headers are posted as they are, with the envelope's
// length; `connection` is used again when it still can carry it.
PostResult postOnce(HttpConnection& connection, const QNetworkRequest& request, const QByteArray& envelope,
                    const Pacing& pacing, const AnswerPieces& pieces);

} // namespace webservice
