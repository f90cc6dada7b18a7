#ifndef FILESESSION_H
#define FILESESSION_H

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "app/snapshotfolder.h"
#include "foundation/ovfilestamp.h"
#include "model/xmanager.h"

class VelmoraData;

// The session of the data file open in the main window: its path, the snapshot Revert goes
// back to, the last checkpoint, whether this opening's backups were made, and the moment
// the automatic save counts from. It reads and writes through the document and lets the
// document's messages through; asking the user and showing errors stay with the window's
// commands.
class FileSession
{
public:
    explicit FileSession(VelmoraData& document);
    ~FileSession();

    FileSession(const FileSession&) = delete;
    FileSession& operator=(const FileSession&) = delete;

    // The open data file; empty when the document has none.
    const QString& currentPath() const { return path; }
    // The file now at the new path counts as this session's own: Save As has asked before
    // replacing it.
    void setCurrentPath(const QString& newPath);

    // The path with what the session knows of the file there, to be put back as it was
    // when a Save As could not write the new path.
    struct Place
    {
        QString path;
        OvFileStamp stamp;
        bool link = false;
        QByteArray digest;
    };
    Place place() const { return {path, pathStamp, pathWasLink, pathDigest}; }
    void setPlace(const Place& saved);

    // Loads a data file as the one now open: the document, a snapshot to revert to, then
    // the path. Throws the loader's message, and the path stays empty. When no snapshot can
    // be written (no usable temporary folder) the file is open all the same, without one:
    // revertUnavailable() tells.
    void open(const QString& filePath);
    // After Save As wrote the file at the new path, Revert goes back to the file as saved
    // there, not to the one first opened; without a place to keep a copy of it, Revert is
    // unavailable until the file is opened again.
    void revertToSaved();
    // Forgets the file and its revert snapshot, as New and a failed open do.
    void forgetFile();
    // Whether the open file has no snapshot to revert to because none could be written.
    bool revertUnavailable() const { return noRevertSnapshot; }

    // How the current path differs from what this session last read or wrote there.
    enum class PathChange {
        None,
        // Another window or program has saved or replaced the file.
        Changed,
        // A link now stands where the session's own file was (a dangling one too).
        BecameLink,
        // A folder now stands where the file was.
        BecameFolder,
        // Nothing stands where the session read or wrote the file: it was removed, or the
        // disk or network folder it is on has gone away and left its bare mount point.
        Gone
    };
    PathChange pathChange() const;
    // Whether the file at the current path is no longer the one this session last read or
    // wrote: another window or program has saved or replaced it, or put a link or a folder
    // in its place, or it is gone, with the disk it was on or by itself: a save there would
    // write the budget where the user never put it. What counts is what
    // the file holds: a file system that numbers its files anew (FAT, exFAT, FUSE mounts
    // when their cache is dropped) or a sync client that writes the same bytes back, or moves
    // the file's time, changes nothing.
    bool changedOnDisk() const { return pathChange() != PathChange::None; }
    // Why the budget cannot be written at the current path now (a read-only disk, a
    // write-protected file or folder), in the user's words; empty when nothing is known to
    // stand in the way. Asked before anything else of a save is made.
    QString writeRefusal() const;
    // Writes the document to the current path, which then holds this session's own file.
    // A link put there since the session last read or wrote the path is replaced itself;
    // the file it points to is never written. Throws the writer's message.
    void save();

    // The document as it was opened; empty when no file was opened into it.
    const QString& revertSnapshotPath() const { return revertSnapshot; }
    // Loads the revert snapshot and marks the document modified, since the file on disk may
    // have been saved since it was opened. Throws the loader's message, and the document
    // stays as it was.
    void revert();

    // The last checkpoint: a snapshot, when it was taken, and whether the document was
    // modified then. Empty, null and false when there is none.
    const QString& checkpointPath() const { return checkpoint; }
    const QDateTime& checkpointTime() const { return checkpointMoment; }
    bool checkpointModified() const { return checkpointWasModified; }
    // Takes a checkpoint; the document's modified flag stays as it was. On failure throws
    // the snapshot's message (or one saying that no snapshot can be written in the
    // temporary folder), and there is no checkpoint.
    void createCheckpoint();
    // Loads the checkpoint, every record as it was; the document is modified when the
    // checkpoint was taken so, or before the last clean moment. Throws the loader's message,
    // and then the document stays as it was and the checkpoint is forgotten.
    void restoreCheckpoint();
    void forgetCheckpoint();

