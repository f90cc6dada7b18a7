#ifndef OVSAFEFILE_H
#define OVSAFEFILE_H

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

#include "foundation/ovregularfile.h"

// Writes a file beside its target and replaces the target only once the new contents are
// complete on disk: on any failure the old file stays as it was and nothing is left behind.
class OvSafeFile
{
public:
    explicit OvSafeFile(const QString& target);
    ~OvSafeFile(); // cancels when not committed

    OvSafeFile(const OvSafeFile&) = delete;
    OvSafeFile& operator=(const OvSafeFile&) = delete;

    // Creates the temporary file beside the target (owner-only mode where the caller asks:
    // setOwnerOnly(true) before open).
    bool open();
    void setOwnerOnly(bool ownerOnly);
    // A file that lives only as long as this run (a snapshot, which the next start clears
    // away after a crash): its contents are still synced, for the errors only the sync
    // reports, but its folder's entry is not brought to the disk.
    void setForThisRunOnly(bool runOnly);
    // A new file takes the mode and group of this file (a budget's backups take the budget's),
    // not what the umask leaves; a file already at the target keeps its own.
    void setModeOf(const QString& model);
    // Refuses, with the reason, to write where a link or a file of another user stands at the
    // target: for a file in a folder others may write to (backups), where a planted link
    // would lead the write to a file of the user's own elsewhere. A file of a member of the
    // group of the setModeOf() file is replaced as one's own: a household's shared backups.
    // Without it, a link at the target is followed only when it is the user's own and leads
    // to a file; another user's link, or one that leads nowhere, is refused with the reason.
    void setNoFollow(bool noFollow);
    // Write the contents here (valid after open()).
    QIODevice& device();
    // Copies what is left to read of the source into the new file (valid after open()): in the
    // system where it can, without a pass through our memory, else in blocks through device().
    // A failed read and a failed write are told apart, as ovCopyAll tells them.
    OvCopyResult copyFrom(QIODevice& source);
    // For writers that need a file name of their own (printing): write there, then commit().
    QString temporaryPath() const;
    // Flush, fdatasync, close, rename over the target; a failed folder sync after the rename
    // is not a failure.
    bool commit();
    // Removes the temporary file.
    void cancel();
    // After a failed open()/commit(): why, in the user's words (e.g. "The disk is full.").
    QString errorReason() const;
    QString target() const;

    class Private;

private:
    std::unique_ptr<Private> d;
};

// Convenience: open, write bytes, commit. On failure returns false and sets *reason (user's
// words).
bool ovWriteFileSafely(const QString& target, const QByteArray& bytes, QString* reason);

// Why a link or a file of another user stands where the writer would put a file of its own,
// in the user's words; empty when nothing, or a file of the user's own, stands there. With
// sharedWith, a file of a member of that file's group counts as one's own.
QString ovForeignFileAt(const QString& path, const QString& sharedWith = QString());

// Why no file can be written at the name now, as far as a look at it and its folder tells
// (a read-only disk, a write-protected file or folder, a folder that is gone, a link that may
// not be followed), in the user's words; empty when nothing stands in the way. Writes
// nothing: a save asks it before it makes anything else, such as a backup.
QString ovWriteRefusalAt(const QString& target);

// Whether the folder's file system is one of those that refuse some characters in names
// (FAT and exFAT, through the kernel or FUSE): ":", "?", "*", "\"", "<", ">", "|", "\\" and the
// control characters.
bool ovFolderRefusesSomeNames(const QString& folder);
// The name with each character the folder's file system refuses put as "_"; the name itself
// where it takes every character.
QString ovNameTakenIn(const QString& folder, const QString& name);
// Test seam: the folder is taken as one on FAT, and a safe write there refuses a name FAT
// refuses (an empty folder turns it off).
void ovTakeFolderAsFat(const QString& folder);

// Removes what safe writes killed half-way left in the folder: the writer's own temporary
// files (".velmora-<8 letters or digits>.part"), regular files of the user's own that no
// running write holds. Nothing else is touched. How many went.
int ovRemoveLeftoverParts(const QString& folder);

// Test seam: the next safe writes fail at one step with one errno (0 turns it off).
enum class OvWriteStep { Open, Write, Sync, Close, Rename };
void ovFailSafeWritesAt(OvWriteStep step, int errorNumber);

// Test seam: the process ends at once, as if killed, on reaching the n-th step from now of
// any file write (0 turns it off): each step of a safe write counts, and so does each change
// that a writer outside OvSafeFile announces with ovWriteStepReached() before making it.
void ovEndProcessAtWriteStep(int n);
void ovWriteStepReached();

#endif // OVSAFEFILE_H
