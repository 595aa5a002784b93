#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringView>

// One text that was put on the clipboard, as the watcher hands it on, and the
// rich text a paste reads.
namespace platform {

struct ClipboardContent {
    QString text; // the plain text
    bool operator==(const ClipboardContent&) const = default;
};

// What a paste reads: the rich text the source program offered, else one
// made from the plain text, never from more units than the paste takes.
struct ClipboardRichText {
    QByteArray rtf;
    bool cut = false; // the made rich text leaves the rest of the text out
};

// Rich text made from plain text in its barest form: "\uc2" and then one
// "\uN" per UTF-16 code unit (N signed, as rich text writes it), each with
// its two fallback bytes as "\'3f" escapes, so no escape ever runs into
// the text after it. The page translator's paste reads exactly this form.
QByteArray bareRtfOf(QStringView text);
inline QByteArray bareRtfOf(const QString& text)
{
    return bareRtfOf(QStringView(text));
}

} // namespace platform

Q_DECLARE_METATYPE(platform::ClipboardContent)
