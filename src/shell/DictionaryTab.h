#pragma once

#include <QWidget>

class QPushButton;

namespace shell {

// The "Dictionary" tab. The frame holds the toggle buttons whose faces follow
// the settings; the searches fill the rest of the tab.
class DictionaryTab : public QWidget {
    Q_OBJECT
public:
    explicit DictionaryTab(QWidget* parent = nullptr);

    QPushButton* Command14; // simplified or traditional characters
    QPushButton* Command21; // one result row or many
    QPushButton* Command8;  // exact or wildcard match
    QPushButton* Command20; // voice on or off

    void showSimplifiedFace(bool simplified);
    void showAllRowsFace(bool allRows);
    void showExactFace(bool exact);
    void showVoiceFace(bool voiceOn);
};

} // namespace shell
