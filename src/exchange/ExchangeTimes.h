#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The times the downloads keep in the settings record ("lastpost",
// "lastpost2"): "yyyy-MM-dd HH:mm:ss", zero-padded, as the service compares
// them as text.
namespace exchange {

class ExchangeTimes {
public:
    // The newest readable time among `times`; nothing when none is readable.
    static std::optional<QString> newest(const QStringList& times);
    // The time one second after `time`, carried into minutes, hours and the
    // date; nothing when `time` is not readable.
    static std::optional<QString> oneSecondAfter(const QString& time);

    // A time field of the settings record in `folder` ("lastpost",
    // "lastpost2"); nothing, with the reason, when it cannot be read.
    static std::optional<QString> readSetting(const QString& folder, const QString& name, QString* error);
};

} // namespace exchange
