#include "app/commandblock.h"
#include "app/filetypeof.h"
#include "app/velmoraapplication.h"
#include "tests/support/fifoguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLockFile>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <memory>
#include <vector>

#ifndef VELMORA_PROGRAM
#error "VELMORA_PROGRAM names the program under test"
#endif

// Start-up: the kinds of file, the command block's bytes, and the single instance between
// real processes of the program.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir files;

    QString makeFile(const QString& name, const QByteArray& content)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

    static bool readBlock(qint32* command, QString* path)
    {
        QSharedMemory block(CommandBlock::key());
        if (!block.attach(QSharedMemory::ReadOnly) || !block.lock())
            return false;
        *command = CommandBlock::decodeCommand(static_cast<const char*>(block.constData()));
        *path = CommandBlock::decodePath(static_cast<const char*>(block.constData()));
        block.unlock();
        return true;
    }

    // Marks the block there is, or a new one, for a start to clear. The test stays attached
    // through the handle, so the block is the one the start finds and reuses, and it goes
    // only when the test lets go of it after the start has ended.
    static bool markBlock(QSharedMemory& block)
    {
        if (!block.isAttached() && !block.attach(QSharedMemory::ReadWrite)
            && !CommandBlock::setUp(block, nullptr))
            return false;
        return CommandBlock::post(CommandBlock::Qzv, QStringLiteral("/marked/by/the/test"));
    }

    // Whether a start has cleared the marked block: only the first instance, which holds the
    // lock, sets the block up, so this is the sign from outside that a start became it.
    static bool cleared(QSharedMemory& block)
    {
        if (!block.lock())
            return false;
        const char* data = static_cast<const char*>(block.constData());
        const bool clear = CommandBlock::decodeCommand(data) == CommandBlock::None
                           && CommandBlock::decodePath(data).isEmpty();
        block.unlock();
        return clear;
    }

    static int runSecond(const QStringList& arguments)
    {
        QProcess second;
        second.start(QStringLiteral(VELMORA_PROGRAM), arguments);
        if (!second.waitForFinished(60000)) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
    }

