/*
 * Holds the single status-bar note and emits changed whenever its text changes. A single-shot
 * timer clears notes that were shown for a while.
 */
#include "chat/classroom/StatusNotes.h"

namespace chat::classroom {

StatusNotes::StatusNotes(QObject* parent) : QObject(parent)
{
    m_expiry.setSingleShot(true);
    m_expiry.setInterval(kAWhileMs);
    // On expiry the note is cleared, unless a later show stopped the timer or restarted it.
    connect(&m_expiry, &QTimer::timeout, this, &StatusNotes::clear);
}

void StatusNotes::show(const QString& text, Lasts lasts)
{
    if (lasts == Lasts::AWhile)
        m_expiry.start(); // a newer note of the kind gets the whole while
    else
        m_expiry.stop();
    m_text = text;
    emit changed(m_text);
}

void StatusNotes::clear()
{
    m_expiry.stop();
    // No signal when the note is already empty, so an expiry after a clear emits nothing.
    if (m_text.isEmpty())
        return;
    m_text.clear();
    emit changed(m_text);
}

} // namespace chat::classroom
