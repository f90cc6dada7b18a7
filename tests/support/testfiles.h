#ifndef TESTFILES_H
#define TESTFILES_H

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <sys/stat.h>

namespace testsupport {

// The bytes of a file; none when it cannot be read.
inline QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a file the test starts from, outside the program's own writers; a file that cannot
// be written ends the test program.
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
}

// The permission bits of a file or folder; none when it cannot be looked at.
inline mode_t modeOf(const QString& path)
{
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

// The folder of that name in the test's temporary folder, made when missing; a folder that
// cannot be made ends the test program.
inline QString subfolder(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    if (!QDir().mkpath(path))
        qFatal("cannot make a test folder");
    return path;
}

} // namespace testsupport

#endif // TESTFILES_H
