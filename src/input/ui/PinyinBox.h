#pragma once

#include "input/PinyinInputMethod.h"

#include <QObject>
#include <memory>

class QLabel;
class QLineEdit;

namespace input {

// Drives a line edit and its candidate label with a PinyinInputMethod. The
// window gives the target and what Enter, Ctrl+Space and the code buffer do.
class PinyinBox : public QObject {
    Q_OBJECT
public:
    PinyinBox(QLineEdit* box, QLabel* line, PinyinBoxPolicy policy, PinyinInputMethod::Io io, CharacterIndex& index);

    PinyinInputMethod& engine() { return *m_engine; }

    // The Io of a box whose chosen characters go to a line edit and whose
    // code items go to a buffer; the window adds what Enter and Ctrl+Space do.
    static PinyinInputMethod::Io lineTarget(QLineEdit* target, QString* codeBuffer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box;
    std::unique_ptr<PinyinInputMethod> m_engine;
};

} // namespace input
