/*
 * Defines the translator's logging category, enabled from warnings up.
 */
#include "translator/Log.h"

namespace translator {

Q_LOGGING_CATEGORY(lcTranslator, "velmora.translator", QtWarningMsg)

} // namespace translator
