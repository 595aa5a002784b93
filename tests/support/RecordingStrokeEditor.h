#pragma once

#include "windows/StrokeEditorWindow.h"

#include <QList>

// A stroke editor for tests of the windows that hand it a character: records
// every character it is given.
namespace testsupport {

class RecordingStrokeEditor : public windows::StrokeEditorWindow {
    Q_OBJECT
public:
    using windows::StrokeEditorWindow::StrokeEditorWindow;
    void takeCharacter(const windows::HandedCharacter& character) override { taken.append(character); }

    QList<windows::HandedCharacter> taken;
};

} // namespace testsupport
