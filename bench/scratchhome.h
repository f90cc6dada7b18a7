#ifndef SCRATCHHOME_H
#define SCRATCHHOME_H

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// A benchmark's own home folder for as long as it runs: the document's settings store reads
// and writes the per-user settings, which a measurement must neither read nor change. Made
// before the application object, together with the offscreen platform for the programs that
// build windows without a display.
class ScratchHome
{
public:
    explicit ScratchHome(const char* program)
    {
        if (!home.isValid())
            qFatal("%s: no temporary folder for the settings store", program);
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

private:
    QTemporaryDir home;
};

#endif // SCRATCHHOME_H
