/*
 * Tests the logger's line format, its level and system filtering, and how it holds entries until
 * an output exists. It also covers numbered file rotation, thread numbering, the Qt message
 * handler, the emitter signals and the clearing of the published instance. init fixes both clocks
 * before each test, and cleanup resets them, unpublishes the logger and empties the temporary
 * directory. Each test builds an OvLog, calls init with a name, a directory or "stdout", a file
 * count and a level, logs through lambdas and reads the file back with readLines. A fatal message
 * aborts, so fatalAborts runs this same program again as a child with "--child", and main sends
 * that child to runChild.
 */
#include "foundation/ovlog.h"
#include "foundation/ovlogemitter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/resource.h>

namespace {

// This is the steady time the logger reads through fixedSteadyClock, and tests move it to get
// known millisecond counts.
qint64 gSteadyNow = 0;

QDateTime fixedWallClock()
{
    // The 789 ms never show, because lines print the wall time only to the second.
    return QDateTime(QDate(2025, 6, 26), QTime(14, 3, 5, 789));
}

qint64 fixedSteadyClock()
{
    return gSteadyNow;
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // split leaves an empty last item after the final newline, and removing it makes the count a
    // count of lines. A file that cannot be opened reads as no lines.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Modes of the child process that the fatal-message tests start.
int runChild(const QString& mode)
{
    // The clocks are set before the logger is built. gSteadyNow is still 0 in the child, so its
    // fatal line shows 0ms.
    OvLog::setClock(fixedWallClock, fixedSteadyClock);
    qInstallMessageHandler(OvLog::qtMessageHandler);
    OvLog log;
    if (mode == QLatin1String("fatal-logged")) {
        // fatal-logged keeps entries up to level 5 and publishes the logger. fatal-level0 keeps
        // only level 0, which drops the level-1 fatal entry. fatal-none publishes nothing.
        log.init(QStringLiteral("velmora"), QStringLiteral("stdout"), 3, 5);
        OvLog::setInstance(&log);
    } else if (mode == QLatin1String("fatal-level0")) {
        log.init(QStringLiteral("velmora"), QStringLiteral("stdout"), 1, 0);
        OvLog::setInstance(&log);
    }
    qFatal("the end %s", "now");
    return 0; // not reached: a fatal message aborts
}

} // namespace

class TstOvLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lineFormat_data();
    void lineFormat();
    void masks_data();
    void masks();
    void pendingWrittenAtInit();
    void pendingKeptWhileNoOutput();
    void rotation_data();
    void rotation();
    void reinitKeepsOutput();
    void threadNumbers();
    void qtHandlerLines_data();
    void qtHandlerLines();
    void qtHandlerBelowLevel();
    void fatalAborts_data();
    void fatalAborts();
    void emitter();
    void destroyedInstanceIsCleared();

private:
    // This is the shared temporary directory, which cleanup empties between tests while keeping
    // its path.
    QTemporaryDir m_dir;
};

void TstOvLog::init()
{
    QVERIFY(m_dir.isValid());
    // Each test's logger is built at steady time 1000 unless the test moves gSteadyNow first.
    gSteadyNow = 1000;
    OvLog::setClock(fixedWallClock, fixedSteadyClock);
}

