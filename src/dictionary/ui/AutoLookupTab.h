#pragma once

#include "dictionary/LongestLine.h"
#include "dictionary/SearchOptions.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Clipboard;
class ClipboardConsumer;
struct ClipboardContent;
} // namespace platform

namespace dictionary {

// The "Auto Lookup" tab: while its poll is on, every text copied anywhere is
// searched in the CEDICT file, the entries found fill TxtSoka, the window's
// title tells how the search goes and what it found, and the clipboard is
// emptied afterwards. The search runs on the window's thread; the title and
// the progress view are repainted as it goes. The title and the box quote a
// copy only in part, so no copy of any size goes to the window system whole.
class AutoLookupTab : public QWidget {
    Q_OBJECT
public:
    // The clipboard poll's interval.
    static constexpr int kPollMilliseconds = 50;

    explicit AutoLookupTab(QWidget* parent = nullptr);
    ~AutoLookupTab() override;

    // The program's clipboard watcher; without one there is no poll.
    void setClipboard(platform::Clipboard* clipboard);
    // The dictionary file searched ("cedict.b5" of the program folder).
    void setDictionaryFile(const QString& path) { m_file = path; }
    // The dictionaries through which a copied text is also searched in its
    // traditional spellings (the word dictionary and the character database
    // as they stand at each search); none: searched only as copied.
    void setSources(std::function<SearchSources()> sources) { m_sources = std::move(sources); }

    void setPollOn(bool on);
    bool isPollOn() const;

    // The state a window load starts the look-ups from.
    void startFresh();
    // The colour pair, where the window's colours reach the box: its
    // background, and the colour of what is written into it next.
    void showColors(const std::optional<QColor>& back, const std::optional<QColor>& fore);
    platform::ClipboardConsumer* poll() const { return m_poll.get(); }

    // The text of the last search, lower-cased when it was pure ASCII (Big5).
    QByteArray SearchText;
    QString LookupLineBreak;
    QString LookupDisplayMode;

    // Searches one copied text and empties the clipboard.
    void search(const QString& copied);

private:
    struct Controls;

    void setTitle(const QString& title);

    std::unique_ptr<Controls> m_ui;
    std::unique_ptr<platform::ClipboardConsumer> m_poll;
    QString m_file;
    LongestLine m_longestLine; // of m_file
    std::function<SearchSources()> m_sources;
};

} // namespace dictionary
