#pragma once

namespace platform {
class Database;
}

// What the dictionary tab's searches read when they run: the switches of the
// "Settings" tab, and the two dictionary connections.
namespace dictionary {

struct SearchOptions {
    bool simplified = true;  // show simplified forms where a character has one
    bool viewAll = false;    // list every found word instead of one at a time
    bool exact = true;       // the typed text must equal the stored one
    bool radicals = true;    // fill the character cells
    bool autoSpeak = true;   // speak a word once it is shown (one-word mode only)
    bool withSpaces = false; // a blank after each character of an English result
};

// Either connection may be missing: its file could not be opened.
struct SearchSources {
    const platform::Database* words = nullptr;      // the word dictionary
    const platform::Database* characters = nullptr; // the character database
};

} // namespace dictionary
