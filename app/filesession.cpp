#include "app/filesession.h"

#include "foundation/ovdate.h"
#include "foundation/ovregularfile.h"
#include "model/settingskeys.h"
#include "model/velmoradata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace {

// Whether the path itself is a link, also one that leads nowhere.
bool isLink(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isSymLink();
}

// Copies the whole source into the new file and brings it to the disk; what failed is told
// apart, as the user is told which side to look at.
FileSession::BackupResult copyInto(QFile& source, QFile& copy)
{
    switch (ovCopyAll(source, copy)) {
    case OvCopyResult::ReadFailed:
        return FileSession::BackupResult::FileUnreadable;
    case OvCopyResult::WriteFailed:
        return FileSession::BackupResult::FolderUnwritable;
    case OvCopyResult::Done:
        break;
    }
    if (!copy.flush())
        return FileSession::BackupResult::FolderUnwritable;
#ifdef Q_OS_UNIX
    // A full disk may show itself only when the bytes are put on it.
    int synced = 0;
    do {
        synced = ::fsync(copy.handle());
    } while (synced != 0 && errno == EINTR);
    if (synced != 0 && errno != EINVAL && errno != EROFS)
        return FileSession::BackupResult::FolderUnwritable;
#endif
    return FileSession::BackupResult::Done;
}

} // namespace

FileSession::FileSession(VelmoraData& document)
    : document(document)
{}

FileSession::~FileSession() = default;

void FileSession::setCurrentPath(const QString& newPath)
{
    path = newPath;
    pathStamp = OvFileStamp::of(path);
    pathWasLink = isLink(path);
}

void FileSession::setPlace(const Place& saved)
{
    path = saved.path;
    pathStamp = saved.stamp;
    pathWasLink = saved.link;
}

void FileSession::open(const QString& filePath)
{
    // A copy: the caller may pass our own path, which is emptied first.
    const QString opened = filePath;
    path.clear();
    QFile file;
    VelmoraData::openDataFile(opened, file);
    const OvFileStamp stamp = OvFileStamp::of(file);
    document.load(file, opened);
    // Revert goes back to the file as it was read, so its bytes serve as they are. Without
    // a place to keep them the budget opens all the same; only Revert has nothing to go
    // back to.
    revertSnapshot.clear();
    noRevertSnapshot = false;
    try {
        revertSnapshot = keepSnapshot(VelmoraData::saveSnapshotOf(file, folder.path()));
    } catch (const QString&) {
        noRevertSnapshot = true;
    }
    path = opened;
    pathStamp = stamp;
    pathWasLink = isLink(opened);
}

void FileSession::forgetFile()
{
    path.clear();
    pathStamp = OvFileStamp();
    pathWasLink = false;
    revertSnapshot.clear();
    noRevertSnapshot = false;
}

FileSession::PathChange FileSession::pathChange() const
{
    if (path.isEmpty())
        return PathChange::None;
    // A link leads elsewhere whether or not anything is at its end: writing would go there.
    if (isLink(path) && !pathWasLink)
        return PathChange::BecameLink;
    const OvFileStamp now = OvFileStamp::of(path);
    if (!now.exists() || now == pathStamp)
        return PathChange::None;
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return PathChange::BecameFolder;
    return PathChange::Changed;
}

void FileSession::save()
{
    // The writer follows a link to its end; one put here behind the session's back leads to
    // a file that is not this budget's, so the link itself goes and the path gets the file.
    if (isLink(path) && !pathWasLink && !QFile::remove(path))
        throw VelmoraData::problemSavingMessage(path);
    document.save(path);
    pathStamp = OvFileStamp::of(path);
    pathWasLink = isLink(path);
}

void FileSession::revert()
{
    document.restore(revertSnapshot);
    // The copy is the file as read, before its opening was counted; Revert is one more
    // opening on top of that one.
    ++document.sessionCount;
    document.setModified(true);
}

void FileSession::createCheckpoint()
{
    const bool modified = document.modified;
    checkpointWasModified = modified;
    try {
        const QString into = folder.path();
        if (into.isEmpty())
            throw QCoreApplication::translate("FileSession",
                                              "No checkpoint can be taken: Velmora cannot write in the "
                                              "temporary folder. Make sure it exists and has room, then "
                                              "try again.");
        checkpoint = keepSnapshot(document.saveSnapshot(into));
        checkpointMarks = document.manager.unstoredMarks();
        checkpointMoment = ovNow();
        // Writing the snapshot marks the document clean; it is not.
        document.setModified(modified);
    } catch (const QString&) {
        document.setModified(modified);
        forgetCheckpoint();
        throw;
    }
}

