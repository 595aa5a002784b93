#pragma once

#include <QString>

namespace platform {
class Database;
}

namespace windows {

// What the main window (omvandling) lends the auto translator, which reads it
// at the moment it needs it: the dictionary connections are opened late in
// the main window's load, and the rate and the voice list change while it runs.
class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // Empty (nullptr) while a file could not be opened or is not opened yet.
    virtual const platform::Database* wordDictionary() const = 0;
    virtual const platform::Database* characterDatabase() const = 0;
    // "Simplified characters".
    virtual bool simplifiedCharacters() const = 0;
    // The speech rate slider (RateSldr).
    virtual int speechRate() const = 0;
    // Selects the first entry of the voice list (VoiceCB) that equals the
    // description exactly, which makes it the main window's voice; no
    // entry, no change.
    virtual void selectVoice(const QString& description) = 0;
    // CurrentTestTable, for the whole program.
    virtual void setCurrentListTable(const QString& table) = 0;
    virtual QString currentListTable() const { return QStringLiteral("List1"); }
};

} // namespace windows
