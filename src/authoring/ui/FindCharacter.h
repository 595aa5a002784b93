#pragma once

#include "authoring/CharacterService.h"
#include "windows/CharacterFinderWindow.h"

#include <memory>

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
    ~FindCharacter() override;

    void onLoad() override;
    void clearInput() override;
    void Option2_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controls;
    std::unique_ptr<Controls> m_ui;

    void makeInput();
    bool offer(int row);

    CharacterService m_service;
    input::PinyinBox* m_input = nullptr;
};

} // namespace authoring
