#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The times the downloads keep in the settings record ("lastpost",
// "lastpost2"): "yyyy-MM-dd HH:mm:ss", zero-padded, as the service compares
// them as text.
namespace exchange {

class ExchangeTimes {
public:
    // A time in that form, read as UTC; nothing when it is no such time.
    static std::optional<QDateTime> read(const QString& text);
    static QString text(const QDateTime& time);
    // The newest readable time among `times`; nothing when none is readable.
    static std::optional<QString> newest(const QStringList& times);
    // Whether `time` is one in the horizon the service shares
    // (webservice::served::kHorizonStamp), where no place is kept.
    static bool inHorizon(const QString& time);
    static bool inHorizon(const QDateTime& time);
    // The value sent with the service's "later than" statements for the
    // cursor `time`: one second before it, carried across minutes, hours and
    // the date. The service stamps in whole seconds, so "later than" this is
    // "at or after the cursor": a row stamped in the cursor's own second, after
    // the last download, still comes (rows already stored are skipped by their
    // key). A cursor that is no time is sent as it is.
    static QString askedFrom(const QString& time);

    // A time field of the settings record in `folder` ("lastpost",
    // "lastpost2"); nothing, with the reason, when it cannot be read.
    static std::optional<QString> readSetting(const QString& folder, const QString& name, QString* error);
    // Moves that field on to `time`, never back and never into the horizon:
    // a field that already holds `time` or a later one keeps it (a download
    // asked from an earlier place than the one kept, or cut off before it,
    // must not make the next listing offer again what is here). Returns the
    // time the field holds after; nothing, with the reason, when it could
    // not be read or written.
    static std::optional<QString> advanceSetting(const QString& folder, const QString& name, const QString& time,
                                                 QString* error);
    // Moves that field to `time`, back too, where a reading found the
    // service behind it (ReadingPlaces::movesBack); a time in the horizon is
    // never written: the field keeps what it holds.
    static std::optional<QString> moveSettingBack(const QString& folder, const QString& name, const QString& time,
                                                  QString* error);

private:
    static std::optional<QString> writeSetting(const QString& folder, const QString& name, const QString& time,
                                               QString* error);
};

} // namespace exchange
