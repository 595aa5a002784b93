/*
 * Stores the client's settings as the first record of a one-table database file in a folder the
 * caller names. Loads and saves both rebuild the same schema from the create statement and the
 * defaults, so a missing file is created already holding the design values. Saves write only the
 * fields they are given, and they pass an upgrade step that gives older files the peer link
 * column.
 */
#include "chat/client/ClientSettings.h"

#include "platform/Database.h"
#include "platform/FirstRecord.h"
#include "platform/OleColor.h"

#include <QDir>

namespace chat::client {

namespace {

using platform::OleColor;

// Column names are this file's own; the window reads and writes by position.
const char* const kCreate = "CREATE TABLE Settings ("
                            " chinesefont TEXT, chinesesize REAL, chinesebold BOOLEAN, chineseunderline BOOLEAN,"
                            " otherfont TEXT, othersize REAL, otherbold BOOLEAN, otherunderline BOOLEAN,"
                            " backcolor INTEGER, textcolor INTEGER, remotehost TEXT, nickname TEXT, spare TEXT,"
                            " characterset INTEGER, labelbackcolor INTEGER, labeltextcolor INTEGER, studentid TEXT,"
                            " allowpeerlink BOOLEAN DEFAULT 0)";
const char* const kAddPeerLink = "ALTER TABLE Settings ADD COLUMN allowpeerlink BOOLEAN DEFAULT 0";

platform::Schema schema()
{
    // The first record holds the design values, constants of this file.
    const ClientSettings::Record d = ClientSettings::defaults();
    // The defaults go in Field order, matching the columns of kCreate one for one.
    return platform::first_record::schema(QString::fromLatin1(kCreate), ClientSettings::tableName(),
                                          QVariantList(d.begin(), d.end()));
}

// A file from before the peer link gains its field.
bool addPeerLink(platform::Database& db, QString* error)
{
    // Only a table with exactly 17 columns, every field but the last, gets the column; 18 columns
    // or any other count are left alone and count as success.
    if (db.columnNames(ClientSettings::tableName()).size() != ClientSettings::AllowPeerLink)
        return true;
    // False when the statement does not run.
    return db.run(QString::fromLatin1(kAddPeerLink), {}, error).isActive();
}

QString pathIn(const QString& folder)
{
    return QDir(folder).filePath(ClientSettings::fileName());
}

} // namespace

const QList<ClientSettings::Field>& ClientSettings::closingFields()
{
    static const QList<Field> f{RemoteHost, Nickname, CharacterSet, StudentId, AllowPeerLink};
    return f;
}

const QList<ClientSettings::Field>& ClientSettings::chineseFontFields()
{
    static const QList<Field> f{ChineseFontName, ChineseFontSize, ChineseBold, ChineseUnderline};
    return f;
}

const QList<ClientSettings::Field>& ClientSettings::otherFontFields()
{
    static const QList<Field> f{OtherFontName, OtherFontSize, OtherBold, OtherUnderline};
    return f;
}

ClientSettings::Record ClientSettings::defaults()
{
    Record r;
    // Numbers are doubles and Yes/No fields the integer 0, which isYes and isTraditional read as
    // off.
    r[ChineseFontName] = QStringLiteral("WenQuanYi Micro Hei");
    r[ChineseFontSize] = 20.0;
    r[ChineseBold] = 0;
    r[ChineseUnderline] = 0;
    r[OtherFontName] = QStringLiteral("DejaVu Sans");
    r[OtherFontSize] = 10.0;
    r[OtherBold] = 0;
    r[OtherUnderline] = 0;
    r[BackColor] = OleColor(0x80000001u).stored(); // the desktop
    r[TextColor] = OleColor(0x80000005u).stored(); // the window background
    r[RemoteHost] = QStringLiteral("127.0.0.1");
    r[Nickname] = QStringLiteral("Anna");
    r[CharacterSet] = 0;
    r[LabelBackColor] = OleColor::fromRgb(255, 255, 192).stored();
    r[LabelTextColor] = OleColor(0x8000000Du).stored(); // highlight
    r[StudentId] = QString();
    r[AllowPeerLink] = 0;
    return r;
}

std::optional<ClientSettings::Record> ClientSettings::load(const QString& folder, QString* error)
{
    return platform::first_record::readRecord<FieldCount>(pathIn(folder), schema(), tableName(), error);
}

bool ClientSettings::save(const QString& folder, const Record& record, const QList<Field>& fields, QString* error)
{
    // Running addPeerLink again on an upgraded table does nothing, as it then has 18 columns.
    return platform::first_record::writeFields(pathIn(folder), schema(), QString::fromLatin1(kCreate), tableName(),
                                               record, fields, error, addPeerLink);
}

bool ClientSettings::isYes(const QVariant& value)
{
    return platform::Database::isYes(value);
}

bool ClientSettings::isTraditional(const QVariant& value)
{
    bool number = false;
    const double n = value.toDouble(&number);
    // E.g. 0 or "0" gives false, 2 or "1" gives true, and "abc" or a Null value gives false.
    return !value.isNull() && number && n != 0;
}

} // namespace chat::client
