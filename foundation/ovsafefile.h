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

// Test seam: the next safe writes fail at one step with one errno (0 turns it off).
enum class OvWriteStep { Open, Write, Sync, Close, Rename };
void ovFailSafeWritesAt(OvWriteStep step, int errorNumber);

#endif // OVSAFEFILE_H
