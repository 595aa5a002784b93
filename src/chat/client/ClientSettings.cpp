#include "chat/client/ClientSettings.h"

#include "platform/Database.h"
#include "platform/OleColor.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>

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
    // The first record holds the design values; every value bound below is
    // a constant of this file.
    const ClientSettings::Record d = ClientSettings::defaults();
    QStringList values;
    for (const QVariant& v : d) {
        if (v.isNull())
            values << QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::QString)
            values << QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
        else
            values << v.toString();
    }
    return {{QString::fromLatin1(kCreate),
             QStringLiteral("INSERT INTO Settings VALUES (%1)").arg(values.join(QStringLiteral(", ")))}};
}

bool writeFields(platform::Database& db, const ClientSettings::Record& record,
                 const QList<ClientSettings::Field>& fields, QString* error)
{
    QSqlDatabase handle = db.handle();
    if (!handle.transaction()) {
        if (error)
            *error = QStringLiteral("the settings file is busy");
        return false;
    }
    const auto fail = [&] {
        handle.rollback();
        return false;
    };
    if (!db.hasTable(ClientSettings::tableName()) && !db.run(QString::fromLatin1(kCreate), {}, error).isActive())
        return fail();
    QStringList names = db.columnNames(ClientSettings::tableName());
    if (names.size() == ClientSettings::AllowPeerLink) {
        if (!db.run(QString::fromLatin1(kAddPeerLink), {}, error).isActive())
            return fail();
        names = db.columnNames(ClientSettings::tableName());
    }
    QSqlQuery count = db.run(QStringLiteral("SELECT count(*) FROM Settings"));
    if (!count.next()
        || (count.value(0).toInt() == 0
            && !db.run(QStringLiteral("INSERT INTO Settings DEFAULT VALUES"), {}, error).isActive()))
        return fail();

    QStringList sets;
    QVariantList values;
    for (ClientSettings::Field f : fields) {
        if (f >= names.size())
            continue; // a file with fewer fields keeps what it has
        sets << platform::Database::quoteColumn(names.at(f)) + QStringLiteral(" = ?");
        values << record.at(f);
    }
    if (!sets.isEmpty()) {
        const QString sql = QStringLiteral("UPDATE Settings SET %1 WHERE rowid = (SELECT min(rowid) FROM Settings)")
                                .arg(sets.join(QStringLiteral(", ")));
        if (!db.run(sql, values, error).isActive())
            return fail();
    }
    return handle.commit();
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
    const platform::Schema fresh = schema();
    auto db = platform::Database::open(QDir(folder).filePath(fileName()), &fresh, error);
    if (!db)
        return std::nullopt;
    QSqlQuery query = db->run(QStringLiteral("SELECT * FROM Settings ORDER BY rowid LIMIT 1"), {}, error);
    if (!query.isActive())
        return std::nullopt;
    if (!query.next()) {
        if (error)
            *error = QStringLiteral("the settings table holds no record");
        return std::nullopt;
    }
    Record record;
    const int stored = query.record().count();
    for (int i = 0; i < FieldCount && i < stored; ++i)
        record[i] = query.value(i);
    return record;
}

bool ClientSettings::save(const QString& folder, const Record& record, const QList<Field>& fields, QString* error)
{
    const QString path = QDir(folder).filePath(fileName());
    const platform::Schema fresh = schema();
    auto db = platform::Database::openOrReplace(path, fresh, error);
    if (!db)
        return false;
    return writeFields(*db, record, fields, error);
}

bool ClientSettings::isYes(const QVariant& value)
{
    return platform::Database::isYes(value);
}

bool ClientSettings::isTraditional(const QVariant& value)
{
    bool number = false;
    const double n = value.toDouble(&number);
    return !value.isNull() && number && n != 0;
}

} // namespace chat::client
