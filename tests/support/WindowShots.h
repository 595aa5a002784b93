#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

// Pictures a test keeps for a person to look at: in $VELMORA_SHOTS, or in the
// build folder's tests/screenshots.
namespace testsupport {

inline void savePicture(const QImage& picture, const char* name)
{
    const QString folder =
        qEnvironmentVariable("VELMORA_SHOTS", QStringLiteral(VELMORA_BUILD_TREE "/tests/screenshots"));
    QDir().mkpath(folder);
    picture.save(QDir(folder).filePath(QLatin1String(name)));
}

inline void saveShot(QWidget& window, const char* name)
{
    savePicture(window.grab().toImage(), name);
}

// The window's picture once `shows` holds of the window and its picture, so a
// picture is never kept before what it is for has come (a hover the X server
// reports, a page read in). After `timeoutMs` the last picture taken is given,
// for the test's own checks to report.
inline QImage shotWhen(QWidget& window, const std::function<bool(const QImage&)>& shows, int timeoutMs = 5000)
{
    QImage shot;
    const bool shown = QTest::qWaitFor(
        [&] {
            shot = window.grab().toImage();
            return shows(shot);
        },
        timeoutMs);
    Q_UNUSED(shown)
    return shot;
}

} // namespace testsupport
