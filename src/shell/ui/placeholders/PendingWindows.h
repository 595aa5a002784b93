#pragma once

#include "windows/AutoTranslatorWindow.h"
#include "windows/ChatServerWindow.h"

class QLabel;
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

class PendingChatServer : public windows::ChatServerWindow {
    Q_OBJECT
public:
    explicit PendingChatServer(platform::AppContext& context);
};

} // namespace shell
