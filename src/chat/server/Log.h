#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringView>

namespace chat::server {

// The chat server's log: every connection it refuses or drops, and why.
// Warnings and above show by default; "velmora.chat.server.info=true" in
// QT_LOGGING_RULES shows the rest.
Q_DECLARE_LOGGING_CATEGORY(lcChatServer)

// How the log writes a character it will not show: each UTF-16 code unit as
// \uXXXX. A refusal that names such characters uses the same form, so the
// student and the teacher read the same thing.
inline QString unitEscapes(QStringView units)
{
    QString out;
    for (QChar c : units)
        out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return out;
}

} // namespace chat::server
