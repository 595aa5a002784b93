/*
 * Builds the Dictionary tab: a wrapped note and a frame of four same-sized toggle buttons, all
 * placed in twips. Each show…Face method sets one button's text from a setting, so the buttons
 * stay blank until those methods are called.
 */
#include "shell/DictionaryTab.h"

#include "platform/TwipsLayout.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace shell {

DictionaryTab::DictionaryTab(QWidget* parent) : QWidget(parent)
{
    auto* note = new QLabel(QStringLiteral("Search the dictionary by English, pinyin, radical or stroke count."), this);
    note->setWordWrap(true);
    platform::place(note, 240, 360, 9000, 600);

    auto* groupB = new QFrame(this);
    groupB->setObjectName(QStringLiteral("FrameB"));
    platform::place(groupB, 8160, 6915, 1455, 1300);
    // Every button is a child of the frame, so its left and top are measured from the frame's
    // corner, not the tab's.
    auto button = [groupB](const char* name, double left, double top, const QString& tip) {
        auto* b = new QPushButton(groupB);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        platform::place(b, left, top, 645, 495);
        return b;
    };
    Command14 = button("Command14", 120, 210, QStringLiteral("Simplified or traditional characters"));
    Command21 = button("Command21", 730, 210,
                       QStringLiteral("One result row or many. Voice function works only with one result line!"));
    Command8 = button("Command8", 110, 720, QStringLiteral("Togle between wildcard search and exact match"));
    // Only the match button gets this large bold font, which suits its single-character = and ~
    // faces.
    QFont black(QStringLiteral("Arial Black"));
    black.setPointSize(18);
    black.setBold(true);
    Command8->setFont(black);
    Command20 = button("Command20", 720, 720, QStringLiteral("Voice on or off"));
}

void DictionaryTab::showSimplifiedFace(bool simplified)
{
    Command14->setText(simplified ? QStringLiteral("简") : QStringLiteral("繁"));
}

void DictionaryTab::showAllRowsFace(bool allRows)
{
    Command21->setText(allRows ? QStringLiteral("≡") : QStringLiteral("—"));
}

void DictionaryTab::showExactFace(bool exact)
{
    Command8->setText(exact ? QStringLiteral("=") : QStringLiteral("~"));
}

void DictionaryTab::showVoiceFace(bool voiceOn)
{
    Command20->setText(voiceOn ? QStringLiteral("♪") : QStringLiteral("✕"));
}

} // namespace shell
