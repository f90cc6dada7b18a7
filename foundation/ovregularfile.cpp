/*
 * Opens a path for reading or creates one for writing through a raw descriptor on Unix, so the
 * check or mode applies to the very handle then given to QFile; elsewhere plain QFile calls stand
 * in. It also copies one device into another in blocks.
 */
#include "foundation/ovregularfile.h"

#include "foundation/ovstepwatch.h"

#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

OvRegularFile ovOpenRegularFile(const QString& path, QFile& file)
{
    ovNoteStep(OvStep::FileRead, path);
#ifdef Q_OS_UNIX
    // O_NOCTTY keeps a terminal device at the path from becoming the process's controlling
    // terminal.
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
    // With AutoCloseHandle the QFile owns the descriptor once opened, so each earlier exit closes
    // it itself.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return OvRegularFile::Unreadable;
    }
    return OvRegularFile::Opened;
#else
    file.setFileName(path);
    // Here no regular-file check is made, so NotRegular is never returned.
    return file.open(QIODevice::ReadOnly) ? OvRegularFile::Opened : OvRegularFile::Unreadable;
#endif
}

bool ovCreateOwnerOnlyFile(const QString& path, QFile& file)
{
#ifdef Q_OS_UNIX
    // The mode is given to the call that makes the file: a mode set afterwards would leave a
    // moment in which anyone may open it and keep reading through that handle.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // O_EXCL proves this call made the file, so removing it touches nothing that was there before.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
        return false;
    }
    return true;
#else
    file.setFileName(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
}

OvCopyResult ovCopyAll(QIODevice& from, QIODevice& to)
{
    // 256 KiB, allocated anew on each call.
    std::vector<char> buffer(size_t(256) * 1024);
    for (;;) {
        const qint64 n = from.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            return OvCopyResult::ReadFailed;
        if (n == 0)
            return OvCopyResult::Done;
        // A short write counts as failed; the rest is not retried.
        if (to.write(buffer.data(), n) != n)
            return OvCopyResult::WriteFailed;
    }
}