void TstOvLog::cleanup()
{
    OvLog::setClock(nullptr, nullptr);
    OvLog::setInstance(nullptr);
    // The directory is emptied and made again, so each test starts with none of the previous
    // test's files.
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

void TstOvLog::lineFormat_data()
{
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    QTest::newRow("table view entry")
        << 7 << 4 << QStringLiteral("OvTableView::resetColumns()")
        << QStringLiteral("2025-06-26T14:03:05 5120ms tid:0001 sys:07 lvl:4 OvTableView::resetColumns()");
    QTest::newRow("qt system") << 10 << 0 << QStringLiteral("x")
                               << QStringLiteral("2025-06-26T14:03:05 5120ms tid:0001 sys:10 lvl:0 x");
    QTest::newRow("line breaks")
        << 3 << 1 << QStringLiteral("one\r\ntwo\nthree\r")
        << QStringLiteral("2025-06-26T14:03:05 5120ms tid:0001 sys:03 lvl:1 one<n>two<n>three\r");
    QTest::newRow("percent signs kept")
        << 63 << 5 << QStringLiteral("%1 and %2%")
        << QStringLiteral("2025-06-26T14:03:05 5120ms tid:0001 sys:63 lvl:5 %1 and %2%");
    // An empty message still leaves the space after the level.
    QTest::newRow("empty message") << 0 << 0 << QString()
                                   << QStringLiteral("2025-06-26T14:03:05 5120ms tid:0001 sys:00 lvl:0 ");
}

void TstOvLog::lineFormat()
{
    QFETCH(int, system);
    QFETCH(int, level);
    QFETCH(QString, message);
    QFETCH(QString, expected);

    OvLog log; // made at steady time 1000
    log.init(QStringLiteral("velmora"), m_dir.path(), 1, 5);
    gSteadyNow = 6120;
    log.log(system, level, [&] { return message; });
    QCOMPARE(readLines(m_dir.filePath(QStringLiteral("velmora-01.log"))), QStringList{expected});
}

void TstOvLog::masks_data()
{
    QTest::addColumn<int>("loggerLevel");
    QTest::addColumn<int>("system");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("written");

    // A logger at level L keeps entries from level 0 up to L, and a level of -1 keeps none.
    QTest::newRow("level 0 keeps level 0") << 0 << 7 << 0 << true;
    QTest::newRow("level 0 drops level 1") << 0 << 7 << 1 << false;
    QTest::newRow("level 3 keeps level 3") << 3 << 10 << 3 << true;
    QTest::newRow("level 3 drops level 4") << 3 << 10 << 4 << false;
    QTest::newRow("level 5 keeps level 5") << 5 << 0 << 5 << true;
    QTest::newRow("negative level keeps nothing") << -1 << 7 << 0 << false;
    // System 71 wraps past 63 to 71 - 64 = 7, so the entry is written. A negative system does not
    // wrap and is dropped.
    QTest::newRow("system past 63 wraps") << 5 << 71 << 2 << true;
    QTest::newRow("entry level above 5 dropped") << 5 << 7 << 6 << false;
    QTest::newRow("entry level below 0 dropped") << 5 << 7 << -1 << false;
    QTest::newRow("negative system dropped") << 5 << -1 << 0 << false;
}

void TstOvLog::masks()
{
    QFETCH(int, loggerLevel);
    QFETCH(int, system);
    QFETCH(int, level);
    QFETCH(bool, written);

    OvLog log;
    log.init(QStringLiteral("velmora"), m_dir.path(), 1, loggerLevel);
    bool called = false;
    // The lambda runs only for a kept entry, so a dropped entry never builds its text.
    log.log(system, level, [&] {
        called = true;
        return QStringLiteral("entry");
    });
    QCOMPARE(called, written);
    // A dropped entry means no line, and readLines gives 0 lines whether or not the file exists.
    QCOMPARE(readLines(m_dir.filePath(QStringLiteral("velmora-01.log"))).size(), written ? 1 : 0);
}

void TstOvLog::pendingWrittenAtInit()
{
    OvLog log;
    // Before init there is no output, so entries are held. "first" at level 5 is still written at
    // init even though the level is 0, so held entries are not filtered by the later level.
    log.log(1, 5, [] { return QStringLiteral("first"); });
    log.log(2, 0, [] { return QStringLiteral("second"); });
    log.init(QStringLiteral("velmora"), m_dir.path(), 1, 0);
    log.log(3, 0, [] { return QStringLiteral("third"); });

    const QStringList lines = readLines(m_dir.filePath(QStringLiteral("velmora-01.log")));
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith(QLatin1String("sys:01 lvl:5 first")));
    QVERIFY(lines[1].endsWith(QLatin1String("sys:02 lvl:0 second")));
    QVERIFY(lines[2].endsWith(QLatin1String("sys:03 lvl:0 third")));
}

void TstOvLog::pendingKeptWhileNoOutput()
{
    // A regular file stands where the log directory should be made.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    writeFile(blocker, "x");

    OvLog log;
    log.log(1, 0, [] { return QStringLiteral("before"); });
    // The directory cannot be made under a regular file, so this init gives no output. "before"
    // stays held and "during" joins it.
    log.init(QStringLiteral("velmora"), blocker + QStringLiteral("/logs"), 1, 0);
    log.log(1, 0, [] { return QStringLiteral("during"); });
    const QString good = m_dir.filePath(QStringLiteral("logs"));
    // A working init writes both held entries in the order they were logged.
    log.init(QStringLiteral("velmora"), good, 1, 0);

    const QStringList lines = readLines(good + QStringLiteral("/velmora-01.log"));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(QLatin1String(" before")));
    QVERIFY(lines[1].endsWith(QLatin1String(" during")));
}

