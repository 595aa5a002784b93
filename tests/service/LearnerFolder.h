#pragma once

#include "dictionary/Schemas.h"
#include "platform/Database.h"
#include "support/SettingsRecord.h"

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
        if (!central.handle().transaction() || !characters->handle().transaction())
            return false;
        for (int i = 0; i < count; ++i) {
            const qint64 nummer = first + i;
            const QString code = QStringLiteral("&H%1").arg(nummer, 4, 16, QLatin1Char('0')).toUpper();
            if (!central
                     .run(QStringLiteral(
                              "INSERT INTO chinese (chineseid, nummer, teckenkod, summa) VALUES (?, ?, ?, 3)"),
                          {i + 1, nummer, code})
                     .isActive()
                || !characters
                        ->run(QStringLiteral("INSERT INTO chinese (ChineseID, nummer, teckenkod) VALUES (?, ?, ?)"),
                              {i + 1, nummer, code})
                        .isActive())
                return false;
        }
        return central.handle().commit() && characters->handle().commit();
    }
};

} // namespace servicetest
