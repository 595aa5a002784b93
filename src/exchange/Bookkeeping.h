#pragma once

#include <QString>
#include <optional>

namespace exchange {

// The exchange's bookkeeping in the main window's settings record
// ("Ownsettings.mdb"): "lastpost", "lastpost2" and "nickname", read and
// written by name through a connection of its own. Any other name is
// refused, so a name never reaches the statement's text from outside.
class Bookkeeping {
public:
    static QString fileName() { return QStringLiteral("Ownsettings.mdb"); }
    static bool isField(const QString& name, QString* error = nullptr);

    static std::optional<QString> readText(const QString& folder, const QString& name, QString* error = nullptr);
    static bool writeText(const QString& folder, const QString& name, const QString& value, QString* error = nullptr);
};

} // namespace exchange
