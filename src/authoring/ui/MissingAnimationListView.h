#pragma once

#include "authoring/CharacterService.h"
#include "authoring/MissingAnimationList.h"

#include <QObject>
#include <QUrl>

class QLabel;
class QPushButton;
class QTextBrowser;
class QWidget;

namespace platform {
class Window;
}

namespace authoring {

// The body both missing-animation list windows share: the browser, "Back",
// "Create file", the page building of the window's kind, and the pick of a
// link that hands the character to the stroke editor.
class MissingAnimationListView : public QObject {
    Q_OBJECT
public:
    MissingAnimationListView(platform::Window& window, ListKind kind);

    void load();
    void unload();
    void Command1_Click(); // "Create file"
    void Command2_Click(); // "Back"
    // The browser finished loading `address`.
    void Browser_NavigateComplete2(const QUrl& address);

    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QWidget* client;
    QPushButton* Command2;
    QTextBrowser* Browser;
    QPushButton* Command1;
    QLabel* Image15;
    // NOLINTEND(readability-identifier-naming)

private:
    QString listTable() const;
    QString folder() const;
    void tell(const QString& text);

    platform::Window& m_window;
    ListKind m_kind;
    CharacterService m_service;
};

} // namespace authoring
