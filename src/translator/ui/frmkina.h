#pragma once

#include "windows/AutoTranslatorWindow.h"

#include <QString>
#include <array>
#include <memory>

class QLabel;

namespace platform {
class ClipboardConsumer;
class Database;
class SpeechEngine;
class SpeechSession;
} // namespace platform

namespace translator {

class LazyWordIndex;
class PageTranslator;

// The auto translator (frmkina): a thin always-on-top strip with its own page
// translator and voice. While its clipboard poll is on and it is shown and
// not minimised, every text copied anywhere is pasted as a page of tiles,
// and the first word is looked up, marked and spoken. Its buttons are caption
// labels that turn red under the mouse.
class frmkina : public windows::AutoTranslatorWindow {
    Q_OBJECT
public:
    static constexpr int kPollMilliseconds = 200;

    explicit frmkina(platform::AppContext& context);
    ~frmkina() override;

    void onLoad() override;
    void onUnload() override;

    void CleanUp() override;
    void setClipboardPoll(bool enabled) override;
    bool clipboardPoll() const override { return m_pollOn; }

    static QString caption() { return QStringLiteral("Chinese Auto Translator"); }

    // Nothing until the voice has started (and none after it failed).
    PageTranslator* translator() const { return m_translator.get(); }
    platform::SpeechEngine* voice() const;
    // Whether copied texts are taken now.
    bool takesClipboardTexts() const;
    bool isSpeaking() const; // Speaking
    bool isPaused() const;   // Paused

    // Paste page: the clipboard's text as the page, then the clipboard emptied.
    void CmdBuild_Click();
    void CmdStartManual_Click();
    void Form_Resize();
    void SetTileScrollRange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Controls;

    bool startVoice(QString* error);
    void startFailure(const QString& description);
    // The translator over the program's dictionaries and character set as
    // they are now.
    PageTranslator* ensureTranslator();
    // The state's dictionaries, once they changed and no step runs.
    void takeDictionaries();
    // The program's "Simplified characters" as it is now.
    bool simplified() const;
    void Timer1_Timer();
    void captionClicked(QLabel* label);
    void saveEntry();
    void showLines();
    void ResetHoverColors();
    void SelectSpokenText(qint32 start, qint32 length);
    void updatePoll();
    std::array<QLabel*, 7> captionLabels() const;

    std::unique_ptr<Controls> m_ui;
    std::unique_ptr<platform::Database> Data1; // NOLINT(readability-identifier-naming): the study lists
    // The window's own voice, apart from the main window's.
    std::unique_ptr<platform::SpeechSession> m_speech;
    std::unique_ptr<LazyWordIndex> m_index;
    std::unique_ptr<PageTranslator> m_translator;
    // The program opened its dictionaries anew or added words since the
    // translator took them: taken at the next moment between steps.
    bool m_dictionariesChanged = false;
    std::unique_ptr<platform::ClipboardConsumer> m_poll;
    bool m_pollOn = true;
    bool m_pasting = false;
    bool m_placed = false;
};

} // namespace translator
