#pragma once

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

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

} // namespace testsupport