private slots:
    void fileType_data()
    {
        const QByteArray magic("\xF7\x36\xC9\x1D\x00\x00\x00\x0C", 8);
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("type");
        QTest::newRow("data file") << "budget.vmq" << magic << 0;
        QTest::newRow("data file, mixed case") << "Budget.VmQ" << magic << 0;
        QTest::newRow("vmq, other start") << "other.vmq" << QByteArray("PK\x03\x04") << 6;
        QTest::newRow("vmq, too short") << "short.vmq" << QByteArray("\xF7\x36") << 6;
        QTest::newRow("qif") << "bank.qif" << QByteArray("!Type:Bank") << 1;
        QTest::newRow("ofx") << "bank.OFX" << QByteArray() << 2;
        QTest::newRow("qfx") << "bank.qfx" << QByteArray() << 2;
        QTest::newRow("two suffixes") << "bank.ofx.csv" << QByteArray() << 3;
        QTest::newRow("qzv") << "old.qzv" << QByteArray() << 4;
        QTest::newRow("no dot") << "qif" << QByteArray() << 6;
        QTest::newRow("other") << "notes.txt" << QByteArray() << 6;
        QTest::newRow("missing csv") << QString() << QByteArray() << 5;
    }

    void fileType()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, type);
        const QString path =
            name.isEmpty() ? files.filePath(QStringLiteral("nothing.csv")) : makeFile(name, content);
        QCOMPARE(fileTypeOf(path), type);
    }

    // Anything but a regular file is of no known kind, and a FIFO is never opened (opening
    // one waits for a writer for ever).
    void notAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fifo");
        QTest::newRow("fifo, data suffix") << "fifo.vmq" << true;
        QTest::newRow("fifo, statement suffix") << "fifo.csv" << true;
        QTest::newRow("folder, statement suffix") << "folder.qif" << false;
    }

    void notAFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, fifo);
        const QString path = files.filePath(name);
        if (fifo)
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkpath(path));
        testsupport::FifoGuard guard(path);
        QCOMPARE(fileTypeOf(path), int(FileTypeUnknown));
        QVERIFY2(!guard.opened(), "the FIFO was opened");
    }

    // A FIFO named on the command line does not hold a start up: a second start classifies
    // its argument and ends at once.
    void fifoArgument()
    {
        QLockFile lock(CommandBlock::instanceLockPath());
        lock.setStaleLockTime(0);
        QVERIFY(lock.tryLock(0));
        const QString path = files.filePath(QStringLiteral("arg.vmq"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        testsupport::FifoGuard guard(path);
        QCOMPARE(runSecond({path}), 0);
        QVERIFY2(!guard.opened(), "a start opened the FIFO named on its command line");
    }

    // The lock and the block carry the user's id, so users sharing a temporary folder keep
    // apart.
    void namesArePerUser()
    {
        QVERIFY(CommandBlock::keyFor(1000) != CommandBlock::keyFor(1001));
        QVERIFY(CommandBlock::instanceLockPathFor(1000) != CommandBlock::instanceLockPathFor(1001));
        QVERIFY(CommandBlock::keyFor(1001).contains(QStringLiteral("1001")));
        QVERIFY(CommandBlock::instanceLockPathFor(1001).contains(QStringLiteral("1001")));
        QCOMPARE(QFileInfo(CommandBlock::instanceLockPathFor(1001)).absolutePath(),
                 QFileInfo(QDir::tempPath() + QStringLiteral("/x")).absolutePath());
        QCOMPARE(CommandBlock::key(), CommandBlock::keyFor(uint(::getuid())));
        QCOMPARE(CommandBlock::instanceLockPath(), CommandBlock::instanceLockPathFor(uint(::getuid())));
    }

    void lockOfOthersDoesNotStopAStart_data()
    {
        QTest::addColumn<QString>("held");
        // The one name every user shared before, and another user's lock.
        QTest::newRow("shared name") << QStringLiteral("VELMORA_IPC_BLOCK.lock");
        QTest::newRow("other user")
            << QFileInfo(CommandBlock::instanceLockPathFor(uint(::getuid()) + 1)).fileName();
    }

    // A lock held under any name but the user's own leaves this start the first instance.
    void lockOfOthersDoesNotStopAStart()
    {
        QFETCH(QString, held);
        QLockFile other(QDir::tempPath() + QLatin1Char('/') + held);
        other.setStaleLockTime(0);
        QVERIFY(other.tryLock(0));
        QSharedMemory block(CommandBlock::key());
        QVERIFY(markBlock(block));
        QProcess first;
        first.start(QStringLiteral(VELMORA_PROGRAM), QStringList());
        QVERIFY(first.waitForStarted());
        // A second instance would post nothing and end; the first sets up the block.
        QTRY_VERIFY_WITH_TIMEOUT(cleared(block) || first.state() != QProcess::Running, 60000);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(cleared(block));
        first.kill();
        QVERIFY(first.waitForFinished());
    }

    // A lock that cannot be had at all (here a folder in its place) does not leave the user
    // without a program: the start runs on its own.
    void unusableLockStillStarts()
    {
        const QString lockPath = CommandBlock::instanceLockPath();
        QFile::remove(lockPath);
        QVERIFY(QDir().mkpath(lockPath + QStringLiteral("/in-the-way")));
        QProcess start;
        start.start(QStringLiteral(VELMORA_PROGRAM), QStringList());
        QVERIFY(start.waitForStarted());
        const bool ended = start.waitForFinished(3000);
        start.kill();
        start.waitForFinished();
        QDir(lockPath).removeRecursively();
        QVERIFY2(!ended, "a start with an unusable lock ended without a window");
    }

    // The block a killed first instance left behind is not reused: the next first
    // instance drops it and makes a fresh one of the right size.
    void leftoverBlockIsReplaced()
    {
        QProcess killed;
        killed.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--leave-block")});
        QVERIFY(killed.waitForStarted());
        QVERIFY(killed.waitForReadyRead(30000));
        QVERIFY(killed.readAll().startsWith("made"));
        ::kill(pid_t(killed.processId()), SIGKILL);
        QVERIFY(killed.waitForFinished());
        QSharedMemory block(CommandBlock::key());
        QString reason;
        QVERIFY2(CommandBlock::setUp(block, &reason), qPrintable(reason));
        QCOMPARE(block.size(), CommandBlock::size);
        QVERIFY(CommandBlock::post(CommandBlock::Csv, QStringLiteral("/after/leftover.csv")));
        qint32 found = -1;
        QString foundPath;
        QVERIFY(readBlock(&found, &foundPath));
        QCOMPARE(found, 3);
        // Destroying the last attachment removes the block.
    }

    void unreadableDataFile()
    {
        const QString dir = files.filePath(QStringLiteral("folder.vmq"));
        QVERIFY(QDir().mkpath(dir));
        QCOMPARE(fileTypeOf(dir), int(FileTypeUnknown));
        QCOMPARE(fileTypeOf(QString()), int(FileTypeMissing));
    }

    void blockBytesForLongPath()
    {
        QString path = QStringLiteral("/very/long/");
        while (path.size() < 1100)
            path += QChar(0x00e9); // é, one unit each
        std::vector<char> block(CommandBlock::size, '\x55');
        CommandBlock::encode(block.data(), 3, path);

        qint32 command = 0;
        std::memcpy(&command, block.data(), 4);
        QCOMPARE(command, 3);
        const char16_t* units = reinterpret_cast<const char16_t*>(block.data() + 4);
        QCOMPARE(units[0], u'/');
        QCOMPARE(units[1022], char16_t(0x00e9));
        for (int i = 1023; i < 1024; ++i)
            QCOMPARE(int(units[i]), 0);
        QCOMPARE(CommandBlock::decodePath(block.data()), path.left(1023));

        // A shorter path after a long one leaves no trace of the long one.
        CommandBlock::encode(block.data(), 1, QStringLiteral("/a.qif"));
        QCOMPARE(CommandBlock::decodePath(block.data()), QStringLiteral("/a.qif"));
        for (int i = 6; i < 1024; ++i)
            QCOMPARE(int(units[i]), 0);
    }

    void readerStopsAtTheAreaEnd()
    {
        std::vector<char> block(CommandBlock::size + 16, '\0');
        char16_t* units = reinterpret_cast<char16_t*>(block.data() + 4);
        for (int i = 0; i < 1024 + 8; ++i)
            units[i] = u'x';
        QCOMPARE(CommandBlock::decodePath(block.data()).size(), 1024);
    }

    void postWithoutBlockWritesNothing()
    {
        QVERIFY(!CommandBlock::post(CommandBlock::Qif, QStringLiteral("/x.qif")));
    }

    void secondStartHandsOverTheStatement_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("command");
        QTest::newRow("csv") << "statement.csv" << 3;
        QTest::newRow("qif") << "statement.qif" << 1;
        QTest::newRow("data file") << "budget.vmq" << 0;
        QTest::newRow("no argument") << QString() << 0;
    }

    // This test process plays the first instance: it holds the lock and the block.
    void secondStartHandsOverTheStatement()
    {
        QFETCH(QString, name);
        QFETCH(int, command);
        QLockFile lock(CommandBlock::instanceLockPath());
        lock.setStaleLockTime(0);
        QVERIFY(lock.tryLock(0));
        QSharedMemory block(CommandBlock::key());
        QString reason;
        QVERIFY2(CommandBlock::setUp(block, &reason), qPrintable(reason));

        QStringList arguments;
        QString path;
        if (!name.isEmpty()) {
            path = makeFile(name, QByteArray("\xF7\x36\xC9\x1D", 4));
            arguments << path;
        }
        QCOMPARE(runSecond(arguments), 0);

        qint32 found = -1;
        QString foundPath;
        QVERIFY(readBlock(&found, &foundPath));
        QCOMPARE(found, command);
        QCOMPARE(foundPath, command ? path : QString());
    }

    void fileOpenEvent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("command");
        QTest::newRow("ofx") << "bank.ofx" << 2;
        QTest::newRow("missing") << QString() << 0;
    }

    void fileOpenEvent()
    {
        QFETCH(QString, name);
        QFETCH(int, command);
        QSharedMemory block(CommandBlock::key());
        QVERIFY(CommandBlock::setUp(block, nullptr));
        const QString path =
            name.isEmpty() ? files.filePath(QStringLiteral("gone.ofx")) : makeFile(name, QByteArray());
        QFileOpenEvent event(path);
        QVERIFY(QCoreApplication::sendEvent(qApp, &event));
        qint32 found = -1;
        QString foundPath;
        QVERIFY(readBlock(&found, &foundPath));
        QCOMPARE(found, command);
        QCOMPARE(foundPath, command ? path : QString());
    }

    void firstStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("command");
        QTest::newRow("nothing posted") << QString() << 0;
        QTest::newRow("own statement") << "first.csv" << 3;
    }

    // The first instance clears whatever a crashed one left in the block, and a statement
    // file it was started with goes into its own block for its first idle tick.
    void firstStart()
    {
        QFETCH(QString, name);
        QFETCH(int, command);
        QSharedMemory leftover(CommandBlock::key());
        QVERIFY(CommandBlock::setUp(leftover, nullptr));
        QVERIFY(CommandBlock::post(CommandBlock::Ofx, QStringLiteral("/stale.ofx")));

        QStringList arguments;
        QString path;
        if (!name.isEmpty()) {
            path = makeFile(name, QByteArray("date,amount\n"));
            arguments << path;
        }
        QProcess first;
        first.start(QStringLiteral(VELMORA_PROGRAM), arguments);
        QVERIFY(first.waitForStarted());
        qint32 found = -1;
        QString foundPath;
        // The first tick may already have taken the statement: it sets the command back to
        // none and leaves the path.
        QTRY_VERIFY_WITH_TIMEOUT(readBlock(&found, &foundPath) && foundPath == path
                                     && (found == command || found == CommandBlock::None),
                                 60000);
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        QVERIFY(first.waitForFinished());
    }

    // A first instance that is killed leaves its block and its lock file behind; the next
    // start must still become the first instance and run, and take statements from a third.
    void startAfterCrash()
    {
        QFile::remove(CommandBlock::instanceLockPath()); // left by the cases above
        QProcess first;
        {
            QSharedMemory marked(CommandBlock::key());
            QVERIFY(markBlock(marked));
            first.start(QStringLiteral(VELMORA_PROGRAM), QStringList());
            QVERIFY(first.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(cleared(marked) || first.state() != QProcess::Running, 60000);
            QVERIFY(cleared(marked));
        }
        QCOMPARE(first.state(), QProcess::Running);
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished());
        QVERIFY(QFile::exists(CommandBlock::instanceLockPath()));

        QSharedMemory left(CommandBlock::key());
        QVERIFY2(left.attach(QSharedMemory::ReadWrite), "the killed instance left no block behind");
        QVERIFY(markBlock(left));
        QProcess next;
        next.start(QStringLiteral(VELMORA_PROGRAM), QStringList());
        QVERIFY(next.waitForStarted());
        // A second instance would post nothing and end; the new first one clears the block.
        QTRY_VERIFY_WITH_TIMEOUT(cleared(left) || next.state() != QProcess::Running, 60000);
        QCOMPARE(next.state(), QProcess::Running);
        QVERIFY(cleared(left));

        const QString statement = makeFile(QStringLiteral("after.qif"), QByteArray("!Type:Bank\n"));
        QCOMPARE(runSecond({statement}), 0);
        qint32 found = -1;
        QString foundPath;
        QVERIFY(readBlock(&found, &foundPath));
        // Unless its first tick was still to come, the new instance has taken it already.
        QVERIFY2(found == CommandBlock::Qif || found == CommandBlock::None,
                 qPrintable(QString::number(found)));
        QCOMPARE(foundPath, statement);

        next.kill();
        QVERIFY(next.waitForFinished());
    }
};

int main(int argc, char** argv)
{
    // The child of leftoverBlockIsReplaced: makes a block of another size and waits to be
    // killed, as a first instance of some other build would.
    if (argc > 1 && QByteArray(argv[1]) == "--leave-block") {
        QCoreApplication app(argc, argv);
        QSharedMemory block(CommandBlock::key());
        if (block.attach())
            block.detach();
        if (!block.create(4096))
            return 3;
        std::fputs("made\n", stdout);
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    VelmoraApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
