/*
 * Each consumer attaches itself to the Clipboard when built and detaches when destroyed; the
 * Clipboard pushes new text through offer(), which keeps only the newest text and only while the
 * timer runs. Each timer tick hands at most one waiting text to textArrived. Switching on, or a
 * window coming back, offers the text already on the clipboard.
 */
#include "platform/ClipboardConsumer.h"

#include "platform/Clipboard.h"

namespace platform {

ClipboardConsumer::ClipboardConsumer(Clipboard& clipboard, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
    , m_clipboard(&clipboard)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &ClipboardConsumer::tick);
    clipboard.attach(this);
}

ClipboardConsumer::~ClipboardConsumer()
{
    if (m_clipboard)
        m_clipboard->detach(this);
}

void ClipboardConsumer::setEnabled(bool enabled)
{
    // Starting a running timer again would restart its interval and offer the current text a
    // second time.
    if (enabled == isEnabled())
        return;
    if (!enabled) {
        m_timer.stop();
        m_waiting.reset();
        return;
    }
    m_timer.start();
    offerCurrent();
}

void ClipboardConsumer::restored()
{
    offerCurrent();
}

bool ClipboardConsumer::emptyClipboard()
{
    return m_clipboard && m_clipboard->empty();
}

void ClipboardConsumer::offer(const ClipboardContent& content)
{
    if (isEnabled())
        m_waiting = content;
}

void ClipboardConsumer::offerCurrent()
{
    if (m_clipboard && m_clipboard->current())
        offer(*m_clipboard->current());
}

void ClipboardConsumer::tick()
{
    // m_busy stays set while a handler runs, so a tick that arrives during it (from a nested event
    // loop, say) starts nothing.
    if (m_busy || !m_waiting)
        return;
    const ClipboardContent content = std::move(*m_waiting);
    // The slot is emptied before the emit, so a text offered while the handler runs waits for a
    // later tick.
    m_waiting.reset();
    m_busy = true;
    // A handler may close the consumer's window, and the consumer with it.
    const QPointer<ClipboardConsumer> alive(this);
    emit textArrived(content);
    // Once the consumer is destroyed, writing m_busy would touch freed memory.
    if (alive)
        m_busy = false;
}

} // namespace platform
