#include "tests/support/fifoguard.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

FifoGuard::FifoGuard(const QString& path)
    : path(QFile::encodeName(path))
{
    watcher = std::thread([this] {
        while (!stop) {
            // Without waiting: this succeeds only while somebody has the FIFO open to read,
            // and it wakes a reader that waits in its open.
            {
                const std::lock_guard<std::mutex> lock(noting);
                const int writer = ::open(this->path.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) {
                    seen = true;
                    ::close(writer);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

bool FifoGuard::opened() const
{
    const std::lock_guard<std::mutex> lock(noting);
    return seen;
}

FifoGuard::~FifoGuard()
{
    stop = true;
    watcher.join();
}

} // namespace testsupport
