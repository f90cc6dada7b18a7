#include "foundation/ovsafefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

OvWriteStep failingStep = OvWriteStep::Open;
int failingErrno = 0;

// The errno a test asked for at this step, or 0.
int injected(OvWriteStep step)
{
    return failingErrno != 0 && failingStep == step ? failingErrno : 0;
}

} // namespace

void ovFailSafeWritesAt(OvWriteStep step, int errorNumber)
{
    failingStep = step;
    failingErrno = errorNumber;
}

// The temporary file as a device, each write checked.
class OvSafeFile::Device : public QIODevice
{
public:
    explicit Device(int fd)
        : fd(fd)
    {}
    int lastError = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (const int e = injected(OvWriteStep::Write)) {
            lastError = e;
            return -1;
        }
        qint64 done = 0;
        while (done < length) {
            const ssize_t n = ::write(fd, data + done, size_t(length - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                lastError = n < 0 ? errno : ENOSPC;
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    int fd;
};

OvSafeFile::OvSafeFile(const QString& target)
    : targetPath(target)
{}

OvSafeFile::~OvSafeFile()
{
    cancel();
}

void OvSafeFile::setOwnerOnly(bool only)
{
    ownerOnly = only;
}

bool OvSafeFile::fail(int errorNumber)
{
    error = errorNumber;
    cancel();
    return false;
}

bool OvSafeFile::open()
{
    cancel();
    error = 0;
    const QFileInfo info(targetPath);
    QByteArray pattern = QFile::encodeName(info.absolutePath() + QStringLiteral("/.")
                                           + info.fileName().left(32) + QStringLiteral(".XXXXXX"));
    if (const int e = injected(OvWriteStep::Open))
        return fail(e);
    fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return fail(errno);
    tempPath = QFile::decodeName(pattern);
    if (!ownerOnly) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    out = std::make_unique<Device>(fd);
    out->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

QIODevice& OvSafeFile::device()
{
    return *out;
}

QString OvSafeFile::temporaryPath() const
{
    return tempPath;
}

bool OvSafeFile::commit()
{
    if (fd < 0 || !out)
        return fail(error != 0 ? error : EBADF);
    if (out->lastError != 0)
        return fail(out->lastError);
    int e = injected(OvWriteStep::Sync);
    if (e == 0 && ::fdatasync(fd) != 0 && errno != EINVAL)
        e = errno;
    if (e != 0)
        return fail(e);
    e = injected(OvWriteStep::Close);
    const int closed = ::close(fd);
    fd = -1;
    if (e == 0 && closed != 0)
        e = errno;
    if (e != 0)
        return fail(e);
    e = injected(OvWriteStep::Rename);
    if (e == 0
        && ::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(targetPath).constData()) != 0)
        e = errno;
    if (e != 0)
        return fail(e);
    tempPath.clear();
    out.reset();
    const int folder =
        ::open(QFile::encodeName(QFileInfo(targetPath).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void OvSafeFile::cancel()
{
    out.reset();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    if (!tempPath.isEmpty())
        ::unlink(QFile::encodeName(tempPath).constData());
    tempPath.clear();
}

QString OvSafeFile::errorReason() const
{
    switch (error) {
    case 0:
        return QString();
    case ENOSPC:
        return QCoreApplication::translate("OvSafeFile", "The disk is full.");
    case EDQUOT:
        return QCoreApplication::translate("OvSafeFile", "Your disk quota is used up.");
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("OvSafeFile", "You may not write in that folder.");
    case EROFS:
        return QCoreApplication::translate("OvSafeFile", "The disk is read-only.");
    case EIO:
        return QCoreApplication::translate("OvSafeFile", "The disk could not be written.");
    default:
        return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
    }
}

QString OvSafeFile::target() const
{
    return targetPath;
}

bool ovWriteFileSafely(const QString& target, const QByteArray& bytes, QString* reason)
{
    OvSafeFile file(target);
    bool done = file.open();
    if (done) {
        // A failed write is kept by the device and named by the commit.
        file.device().write(bytes);
        done = file.commit();
    }
    if (!done) {
        if (reason)
            *reason = file.errorReason();
        file.cancel();
    }
    return done;
}
