/*
 * Builds the fixed English texts the dictionary tab shows, and turns a character code into its
 * character.
 */
#include "dictionary/SearchDisplay.h"

#include "dictionary/CharacterCode.h"

namespace dictionary {

QString notFoundMessage(const QString& word)
{
    return QStringLiteral("Sorry, the word: '") + word
           + QStringLiteral("' could not be found in the database! Try another spelling.");
}

QString noMoreRecordsMessage()
{
    return QStringLiteral("No more records found in the database.");
}

QString countLine(int count)
{
    // For example, 3 gives "Found: 3 entries.".
    return QStringLiteral("Found: %1 entries.").arg(count);
}

QString unavailableMessage(const QString& file)
{
    return QStringLiteral("The dictionary is not available: the file \"%1\" could not be opened.").arg(file);
}

QString failedSearchMessage(const QString& error)
{
    return QStringLiteral("The search could not be run: %1").arg(error);
}

QString characterOfCode(const QString& code)
{
    // When unitOfCode() returns nothing, the result is an empty text rather than a placeholder
    // character.
    const auto unit = unitOfCode(code);
    return unit ? QString(QChar(*unit)) : QString();
}

} // namespace dictionary
