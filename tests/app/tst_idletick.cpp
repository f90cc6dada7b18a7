/*
 * Exercises the main window's periodic idle work through a Qt Test class. The areas covered are
 * the repeating timer, the order of steps inside one tick, polling a shared command block that
 * another process posts statement imports into, the balance check that ends the program, the
 * update check and how its reply is shown, and a few Help menu actions. Each case builds its own
 * window through makeWindow after init has put in place a reply stub, a clock fixed one day past
 * the build date and a freshly set-up block. Cases that must hold a lock or must end the program
 * re-run this same executable as a child, and main picks the child's role from its first argument
 * before running the cases.
 */
#include "app/commandblock.h"
#include "app/mainwindow.h"
#include "app/version.h"
#include "foundation/ovdate.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/unequalroots.h"
#include "tests/support/part.h"
#include "tests/support/updatestub.h"
#include "tests/support/urlrecorder.h"
#include "tests/support/whenmodal.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QMessageBox>
#include <QProcess>
#include <QLockFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include <signal.h>
#include <sys/stat.h>

#include "app/aboutdialog.h"

using testsupport::BudgetFixture;
using testsupport::part;

namespace {

// A version as the update offer shows it.
QString shown(int major, int minor, int build)
{
    // Builds the version text the offer box shows, for instance 4, 1 and 209 give "4.1 Build 209";
    // the offer rows compare the box text against it.
    return QStringLiteral("%1.%2 Build %3").arg(major).arg(minor).arg(build);
}

// Short name for the stub's reply body, so data rows can build a description of any version and
// link inline.
QByteArray description(int major, int minor, int build, const QByteArray& link)
{
    return testsupport::UpdateStub::description(major, minor, build, link);
}

// How long a case waits for what comes through another thread or the loopback network:
// long past what a loaded machine takes, so that only a hang reaches it.
constexpr int slowWait = 30000;

// One message box as the cases saw it: its window title and its text, compared against expected
// strings.
struct Box
{
    QString title;
    QString text;
};

} // namespace

// The idle tick, the command poll, the update check and the Help menu's own commands.
class TestIdleTick : public QObject
{
    Q_OBJECT

private:
    // Each window starts from cleared application settings and a fixed user GUID set before init,
    // so init reads the same values in every case. Clearing the modified flag after init means a
    // case only meets a modified document when it marks one itself. The case owns the window, so
    // it is destroyed when the case returns, before cleanup runs.
    std::unique_ptr<MainWindow> makeWindow()
    {
        auto window = std::make_unique<MainWindow>();
        window->document.settings.appSettings.clear();
        window->document.settings.setValue(SettingsScope::Application, QStringLiteral("UserGUID"),
                                           QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
        window->init();
        window->document.setModified(false);
        return window;
    }

    // Fixes the program's clock at noon of the day, for the rest of the case.
    void fixDay(const QDate& day)
    {
        // Only one FixedClock exists at a time: a second call in the same case moves the existing
        // clock to the new day instead of making another, and cleanup drops it.
        if (clock)
            clock->setDay(day);
        else
            clock = std::make_unique<testsupport::FixedClock>(day);
    }

    // Answers the next message box with the button and keeps what it said.
    // Boxes after the first, up to `more` of them, are answered with OK. The answer holds
    // only while the case keeps what it answers: one still waiting when its case has ended
    // leaves the boxes of the cases after it alone.
    static std::shared_ptr<QList<Box>> answerBoxes(QMessageBox::StandardButton button, int tries = 1000,
                                                   int more = 0)
    {
        // The caller holds the only owning pointer; the handler gets a weak one, so dropping the
        // returned list at the end of a case disarms any handler still waiting.
        auto seen = std::make_shared<QList<Box>>();
        answerInto(seen, button, tries, more);
        return seen;
    }

    // Arms one handler for the next modal QMessageBox, with `tries` passed on to whenModal; `more`
    // counts how many follow-up boxes are answered with OK after this one.
    static void answerInto(const std::weak_ptr<QList<Box>>& into, QMessageBox::StandardButton button,
                           int tries, int more)
    {
        testsupport::whenModal<QMessageBox>(
            [into, button, more](QMessageBox* box) {
                const std::shared_ptr<QList<Box>> seen = into.lock();
                // Once the case has let go of its list, the box is left as it is, neither recorded
                // nor closed, for whatever else handles it.
                if (!seen)
                    return;
                seen->append({box->windowTitle(), box->text()});
                // The next handler is armed before the click because the click itself can open the
                // follow-up box, as the report of a refused link after Yes does; arming it
                // afterwards could miss that box.
                if (more > 0)
                    answerInto(seen, QMessageBox::Ok, 50, more - 1);
                // When the box has no button of the asked kind, rejecting it closes it all the
                // same, so a Yes asked of a box without a Yes button still ends the box.
                box->button(button) ? box->button(button)->click() : box->reject();
            },
            tries);
    }

    // Has the window's poller read the block and hand over what it took, as a tick does for
    // the next one; answers whether a command was handed over.
    static bool handOver(MainWindow& window)
    {
        // Unlike a tick, this waits for the off-thread read to finish, so the case knows the
        // command has been handed over before it calls pollIpcBlock.
        CommandBlockPoller& poller = window.commandPoller();
        // The spy counts commandTaken emissions from here on, so only the read started below can
        // make the result true.
        QSignalSpy taken(&poller, &CommandBlockPoller::commandTaken);
        poller.requestPoll();
        QElapsedTimer waited;
        waited.start();
        // Waits up to sixty seconds in 5 ms steps; qWait turns the event loop so the read's end
        // can be reported while the loop waits.
        while (poller.busy() && waited.elapsed() < 60000)
            QTest::qWait(5);
        // A read posts what it took before it counts as ended; delivering the poller's posted
        // events hands it over.
        QCoreApplication::sendPostedEvents(&poller);
        // True when at least one command was taken, false for an empty or missing block.
        return !taken.isEmpty();
    }

    // A statement file of the name in the test's folder.
    QString statement(const QString& name)
    {
        // Every statement holds the same bank-type header whatever its suffix, so a csv or ofx
        // file has the same bytes as a qif one. Opening for writing truncates, so a name used by
        // an earlier case is simply rewritten. qFatal ends the whole run, since no later step
        // could go on without the file.
        const QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("!Type:Bank\n") <= 0)
            qFatal("cannot write a statement");
        return path;
    }

