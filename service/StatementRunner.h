#pragma once

#include "platform/Database.h"
#include "webservice/Recordset.h"

#include <QString>
#include <optional>

// Runs a statement the program sends, and nothing else: the text must have
// one of the program's shapes; its values are taken out of the text and
// bound to a fixed statement in the database's own dialect.
namespace service {

struct RunResult {
    bool ok = false;
    bool refused = false; // the text has no known shape or a value is unusable
    QString error;
    webservice::Recordset rows;
};

class StatementRunner {
public:
    explicit StatementRunner(const platform::Database& database);
    RunResult run(const QString& statement) const;

    // "2005-03-12 14:5:60" and the like, with carries, as "yyyy-mm-dd hh:mm:ss";
    // an empty text stays empty. Nothing when it is no date and time.
    static std::optional<QString> normaliseDateTime(const QString& text);

private:
    const platform::Database& m_database;
};

} // namespace service
