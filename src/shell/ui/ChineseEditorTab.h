#pragma once

#include <QWidget>
#include <functional>
#include <memory>

namespace input {
class CharacterIndex;
class PinyinBox;
} // namespace input

namespace shell {

// The "Chinese editor" tab: a document written with three boxes under it, the
// pinyin input method ("Chinese"), tone-marked pinyin ("Pinyin") and plain
// words ("English"), each adding to the end of the document.
class ChineseEditorTab : public QWidget {
    Q_OBJECT
public:
    ChineseEditorTab(input::CharacterIndex& index, QWidget* parent = nullptr);
    ~ChineseEditorTab() override;

    // What Ctrl+Space does once the traditional set is loaded: the window
    // goes out of sight (by default it is minimised).
    void setHideWindow(std::function<void()> hide);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controls;

    QString document() const;
    void setDocument(const QString& text);
    void dropLastCharacter();

    std::unique_ptr<Controls> m_ui;
    input::PinyinBox* m_pinyin = nullptr;
    std::function<void()> m_hide;
};

} // namespace shell
