#pragma once

#include "chat/client/TestClient.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>

namespace chat::client {

// The registration window "New Student": name, country and class go to the
// teacher, who registers the student under the nickname of the connection
// and answers with the new id. Opened by the chat window's "Create".
class FrmNewStudent : public platform::Window {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QString()> nickname; // the chat window's nickname box
        std::function<QString()> idText;   // its student id box
    };

    FrmNewStudent(platform::AppContext& context, TestClient& test, Hooks hooks, QWidget* parent = nullptr);
    ~FrmNewStudent() override;

    void onLoad() override;

    // "Create".
    void Command1_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Controls;

    std::unique_ptr<Controls> m_ui;
    TestClient& m_test;
    Hooks m_hooks;
};

} // namespace chat::client
