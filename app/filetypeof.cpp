/*
 * Tells what kind of file stands at a path and why it cannot be read. fileTypeOf goes by the
 * name's last suffix, upper-cased. A VMQ file must also start with the data file's magic number,
 * read as four big-endian bytes. fileReadProblem turns the system's error on opening or reading
 * the path into words for the user.
 */
#include "app/filetypeof.h"

#include "model/velmoradata.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include "foundation/ovregularfile.h"
#include "import/statementkinds.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

int fileTypeOf(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return FileTypeMissing;
    // A folder, a FIFO or a device is no file of any kind, whatever its name says.
    if (!info.isFile())
        return FileTypeUnknown;

    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // With "a.b.vmq" the suffix is "VMQ". A name without a dot gets an empty suffix, which matches
    // no kind below.
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1).toUpper();

    if (suffix == QLatin1String("VMQ")) {
        QFile file;
        switch (ovOpenRegularFile(path, file)) {
        case OvRegularFile::Opened:
            break;
        case OvRegularFile::Unreadable:
            // A budget on a failing or unplugged disk, or one the user may not read, is no
            // file of an unknown kind: the user is told why it cannot be read.
            return FileTypeUnreadable;
        case OvRegularFile::NotRegular:
            return FileTypeUnknown;
        }
        // Fewer than four bytes means either a short file or a failed read. Only a device error
        // makes it unreadable; a short file fails the stream status and counts as unknown.
        if (file.peek(4).size() < 4 && file.error() != QFileDevice::NoError)
            return FileTypeUnreadable;
        QDataStream in(&file);
        in.setByteOrder(QDataStream::BigEndian);
        quint32 magic = 0;
        in >> magic;
        file.close();
        return in.status() == QDataStream::Ok && magic == VelmoraData::fileMagic ? FileTypeData
                                                                                 : FileTypeUnknown;
    }
    if (const StatementKind* kind = statementKindOfSuffix(suffix))
        return kind->command;
    if (suffix == QLatin1String("QZV"))
        return FileTypeQzv;
    return FileTypeUnknown;
}

QString fileReadProblem(const QString& path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO. Reading a few bytes brings out errors,
    // such as EIO on a failing disk, that opening alone may not.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        char first[4];
        if (::read(fd, first, sizeof first) < 0)
            error = errno;
        ::close(fd);
    }
    switch (error) {
    case 0:
        // Zero means opening and reading both worked, an empty file included.
        return QString();
    case EIO:
        return QCoreApplication::translate("FileType", "The disk reported an input/output error: it may be "
                                                       "failing or have been disconnected.");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("FileType", "You are not allowed to read it.");
    default:
        return QCoreApplication::translate("FileType", "The system reported: %1.")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}
