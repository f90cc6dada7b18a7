#ifndef OFFSCREENSCREEN_H
#define OFFSCREENSCREEN_H

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

// Gives the offscreen platform one screen of the given size, at 96 dots per inch unless
// another is given (144 is a desktop of large fonts), described in a file under folder;
// call it before the application object is made. False when the description cannot be
// written.
inline bool useOffscreenScreen(const QString& folder, int width, int height, int dpi = 96)
{
    const QString screenFile = folder + QStringLiteral("/screen.json");
    QFile file(screenFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1,
                                 "height": %2, "logicalDpi": %3, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(width)
                   .arg(height)
                   .arg(dpi)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(screenFile));
    return true;
}

} // namespace testsupport

#endif // OFFSCREENSCREEN_H