void TstOvLog::rotation_data()
{
    QTest::addColumn<QStringList>("existing"); // file names; each holds its own name
    QTest::addColumn<int>("maxFiles");
    QTest::addColumn<QStringList>("expected"); // "file=content" after init, sorted

    const QStringList three{QStringLiteral("velmora-01.log"), QStringLiteral("velmora-02.log"),
                            QStringLiteral("velmora-03.log")};
    // Each old numbered file moves up one number and a new empty 01 is opened. maxFiles caps how
    // many old files survive, so with three files and 2 kept, the old 03's content is dropped.
    QTest::newRow("keep two of three")
        << three << 2
        << QStringList{QStringLiteral("velmora-01.log="), QStringLiteral("velmora-02.log=velmora-01.log"),
                       QStringLiteral("velmora-03.log=velmora-02.log")};
    QTest::newRow("keep all three") << three << 3
                                    << QStringList{QStringLiteral("velmora-01.log="),
                                                   QStringLiteral("velmora-02.log=velmora-01.log"),
                                                   QStringLiteral("velmora-03.log=velmora-02.log"),
                                                   QStringLiteral("velmora-04.log=velmora-03.log")};
    // With 0 kept, every old file is dropped and only the new empty 01 remains.
    QTest::newRow("keep none") << three << 0 << QStringList{QStringLiteral("velmora-01.log=")};
    QTest::newRow("empty directory") << QStringList() << 1 << QStringList{QStringLiteral("velmora-01.log=")};
    // Renumbering goes by position, not by the number in the name.
    QTest::newRow("by position") << QStringList{QStringLiteral("velmora-07.log"),
                                                QStringLiteral("velmora-9.log")}
                                 << 5
                                 << QStringList{QStringLiteral("velmora-01.log="),
                                                QStringLiteral("velmora-02.log=velmora-07.log"),
                                                QStringLiteral("velmora-03.log=velmora-9.log")};
    // Only names of the form name-digits.log take part. "velmora-old.log", "velmora.log" and
    // another name's file keep their names and content.
    QTest::newRow("other files left alone")
        << QStringList{QStringLiteral("velmora-01.log"), QStringLiteral("velmora-old.log"),
                       QStringLiteral("other-01.log"), QStringLiteral("velmora.log")}
        << 1
        << QStringList{QStringLiteral("other-01.log=other-01.log"), QStringLiteral("velmora-01.log="),
                       QStringLiteral("velmora-02.log=velmora-01.log"),
                       QStringLiteral("velmora-old.log=velmora-old.log"),
                       QStringLiteral("velmora.log=velmora.log")};
}

void TstOvLog::rotation()
{
    QFETCH(QStringList, existing);
    QFETCH(int, maxFiles);
    QFETCH(QStringList, expected);

    const QString dirPath = m_dir.filePath(QStringLiteral("a/b"));
    QVERIFY(QDir().mkpath(dirPath));
    for (const QString& name : existing)
        writeFile(dirPath + QLatin1Char('/') + name, name.toUtf8());

    {
        // The block ends the logger before the files are read, so its file is closed first.
        OvLog log;
        log.init(QStringLiteral("velmora"), dirPath, maxFiles, 0);
    }

    QStringList found;
    const QDir dir(dirPath);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        found << name + QLatin1Char('=') + QString::fromUtf8(file.readAll());
    }
    QCOMPARE(found, expected);
}

void TstOvLog::reinitKeepsOutput()
{
    const QString dirPath = m_dir.filePath(QStringLiteral("logs"));
    OvLog log;
    log.init(QStringLiteral("velmora"), dirPath, 3, 0);
    log.log(1, 0, [] { return QStringLiteral("one"); });
    // Same name and destination: only the level changes, no rotation.
    log.init(QStringLiteral("velmora"), dirPath, 3, 5);
    log.log(1, 5, [] { return QStringLiteral("two"); });
    // Both lines land in one file, because init with the same name and directory appended instead
    // of rotating.
    QCOMPARE(readLines(dirPath + QStringLiteral("/velmora-01.log")).size(), 2);
    QVERIFY(!QFile::exists(dirPath + QStringLiteral("/velmora-02.log")));

    // A new destination closes the old file and opens the new one.
    const QString other = m_dir.filePath(QStringLiteral("other"));
    log.init(QStringLiteral("velmora"), other, 3, 5);
    log.log(1, 5, [] { return QStringLiteral("three"); });
    QCOMPARE(readLines(dirPath + QStringLiteral("/velmora-01.log")).size(), 2);
    QCOMPARE(readLines(other + QStringLiteral("/velmora-01.log")).size(), 1);

    // Standard output touches no file or directory.
    const QString previousCurrent = QDir::currentPath();
    // The current directory is switched to the temporary one, so any file or directory made for
    // "stdout" would show in the listing. It is restored before the check.
    QDir::setCurrent(m_dir.path());
    log.init(QStringLiteral("velmora"), QStringLiteral("stdout"), 3, 0);
    QDir::setCurrent(previousCurrent);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("logs"), QStringLiteral("other")}));
}

