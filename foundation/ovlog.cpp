/*
 * Implements the process-wide logger: an entry that passes its level's system mask gets a small
 * thread number and is stamped with local time and milliseconds since construction. It is then
 * written as one line to standard output or to the newest of a rotated set of numbered files.
 * Lines written before any output is open wait in a list and are written once init opens one. A
 * recursive mutex guards the file, the waiting list, the thread numbers and the emitter. The clock
 * functions and the published instance sit in atomics shared by every logger.
 */
#include "foundation/ovlog.h"

#include "foundation/ovlogemitter.h"

#include <QAtomicPointer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kLevelCount = 6;
// Every bit set, so each of the 64 system bits is accepted.
constexpr quint64 kAllSystems = ~quint64(0);

QAtomicPointer<OvLog> gInstance;
std::atomic<OvLog::WallClock> gWallClock{nullptr};
std::atomic<OvLog::SteadyClock> gSteadyClock{nullptr};

QDateTime localNow()
{
    const OvLog::WallClock clock = gWallClock.load();
    return clock ? clock() : QDateTime::currentDateTime();
}

qint64 steadyMs()
{
    const OvLog::SteadyClock clock = gSteadyClock.load();
    if (clock)
        return clock();
    // A freshly started timer's reading since its reference is the monotonic clock, so the
    // difference of two calls is elapsed milliseconds.
    QElapsedTimer timer;
    timer.start();
    return timer.msecsSinceReference();
}

} // namespace

class OvLogPrivate
{
public:
    QFile file;
    QString name;
    QString destination;
    QTextStream stream;
    bool emitting = false;
    // One bit per system for each level; accepts tests bit system % 64, so systems 6 and 70 share
    // a bit. The masks are atomic so accepts reads them without the mutex.
    std::atomic<quint64> masks[kLevelCount];
    QList<QString> pending;
    qint64 started = 0; // the steady clock at construction
    QRecursiveMutex mutex;
    OvLogEmitter* emitter = nullptr;
    // Keyed by the whole platform thread id, which is 64-bit on most systems.
    QMap<quint64, int> threadNumbers;

    void openDirectory(int maxFiles);
};

