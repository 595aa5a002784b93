#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;

namespace chat::common {

// A pinyin box with tone keys on a line edit: every typed character goes to
// the end of the box and adds its item to the compose buffer (the digits 1
// to 4 a tone mark), Backspace takes the last character and exactly the
// last whole item, so box and buffer stay in step. Keys that would edit the
// box some other way are swallowed. Enter goes to the window. A typed key
// changes nothing when `admits` refuses the buffer it would leave.
class ToneBox : public QObject {
    Q_OBJECT
public:
    // onEnter gets true when Shift alone was held.
    ToneBox(QLineEdit* box, QString* buffer, std::function<void(bool shift)> onEnter,
            std::function<bool(const QString& buffer)> admits);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box;
    QString* m_buffer;
    std::function<void(bool)> m_onEnter;
    std::function<bool(const QString&)> m_admits;
};

} // namespace chat::common
