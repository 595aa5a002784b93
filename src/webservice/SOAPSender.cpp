#include "webservice/SOAPSender.h"

#include "platform/OutsideText.h"
#include "webservice/ReadGetDataResult.h"
#include "webservice/ServiceProtocol.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace webservice {

namespace {

std::unique_ptr<XmlElement> makeElement(const QString& name, const QString& namespaceUri)
{
    auto element = std::make_unique<XmlElement>();
    element->qualifiedName = name;
    element->namespaceUri = namespaceUri;
    return element;
}

// The service's answer to a request it did not start because it was full.
constexpr int kBusyStatus = 503;

std::function<void(bool)>& waitHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

// Shows the wait for as long as it lives, on every way out of a post.
struct WaitShown {
    WaitShown()
    {
        if (waitHook())
            waitHook()(true);
    }
    ~WaitShown()
    {
        if (waitHook())
            waitHook()(false);
    }
    WaitShown(const WaitShown&) = delete;
    WaitShown& operator=(const WaitShown&) = delete;
};

// The request body, readable once. Qt's HTTP stack posts a request again on a
// new connection when the first one closes before the answer began; it cannot
// rewind this body, so such a close is reported instead. The service may have
// run the statement already, and an insert must not run twice.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(const QByteArray& data) : m_data(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, m_data.size() - m_read);
        std::memcpy(data, m_data.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_read = 0;
};

struct PostResult {
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    int status = 0; // 0 until the answer's status line and headers arrived
    QByteArray retryAfter;
    bool silent = false;  // nothing moved for the inactivity time-out
    bool overdue = false; // the request's deadline passed
    bool tooLarge = false;
};

// One post, with user input held until it ends.
PostResult postOnce(QNetworkAccessManager& network, const QNetworkRequest& request, const QByteArray& envelope,
                    int inactivityMs, const QDeadlineTimer& deadline)
{
    PostResult result;
    OneShotBody body(envelope);
    QNetworkRequest once(request);
    once.setHeader(QNetworkRequest::ContentLengthHeader, envelope.size());
    once.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    const std::unique_ptr<QNetworkReply> reply(network.post(once, &body));
    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    QObject::connect(&silence, &QTimer::timeout, &loop, [&] {
        result.silent = true;
        reply->abort();
    });
    // The deadline holds however the peer paces its bytes.
    QTimer overall;
    overall.setSingleShot(true);
    QObject::connect(&overall, &QTimer::timeout, &loop, [&] {
        result.overdue = true;
        reply->abort();
    });
    // The time-out counts from the last sign of life, so a large answer that
    // keeps arriving is not cut off while a silent peer still is.
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &loop, [&] { silence.start(inactivityMs); });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (received > protocol::kMaxAnswerBytes || total > protocol::kMaxAnswerBytes) {
            result.tooLarge = true;
            reply->abort();
            return;
        }
        silence.start(inactivityMs);
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    silence.start(inactivityMs);
    overall.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    silence.stop();
    overall.stop();

    result.body = reply->isOpen() ? reply->readAll() : QByteArray();
    result.error = reply->error();
    // Qt words a close it could not post again after as an unknown error.
    result.errorText =
        result.error == QNetworkReply::ContentReSendError ? QStringLiteral("Connection closed") : reply->errorString();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.retryAfter = reply->rawHeader("Retry-After");
    return result;
}

// How long to wait before asking a busy service again: what its Retry-After
// asks for in whole seconds (one second when it names none, or a date),
// at most `cap`, plus a random part of up to half as much again.
qint64 retryWaitMs(const QByteArray& retryAfter, int cap)
{
    bool ok = false;
    const qint64 asked = retryAfter.trimmed().toLongLong(&ok);
    const qint64 seconds = ok && asked > 0 ? std::min<qint64>(asked, 3600) : 1;
    const qint64 base = std::min<qint64>(seconds * 1000, std::max(cap, 1));
    return base + qint64(QRandomGenerator::global()->bounded(quint32(base / 2 + 1)));
}

