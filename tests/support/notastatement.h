#ifndef NOTASTATEMENT_H
#define NOTASTATEMENT_H

#include <QFile>
#include <QFileInfo>
#include <QString>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace testsupport {

// What a path named like a statement may lead to instead of a file: a named pipe that no
// one writes to, which a plain open waits on for ever, and a link to a device that never
// ends.
enum class NotAStatement { Pipe, LinkToEndlessDevice };

// Puts one of them at the path. The empty text when it is there; otherwise why this
// system cannot have it, for the test to skip with.
inline QString placeNotAStatement(NotAStatement what, const QString& path)
{
    if (what == NotAStatement::Pipe) {
#ifdef Q_OS_UNIX
        return mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? QString()
                                                                      : QStringLiteral("mkfifo failed");
#else
        return QStringLiteral("no named pipes in the file system here");
#endif
    }
    const QString device = QStringLiteral("/dev/zero");
    if (!QFileInfo::exists(device))
        return QStringLiteral("no /dev/zero here");
    return QFile::link(device, path) ? QString() : QStringLiteral("no links in the file system here");
}

} // namespace testsupport

// Places it, or skips the test when the system cannot have it.
#define PLACE_NOT_A_STATEMENT(what, path)                                                                    \
    do {                                                                                                     \
        const QString unavailable = testsupport::placeNotAStatement(what, path);                             \
        if (!unavailable.isEmpty())                                                                          \
            QSKIP(qPrintable(unavailable));                                                                  \
    } while (false)

#endif // NOTASTATEMENT_H
