#pragma once

#include "chat/classroom/StudentStore.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace chat::classroom {

// Which report the records viewer shows for a click or a search.
struct ReportChoice {
    ReportBy by = ReportBy::Test;
    QString value;

    bool operator==(const ReportChoice&) const = default;
};

// A row of the table browser: a row whose first value is a number is taken
// for a `results` row (its test), any other for a `students` row (its
// nickname); both read the row's second value. An empty row gives nothing.
std::optional<ReportChoice> reportForRow(const QStringList& row);

// The "Report" button: the first box that holds text, in the order name,
// nickname, id, test name; nothing when all are empty.
std::optional<ReportChoice> reportForBoxes(const QString& name, const QString& nickname, const QString& id,
                                           const QString& test);

} // namespace chat::classroom
