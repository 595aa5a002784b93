#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace platform {
class Database;
}

// The main window's one settings record ("Ownsettings.mdb", table "Settings").
// The window reads and writes fields 0 to 9 and 11 to 22 by position and "ip"
// by name; field 10 is never used by position. Other windows use the named
// fields "lastpost", "lastpost2" and "nickname".
namespace shell {

class MainSettings {
public:
    static constexpr int kFieldCount = 23;
    static constexpr int kUnusedOrdinal = 10;

    enum Field {
        ChineseFontName = 0,
        ChineseFontSize,
        ChineseBold,
        ChineseItalic,
        WesternFontName,
        WesternFontSize,
        WesternBold,
        WesternItalic,
        BackColor,
        TextColor,
        Simplified = 11,
        ViewAllResults,
        ShowRadicals,
        ExactSpelling,
        Rate,
        Volume,
        FlagAsync,
        PurgeBeforeSpeak,
        SpeakPunctuation,
        WithSpaces,
        AutoSpeak,
        AutoCheck
    };

    static QString fileName() { return QStringLiteral("Ownsettings.mdb"); }
    static QString tableName() { return QStringLiteral("Settings"); }

    // Values by ordinal (index 10 stays empty) and the host. A value may be
    // Null; how a Null or a stored number is taken is the reader's rule.
    struct Record {
        std::array<QVariant, kFieldCount> fields;
        QVariant ip;
    };

    // The record a new settings file starts with: the window's design values.
    static Record defaults();

    // Reads the first record. Empty when the file cannot be read or has no
    // record; a missing file is created first with the default record.
    static std::optional<Record> load(const QString& folder, QString* error = nullptr);

    // Writes fields 0 to 9, "ip" and 11 to 22 into the first record, leaving
    // every other column as it was. A missing file, table or record is made
    // anew; a file that is no database is kept aside under ".damaged" and
    // replaced, so the next start finds a good record.
    static bool save(const QString& folder, const Record& record, QString* error = nullptr);

    // Whether a stored Yes/No value counts as set: only True (any non-zero
    // number); Null and everything else count as clear.
    static bool isTrue(const QVariant& value);
    // How a check box value (0, 1 or 2 for greyed) is stored in a Yes/No field.
    static int yesNo(int checkValue) { return checkValue != 0 ? -1 : 0; }

    static bool isYesNo(int ordinal);
};

} // namespace shell