    // Whether the numbered backups were made for this opening of the file.
    bool backupDone() const { return backupsMade; }
    // Every open allows one backup rotation again.
    void resetBackups() { backupsMade = false; }
    // What a backup rotation came to.
    enum class BackupResult {
        // Made, or not asked for.
        Done,
        // No backup folder is set.
        NoFolder,
        // The budget file at the current path could not be read.
        FileUnreadable,
        // The copy could not be written into the backup folder.
        FolderUnwritable
    };
    // Makes the backup copy before the first save of an opening, when the file's options ask
    // for one: the file as it is on disk, under a temporary name in the backup folder. No
    // generation changes here; commitBackup puts the copy in place once the save has
    // written the new budget, and dropBackup throws it away when the save failed.
    BackupResult prepareBackup();
    // Why the copy could not be written into the backup folder, in the user's words: the
    // folder is missing or full, a link or another user's file stands at a backup's name, or
    // the copy an earlier save kept aside could not be put in place.
    const QString& backupProblem() const { return backupReason; }
    // Moves the older generations on and puts the prepared copy in as the newest; nothing
    // when no copy was prepared. False when the copy could not be put in place: then every
    // generation is as it was, and keptBackup() names the copy of the budget as it was
    // before the save.
    bool commitBackup();
    const QString& keptBackup() const { return keptCopy; }
    void dropBackup();
    // The name of a backup generation of the open file (1 the newest): the file's base name,
    // the budget's own id, so that budgets of one name never share generations, and the
    // generation; 0 names the copy made before a save.
    QString backupName(int generation) const;
    // The backup folder as the rotation uses it.
    QString backupFolder() const;
    // Removes what writes that were killed half-way left in the budget's folder and in its
    // backup folder (the writer's own temporary files, nothing else).
    void removeLeftovers() const;
    // Copies the application-wide backup options to a file that has none of its own yet.
    void migrateBackupOptions();
    // After Save As: the budget's id, and with it its options and backups, go with the
    // budget to the path it was saved at; the file left where it was counts as the copy.
    void claimSavedPath();

    // The last moment the document was known to match its file; null before any.
    const QDateTime& lastCleanTime() const { return lastClean; }
    void markClean();
    // Whether an automatic save is due now. A document found unmodified moves the clean
    // moment to now; nothing is due while a save runs.
    bool autoSaveDue();

    bool saveInProgress() const { return saving; }

    // Marks a save as running for as long as it lives, its file dialog and error box
    // included; a save nested in another keeps the mark of the outer one.
    class SaveMark
    {
    public:
        explicit SaveMark(FileSession& session);
        ~SaveMark();
        SaveMark(const SaveMark&) = delete;
        SaveMark& operator=(const SaveMark&) = delete;

    private:
        FileSession& session;
        bool before;
    };

    // The snapshots this session wrote, in a folder of this run; only these are its to
    // delete. The folder goes with the session.
    const QStringList& snapshotPaths() const { return snapshots; }
    void removeSnapshots();

private:
    QString keepSnapshot(const QString& snapshot);
    // A checkpoint copied from the file when the document is what its file holds; empty
    // when it is not. Throws the snapshot's message.
    QString copyOfCleanFile(const QString& into, QString* reason);
    QByteArray digestOf(const QString& snapshot) const { return digests.value(snapshot); }
    // Makes the folder's backups one generation older and puts the copy in as the newest,
    // the oldest dropped; with fillGap, for a rotation that was killed half-way, the first
    // missing generation is filled instead, and only when none is missing does the oldest go.
    // Every rename is taken back when one fails: false then, and every file is as it was.
    bool placeBackup(const QString& copy, bool fillGap);
    // Puts in place, or drops when it holds what the budget holds now, the copy a save that
    // was killed or could not finish its rotation left under its own name; removes the oldest
    // generation a killed rotation left aside. False, with the reason, when one cannot go.
    bool finishEarlierRotation();
    // Makes the document's file id this path's own: a budget copied to another path, while
    // the budget it was copied from is still where it was, gets an id of its own, so that
    // it neither takes nor changes that budget's backups and per-file options.
    void claimFileId(const QString& filePath);

    VelmoraData& document;
    QString path;
    // What the session last read or wrote there; the stamp moves on when the file turns out
    // to hold the same bytes under a new stamp.
    mutable OvFileStamp pathStamp;
    QByteArray pathDigest;
    // Whether the path was itself a link when the session last read or wrote it.
    bool pathWasLink = false;
    QString revertSnapshot;
    bool noRevertSnapshot = false;
    QString checkpoint;
    std::vector<XRecordMarks> checkpointMarks;
    QDateTime checkpointMoment;
    // The count of saves and openings when the checkpoint was taken: the clock may step
    // back between a checkpoint and a save, the count cannot.
    quint64 checkpointCleanings = 0;
    bool checkpointWasModified = false;
    // Whether the checkpoint is a copy of the file, and the document's opening count then.
    bool checkpointCopied = false;
    qint32 checkpointCount = 0;
    bool backupsMade = false;
    QString stagedBackup;
    QString backupReason;
    QString keptCopy;
    QDateTime lastClean;
    // How often the document was made to match its file (markClean), for the checkpoint.
    quint64 cleanings = 0;
    bool saving = false;
    SnapshotFolder folder;
    QStringList snapshots;
    // What each snapshot held when it was written, so that it is read back only once.
    QHash<QString, QByteArray> digests;
};

#endif // FILESESSION_H
