/*
 * Applies one toggle press to a copy of the options, and decides whether "Character info" may open
 * the card.
 */
#include "dictionary/OptionToggles.h"

namespace dictionary {

SearchOptions toggled(SearchOptions options, OptionToggle toggle)
{
    switch (toggle) {
    case OptionToggle::CharacterSet: options.simplified = !options.simplified; break;
    case OptionToggle::Matching: options.exact = !options.exact; break;
    case OptionToggle::AutoSpeak: options.autoSpeak = !options.autoSpeak; break;
    case OptionToggle::ResultRows:
        // Switching to all rows forces autoSpeak off, and switching back leaves it off until
        // AutoSpeak is pressed.
        options.viewAll = !options.viewAll;
        if (options.viewAll)
            options.autoSpeak = false;
        break;
    }
    return options;
}

bool opensCharacterCard(const QString& englishText, const SearchOptions& options)
{
    return !englishText.isEmpty() && !options.viewAll;
}

} // namespace dictionary
