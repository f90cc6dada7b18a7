#include "foundation/ovsafefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <vector>
#include <cstring>

#include <cstdlib>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The failure the test seam asks for: the step and its errno, 0 for none.
OvWriteStep gFailStep = OvWriteStep::Open;
int gFailError = 0;
// The steps left before the seam ends the process; 0 when it is off.
int gStepsToEnd = 0;
// The folder the test seam takes as one on FAT; empty for none.
QString& folderAsFat()
{
    static QString folder;
    return folder;
}

// The characters FAT and exFAT refuse in a name, beside the control characters.
bool refusedOnFat(QChar c)
{
    return c.unicode() < 0x20 || QStringView(u":?*\"<>|\\").contains(c);
}

// The failures of the writer that no errno names: what stands at the target is not the
// user's own file.
constexpr int linkInPlace = -1;
constexpr int fileOfOtherUser = -2;
// A name the user chose leads through a link of another user, or through one that leads to no
// file: what it would write is not where the user meant.
constexpr int linkOfOtherUser = -3;
constexpr int linkToNothing = -4;

// Whether the seam fails this step now; errno is then set as a failing call would set it.
bool injected(OvWriteStep step)
{
    ovWriteStepReached();
    if (gFailError == 0 || gFailStep != step)
        return false;
    errno = gFailError;
    return true;
}

QString translated(const char* text)
{
    return QCoreApplication::translate("OvSafeFile", text);
}

// The file a write to the path lands in: a link of the user's own is followed to its end, so
// that the link stays and the file it names gets the new contents. A link another user made,
// or one that names no file, is not followed: the error says which (0 when none).
int finalPathOf(const QString& target, QString* finalPath)
{
    QString at = target;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat status = {};
        if (::lstat(QFile::encodeName(at).constData(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            *finalPath = at;
            return 0;
        }
        if (status.st_uid != ::geteuid())
            return linkOfOtherUser;
        struct stat end = {};
        if (::stat(QFile::encodeName(at).constData(), &end) != 0)
            return errno == ELOOP ? ELOOP : linkToNothing;
        at = QFileInfo(at).symLinkTarget();
    }
    return ELOOP;
}

// A name beside the target that stays short, whatever the target's own length: a name near
// the file system's limit must still be savable.
QString temporaryNameIn(const QString& folder)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = folder + QLatin1String("/.velmora-");
    for (int i = 0; i < 8; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return name + QLatin1String(".part");
}

// Whether the user is a member of the group: its own primary group, or one that names it.
bool isMemberOf(uid_t user, gid_t group)
{
    struct passwd entry = {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    if (found->pw_gid == group)
        return true;
    const QByteArray name(found->pw_name);
    struct group groupEntry = {};
    struct group* groupFound = nullptr;
    std::vector<char> groupBuffer(65536);
    if (::getgrgid_r(group, &groupEntry, groupBuffer.data(), groupBuffer.size(), &groupFound) != 0
        || !groupFound)
        return false;
    for (char** member = groupFound->gr_mem; member && *member; ++member)
        if (name == *member)
            return true;
    return false;
}

// A link, or a file of another user, at the path: what a writer must not write through or
// over in a folder others may write to. A file of the folder's owner is no one else's
// plant: that owner may replace anything there anyway. With a file that the folder's files
// are kept for (a budget and its backups), a file of a member of that file's group is the
// household's own: two people who share a budget share its backups.
int foreignKindAt(const QString& path, const QString& sharedWith = QString())
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    if (S_ISLNK(status.st_mode))
        return linkInPlace;
    if (status.st_uid == ::geteuid())
        return 0;
    struct stat folder = {};
    const bool folderOwner =
        ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0
        && folder.st_uid == status.st_uid;
    if (folderOwner)
        return 0;
    struct stat shared = {};
    const bool household = S_ISREG(status.st_mode) && !sharedWith.isEmpty()
                           && ::stat(QFile::encodeName(sharedWith).constData(), &shared) == 0
                           && isMemberOf(status.st_uid, shared.st_gid);
    return household ? 0 : fileOfOtherUser;
}

// A file system without modes (FAT, exFAT, many FUSE mounts) refuses to set one; the file is
// as usable as any other there.
bool hasNoModes(int error)
{
    return error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
}

// Gives the new file the owner and group of the file it stands for, where the user may: a
// budget in a folder two people share stays theirs to share. A user who is not in the group
// keeps their own, as the system allows nothing else.
void takeOwnershipOf(int fd, const struct stat& model)
{
    if (model.st_uid == ::geteuid() && model.st_gid == ::getegid())
        return;
    if (::fchown(fd, model.st_uid, model.st_gid) != 0 && model.st_gid != ::getegid())
        (void)!::fchown(fd, uid_t(-1), model.st_gid);
}

} // namespace

