#include "foundation/ovregularfile.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

OvRegularFile ovOpenRegularFile(const QString& path, QFile& file)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return OvRegularFile::Unreadable;
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        ::close(fd);
        return OvRegularFile::Unreadable;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return OvRegularFile::NotRegular;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return OvRegularFile::Unreadable;
    }
    return OvRegularFile::Opened;
#else
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly) ? OvRegularFile::Opened : OvRegularFile::Unreadable;
#endif
}
