#include "app/commandblockpoller.h"

#include "app/commandblock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSharedMemory>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// How long the owner's end waits for a read that is under way before it leaves it behind.
constexpr std::chrono::milliseconds shutdownWait(1000);

class TakenEvent : public QEvent
{
public:
    static QEvent::Type kind()
    {
        static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
        return type;
    }

    TakenEvent(qint32 command, const QString& path)
        : QEvent(kind())
        , command(command)
        , path(path)
    {}

    const qint32 command;
    const QString path;
};

// One read of the block: the command, and the path of a statement; the command is set back
// to none. Waits as long as another process holds the lock. False when nothing was taken.
bool takeCommand(const QString& key, qint32* command, QString* path)
{
    QSharedMemory block(key);
    if (!block.attach(QSharedMemory::ReadWrite))
        return false;
    if (block.size() < CommandBlock::size || !block.lock())
        return false;
    char* const data = static_cast<char*>(block.data());
    *command = CommandBlock::decodeCommand(data);
    if (CommandBlock::isStatement(*command))
        *path = CommandBlock::decodePath(data);
    // Every command is taken once: one left in the block would raise the window at every
    // tick for good.
    if (*command != CommandBlock::None) {
        const qint32 none = CommandBlock::None;
        std::memcpy(data, &none, sizeof none);
    }
    block.unlock();
    return *command != CommandBlock::None;
}

} // namespace

struct CommandBlockPoller::Shared
{
    explicit Shared(const QString& key, CommandBlockPoller* owner)
        : key(key)
        , owner(owner)
    {}

    const QString key;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    // Everything below is guarded by the mutex.
    CommandBlockPoller* owner;
    bool requested = false;
    bool reading = false;
    bool stop = false;
    bool finished = false;
};

CommandBlockPoller::CommandBlockPoller(const QString& key, QObject* parent)
    : QObject(parent)
    , shared(std::make_shared<Shared>(key, this))
{
    worker = std::thread(&CommandBlockPoller::run, shared);
}

CommandBlockPoller::~CommandBlockPoller()
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->stop = true;
    shared->owner = nullptr;
    shared->wake.notify_all();
    const bool ended = shared->ended.wait_for(lock, shutdownWait, [this] { return shared->finished; });
    lock.unlock();
    // A read stuck on another process's lock keeps its own share of the state and ends
    // whenever that lock is let go; nothing of this object is touched then.
    if (ended)
        worker.join();
    else
        worker.detach();
}

void CommandBlockPoller::requestPoll()
{
    const std::lock_guard<std::mutex> lock(shared->mutex);
    if (shared->requested || shared->reading)
        return;
    shared->requested = true;
    shared->wake.notify_all();
}

bool CommandBlockPoller::busy() const
{
    const std::lock_guard<std::mutex> lock(shared->mutex);
    return shared->requested || shared->reading;
}

void CommandBlockPoller::customEvent(QEvent* event)
{
    if (event->type() != TakenEvent::kind())
        return QObject::customEvent(event);
    const auto* taken = static_cast<TakenEvent*>(event);
    emit commandTaken(taken->command, taken->path);
}

void CommandBlockPoller::run(std::shared_ptr<Shared> shared)
{
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->stop || shared->requested; });
        if (shared->stop)
            break;
        shared->requested = false;
        shared->reading = true;
        lock.unlock();

        qint32 command = CommandBlock::None;
        QString path;
        const bool took = takeCommand(shared->key, &command, &path);

        lock.lock();
        shared->reading = false;
        // Posted under the mutex, so the owner cannot be gone in between; an owner that
        // goes later takes its posted events with it.
        if (took && shared->owner)
            QCoreApplication::postEvent(shared->owner, new TakenEvent(command, path));
    }
    shared->finished = true;
    shared->ended.notify_all();
}
