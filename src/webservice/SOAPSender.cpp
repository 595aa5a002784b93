#include "webservice/SOAPSender.h"

#include "platform/OutsideText.h"
#include "webservice/HttpConnection.h"
#include "webservice/PacedPost.h"
#include "webservice/ReadGetDataResult.h"
#include "webservice/ServiceProtocol.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <chrono>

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
// The service's word, on a connection it closes to make room, that it read
// no request on it whole: one sent there meanwhile never ran.
constexpr int kNotReadStatus = 408;

std::function<void(bool)>& waitHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

std::function<void(const std::optional<ServiceBusy>&)>& busyHook()
{
    static std::function<void(const std::optional<ServiceBusy>&)> hook;
    return hook;
}

// Tells the busy hook where a wait on a busy service stands, and that it is
// over once the service answers, or on every way out of a Send.
class BusyShown {
public:
    BusyShown() = default;
    ~BusyShown() { clear(); }
    BusyShown(const BusyShown&) = delete;
    BusyShown& operator=(const BusyShown&) = delete;

    void tell(const ServiceBusy& busy)
    {
        m_shown = true;
        if (busyHook())
            busyHook()(busy);
    }
    void clear()
    {
        if (m_shown && busyHook())
            busyHook()(std::nullopt);
        m_shown = false;
    }

private:
    bool m_shown = false;
};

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

// The one rule for asking a request again within a Send: what the service
// surely did not run, and a reading, which may run twice, whose kept
// connection was closed under it (asked on a new one, since a failed post
// closes its connection). A request on a connection made for it is never
// asked again for a close, nor a change that may have reached the service,
// so no peer that closes every connection makes a loop of it.
class AskAgain {
public:
    enum class When {
        Never,
        // A "408": the service read nothing of it whole. At once the first
        // time, then as a busy one.
        NotRead,
        // A "503": the service was busy and did not start it. After the wait
        // its Retry-After asks for.
        Busy,
        // A reading on a kept connection that closed or was reset before
        // any byte of its answer came: the other end may close a kept
        // connection just as a request goes out. At once, once.
        KeptClosed,
    };

    explicit AskAgain(RequestKind kind) : m_kind(kind) {}

    When after(const PostResult& post)
    {
        if (post.status == kBusyStatus)
            return When::Busy;
        if (post.status == kNotReadStatus)
            return std::exchange(m_notRead, true) ? When::Busy : When::NotRead;
        if (m_kind == RequestKind::Read && post.reused && !post.heard
            && post.error == QNetworkReply::RemoteHostClosedError && !std::exchange(m_keptClosed, true))
            return When::KeptClosed;
        return When::Never;
    }

private:
    RequestKind m_kind;
    bool m_notRead = false;
    bool m_keptClosed = false;
};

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

// A count of bytes as a message gives it.
QString bytesText(qint64 bytes)
{
    return bytes >= 1024 && bytes % 1024 == 0 ? QStringLiteral("%1 KiB").arg(bytes / 1024)
                                              : QStringLiteral("%1 bytes").arg(bytes);
}

// Waits `ms` before asking a busy service again, telling each second how
// long is left. The program repaints, but takes no input, meanwhile.
void waitToRetry(qint64 ms, const QDeadlineTimer& giveUp, BusyShown& shown)
{
    const QDeadlineTimer retry(ms);
    const auto tell = [&] { shown.tell({retry.remainingTime(), giveUp.remainingTime()}); };
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, tell);
    QTimer::singleShot(std::chrono::milliseconds(ms), &loop, &QEventLoop::quit);
    tell();
    tick.start(1000);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    shown.tell({0, giveUp.remainingTime()});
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

void SOAPSender::setBusyHook(std::function<void(const std::optional<ServiceBusy>&)> hook)
{
    busyHook() = std::move(hook);
}