// What is written goes to the temporary file's descriptor through a buffer of its own, so
// that every system call is checked and its errno kept for the reason.
class OvSafeFile::Private : public QIODevice
{
public:
    explicit Private(const QString& target)
        : target(target)
    {}

    ~Private() override { discard(); }

    bool create();
    bool copyInSystem(QFileDevice& source);
    bool finish();
    void discard();
    bool fail(int error)
    {
        if (failure == 0)
            failure = error == 0 ? EIO : error;
        discard();
        return false;
    }

    QString target;
    QString finalPath;
    QString temporary;
    QString modelPath;
    int fd = -1;
    bool ownerOnly = false;
    bool noFollow = false;
    bool runOnly = false;
    bool committed = false;
    int failure = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (fd < 0 || failure != 0)
            return -1;
        pending.append(data, qsizetype(size));
        if (pending.size() >= flushBytes && !writePending())
            return -1;
        return size;
    }

private:
    static constexpr qsizetype flushBytes = 1 << 20;

    bool writePending();
    bool syncFile();

    QByteArray pending;
};

bool OvSafeFile::Private::writePending()
{
    const char* data = pending.constData();
    qsizetype left = pending.size();
    while (left > 0) {
        const ssize_t n = injected(OvWriteStep::Write) ? -1 : ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failure = n < 0 ? errno : ENOSPC;
            return false;
        }
        data += n;
        left -= qsizetype(n);
    }
    pending.clear();
    return true;
}

bool OvSafeFile::Private::syncFile()
{
    int result = 0;
    do {
        result = injected(OvWriteStep::Sync) ? -1 : ::fdatasync(fd);
    } while (result != 0 && errno == EINTR);
    // A file system that has nothing to sync (EINVAL) keeps what it was given.
    if (result != 0 && errno != EINVAL) {
        failure = errno;
        return false;
    }
    // A printer may have written a file of its own under the temporary name: that one is
    // what goes in place, so that one is synced too.
    struct stat own = {};
    struct stat named = {};
    if (::fstat(fd, &own) == 0 && ::stat(QFile::encodeName(temporary).constData(), &named) == 0
        && (own.st_ino != named.st_ino || own.st_dev != named.st_dev)) {
        const int other = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_CLOEXEC);
        if (other < 0) {
            failure = errno;
            return false;
        }
        const bool synced = ::fdatasync(other) == 0 || errno == EINVAL;
        const int error = errno;
        ::close(other);
        if (!synced) {
            failure = error;
            return false;
        }
    }
    return true;
}

