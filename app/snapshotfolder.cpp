#include "app/snapshotfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const char* const lockName = "owner.lock";

// A folder without its lock may be one that a starting run has just made and not yet
// locked; only older ones are taken for dead.
constexpr qint64 unlockedGraceSecs = 60;

} // namespace

SnapshotFolder::SnapshotFolder() = default;

SnapshotFolder::~SnapshotFolder()
{
    if (folder.isEmpty())
        return;
    lock.reset();
    QDir(folder).removeRecursively();
}

QString SnapshotFolder::namePrefix()
{
#ifdef Q_OS_UNIX
    return QStringLiteral("velmora-%1-run-").arg(uint(::getuid()));
#else
    return QStringLiteral("velmora-run-");
#endif
}

QString SnapshotFolder::path()
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink())
        return folder;
    // A folder that went meanwhile (a clean-up of old temporary files during a long run) is
    // made anew rather than leaving the rest of the run without snapshots.
    lock.reset();
    folder.clear();
    const QString temp = QDir::tempPath();
    if (temp.isEmpty() || !QFileInfo(temp).isDir())
        return QString();
    // Made with a fresh name and for the owner alone, so nobody else can have put anything
    // in it.
    QTemporaryDir made(temp + QLatin1Char('/') + namePrefix() + QStringLiteral("XXXXXX"));
    if (!made.isValid())
        return QString();
    made.setAutoRemove(false);
    auto held = std::make_unique<QLockFile>(made.path() + QLatin1Char('/') + QLatin1String(lockName));
    held->setStaleLockTime(0);
    if (!held->tryLock(0)) {
        QDir(made.path()).removeRecursively();
        return QString();
    }
    folder = made.path();
    lock = std::move(held);
    return folder;
}

int SnapshotFolder::clearDeadRuns()
{
    const QDir temp(QDir::tempPath());
    if (QDir::tempPath().isEmpty() || !temp.exists())
        return 0;
    int cleared = 0;
    const QFileInfoList runs = temp.entryInfoList({namePrefix() + QLatin1Char('*')},
                                                  QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& run : runs) {
        // Only our own folders: never a link to somewhere else, never another user's.
        if (run.isSymLink())
            continue;
#ifdef Q_OS_UNIX
        if (run.ownerId() != uint(::getuid()))
            continue;
#endif
        const QString lockPath = run.filePath() + QLatin1Char('/') + QLatin1String(lockName);
        // The file system's own clock, against which its times were taken.
        if (!QFileInfo::exists(lockPath)
            && run.lastModified().secsTo(QDateTime::currentDateTime()) < unlockedGraceSecs)
            continue;
        // A lock whose owner is alive cannot be had; one whose owner died is taken over.
        QLockFile owner(lockPath);
        owner.setStaleLockTime(0);
        if (!owner.tryLock(0))
            continue;
        owner.unlock();
        if (QDir(run.filePath()).removeRecursively())
            ++cleared;
    }
    return cleared;
}