// If the directory cannot be made the file stays closed, so written lines keep waiting in the
// pending list.
void OvLogPrivate::openDirectory(int maxFiles)
{
    QDir dir(destination);
    if (!dir.mkpath(QStringLiteral(".")))
        return;

    // completeBaseName drops the ".log", so "name-03.log" matches and "name-old.log" does not; the
    // two-digit numbers make name order the numeric order.
    const QRegularExpression numbered(name + QStringLiteral("-[0-9]+$"));
    const QFileInfoList candidates =
        dir.entryInfoList(QStringList{QStringLiteral("%0-*").arg(name)}, QDir::Files, QDir::Name);
    QFileInfoList kept;
    for (const QFileInfo& info : candidates) {
        if (numbered.match(info.completeBaseName()).hasMatch())
            kept.append(info);
    }

    // From the last to the first, so each file moves up into a name already vacated.
    for (int i = kept.size(); i >= 1; --i) {
        const QString path = kept.at(i - 1).absoluteFilePath();
        // With maxFiles 3 and files 01 to 04: 04 is removed, then 03, 02 and 01 become 04, 03 and
        // 02, leaving 01 free for the new file.
        if (i > maxFiles)
            QFile::remove(path);
        else
            QFile::rename(
                path, QStringLiteral("%0/%1-%2.log")
                          .arg(destination, name, QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
    }

    file.setFileName(QStringLiteral("%0/%1-01.log").arg(destination, name));
    file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

OvLog::OvLog()
    : d(new OvLogPrivate)
{
    // Until init narrows them, every level accepts every system.
    for (auto& mask : d->masks)
        mask.store(kAllSystems);
    d->started = steadyMs();
}

OvLog::~OvLog()
{
    // A published logger must not outlive its publication.
    gInstance.testAndSetOrdered(this, nullptr);
    if (d->file.isOpen())
        d->stream.flush();
    delete d->emitter;
    delete d;
}

void OvLog::init(const QString& name, const QString& destination, int maxFiles, int level)
{
    QMutexLocker locker(&d->mutex);
    // Only a new name or destination reopens the output; a repeated init with the same ones just
    // resets the masks.
    if (name != d->name || destination != d->destination) {
        d->name = name;
        d->destination = destination;
        if (d->file.isOpen()) {
            d->stream.flush();
            d->file.close();
        }
        if (destination != QLatin1String("stdout"))
            d->openDirectory(maxFiles);
        else
            d->file.open(stdout, QIODevice::WriteOnly, QFileDevice::DontCloseHandle);

        d->stream.setDevice(&d->file);
        // Without an output the waiting lines stay waiting rather than being lost.
        if (d->file.isOpen()) {
            for (const QString& line : std::as_const(d->pending))
                d->stream << line << '\n';
            d->stream.flush();
            d->pending.clear();
        }
    }
    // With level 3, masks 0 to 3 accept all systems and masks 4 and 5 none.
    for (int k = 0; k < kLevelCount; ++k)
        d->masks[k].store(level >= k ? kAllSystems : 0);
}

bool OvLog::accepts(int system, int level) const
{
    if (level < 0 || level >= kLevelCount || system < 0)
        return false;
    return (d->masks[level].load(std::memory_order_relaxed) >> (system % 64)) & 1u;
}

int OvLog::threadNumber(quint64 threadId)
{
    QMutexLocker locker(&d->mutex);
    auto it = d->threadNumbers.constFind(threadId);
    if (it != d->threadNumbers.constEnd())
        return it.value();
    // Numbers count from 1 in order of first appearance: the third distinct thread to log gets 3.
    const int number = d->threadNumbers.size() + 1;
    d->threadNumbers.insert(threadId, number);
    return number;
}

quint64 OvLog::currentThreadId()
{
    return quint64(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

void OvLog::write(int system, int level, int thread, QString text)
{
    // CRLF is replaced first so it becomes a single "<n>" rather than a CR followed by "<n>".
    text.replace(QLatin1String("\r\n"), QLatin1String("<n>"));
    text.replace(QLatin1Char('\n'), QLatin1String("<n>"));

    const QDateTime now = localNow();
    // For thread 3, system 7 and level 2 the line carries "tid:0003 sys:07 lvl:2" after the stamp
    // and the elapsed milliseconds.
    const QString stamp =
        now.date().toString(Qt::ISODate) + QLatin1Char('T') + now.time().toString(QStringLiteral("HH:mm:ss"));
    // One pass over the pattern, so a "%" in the message is never taken for a placeholder.
    const QString line =
        QStringLiteral("%0 %1ms tid:%2 sys:%3 lvl:%4 %5")
            .arg(stamp, QString::number(steadyMs() - d->started),
                 QStringLiteral("%1").arg(thread, 4, 10, QLatin1Char('0')),
                 QStringLiteral("%1").arg(system, 2, 10, QLatin1Char('0')), QString::number(level), text);

    // The line is built before locking, so the mutex covers only output and emission.
    QMutexLocker locker(&d->mutex);
    if (d->file.isOpen()) {
        d->stream << line << '\n';
        // Flushing each line keeps it on disk even when the process aborts next, as
        // qtMessageHandler does for fatal messages.
        d->stream.flush();
    } else {
        d->pending.append(line);
    }

    // A slot that logs again reenters on the same thread; the recursive mutex lets its line be
    // written, and emitting keeps it from being emitted a second time.
    if (d->emitter && !d->emitting) {
        d->emitting = true;
        OvLogEmitter* e = d->emitter;
        // A line goes out on its own level's signal and on every less important one.
        switch (level) {
        // A level 2 line goes out on emitEntry2 to emitEntry5; level 5 only on emitEntry5.
        case 0:
            emit e->emitEntry0(line);
            Q_FALLTHROUGH();
        case 1:
            emit e->emitEntry1(line);
            Q_FALLTHROUGH();
        case 2:
            emit e->emitEntry2(line);
            Q_FALLTHROUGH();
        case 3:
            emit e->emitEntry3(line);
            Q_FALLTHROUGH();
        case 4:
            emit e->emitEntry4(line);
            Q_FALLTHROUGH();
        default:
            emit e->emitEntry5(line);
        }
        d->emitting = false;
    }
}

void OvLog::setEmitter(OvLogEmitter* emitter)
{
    QMutexLocker locker(&d->mutex);
    if (d->emitter == emitter)
        return;
    // Passing the held emitter again is ignored, so it is never deleted while still in use.
    delete d->emitter;
    d->emitter = emitter;
}

OvLog* OvLog::instance()
{
    return gInstance.loadAcquire();
}

void OvLog::setInstance(OvLog* log)
{
    // The release store pairs with instance's acquire load, so a thread that sees the pointer sees
    // a fully built logger.
    gInstance.storeRelease(log);
}

void OvLog::setClock(WallClock wallClock, SteadyClock steadyClock)
{
    gWallClock.store(wallClock);
    gSteadyClock.store(steadyClock);
}

void OvLog::qtMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Debug maps to 5, info to 4, warning to 2, critical and fatal to 1; any other type is
    // dropped.
    int level;
    switch (type) {
    case QtDebugMsg:
        level = 5;
        break;
    case QtInfoMsg:
        level = 4;
        break;
    case QtWarningMsg:
        level = 2;
        break;
    case QtCriticalMsg:
        level = 1;
        break;
    case QtFatalMsg:
        level = 1;
        break;
    default:
        return;
    }

    if (OvLog* log = instance()) {
        // Qt messages log as system 10; the text is built only if that system and level are
        // accepted.
        log->log(10, level, [&]() {
            return QStringLiteral("Qt Message: type: %0 file: %1 line: %2 function: %3 "
                                  "version: %4 category: %5 message: %6")
                .arg(QString::number(int(type)), QString::fromUtf8(context.file),
                     QString::number(context.line), QString::fromUtf8(context.function),
                     QString::number(context.version), QString::fromUtf8(context.category), message);
        });
    }

    if (type == QtFatalMsg)
        std::abort();
}
