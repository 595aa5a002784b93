/*
 * Turns the records viewer's two ways of asking for a report, a clicked table row or the filled
 * search boxes, into one ReportChoice, or into none when there is nothing to report on.
 */
#include "chat/classroom/ReportChoice.h"

namespace chat::classroom {

std::optional<ReportChoice> reportForRow(const QStringList& row)
{
    if (row.isEmpty() || row.first().isEmpty())
        return std::nullopt;
    bool number = false;
    // Only the success flag is used and the parsed value is dropped. A first value " 12" trims to
    // "12", so the row reports by test, while "Ann" reports by nickname.
    row.first().trimmed().toDouble(&number);
    // row.value(1) gives an empty text when the row holds only one value.
    return ReportChoice{number ? ReportBy::Test : ReportBy::Nickname, row.value(1)};
}

std::optional<ReportChoice> reportForBoxes(const QString& name, const QString& nickname, const QString& id,
                                           const QString& test)
{
    if (!name.isEmpty())
        return ReportChoice{ReportBy::Name, name};
    if (!nickname.isEmpty())
        return ReportChoice{ReportBy::Nickname, nickname};
    if (!id.isEmpty())
        return ReportChoice{ReportBy::Id, id};
    if (!test.isEmpty())
        return ReportChoice{ReportBy::Test, test};
    return std::nullopt;
}

} // namespace chat::classroom
