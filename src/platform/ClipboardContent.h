#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// One text that was put on the clipboard, as the watcher hands it on.
namespace platform {

struct ClipboardContent {
    QString text;   // the plain text
    QByteArray rtf; // the rich text the clipboard offered, else one made from `text`
    bool operator==(const ClipboardContent&) const = default;
};

// Rich text made from plain text in its barest form: "\uc2" and then one
// "\uN" per UTF-16 code unit (N signed, as rich text writes it), each with
// its two fallback bytes as "\'3f" escapes, so no escape ever runs into
// the text after it. The page translator's paste reads exactly this form.
QByteArray bareRtfOf(const QString& text);

} // namespace platform

Q_DECLARE_METATYPE(platform::ClipboardContent)