    // A failed QVERIFY returns only from this helper: the case is marked failed, but the caller
    // goes on with its outputs still at their starting values, such as -1.
    static void readBlock(qint32* command, QString* path) { QVERIFY(CommandBlock::read(command, path)); }

    // Records the URLs the window asks to open for these schemes. The refused schemes are listed
    // too, so that a link which should have been refused but was opened would still show up in
    // urls.
    testsupport::UrlRecorder recorder{{QStringLiteral("https"), QStringLiteral("http"),
                                       QStringLiteral("file"), QStringLiteral("ftp"),
                                       QStringLiteral("javascript")}};
    // Null between cases; fixDay creates it on first use in each case.
    std::unique_ptr<testsupport::FixedClock> clock;
    // A new stub per case, reset in cleanup, so request counts never carry over from an earlier
    // case.
    std::unique_ptr<testsupport::UpdateStub> stub;
    // One temporary folder for the whole test object, so statement files from earlier cases stay
    // in it until the object is destroyed.
    QTemporaryDir files;

private slots:
    // Runs before every case, so each case gets a new stub, a new clock day and a freshly set-up
    // block.
    void init()
    {
        recorder.urls.clear();
        stub = std::make_unique<testsupport::UpdateStub>();
        // The site URL is read again when a check starts, as
        // userCheckAnswersWhileAutomaticOneHangs relies on when it switches to a second stub
        // mid-case.
        qputenv("VELMORA_SITE_URL", stub->base().toUtf8());
        // One day past the build date, so cases that do not fix their own day all see the same
        // date.
        fixDay(buildDate().addDays(1));
        // Each case needs a block in place, including the case after pollWithoutCommandOrBlock,
        // which deletes the block file.
        QVERIFY(CommandBlock::setUp(nullptr));
    }

    void cleanup()
    {
        // By now the case's window is gone, so nothing still uses the stub or the clock when they
        // are dropped.
        stub.reset();
        clock.reset();
    }

    void idleTimerStartsOnce()
    {
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
        // No timer exists until startIdleAction is called.
        QVERIFY(!window->idleTimer());
        window->startIdleAction();
        QTimer* timer = window->idleTimer();
        QVERIFY(timer);
        QCOMPARE(timer->parent(), window.get());
        // A repeating 250 ms timer, parented to the window so it dies with it.
        QCOMPARE(timer->interval(), 250);
        QVERIFY(timer->isActive());
        QVERIFY(!timer->isSingleShot());
        window->startIdleAction();
        // A second start returns the same timer instead of making a new one.
        QCOMPARE(window->idleTimer(), timer);
        QCOMPARE(window->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly).count(timer), 1);

        // The timer really runs the tick: a posted statement is taken up on its own.
        QStringList imported;
        // The import is replaced by a recorder, so the path is captured and no real import dialog
        // runs.
        window->setPostedFileImport([&](const QString& path) { imported << path; });
        const QString bank = statement(QStringLiteral("bank.qif"));
        QVERIFY(CommandBlock::post(CommandBlock::Qif, bank));
        // No tick is called by hand here: only the running timer can read the block and deliver
        // the import, and QTRY keeps the event loop turning for up to slowWait.
        QTRY_COMPARE_WITH_TIMEOUT(imported, QStringList{bank}, slowWait);

