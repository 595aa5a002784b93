#pragma once

#include "windows/ChatServerWindow.h"
#include "windows/MissingWordsWindow.h"

class QLabel;
class QListWidget;

// Stand-ins for windows whose own work has not landed yet: each shows its
// caption and says what it will be, and keeps the behaviour the rest of the
// program already relies on.
namespace shell {

void describePendingWindow(platform::Window* window, const QString& caption, const QString& text);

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

class PendingChatServer : public windows::ChatServerWindow {
    Q_OBJECT
public:
    explicit PendingChatServer(platform::AppContext& context);
};

} // namespace shell
