#include "CentralDatabase.h"

#include "NewWordTallies.h"
#include "WriteAheadLog.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>

namespace service {

namespace {

// The new words are read in the order of their stamps (see StatementRunner).
const QString kNewWordsByTime = QStringLiteral("CREATE INDEX IF NOT EXISTS newchinese_datum ON newchinese (datum)");

// What the statements that stamp new words and uploaded animations, and
// the inserts of translations, are bound by (see StatementRunner), each found
// at once however many rows there are: the bytes the new words of each
// second take in the new words' answer; the bytes the animations uploaded in
// each second take in the animation download's answer; the length of each
// word's translations joined by ";" (each counted with one more). A second's
// row stays when the rows it counted go, so the newest second ever stamped is
// remembered. Triggers keep them whoever changes the rows. A missing word's
// "already waiting" check finds it by its index. A file made before them gets
// them at its first start, the tallies counted from its rows.
// The tally's change for the row `row` ("NEW" or "OLD") of each table,
// counted in (`sign` "") or out ("-").
std::string tallySecond(const std::string& row, const char* sign)
{
    return "INSERT INTO newchinese_seconds (datum, bytes) VALUES (" + row + ".datum, " + sign
           + sql::wordBytes(row + ".chinese", row + ".pinyin")
           + ") ON CONFLICT (datum) DO UPDATE SET bytes = bytes + excluded.bytes;";
}
std::string animationRow(const std::string& row)
{
    return sql::animationBytes(row + ".teckenkod", row + ".forenklaform", row + ".traditionellform",
                               row + ".kinesisktradikal", row + ".taken", row + ".madeby", row + ".strokes");
}
std::string tallyUpload(const std::string& row, const char* sign)
{
    return "INSERT INTO chinese_uploaded_seconds (uploaded, bytes) SELECT " + row + ".uploaded, " + sign
           + animationRow(row) + " WHERE " + row
           + ".uploaded IS NOT NULL ON CONFLICT (uploaded) DO UPDATE SET bytes = bytes + excluded.bytes;";
}
std::string tallyWord(const std::string& row, const char* sign)
{
    return "INSERT INTO newtransl_words (chinaid, units) VALUES (" + row + ".chinaid, " + sign + "("
           + sql::utf16Units(row + ".transls")
           + " + 1)) ON CONFLICT (chinaid) DO UPDATE SET units = units + excluded.units;";
}
QString text(const std::string& sql)
{
    return QString::fromStdString(sql);
}
const QStringList kTallies{
    QStringLiteral("CREATE TABLE IF NOT EXISTS newchinese_seconds (datum TEXT PRIMARY KEY, bytes INTEGER NOT NULL) "
                   "WITHOUT ROWID"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS chinese_uploaded_seconds (uploaded TEXT PRIMARY KEY, bytes INTEGER NOT "
                   "NULL) WITHOUT ROWID"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS newtransl_words (chinaid INTEGER PRIMARY KEY, units INTEGER NOT NULL)"),
    text("INSERT INTO newchinese_seconds (datum, bytes) SELECT datum, sum(" + sql::wordBytes("chinese", "pinyin")
         + ") FROM newchinese WHERE datum IS NOT NULL AND NOT EXISTS (SELECT 1 FROM newchinese_seconds) GROUP BY "
           "datum"),
    text("INSERT INTO chinese_uploaded_seconds (uploaded, bytes) SELECT uploaded, sum(" + animationRow("chinese")
         + ") FROM chinese WHERE uploaded IS NOT NULL AND NOT EXISTS (SELECT 1 FROM chinese_uploaded_seconds) "
           "GROUP BY uploaded"),
    text("INSERT INTO newtransl_words (chinaid, units) SELECT chinaid, sum(" + sql::utf16Units("transls")
         + " + 1) FROM newtransl WHERE typeof(chinaid) = 'integer' AND NOT EXISTS (SELECT 1 FROM newtransl_words) "
           "GROUP BY chinaid"),
    text("CREATE TRIGGER IF NOT EXISTS newchinese_inserted AFTER INSERT ON newchinese WHEN NEW.datum IS NOT NULL "
         "BEGIN "
         + tallySecond("NEW", "") + " END"),
    text("CREATE TRIGGER IF NOT EXISTS newchinese_removed AFTER DELETE ON newchinese WHEN OLD.datum IS NOT NULL "
         "BEGIN "
         + tallySecond("OLD", "-") + " END"),
    text("CREATE TRIGGER IF NOT EXISTS newchinese_changed AFTER UPDATE OF chinese, pinyin, datum ON newchinese "
         "BEGIN "
         + tallySecond("OLD", "-") + " " + tallySecond("NEW", "") + " END"),
    text("CREATE TRIGGER IF NOT EXISTS chinese_uploaded_inserted AFTER INSERT ON chinese WHEN NEW.uploaded IS NOT "
         "NULL BEGIN "
         + tallyUpload("NEW", "") + " END"),
    text("CREATE TRIGGER IF NOT EXISTS chinese_uploaded_removed AFTER DELETE ON chinese WHEN OLD.uploaded IS NOT "
         "NULL BEGIN "
         + tallyUpload("OLD", "-") + " END"),
    // Every column is in the answer, so a change of any counts.
    text("CREATE TRIGGER IF NOT EXISTS chinese_uploaded_changed AFTER UPDATE ON chinese WHEN OLD.uploaded IS NOT "
         "NULL OR NEW.uploaded IS NOT NULL BEGIN "
         + tallyUpload("OLD", "-") + " " + tallyUpload("NEW", "") + " END"),
    text("CREATE TRIGGER IF NOT EXISTS newtransl_added AFTER INSERT ON newtransl WHEN typeof(NEW.chinaid) = "
         "'integer' BEGIN "
         + tallyWord("NEW", "") + " END"),
    text("CREATE TRIGGER IF NOT EXISTS newtransl_removed AFTER DELETE ON newtransl WHEN typeof(OLD.chinaid) = "
         "'integer' BEGIN "
         + tallyWord("OLD", "-") + " END"),
    text("CREATE TRIGGER IF NOT EXISTS newtransl_changed AFTER UPDATE OF transls, chinaid ON newtransl WHEN "
         "typeof(OLD.chinaid) = 'integer' AND typeof(NEW.chinaid) = 'integer' BEGIN "
         + tallyWord("OLD", "-") + " " + tallyWord("NEW", "") + " END"),
    QStringLiteral("CREATE INDEX IF NOT EXISTS missingwords_word ON missingwords (word)"),
};

// What a file made before keeps that is no longer used: the latest time the
// clock showed, which bounded how far the new words' stamps ran ahead of it,
// and the trigger that kept it (it read the clock, which the service now
// gives each statement itself).
const QStringList kRetired{
    QStringLiteral("DROP TRIGGER IF EXISTS newchinese_added"),
    QStringLiteral("DROP TABLE IF EXISTS newchinese_clock"),
};

// Brings a file made before the tallies up to date, all at once, so that no
// other process meets them half made.
void keepTallies(const platform::Database& db)
{
    if (!db.run(QStringLiteral("BEGIN IMMEDIATE")).isActive())
        return;
    for (const QString& sql : QStringList{kNewWordsByTime} + kRetired + kTallies) {
        if (!db.run(sql).isActive()) {
            // A file the service may only read: its words are still read.
            db.run(QStringLiteral("ROLLBACK"));
            return;
        }
    }
    db.run(QStringLiteral("COMMIT"));
}

} // namespace

const platform::Schema& CentralDatabase::schema()
{
    // Times are kept as "yyyy-mm-dd hh:mm:ss" text, which sorts as it reads.
    static const platform::Schema s{
        QStringList{
            QStringLiteral("CREATE TABLE missingwords (id INTEGER PRIMARY KEY AUTOINCREMENT, word TEXT)"),
            QStringLiteral("CREATE TABLE newchinese (id INTEGER PRIMARY KEY AUTOINCREMENT, chinese TEXT, pinyin TEXT, "
                           "datum TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')))"),
            kNewWordsByTime,
            QStringLiteral("CREATE TABLE newtransl (transls TEXT, chinaid INTEGER)"),
            QStringLiteral("CREATE INDEX newtransl_chinaid ON newtransl (chinaid)"),
            QStringLiteral("CREATE TABLE chinese (chineseid INTEGER PRIMARY KEY, nummer INTEGER, teckenkod TEXT, "
                           "forenklaform TEXT, traditionellform TEXT, kinesisktradikal TEXT, summa INTEGER, "
                           "taken TEXT, madeby TEXT NOT NULL DEFAULT '', uploaded TEXT, strokes TEXT)"),
            QStringLiteral("CREATE INDEX chinese_nummer ON chinese (nummer)"),
            QStringLiteral("CREATE INDEX chinese_uploaded ON chinese (uploaded)"),
            QStringLiteral("CREATE TABLE transl (chineseid INTEGER, transls TEXT)"),
            QStringLiteral("CREATE INDEX transl_chineseid ON transl (chineseid)"),
            QStringLiteral("CREATE TABLE pinyin (chineseid INTEGER, pinyin TEXT)"),
            QStringLiteral("CREATE INDEX pinyin_chineseid ON pinyin (chineseid)"),
        }
        + kTallies};
    return s;
}

namespace {

// Many connections, one file: a write-ahead log lets readers go on while one
// connection writes, and keeps each insert from waiting on a full sync of the
// whole file; a connection that meets a write in progress (another process's,
// say) waits for it a while instead of failing at once. Each connection keeps
// a small page cache of its own (the system caches the file anyway), since
// every client's connection has one. Whichever connection begins the log
// afresh cuts its file back (see WriteAheadLog).
std::unique_ptr<platform::Database> configured(std::unique_ptr<platform::Database> db)
{
    if (db) {
        db->run(QStringLiteral("PRAGMA busy_timeout = 5000"));
        db->run(QStringLiteral("PRAGMA cache_size = -256"));
        db->run(QStringLiteral("PRAGMA journal_mode=WAL"));
        db->run(QStringLiteral("PRAGMA synchronous=NORMAL"));
        db->run(QStringLiteral("PRAGMA journal_size_limit = %1").arg(WriteAheadLog::kLimitBytes));
    }
    return db;
}

} // namespace

std::unique_ptr<platform::Database> CentralDatabase::open(const QString& path, QString* error)
{
    std::unique_ptr<platform::Database> db = configured(platform::Database::open(path, &schema(), error));
    // A file made before the index and the tallies gets them once, here;
    // without the index (a file the service may only read) the words still
    // come in the same order, only sorted for each reading.
    if (db)
        keepTallies(*db);
    return db;
}

std::unique_ptr<platform::Database> CentralDatabase::connect(const QString& path,
                                                             const std::optional<FileIdentity>& served, QString* error)
{
    if (!isServed(path, served, error))
        return nullptr;
    std::unique_ptr<platform::Database> db = configured(platform::Database::open(path, nullptr, error));
    if (!db)
        return nullptr;
    // A stamp the service could not give (sql::stamp, past the last
    // second before the horizon) ends the change that asked for it, and
    // nothing of it is stored. Temporary: they live on this connection only,
    // so the file and an admin's own changes are as they were.
    const std::string raise = std::string(" BEGIN SELECT RAISE(ABORT, '") + sql::kStampsEnded + "'); END";
    for (const std::string& trigger :
         {"CREATE TEMP TRIGGER IF NOT EXISTS velmora_word_unstamped BEFORE INSERT ON main.newchinese "
          "WHEN NEW.datum IS NULL"
              + raise,
          "CREATE TEMP TRIGGER IF NOT EXISTS velmora_upload_unstamped BEFORE UPDATE OF uploaded ON "
          "main.chinese WHEN NEW.uploaded IS NULL"
              + raise}) {
        QString why;
        if (!db->run(QString::fromStdString(trigger), {}, &why).isActive()) {
            if (error)
                *error = why;
            return nullptr;
        }
    }
    return db;
}

std::optional<CentralDatabase::FileIdentity> CentralDatabase::identity(const QString& path, QString* error)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(QFileInfo(path).fileName(), qt_error_string(errno));
        return std::nullopt;
    }
    return FileIdentity{quint64(status.st_dev), quint64(status.st_ino)};
}

bool CentralDatabase::isServed(const QString& path, const std::optional<FileIdentity>& served, QString* error)
{
    const std::optional<FileIdentity> named = identity(path, error);
    if (!named)
        return false;
    if (named == served)
        return true;
    if (error)
        *error = QStringLiteral("%1 is not the database file the service opened: it was moved or replaced while "
                                "the service ran")
                     .arg(QFileInfo(path).fileName());
    return false;
}

} // namespace service
