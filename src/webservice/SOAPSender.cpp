#include "webservice/SOAPSender.h"

#include "webservice/ReadGetDataResult.h"
#include "webservice/ServiceProtocol.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace webservice {

namespace {

std::unique_ptr<XmlElement> makeElement(const QString& name, const QString& namespaceUri)
{
    auto element = std::make_unique<XmlElement>();
    element->qualifiedName = name;
    element->namespaceUri = namespaceUri;
    return element;
}

} // namespace

SOAPSender::SOAPSender()
{
    CreateSOAPEnvelope();
}

SOAPSender::~SOAPSender() = default;

void SOAPSender::CreateSOAPEnvelope()
{
    if (m_partOpen)
        EndBodyPart();
    m_envelope = makeElement(QStringLiteral("soap:Envelope"), QString::fromLatin1(protocol::kSoapNamespace));
    m_envelope->declarations = {
        {QStringLiteral("xsi"), QString::fromLatin1(protocol::kXsiNamespace)},
        {QStringLiteral("xsd"), QString::fromLatin1(protocol::kXsdNamespace)},
        {QStringLiteral("soap"), QString::fromLatin1(protocol::kSoapNamespace)},
    };
    m_body =
        m_envelope->append(makeElement(QStringLiteral("soap:Body"), QString::fromLatin1(protocol::kSoapNamespace)));
}

void SOAPSender::BeginBodyPart(const QString& name, const QString& namespaceUri)
{
    if (m_partOpen)
        EndBodyPart();
    // One part per post: the parts of earlier requests leave the envelope.
    m_body->children.clear();
    m_bodyPart = m_body->append(makeElement(name, namespaceUri));
    m_current = m_bodyPart;
    m_stack = std::make_unique<Stack>();
    m_partOpen = true;
}

void SOAPSender::BeginElement(const QString& name, const QString& namespaceUri)
{
    if (!m_partOpen || !m_current)
        return;
    XmlElement* element = m_current->append(makeElement(name, namespaceUri));
    m_stack->Push(m_current);
    m_current = element;
}

void SOAPSender::EndBodyPart()
{
    m_bodyPart = nullptr;
    m_current = nullptr;
    m_stack.reset();
    m_partOpen = false;
}

bool SOAPSender::EndElement()
{
    m_current = nullptr;
    if (!m_bodyPart || !m_stack)
        return false;
    XmlElement* parent = m_stack->Pop();
    if (!parent)
        return false;
    m_current = parent;
    return true;
}

void SOAPSender::WriteText(const QString& text)
{
    if (!m_current)
        return;
    m_current->children.clear();
    m_current->text = text;
}

bool SOAPSender::WriteXml(const QString& xml)
{
    if (!m_current)
        return false;
    std::unique_ptr<XmlElement> root = XmlElement::parse(xml);
    if (!root)
        return false;
    m_current->append(std::move(root));
    return true;
}

bool SOAPSender::WriteBodyXml(const QString& xml)
{
    std::unique_ptr<XmlElement> root = XmlElement::parse(xml);
    if (!root)
        return false;
    m_body->append(std::move(root));
    return true;
}

void SOAPSender::AddAttribute(const QString& name, const QString& namespaceUri, const QString& value)
{
    if (!m_current)
        return;
    for (XmlAttribute& a : m_current->attributes) {
        if (a.qualifiedName == name) {
            a.namespaceUri = namespaceUri;
            a.value = value;
            return;
        }
    }
    m_current->attributes.append({name, namespaceUri, value});
}

QString SOAPSender::GetRequestString() const
{
    // The document's text ends each top-level node with CR LF, as the
    // platform's XML library wrote it.
    return m_envelope->serialise() + QStringLiteral("\r\n");
}

bool SOAPSender::Send(QString* error)
{
    m_response.clear();
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!m_serviceUrl.isValid() || m_serviceUrl.scheme() != QLatin1String("http"))
        return fail(QStringLiteral("The web service address is not set."));
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();

    QNetworkRequest request(m_serviceUrl);
    request.setRawHeader("SOAPAction", m_soapAction.toUtf8());
    request.setRawHeader("Content-Type", protocol::kContentType);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* reply = m_network->post(request, GetRequestString().toUtf8());
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // The time-out counts from the last sign of life, so a large answer that
    // keeps arriving is not cut off while a silent peer still is.
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&] { timer.start(m_timeoutMs); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (received > protocol::kMaxAnswerBytes || total > protocol::kMaxAnswerBytes) {
            tooLarge = true;
            reply->abort();
            return;
        }
        timer.start(m_timeoutMs);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const QNetworkReply::NetworkError networkError = reply->error();
    const QString networkErrorText = reply->errorString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();

    if (timedOut)
        return fail(QStringLiteral("The web service did not answer within %1 seconds.").arg(m_timeoutMs / 1000.0));
    if (tooLarge)
        return fail(QStringLiteral("The web service's answer is too large."));
    if (status != 200) {
        if (status == 0)
            return fail(QStringLiteral("The web service could not be reached: %1").arg(networkErrorText));
        QString text = QStringLiteral("The web service answered with HTTP status %1").arg(status);
        const QString fault = soapFaultText(QString::fromUtf8(body));
        if (!fault.isEmpty())
            text += QStringLiteral(": ") + fault;
        return fail(text);
    }
    if (networkError != QNetworkReply::NoError)
        return fail(QStringLiteral("The web service's answer was cut off: %1").arg(networkErrorText));
    m_response = QString::fromUtf8(body);
    return true;
}

} // namespace webservice
