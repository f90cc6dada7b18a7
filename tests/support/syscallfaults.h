#ifndef SYSCALLFAULTS_H
#define SYSCALLFAULTS_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// System calls of the test's own process made to fail where the program's seams do not reach,
// or counted: a folder's sync, the sync or close of a file written in a chosen folder, and the reading of
// chosen files, a read-only disk, and a file system without modes. The header defines the program's fsync,
// fdatasync, open, access, read, close, fchmod and fchown, which take the C library's place for the whole program: include it in
// one source file of a test program only. While nothing is armed each call goes straight to
// the kernel.
namespace testsupport {

// How the reading of the chosen files fails.
enum class ReadFault {
    OpenFails,   // open for reading answers EIO
    ReadFails,   // open succeeds, every read answers EIO
    ShortContent // reads end, as at the end of the file, after a few bytes of a longer file
};

namespace syscallfaults {

inline std::atomic<int> folderSyncError{0};
inline std::atomic<int> folderSyncs{0};
// What every fchmod and fchown answers while a file system without modes is played; 0 for none.
inline std::atomic<int> modeError{0};

// The armed write fault: files written below the prefix fail their sync or their close.
inline std::atomic<int> writtenSyncError{0};
inline std::atomic<int> writtenCloseError{0};
inline QByteArray& writtenPrefix()
{
    static QByteArray prefix;
    return prefix;
}

// Whether the descriptor is a regular file open for writing below the armed prefix.
inline bool writtenBelowPrefix(int fd)
{
    struct stat s = {};
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode))
        return false;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
        return false;
    char target[4096];
    const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target,
                                 sizeof target - 1);
    return n > 0 && QByteArray(target, int(n)).startsWith(writtenPrefix());
}

// The errno the sync (or close) of such a descriptor fails with now, 0 when none.
inline int writtenFault(const std::atomic<int>& armed, int fd)
{
    const int error = armed.load();
    return error != 0 && writtenBelowPrefix(fd) ? error : 0;
}

// The armed read fault: the files it covers and the descriptors opened on them.
struct ReadFaultState
{
    std::atomic<bool> armed{false};
    std::mutex lock;
    QByteArray prefix;
    QByteArray suffix;
    ReadFault fault = ReadFault::OpenFails;
    std::set<int> descriptors;
    int opensSeen = 0;
    // How many more opens get the fault; -1 for every one.
    int opensLeft = -1;
};

inline ReadFaultState& readFault()
{
    static ReadFaultState state;
    return state;
}

// The folder played as a read-only disk; empty for none.
inline std::mutex readOnlyLock;
inline QByteArray& readOnlyPrefix()
{
    static QByteArray prefix;
    return prefix;
}

inline bool onReadOnlyDisk(const char* path)
{
    std::lock_guard<std::mutex> guard(readOnlyLock);
    const QByteArray& prefix = readOnlyPrefix();
    if (!path || prefix.isEmpty())
        return false;
    const QByteArray name(path);
    return name.startsWith(prefix) || name + '/' == prefix;
}

// The few bytes a file cut short still gives.
constexpr ssize_t shortContentBytes = 16;

inline bool coveredPath(const char* path, int flags)
{
    ReadFaultState& state = readFault();
    if (!path || (flags & O_ACCMODE) != O_RDONLY)
        return false;
    const QByteArray name(path);
    return name.startsWith(state.prefix) && name.endsWith(state.suffix);
}

