#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace chat::server {

// The chat server window's one settings record ("Ownsettingsserver.mdb",
// table "Settings"), its fields addressed by position only. It has the
// layout of the client's record; the server leaves fields 10 and 12 alone.
// Fonts and colours are written the moment they are chosen, the nickname
// and the character set when the window closes; each save writes only its
// own fields.
class ServerSettings {
public:
    enum Field {
        ChineseFontName = 0,
        ChineseFontSize,
        ChineseBold,
        ChineseUnderline,
        OtherFontName,
        OtherFontSize,
        OtherBold,
        OtherUnderline,
        BackColor,
        TextColor,
        Unused10,
        Nickname,
        Unused12,
        CharacterSet, // 0 simplified, anything else traditional
        FieldCount
    };

    using Record = std::array<QVariant, FieldCount>;

    static QString fileName() { return QStringLiteral("Ownsettingsserver.mdb"); }

    static const QList<Field>& closingFields();
    static const QList<Field>& chineseFontFields();
    static const QList<Field>& otherFontFields();

    // The window's design values, which a new settings file starts with.
    static Record defaults();

    // Reads the first record; fields the file lacks are Null. Nothing when
    // the file cannot be read or holds no record; a missing file is created
    // first with the design values.
    static std::optional<Record> load(const QString& folder, QString* error = nullptr);

    // Writes the named fields into the first record in one transaction,
    // leaving every other field as it was; a missing file, table or record
    // is made anew, a file that is no database kept aside and replaced.
    static bool save(const QString& folder, const Record& record, const QList<Field>& fields, QString* error = nullptr);

    // The character set field selects the traditional set unless it reads
    // as 0: an empty field selects it too, a value that is no number does not.
    static bool isTraditional(const QVariant& value);
};

} // namespace chat::server
