#pragma once

#include "chat/client/TestClient.h"
#include "platform/ui/Window.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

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

    void onLoad() override;

    // "Create".
    void Command1_Click();

    // Controls, named as the window's design names them.
    QLineEdit* Text5;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QLineEdit* Text4;
    QPushButton* Command1;
    QLabel* Image15;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TestClient& m_test;
    Hooks m_hooks;
};

} // namespace chat::client