// Opens as the kernel does; a covered file fails or is noted for its reads.
inline int openCovered(const char* path, int flags, mode_t mode)
{
    if (((flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT) != 0) && onReadOnlyDisk(path)) {
        errno = EROFS;
        return -1;
    }
    ReadFaultState& state = readFault();
    if (state.armed.load()) {
        std::lock_guard<std::mutex> guard(state.lock);
        if (coveredPath(path, flags) && state.opensLeft != 0) {
            ++state.opensSeen;
            if (state.opensLeft > 0)
                --state.opensLeft;
            if (state.fault == ReadFault::OpenFails) {
                errno = EIO;
                return -1;
            }
            const int fd = int(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
            if (fd >= 0)
                state.descriptors.insert(fd);
            return fd;
        }
    }
    return int(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

} // namespace syscallfaults

// Every fsync of a folder fails with errorNumber; 0 lets them through. A file's own sync and
// fdatasync are left alone.
inline void failFolderSyncs(int errorNumber)
{
    syscallfaults::folderSyncError.store(errorNumber);
}

// How many fsyncs of a folder the program has asked for so far, failed ones too.
inline int folderSyncCount()
{
    return syscallfaults::folderSyncs.load();
}

// While it lives, every regular file written in the folder (or below it) fails its fsync and
// fdatasync with syncError and its close with closeError (after closing it); 0 lets that
// step through. Files only read, and every other file, are left alone.
class FailedWrites
{
public:
    FailedWrites(const QString& folder, int syncError, int closeError)
    {
        syscallfaults::writtenPrefix() = QFile::encodeName(folder) + '/';
        syscallfaults::writtenSyncError.store(syncError);
        syscallfaults::writtenCloseError.store(closeError);
    }
    ~FailedWrites()
    {
        syscallfaults::writtenSyncError.store(0);
        syscallfaults::writtenCloseError.store(0);
    }
    FailedWrites(const FailedWrites&) = delete;
    FailedWrites& operator=(const FailedWrites&) = delete;
};

// While it lives, every file opened for reading whose path lies in folder and ends in suffix
// reads with the fault; files opened for writing, and every other file, read as they are.
// With opens given, only that many opens get the fault and later ones read as they are: a
// passing error of the disk.
class FailedReads
{
public:
    FailedReads(const QString& folder, const QString& suffix, ReadFault fault, int opens = -1)
    {
        syscallfaults::ReadFaultState& state = syscallfaults::readFault();
        std::lock_guard<std::mutex> guard(state.lock);
        state.prefix = QFile::encodeName(folder) + '/';
        state.suffix = QFile::encodeName(suffix);
        state.fault = fault;
        state.descriptors.clear();
        state.opensSeen = 0;
        state.opensLeft = opens;
        state.armed.store(true);
    }
    ~FailedReads()
    {
        syscallfaults::ReadFaultState& state = syscallfaults::readFault();
        std::lock_guard<std::mutex> guard(state.lock);
        state.armed.store(false);
        state.descriptors.clear();
    }
    FailedReads(const FailedReads&) = delete;
    FailedReads& operator=(const FailedReads&) = delete;

    // How many opens of such files were made to fail or taken over.
    int opensSeen() const
    {
        syscallfaults::ReadFaultState& state = syscallfaults::readFault();
        std::lock_guard<std::mutex> guard(state.lock);
        return state.opensSeen;
    }
};

// While it lives, the folder and everything below it is a read-only disk (a stick with its
// lock switch on): every open for writing and every look at whether a file there can be
// written answers EROFS. Reading is left as it is.
class ReadOnlyDisk
{
public:
    explicit ReadOnlyDisk(const QString& folder)
    {
        std::lock_guard<std::mutex> guard(syscallfaults::readOnlyLock);
        syscallfaults::readOnlyPrefix() = QFile::encodeName(folder) + '/';
    }
    ~ReadOnlyDisk()
    {
        std::lock_guard<std::mutex> guard(syscallfaults::readOnlyLock);
        syscallfaults::readOnlyPrefix().clear();
    }
    ReadOnlyDisk(const ReadOnlyDisk&) = delete;
    ReadOnlyDisk& operator=(const ReadOnlyDisk&) = delete;
};

// While it lives, every fchmod and fchown fails with errorNumber, as on a file system that has
// no modes or owners to set (FAT and exFAT through FUSE answer ENOSYS, the kernel's FAT EPERM).
class FailedModes
{
public:
    explicit FailedModes(int errorNumber) { syscallfaults::modeError.store(errorNumber); }
    ~FailedModes() { syscallfaults::modeError.store(0); }
    FailedModes(const FailedModes&) = delete;
    FailedModes& operator=(const FailedModes&) = delete;
};

} // namespace testsupport

extern "C" int fchmod(int fd, mode_t mode)
{
    if (const int error = testsupport::syscallfaults::modeError.load()) {
        errno = error;
        return -1;
    }
    return int(syscall(SYS_fchmod, fd, mode));
}

extern "C" int fchown(int fd, uid_t owner, gid_t group)
{
    if (const int error = testsupport::syscallfaults::modeError.load()) {
        errno = error;
        return -1;
    }
    return int(syscall(SYS_fchown, fd, owner, group));
}

extern "C" int fsync(int fd)
{
    using namespace testsupport::syscallfaults;
    if (const int written = writtenFault(writtenSyncError, fd)) {
        errno = written;
        return -1;
    }
    const int error = folderSyncError.load();
    struct stat s = {};
    if (::fstat(fd, &s) == 0 && S_ISDIR(s.st_mode)) {
        ++folderSyncs;
        if (error != 0) {
            errno = error;
            return -1;
        }
    }
    return int(syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    using namespace testsupport::syscallfaults;
    if (const int written = writtenFault(writtenSyncError, fd)) {
        errno = written;
        return -1;
    }
    return int(syscall(SYS_fdatasync, fd));
}

extern "C" int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list args;
        va_start(args, flags);
        mode = mode_t(va_arg(args, int));
        va_end(args);
    }
    return testsupport::syscallfaults::openCovered(path, flags, mode);
}

// The large-file name of the same call, as the C library gives it.
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));

extern "C" int access(const char* path, int mode)
{
    if ((mode & W_OK) != 0 && testsupport::syscallfaults::onReadOnlyDisk(path)) {
        errno = EROFS;
        return -1;
    }
    return int(syscall(SYS_faccessat, AT_FDCWD, path, mode));
}

extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    using namespace testsupport::syscallfaults;
    ReadFaultState& state = readFault();
    if (state.armed.load()) {
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.descriptors.count(fd) != 0) {
            if (state.fault == testsupport::ReadFault::ReadFails) {
                errno = EIO;
                return -1;
            }
            // Short content: what lies before the cut, then the end of the file.
            const off_t at = off_t(syscall(SYS_lseek, fd, off_t(0), SEEK_CUR));
            if (at < 0 || at >= shortContentBytes)
                return 0;
            count = std::min(count, size_t(shortContentBytes - at));
        }
    }
    return ssize_t(syscall(SYS_read, fd, buffer, count));
}

extern "C" int close(int fd)
{
    using namespace testsupport::syscallfaults;
    ReadFaultState& state = readFault();
    if (state.armed.load()) {
        std::lock_guard<std::mutex> guard(state.lock);
        state.descriptors.erase(fd);
    }
    const int written = writtenFault(writtenCloseError, fd);
    const int closed = int(syscall(SYS_close, fd));
    if (written != 0) {
        errno = written;
        return -1;
    }
    return closed;
}

#endif // SYSCALLFAULTS_H
