/*
 * Builds the look-up box and its 50 ms timer; setPolling starts and stops the timer.
 */
#include "shell/ui/AutoLookupTab.h"

#include "widgets/ColorApply.h"

#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace shell {

AutoLookupTab::AutoLookupTab(QWidget* parent) : QWidget(parent)
{
    TxtSoka = new QTextEdit(this);
    TxtSoka->setObjectName(QStringLiteral("TxtSoka"));
    // A rich text box: the colour sweep passes it over; showColors colours it.
    TxtSoka->setProperty("velmoraRichText", true);
    (new QVBoxLayout(this))->addWidget(TxtSoka);

    TmrSoka = new QTimer(this);
    TmrSoka->setObjectName(QStringLiteral("TmrSoka"));
    TmrSoka->setInterval(50);
}

void AutoLookupTab::startFresh()
{
    // A load resets to CRLF line breaks, an empty box and the "pyOnly" mode.
    LookupLineBreak = QStringLiteral("\r\n");
    TxtSoka->clear();
    LookupDisplayMode = QStringLiteral("pyOnly");
}

void AutoLookupTab::setPolling(bool on)
{
    if (on)
        TmrSoka->start();
    else
        TmrSoka->stop();
}

void AutoLookupTab::showColors(const std::optional<QColor>& back, const std::optional<QColor>& fore)
{
    // An absent colour leaves that side unchanged; setTextColor affects only text written after
    // it, not what the box already holds.
    if (back)
        widgets::setBackColor(TxtSoka, *back);
    if (fore)
        TxtSoka->setTextColor(*fore);
}

} // namespace shell
