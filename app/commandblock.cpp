/*
 * Hands a statement file from a second start to the running instance through a 2052-byte block
 * file. folder() picks the user's runtime folder and vets it; every path is built from it, so an
 * untrusted folder empties each path and every call below fails rather than touching it. setUp,
 * used by the first instance, replaces any leftover block with a cleared one of the user's own.
 * post writes a command and path; read and take read them back, and take also resets the command
 * to none. All of these hold the block's lock, and encode and the decode functions fix the byte
 * layout.
 */
#include "app/commandblock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>

#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("CommandBlock", text);
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Why what lies at the path may not be trusted, as the end of a sentence: a link, another
// user's, or, for the folder, open to others or no folder at all. Empty when it is the
// user's own, and for a file when nothing is there.
QString notOwnProblem(const QString& path, bool isFolder)
{
#ifdef Q_OS_UNIX
    struct stat info;
    // lstat does not follow links, so a link is judged as itself. A missing file is no problem
    // here, so a block not yet made passes; a missing folder is one.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return isFolder ? tr("the folder \"%1\" does not exist or cannot be read.").arg(shown(path))
                        : QString();
    if (S_ISLNK(info.st_mode))
        return tr("\"%1\" is a link, not a %2 of your own.")
            .arg(shown(path), isFolder ? tr("folder") : tr("file"));
    // Compared with the real user id of this process.
    if (info.st_uid != ::getuid())
        return tr("the %2 \"%1\" belongs to another user.")
            .arg(shown(path), isFolder ? tr("folder") : tr("file"));
    if (isFolder && !S_ISDIR(info.st_mode))
        return tr("\"%1\" is no folder.").arg(shown(path));
    // 077 masks the group and other bits: mode 0700 passes, 0755 leaves 055 and is refused.
    if (isFolder && (info.st_mode & 077) != 0)
        return tr("the folder \"%1\" is open to other users.").arg(shown(path));
#else
    // Elsewhere nothing is checked and every path counts as the user's own.
    Q_UNUSED(path);
    Q_UNUSED(isFolder);
#endif
    return QString();
}

QString inFolder(const char* name)
{
    const QString dir = CommandBlock::folder();
    // An empty folder gives an empty path, which every caller takes as no file.
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + QLatin1String(name);
}

// The block's lock, held while the block is read or written; a lock whose owner died is
// taken over, a live one is waited for a bounded time.
class BlockLock
{
public:
    BlockLock()
        : lock(CommandBlock::blockLockPath())
    {
        // No staleness by age, so a live owner is only waited for, up to lockWait.
        lock.setStaleLockTime(0);
        // An empty path, or a lock file that is a link or another user's, leaves held false; every
        // caller then gives up.
        held = !CommandBlock::blockLockPath().isEmpty()
               && notOwnProblem(CommandBlock::blockLockPath(), false).isEmpty()
               && lock.tryLock(CommandBlock::lockWait);
    }

    bool held = false;

private:
    QLockFile lock;
};

// Opens the block when it is the user's own file, for reading or for reading and writing.
bool openBlock(QFile& file, QIODevice::OpenMode mode)
{
    const QString path = CommandBlock::blockPath();
    if (path.isEmpty() || !notOwnProblem(path, false).isEmpty())
        return false;
    file.setFileName(path);
    // ExistingOnly keeps a missing block from being created here, and a block of any other size is
    // refused before it is read.
    return file.open(mode | QIODevice::ExistingOnly) && file.size() == CommandBlock::size;
}

bool readOrTake(qint32* command, QString* path, bool take)
{
    const BlockLock lock;
    if (!lock.held)
        return false;
    QFile file;
    if (!openBlock(file, take ? QIODevice::ReadWrite : QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(CommandBlock::size);
    if (bytes.size() != CommandBlock::size)
        return false;
    *command = CommandBlock::decodeCommand(bytes.constData());
    *path = CommandBlock::decodePath(bytes.constData());
    // Only the 4 command bytes are written back; the path stays. A block already at none is not
    // rewritten.
    if (take && *command != CommandBlock::None) {
        const qint32 none = CommandBlock::None;
        if (!file.seek(0) || file.write(reinterpret_cast<const char*>(&none), sizeof none) != sizeof none)
            return false;
    }
    return true;
}

} // namespace

QString CommandBlock::folder(QString* problem)
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QString found;
    if (dir.isEmpty())
        found = tr("there is no runtime folder of your own (XDG_RUNTIME_DIR).");
    else
        found = notOwnProblem(dir, true);
    if (problem)
        *problem = found;
    // cleanPath drops a trailing slash, so inFolder joins with exactly one.
    return found.isEmpty() ? QDir::cleanPath(dir) : QString();
}

