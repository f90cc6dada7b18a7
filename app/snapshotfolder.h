#ifndef SNAPSHOTFOLDER_H
#define SNAPSHOTFOLDER_H

#include <QString>

#include <memory>

class QLockFile;

// The folder of one run's snapshots (the copies Revert and the checkpoints go back to) in
// the temporary folder. Each run keeps its own, held by a lock file inside it, so that a
// later start can tell the folders of runs that died from those of runs still going and
// clear only the dead ones; the folder goes with the run that made it.
class SnapshotFolder
{
public:
    SnapshotFolder();
    // Removes the folder and everything in it.
    ~SnapshotFolder();

    SnapshotFolder(const SnapshotFolder&) = delete;
    SnapshotFolder& operator=(const SnapshotFolder&) = delete;

    // The folder, made (for the owner alone) and locked on first use, and made anew when it
    // has gone since; empty when it cannot be made.
    QString path();

    // Removes the snapshot folders of this user's runs that are no longer running; answers
    // how many went.
    static int clearDeadRuns();
    // The start of every run folder's name in the temporary folder.
    static QString namePrefix();

private:
    QString folder;
    std::unique_ptr<QLockFile> lock;
};

#endif // SNAPSHOTFOLDER_H
