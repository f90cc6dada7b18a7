#include "app/filesession.h"
#include "app/snapshotfolder.h"
#include "model/velmoradata.h"
#include "model/xitem.h"
#include "model/xtemplate.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/thrown.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::BudgetFixture;
using testsupport::FixedClock;
using testsupport::thrown;

// The open file's session on a bare document: no window, no dialogs.
class TestFileSession : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<VelmoraData> document;
    std::unique_ptr<FileSession> session;

    QString makeFile(const QString& name, const QString& account)
    {
        return BudgetFixture::writeFile(dir->filePath(name), {account});
    }

    QStringList names() const { return BudgetFixture::accountNames(*document); }

    // Every slot of the store, each field of its record.
    QStringList records() const
    {
        QStringList all;
        for (qint32 xid = 0; xid < document->manager.slotCount(); ++xid) {
            const XData& d = document->manager.data(xid);
            all << QStringLiteral(
                       "%1: type %2, %3/%4, %5, %6, cleared %7/%8, imported %9, %10 %11 %12 %13 %14")
                       .arg(xid)
                       .arg(d.type)
                       .arg(d.account)
                       .arg(d.envelope)
                       .arg(d.amount)
                       .arg(d.date.toString(Qt::ISODate))
                       .arg(d.actCleared)
                       .arg(d.envCleared)
                       .arg(d.imported)
                       .arg(d.mom)
                       .arg(d.counterpart)
                       .arg(XData::text(d.memo), XData::text(d.pyto), d.bankDate.toString(Qt::ISODate));
        }
        return all;
    }

    void setAutoSave(const QVariant& minutes)
    {
        document->settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), true);
        if (minutes.isValid())
            document->settings.setValue(SettingsScope::Application,
                                        QStringLiteral("AppSettings.autoSaveMins"), minutes);
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        document = std::make_unique<VelmoraData>();
        document->settings.appSettings.clear();
        session = std::make_unique<FileSession>(*document);
    }

    void cleanup()
    {
        session.reset();
        document.reset();
        dir.reset();
    }

    // The path is the opened file's only once the load and the revert snapshot worked; a
    // failed open leaves none, and Revert brings back the document as it was opened.
    void openAndRevert()
    {
        const QString path = makeFile(QStringLiteral("a.vmq"), QStringLiteral("Cash"));
        session->open(path);
        QCOMPARE(session->currentPath(), path);
        QVERIFY(QFile::exists(session->revertSnapshotPath()));
        QCOMPARE(session->snapshotPaths(), QStringList{session->revertSnapshotPath()});

        BudgetFixture::addAccount(*document, QStringLiteral("Later"));
        document->save(path);
        session->revert();
        QCOMPARE(names(), QStringList{"Cash"});
        QVERIFY(document->modified);

        const QString missing = dir->filePath(QStringLiteral("gone.vmq"));
        QVERIFY(!thrown([&] { session->open(missing); }).isEmpty());
        QVERIFY(session->currentPath().isEmpty());

        session->forgetFile();
        QVERIFY(session->revertSnapshotPath().isEmpty());
    }

    // Opening keeps the file as it was read for Revert, byte for byte and for the owner alone,
    // rather than saving the budget a second time.
    void revertSnapshotIsTheFileAsRead()
    {
        const QString path = makeFile(QStringLiteral("o.vmq"), QStringLiteral("Cash"));
        session->open(path);
        const QString snapshot = session->revertSnapshotPath();
        QFile opened(path);
        QFile kept(snapshot);
        QVERIFY(opened.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), opened.readAll());
        QCOMPARE(kept.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);

        // The opening and the revert each count as one.
        QCOMPARE(document->sessionCount, 1);
        session->revert();
        QCOMPARE(document->sessionCount, 2);
        QCOMPARE(names(), QStringList{"Cash"});
    }

    void checkpointModifiedFlag_data()
    {
        QTest::addColumn<bool>("modifiedAtCheckpoint");
        QTest::addColumn<bool>("cleanSince");
        QTest::addColumn<qint64>("stepToClean");
        QTest::addColumn<bool>("modifiedAfter");
        QTest::newRow("taken modified") << true << false << qint64(60) << true;
        QTest::newRow("taken clean") << false << false << qint64(60) << false;
        QTest::newRow("taken clean, clean since") << false << true << qint64(60) << true;
        // The clock set back an hour (a correction by the time server) between the
        // checkpoint and the save: the save still comes after the checkpoint.
        QTest::newRow("taken clean, saved after the clock stepped back")
            << false << true << qint64(-3600) << true;
        QTest::newRow("taken modified, saved after the clock stepped back")
            << true << true << qint64(-3600) << true;
    }

    // A checkpoint leaves the document's flag as it was, and a restore marks it modified
    // when the checkpoint was modified or taken before the last save or opening, whatever
    // the clock said at either.
    void checkpointModifiedFlag()
    {
        QFETCH(bool, modifiedAtCheckpoint);
        QFETCH(bool, cleanSince);
        QFETCH(qint64, stepToClean);
        QFETCH(bool, modifiedAfter);
        FixedClock clock(QDateTime(QDate(2026, 4, 1), QTime(10, 0)));
        session->open(makeFile(QStringLiteral("k.vmq"), QStringLiteral("Cash")));
        session->markClean();
        document->setModified(false);
        if (modifiedAtCheckpoint)
            BudgetFixture::addAccount(*document, QStringLiteral("Before"));
        clock.advance(60);
        session->createCheckpoint();
        QCOMPARE(document->modified, modifiedAtCheckpoint);
        QCOMPARE(session->checkpointTime(), clock.moment());
        QCOMPARE(session->checkpointModified(), modifiedAtCheckpoint);
        QVERIFY(session->snapshotPaths().contains(session->checkpointPath()));

        BudgetFixture::addAccount(*document, QStringLiteral("After"));
        if (cleanSince) {
            clock.advance(stepToClean);
            session->markClean();
        }
        session->restoreCheckpoint();
        QCOMPARE(document->modified, modifiedAfter);
        QVERIFY(!names().contains(QStringLiteral("After")));
        // A checkpoint can be restored again.
        QVERIFY(!session->checkpointPath().isEmpty());

        session->forgetCheckpoint();
        QVERIFY(session->checkpointPath().isEmpty());
        QVERIFY(session->checkpointTime().isNull());
        QVERIFY(!session->checkpointModified());
    }

    // A checkpoint gives back every record as it was, with what the data file does not keep:
    // a side marked pending and the mark of an imported record.
    void checkpointKeepsEveryMark()
    {
        const qint32 cash = BudgetFixture::addAccount(*document, QStringLiteral("Cash"));
        const qint32 food = BudgetFixture::addEnvelope(*document, QStringLiteral("Food"));
        const auto book = [&](qint64 amount) {
            XTemplate t;
            t.type = Simple;
            t.account = cash;
            t.envelope = food;
            t.date = QDate(2026, 3, 1);
            t.amount = amount;
            t.actCleared = t.envCleared = NotCleared;
            return document->manager.createItem(t);
        };
        book(-100)->setField(XDataField::ActClr, Pending);
        book(-200)->setField(XDataField::EnvClr, Pending);
        book(-300)->markImported();
        XItem* both = book(-400);
        both->setField(XDataField::ActClr, Pending);
        both->setField(XDataField::EnvClr, Pending);
        both->markImported();
        book(-500)->setField(XDataField::ActClr, Cleared);
        const QStringList before = records();

        session->createCheckpoint();
        document->manager.item(0)->setField(XDataField::ActClr, NotCleared);
        document->manager.item(1)->setField(XDataField::EnvClr, NotCleared);
        document->manager.deleteItem(document->manager.item(2));
        book(-600)->markImported();
        session->restoreCheckpoint();
        QCOMPARE(records(), before);
    }

    void failedCheckpointIsForgotten()
    {
        BudgetFixture::addAccount(*document, QStringLiteral("Cash"));
        session->createCheckpoint();
        // The run's snapshot folder gone, and a plain file where the temporary folder should
        // be: no snapshot can be written.
        const QString runFolder = QFileInfo(session->checkpointPath()).absolutePath();
        QVERIFY(QDir(runFolder).removeRecursively());
        const QByteArray tmp = qgetenv("TMPDIR");
        const QString notAFolder = dir->filePath(QStringLiteral("plain"));
        QFile plain(notAFolder);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        qputenv("TMPDIR", notAFolder.toLocal8Bit());
        const QString message = thrown([&] { session->createCheckpoint(); });
        qputenv("TMPDIR", tmp);
        QVERIFY2(!message.isEmpty(), qPrintable(message));
        QVERIFY(session->checkpointPath().isEmpty());
        QVERIFY(document->modified);
    }

    void autoSaveDue_data()
    {
        QTest::addColumn<QVariant>("minutes");
        QTest::addColumn<int>("elapsedSecs");
        QTest::addColumn<bool>("withPath");
        QTest::addColumn<bool>("due");
        QTest::newRow("five, too soon") << QVariant(QStringLiteral("5")) << 299 << true << false;
        QTest::newRow("five, due") << QVariant(QStringLiteral("5")) << 301 << true << true;
        QTest::newRow("default, due") << QVariant() << 301 << true << true;
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << 100000 << true << false;
        QTest::newRow("not a number") << QVariant(QStringLiteral("soon")) << 100000 << true << false;
        QTest::newRow("never saved") << QVariant(QStringLiteral("5")) << 100000 << false << false;
    }

    void autoSaveDue()
    {
        QFETCH(QVariant, minutes);
        QFETCH(int, elapsedSecs);
        QFETCH(bool, withPath);
        QFETCH(bool, due);
        setAutoSave(minutes);
        const QDateTime start(QDate(2026, 6, 1), QTime(12, 0));
        FixedClock clock(start);
        if (withPath)
            session->setCurrentPath(dir->filePath(QStringLiteral("a.vmq")));
        session->markClean();
        BudgetFixture::addAccount(*document, QStringLiteral("Extra"));
        clock.advance(elapsedSecs);
        QCOMPARE(session->autoSaveDue(), due);
        QCOMPARE(session->lastCleanTime(), start);
    }

    // An unmodified document moves the clean moment along; nothing is due during a save.
    void autoSaveClock()
    {
        setAutoSave(QStringLiteral("1"));
        session->setCurrentPath(dir->filePath(QStringLiteral("a.vmq")));
        FixedClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        QVERIFY(!session->autoSaveDue());
        QCOMPARE(session->lastCleanTime(), clock.moment());

        BudgetFixture::addAccount(*document, QStringLiteral("Extra"));
        clock.advance(3600);
        {
            FileSession::SaveMark outer(*session);
            {
                FileSession::SaveMark inner(*session);
            }
            QVERIFY(session->saveInProgress());
            QVERIFY(!session->autoSaveDue());
        }
        QVERIFY(!session->saveInProgress());
        QVERIFY(session->autoSaveDue());

        // Off, nothing is due and the clock stays.
        document->settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"),
                                    false);
        QVERIFY(!session->autoSaveDue());
    }

    // Each run keeps its snapshots in a folder of its own, which goes with the session.
    void snapshotsLiveInTheRunsFolder()
    {
        QString folder;
        {
            FileSession own(*document);
            own.createCheckpoint();
            folder = QFileInfo(own.checkpointPath()).absolutePath();
            QVERIFY(QFileInfo(folder).fileName().startsWith(SnapshotFolder::namePrefix()));
            QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
            QVERIFY(QFile::exists(own.checkpointPath()));
            // Nothing of it lies loose in the shared temporary folder.
            QVERIFY(!QFile::exists(QDir::tempPath() + QLatin1Char('/')
                                   + QFileInfo(own.checkpointPath()).fileName()));
        }
        QVERIFY(!QFileInfo::exists(folder));
    }

    void snapshotsOwnerOnlyFromCreation_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::newRow("revert snapshot at open") << "open";
        QTest::newRow("checkpoint") << "checkpoint";
    }

    // With a umask that keeps nothing back, a file made with the default mode and restricted
    // afterwards changes its attributes once it exists; one created owner-only never does.
    // Both the shared temporary folder and the run's own folder are watched from before the
    // snapshot is written to after.
    void snapshotsOwnerOnlyFromCreation()
    {
        QFETCH(QString, taken);
        const QString path = makeFile(QStringLiteral("m.vmq"), QStringLiteral("Cash"));
        // The run's folder exists once a first snapshot is in it.
        session->createCheckpoint();
        const QString runFolder = QFileInfo(session->checkpointPath()).absolutePath();
        struct stat folderStatus;
        QCOMPARE(::stat(QFile::encodeName(runFolder).constData(), &folderStatus), 0);
        QCOMPARE(folderStatus.st_mode & 07777, mode_t(0700));

        const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watcher >= 0);
        const auto closeWatcher = qScopeGuard([&] { ::close(watcher); });
        const quint32 events = IN_CREATE | IN_ATTRIB | IN_MOVED_TO | IN_CLOSE_WRITE;
        QVERIFY(inotify_add_watch(watcher, QFile::encodeName(QDir::tempPath()).constData(), events) >= 0);
        QVERIFY(inotify_add_watch(watcher, QFile::encodeName(runFolder).constData(), events) >= 0);

        const mode_t before = ::umask(0);
        const auto restore = qScopeGuard([&] { ::umask(before); });
        QString snapshot;
        if (taken == QLatin1String("open")) {
            session->open(path);
            snapshot = session->revertSnapshotPath();
        } else {
            session->createCheckpoint();
            snapshot = session->checkpointPath();
        }
        ::umask(before);

        QStringList created;
        QStringList changedAfterwards;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(watcher, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString name = event->len ? QString::fromLocal8Bit(event->name) : QString();
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    created << name;
                if (event->mask & IN_ATTRIB)
                    changedAfterwards << name;
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        QVERIFY2(created.contains(QFileInfo(snapshot).fileName()), qPrintable(created.join(' ')));
        QVERIFY2(changedAfterwards.isEmpty(), qPrintable(changedAfterwards.join(' ')));
        QCOMPARE(QFileInfo(snapshot).absolutePath(), runFolder);
        struct stat status;
        QCOMPARE(::stat(QFile::encodeName(snapshot).constData(), &status), 0);
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
    }

    // Without a usable temporary folder a file still opens; there is only no revert
    // snapshot, and no checkpoint can be taken.
    void openWithoutTemporaryFolder()
    {
        const QString path = makeFile(QStringLiteral("n.vmq"), QStringLiteral("Cash"));
        const QByteArray before = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(dir->filePath(QStringLiteral("missing"))));
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", before); });
        session->open(path);
        QCOMPARE(session->currentPath(), path);
        QCOMPARE(names(), QStringList{"Cash"});
        QVERIFY(session->revertSnapshotPath().isEmpty());
        QVERIFY(session->revertUnavailable());
        QVERIFY(!thrown([&] { session->createCheckpoint(); }).isEmpty());
        QVERIFY(session->checkpointPath().isEmpty());
        QVERIFY(session->snapshotPaths().isEmpty());

        // Once the folder is back, the next opening has its snapshot again.
        qputenv("TMPDIR", before);
        session->open(path);
        QVERIFY(!session->revertUnavailable());
        QVERIFY(QFile::exists(session->revertSnapshotPath()));
    }

    // A run's folder removed while the run goes on (a clean-up of old temporary files) is
    // made anew at the next snapshot.
    void snapshotFolderMadeAnew()
    {
        session->createCheckpoint();
        const QString first = QFileInfo(session->checkpointPath()).absolutePath();
        QVERIFY(QDir(first).removeRecursively());
        session->createCheckpoint();
        QVERIFY(QFile::exists(session->checkpointPath()));
        const QString second = QFileInfo(session->checkpointPath()).absolutePath();
        QVERIFY(QFileInfo(second).fileName().startsWith(SnapshotFolder::namePrefix()));
        session->open(makeFile(QStringLiteral("again.vmq"), QStringLiteral("Cash")));
        QVERIFY(!session->revertUnavailable());
        QCOMPARE(QFileInfo(session->revertSnapshotPath()).absolutePath(), second);
    }

    // A later start clears the snapshot folders of runs that died, and leaves those of runs
    // still going, its own among them.
    void deadRunsAreCleared()
    {
        session->createCheckpoint();
        const QString ownFolder = QFileInfo(session->checkpointPath()).absolutePath();

        QProcess dead;
        dead.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--keep-snapshot")});
        QProcess alive;
        alive.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--keep-snapshot")});
        QVERIFY(dead.waitForReadyRead(30000));
        QVERIFY(alive.waitForReadyRead(30000));
        const QString deadSnapshot = QString::fromUtf8(dead.readAll()).trimmed();
        const QString aliveSnapshot = QString::fromUtf8(alive.readAll()).trimmed();
        QVERIFY2(QFile::exists(deadSnapshot), qPrintable(deadSnapshot));
        QVERIFY2(QFile::exists(aliveSnapshot), qPrintable(aliveSnapshot));
        ::kill(pid_t(dead.processId()), SIGKILL);
        QVERIFY(dead.waitForFinished());

        QCOMPARE(SnapshotFolder::clearDeadRuns(), 1);
        QVERIFY(!QFileInfo::exists(QFileInfo(deadSnapshot).absolutePath()));
        QVERIFY(QFile::exists(aliveSnapshot));
        QVERIFY(QFile::exists(session->checkpointPath()));
        QVERIFY(QFileInfo::exists(ownFolder));

        alive.kill();
        QVERIFY(alive.waitForFinished());
    }

    // Only the snapshots this session wrote are removed.
    void removeSnapshotsKeepsOthers()
    {
        const QString foreign = QDir::tempPath() + QStringLiteral("/{feed}.vmq");
        QFile file(foreign);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        session->open(makeFile(QStringLiteral("s.vmq"), QStringLiteral("Cash")));
        session->createCheckpoint();
        const QStringList ours = session->snapshotPaths();
        QCOMPARE(ours.size(), 2);
        session->removeSnapshots();
        for (const QString& path : ours)
            QVERIFY(!QFile::exists(path));
        QVERIFY(session->snapshotPaths().isEmpty());
        QVERIFY(QFile::exists(foreign));
    }
};

// The child of deadRunsAreCleared: takes a checkpoint, names it and waits to be killed.
static int keepSnapshot()
{
    VelmoraData document;
    FileSession session(document);
    session.createCheckpoint();
    std::fputs(qPrintable(session.checkpointPath() + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--keep-snapshot")
        return keepSnapshot();
    TestFileSession test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filesession.moc"
