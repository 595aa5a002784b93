#include "CentralDatabase.h"

#include "WriteAheadLog.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>

namespace service {

namespace {

// The new words are read in the order of their stamps (see StatementRunner).
const QString kNewWordsByTime = QStringLiteral("CREATE INDEX IF NOT EXISTS newchinese_datum ON newchinese (datum)");

} // namespace

const platform::Schema& CentralDatabase::schema()
{
    // Times are kept as "yyyy-mm-dd hh:mm:ss" text, which sorts as it reads.
    static const platform::Schema s{{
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
    }};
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
    // A file made before the index gets it once, here; without it (a file
    // the service may only read) the words still come in the same order,
    // only sorted for each reading.
    if (db)
        db->run(kNewWordsByTime);
    return db;
}

std::unique_ptr<platform::Database> CentralDatabase::connect(const QString& path,
                                                             const std::optional<FileIdentity>& served, QString* error)
{
    if (!isServed(path, served, error))
        return nullptr;
    return configured(platform::Database::open(path, nullptr, error));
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
