#pragma once

#include "webservice/Stack.h"
#include "webservice/XmlElement.h"

#include <QString>
#include <QUrl>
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
    static constexpr int kDefaultTimeoutMs = 30000;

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
    // has moved for timeoutMs. On
    // failure (no connection, time-out, an HTTP error status, an answer too
    // large) it returns false with a reason and the response text is empty:
    // an earlier answer is never handed back as this one's.
    bool Send(QString* error = nullptr);

    QString GetRequestString() const;
    QString GetResponseString() const { return m_response; }
    void CreateSOAPEnvelope();

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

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
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace webservice
