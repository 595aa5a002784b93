#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace chat::client {

// The chat client window's one settings record ("Ownsettingschatt.mdb",
// table "Settings"), its fields addressed by position only. Fonts and
// colours are written the moment they are chosen, the connection fields,
// the character set, the student id and the peer link when the window
// closes; each save writes only its own fields.
class ClientSettings {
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
        TextColor, // every box of the window
        RemoteHost,
        Nickname,
        Unused12,
        CharacterSet, // 0 simplified, anything else traditional
        LabelBackColor,
        LabelTextColor, // the four Chinese label strips
        StudentId,
        AllowPeerLink, // Yes/No, No unless the student allows it
        FieldCount
    };

    using Record = std::array<QVariant, FieldCount>;

    static QString fileName() { return QStringLiteral("Ownsettingschatt.mdb"); }
    static QString tableName() { return QStringLiteral("Settings"); }

    // The fields the window writes when it closes.
    static const QList<Field>& closingFields();
    static const QList<Field>& chineseFontFields();
    static const QList<Field>& otherFontFields();

    // The record a new settings file starts with: the window's design values.
    static Record defaults();

    // Reads the first record; fields the file lacks are Null. Nothing when
    // the file cannot be read or holds no record; a missing file is created
    // first with the design values.
    static std::optional<Record> load(const QString& folder, QString* error = nullptr);

    // Writes the named fields of record into the first record, in one
    // transaction, leaving every other field as it was. A file without the
    // peer link field gains it; a missing file, table or record is made
    // anew; a file that is no database is kept aside under ".damaged" and
    // replaced.
    static bool save(const QString& folder, const Record& record, const QList<Field>& fields, QString* error = nullptr);

    // A stored Yes/No counts as set only when it is a non-zero number or
    // the text "true".
    static bool isYes(const QVariant& value);
    // The character set field selects the traditional set unless it reads
    // as 0; a Null or unreadable value keeps the simplified set.
    static bool isTraditional(const QVariant& value);
};

} // namespace chat::client
