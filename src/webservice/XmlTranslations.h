#pragma once

#include "webservice/Recordset.h"
#include "webservice/RowsetReader.h"

#include <QString>
#include <optional>

// The rowset text of an answer (the ADO XML persistence format: a schema of
// AttributeType columns, then z:row elements) turned into rows, and back.
namespace webservice {

// The rows of a rowset text; nothing, with a reason, when the text is not a
// rowset (empty, not XML, no schema, more than kMaxColumns columns, a value
// that does not fit its type). Work and memory grow with the text's length,
// whatever its rows leave out.
std::optional<Recordset> XML2Vnt(const QString& rowset, QString* error = nullptr);

// Writes rows as a rowset text that XML2Vnt reads back unchanged.
QString writeRowset(const Recordset& rows);

} // namespace webservice
