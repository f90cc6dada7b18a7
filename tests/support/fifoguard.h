#ifndef FIFOGUARD_H
#define FIFOGUARD_H

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace testsupport {

// Watches a FIFO that the code under test must never open. Opening a FIFO to read waits for
// a writer for ever; while the guard lives, a reader that opens it (in this process or any
// other) is let go at once by a writer that comes and goes, and the guard notes that one did.
// A faulty open so fails its test instead of hanging it, and no deadline is needed to tell.
class FifoGuard
{
public:
    explicit FifoGuard(const QString& path);
    ~FifoGuard();

    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    // Whether anybody opened the FIFO to read while the guard watched. A reader the guard has
    // let go counts at once, even when it is asked before the watcher has noted it.
    bool opened() const;

private:
    const QByteArray path;
    std::atomic<bool> stop{false};
    // Held from the watcher's open to its note: a reader is let go only inside that span, so
    // whoever asks after the reader went on waits for the note.
    mutable std::mutex noting;
    bool seen = false;
    std::thread watcher;
};

} // namespace testsupport

#endif // FIFOGUARD_H
