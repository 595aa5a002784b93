#pragma once

#include <QLineEdit>
#include <optional>

namespace dictionary {

// A search box of the "Dictionary" tab: an apostrophe cannot be typed, Enter
// runs its search, and in the English and pinyin boxes a press of a mouse
// button selects the whole text.
class SearchBox : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    bool selectsAllOnPress = true;
    // Why the box gained the focus last, told once.
    std::optional<Qt::FocusReason> takeFocusReason();

signals:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    std::optional<Qt::FocusReason> m_reason;
};

} // namespace dictionary
