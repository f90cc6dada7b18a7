#include "app/filesession.h"

#include "foundation/ovcontenthash.h"
#include "foundation/ovdate.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovregularfile.h"
#include "foundation/ovsafefile.h"
#include "model/settingskeys.h"
#include "model/velmoradata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <climits>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where a budget file is, as the ids of budgets remember it: links and dots resolved where
// the file is there.
QString placeOf(const QString& filePath)
{
    const QFileInfo info(filePath);
    return info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
}

// Whether the path itself is a link, also one that leads nowhere.
bool isLink(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isSymLink();
}

// Whether anything, a dangling link too, stands at the path.
bool standsThere(const QString& path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// What the file at the path holds, as its digest; empty when it cannot be read.
QByteArray digestOfFile(const QString& path)
{
    QFile file;
    if (ovOpenRegularFile(path, file) != OvRegularFile::Opened)
        return QByteArray();
    return ovContentDigest(file);
}

// A rename or removal of the rotation, announced to the writers' test seam first.
bool renamed(const QByteArray& from, const QByteArray& to)
{
    ovWriteStepReached();
    return std::rename(from.constData(), to.constData()) == 0;
}

bool removed(const QString& path)
{
    ovWriteStepReached();
    return QFile::remove(path);
}

// The longest name a folder's file system takes, in bytes.
qsizetype longestNameIn(const QString& folder)
{
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return limit > 0 && limit < 4096 ? qsizetype(limit) : qsizetype(NAME_MAX);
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
    pathDigest.clear();
    pathWasLink = isLink(path);
}

void FileSession::setPlace(const Place& saved)
{
    path = saved.path;
    pathStamp = saved.stamp;
    pathWasLink = saved.link;
    pathDigest = saved.digest;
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
    // What was read, from the same handle: the file may be renumbered or touched later
    // without changing.
    const QByteArray digest = file.seek(0) ? ovContentDigest(file) : QByteArray();
    claimFileId(opened);
    // Revert goes back to the file as it was read, so its bytes serve as they are. Without
    // a place to keep them the budget opens all the same; only Revert has nothing to go
    // back to.
    revertSnapshot.clear();
    noRevertSnapshot = false;
    try {
        revertSnapshot = keepSnapshot(VelmoraData::saveSnapshotOf(file, folder.path()));
    } catch (const OvRefusal&) {
        noRevertSnapshot = true;
    }
    path = opened;
    pathStamp = stamp;
    pathDigest = digest;
    pathWasLink = isLink(opened);
    removeLeftovers();
}

void FileSession::removeLeftovers() const
{
    if (!path.isEmpty())
        ovRemoveLeftoverParts(QFileInfo(path).absolutePath());
    const QString backups = backupFolder();
    if (!backups.isEmpty() && SettingsKeys::value(document.settings, SettingsKeys::BackupOn).toBool())
        ovRemoveLeftoverParts(backups);
}

void FileSession::revertToSaved()
{
    revertSnapshot.clear();
    noRevertSnapshot = false;
    try {
        QFile file;
        VelmoraData::openDataFile(path, file);
        revertSnapshot = keepSnapshot(VelmoraData::saveSnapshotOf(file, folder.path()));
    } catch (const OvRefusal&) {
        noRevertSnapshot = true;
    }
}

void FileSession::forgetFile()
{
    path.clear();
    pathStamp = OvFileStamp();
    pathDigest.clear();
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
    // A path the session never found a file at (a new name of Save As) is not gone.
    if (!now.exists())
        return pathStamp.exists() ? PathChange::Gone : PathChange::None;
    if (now == pathStamp)
        return PathChange::None;
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return PathChange::BecameFolder;
    // A new inode number or time alone says nothing: only other contents are a change.
    if (!pathDigest.isEmpty() && now.fileSize() == pathStamp.fileSize() && digestOfFile(path) == pathDigest) {
        pathStamp = now;
        return PathChange::None;
    }
    return PathChange::Changed;
}

QString FileSession::writeRefusal() const
{
    // A link put there behind the session's back is replaced itself, never followed.
    if (isLink(path) && !pathWasLink)
        return QString();
    return ovWriteRefusalAt(path);
}

void FileSession::save()
{
    // The writer follows a link to its end; one put here behind the session's back leads to
    // a file that is not this budget's, so the link itself goes and the path gets the file.
    if (isLink(path) && !pathWasLink && !QFile::remove(path))
        throw ovRefused(VelmoraData::problemSavingMessage(path));
    document.save(path);
    pathStamp = OvFileStamp::of(path);
    pathDigest = digestOfFile(path);
    pathWasLink = isLink(path);
}

void FileSession::revert()
{
    document.restore(revertSnapshot, digestOf(revertSnapshot));
    claimFileId(path);
    // The copy is the file as read, before its opening was counted; Revert is one more
    // opening on top of that one.
    ++document.sessionCount;
    document.setModified(true);
}

QString FileSession::copyOfCleanFile(const QString& into, QString* reason)
{
    // Only a budget that holds no change since this session last read or wrote its file,
    // while that file is still the one it read or wrote, is what the file holds.
    if (document.modified || path.isEmpty() || pathChange() != PathChange::None)
        return QString();
    QFile file;
    if (ovOpenRegularFile(path, file) != OvRegularFile::Opened || !(OvFileStamp::of(file) == pathStamp))
        return QString();
    return VelmoraData::saveSnapshotOf(file, into, reason);
}

void FileSession::createCheckpoint()
{
    const bool modified = document.modified;
    checkpointWasModified = modified;
    try {
        const QString into = folder.path();
        // The snapshot's own failure would speak of saving a file the user never named.
        const auto refused = [](const QString& reason) {
            const QString text = QCoreApplication::translate(
                "FileSession", "No checkpoint can be taken: Velmora cannot write in the temporary folder.");
            const QString advice = QCoreApplication::translate(
                "FileSession", "Make sure it exists and has room, then try again.");
            return reason.isEmpty() ? text + QLatin1Char(' ') + advice
                                    : text + QLatin1Char(' ') + reason + QLatin1Char(' ') + advice;
        };
        if (into.isEmpty())
            throw ovRefused(refused(QString()));
        QString reason;
        QString taken;
        try {
            // A budget with no unsaved change is its file: a copy of it costs less than writing
            // the whole budget again.
            taken = copyOfCleanFile(into, &reason);
            checkpointCount = document.sessionCount;
            checkpointCopied = !taken.isEmpty();
            if (taken.isEmpty())
                taken = document.saveSnapshot(into, &reason);
        } catch (const OvRefusal&) {
            throw ovRefused(refused(reason));
        }
        // A checkpoint that cannot be read back could not be restored: it is not taken.
        checkpoint = keepSnapshot(taken);
        if (digestOf(checkpoint).isEmpty()) {
            QFile::remove(checkpoint);
            throw ovRefused(QCoreApplication::translate(
                "FileSession", "No checkpoint can be taken: the copy Velmora wrote in the temporary folder "
                               "could not be read back. Make sure the temporary folder is on a working disk, "
                               "then try again."));
        }
        checkpointMarks = document.manager.unstoredMarks();
        checkpointMoment = ovNow();
        checkpointCleanings = cleanings;
        // Writing the snapshot marks the document clean; it is not.
        document.setModified(modified);
    } catch (const OvRefusal&) {
        document.setModified(modified);
        forgetCheckpoint();
        throw;
    }
}

void FileSession::restoreCheckpoint()
{
    try {
        document.restore(checkpoint, digestOf(checkpoint));
    } catch (const OvRefusal&) {
        forgetCheckpoint();
        throw;
    }
    if (!path.isEmpty())
        claimFileId(path);
    // A copy of the file holds the count of the file's last writing; the document as it was
    // then counted one more opening, and a restore counts one more again.
    if (checkpointCopied)
        document.sessionCount = checkpointCount + 1;
    document.manager.restoreMarks(checkpointMarks);
    document.setModified(checkpointCleanings != cleanings || checkpointWasModified);
}

void FileSession::forgetCheckpoint()
{
    checkpoint.clear();
    checkpointMarks.clear();
    checkpointMoment = QDateTime();
    checkpointWasModified = false;
    checkpointCopied = false;
}

QString FileSession::backupFolder() const
{
    const QString directory =
        SettingsKeys::value(document.settings, SettingsKeys::BackupDirectory).toString();
    return directory.trimmed().isEmpty() ? QString() : QDir(directory).absolutePath();
}

QString FileSession::backupName(int generation) const
{
    // Put together piece by piece: a name may itself hold "%1" and the like. Generation 0 is
    // the copy made before a save, -1 the oldest while the others move on.
    const QString number = generation == 0  ? QStringLiteral("new")
                           : generation < 0 ? QStringLiteral("old")
                                            : QString::number(generation);
    const QString folder = backupFolder();
    const QString tail =
        QLatin1Char('.') + QString::number(document.settings.fileId) + QLatin1String(".backup-");
    // A name that fits the budget's folder must fit its backups too: the base is shortened,
    // the same for every generation, until the longest of them fits. The id keeps the
    // names apart.
    // A budget's name may hold characters the backup folder's disk refuses (FAT and exFAT
    // sticks): its backups are named with "_" in their place there.
    QString base = ovNameTakenIn(folder, QFileInfo(path).completeBaseName());
    const qsizetype room = longestNameIn(folder) - QFile::encodeName(tail + QLatin1String("new.vmq")).size();
    if (QFile::encodeName(base).size() > room) {
        while (!base.isEmpty() && QFile::encodeName(base).size() > room)
            base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
    }
    return folder + QLatin1Char('/') + base + tail + number + QLatin1String(".vmq");
}

FileSession::BackupResult FileSession::prepareBackup()
{
    const VelmoraSettings& settings = document.settings;
    const bool on = SettingsKeys::value(settings, SettingsKeys::BackupOn).toBool();

    dropBackup();
    backupReason.clear();
    keptCopy.clear();
    if (!on || backupsMade || path.isEmpty())
        return BackupResult::Done;
    // An empty folder would mean the working folder, wherever that is: not a backup.
    if (backupFolder().isEmpty())
        return BackupResult::NoFolder;

    // In a folder others may write to, a link planted at a backup's name would lead a copy
    // to any file of the user's; another user's file there is not ours to move.
    const int depth = SettingsKeys::backupDepth(document.settings);
    for (int generation = -1; generation <= depth; ++generation) {
        backupReason = ovForeignFileAt(backupName(generation), path);
        if (!backupReason.isEmpty())
            return BackupResult::FolderUnwritable;
    }
    QFile source;
    if (ovOpenRegularFile(path, source) != OvRegularFile::Opened)
        return BackupResult::FileUnreadable;
    // A budget whose options named no backup folder when it was opened: its leftovers go now.
    ovRemoveLeftoverParts(backupFolder());
    if (!finishEarlierRotation())
        return BackupResult::FolderUnwritable;
    // The copy is complete on disk, under a name of its own in the backup folder, before any
    // generation moves, and none moves before the save has written: a copy or a save that
    // fails half-way leaves every backup as it was.
    const QString staged = backupName(0);
    OvSafeFile copy(staged);
    copy.setNoFollow(true);
    // A budget kept to its owner keeps its backups so, wherever they are.
    copy.setModeOf(path);
    if (!copy.open()) {
        backupReason = copy.errorReason();
        return BackupResult::FolderUnwritable;
    }
    switch (copy.copyFrom(source)) {
    case OvCopyResult::ReadFailed:
        return BackupResult::FileUnreadable;
    case OvCopyResult::WriteFailed:
        backupReason = copy.errorReason();
        return BackupResult::FolderUnwritable;
    case OvCopyResult::Done:
        break;
    }
    if (!copy.commit()) {
        backupReason = copy.errorReason();
        return BackupResult::FolderUnwritable;
    }
    stagedBackup = staged;
    return BackupResult::Done;
}

bool FileSession::finishEarlierRotation()
{
    const QString earlier = backupName(0);
    if (standsThere(earlier)) {
        // Taken before the budget was written, it is the budget as it is: nothing is lost.
        const QByteArray held = digestOfFile(earlier);
        const bool same = !held.isEmpty() && held == digestOfFile(path);
        if (!(same ? removed(earlier) : placeBackup(earlier, true))) {
            backupReason =
                QCoreApplication::translate(
                    "FileSession", "The backup an earlier save kept as \"%1\" could not be put in place, and "
                                   "Velmora does not write over it.")
                    .arg(QFileInfo(earlier).fileName());
            return false;
        }
    }
    // The oldest generation, set aside by a rotation that did not get to remove it.
    const QString aside = backupName(-1);
    if (standsThere(aside))
        removed(aside);
    return true;
}

bool FileSession::placeBackup(const QString& copy, bool fillGap)
{
    const int depth = SettingsKeys::backupDepth(document.settings);
    const QString aside = backupName(-1);
    // Each generation moves on by a rename within the folder, the oldest aside first; a
    // rename that fails takes back those done, so every generation is as it was and the
    // copy stays under its own name. Finishing a rotation that was killed half-way, the
    // generation it left missing is filled rather than carried on.
    int gap = fillGap ? 1 : depth + 1;
    while (gap <= depth && standsThere(backupName(gap)))
        ++gap;
    std::vector<std::pair<QByteArray, QByteArray>> moved;
    const auto move = [&moved](const QString& from, const QString& to) {
        const QByteArray a = QFile::encodeName(from);
        const QByteArray b = QFile::encodeName(to);
        if (!standsThere(from))
            return true;
        if (!renamed(a, b))
            return false;
        moved.emplace_back(a, b);
        return true;
    };
    bool placed = true;
    if (gap > depth) {
        gap = depth;
        placed = move(backupName(depth), aside);
    }
    for (int i = gap; placed && i >= 2; --i)
        placed = move(backupName(i - 1), backupName(i));
    placed = placed && move(copy, backupName(1));
    if (placed) {
        if (standsThere(aside))
            removed(aside);
        return true;
    }
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        std::rename(it->second.constData(), it->first.constData());
    return false;
}

bool FileSession::commitBackup()
{
    if (stagedBackup.isEmpty())
        return true;
    // The file on disk is the new one now: another try would keep it as the older budget.
    backupsMade = true;
    if (placeBackup(stagedBackup, false)) {
        stagedBackup.clear();
        return true;
    }
    keptCopy = stagedBackup;
    stagedBackup.clear();
    return false;
}

void FileSession::dropBackup()
{
    if (!stagedBackup.isEmpty())
        QFile::remove(stagedBackup);
    stagedBackup.clear();
}

void FileSession::claimFileId(const QString& filePath)
{
    using namespace SettingsKeys;
    VelmoraSettings& settings = document.settings;
    const QString here = placeOf(filePath);
    const QString owner = value(settings, BudgetPath).toString();
    // A budget seen for the first time, or moved away from a place that holds nothing now,
    // keeps its id and its options.
    if (owner.isEmpty() || owner == here || !QFileInfo::exists(owner)) {
        setValue(settings, BudgetPath, here);
        return;
    }
    // A copy: the id it was given when it was first opened here, or a new one that starts
    // with the backup options of the budget it was copied from, which the user set for it.
    const QVariantList options = {value(settings, BackupOn), value(settings, BackupDepth),
                                  value(settings, BackupDirectory)};
    const bool ownOptions = value(settings, NewBackup).toBool();
    QVariantMap ids = value(settings, BudgetIds).toMap();
    bool known = false;
    const qint64 given = ids.value(here).toLongLong(&known);
    settings.fileId = given;
    if (!known || value(settings, BudgetPath).toString() != here) {
        settings.renewFileId();
        setValue(settings, BudgetPath, here);
        ids.insert(here, settings.fileId);
        setValue(settings, BudgetIds, ids);
        if (ownOptions) {
            setValue(settings, BackupOn, options.at(0));
            setValue(settings, BackupDepth, options.at(1));
            setValue(settings, BackupDirectory, options.at(2));
            setValue(settings, NewBackup, true);
        }
    }
}

void FileSession::claimSavedPath()
{
    SettingsKeys::setValue(document.settings, SettingsKeys::BudgetPath, placeOf(path));
}

// The backup options were once application-wide; a file opened for the first time takes
// them over as its own, after which each file keeps its own. Options the user has set for
// the budget since it was made are its own already.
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
    ++cleanings;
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
    digests.insert(snapshot, VelmoraData::digestOf(snapshot));
    return snapshot;
}

void FileSession::removeSnapshots()
{
    // The temporary folder is shared with other programs and other runs: only the
    // snapshots this session wrote are ours to delete.
    for (const QString& snapshot : std::as_const(snapshots))
        QFile::remove(snapshot);
    snapshots.clear();
    digests.clear();
}
