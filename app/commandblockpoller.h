#ifndef COMMANDBLOCKPOLLER_H
#define COMMANDBLOCKPOLLER_H

#include <QObject>
#include <QString>

#include <memory>
#include <thread>

// Reads the command block for the main window without ever making it wait. Any process of
// the user may hold the block's lock for a while (a second start stopped in a debugger,
// say), and a read waits for it up to CommandBlock::lockWait; so the block is read in a
// thread of its own, and a command taken from it (and set back to none there) comes back
// through the event loop as commandTaken.
class CommandBlockPoller : public QObject
{
    Q_OBJECT

public:
    explicit CommandBlockPoller(QObject* parent = nullptr);
    // Does not wait long for a read held up by another process's lock: that read is left
    // to end on its own, and its command is dropped.
    ~CommandBlockPoller() override;

    CommandBlockPoller(const CommandBlockPoller&) = delete;
    CommandBlockPoller& operator=(const CommandBlockPoller&) = delete;

    // Asks for one read of the block that starts after this call: while a read is under way,
    // one more follows it; does nothing while a read is asked for and has not started.
    void requestPoll();
    // Whether a read was asked for and has not ended yet.
    bool busy() const;

signals:
    // A non-zero command and its path, taken from the block.
    void commandTaken(qint32 command, const QString& path);

protected:
    void customEvent(QEvent* event) override;

private:
    struct Shared;
    static void run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared;
    std::thread worker;
};

#endif // COMMANDBLOCKPOLLER_H
