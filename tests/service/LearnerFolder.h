#pragma once

#include "dictionary/Schemas.h"
#include "platform/Database.h"
#include "support/SettingsRecord.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A learner's program folder beside an exchange service: its word
// dictionary and its character database, "lastpost" and "lastpost2" long
// before anything the service holds.
namespace servicetest {

struct LearnerFolder {
    QTemporaryDir folder;
    std::unique_ptr<platform::Database> words;
    std::unique_ptr<platform::Database> characters;

    LearnerFolder()
    {
        const platform::Schema wordSchema = dictionary::wordDictionarySchema();
        words = platform::Database::open(folder.filePath(QStringLiteral("words.mdb")), &wordSchema);
        const platform::Schema characterSchema = dictionary::characterDatabaseSchema();
        characters = platform::Database::open(folder.filePath(QStringLiteral("zozazad.era")), &characterSchema);
        if (!words || !characters
            || !testsupport::writeSetting(folder.path(), QStringLiteral("lastpost"),
                                          QStringLiteral("2000-01-01 00:00:00"))
            || !testsupport::writeSetting(folder.path(), QStringLiteral("lastpost2"),
                                          QStringLiteral("2000-01-01 00:00:00")))
            characters.reset();
    }
    bool ok() const { return words && characters; }
    QString path() const { return folder.path(); }

    // `count` characters from the number `first` on, known to the learner
    // and to the service's database `central`, without an animation; each
    // of the central rows with three strokes. False when they could not be
    // written.
    bool know(const platform::Database& central, qint64 first, int count) const
    {
        QList<qint64> numbers;
        for (int i = 0; i < count; ++i)
            numbers << first + i;
        return know(central, numbers);
    }
    // The same of the characters `numbers`.
    bool know(const platform::Database& central, const QList<qint64>& numbers) const
    {
        return serviceKnows(central, numbers)
               && fill(*characters, "INSERT INTO chinese (ChineseID, nummer, teckenkod) VALUES (?, ?, ?)", numbers);
    }
    // Only the service's database knows them (a new service).
    static bool serviceKnows(const platform::Database& central, const QList<qint64>& numbers)
    {
        return fill(central, "INSERT INTO chinese (chineseid, nummer, teckenkod, summa) VALUES (?, ?, ?, 3)", numbers);
    }

private:
    static bool fill(const platform::Database& db, const char* insert, const QList<qint64>& numbers)
    {
        if (!db.handle().transaction())
            return false;
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            const QString code = QStringLiteral("&H%1").arg(numbers[i], 4, 16, QLatin1Char('0')).toUpper();
            if (!db.run(QString::fromLatin1(insert), {i + 1, numbers[i], code}).isActive()) {
                db.handle().rollback();
                return false;
            }
        }
        return db.handle().commit();
    }
};

} // namespace servicetest
