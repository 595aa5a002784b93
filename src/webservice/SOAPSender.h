#pragma once

#include "webservice/Stack.h"
#include "webservice/XmlElement.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;

// The program's client of the exchange service: builds one SOAP 1.1
// envelope, lets its caller write a body part into it, posts it and keeps
// the answer.
//
// Unlike the sender this one replaces, an envelope carries one body part at
// a time: beginning a part drops the parts written before it, so a sender
// used for several requests never posts an earlier statement again (which
// would repeat its insert or delete on the service).
namespace webservice {

class SOAPSender {
public:
    // No answer within this much silence ends a post.
    static constexpr int kDefaultTimeoutMs = 30000;
    // No request holds a window longer than this, whatever the peer does:
    // waits for a busy service, retries and a trickling answer all count.
    // Two minutes still carry the first full animation download (up to
    // 40 MB) over a link of 3 Mbit/s.
    static constexpr int kDefaultDeadlineMs = 120000;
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
    // has moved for timeoutMs or when deadlineMs have passed since the call.
    // A "503" answer (the service is busy and did not start the request) is
    // the one failure tried again, after the wait its Retry-After asks for
    // (bounded, see kDefaultMaxRetryWaitMs); anything else, a closed
    // connection included, might have run the statement and is reported,
    // saying how far it got: no connection made ("could not be reached"),
    // a connection closed before any answer, or an answer cut off.
    // On failure it returns false with a reason and the response text is
    // empty: an earlier answer is never handed back as this one's.
    // User input stays held while it waits, as for any other window handler.
    bool Send(QString* error = nullptr);

    QString GetRequestString() const;
    QString GetResponseString() const { return m_response; }
    void CreateSOAPEnvelope();

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    void setDeadlineMs(int ms) { m_deadlineMs = ms; }
    int deadlineMs() const { return m_deadlineMs; }
    void setMaxRetryWaitMs(int ms) { m_maxRetryWaitMs = ms; }
    // How many posts the last Send made (1 unless the service was busy).
    int attempts() const { return m_attempts; }
    // Whether the last Send failed after its request went out, with no
    // answer come back whole: its statement may have run on the service.
    bool answerLost() const { return m_answerLost; }

    // Told true when a Send starts waiting and false when it ends. The
    // program shows the busy pointer with it; this library stays free of the
    // GUI since the service links it too.
    static void setWaitHook(std::function<void(bool)> hook);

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
    int m_deadlineMs = kDefaultDeadlineMs;
    int m_maxRetryWaitMs = kDefaultMaxRetryWaitMs;
    int m_attempts = 0;
    bool m_answerLost = false;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace webservice
