/*
 * Reads and writes the single-row Settings table in the settings file of a given folder. load
 * opens the file, writes the design defaults when the file did not exist, then copies the first
 * row's columns by position into a Record. save writes a record through writeRecord, which creates
 * the table and its one row when they are missing, then updates that row inside a transaction.
 * Both work on the row with the lowest rowid.
 */
#include "shell/MainSettings.h"

#include "platform/Database.h"
#include "platform/OleColor.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace shell {

namespace {

const char* const kCreateTable =
    "CREATE TABLE Settings ("
    " chinesefontname TEXT, chinesefontsize TEXT, chinesebold BOOLEAN, chineseitalic BOOLEAN,"
    " westernfontname TEXT, westernfontsize TEXT, westernbold BOOLEAN, westernitalic BOOLEAN,"
    " backcolor INTEGER, textcolor INTEGER, ip TEXT,"
    " simplified BOOLEAN, viewallresults BOOLEAN, showradicals BOOLEAN, exactspelling BOOLEAN,"
    " rate INTEGER, volume INTEGER, flagasync BOOLEAN, purgebeforespeak BOOLEAN, speakpunctuation BOOLEAN,"
    " withspaces BOOLEAN, autospeak BOOLEAN, autocheck BOOLEAN,"
    " lastpost TEXT, lastpost2 TEXT, nickname TEXT)";

QString insertDefaults()
{
    return QStringLiteral("INSERT INTO Settings DEFAULT VALUES");
}

platform::Schema schema()
{
    // Two statements: create the table, then insert one row of column defaults.
    return {{QString::fromLatin1(kCreateTable), insertDefaults()}};
}

bool writeRecord(platform::Database& db, const MainSettings::Record& record, QString* error)
{
    QSqlDatabase handle = db.handle();
    // A failed create or update rolls everything back, so no half-written table or row is kept.
    handle.transaction();
    if (!db.hasTable(MainSettings::tableName())) {
        if (!db.run(QString::fromLatin1(kCreateTable), {}, error).isActive()) {
            handle.rollback();
            return false;
        }
    }
    // A table with no row gets one, so the UPDATE below has a row to change.
    QSqlQuery count = db.run(QStringLiteral("SELECT count(*) FROM Settings"));
    if (count.next() && count.value(0).toInt() == 0)
        db.run(insertDefaults(), {}, error);

    const QStringList names = db.columnNames(MainSettings::tableName());
    QStringList assignments;
    QVariantList values;
    // Columns are matched to fields by position: the i-th column gets fields[i], up to the smaller
    // of the two counts, and the unused ordinal is skipped.
    for (int i = 0; i < MainSettings::kFieldCount && i < names.size(); ++i) {
        if (i == MainSettings::kUnusedOrdinal)
            continue;
        assignments << platform::Database::quoteColumn(names.at(i)) + QStringLiteral(" = ?");
        values << record.fields.at(i);
    }
    // The ip column is looked up by name, ignoring letter case, and set from record.ip; when there
    // is no such column, ip is not written.
    const int ipColumn = [&] {
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).compare(QLatin1String("ip"), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }();
    if (ipColumn >= 0) {
        assignments << platform::Database::quoteColumn(names.at(ipColumn)) + QStringLiteral(" = ?");
        values << record.ip;
    }
    // Only the lowest-rowid row changes, the same row that load reads with ORDER BY rowid LIMIT 1.
    const QString sql = QStringLiteral("UPDATE Settings SET %1 WHERE rowid = (SELECT min(rowid) FROM Settings)")
                            .arg(assignments.join(QStringLiteral(", ")));
    if (!db.run(sql, values, error).isActive()) {
        handle.rollback();
        return false;
    }
    // The write succeeds only if the commit does.
    return handle.commit();
}

} // namespace