// Copies the rest of the source by copy_file_range, or by sendfile where the two files' systems
// cannot copy between them, leaving the source at the point reached. False where neither
// copies, or where one stopped early: the caller goes on from that point in blocks, which
// tells a failed read from a failed write.
bool OvSafeFile::Private::copyInSystem(QFileDevice& source)
{
    // Bytes already written go first; a failure the seam injects is met on the careful path.
    if (fd < 0 || failure != 0 || !writePending() || (gFailError != 0 && gFailStep == OvWriteStep::Write))
        return false;
    struct stat status = {};
    if (::fstat(source.handle(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const off_t start = off_t(source.pos());
    off_t offset = start;
    const auto copyWith = [&](auto copy) {
        for (;;) {
            const ssize_t n = copy();
            if (n > 0)
                continue;
            if (n < 0 && errno == EINTR)
                continue;
            // The end, when it is where the file's size says it is.
            return n == 0 && offset >= status.st_size;
        }
    };
    constexpr size_t block = size_t(1) << 30;
    bool done = copyWith([&] { return ::copy_file_range(source.handle(), &offset, fd, nullptr, block, 0); });
    if (!done && offset == start)
        done = copyWith([&] { return ::sendfile(fd, source.handle(), &offset, block); });
    source.seek(qint64(offset));
    return done;
}

bool OvSafeFile::Private::create()
{
    failure = 0;
    if (target.isEmpty())
        return fail(ENOENT);
    if (noFollow) {
        // The name itself is replaced, whatever stands there: a rename never follows a link.
        if (const int foreign = foreignKindAt(target, modelPath))
            return fail(foreign);
        finalPath = target;
    } else if (const int refused = finalPathOf(target, &finalPath)) {
        return fail(refused);
    }
    const QByteArray finalName = QFile::encodeName(finalPath);
    struct stat existing = {};
    const bool exists = ::stat(finalName.constData(), &existing) == 0;
    struct stat model = existing;
    const bool modelled =
        exists || (!modelPath.isEmpty() && ::stat(QFile::encodeName(modelPath).constData(), &model) == 0);
    if (exists && S_ISDIR(existing.st_mode))
        return fail(EISDIR);
    // A write-protected file is the user's word that it must not change, though its folder
    // would let a new file take its name.
    if (exists && ::access(finalName.constData(), W_OK) != 0)
        return fail(errno);

    const QString folder = QFileInfo(finalPath).absolutePath();
    // The mode the file will have: the old file's, or what the umask leaves of a new file's.
    const mode_t mode = ownerOnly || modelled ? mode_t(S_IRUSR | S_IWUSR) : mode_t(0666);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryNameIn(folder);
        if (injected(OvWriteStep::Open))
            break;
        fd = ::open(QFile::encodeName(temporary).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        temporary.clear();
        return fail(error);
    }
    // Held for as long as the write runs: a later start removes only leftovers that no running
    // write holds.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    if (modelled && !ownerOnly) {
        takeOwnershipOf(fd, model);
        if (::fchmod(fd, model.st_mode & 07777) != 0 && !hasNoModes(errno))
            return fail(errno);
    }
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

bool OvSafeFile::Private::finish()
{
    if (fd < 0 || committed)
        return fail(failure != 0 ? failure : EBADF);
    if (failure != 0 || !writePending() || !syncFile())
        return fail(failure);
    const int closing = fd;
    fd = -1;
    QIODevice::close();
    // The descriptor is gone whatever close says; an error there means bytes may be lost.
    const bool closed = ::close(closing) == 0 || errno == EINTR;
    if (injected(OvWriteStep::Close) || !closed)
        return fail(errno);
    // As such a disk answers a name it does not take.
    const QFileInfo placed(finalPath);
    const QString placedName = placed.fileName();
    if (!folderAsFat().isEmpty() && placed.absolutePath() == folderAsFat()
        && std::any_of(placedName.cbegin(), placedName.cend(), refusedOnFat))
        return fail(EINVAL);
    if (injected(OvWriteStep::Rename)
        || ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(finalPath).constData()) != 0)
        return fail(errno);
    committed = true;
    temporary.clear();
    if (runOnly)
        return true;
    // The folder's entry for the new file reaches the disk too. When it cannot be synced the
    // file is in place all the same, and the system writes the entry out in its own time.
    const int dir = ::open(QFile::encodeName(QFileInfo(finalPath).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        while (::fsync(dir) != 0 && errno == EINTR) {}
        ::close(dir);
    }
    return true;
}

void OvSafeFile::Private::discard()
{
    if (isOpen())
        QIODevice::close();
    pending.clear();
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!temporary.isEmpty()) {
        ::unlink(QFile::encodeName(temporary).constData());
        temporary.clear();
    }
}

OvSafeFile::OvSafeFile(const QString& target)
    : d(std::make_unique<Private>(target))
{}

OvSafeFile::~OvSafeFile() = default;

bool OvSafeFile::open()
{
    d->discard();
    d->committed = false;
    return d->create();
}

void OvSafeFile::setOwnerOnly(bool ownerOnly)
{
    d->ownerOnly = ownerOnly;
}

void OvSafeFile::setForThisRunOnly(bool runOnly)
{
    d->runOnly = runOnly;
}

void OvSafeFile::setModeOf(const QString& model)
{
    d->modelPath = model;
}

void OvSafeFile::setNoFollow(bool noFollow)
{
    d->noFollow = noFollow;
}

QIODevice& OvSafeFile::device()
{
    return *d;
}

QString OvSafeFile::temporaryPath() const
{
    return d->temporary;
}

OvCopyResult OvSafeFile::copyFrom(QIODevice& source)
{
    auto* file = qobject_cast<QFileDevice*>(&source);
    if (file && file->handle() >= 0 && d->copyInSystem(*file))
        return OvCopyResult::Done;
    return ovCopyAll(source, *d);
}

bool OvSafeFile::commit()
{
    return d->finish();
}

void OvSafeFile::cancel()
{
    d->discard();
}

namespace {

// Why a write failed with the error, in the user's words; empty for none.
QString reasonFor(int failure)
{
    switch (failure) {
    case 0:
        return QString();
    case ENOSPC:
        return translated("The disk is full.");
    case EDQUOT:
        return translated("Your disk quota is used up.");
    case EFBIG:
        return translated("The file would be larger than the system allows here.");
    case EROFS:
        return translated("The disk is read-only.");
    case EACCES:
    case EPERM:
        return translated(
            "Velmora is not allowed to write there: the file or its folder is write protected.");
    case ENAMETOOLONG:
        return translated("The file name is too long for the disk it is on.");
    case ENOENT:
    case ENOTDIR:
        return translated("The folder does not exist.");
    case EISDIR:
        return translated("A folder stands at that name.");
    case linkInPlace:
        return translated("A link stands at that name. Velmora writes no file through a link it did not "
                          "make, as it could lead to any other file.");
    case fileOfOtherUser:
        return translated("A file of another user stands at that name. Velmora does not replace it.");
    case linkOfOtherUser:
        return translated("Another user's link stands at that name. Velmora writes nothing through it, as "
                          "it could lead to any of your files. Choose another name.");
    case linkToNothing:
        return translated("A link that leads to no file stands at that name. Velmora writes nothing "
                          "through it. Remove the link or choose another name.");
    case ELOOP:
        return translated("The links at that name lead round in a circle.");
    case EIO:
        return translated("The disk reported an input/output error: it may be failing or have been "
                          "disconnected.");
    default:
        return translated("The system reported: %1.").arg(QString::fromLocal8Bit(std::strerror(failure)));
    }
}

} // namespace

QString OvSafeFile::errorReason() const
{
    return reasonFor(d->failure);
}

QString OvSafeFile::target() const
{
    return d->target;
}

bool ovWriteFileSafely(const QString& target, const QByteArray& bytes, QString* reason)
{
    OvSafeFile file(target);
    const bool written = file.open() && file.device().write(bytes) == bytes.size() && file.commit();
    if (!written && reason)
        *reason = file.errorReason();
    return written;
}

QString ovWriteRefusalAt(const QString& target)
{
    QString finalPath;
    int error = target.isEmpty() ? ENOENT : finalPathOf(target, &finalPath);
    if (error == 0) {
        const QByteArray name = QFile::encodeName(finalPath);
        struct stat existing = {};
        if (::stat(name.constData(), &existing) == 0) {
            if (S_ISDIR(existing.st_mode))
                error = EISDIR;
            else if (::access(name.constData(), W_OK) != 0)
                error = errno;
        }
        if (error == 0
            && ::access(QFile::encodeName(QFileInfo(finalPath).absolutePath()).constData(), W_OK) != 0)
            error = errno;
    }
    return reasonFor(error);
}

bool ovFolderRefusesSomeNames(const QString& folder)
{
    if (!folderAsFat().isEmpty() && QFileInfo(folder).absoluteFilePath() == folderAsFat())
        return true;
    struct statfs system = {};
    if (::statfs(QFile::encodeName(folder).constData(), &system) != 0)
        return false;
    constexpr long fatMagic = 0x4d44;
    constexpr long exfatMagic = 0x2011BAB0;
    constexpr long fuseMagic = 0x65735546;
    if (long(system.f_type) == fatMagic || long(system.f_type) == exfatMagic)
        return true;
    if (long(system.f_type) != fuseMagic)
        return false;
    // A FUSE mount says what it serves in the table of mounts: a stick's exFAT or FAT
    // through FUSE is "fuseblk" or names its kind.
    struct stat here = {};
    if (::stat(QFile::encodeName(folder).constData(), &here) != 0)
        return false;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray device =
        QByteArray::number(major(here.st_dev)) + ':' + QByteArray::number(minor(here.st_dev));
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().trimmed().split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 3 || fields.at(2) != device || dash < 0 || dash + 1 >= fields.size())
            continue;
        const QByteArray kind = fields.at(dash + 1);
        return kind == "fuseblk" || kind.contains("fat") || kind.contains("exfat");
    }
    return false;
}