        // The envelope watchdog's handler hangs on the same timer.
        QVERIFY(QObject::disconnect(timer, &QTimer::timeout, window->envelopeListWidget()->view,
                                    &EnvelopeListView::doIdleAction));
    }

    // One tick: auto-save, then the poll, then New for a budget without accounts, then the
    // automatic update check.
    void tickRunsItsStepsInOrder()
    {
        auto window = makeWindow();
        window->setWizardOnNew(false);
        VelmoraSettings& settings = window->document.settings;
        // Auto-save every five minutes, so the six-minute-old clean mark below makes it due on
        // this tick.
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), true);
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSaveMins"),
                          QStringLiteral("5"));
        // The document was last clean six minutes ago.
        fixDay(buildDate().addDays(10));
        // Going back 360 seconds and then forward 360 returns the clock to noon while the clean
        // mark stays 360 seconds behind, one minute past the five-minute limit.
        clock->advance(-6 * 60);
        window->fileSession().markClean();
        clock->advance(6 * 60);
        // This file does not exist yet, so its existence later proves the save happened.
        window->fileSession().setCurrentPath(files.filePath(QStringLiteral("order.vmq")));
        window->document.setModified(true);
        // The reply names the current version, so the check finds nothing newer; only its request
        // count is checked here.
        stub->answer(
            200, description(versionMajor(), versionMinor(), versionBuild(), "https://example.org/v.deb"));
        QVERIFY(CommandBlock::post(CommandBlock::Csv, statement(QStringLiteral("order.csv"))));
        // The block is read off the GUI thread; the tick acts on what a read handed over.
        QVERIFY(handOver(*window));

        // Each starting value is the opposite of the expected one, so an import callback that
        // never runs fails all three checks.
        bool savedBeforeImport = false;
        int accountsAtImport = -1;
        bool updateBeforeImport = true;
        // Samples the state at the moment of the import: saved means the file exists and the
        // document is no longer modified, and the update counts as started if it is pending or
        // already checked.
        window->setPostedFileImport([&](const QString&) {
            savedBeforeImport =
                QFile::exists(window->fileSession().currentPath()) && !window->document.modified;
            accountsAtImport = window->document.accounts.count(false);
            updateBeforeImport =
                window->updateChecker().pending() || window->updateChecker().checkedThisRun();
        });
        // One tick, with the command already handed over, so the import runs within this call.
        window->doIdleAction();

        QVERIFY(savedBeforeImport);
        QCOMPARE(accountsAtImport, 0);
        QVERIFY(!updateBeforeImport);
        QVERIFY(window->document.accounts.count(false) > 0); // New built the default budget
        QVERIFY(window->updateChecker().checkedThisRun());
        QVERIFY(window->updateChecker().pending());
        // The request reaches the stub over loopback, after the tick has returned.
        QTRY_COMPARE_WITH_TIMEOUT(stub->requests.size(), 1, slowWait);
    }

    // While a dialog is open only the balance check and auto-save run; the rest waits.
    void modalDialogHoldsTheTick()
    {
        auto window = makeWindow();
        window->setWizardOnNew(false);
        VelmoraSettings& settings = window->document.settings;
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), true);
        // No interval is set here, so the save below depends on the default interval being due
        // after six minutes.
        fixDay(buildDate().addDays(10));
        clock->advance(-6 * 60);
        window->fileSession().markClean();
        clock->advance(6 * 60);
        window->fileSession().setCurrentPath(files.filePath(QStringLiteral("modal.vmq")));
        window->document.setModified(true);
        const QString posted = statement(QStringLiteral("modal.csv"));
        // The command is only posted, not handed over; any read must come from a tick.
        QVERIFY(CommandBlock::post(CommandBlock::Csv, posted));
        QStringList imported;
        window->setPostedFileImport([&](const QString& path) { imported << path; });

        bool saved = false;
        QDialog dialog(window.get());
        // Runs one tick while the dialog is the active modal, samples the save state, then accepts
        // the dialog so exec returns.
        testsupport::whenModal<QDialog>([&](QDialog* open) {
            window->doIdleAction();
            saved = QFile::exists(window->fileSession().currentPath()) && !window->document.modified;
            open->accept();
        });
        dialog.exec();

        QVERIFY(saved);
        QVERIFY(imported.isEmpty());
        // No accounts means New did not run during the held tick.
        QCOMPARE(window->document.accounts.count(false), 0);
        QVERIFY(!window->updateChecker().checkedThisRun());
        qint32 command = 0;
        QString path;
        // The command is still 3, the csv command, so the held tick neither read nor cleared the
        // block.
        readBlock(&command, &path);
        QCOMPARE(command, 3);

        // The next ticks read the block and take the statement up.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                window->doIdleAction();
                return !imported.isEmpty();
            }(),
            slowWait);
        QCOMPARE(imported, QStringList{posted});
        QVERIFY(window->document.accounts.count(false) > 0);
        QVERIFY(window->updateChecker().checkedThisRun());
    }

    void pollImportsStatements_data()
    {
        QTest::addColumn<int>("command");
        // Each value is a command number; it also picks the file suffix in pollImportsStatements.
        QTest::newRow("qif") << 1;
        QTest::newRow("ofx") << 2;
        QTest::newRow("csv") << 3;
    }

    // The path is copied and the block reset and unlocked before the import, so that a
    // second start can post while the import's dialogs are open, and its file is kept.
    void pollImportsStatements()
    {
        QFETCH(int, command);
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
        // Indexed by the command, with slot 0 unused, so command 2 gives "bank file.ofx"; the
        // space in the name checks that the path travels whole.
        const char* const suffixes[] = {"", "qif", "ofx", "csv"};
        const QString path = statement(QStringLiteral("bank file.%1").arg(QLatin1String(suffixes[command])));
        const QString secondPath = statement(QStringLiteral("second.ofx"));
        QVERIFY(CommandBlock::post(command, path));

        QStringList imported;
        qint32 commandDuringImport = -1;
        bool secondPosted = false;
        std::unique_ptr<QThread> second;
        window->setPostedFileImport([&](const QString& p) {
            imported << p;
            // Only the first import starts the second thread; the second import, at the later
            // poll, is merely recorded.
            if (second)
                return;
            // A second start waits on the block's lock; it must
            // get through at once.
            second.reset(QThread::create([&commandDuringImport, secondPath] {
                QString seenPath;
                qint32 seen = -1;
                if (CommandBlock::read(&seen, &seenPath))
                    commandDuringImport = seen;
                CommandBlock::post(CommandBlock::Ofx, secondPath);
            }));
            second->start();
            // Waits inside the import; a thread still blocked after slowWait leaves secondPosted
            // false.
            secondPosted = second->wait(slowWait);
        });
        QVERIFY(handOver(*window));
        // Acts on the command the read handed over, which runs the import callback above.
        window->pollIpcBlock();
        if (second)
            second->wait();

        QCOMPARE(imported, QStringList{path});
        // 0 shows the block had already been reset when the thread read it during the import.
        QCOMPARE(commandDuringImport, 0);
        QVERIFY(secondPosted);

        // The second start's statement is taken by the next polls.
        QVERIFY(handOver(*window));
        window->pollIpcBlock();
        QCOMPARE(imported, (QStringList{path, secondPath}));
        qint32 left = -1;
        QString leftPath;
        // After the second import the block holds no command again.
        readBlock(&left, &leftPath);
        QCOMPARE(left, 0);
    }

    // A "QZV" file has no reader: the window comes to the front once, and the command does
    // not stay in the block to raise it again at every tick.
    void pollRaisesWindowOnceForOtherCommands_data()
    {
        QTest::addColumn<int>("command");
        // 4 is the qzv command; 77 stands for any number the poller does not know.
        QTest::newRow("qzv") << 4;
        QTest::newRow("unknown") << 77;
    }

    void pollRaisesWindowOnceForOtherCommands()
    {
        QFETCH(int, command);
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
        // Another window is made active first, so bringing the main window to the front can be
        // observed.
        window->show();
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        QStringList imported;
        window->setPostedFileImport([&](const QString& p) { imported << p; });

        // The path need not exist: these commands only raise the window.
        QVERIFY(CommandBlock::post(command, QStringLiteral("/old/file.qzv")));
        QVERIFY(handOver(*window));
        window->pollIpcBlock();
        QTRY_COMPARE(QApplication::activeWindow(), window.get());
        qint32 left = -1;
        QString path;
        readBlock(&left, &path);
        // The command was cleared, so it cannot raise the window again at the next poll.
        QCOMPARE(left, 0);

        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        // The second round finds nothing to hand over.
        QVERIFY(!handOver(*window));
        window->pollIpcBlock();
        // Gives a late activation time to happen before the check.
        QTest::qWait(100);
        QCOMPARE(QApplication::activeWindow(), &other);
        QVERIFY(imported.isEmpty());
    }

    void pollWithoutCommandOrBlock()
    {
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
        QStringList imported;
        window->setPostedFileImport([&](const QString& p) { imported << p; });
        // An empty block hands over nothing.
        QVERIFY(!handOver(*window));
        window->pollIpcBlock();
        QFile::remove(CommandBlock::blockPath()); // no block at all
        // With the file gone, a read hands over nothing and raises no error.
        QVERIFY(!handOver(*window));
        window->pollIpcBlock();
        QVERIFY(imported.isEmpty());
    }

    void postedPathIsCheckedFirst_data()
    {
        QTest::addColumn<QString>("name");
        // file makes a statement, folder a directory, fifo a named pipe, and missing leaves
        // nothing at the path.
        QTest::addColumn<QString>("kind"); // file, missing, folder, fifo
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("message"); // empty: no box
        QTest::addColumn<bool>("imported");
        const QString missing =
            QStringLiteral("The statement file \"%1\" does not exist. Nothing was imported.");
        const QString unreadable =
            QStringLiteral("The statement file \"%1\" cannot be read. Nothing was imported.");
        QTest::newRow("statement") << "bank.csv"
                                   << "file" << 3 << QString() << true;
        QTest::newRow("missing") << "gone.qif"
                                 << "missing" << 1 << missing << false;
        QTest::newRow("folder") << "folder.ofx"
                                << "folder" << 2 << unreadable << false;
        QTest::newRow("fifo") << "pipe.csv"
                              << "fifo" << 3 << unreadable << false;
        // A csv file posted under command 1, the qif command, is refused without a box and without
        // an import.
        QTest::newRow("suffix of another command") << "bank.csv"
                                                   << "file" << 1 << QString() << false;
    }

    // A path another process posted is checked before anything is done with it: neither a
    // checkpoint nor an import for a file that is missing, unreadable or not what the
    // command says.
    void postedPathIsCheckedFirst()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(int, command);
        QFETCH(QString, message);
        QFETCH(bool, imported);
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
        const QString path = files.filePath(name);
        // Clears what an earlier row may have left at the path, since "bank.csv" is used by two
        // rows.
        QFile::remove(path);
        if (kind == QLatin1String("file"))
            statement(name);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QStringList taken;
        window->setPostedFileImport([&](const QString& p) { taken << p; });
        QVERIFY(CommandBlock::post(command, path));
        // The read still hands the command over whatever the path is; the path is checked only
        // when pollIpcBlock acts on it.
        QVERIFY(handOver(*window));

        // With no box expected, the handler gets only 20 tries, so it expires soon.
        auto seen = answerBoxes(QMessageBox::Ok, message.isEmpty() ? 20 : 1000);
        window->pollIpcBlock();
        // Gives a late box time to open before the count is checked.
        QTest::qWait(20);
        QCOMPARE(seen->size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(seen->first().title, QStringLiteral("Problem Importing File"));
            // The message shows the path with the platform's native separators.
            QCOMPARE(seen->first().text, message.arg(QDir::toNativeSeparators(path)));
        }
        QCOMPARE(taken, imported ? QStringList{path} : QStringList());
        // Checked for every row, including the accepted one.
        QVERIFY(window->checkpointPath().isEmpty());
        // A folder needs removeRecursively; QFile::remove handles the file and the pipe.
        if (kind != QLatin1String("folder"))
            QFile::remove(path);
        else
            QDir(path).removeRecursively();
    }

    // Another process (a second start stopped in a debugger, say) holds the block's lock:
    // the ticks go on, and the posted statement is taken once the lock is let go.
    void windowKeepsTickingWhileAnotherProcessHoldsTheLock()
    {
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
        QStringList imported;
        window->setPostedFileImport([&](const QString& p) { imported << p; });
        const QString posted = statement(QStringLiteral("held.qif"));
        QVERIFY(CommandBlock::post(CommandBlock::Qif, posted));

        QProcess holder;
        // Re-runs this executable, whose main takes --hold-lock and runs holdLock.
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock")});
        QVERIFY(holder.waitForStarted());
        // Ticking starts only after the child prints "locked", so the lock is surely held by then.
        QVERIFY(holder.waitForReadyRead(30000));
        QVERIFY(holder.readAll().startsWith("locked"));

        // Should a tick wait on the lock, the holder is stopped after a while so that the
        // test ends and reports it instead of hanging.
        std::atomic<bool> ticked{false};
        std::atomic<bool> rescued{false};
        // The pid is taken on this thread, so the watchdog never touches the QProcess object.
        const qint64 holderPid = holder.processId();
        std::thread watchdog([&] {
            // Long after ten ticks on any machine: only a tick that hangs reaches it.
            for (int i = 0; i < 1200 && !ticked; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!ticked) {
                rescued = true;
                ::kill(pid_t(holderPid), SIGKILL);
            }
        });
        // Ten ticks 30 ms apart while the lock is held.
        for (int i = 0; i < 10; ++i) {
            window->doIdleAction();
            QTest::qWait(30);
        }
        ticked = true;
        watchdog.join();
        QVERIFY2(!rescued, "a tick waited on another process's lock");
        // Nothing can be taken while another process holds the lock.
        QVERIFY(imported.isEmpty());

        holder.kill();
        QVERIFY(holder.waitForFinished());
        // Ticks again until the freed block is read and its statement imported.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                window->doIdleAction();
                return !imported.isEmpty();
            }(),
            slowWait);
        QCOMPARE(imported, QStringList{posted});
    }

    // Each way the roots can disagree, the first the child's own: the balance check asks the
    // model, and so sees what the integrity check sees, also totals a whole 64-bit range apart.
    void unequalBalancesEndTheProgram_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("logged");
        const QString more = QStringLiteral("The accounts hold %1 hundredths more than the envelopes.");
        // The -1 row makes the child give its first account 500 hundredths while the envelopes
        // stay at 0, hence "500 hundredths more".
        QTest::newRow("the first account holds more") << -1 << more.arg(500);
        const QList<testsupport::RootsDamage> damages = testsupport::rootsDamages();
        for (int i = 0; i < damages.size(); ++i) {
            const testsupport::RootsDamage& damage = damages.at(i);
            // Damages that leave the roots agreeing cannot end the program and get no row.
            if (damage.agree)
                continue;
            // The row passes the damage's index, so the child applies the same damage from the
            // same list. A difference too large for 64 bits gets its own message.
            QTest::newRow(qPrintable(damage.name))
                << i
                << (damage.differenceFits ? more.arg(damage.difference)
                                          : QStringLiteral("The accounts and the envelopes differ by more "
                                                           "than a 64-bit count of hundredths."));
        }
    }

    // The balance check ends the program; it runs in a child so that this test survives.
    void unequalBalancesEndTheProgram()
    {
        QFETCH(int, which);
        QFETCH(QString, logged);
        QProcess child;
        // Re-runs this executable, whose main takes --unequal-balances and runs runUnequalBalances
        // with the row's number.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--unequal-balances"), QString::number(which)});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAllStandardError());
        // The program must end abnormally, either by crashing or with a non-zero exit code.
        QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral(
                     "box: Fatal Error|Account and Envelope balances are not equal. This means "
                     "that the data file is corrupt. Please write down a description of what you "
                     "did just before getting this message and report it to us as soon as "
                     "possible.The program will quit.")),
                 qPrintable(output));
        // While the box was open, the child's extra ticks opened no second box and auto-save did
        // not write the file.
        QVERIFY2(output.contains(QStringLiteral("boxes while open: 1, saved: no")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("Fatal data error.")), qPrintable(output));
        // The child prints "after the box" only if its tick returns, so this line's absence shows
        // the program ended inside the tick.
        QVERIFY2(!output.contains(QStringLiteral("after the box")), qPrintable(output));
        QVERIFY2(output.contains(logged), qPrintable(output));
    }

    void equalBalancesPass()
    {
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
        // Both roots hold 1250, so the balance check finds them equal.
        window->document.accounts.accountAt(1)->ownBalance = 1250;
        window->document.envelopes.root.ownBalance = 1250;
        QVERIFY(!QApplication::activeModalWidget());
        // Only 20 tries, since no box is expected; any box that does open is recorded.
        auto seen = answerBoxes(QMessageBox::Ok, 20);
        window->doIdleAction();
        QTest::qWait(20);
        QVERIFY(seen->isEmpty());
    }

    void updateReply_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hang");
        // "title|text" joins the box's title and text the way updateReply compares them.
        QTest::addColumn<QString>("box"); // "title|text", empty for none
        // Whether a finished check moves the last-check date to today.
        QTest::addColumn<bool>("dated");
        // The one URL expected to be opened, empty for none.
        QTest::addColumn<QString>("opened");

        const QString offer = QStringLiteral(
            "Check Updates|New version %1 is now available. Would you like to download it now?");
        const QString current = QStringLiteral("Check Updates|Your copy of Velmora is up to date.");
        const QString failed = QStringLiteral(
            "Check Updates|Velmora encountered a network error while trying to check for updates.");
        const QByteArray link = "https://example.org/velmora-next.deb";

        QTest::newRow("newer build, manual")
            << false << 200 << description(versionMajor(), versionMinor(), versionBuild() + 1, link) << false
            << offer.arg(shown(versionMajor(), versionMinor(), versionBuild() + 1)) << true
            << QString::fromLatin1(link);
        // Silent is no bar to an offer: a newer version is still shown.
        QTest::newRow("newer major, silent")
            << true << 200 << description(versionMajor() + 1, 0, 0, link) << false
            << offer.arg(shown(versionMajor() + 1, 0, 0)) << true << QString::fromLatin1(link);
        // The offer is made, but its plain http link is not opened; Yes leads to a second box
        // reporting the refusal.
        QTest::newRow("newer minor, plain link")
            << false << 200 << description(versionMajor(), versionMinor() + 1, 1, "http://example.org/v.deb")
            << false << offer.arg(shown(versionMajor(), versionMinor() + 1, 1)) << true << QString();
        QTest::newRow("same, manual")
            << false << 200 << description(versionMajor(), versionMinor(), versionBuild(), link) << false
            << current << true << QString();
        QTest::newRow("same, silent")
            << true << 200 << description(versionMajor(), versionMinor(), versionBuild(), link) << false
            << QString() << true << QString();
        // A lower major version counts as older even with a higher minor and build, so the major
        // number is compared first.
        QTest::newRow("older, manual")
            << false << 200 << description(versionMajor() - 1, versionMinor() + 5, versionBuild() + 5, link)
            << false << current << true << QString();
        // A failed check shows the network-error box when asked for by hand and leaves the date as
        // it was.
        QTest::newRow("http error, manual")
            << false << 404 << QByteArray("missing") << false << failed << false << QString();
        QTest::newRow("http error, silent")
            << true << 500 << QByteArray("broken") << false << QString() << false << QString();
        // A reply that is not a whole update description is refused like a failed one.
        QTest::newRow("not xml, manual")
            << false << 200 << QByteArray("major=9 minor=9") << false << failed << false << QString();
        QTest::newRow("child element in a field")
            << false << 200
            << QByteArray("<update><major>4</major><minor>1</minor><build>2<b/>09</build><dlink/></update>")
            << false << failed << false << QString();
        // Cutting the last nine bytes leaves the description unclosed; though it names a much
        // newer major version, it is refused with no box and no date.
        QTest::newRow("unclosed, silent")
            << true << 200 << description(versionMajor() + 90, 1, 0, link).chopped(9) << false << QString()
            << false << QString();
        // The stub stays silent and the deadline set in updateReply ends the wait as a failure.
        QTest::newRow("too slow, manual")
            << false << 200 << description(versionMajor(), versionMinor(), versionBuild() + 1, link) << true
            << failed << false << QString();
        // The body is padded past 70 KiB with a comment ahead of a description naming a newer
        // version, and is still refused as failed.
        QTest::newRow("too big, manual") << false << 200
                                         << ("<u><!--" + QByteArray(70 * 1024, 'x') + "-->"
                                             + description(versionMajor() + 1, 0, 0, link).mid(21) + "</u>")
                                         << false << failed << false << QString();
    }

    void updateReply()
    {
        QFETCH(bool, silent);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hang);
        QFETCH(QString, box);
        QFETCH(bool, dated);
        QFETCH(QString, opened);

        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
        // Only the server that never answers meets the deadline; a loaded machine may take
        // longer than that over the others.
        if (hang)
            window->updateChecker().setDeadline(500);
        // An older date, so a check that succeeded shows up as the date moving to today.
        const QDate earlier(2025, 7, 1);
        window->document.settings.setValue(SettingsScope::Application,
                                           QStringLiteral("AppSettings.autoUpdateLastCheck"), earlier);
        const QDate today(2026, 2, 3);
        fixDay(today);
        stub->answer(status, body);
        // Silent makes the stub hold back its reply, for the too-slow row.
        stub->silent = hang;

        // The silent path calls the check directly; the manual path goes through the Help menu's
        // action.
        if (silent)
            window->checkForUpdates(true);
        else
            part<QAction>(window.get(), "actionHelpUpdates")->trigger();
        // Both hold as soon as the check starts, before any reply arrives.
        QVERIFY(window->updateChecker().pending());
        QVERIFY(window->updateChecker().checkedThisRun());
        QTRY_VERIFY_WITH_TIMEOUT(!window->updateChecker().pending(), slowWait);
        // Even a failed or timed-out check leaves a result ready for the next tick to show.
        QVERIFY(window->updateChecker().replyReady());

        // Exactly one request, a GET for the update description with a query string.
        QCOMPARE(stub->requests.size(), 1);
        QVERIFY2(stub->requests.first().startsWith(QStringLiteral("GET /updates.xml?")),
                 qPrintable(stub->requests.first()));

        // An offered link that is refused after Yes is reported in a box of its own.
        const bool refused = box.contains(QStringLiteral("New version")) && opened.isEmpty();
        // One extra box is answered with OK, for the refused-link report.
        auto seen = answerBoxes(QMessageBox::Yes, box.isEmpty() ? 20 : 1000, 1);
        // The tick shows the ready result, so the box opens within this call.
        window->doIdleAction();
        QTest::qWait(20);
        // For instance "newer minor, plain link" gives two boxes, the offer and the refusal.
        QCOMPARE(seen->size(), box.isEmpty() ? 0 : refused ? 2 : 1);
        if (!box.isEmpty())
            QCOMPARE(seen->first().title + QLatin1Char('|') + seen->first().text, box);
        // The result is used up once shown.
        QVERIFY(!window->updateChecker().replyReady());

        QCOMPARE(window->document.settings
                     .value(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdateLastCheck"))
                     .toDate(),
                 dated ? today : earlier);
        // Only rows with an accepted https link open anything.
        QCOMPARE(recorder.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});

        // Shown once: the next tick has nothing to show.
        auto again = answerBoxes(QMessageBox::Yes, 20);
        window->doIdleAction();
        QTest::qWait(20);
        QVERIFY(again->isEmpty());
        if (hang)
            stub->release();
    }

    // An endpoint whose certificate cannot be trusted is a failed check, never a reply.
    void untrustedCertificateIsANetworkError()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend");
        QTemporaryDir keys;
        const QString certPath = keys.filePath(QStringLiteral("cert.pem"));
        const QString keyPath = keys.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath});
        // A missing openssl tool skips the case rather than failing it.
        if (!openssl.waitForStarted())
            QSKIP("no openssl to make a certificate with");
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        QFile certFile(certPath);
        QFile keyFile(keyPath);
        QVERIFY(certFile.open(QIODevice::ReadOnly));
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certFile.readAll(), QSsl::Pem));
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
        QSslServer server;
        server.setSslConfiguration(tls);
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int served = 0;
        // Any request gets an empty 200 reply and is counted, so served staying 0 shows the
        // connection was refused before any HTTP request was sent.
        connect(&server, &QSslServer::pendingConnectionAvailable, this, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket, &served] {
                    ++served;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // The site URL is read when the check starts, so setting it here, before the window
        // exists, sends the check to this server.
        qputenv("VELMORA_SITE_URL",
                QStringLiteral("https://127.0.0.1:%1/").arg(server.serverPort()).toUtf8());

        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
        const QDate earlier(2025, 7, 1);
        window->document.settings.setValue(SettingsScope::Application,
                                           QStringLiteral("AppSettings.autoUpdateLastCheck"), earlier);
        window->doHelpUpdates();
        QTRY_VERIFY_WITH_TIMEOUT(!window->updateChecker().pending(), slowWait);
        QCOMPARE(served, 0);
        // A refused certificate is a failed check, so the last-check date does not move.
        QCOMPARE(window->document.settings
                     .value(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdateLastCheck"))
                     .toDate(),
                 earlier);
        auto seen = answerBoxes(QMessageBox::Ok);
        // Shows the ready result directly instead of through a tick.
        window->showUpdateResult();
        QCOMPARE(seen->size(), 1);
        QCOMPARE(seen->first().text,
                 QStringLiteral("Velmora encountered a network error while trying to check for updates."));
    }

    // A check the user asks for while an automatic one hangs on a server that never ends
    // replaces it and is answered.
    void userCheckAnswersWhileAutomaticOneHangs()
    {
        auto window = makeWindow();
        BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
        // The stub keeps its reply from ever finishing, so the automatic check stays pending.
        stub->trickle();
        fixDay(buildDate().addDays(5));
        // Five days past the build date, with the date fixed by fixDay.
        window->autoUpdateCheck();
        QVERIFY(window->updateChecker().pending());
        // The automatic request has reached the stub before the manual check starts.
        QTRY_COMPARE_WITH_TIMEOUT(stub->requests.size(), 1, slowWait);

        auto stub2 = std::make_unique<testsupport::UpdateStub>();
        stub2->answer(200, description(versionMajor(), versionMinor(), versionBuild(), ""));
        // The manual check reads this URL when it starts, so it goes to the second stub.
        qputenv("VELMORA_SITE_URL", stub2->base().toUtf8());
        part<QAction>(window.get(), "actionHelpUpdates")->trigger();
        // No longer pending, although the first request is still trickling.
        QTRY_VERIFY_WITH_TIMEOUT(!window->updateChecker().pending(), slowWait);
        QCOMPARE(stub2->requests.size(), 1);
        auto seen = answerBoxes(QMessageBox::Ok);
        // The tick shows the manual check's result.
        window->doIdleAction();
        QCOMPARE(seen->size(), 1);
        QCOMPARE(seen->first().text, QStringLiteral("Your copy of Velmora is up to date."));
    }

    void downloadLinkIsChecked_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << "https://example.org/get/velmora.deb"
                               << "https://example.org/get/velmora.deb";
        // Surrounding whitespace is trimmed before the link is checked.
        QTest::newRow("https, spaces around") << "  https://example.org/v.deb\n"
                                              << "https://example.org/v.deb";
        // The scheme comes out lower-case in the URL that is opened.
        QTest::newRow("upper-case scheme") << "HTTPS://example.org/v.deb"
                                           << "https://example.org/v.deb";
        QTest::newRow("http") << "http://example.org/v.deb" << QString();
        QTest::newRow("file") << "file:///etc/passwd" << QString();
        QTest::newRow("script") << "javascript:alert(1)" << QString();
        QTest::newRow("ftp") << "ftp://example.org/v.deb" << QString();
        // An https link with no host is refused too.
        QTest::newRow("no host") << "https:///v.deb" << QString();
        QTest::newRow("relative") << "velmora.deb" << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void downloadLinkIsChecked()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        auto window = makeWindow();
        // A newer major version, so the offer always appears and the link is what decides the
        // result.
        stub->answer(200, description(versionMajor() + 1, 0, 0, link.toUtf8()));
        window->checkForUpdates(true);
        QTRY_VERIFY_WITH_TIMEOUT(window->updateChecker().replyReady(), slowWait);
        // Yes to the offer, and OK to the refusal report if one follows.
        auto seen = answerBoxes(QMessageBox::Yes, 1000, 1);
        window->showUpdateResult();
        QTest::qWait(20);
        QCOMPARE(recorder.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
        // A link that is refused after the user said Yes is reported.
        QCOMPARE(seen->size(), opened.isEmpty() ? 2 : 1);
        if (opened.isEmpty()) {
            QCOMPARE(seen->at(1).title, QStringLiteral("Check Updates"));
            QCOMPARE(seen->at(1).text,
                     QStringLiteral("Velmora did not open the download link, because it is not a secure web "
                                    "address: \"%1\"")
                         .arg(link.trimmed()));
        }
    }

    void declinedDownloadOpensNothing()
    {
        auto window = makeWindow();
        stub->answer(200, description(versionMajor() + 1, 0, 0, "https://example.org/v.deb"));
        // A manual check; the link is valid, so only the No answer keeps it from being opened.
        window->checkForUpdates(false);
        QTRY_VERIFY_WITH_TIMEOUT(window->updateChecker().replyReady(), slowWait);
        auto seen = answerBoxes(QMessageBox::No);
        window->showUpdateResult();
        // No is answered with nothing further: one box, no report.
        QCOMPARE(seen->size(), 1);
        QVERIFY(recorder.urls.isEmpty());
    }

    void resetMessages()
    {
        auto window = makeWindow();
        VelmoraSettings& settings = window->document.settings;
        const QStringList keys{QStringLiteral("APlanModel.showTweaks"),
                               QStringLiteral("AutoFillDialog.display"),
                               QStringLiteral("EnvelopeListView.watchdogWarnings"),
                               QStringLiteral("ImportCheckpoint.information")};
        // Every message key starts off, so only the reset can turn them back on.
        for (const QString& key : keys)
            settings.setValue(SettingsScope::Application, key, false);
        // Auto-save is also off, to check that the reset leaves it alone.
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), false);
        auto seen = answerBoxes(QMessageBox::Ok, 20);
        part<QAction>(window.get(), "actionResetMessages")->trigger();
        QTest::qWait(20);
        QVERIFY(seen->isEmpty());
        for (const QString& key : keys) {
            // The fallback is false, so a true value must have been stored by the reset.
            const QVariant value = settings.value(SettingsScope::Application, key, false);
            QCOMPARE(value.toBool(), true);
        }
        // The fallback here is true, so reading false shows auto-save kept its stored value.
        QCOMPARE(
            settings.value(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), true).toBool(),
            false);
    }

    void aboutRunsModally()
    {
        auto window = makeWindow();
        QWidget* parent = nullptr;
        bool modal = false;
        bool about = false;
        // Samples the dialog's type, parent and modality while it is open, then rejects it so the
        // action returns.
        testsupport::whenModal<QDialog>([&](QDialog* dialog) {
            about = dynamic_cast<AboutDialog*>(dialog) != nullptr;
            parent = dialog->parentWidget();
            modal = dialog->isModal();
            dialog->reject();
        });
        part<QAction>(window.get(), "actionHelpAbout")->trigger();
        QVERIFY(about);
        QCOMPARE(parent, window.get());
        QVERIFY(modal);
    }
};

