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
        QByteArray rtf = data.data(QLatin1String(format));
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
    // What is there at start is no new text; a consumer switched on gets it.
    connect(m_backend.get(), &ClipboardBackend::changed, this, &Clipboard::changed);
}

Clipboard::~Clipboard() = default;

void Clipboard::changed()
{
    m_unread = true;
    m_current.reset();
    m_secret = false;
    // Nobody listening: the text is not even looked at.
    const std::vector<QPointer<ClipboardConsumer>> consumers = m_consumers;
    if (std::none_of(consumers.begin(), consumers.end(), [](const auto& c) { return c && c->isEnabled(); }))
        return;
    if (!current())
        return;
    for (const auto& consumer : consumers) {
        if (consumer)
            consumer->offer(*m_current);
    }
}

void Clipboard::readIfChanged() const
{
    if (!m_unread)
        return;
    m_unread = false;
    m_current.reset();
    m_secret = false;
    const QMimeData* data = m_backend->mimeData();
    if (!data)
        return;
    if (isSecret(*data)) {
        m_secret = true;
        return;
    }
    // Shared with the clipboard's own copy, not copied.
    QString text = data->text();
    if (!text.isEmpty())
        m_current = ClipboardContent{std::move(text)};
}

const std::optional<ClipboardContent>& Clipboard::current() const
{
    readIfChanged();
    return m_current;
}

bool Clipboard::holdsSecret() const
{
    readIfChanged();
    return m_secret;
}

ClipboardRichText Clipboard::richText(int limit) const
{
    // A secret goes to no paste; rich text offered without a plain text is read all the same.
    const QMimeData* data = holdsSecret() ? nullptr : m_backend->mimeData();
    if (!data)
        return {};
    if (QByteArray offered = offeredRtf(*data); !offered.isEmpty())
        return {std::move(offered), false};
    if (!current())
        return {};
    const QString& text = m_current->text;
    return {bareRtfOf(QStringView(text).left(std::max(0, limit))), text.size() > limit};
}

bool Clipboard::empty()
{
    // Asked again: a secret may have come since the last change was handled.
    if (const QMimeData* data = m_backend->mimeData(); data && isSecret(*data)) {
        m_unread = false;
        m_current.reset();
        m_secret = true;
        return false;
    }
    m_backend->clear();
    m_unread = true;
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
