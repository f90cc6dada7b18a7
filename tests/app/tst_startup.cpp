#include "app/commandblock.h"
#include "app/filetypeof.h"
#include "app/mainwindow.h"
#include "app/velmoraapplication.h"
#include "import/statementkinds.h"
#include "tests/support/fifoguard.h"
#include "tests/support/messageboxlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <memory>
#include <optional>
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

    static bool readBlock(qint32* command, QString* path) { return CommandBlock::read(command, path); }

    // Marks the block there is, or a new one, for a start to clear: only the first
    // instance, which holds the lock, sets the block up.
    static bool markBlock()
    {
        qint32 command = 0;
        QString path;
        if (!CommandBlock::read(&command, &path) && !CommandBlock::setUp(nullptr))
            return false;
        return CommandBlock::post(CommandBlock::Qzv, QStringLiteral("/marked/by/the/test"));
    }

    // Whether a start has cleared the marked block, the sign from outside that a start
    // became the first instance.
    static bool cleared()
    {
        qint32 command = -1;
        QString path;
        return CommandBlock::read(&command, &path) && command == CommandBlock::None && path.isEmpty();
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

    // The lock and the block live in the user's own runtime folder, never in the shared
    // temporary one.
    void filesLiveInTheUsersOwnFolder()
    {
        const QString run = QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
        QVERIFY(!run.isEmpty());
        QCOMPARE(CommandBlock::folder(), run);
        for (const QString& path :
             {CommandBlock::instanceLockPath(), CommandBlock::blockPath(), CommandBlock::blockLockPath()})
            QCOMPARE(QFileInfo(path).absolutePath(), run);
        QVERIFY(CommandBlock::startProblem().isEmpty());
    }

    void lockOfOthersDoesNotStopAStart_data()
    {
        QTest::addColumn<QString>("held");
        // The one name every user shared before, and another user's lock.
        QTest::newRow("shared name") << QStringLiteral("VELMORA_IPC_BLOCK.lock");
        QTest::newRow("the user's own, in the shared folder")
            << QStringLiteral("VELMORA_IPC_BLOCK-%1.lock").arg(::getuid());
    }

    // A lock held in the shared temporary folder, under any name, leaves this start the
    // first instance.
    void lockOfOthersDoesNotStopAStart()
    {
        QFETCH(QString, held);
        QLockFile other(QDir::tempPath() + QLatin1Char('/') + held);
        other.setStaleLockTime(0);
        QVERIFY(other.tryLock(0));
        QVERIFY(markBlock());
        QProcess first;
        first.start(QStringLiteral(VELMORA_PROGRAM), QStringList());
        QVERIFY(first.waitForStarted());
        // A second instance would post nothing and end; the first sets up the block.
        QTRY_VERIFY_WITH_TIMEOUT(cleared() || first.state() != QProcess::Running, 60000);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(cleared());
        first.kill();
        QVERIFY(first.waitForFinished());
    }

    void othersFilesStopTheStart_data()
    {
        QTest::addColumn<QString>("what"); // "folder", "open folder", "linked folder", or a file's name
        QTest::addColumn<QString>("problem");
        QTest::newRow("the folder is another user's") << "folder"
                                                      << "the folder \"%1\" belongs to another user.";
        QTest::newRow("the folder is open to others") << "open folder"
                                                      << "the folder \"%1\" is open to other users.";
        QTest::newRow("the folder is a link") << "linked folder"
                                              << "\"%1\" is a link, not a folder of your own.";
        QTest::newRow("the instance lock is another user's") << "velmora-instance.lock"
                                                             << "the file \"%1\" belongs to another user.";
        QTest::newRow("the block is another user's") << "velmora-command-block"
                                                     << "the file \"%1\" belongs to another user.";
        QTest::newRow("the block's lock is another user's") << "velmora-command-block.lock"
                                                            << "the file \"%1\" belongs to another user.";
    }

    // Whatever of the hand-over is not the user's own is never used: the start says why it
    // cannot go on, at once, takes no lock and writes no block, and a post writes nothing.
    void othersFilesStopTheStart()
    {
        QFETCH(QString, what);
        QFETCH(QString, problem);
        if (::getuid() != 0)
            QSKIP("giving a file to another user takes root");
        const uid_t other = ::getuid() + 4242;
        QTemporaryDir place;
        const QString own = place.filePath(QStringLiteral("run"));
        QVERIFY(QDir().mkdir(own));
        QVERIFY(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QString named = own;
        // The case's own runtime folder, given back to the user and left at the end.
        struct Restore
        {
            QByteArray variable = qgetenv("XDG_RUNTIME_DIR");
            QByteArray folder;
            ~Restore()
            {
                ::chown(folder.constData(), ::getuid(), ::getgid());
                ::chmod(folder.constData(), 0700);
                qputenv("XDG_RUNTIME_DIR", variable);
            }
        } restore{qgetenv("XDG_RUNTIME_DIR"), QFile::encodeName(own)};
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(own));
        // The block of a first instance that runs, for the rows where the folder is good.
        QVERIFY(CommandBlock::setUp(nullptr));
        QVERIFY(CommandBlock::post(CommandBlock::Qzv, QStringLiteral("/marked/by/the/test")));
        const QByteArray marked = [] {
            QFile file(CommandBlock::blockPath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        if (what == QLatin1String("folder")) {
            QCOMPARE(::chown(QFile::encodeName(own).constData(), other, other), 0);
        } else if (what == QLatin1String("linked folder")) {
            named = place.filePath(QStringLiteral("link"));
            QVERIFY(QFile::link(own, named));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(named));
        } else if (what == QLatin1String("open folder")) {
            QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0777), 0);
        } else if (what.startsWith(QLatin1String("velmora"))) {
            named = own + QLatin1Char('/') + what;
            QFile file(named);
            if (!file.exists())
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write("12345\nvelmora\nhost\n") > 0);
            file.close();
            QCOMPARE(::chown(QFile::encodeName(named).constData(), other, other), 0);
        }

        const QString expected =
            QStringLiteral("Velmora cannot start, because %1 Velmora keeps the files through "
                           "which one start hands statements to another only where no other "
                           "user can write, so that nobody else can keep it from starting or "
                           "hand it files. Make it yours and closed to other users, or remove "
                           "it, and start Velmora again.")
                .arg(problem.arg(named));
        QCOMPARE(CommandBlock::startProblem(), expected);
        QVERIFY(!CommandBlock::post(CommandBlock::Csv, files.filePath(QStringLiteral("fed.csv"))));

        const QString statement = makeFile(QStringLiteral("fed.csv"), QByteArray("date,amount\n"));
        QProcess start;
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start(QStringLiteral(VELMORA_PROGRAM), {statement});
        QVERIFY(start.waitForStarted());
        QByteArray said;
        // The start says it at once, and waits for the user to close the box, or ends.
        QTRY_VERIFY_WITH_TIMEOUT((said += start.readAll()).contains("Velmora cannot start")
                                     || start.state() != QProcess::Running,
                                 60000);
        said += start.readAll();
        start.kill();
        start.waitForFinished();
        QVERIFY2(said.contains(QFile::encodeName(named)), said.constData());
        // Nothing became the first instance, nothing was handed over or cleared.
        QFile block(own + QStringLiteral("/velmora-command-block"));
        QVERIFY(block.open(QIODevice::ReadOnly));
        QCOMPARE(block.readAll(), marked);
        QVERIFY(!QFile::exists(own + QStringLiteral("/velmora-instance.lock"))
                || what == QLatin1String("velmora-instance.lock"));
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

    // A block left behind (by a killed instance of some other build, here of another size)
    // is not read; the next first instance drops it and makes a fresh one of the right
    // size.
    void leftoverBlockIsReplaced()
    {
        QFile::remove(CommandBlock::blockPath());
        QFile left(CommandBlock::blockPath());
        QVERIFY(left.open(QIODevice::WriteOnly));
        QCOMPARE(left.write(QByteArray(4096, '\x03')), qint64(4096));
        left.close();
        qint32 found = -1;
        QString foundPath;
        QVERIFY(!readBlock(&found, &foundPath));
        QString reason;
        QVERIFY2(CommandBlock::setUp(&reason), qPrintable(reason));
        QCOMPARE(QFileInfo(CommandBlock::blockPath()).size(), qint64(CommandBlock::size));
        QCOMPARE(QFile(CommandBlock::blockPath()).permissions() & 0x0077, QFile::Permissions());
        QVERIFY(CommandBlock::post(CommandBlock::Csv, QStringLiteral("/after/leftover.csv")));
        QVERIFY(readBlock(&found, &foundPath));
        QCOMPARE(found, 3);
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

    void longPathIsRefused_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("carried");
        QTest::newRow("1,023 units") << 1023 << true;
        QTest::newRow("1,024 units") << 1024 << false;
        QTest::newRow("4,000 units") << 4000 << false;
    }

    // A path the block cannot carry whole is refused with a box and never cut: the running
    // program would take the cut prefix for another file, or for none.
    void longPathIsRefused()
    {
        QFETCH(int, length);
        QFETCH(bool, carried);
        QVERIFY(CommandBlock::setUp(nullptr));
        QString path = QStringLiteral("/long/");
        while (path.size() < length - 4)
            path += QChar(0x00e9);
        path += QStringLiteral(".csv");
        testsupport::MessageBoxLog boxes;
        QVERIFY(static_cast<VelmoraApplication*>(qApp)->postByType(FileTypeCsv, path));
        QTest::qWait(0);
        qint32 found = -1;
        QString foundPath;
        QVERIFY(readBlock(&found, &foundPath));
        QCOMPARE(found, carried ? int(CommandBlock::Csv) : int(CommandBlock::None));
        QCOMPARE(foundPath, carried ? path : QString());
        QCOMPARE(boxes.boxes(),
                 carried ? QStringList()
                         : QStringList{
                             QStringLiteral("Problem Importing File: The statement file \"%1\" cannot be "
                                            "handed to the running Velmora, because its path is longer "
                                            "than the 1,023 characters a hand-over carries. Nothing was "
                                            "imported. Move the file to a folder with a shorter path, "
                                            "and open it again.")
                                 .arg(path)});
    }

    void postWithoutBlockWritesNothing()
    {
        QFile::remove(CommandBlock::blockPath());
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
        QString reason;
        QVERIFY2(CommandBlock::setUp(&reason), qPrintable(reason));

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

    // Every suffix of the table of statement kinds hands its file over under its kind's
    // command, and so does a kind planted beside the table's rows.
    void fileOpenEvent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("planted");
        QTest::newRow("ofx") << "bank.ofx" << 2 << false;
        QTest::newRow("qfx") << "bank.qfx" << 2 << false;
        QTest::newRow("QFX, upper case") << "STATEMENT.QFX" << 2 << false;
        QTest::newRow("qif") << "bank.qif" << 1 << false;
        QTest::newRow("csv") << "bank.2024.csv" << 3 << false;
        QTest::newRow("qzv") << "old.qzv" << 4 << false;
        QTest::newRow("a statement's suffix before another") << "march.csv.txt" << 0 << false;
        QTest::newRow("missing") << QString() << 0 << false;
        QTest::newRow("a planted fourth kind") << "bank.vmk" << 8 << true;
    }

    void fileOpenEvent()
    {
        QFETCH(QString, name);
        QFETCH(int, command);
        QFETCH(bool, planted);
        static constexpr StatementKind fourth{
            {"vmk"}, &readCsvStatement, 8, importtexts::velmoraFoundNoLineDate};
        std::optional<PlantedStatementKind> plant;
        if (planted)
            plant.emplace(fourth);
        QVERIFY(CommandBlock::setUp(nullptr));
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
        QVERIFY(CommandBlock::setUp(nullptr));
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
        QVERIFY(markBlock());
        first.start(QStringLiteral(VELMORA_PROGRAM), QStringList());
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(cleared() || first.state() != QProcess::Running, 60000);
        QVERIFY(cleared());
        QCOMPARE(first.state(), QProcess::Running);
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished());
        QVERIFY(QFile::exists(CommandBlock::instanceLockPath()));

        QVERIFY2(QFile::exists(CommandBlock::blockPath()), "the killed instance left no block behind");
        QVERIFY(markBlock());
        QProcess next;
        next.start(QStringLiteral(VELMORA_PROGRAM), QStringList());
        QVERIFY(next.waitForStarted());
        // A second instance would post nothing and end; the new first one clears the block.
        QTRY_VERIFY_WITH_TIMEOUT(cleared() || next.state() != QProcess::Running, 60000);
        QCOMPARE(next.state(), QProcess::Running);
        QVERIFY(cleared());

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

    // A settings file that is, or leads to, a FIFO is refused with the reason: the start goes
    // on to the window with the defaults, and the FIFO is never opened nor replaced. Last of
    // the cases: the window it makes stays published after it is gone, as in the program.
    void settingsFileIsAFifo_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("a FIFO") << false;
        QTest::newRow("a link to a FIFO") << true;
    }
    void settingsFileIsAFifo()
    {
        QFETCH(bool, throughLink);
        const QString store =
            QSettings(VelmoraSettings::organisationName, VelmoraSettings::applicationName).fileName();
        QFile::remove(store);
        QVERIFY(QDir().mkpath(QFileInfo(store).absolutePath()));
        const QString fifo = throughLink ? files.filePath(QStringLiteral("settings-fifo")) : store;
        QFile::remove(fifo);
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (throughLink)
            QVERIFY(QFile::link(fifo, store));
        QStringList boxes;
        {
            testsupport::FifoGuard guard(fifo);
            {
                testsupport::MessageBoxLog log;
                MainWindow window;
                window.init();
                window.startIdleAction();
                window.document.settings.setValue(0, QStringLiteral("Run.marker"), true);
                QTRY_VERIFY_WITH_TIMEOUT(!log.boxes().isEmpty(), 30000);
                boxes = log.boxes();
                window.close();
            }
            QVERIFY2(!guard.opened(), "the FIFO was opened");
        }
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("not a regular file")), qPrintable(boxes.first()));
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(store).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
        QCOMPARE(QFileInfo(store).isSymLink(), throughLink);
        QFile::remove(store);
        QFile::remove(fifo);
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    VelmoraApplication app(argc, argv);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
