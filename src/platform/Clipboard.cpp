#include "platform/Clipboard.h"

#include "platform/ClipboardBackend.h"
#include "platform/ClipboardConsumer.h"

#include <QMimeData>
#include <algorithm>

namespace platform {

namespace {

bool isSecret(const QMimeData& data)
{
    return data.data(QLatin1String(Clipboard::kSecretHintFormat)) == Clipboard::kSecretHintValue;
}

// The rich text the source program offered, under the names Linux programs use.
QByteArray offeredRtf(const QMimeData& data)
{
    for (const char* format : {"text/rtf", "application/rtf", "text/richtext"}) {
        const QByteArray rtf = data.data(QLatin1String(format));
        if (!rtf.isEmpty())
            return rtf;
    }
    return {};
}

} // namespace

Clipboard::Clipboard(std::unique_ptr<ClipboardBackend> backend, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
{
    connect(m_backend.get(), &ClipboardBackend::changed, this, [this] {
        read();
        if (!m_current)
            return;
        const std::vector<QPointer<ClipboardConsumer>> consumers = m_consumers;
        for (const auto& consumer : consumers) {
            if (consumer)
                consumer->offer(*m_current);
        }
    });
    // What is there at start is no new text; a consumer switched on gets it.
    read();
}

Clipboard::~Clipboard() = default;

void Clipboard::read()
{
    m_current.reset();
    m_secret = false;
    const QMimeData* data = m_backend->mimeData();
    if (!data)
        return;
    if (isSecret(*data)) {
        m_secret = true;
        return;
    }
    const QString text = data->text();
    if (text.isEmpty())
        return;
    QByteArray rtf = offeredRtf(*data);
    if (rtf.isEmpty())
        rtf = bareRtfOf(text);
    m_current = ClipboardContent{text, rtf};
}

bool Clipboard::empty()
{
    // Asked again: a secret may have come since the last change was handled.
    if (const QMimeData* data = m_backend->mimeData(); data && isSecret(*data)) {
        m_current.reset();
        m_secret = true;
        return false;
    }
    m_backend->clear();
    m_current.reset();
    m_secret = false;
    return true;
}

void Clipboard::attach(ClipboardConsumer* consumer)
{
    m_consumers.emplace_back(consumer);
}

void Clipboard::detach(ClipboardConsumer* consumer)
{
    std::erase_if(m_consumers, [consumer](const QPointer<ClipboardConsumer>& c) { return !c || c == consumer; });
}

} // namespace platform
