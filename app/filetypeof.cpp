#include "app/filetypeof.h"

#include "model/velmoradata.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Opens a regular file for reading without ever waiting: a FIFO swapped in after the look
// at the path would otherwise wait for a writer for ever.
bool openRegularFile(const QString& path, QFile& file)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
#endif
}

} // namespace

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
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1).toUpper();

    if (suffix == QLatin1String("VMQ")) {
        QFile file;
        if (!openRegularFile(path, file))
            return FileTypeUnknown;
        QDataStream in(&file);
        in.setByteOrder(QDataStream::BigEndian);
        quint32 magic = 0;
        in >> magic;
        file.close();
        return in.status() == QDataStream::Ok && magic == VelmoraData::fileMagic ? FileTypeData
                                                                                 : FileTypeUnknown;
    }
    if (suffix == QLatin1String("QIF"))
        return FileTypeQif;
    if (suffix == QLatin1String("OFX") || suffix == QLatin1String("QFX"))
        return FileTypeOfx;
    if (suffix == QLatin1String("CSV"))
        return FileTypeCsv;
    if (suffix == QLatin1String("QZV"))
        return FileTypeQzv;
    return FileTypeUnknown;
}