// The child of unequalBalancesEndTheProgram: a budget whose roots disagree (its account side
// holds more than its envelope side, or the damage of the row given), one tick, and a report
// of what the box said.
static int runUnequalBalances(int which)
{
    // A temporary folder for the file auto-save would write.
    QTemporaryDir files;
    MainWindow window;
    window.document.settings.appSettings.clear();
    window.init();
    // One account on the account side, whose balance the row then changes.
    window.document.accounts.insertAccount(0, Checking, 0);
    if (which < 0)
        window.document.accounts.accountAt(1)->ownBalance = 500;
    else
        testsupport::rootsDamages().at(which).damage(window.document);
    VelmoraSettings& settings = window.document.settings;
    // Auto-save is on, a path is set and the document is modified, so the report can tell whether
    // a save happened while the box was open.
    settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), true);
    window.fileSession().setCurrentPath(files.filePath(QStringLiteral("corrupt.vmq")));
    window.document.setModified(true);
    // Prints the box's title and text, runs two more ticks inside the box, counts the visible
    // message boxes and checks whether the file exists, then clicks OK.
    testsupport::whenModal<QMessageBox>([&](QMessageBox* box) {
        std::fprintf(stderr, "box: %s|%s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
        // Ticks keep firing inside the box.
        window.doIdleAction();
        window.doIdleAction();
        int boxes = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget) && widget->isVisible())
                ++boxes;
        std::fprintf(stderr, "boxes while open: %d, saved: %s\n", boxes,
                     QFile::exists(window.fileSession().currentPath()) ? "yes" : "no");
        // Flushed before OK, since the program is expected to end right after the click.
        std::fflush(stderr);
        box->button(QMessageBox::Ok)->click();
    });
    // The one tick whose balance check opens the box.
    window.doIdleAction();
    // Reached only if the tick returns; the return of 0 would then fail the parent's exit check.
    std::fprintf(stderr, "after the box\n");
    return 0;
}

