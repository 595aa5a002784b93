/*
 * Shows and hides one notice line while a request waits for the busy service. A single QPointer
 * held in a function-local static refers to the QLabel, which is a child of the window that was
 * active when it was created. A nullopt deletes the label. A value creates the label if it is
 * missing, sets its text, and stretches it across the foot of its window. Because QPointer becomes
 * null when the label or its window is destroyed, the next show creates a new label.
 */
#include "exchange/ui/ServiceBusyNotice.h"

#include "platform/ui/PlainLabel.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace exchange {

namespace {

QPointer<QLabel>& line()
{
    static QPointer<QLabel> label;
    return label;
}

QWidget* waitingWindow()
{
    // If no window is active, the window of the focused widget is used; if neither exists, show
    // does nothing.
    if (QWidget* active = QApplication::activeWindow())
        return active;
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->window() : nullptr;
}

QLabel* makeLine(QWidget* window)
{
    auto* label = new platform::PlainLabel(window);
    label->setObjectName(QStringLiteral("serviceBusy"));
    label->setWordWrap(true);
    label->setMargin(6);
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setForegroundRole(QPalette::ToolTipText);
    return label;
}

} // namespace

void ServiceBusyNotice::show(const std::optional<webservice::ServiceBusy>& busy)
{
    QPointer<QLabel>& label = line();
    if (!busy) {
        // Deleting a null pointer does nothing, so a nullopt with no label shown is harmless, and
        // deleting the label sets the QPointer back to null.
        delete label.data();
        return;
    }
    if (!label) {
        QWidget* window = waitingWindow();
        if (!window)
            return;
        label = makeLine(window);
    }
    label->setText(busy->text());
    // Across the window's foot, over whatever lies there: the window takes
    // no input while it waits.
    const QWidget* window = label->parentWidget();
    // The height is measured for the full window width, so wrapped text fits. For example, a
    // 400×300 window with a 40-pixel line puts the label at (0, 260, 400, 40).
    const int height = label->heightForWidth(window->width());
    label->setGeometry(0, window->height() - height, window->width(), height);
    label->raise();
    label->show();
}

} // namespace exchange
