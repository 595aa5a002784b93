#pragma once

#include <QLoggingCategory>

namespace translator {

// What the translator logs, under "velmora.translator". Warnings show by default;
// debug and info messages only when QT_LOGGING_RULES turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcTranslator)

} // namespace translator
