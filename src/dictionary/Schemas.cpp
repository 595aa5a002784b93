/*
 * Builds the three schemas from the embedded SQL texts, and derives the statement for one more
 * study list by renaming the default table.
 */
#include "dictionary/Schemas.h"

#include "dictionary/DictionaryFiles.h"
#include "dictionary/SchemaText.h"

#include <QStringList>

namespace dictionary {

namespace {

// Trimmed lines starting with "--" are dropped whole. The rest is split at every ";", and empty
// pieces, such as the one after the last statement, are left out.
QStringList statementsOf(const char* text)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;
    }
    QStringList statements;
    for (const QString& part : lines.join(QLatin1Char('\n')).split(QLatin1Char(';'))) {
        const QString statement = part.trimmed();
        if (!statement.isEmpty())
            statements << statement;
    }
    return statements;
}

} // namespace

platform::Schema wordDictionarySchema()
{
    return {statementsOf(schematext::kWordSql)};
}

platform::Schema characterDatabaseSchema()
{
    return {statementsOf(schematext::kCharacterSql)};
}

platform::Schema studyListSchema()
{
    return {statementsOf(schematext::kStudylistSql)};
}

QString listTableStatement(const QString& table)
{
    if (!platform::Database::isSafeTableName(table))
        return {};
    // The first statement of the study-list text, with the quoted default name swapped for the
    // quoted new one; an empty text gives an empty result.
    QString statement = statementsOf(schematext::kStudylistSql).value(0);
    const QString quotedDefault = QLatin1Char('"') + defaultListTable() + QLatin1Char('"');
    return statement.replace(quotedDefault, platform::Database::quoteTable(table));
}

} // namespace dictionary
