#include "foundation/ovsafefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct InjectedFailure
{
    OvWriteStep step = OvWriteStep::Open;
    int errorNumber = 0;
};

InjectedFailure& injected()
{
    static InjectedFailure failure;
    return failure;
}

// The errno a step is to fail with, or 0 when it is to run.
int injectedAt(OvWriteStep step)
{
    const InjectedFailure& failure = injected();
    return failure.errorNumber != 0 && failure.step == step ? failure.errorNumber : 0;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("OvSafeFile", text);
}

QString reasonOf(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return tr("The disk is full.");
    case EDQUOT:
        return tr("Your disk quota is used up.");
    case EACCES:
    case EPERM:
        return tr("You may not write in that folder.");
    case EROFS:
        return tr("The disk is read-only.");
    case ENOENT:
    case ENOTDIR:
        return tr("The folder does not exist.");
    case ENAMETOOLONG:
        return tr("The file name is too long.");
    case EIO:
        return tr("The disk reported an error.");
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber)) + QLatin1Char('.');
    }
}

} // namespace

// The temporary file's own descriptor, unbuffered, so each failed write is seen where it happens.
class OvSafeFile::Device : public QIODevice
{
public:
    explicit Device(int fd)
        : fd(fd)
    {}
    ~Device() override { closeDescriptor(); }

    int closeDescriptor()
    {
        if (fd < 0)
            return 0;
        const int result = ::close(fd);
        fd = -1;
        return result;
    }

    int fd = -1;
    int writeError = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (const int injectedError = injectedAt(OvWriteStep::Write)) {
            writeError = injectedError;
            return -1;
        }
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                writeError = n < 0 ? errno : EIO;
                return -1;
            }
            done += n;
        }
        return done;
    }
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

bool OvSafeFile::fail(int error)
{
    errorNumber = error;
    cancel();
    return false;
}

bool OvSafeFile::open()
{
    cancel();
    errorNumber = 0;
    const QFileInfo info(targetPath);
    QByteArray name = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName().left(200)
                                        + QStringLiteral(".XXXXXX"));
    if (const int injectedError = injectedAt(OvWriteStep::Open))
        return fail(injectedError);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    tempPath = QFile::decodeName(name);
    if (!ownerOnly) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    file = std::make_unique<Device>(fd);
    file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

QIODevice& OvSafeFile::device()
{
    return *file;
}

QString OvSafeFile::temporaryPath() const
{
    return tempPath;
}

bool OvSafeFile::commit()
{
    if (!file)
        return fail(errorNumber ? errorNumber : EBADF);
    if (file->writeError)
        return fail(file->writeError);
    int error = injectedAt(OvWriteStep::Sync);
    if (!error && ::fdatasync(file->fd) != 0)
        error = errno;
    if (error)
        return fail(error);
    error = injectedAt(OvWriteStep::Close);
    if (file->closeDescriptor() != 0 && !error)
        error = errno;
    if (error)
        return fail(error);
    error = injectedAt(OvWriteStep::Rename);
    if (!error
        && ::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(targetPath).constData()) != 0)
        error = errno;
    if (error)
        return fail(error);
    tempPath.clear();
    file.reset();
    // The new file is in place: a folder that cannot be synced is no failed write.
    const int dir = ::open(QFile::encodeName(QFileInfo(targetPath).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void OvSafeFile::cancel()
{
    file.reset();
    if (!tempPath.isEmpty())
        ::unlink(QFile::encodeName(tempPath).constData());
    tempPath.clear();
}

QString OvSafeFile::errorReason() const
{
    return errorNumber ? reasonOf(errorNumber) : QString();
}

QString OvSafeFile::target() const
{
    return targetPath;
}

bool ovWriteFileSafely(const QString& target, const QByteArray& bytes, QString* reason)
{
    OvSafeFile file(target);
    // A failed write is kept by the device and reported by commit(), which then cancels.
    if (file.open()) {
        file.device().write(bytes);
        if (file.commit())
            return true;
    }
    if (reason)
        *reason = file.errorReason();
    return false;
}

void ovFailSafeWritesAt(OvWriteStep step, int errorNumber)
{
    injected() = InjectedFailure{step, errorNumber};
}