QString ovNameTakenIn(const QString& folder, const QString& name)
{
    if (!std::any_of(name.cbegin(), name.cend(), refusedOnFat) || !ovFolderRefusesSomeNames(folder))
        return name;
    QString taken = name;
    for (QChar& c : taken)
        if (refusedOnFat(c))
            c = QLatin1Char('_');
    return taken;
}

void ovTakeFolderAsFat(const QString& folder)
{
    folderAsFat() = folder.isEmpty() ? QString() : QFileInfo(folder).absoluteFilePath();
}

void ovFailSafeWritesAt(OvWriteStep step, int errorNumber)
{
    gFailStep = step;
    gFailError = errorNumber;
}

QString ovForeignFileAt(const QString& path, const QString& sharedWith)
{
    switch (foreignKindAt(path, sharedWith)) {
    case linkInPlace:
        return translated("A link stands at \"%1\". Velmora writes no file through a link it did not make, "
                          "as it could lead to any other file.")
            .arg(path);
    case fileOfOtherUser:
        return translated("A file of another user stands at \"%1\". Velmora does not replace it.").arg(path);
    default:
        return QString();
    }
}

int ovRemoveLeftoverParts(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    const QStringList names = QDir(folder).entryList({QStringLiteral(".velmora-*.part")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // Exactly the writer's own names: ".velmora-", eight letters or digits, ".part".
        const QString middle = name.mid(9, name.size() - 14);
        if (name.size() != 22 || !std::all_of(middle.cbegin(), middle.cend(), [](QChar c) {
                return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                       || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
            }))
            continue;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        struct stat status = {};
        if (::lstat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode)
            || status.st_uid != ::geteuid())
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A write still running holds its file; one killed half-way holds nothing.
        struct stat opened = {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && opened.st_ino == status.st_ino
            && opened.st_dev == status.st_dev && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void ovEndProcessAtWriteStep(int n)
{
    gStepsToEnd = n;
}

void ovWriteStepReached()
{
    if (gStepsToEnd > 0 && --gStepsToEnd == 0)
        std::_Exit(86);
}
