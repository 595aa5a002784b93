#pragma once

// The exchange's bookkeeping fields ("lastpost", "lastpost2", "nickname") in
// a program folder's settings record, as a test sets them up and reads them:
// the record is made with its defaults first where the folder has none.

#include "exchange/Bookkeeping.h"
#include "shell/MainSettings.h"

#include <QString>

namespace testsupport {

inline QString readSetting(const QString& folder, const QString& name)
{
    if (!shell::MainSettings::load(folder))
        return QStringLiteral("<no record>");
    return exchange::Bookkeeping::readText(folder, name).value_or(QStringLiteral("<unread>"));
}

inline bool writeSetting(const QString& folder, const QString& name, const QString& value)
{
    return shell::MainSettings::load(folder) && exchange::Bookkeeping::writeText(folder, name, value);
}

} // namespace testsupport
