#include "CentralDatabase.h"

namespace service {

const platform::Schema& CentralDatabase::schema()
{
    // Times are kept as "yyyy-mm-dd hh:mm:ss" text, which sorts as it reads.
    static const platform::Schema s{{
        QStringLiteral("CREATE TABLE missingwords (id INTEGER PRIMARY KEY AUTOINCREMENT, word TEXT)"),
        QStringLiteral("CREATE TABLE newchinese (id INTEGER PRIMARY KEY AUTOINCREMENT, chinese TEXT, pinyin TEXT, "
                       "datum TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')))"),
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

std::unique_ptr<platform::Database> CentralDatabase::open(const QString& path, QString* error)
{
    std::unique_ptr<platform::Database> db = platform::Database::open(path, &schema(), error);
    if (db) {
        // One writer answering many requests: a write-ahead log keeps each
        // insert from waiting on a full sync of the whole file.
        db->run(QStringLiteral("PRAGMA journal_mode=WAL"));
        db->run(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    return db;
}

} // namespace service
