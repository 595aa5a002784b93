#pragma once

#include "translator/PageTranslator.h"

#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>

namespace platform {
class Clipboard;
class Database;
class SpeechEngine;
} // namespace platform

// The main window's "Translator" tab: the tile page in its frame with the
// scroll bar, the reading buttons, "Paste page", the two automatic readings,
// "Save", and the pinyin and translation lines. The window that hosts the tab
// may place the frame and the bar itself (its resize does); the rest of the
// controls stand under the frame wherever it is put.
namespace translator {

class LazyWordIndex;

class TranslatorTab : public QWidget {
    Q_OBJECT
public:
    // "Paste page" reads the program's clipboard watcher; without one it
    // pastes an empty page.
    explicit TranslatorTab(platform::Clipboard* clipboard, QWidget* parent = nullptr);
    ~TranslatorTab() override;

    // The voice and the databases the readings use; until then the buttons
    // do nothing. The word finder's index is made from `words` when the
    // first step needs it.
    void attach(platform::SpeechEngine& voice, const platform::Database* words, const platform::Database* characters,
                const platform::Database* lists);
    PageTranslator* translator() const { return m_translator.get(); }
    // The program's dictionaries as they are now (opened anew, or with
    // words added): the translator takes them between steps, keeping its page.
    void setDictionaries(const platform::Database* words, const platform::Database* characters);

    void setSimplified(bool simplified);
    // The voice's speak flags, as the speech panel's boxes set them.
    void setSpeakFlags(int flags);
    void setListTable(const QString& table);
    // The "Settings" tab's colours and Chinese font.
    void setColors(const QColor& back, const QColor& fore);
    void setChineseFamily(const QString& family);

    // Set by a host whose own layout pass places the tile area (the frame
    // OuterPict and the bar VBar).
    void setAreaPlacedByHost(bool placed) { m_areaPlacedByHost = placed; }
    // What such a host reads of the tile area, in pixels.
    struct TileAreaSize {
        int frameHeight = 0;
        int frameBorder = 0; // the frame's border width, on each side
        int pageHeight = 0;
        int barWidth = 0;
    };
    TileAreaSize tileAreaSize() const;
    // The host's placing, in the tab's coordinates: the frame, and the bar
    // where it shows (hidden without one); the bar's range follows.
    void placeTileArea(const QRect& frame, const std::optional<QRect>& bar);
    // The bar's range from the heights of the frame and of the page, in
    // twips, kept in 32-bit numbers so every row of a long page is reached.
    void SetTileScrollRange();

signals:
    // What "Save" says, and that a paste was cut, for the host to show.
    void message(const QString& text);
    // A paste changed the page's height: a host that places the tile area
    // lays it out again, so the bar shows when the page outgrows the frame.
    void tileAreaChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controls;

    void paste();
    void placeArea();
    void placeControls();
    void showLines();
    void scrollToTile(int index);
    void takeDictionaries();

    std::unique_ptr<Controls> m_ui;
    platform::Clipboard* m_clipboard;
    std::unique_ptr<LazyWordIndex> m_index;
    std::unique_ptr<PageTranslator> m_translator;
    const platform::Database* m_words = nullptr;
    const platform::Database* m_characters = nullptr;
    bool m_dictionariesChanged = false;
    bool m_simplified = true;
    int m_speakFlags = PageTranslator::kDefaultSpeakFlags;
    QString m_listTable = QStringLiteral("List1");
    bool m_areaPlacedByHost = false;
    QWidget* m_controls = nullptr;
    bool m_pasting = false;
};

} // namespace translator