// The child of windowKeepsTickingWhileAnotherProcessHoldsTheLock: holds the block's lock
// until it is killed.
static int holdLock()
{
    QLockFile held(CommandBlock::blockLockPath());
    // A stale-lock time of 0 means this holder never treats an existing lock as stale.
    held.setStaleLockTime(0);
    // One attempt without waiting; if the lock is already held, the child exits with 3 without
    // printing "locked", and the parent's check fails.
    if (!held.tryLock(0))
        return 3;
    // The line the parent waits for before it starts ticking.
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    // Sleeps until the parent kills it, keeping the lock held all that time.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

int main(int argc, char** argv)
{
    // The lock holder needs no widgets, so it runs under a QCoreApplication and returns before
    // QApplication is made.
    if (argc > 1 && QByteArray(argv[1]) == "--hold-lock") {
        QCoreApplication app(argc, argv);
        return holdLock();
    }
    QApplication app(argc, argv);
    // Registers the compiled-in velmora resources before any window is built.
    Q_INIT_RESOURCE(velmora);
    // The unequal-balances child builds a MainWindow, so it runs after QApplication exists.
    if (argc > 2 && QByteArray(argv[1]) == "--unequal-balances")
        return runUnequalBalances(QByteArray(argv[2]).toInt());
    TestIdleTick test;
    // qExec gets the command line, so test selection options pass through.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_idletick.moc"