bool MainSettings::isYesNo(int ordinal)
{
    // Exactly these ordinals are yes/no fields; any other value, in range or not, gives false.
    switch (ordinal) {
    case ChineseBold:
    case ChineseItalic:
    case WesternBold:
    case WesternItalic:
    case Simplified:
    case ViewAllResults:
    case ShowRadicals:
    case ExactSpelling:
    case FlagAsync:
    case PurgeBeforeSpeak:
    case SpeakPunctuation:
    case WithSpaces:
    case AutoSpeak:
    case AutoCheck: return true;
    default: return false;
    }
}

bool MainSettings::isTrue(const QVariant& value)
{
    return platform::Database::isYes(value);
}

MainSettings::Record MainSettings::defaults()
{
    // Ordinals not assigned below, such as the unused one, keep the values Record starts with.
    Record r;
    r.fields[ChineseFontName] = QStringLiteral("WenQuanYi Micro Hei");
    r.fields[ChineseFontSize] = QStringLiteral("20");
    r.fields[ChineseBold] = 0;
    r.fields[ChineseItalic] = 0;
    r.fields[WesternFontName] = QStringLiteral("DejaVu Sans");
    r.fields[WesternFontSize] = QStringLiteral("10");
    r.fields[WesternBold] = 0;
    r.fields[WesternItalic] = 0;
    r.fields[BackColor] = platform::OleColor(0x80000001u).stored();
    r.fields[TextColor] = platform::OleColor(0x80000005u).stored();
    r.fields[Simplified] = -1;
    r.fields[ViewAllResults] = 0;
    r.fields[ShowRadicals] = -1;
    r.fields[ExactSpelling] = -1;
    r.fields[Rate] = 0;
    r.fields[Volume] = 100;
    r.fields[FlagAsync] = -1;
    r.fields[PurgeBeforeSpeak] = -1;
    r.fields[SpeakPunctuation] = 0;
    r.fields[WithSpaces] = 0;
    r.fields[AutoSpeak] = -1;
    r.fields[AutoCheck] = -1;
    r.ip = QString(); // no host until the user sets one
    return r;
}

std::optional<MainSettings::Record> MainSettings::load(const QString& folder, QString* error)
{
    const QString path = QDir(folder).filePath(fileName());
    // Checked before opening, since opening may create the file; only a file that is new here gets
    // the defaults written.
    const bool existed = QFile::exists(path);
    const platform::Schema fresh = schema();
    auto db = platform::Database::open(path, &fresh, error);
    if (!db)
        return std::nullopt;
    // A file made just now starts with the window's design values.
    if (!existed && !writeRecord(*db, defaults(), error))
        return std::nullopt;
    if (!db->hasTable(tableName())) {
        if (error)
            *error = QStringLiteral("the settings table is missing");
        return std::nullopt;
    }
    QSqlQuery query = db->run(QStringLiteral("SELECT * FROM Settings ORDER BY rowid LIMIT 1"), {}, error);
    if (!query.isActive() || !query.next()) {
        // The "no record" message is set only when the query ran but returned no row.
        if (error && query.isActive())
            *error = QStringLiteral("the settings table holds no record");
        return std::nullopt;
    }
    Record record;
    const QSqlRecord row = query.record();
    // Copies by position with the same bound and the same skipped ordinal as writeRecord.
    for (int i = 0; i < kFieldCount && i < row.count(); ++i)
        if (i != kUnusedOrdinal)
            record.fields[i] = query.value(i);
    // The ip value is found by column name; without such a column, record.ip keeps its initial
    // value.
    const int ip = row.indexOf(QStringLiteral("ip"));
    if (ip >= 0)
        record.ip = query.value(ip);
    return record;
}

bool MainSettings::save(const QString& folder, const Record& record, QString* error)
{
    const QString path = QDir(folder).filePath(fileName());
    const platform::Schema fresh = schema();
    // Unlike load, save never writes defaults first; the record passed in is written directly.
    auto db = platform::Database::openOrReplace(path, fresh, error);
    if (!db)
        return false;
    return writeRecord(*db, record, error);
}

} // namespace shell
