#pragma once

#include "webservice/PacedPost.h"
#include "webservice/ServiceBusy.h"
#include "webservice/Stack.h"
#include "webservice/XmlElement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

// The program's client of the exchange service: builds one SOAP 1.1
// envelope, lets its caller write a body part into it, posts it and keeps
// the answer.
//
// Unlike the sender this one replaces, an envelope carries one body part at
// a time: beginning a part drops the parts written before it, so a sender
// used for several requests never posts an earlier statement again (which
// would repeat its insert or delete on the service).
namespace webservice {

class HttpConnection;

// What a request does on the service: a reading may run twice, a change
// (insert, update, delete) must not. Only a statement's shape tells it
// (ServiceStatement::reads); a post that nothing tells of is a change.
enum class RequestKind { Change, Read };

class SOAPSender {
public:
    // Where the body of a "200" answer goes as it arrives, a piece at a
    // time; false ends the post there, with `why` as its reason.
    using AnswerPieces = webservice::AnswerPieces;

    // No answer within this much silence ends a post.
    static constexpr int kDefaultTimeoutMs = 30000;
    // The answer must begin within this long of the call, however often a
    // busy service asks to wait and however slowly the request goes out.
    // Once it has begun, only silence and the rate below end it, never its
    // length: a large answer that keeps coming is read to its end.
    static constexpr int kDefaultStartMs = 120000;
    // An answer must keep coming at this rate over each window of this
    // length, or it is given up as slower than any real link. A class of 54
    // sharing a school's 4 Mbit/s link gets about 9 KB/s each; the floor is
    // under a quarter of that, so such a share may halve for a minute (a
    // second class, a video) and still be served, and the window is long
    // enough that a link which stalls for half of it is not cut. Below it
    // lies only a link that no longer works. The largest answer taken
    // (protocol::kMaxAnswerBytes, 64 MiB) thus holds the program at most
    // 32,768 s plus one window, some 9 hours 7 minutes; a first download of
    // every animation (28,000, some 45 MB) at most 6 hours, and at a class's
    // 9 KB/s about 80 minutes.
    static constexpr qint64 kDefaultFloorBytesPerSecond = qint64{2} * 1024;
    static constexpr int kDefaultFloorWindowMs = 60000;
    // Longest single wait before asking a busy service again, however long
    // its Retry-After; a random part of up to half as much again is added so
    // that clients turned away together do not come back together.
    static constexpr int kDefaultMaxRetryWaitMs = 4000;

    SOAPSender();
    ~SOAPSender();
    SOAPSender(const SOAPSender&) = delete;
    SOAPSender& operator=(const SOAPSender&) = delete;

    QString SoapAction() const { return m_soapAction; }
    void setSoapAction(const QString& value) { m_soapAction = value; }
    QUrl ServiceUrl() const { return m_serviceUrl; }
    void setServiceUrl(const QUrl& url) { m_serviceUrl = url; }

    void BeginBodyPart(const QString& name, const QString& namespaceUri);
    void BeginElement(const QString& name, const QString& namespaceUri);
    void EndBodyPart();
    // False when there was no open child element to return to.
    bool EndElement();
    void WriteText(const QString& text);
    bool WriteXml(const QString& xml);
    bool WriteBodyXml(const QString& xml);
    void AddAttribute(const QString& name, const QString& namespaceUri, const QString& value);

    // Posts the envelope and waits for the answer, giving up when nothing
    // has moved for timeoutMs, when the answer has not begun within startMs
    // of the call, or when, once begun, it arrives at less than the floor
    // over a window. A "503" answer (the service is busy and did not start the request) is
    // tried again, after the wait its Retry-After asks for (bounded, see
    // kDefaultMaxRetryWaitMs), and so is a "408" (the service closed the
    // connection before it had read the request whole), at once the first
    // time. A reading sent on a connection kept from an earlier post, which
    // the other end (the service, a proxy, a router) closed or reset before
    // any byte of its answer came, is asked again at once on a new
    // connection, once. Anything else, a closed connection included, might
    // have run the statement and is reported, saying how far it got: no
    // connection made ("could not be reached"), a connection closed before
    // any answer, or an answer cut off.
    // On failure it returns false with a reason and the response text is
    // empty: an earlier answer is never handed back as this one's.
    // User input stays held while it waits, as for any other window handler;
    // the program repaints meanwhile.
    bool Send(QString* error = nullptr, RequestKind kind = RequestKind::Change);
    // The same, with the body of a "200" answer handed to `pieces` as it
    // arrives instead of kept: the response text stays empty. A post that
    // `pieces` ends fails with its reason.
    bool Send(const AnswerPieces& pieces, QString* error = nullptr, RequestKind kind = RequestKind::Change);

    QString GetRequestString() const;
    QString GetResponseString() const { return m_response; }
    void CreateSOAPEnvelope();

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    void setStartMs(int ms) { m_startMs = ms; }
    int startMs() const { return m_startMs; }
    void setFloor(qint64 bytesPerSecond, int windowMs)
    {
        m_floorBytesPerSecond = bytesPerSecond;
        m_floorWindowMs = windowMs;
    }
    void setMaxRetryWaitMs(int ms) { m_maxRetryWaitMs = ms; }
    // How many posts the last Send made (1 unless it was asked again).
    int attempts() const { return m_attempts; }
    // Whether the last Send failed after its request went out, with no
    // answer come back whole: its statement may have run on the service.
    bool answerLost() const { return m_answerLost; }

    // Told true when a Send starts waiting and false when it ends. The
    // program shows the busy pointer with it; this library stays free of the
    // GUI since the service links it too.
    static void setWaitHook(std::function<void(bool)> hook);
    // Told, while a Send waits to ask a busy service again, where it stands
    // (at once, then each second, then as it asks again), and told nothing
    // (nullopt) once the service answers otherwise or the Send ends. The
    // program shows it in the window that waits.
    static void setBusyHook(std::function<void(const std::optional<ServiceBusy>&)> hook);

private:
    QString m_soapAction;
    QUrl m_serviceUrl;
    XmlElement* m_bodyPart = nullptr;
    XmlElement* m_current = nullptr;
    XmlElement* m_body = nullptr;
    std::unique_ptr<Stack> m_stack;
    std::unique_ptr<XmlElement> m_envelope;
    QString m_response;
    bool m_partOpen = false;
    int m_timeoutMs = kDefaultTimeoutMs;
    int m_startMs = kDefaultStartMs;
    qint64 m_floorBytesPerSecond = kDefaultFloorBytesPerSecond;
    int m_floorWindowMs = kDefaultFloorWindowMs;
    int m_maxRetryWaitMs = kDefaultMaxRetryWaitMs;
    int m_attempts = 0;
    bool m_answerLost = false;
    // Kept between posts to the same service.
    std::unique_ptr<HttpConnection> m_connection;
};

} // namespace webservice
