#pragma once

#include "platform/Database.h"

#include <QString>

// The tables of the dictionary files. The same text (schema/*.sql) is what
// the data builder creates the shipped files from.
namespace dictionary {

platform::Schema wordDictionarySchema();
platform::Schema characterDatabaseSchema();
// The study-list file with its default list "List1".
platform::Schema studyListSchema();

// The CREATE TABLE statement of one more study or test list, or an empty
// text when platform::Database::isSafeTableName() refuses the name.
QString listTableStatement(const QString& table);

} // namespace dictionary
