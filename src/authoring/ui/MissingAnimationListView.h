#pragma once

#include "authoring/CharacterService.h"
#include "authoring/MissingAnimationList.h"

#include <QObject>
#include <QUrl>
#include <memory>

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
    ~MissingAnimationListView() override;

    void load();
    void unload();
    void Command1_Click(); // "Create file"
    void Command2_Click(); // "Back"
    // The browser finished loading `address`.
    void Browser_NavigateComplete2(const QUrl& address);

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;

    QString listTable() const;
    QString folder() const;
    void tell(const QString& text);

    platform::Window& m_window;
    ListKind m_kind;
    QWidget* m_client = nullptr; // below the menu bar, the page and its buttons
    CharacterService m_service;
};

} // namespace authoring