bool SOAPSender::Send(QString* error, RequestKind kind)
{
    QByteArray whole;
    const bool sent = Send(
        [&whole](QByteArrayView piece, QString*) {
            whole += piece;
            return true;
        },
        error, kind);
    if (sent)
        m_response = QString::fromUtf8(whole);
    return sent;
}

bool SOAPSender::Send(const AnswerPieces& pieces, QString* error, RequestKind kind)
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
    if (!m_connection)
        m_connection = std::make_unique<HttpConnection>();

    QNetworkRequest request(m_serviceUrl);
    request.setRawHeader("SOAPAction", m_soapAction.toUtf8());
    request.setRawHeader("Content-Type", protocol::kContentType);
    const QByteArray envelope = GetRequestString().toUtf8();

    const WaitShown shown;
    Pacing pacing;
    pacing.silenceMs = m_timeoutMs;
    pacing.start = QDeadlineTimer(m_startMs);
    pacing.windowMs = m_floorWindowMs;
    pacing.floorPerWindow = m_floorBytesPerSecond * m_floorWindowMs / 1000;
    const auto seconds = [](int ms) { return ms / 1000.0; };
    const QString busy = QStringLiteral("The web service is busy and could not take the request within %1 seconds.")
                             .arg(seconds(m_startMs));
    bool turnedAway = false;
    AskAgain askAgain(kind);
    BusyShown busyShown;
    // An answer that begins says the service is no longer busy.
    const AnswerPieces answered = [&](QByteArrayView piece, QString* why) {
        busyShown.clear();
        return pieces(piece, why);
    };
    for (;;) {
        ++m_attempts;
        const PostResult post = postOnce(*m_connection, request, envelope, pacing, answered);
        // Once its status has come, the service is answering: what goes
        // wrong after that cuts its answer off.
        const bool answering = post.status != 0;
        const QString cutOff = QStringLiteral("The web service's answer was cut off: ");
        if (post.stopped)
            return fail(post.stopReason);
        if (post.overdue && turnedAway)
            return fail(busy);
        if (post.overdue)
            return lost(QStringLiteral("The web service did not answer within %1 seconds.").arg(seconds(m_startMs)));
        if (post.silent)
            return lost(
                answering
                    ? cutOff + QStringLiteral("nothing more arrived for %1 seconds.").arg(seconds(m_timeoutMs))
                    : QStringLiteral("The web service did not answer within %1 seconds.").arg(seconds(m_timeoutMs)));
        if (post.slow)
            return lost(cutOff
                        + QStringLiteral("it came too slowly, at less than %1 a second over %2 seconds.")
                              .arg(bytesText(m_floorBytesPerSecond))
                              .arg(seconds(m_floorWindowMs)));
        if (post.tooLarge)
            return lost(QStringLiteral("The web service's answer is too large."));
        const AskAgain::When again = askAgain.after(post);
        if (again == AskAgain::When::KeptClosed)
            continue;
        if (again != AskAgain::When::Never) {
            const bool atOnce = again == AskAgain::When::NotRead;
            const qint64 wait = atOnce ? 0 : retryWaitMs(post.retryAfter, m_maxRetryWaitMs);
            if (wait >= pacing.start.remainingTime())
                return fail(busy);
            turnedAway = true;
            // Asked again at once, it was not kept waiting: nothing to show.
            if (!atOnce)
                waitToRetry(wait, pacing.start, busyShown);
            continue;
        }
        if (post.status != 200) {
            if (!answering)
                return connected(post) ? lost(unanswered(post)) : fail(unanswered(post));
            QString text = QStringLiteral("The web service answered with HTTP status %1").arg(post.status);
            const QString fault = soapFaultText(QString::fromUtf8(post.kept));
            if (!fault.isEmpty())
                text += QStringLiteral(": ") + platform::shownOutsideText(fault);
            return fail(text);
        }
        if (post.error != QNetworkReply::NoError)
            return lost(cutOff + platform::shownOutsideText(post.errorText));
        return true;
    }
}

} // namespace webservice
