/*
 * Defines the dictionary's logging category; warnings and above show by default.
 */
#include "dictionary/Log.h"

namespace dictionary {

Q_LOGGING_CATEGORY(lcDictionary, "velmora.dictionary", QtWarningMsg)

} // namespace dictionary
