#pragma once

#include "windows/AutoTranslatorWindow.h"
#include "windows/MissingWordsWindow.h"

class QLabel;
class QListWidget;
class QTimer;

// Stand-ins for windows whose own work has not landed yet: each shows its
// caption and says what it will be, and keeps the behaviour the rest of the
// program already relies on.
namespace shell {

void describePendingWindow(platform::Window* window, const QString& caption, const QString& text);

class PendingAutoTranslator : public windows::AutoTranslatorWindow {
    Q_OBJECT
public:
    explicit PendingAutoTranslator(platform::AppContext& context);
    void CleanUp() override;
    void setClipboardPoll(bool enabled) override;
    bool clipboardPoll() const;

private:
    QTimer* Timer1; // NOLINT(readability-identifier-naming): the control keeps its design name
};

class PendingMissingWords : public windows::MissingWordsWindow {
    Q_OBJECT
public:
    explicit PendingMissingWords(platform::AppContext& context);
    void onLoad() override;
    void Adda(const QString& word) override;
    int FyllLista() override;

private:
    QListWidget* List1; // NOLINT(readability-identifier-naming): the control keeps its design name
};

} // namespace shell