// Whether a post that got no answer at all made a connection, so that its
// request may have reached the service.
bool connected(const PostResult& post)
{
    switch (post.error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError: return true;
    default: return false;
    }
}

// Why a post got no answer at all: no connection was made, or one was and
// the service closed it, or what came back was no HTTP answer.
QString unanswered(const PostResult& post)
{
    if (!connected(post))
        return QStringLiteral("The web service could not be reached: %1")
            .arg(platform::shownOutsideText(post.errorText));
    if (post.error == QNetworkReply::RemoteHostClosedError || post.error == QNetworkReply::ContentReSendError)
        return QStringLiteral("The web service closed the connection without answering.");
    return QStringLiteral("The web service's answer could not be read: %1")
        .arg(platform::shownOutsideText(post.errorText));
}

// Lets the program repaint, but not take input, while it waits.
void hold(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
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

void SOAPSender::setWaitHook(std::function<void(bool)> hook)
{
    waitHook() = std::move(hook);
}

bool SOAPSender::Send(QString* error)
{
    m_response.clear();
    m_attempts = 0;
    m_answerLost = false;
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // The request went out, and may have run, but its answer did not come
    // back whole.
    auto lost = [this, &fail](const QString& text) {
        m_answerLost = true;
        return fail(text);
    };
    if (!m_serviceUrl.isValid() || m_serviceUrl.scheme() != QLatin1String("http"))
        return fail(QStringLiteral("The web service address is not set."));
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();

    QNetworkRequest request(m_serviceUrl);
    request.setRawHeader("SOAPAction", m_soapAction.toUtf8());
    request.setRawHeader("Content-Type", protocol::kContentType);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QByteArray envelope = GetRequestString().toUtf8();

    const WaitShown shown;
    const QDeadlineTimer deadline(m_deadlineMs);
    const auto seconds = [](int ms) { return ms / 1000.0; };
    const QString busy = QStringLiteral("The web service is busy and could not take the request within %1 seconds.")
                             .arg(seconds(m_deadlineMs));
    bool turnedAway = false;
    for (;;) {
        ++m_attempts;
        const PostResult post = postOnce(*m_network, request, envelope, m_timeoutMs, deadline);
        // Once its status has come, the service is answering: what goes
        // wrong after that cuts its answer off.
        const bool answering = post.status != 0;
        const QString cutOff = QStringLiteral("The web service's answer was cut off: ");
        if (post.overdue && turnedAway)
            return fail(busy);
        if (post.overdue)
            return lost(
                answering
                    ? cutOff + QStringLiteral("it did not arrive whole within %1 seconds.").arg(seconds(m_deadlineMs))
                    : QStringLiteral("The web service did not answer within %1 seconds.").arg(seconds(m_deadlineMs)));
        if (post.silent)
            return lost(
                answering
                    ? cutOff + QStringLiteral("nothing more arrived for %1 seconds.").arg(seconds(m_timeoutMs))
                    : QStringLiteral("The web service did not answer within %1 seconds.").arg(seconds(m_timeoutMs)));
        if (post.tooLarge)
            return lost(QStringLiteral("The web service's answer is too large."));
        if (post.status == kBusyStatus) {
            const qint64 wait = retryWaitMs(post.retryAfter, m_maxRetryWaitMs);
            if (wait >= deadline.remainingTime())
                return fail(busy);
            turnedAway = true;
            hold(wait);
            continue;
        }
        if (post.status != 200) {
            if (!answering)
                return connected(post) ? lost(unanswered(post)) : fail(unanswered(post));
            QString text = QStringLiteral("The web service answered with HTTP status %1").arg(post.status);
            const QString fault = soapFaultText(QString::fromUtf8(post.body));
            if (!fault.isEmpty())
                text += QStringLiteral(": ") + platform::shownOutsideText(fault);
            return fail(text);
        }
        if (post.error != QNetworkReply::NoError)
            return lost(cutOff + platform::shownOutsideText(post.errorText));
        m_response = QString::fromUtf8(post.body);
        return true;
    }
}

} // namespace webservice
