#include "app/filesession.h"

#include "foundation/ovdate.h"
#include "model/settingskeys.h"
#include "model/velmoradata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FileSession::FileSession(VelmoraData& document)
    : document(document)
{}

FileSession::~FileSession() = default;

void FileSession::setCurrentPath(const QString& newPath)
{
    path = newPath;
    pathStamp = OvFileStamp::of(path);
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
    // Revert goes back to the file as it was read, so its bytes serve as they are.
    revertSnapshot = keepSnapshot(VelmoraData::saveSnapshotOf(file));
    path = opened;
    pathStamp = stamp;
}

void FileSession::forgetFile()
{
    path.clear();
    pathStamp = OvFileStamp();
    revertSnapshot.clear();
}

bool FileSession::changedOnDisk() const
{
    if (path.isEmpty())
        return false;
    const OvFileStamp now = OvFileStamp::of(path);
    return now.exists() && now != pathStamp;
}

void FileSession::save()
{
    document.save(path);
    pathStamp = OvFileStamp::of(path);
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
        checkpoint = keepSnapshot(document.saveSnapshot());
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

bool FileSession::rotateBackups()
{
    const VelmoraSettings& settings = document.settings;
    const bool on = SettingsKeys::value(settings, SettingsKeys::BackupOn).toBool();
    const int depth = SettingsKeys::backupDepth(settings);
    const QString directory = SettingsKeys::value(settings, SettingsKeys::BackupDirectory).toString();

    if (!on || backupsMade || path.isEmpty())
        return true;
    // An empty folder would mean the working folder, wherever that is: not a backup.
    if (directory.trimmed().isEmpty()) {
        backupsMade = false;
        return false;
    }

    const QString folder = QDir(directory).absolutePath();
    const QString base = QFileInfo(path).completeBaseName();
    const auto nameOf = [&](int generation) {
        return QStringLiteral("%1/%2.backup-%3.vmq").arg(folder, base).arg(generation);
    };

    bool result = false;
    for (int i = depth; i >= 1; --i) {
        const QString newer = nameOf(i);
        if (i == depth)
            QFile::remove(newer);
        if (i == 1)
            result = QFile::copy(path, newer);
        else
            QFile::rename(nameOf(i - 1), newer);
    }
    backupsMade = result;
    return result;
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
    const QString kept = folder.adopt(snapshot);
    snapshots.append(kept);
    return kept;
}

void FileSession::removeSnapshots()
{
    // The temporary folder is shared with other programs and other runs: only the
    // snapshots this session wrote are ours to delete.
    for (const QString& snapshot : std::as_const(snapshots))
        QFile::remove(snapshot);
    snapshots.clear();
}
