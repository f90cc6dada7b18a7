#ifndef OVSAFEFILE_H
#define OVSAFEFILE_H

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

// Writes a file beside its target and replaces the target only once the new contents are
// complete on disk: on any failure the old file stays as it was and nothing is left behind.
class OvSafeFile
{
public:
    explicit OvSafeFile(const QString& target);
    ~OvSafeFile(); // cancels when not committed
    // Creates the temporary file beside the target (owner-only mode where the caller asks:
    // setOwnerOnly(true) before open).
    bool open();
    void setOwnerOnly(bool ownerOnly);
    // Write the contents here (valid after open()).
    QIODevice& device();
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

private:
    class Device;
    bool fail(int errorNumber);

    QString targetPath;
    QString tempPath;
    bool ownerOnly = false;
    int errorNumber = 0;
    std::unique_ptr<Device> file;
};

// Convenience: open, write bytes, commit. On failure returns false and sets *reason (user's words).
bool ovWriteFileSafely(const QString& target, const QByteArray& bytes, QString* reason);

// Test seam: the next safe writes fail at one step with one errno (0 turns it off).
enum class OvWriteStep { Open, Write, Sync, Close, Rename };
void ovFailSafeWritesAt(OvWriteStep step, int errorNumber);

#endif // OVSAFEFILE_H
