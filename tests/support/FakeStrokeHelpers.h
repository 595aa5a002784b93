#pragma once

#include "windows/CharacterCaptureWindow.h"
#include "windows/CharacterFinderWindow.h"
#include "windows/StudyListAnimationsWindow.h"
#include "windows/TraditionalAnimationsWindow.h"

#include "platform/ui/AppContext.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>

// Stand-ins for the windows that bring the stroke editor its characters:
// a capture that draws the character into "inkorg/0.bmp" and records what it
// was asked, and picker windows that only show.
namespace testsupport {

class FakeCaptureWindow : public windows::CharacterCaptureWindow {
public:
    explicit FakeCaptureWindow(platform::AppContext& context) : windows::CharacterCaptureWindow(context) {}

    bool captureCharacter(const QString& text) override
    {
        captured().append(text);
        const QDir folder(context().folder.path());
        if (!folder.mkpath(QStringLiteral("inkorg")))
            return false;
        QImage picture(466, 466, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(380);
        painter.setFont(font);
        painter.setPen(QColor(160, 160, 160));
        painter.drawText(picture.rect(), Qt::AlignCenter, text.trimmed());
        painter.end();
        return picture.save(folder.filePath(QStringLiteral("inkorg/0.bmp")), "BMP");
    }

    // Every text asked for, in this process.
    static QStringList& captured()
    {
        static QStringList texts;
        return texts;
    }
};

template <class Interface>
class ShownOnlyWindow : public Interface {
public:
    explicit ShownOnlyWindow(platform::AppContext& context) : Interface(context) {}
};

using FakeFinderWindow = ShownOnlyWindow<windows::CharacterFinderWindow>;
using FakeStudyListWindow = ShownOnlyWindow<windows::StudyListAnimationsWindow>;
using FakeTraditionalWindow = ShownOnlyWindow<windows::TraditionalAnimationsWindow>;

} // namespace testsupport
