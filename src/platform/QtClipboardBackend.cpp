/*
 * Passes clipboard reads, clears and change notices through to the application's system clipboard,
 * using the Clipboard mode rather than the selection.
 */
#include "platform/QtClipboardBackend.h"

#include <QClipboard>
#include <QGuiApplication>

namespace platform {

QtClipboardBackend::QtClipboardBackend(QObject* parent) : ClipboardBackend(parent)
{
    // Relays each clipboard change as the base class's changed signal. Qt drops the connection
    // when this object is destroyed.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ClipboardBackend::changed);
}

const QMimeData* QtClipboardBackend::mimeData() const
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

void QtClipboardBackend::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

} // namespace platform