QString CommandBlock::instanceLockPath()
{
    return inFolder("velmora-instance.lock");
}

QString CommandBlock::blockPath()
{
    return inFolder("velmora-command-block");
}

QString CommandBlock::blockLockPath()
{
    return inFolder("velmora-command-block.lock");
}

QString CommandBlock::startProblem()
{
    QString problem;
    if (!folder(&problem).isEmpty()) {
        // A missing file passes; the first file that is a link or another user's stops the loop.
        // When the folder failed, folder() already filled problem.
        for (const QString& path : {instanceLockPath(), blockPath(), blockLockPath()}) {
            problem = notOwnProblem(path, false);
            if (!problem.isEmpty())
                break;
        }
    }
    if (problem.isEmpty())
        return QString();
    // problem is the end of a sentence and fills %1.
    return tr("Velmora cannot start, because %1 Velmora keeps the files through which one start hands "
              "statements to another only where no other user can write, so that nobody else can keep it "
              "from starting or hand it files. Make it yours and closed to other users, or remove it, and "
              "start Velmora again.")
        .arg(problem);
}

bool CommandBlock::setUp(QString* reason)
{
    const BlockLock lock;
    QString problem;
    if (!lock.held)
        problem = tr("its lock cannot be had");
    QFile file(blockPath());
    if (problem.isEmpty()) {
        // Nothing found under the name is read: a left block's size and contents are not to
        // be trusted, and a file of anyone else's is never written through.
        QFile::remove(file.fileName());
        // NewOnly fails if anything appears at the name between the removal and the open, so it is
        // never written through. The zero bytes written make the command none and the path empty.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(QByteArray(size, '\0')) != size || !file.flush())
            problem = file.errorString();
    }
    if (!problem.isEmpty() && reason)
        *reason = problem;
    return problem.isEmpty();
}

QString CommandBlock::pathTooLongMessage(const QString& path)
{
    return tr("The statement file \"%1\" cannot be handed to the running Velmora, because its path is longer "
              "than the 1,023 characters a hand-over carries. Nothing was imported. Move the file to a "
              "folder "
              "with a shorter path, and open it again.")
        .arg(shown(path));
}

bool CommandBlock::post(qint32 command, const QString& path, QString* refusal)
{
    // 1023 units fit; 1024 would leave no zero unit to end the path, so it is refused.
    if (path.size() > maxPathLength) {
        if (refusal)
            *refusal = pathTooLongMessage(path);
        return false;
    }
    // Where a start may not go on, nothing is handed over either.
    if (!startProblem().isEmpty())
        return false;
    const BlockLock lock;
    if (!lock.held)
        return false;
    QFile file;
    if (!openBlock(file, QIODevice::ReadWrite))
        return false;
    QByteArray bytes(size, '\0');
    encode(bytes.data(), command, path);
    // The freshly opened file is at offset 0, so all 2052 bytes are replaced at once.
    return file.write(bytes) == size && file.flush();
}

bool CommandBlock::read(qint32* command, QString* path)
{
    return readOrTake(command, path, false);
}

bool CommandBlock::take(qint32* command, QString* path)
{
    return readOrTake(command, path, true);
}

void CommandBlock::encode(char* data, qint32 command, const QString& path)
{
    std::memcpy(data, &command, sizeof command);
    // The zeroed area ends the path: "a/b" fills bytes 4 to 9, and byte 10 onwards stay zero.
    std::memset(data + pathOffset, 0, size - pathOffset);
    const qsizetype units = qMin<qsizetype>(path.size(), maxPathLength);
    std::memcpy(data + pathOffset, path.utf16(), size_t(units) * sizeof(char16_t));
}

qint32 CommandBlock::decodeCommand(const char* data)
{
    qint32 command = 0;
    // memcpy reads the 4 bytes whatever their alignment, in the machine's byte order.
    std::memcpy(&command, data, sizeof command);
    return command;
}

QString CommandBlock::decodePath(const char* data)
{
    char16_t units[pathUnits];
    std::memcpy(units, data + pathOffset, sizeof units);
    int length = 0;
    // Stops at the first zero unit, or after all 1024 units when the area holds none.
    while (length < pathUnits && units[length] != 0)
        ++length;
    return QString::fromUtf16(units, length);
}
