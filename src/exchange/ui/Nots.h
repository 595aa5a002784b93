#pragma once

#include "windows/MissingWordsWindow.h"

#include <memory>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace webservice {
class SOAPSender;
}

namespace exchange {

// The missing-words window (Nots): the words the dictionary searches did not
// find, sent to the service, and the new words contributors added there,
// brought into the word dictionary.
class Nots : public windows::MissingWordsWindow {
    Q_OBJECT
public:
    explicit Nots(platform::AppContext& context);
    ~Nots() override;

    void onLoad() override;
    void Adda(const QString& word) override;
    int FyllLista() override;

    void Command1_Click(); // "Send"
    void Command3_Click(); // "Erase"
    void Command4_Click(); // "Connect to server"
    void Command2_Click(); // "Download"

    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QGroupBox* Frame1;
    QListWidget* List1;
    QLabel* Label1;
    QPushButton* Command3;
    QLabel* Label2;
    QPushButton* Command1;
    QGroupBox* Frame4;
    QListWidget* list2;
    QLabel* Label4;
    QPushButton* Command2;
    QLabel* Label3;
    QPushButton* Command4;
    // NOLINTEND(readability-identifier-naming)

private:
    void showCount();

    std::unique_ptr<webservice::SOAPSender> m_sender;
};

} // namespace exchange