void FileSession::restoreCheckpoint()
{
    const QDateTime clean = lastClean;
    try {
        document.restore(checkpoint);
    } catch (const QString&) {
        forgetCheckpoint();
        throw;
    }
    document.manager.restoreMarks(checkpointMarks);
    document.setModified(checkpointMoment < clean || checkpointWasModified);
}

void FileSession::forgetCheckpoint()
{
    checkpoint.clear();
    checkpointMarks.clear();
    checkpointMoment = QDateTime();
    checkpointWasModified = false;
}

QString FileSession::backupFolder() const
{
    const QString directory =
        SettingsKeys::value(document.settings, SettingsKeys::BackupDirectory).toString();
    return directory.trimmed().isEmpty() ? QString() : QDir(directory).absolutePath();
}

FileSession::BackupResult FileSession::rotateBackups()
{
    const VelmoraSettings& settings = document.settings;
    const bool on = SettingsKeys::value(settings, SettingsKeys::BackupOn).toBool();
    const int depth = SettingsKeys::backupDepth(settings);

    if (!on || backupsMade || path.isEmpty())
        return BackupResult::Done;
    // An empty folder would mean the working folder, wherever that is: not a backup.
    const QString folder = backupFolder();
    if (folder.isEmpty())
        return BackupResult::NoFolder;

    const QString base = QFileInfo(path).completeBaseName();
    const auto nameOf = [&](int generation) {
        return QStringLiteral("%1/%2.backup-%3.vmq").arg(folder, base).arg(generation);
    };

    QFile source;
    if (ovOpenRegularFile(path, source) != OvRegularFile::Opened)
        return BackupResult::FileUnreadable;
    // The copy is complete before any generation moves: a copy that fails half-way (a full
    // disk, a file that cannot be read) leaves every backup as it was.
    QTemporaryFile copy(QStringLiteral("%1/%2.backup-XXXXXX.part").arg(folder, base));
    if (!copy.open())
        return BackupResult::FolderUnwritable;
    const BackupResult copied = copyInto(source, copy);
    if (copied != BackupResult::Done)
        return copied;

    QFile::remove(nameOf(depth));
    for (int i = depth; i >= 2; --i)
        QFile::rename(nameOf(i - 1), nameOf(i));
    if (!copy.rename(nameOf(1)))
        return BackupResult::FolderUnwritable;
    copy.setAutoRemove(false);
    backupsMade = true;
    return BackupResult::Done;
}

// The backup options were once application-wide; a file opened for the first time takes
// them over as its own, after which each file keeps its own.
void FileSession::migrateBackupOptions()
{
    using namespace SettingsKeys;
    VelmoraSettings& settings = document.settings;
    if (value(settings, NewBackup).toBool())
        return;
    setValue(settings, BackupOn, value(settings, AppBackupOn).toBool());
    setValue(settings, BackupDepth, value(settings, AppBackupDepth).toInt());
    setValue(settings, BackupDirectory, value(settings, AppBackupDirectory).toString());
    setValue(settings, NewBackup, true);
}

void FileSession::markClean()
{
    lastClean = ovNow();
}

bool FileSession::autoSaveDue()
{
    const VelmoraSettings& settings = document.settings;
    if (!SettingsKeys::value(settings, SettingsKeys::AutoSave).toBool())
        return false;
    // The idle tick keeps running inside a save's file dialog and error box.
    if (saving)
        return false;
    const QDateTime now = ovNow();
    if (!document.modified) {
        lastClean = now;
        return false;
    }
    const int minutes = SettingsKeys::value(settings, SettingsKeys::AutoSaveMins).toInt();
    return minutes > 0 && !path.isEmpty()
           && (lastClean.isNull() || lastClean.addSecs(qint64(minutes) * 60) < now);
}

FileSession::SaveMark::SaveMark(FileSession& session)
    : session(session)
    , before(session.saving)
{
    session.saving = true;
}

FileSession::SaveMark::~SaveMark()
{
    session.saving = before;
}

QString FileSession::keepSnapshot(const QString& snapshot)
{
    snapshots.append(snapshot);
    return snapshot;
}

void FileSession::removeSnapshots()
{
    // The temporary folder is shared with other programs and other runs: only the
    // snapshots this session wrote are ours to delete.
    for (const QString& snapshot : std::as_const(snapshots))
        QFile::remove(snapshot);
    snapshots.clear();
}
