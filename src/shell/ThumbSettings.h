#pragma once

#include "platform/OleColor.h"

#include <QString>
#include <optional>

// The one record of "settings.mdb" (table `settings`) that the two thumb font
// windows keep: a Chinese display font and a colour, once with plain column
// names and once with the suffix "2".
namespace shell {

class ThumbSettings {
public:
    enum class Set { First, Second }; // columns without and with the suffix "2"

    struct Values {
        QString fontName;
        int fontSize = 0;
        bool bold = false;
        bool italic = false;
        platform::OleColor color;
    };

    static QString fileName() { return QStringLiteral("settings.mdb"); }

    // Reads the record. A missing file is created with its starting record,
    // and an empty table gets one, so the windows always have values to show.
    static std::optional<Values> load(const QString& folder, Set set, QString* error = nullptr);
    // Stores the font of one set (bold and italic as 1 or 0).
    static bool saveFont(const QString& folder, Set set, const QString& name, int size, bool bold, bool italic,
                         QString* error = nullptr);
    // Stores the colour of one set as the decimal text of its RGB number.
    static bool saveColor(const QString& folder, Set set, platform::OleColor color, QString* error = nullptr);
};

} // namespace shell
