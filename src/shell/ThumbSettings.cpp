/*
 * Keeps the thumb font windows' font and colour in a one-table database, which each call opens
 * afresh. The schema given to platform::Database::open holds the table and its starting row for a
 * new file. suffix picks the plain or "2" column set; load reads the first row by rowid, and the
 * two save calls update the table.
 */
#include "shell/ThumbSettings.h"

#include "platform/Database.h"

#include <QDir>
#include <QSqlQuery>

namespace shell {

namespace {

// Used both as a new file's row and to refill an empty table in load, so the two always agree.
const char* const kStartingRow =
    "INSERT INTO settings (fontname, fontsize, bold, italic, color, fontname2, fontsize2, bold2, italic2, color2)"
    " VALUES ('WenQuanYi Micro Hei', 20, 0, 0, '0', 'WenQuanYi Micro Hei', 20, 0, 0, '0')";

platform::Schema schema()
{
    return {{QStringLiteral("CREATE TABLE settings (fontname TEXT, fontsize INTEGER, bold INTEGER, italic INTEGER,"
                            " color TEXT, fontname2 TEXT, fontsize2 INTEGER, bold2 INTEGER, italic2 INTEGER,"
                            " color2 TEXT)"),
             QString::fromLatin1(kStartingRow)}};
}

QString suffix(ThumbSettings::Set set)
{
    return set == ThumbSettings::Set::Second ? QStringLiteral("2") : QString();
}

std::unique_ptr<platform::Database> open(const QString& folder, QString* error)
{
    const platform::Schema fresh = schema();
    return platform::Database::open(QDir(folder).filePath(ThumbSettings::fileName()), &fresh, error);
}

} // namespace

std::optional<ThumbSettings::Values> ThumbSettings::load(const QString& folder, Set set, QString* error)
{
    auto db = open(folder, error);
    if (!db)
        return std::nullopt;
    const QString s = suffix(set);
    // QString::arg puts the same suffix into every %1, so Second turns fontname%1 into fontname2
    // and First leaves fontname.
    const QString select = QStringLiteral("SELECT fontname%1, fontsize%1, bold%1, italic%1, color%1 FROM settings"
                                          " ORDER BY rowid LIMIT 1")
                               .arg(s);
    QSqlQuery query = db->run(select, {}, error);
    if (!query.isActive())
        return std::nullopt;
    // An empty table gets the starting row and is read again; a second empty read gives nothing.
    if (!query.next()) {
        if (!db->run(QString::fromLatin1(kStartingRow), {}, error).isActive())
            return std::nullopt;
        query = db->run(select, {}, error);
        if (!query.next())
            return std::nullopt;
    }
    Values v;
    v.fontName = query.value(0).toString();
    v.fontSize = query.value(1).toInt();
    // Only a stored 1 counts as set; 0, -1 or any other number reads as false.
    v.bold = query.value(2).toInt() == 1;
    v.italic = query.value(3).toInt() == 1;
    // Stored text such as " 255 " is trimmed to 255; text that is no number reads as 0.
    v.color = platform::OleColor::fromStored(query.value(4).toString().trimmed().toLongLong());
    return v;
}

bool ThumbSettings::saveFont(const QString& folder, Set set, const QString& name, int size, bool bold, bool italic,
                             QString* error)
{
    auto db = open(folder, error);
    if (!db)
        return false;
    // The values are bound, so any font name is stored as it is.
    const QString update =
        QStringLiteral("UPDATE settings SET bold%1 = ?, italic%1 = ?, fontsize%1 = ?, fontname%1 = ?").arg(suffix(set));
    // The UPDATE has no WHERE clause, so every row of the table takes the new values.
    return db->run(update, {bold ? 1 : 0, italic ? 1 : 0, size, name}, error).isActive();
}

bool ThumbSettings::saveColor(const QString& folder, Set set, platform::OleColor color, QString* error)
{
    auto db = open(folder, error);
    if (!db)
        return false;
    const QString update = QStringLiteral("UPDATE settings SET color%1 = ?").arg(suffix(set));
    // The colour goes in as decimal text, e.g. value 255 becomes "255", the form load parses back.
    return db->run(update, {QString::number(color.value())}, error).isActive();
}

} // namespace shell