void TstOvLog::threadNumbers()
{
    const QString dirPath = m_dir.filePath(QStringLiteral("logs"));
    OvLog log;
    log.init(QStringLiteral("velmora"), dirPath, 1, 5);

    // The first worker stays alive until the end, so the platform cannot hand its
    // thread id to the second one.
    QSemaphore firstLogged;
    // firstLogged makes the worker log before main does, and release keeps the worker running
    // until main has logged twice.
    QSemaphore release;
    QThread* first = QThread::create([&] {
        log.log(1, 0, [] { return QStringLiteral("worker"); });
        firstLogged.release();
        release.acquire();
    });
    first->start();
    firstLogged.acquire();
    log.log(1, 0, [] { return QStringLiteral("main"); });
    QThread* second =
        QThread::create([&] { log.log(1, 0, [] { return QStringLiteral("another worker"); }); });
    second->start();
    QVERIFY(second->wait(10000));
    log.log(1, 0, [] { return QStringLiteral("main again"); });
    release.release();
    QVERIFY(first->wait(10000));
    delete first;
    delete second;

    const QStringList lines = readLines(dirPath + QStringLiteral("/velmora-01.log"));
    // Numbers go by first use: the first worker gets 0001, main 0002 and the second worker 0003,
    // and main keeps 0002 on its second line.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].contains(QLatin1String("tid:0001 ")), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QLatin1String("tid:0002 ")), qPrintable(lines[1]));
    QVERIFY2(lines[2].contains(QLatin1String("tid:0003 ")), qPrintable(lines[2]));
    QVERIFY2(lines[3].contains(QLatin1String("tid:0002 ")), qPrintable(lines[3]));
}

void TstOvLog::qtHandlerLines_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");

    const QString tail = QStringLiteral(" file: src/x.cpp line: 42 function: void f() version: 2 "
                                        "category: velmora.cat message: hello %1");
    // Debug maps to level 5, info to 4, warning to 2 and critical to 1, all under system 10.
    // "type:" prints the QtMsgType value, and "hello %1" is kept as text.
    QTest::newRow("debug") << int(QtDebugMsg) << QStringLiteral("sys:10 lvl:5 Qt Message: type: 0") + tail;
    QTest::newRow("info") << int(QtInfoMsg) << QStringLiteral("sys:10 lvl:4 Qt Message: type: 4") + tail;
    QTest::newRow("warning") << int(QtWarningMsg)
                             << QStringLiteral("sys:10 lvl:2 Qt Message: type: 1") + tail;
    QTest::newRow("critical") << int(QtCriticalMsg)
                              << QStringLiteral("sys:10 lvl:1 Qt Message: type: 2") + tail;
}

void TstOvLog::qtHandlerLines()
{
    QFETCH(int, type);
    QFETCH(QString, expected);

    const QString dirPath = m_dir.filePath(QStringLiteral("logs"));
    OvLog log;
    log.init(QStringLiteral("velmora"), dirPath, 1, 5);
    // The static handler writes through the published instance, so the logger must be published
    // before the handler is called.
    OvLog::setInstance(&log);
    const QMessageLogContext context("src/x.cpp", 42, "void f()", "velmora.cat");
    OvLog::qtMessageHandler(QtMsgType(type), context, QStringLiteral("hello %1"));

    // Null texts in the context come out empty.
    OvLog::qtMessageHandler(QtMsgType(type), QMessageLogContext(), QStringLiteral("bare"));

    const QStringList lines = readLines(dirPath + QStringLiteral("/velmora-01.log"));
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].endsWith(expected), qPrintable(lines[0]));
    QVERIFY2(lines[1].endsWith(QStringLiteral(" file:  line: 0 function:  version: 2 category:  "
                                              "message: bare")),
             qPrintable(lines[1]));
}

