/*
 * Reads and writes the server window's single settings record through the first_record helpers,
 * which all get the same table name and a schema built from defaults(). load and save take only a
 * folder and derive the file path themselves. save writes just the fields it is given, and the
 * three field lists name the groups the window saves together. isTraditional turns the character
 * set field into a yes or no.
 */
#include "chat/server/ServerSettings.h"

#include "platform/FirstRecord.h"
#include "platform/OleColor.h"

#include <QDir>

namespace chat::server {

namespace {

using platform::OleColor;

const QString kTable = QStringLiteral("Settings");

// Column names are this file's own; the window reads and writes by position.
const QString kCreate = QStringLiteral("CREATE TABLE Settings ("
                                       " chinesefont TEXT, chinesesize REAL, chinesebold BOOLEAN,"
                                       " chineseunderline BOOLEAN, otherfont TEXT, othersize REAL, otherbold BOOLEAN,"
                                       " otherunderline BOOLEAN, backcolor INTEGER, textcolor INTEGER, remotehost TEXT,"
                                       " nickname TEXT, spare TEXT, characterset INTEGER)");

// The design values go in field order, so position i of the list is field i of the record.
// Unused10 and Unused12 are never set in defaults(), so they go in as Null.
platform::Schema schema()
{
    const ServerSettings::Record d = ServerSettings::defaults();
    return platform::first_record::schema(kCreate, kTable, QVariantList(d.begin(), d.end()));
}

QString pathIn(const QString& folder)
{
    return QDir(folder).filePath(ServerSettings::fileName());
}

} // namespace

const QList<ServerSettings::Field>& ServerSettings::closingFields()
{
    static const QList<Field> f{Nickname, CharacterSet};
    return f;
}

const QList<ServerSettings::Field>& ServerSettings::chineseFontFields()
{
    static const QList<Field> f{ChineseFontName, ChineseFontSize, ChineseBold, ChineseUnderline};
    return f;
}

const QList<ServerSettings::Field>& ServerSettings::otherFontFields()
{
    static const QList<Field> f{OtherFontName, OtherFontSize, OtherBold, OtherUnderline};
    return f;
}

// Record is a std::array of default QVariants, so any field not assigned here stays Null.
ServerSettings::Record ServerSettings::defaults()
{
    Record r;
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
    r[Nickname] = QStringLiteral("Teacher");
    r[CharacterSet] = 0;
    return r;
}

// The template argument FieldCount matches the size of Record, so the record that is read fills
// every position of the array.
std::optional<ServerSettings::Record> ServerSettings::load(const QString& folder, QString* error)
{
    return platform::first_record::readRecord<FieldCount>(pathIn(folder), schema(), kTable, error);
}

// The schema and create statement are passed on every save, so a missing table can be made with
// the same layout that load expects.
bool ServerSettings::save(const QString& folder, const Record& record, const QList<Field>& fields, QString* error)
{
    return platform::first_record::writeFields(pathIn(folder), schema(), kCreate, kTable, record, fields, error);
}

bool ServerSettings::isTraditional(const QVariant& value)
{
    // An empty field is no 0, so it selects traditional; a value that is no
    // number cannot be compared and leaves the simplified set.
    if (value.isNull() || value.toString().isEmpty())
        return true;
    // Worked cases: "12" reads as a number other than 0 and gives true; "0" gives false; "abc"
    // fails the conversion, so number stays false and the result is false.
    bool number = false;
    const double n = value.toDouble(&number);
    return number && n != 0;
}

} // namespace chat::server
