#pragma once

#include "authoring/CharacterService.h"
#include "windows/CharacterFinderWindow.h"

#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace input {
class PinyinBox;
}

namespace authoring {

// The character finder (FindCharacter): the contributor types pinyin and
// chooses a candidate; a character nobody has animated yet goes to the
// stroke editor, and the finder closes.
class FindCharacter : public windows::CharacterFinderWindow {
    Q_OBJECT
public:
    explicit FindCharacter(platform::AppContext& context);

    void onLoad() override;
    void clearInput() override;
    void Option2_Click();

    // NOLINTBEGIN(readability-identifier-naming): the controls keep their design names
    QLabel* Label2;
    QPlainTextEdit* TextBox3;
    QLineEdit* TextBox2;
    std::array<QRadioButton*, 2> Option2;
    QLabel* Image15;
    // NOLINTEND(readability-identifier-naming)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeInput();
    bool offer(int row);

    CharacterService m_service;
    input::PinyinBox* m_input = nullptr;
};

} // namespace authoring