void TstOvLog::qtHandlerBelowLevel()
{
    const QString dirPath = m_dir.filePath(QStringLiteral("logs"));
    OvLog log;
    log.init(QStringLiteral("velmora"), dirPath, 1, 0);
    OvLog::setInstance(&log);
    // The previous handler is kept and put back, so messages after this test go where they went
    // before.
    const QtMessageHandler previous = qInstallMessageHandler(OvLog::qtMessageHandler);
    qWarning("not written");
    qCritical("not written either");
    qInstallMessageHandler(previous);
    // At level 0, warning (level 2) and critical (level 1) are both dropped, so no line is read.
    QCOMPARE(readLines(dirPath + QStringLiteral("/velmora-01.log")), QStringList());

    // Without a published logger a message is simply dropped.
    OvLog::setInstance(nullptr);
    OvLog::qtMessageHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("dropped"));
}

void TstOvLog::fatalAborts_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("logged");

    QTest::newRow("logger published") << QStringLiteral("fatal-logged") << true;
    QTest::newRow("entry not kept") << QStringLiteral("fatal-level0") << false;
    QTest::newRow("no logger") << QStringLiteral("fatal-none") << false;
}

void TstOvLog::fatalAborts()
{
    QFETCH(QString, mode);
    QFETCH(bool, logged);

    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--child"), mode});
    // The modifier runs in the child after fork and before exec, so the limit on core files
    // applies only to the child.
    child.setChildProcessModifier([] {
        // An abort here is expected; it needs no core file.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    });
    child.start();
    QVERIFY(child.waitForFinished(60000));
    // An abort ends the child by a signal, which QProcess reports as CrashExit.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    if (logged) {
        // The fatal entry is level 1 and type 3. It shows 0ms because the child's logger was built
        // with the steady clock still at 0, and it goes to standard output.
        QVERIFY2(out.startsWith(QLatin1String("2025-06-26T14:03:05 0ms tid:0001 sys:10 lvl:1 "
                                              "Qt Message: type: 3 file: ")),
                 qPrintable(out));
        QVERIFY2(out.endsWith(QLatin1String(" message: the end now\n")), qPrintable(out));
        // There is exactly one line, the fatal entry, before the abort.
        QCOMPARE(out.count(QLatin1Char('\n')), 1);
    } else {
        QCOMPARE(out, QString());
    }
}

void TstOvLog::emitter()
{
    const QString dirPath = m_dir.filePath(QStringLiteral("logs"));
    OvLog log;
    log.init(QStringLiteral("velmora"), dirPath, 1, 5);
    auto* emitter = new OvLogEmitter;
    log.setEmitter(emitter);

    QSignalSpy spy0(emitter, &OvLogEmitter::emitEntry0);
    QSignalSpy spy1(emitter, &OvLogEmitter::emitEntry1);
    QSignalSpy spy2(emitter, &OvLogEmitter::emitEntry2);
    QSignalSpy spy5(emitter, &OvLogEmitter::emitEntry5);

    // A listener that logs again: its line is written but not emitted.
    int nested = 0;
    connect(emitter, &OvLogEmitter::emitEntry3, emitter, [&](const QString&) {
        ++nested;
        // The nested entry is level 0 under system 4. It is written to the file but fires no
        // signal, which spy0 staying at 0 shows.
        log.log(4, 0, [] { return QStringLiteral("from the slot"); });
    });

    // A level-2 entry reaches emitEntry2, emitEntry3 and emitEntry5 but not emitEntry0 or
    // emitEntry1, and each signal carries the full line.
    log.log(4, 2, [] { return QStringLiteral("level two"); });

    QCOMPARE(spy0.size(), 0);
    QCOMPARE(spy1.size(), 0);
    QCOMPARE(spy2.size(), 1);
    QCOMPARE(spy5.size(), 1);
    QCOMPARE(nested, 1);
    QVERIFY(spy2.at(0).at(0).toString().endsWith(QLatin1String("sys:04 lvl:2 level two")));

    const QStringList lines = readLines(dirPath + QStringLiteral("/velmora-01.log"));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].endsWith(QLatin1String(" level two")));
    QVERIFY(lines[1].endsWith(QLatin1String(" from the slot")));
}

void TstOvLog::destroyedInstanceIsCleared()
{
    auto* log = new OvLog;
    OvLog::setInstance(log);
    QCOMPARE(OvLog::instance(), log);
    delete log;
    // Deleting the published logger unpublishes it, so instance() becomes null.
    QCOMPARE(OvLog::instance(), nullptr);
    // The handler then finds no logger and must not touch the destroyed one.
    OvLog::qtMessageHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("after"));
}

int main(int argc, char** argv)
{
    // The child check comes before QCoreApplication and the test runner, so the child runs only
    // runChild and ends in qFatal.
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TstOvLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ovlog.moc"
