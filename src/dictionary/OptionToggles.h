#pragma once

#include "dictionary/SearchOptions.h"

#include <QString>

// The quick toggle buttons at the bottom of the dictionary tab. Each flips
// one of the options the searches read; the buttons' faces follow the
// options, so the window shows them from the options that come back.
namespace dictionary {

enum class OptionToggle {
    CharacterSet, // simplified or traditional characters
    Matching,     // exact ("=") or wildcard ("~")
    AutoSpeak,    // voice on or off
    ResultRows,   // one result row or all rows
};

// The options after one press of a toggle button. Switching to all rows
// also switches automatic speaking off (it works with one row only), and
// switching back to one row leaves it off.
SearchOptions toggled(SearchOptions options, OptionToggle toggle);

// "Character info" opens the character card only after an English search
// in one-row mode: the English box holds text and "View all results" is off.
bool opensCharacterCard(const QString& englishText, const SearchOptions& options);

} // namespace dictionary
