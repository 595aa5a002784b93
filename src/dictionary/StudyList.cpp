/*
 * Turns the characters a search found into the Chinese value of a study-list row and inserts it.
 * saveFound() builds the value with chineseValue(), empties the caller's list, and passes a
 * non-empty value to addRow(). addRow() checks the file and the table before a bound INSERT.
 */
#include "dictionary/StudyList.h"

#include "dictionary/CharacterDatabase.h"
#include "platform/Database.h"

namespace dictionary {

QString StudyList::chineseValue(const QStringList& found, bool simplified, const platform::Database* characters)
{
    // Without the character database no number can be looked up, so the value is empty and
    // saveFound() stores nothing.
    if (!characters)
        return {};
    const CharacterDatabase database(*characters);
    QString value;
    for (const QString& entry : found) {
        bool ok = false;
        const qint64 number = entry.trimmed().toLongLong(&ok);
        // Entries that are not whole numbers after trimming are skipped, such as the "" of a
        // character the database lacks.
        if (!ok)
            continue;
        const auto row = database.byNumber(number);
        if (!row)
            continue;
        const QString form = (simplified ? row->forenklaform : row->traditionellform).trimmed();
        // With no form in the chosen set the character stands for itself; for example, row 12 with
        // an empty simplified form adds "12:".
        if (form.isEmpty()) {
            value += QString::number(row->nummer) + QLatin1Char(':');
            continue;
        }
        // Otherwise the row of the form is looked up by its code; a form with no row adds nothing.
        if (const auto variant = database.byCode(form))
            value += QString::number(variant->nummer) + QLatin1Char(':');
    }
    return value;
}

StudyListSave StudyList::saveFound(QStringList& found, bool simplified, const QString& pinyin,
                                   const QString& translations, const platform::Database* lists,
                                   const platform::Database* characters, const QString& table)
{
    StudyListSave save;
    save.chinese = chineseValue(found, simplified, characters);
    // The list is emptied before the value is checked, so even an empty or failed save leaves
    // nothing for a second press.
    found.clear();
    if (save.chinese.isEmpty())
        return save;
    return addRow(save.chinese, pinyin, translations, lists, table);
}

StudyListSave StudyList::addRow(const QString& chinese, const QString& pinyin, const QString& translations,
                                const platform::Database* lists, const QString& table)
{
    StudyListSave save;
    save.chinese = chinese;
    if (!lists) {
        save.error = QStringLiteral("the study-list file %1 is not open").arg(studyListFile());
        return save;
    }
    if (!platform::Database::isSafeTableName(table) || !lists->hasTable(table)) {
        save.error = QStringLiteral("the study list has no list named %1").arg(table);
        return save;
    }
    // By position, as every reader of the lists takes them: ID, Chinese, Pinyin, Translations.
    const QSqlQuery insert =
        lists->run(QStringLiteral("INSERT INTO %1 VALUES (NULL, ?, ?, ?)").arg(platform::Database::quoteTable(table)),
                   {chinese, pinyin, translations}, &save.error);
    // stored is true only when the INSERT ran; chinese is filled either way.
    save.stored = insert.isActive();
    return save;
}

} // namespace dictionary
