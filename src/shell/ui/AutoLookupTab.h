#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QTextEdit;
class QTimer;

namespace shell {

// The "Auto Lookup" tab: the box that shows what the clipboard's text was
// found as, and the clipboard poll that feeds it (50 ms, off at start).
class AutoLookupTab : public QWidget {
    Q_OBJECT
public:
    explicit AutoLookupTab(QWidget* parent = nullptr);

    // The state a window load starts the look-ups from.
    void startFresh();
    void setPolling(bool on);
    // The colour pair, where the window's colours reach the box: its
    // background, and the colour of what is written into it next.
    void showColors(const std::optional<QColor>& back, const std::optional<QColor>& fore);

    QTextEdit* TxtSoka;
    QTimer* TmrSoka;

    QString LookupLineBreak;
    QString LookupDisplayMode;
};

} // namespace shell
