#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Where a download of rows stamped with their upload time, oldest first,
// may resume: after a whole answer, at its newest stamp; after one cut off,
// at the newest stamp all of whose rows came before the cut, which is the
// stamp before the last one seen (the last one's rows may go on past the
// cut). The stamp itself is asked again either way, as every later download
// asks for its cursor's own second. A stamp in the horizon the service shares
// (an admin's "no end") is passed by: no second follows it, so a place there
// would never be passed.
namespace exchange {

class UploadCursor {
public:
    // The next row's stamp ("yyyy-MM-dd HH:mm:ss").
    void seen(const QString& stamp);
    // The same, read (ExchangeTimes::read): nothing when it could not be.
    void seen(const std::optional<QDateTime>& time);

    // The newest readable stamp seen.
    std::optional<QString> whole() const;
    // The newest stamp whose rows have all been seen; nothing when the
    // rows did not come oldest first, or a stamp could not be read.
    std::optional<QString> cut() const;

private:
    std::optional<QDateTime> m_newest;
    std::optional<QDateTime> m_before; // the newest stamp older than m_newest
    bool m_inOrder = true;
};

} // namespace exchange
