#include "app/commandblockpoller.h"

#include "app/commandblock.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <condition_variable>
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

} // namespace

struct CommandBlockPoller::Shared
{
    explicit Shared(CommandBlockPoller* owner)
        : owner(owner)
    {}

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

CommandBlockPoller::CommandBlockPoller(QObject* parent)
    : QObject(parent)
    , shared(std::make_shared<Shared>(this))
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
    // A read waiting on another process's lock keeps its own share of the state and ends
    // when its wait does; nothing of this object is touched then.
    if (ended)
        worker.join();
    else
        worker.detach();
}

void CommandBlockPoller::requestPoll()
{
    const std::lock_guard<std::mutex> lock(shared->mutex);
    // A read under way may have passed the block before a start posted to it: another read
    // follows it, so that a poll asked for now sees what was posted before. Requests made
    // meanwhile are one read, never a queue of them.
    if (shared->requested)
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
        // Which commands post a file is the window's to tell, on the GUI thread.
        const bool took = CommandBlock::take(&command, &path) && command != CommandBlock::None;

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
