#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <utility>

class OvLogEmitter;
class OvLogPrivate;

// The process-wide logger. An entry is kept when the mask of its level (0 most important,
// 5 least) has the bit of its system; only then is its text built, stamped and written as
// one line to standard output or to a numbered file in a log directory.
class OvLog
{
public:
    // Where the logger reads the time. Tests set their own functions to get fixed stamps;
    // a null function stands for the system clock.
    using WallClock = QDateTime (*)();
    using SteadyClock = qint64 (*)();

    OvLog();
    ~OvLog();

    OvLog(const OvLog&) = delete;
    OvLog& operator=(const OvLog&) = delete;

    void init(const QString& name, const QString& destination, int maxFiles, int level);

    // The message function runs only when the entry is written.
    template <typename MessageFunction>
    void log(int system, int level, MessageFunction&& message)
    {
        if (!accepts(system, level))
            return;
        const int thread = threadNumber(currentThreadId());
        write(system, level, thread, std::forward<MessageFunction>(message)());
    }

    // Takes ownership; every written line is then also handed to the emitter.
    void setEmitter(OvLogEmitter* emitter);

    static OvLog* instance();
    static void setInstance(OvLog* log);
    static void qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    static void setClock(WallClock wallClock, SteadyClock steadyClock);

private:
    bool accepts(int system, int level) const;
    int threadNumber(quint64 threadId);
    void write(int system, int level, int thread, QString text);
    static quint64 currentThreadId();

    OvLogPrivate* d;
};
