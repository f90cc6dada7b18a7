#include "app/commandblock.h"
#include "app/mainwindow.h"
#include "app/version.h"
#include "foundation/ovdate.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"
#include "tests/support/whenmodal.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSharedMemory>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <cstdio>
#include <memory>

#include "app/aboutdialog.h"

// Stands in for the browser: every address the program opens lands here.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void record(const QUrl& url) { urls.append(url); }
};

// The update endpoint on 127.0.0.1: records each request line and answers with a fixed
// status and body, or holds the connection without a word when told to.
class UpdateStub : public QObject
{
    Q_OBJECT
public:
    UpdateStub()
    {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, &UpdateStub::onConnection);
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()); }

    void answer(int code, const QByteArray& content)
    {
        status = code;
        body = content;
        silent = false;
    }

    // Sends the answer to every connection that was held.
    void release()
    {
        silent = false;
        const auto held = waiting;
        waiting.clear();
        for (const QPointer<QTcpSocket>& socket : held)
            if (socket)
                reply(socket);
    }

    QStringList requests;
    bool silent = false;

private slots:
    void onConnection()
    {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                buffered[socket] += socket->readAll();
                if (!buffered[socket].contains("\r\n\r\n"))
                    return;
                requests << QString::fromLatin1(buffered[socket].left(buffered[socket].indexOf("\r\n")));
                if (silent)
                    waiting << socket;
                else
                    reply(socket);
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

private:
    void reply(QTcpSocket* socket)
    {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
        head += "Content-Type: text/xml\r\nConnection: close\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n";
        socket->write(head + body);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    int status = 200;
    QByteArray body;
    QList<QPointer<QTcpSocket>> waiting;
    QHash<QTcpSocket*, QByteArray> buffered;
};

namespace {

QByteArray description(int major, int minor, int build, const QByteArray& link)
{
    return "<?xml version=\"1.0\"?><update><product>velmora</product><major>" + QByteArray::number(major)
           + "</major><minor>" + QByteArray::number(minor) + "</minor><build>" + QByteArray::number(build)
           + "</build><dlink>" + link + "</dlink></update>";
}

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

    static void addAccount(MainWindow& window) { window.document.accounts.insertAccount(0, Checking, 0); }

    // Answers the next message box with the button and keeps what it said.
    static std::shared_ptr<QList<Box>> answerBoxes(QMessageBox::StandardButton button, int tries = 1000)
    {
        auto seen = std::make_shared<QList<Box>>();
        testsupport::whenModal<QMessageBox>(
            [seen, button](QMessageBox* box) {
                seen->append({box->windowTitle(), box->text()});
                box->button(button) ? box->button(button)->click() : box->reject();
            },
            tries);
        return seen;
    }

    static void readBlock(qint32* command, QString* path)
    {
        QSharedMemory block(QString::fromLatin1(CommandBlock::key));
        QVERIFY(block.attach());
        QVERIFY(block.lock());
        *command = CommandBlock::decodeCommand(static_cast<const char*>(block.constData()));
        *path = CommandBlock::decodePath(static_cast<const char*>(block.constData()));
        block.unlock();
    }

    UrlRecorder recorder;
    std::unique_ptr<UpdateStub> stub;
    std::unique_ptr<QSharedMemory> block;
    QTemporaryDir files;

private slots:
    void initTestCase()
    {
        for (const char* scheme : {"https", "http", "file", "ftp", "javascript"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "record");
    }

    void cleanupTestCase()
    {
        for (const char* scheme : {"https", "http", "file", "ftp", "javascript"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

    void init()
    {
        recorder.urls.clear();
        stub = std::make_unique<UpdateStub>();
        qputenv("VELMORA_SITE_URL", stub->base().toUtf8());
        setOvToday(buildDate().addDays(1));
        block = std::make_unique<QSharedMemory>(QString::fromLatin1(CommandBlock::key));
        QVERIFY(CommandBlock::setUp(*block, nullptr));
    }

    void cleanup()
    {
        block.reset();
        stub.reset();
        setOvToday(QDate());
    }

    void idleTimerStartsOnce()
    {
        auto window = makeWindow();
        addAccount(*window);
        QVERIFY(!window->idleTimer);
        window->startIdleAction();
        QTimer* timer = window->idleTimer;
        QVERIFY(timer);
        QCOMPARE(timer->parent(), window.get());
        QCOMPARE(timer->interval(), 250);
        QVERIFY(timer->isActive());
        QVERIFY(!timer->isSingleShot());
        window->startIdleAction();
        QCOMPARE(window->idleTimer, timer);
        QCOMPARE(window->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly).count(timer), 1);

        // The timer really runs the tick: a posted statement is taken up on its own.
        QStringList imported;
        window->importPostedFile = [&](const QString& path) { imported << path; };
        QVERIFY(CommandBlock::post(1, QStringLiteral("/in/bank.qif")));
        QTRY_COMPARE(imported, QStringList{QStringLiteral("/in/bank.qif")});

        // The envelope watchdog's handler hangs on the same timer.
        QVERIFY(QObject::disconnect(timer, &QTimer::timeout, window->envelopeListWidget()->view,
                                    &EnvelopeListView::doIdleAction));
    }

    // One tick: auto-save, then the poll, then New for a budget without accounts, then the
    // automatic update check.
    void tickRunsItsStepsInOrder()
    {
        auto window = makeWindow();
        window->wizardOnNew = false;
        VelmoraSettings& settings = window->document.settings;
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), true);
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSaveMins"),
                          QStringLiteral("5"));
        window->fixedNow = QDateTime(QDate(2025, 8, 1), QTime(12, 0));
        window->lastCleanTime = window->fixedNow.addSecs(-6 * 60);
        window->currentPath = files.filePath(QStringLiteral("order.vmq"));
        window->document.setModified(true);
        setOvToday(buildDate().addDays(10));
        stub->answer(200, description(4, 1, 208, "https://example.org/v.deb"));
        QVERIFY(CommandBlock::post(3, QStringLiteral("/in/order.csv")));

        bool savedBeforeImport = false;
        int accountsAtImport = -1;
        bool updateBeforeImport = true;
        window->importPostedFile = [&](const QString&) {
            savedBeforeImport = QFile::exists(window->currentPath) && !window->document.modified;
            accountsAtImport = window->document.accounts.count(false);
            updateBeforeImport = window->updatePending || window->updateCheckedThisRun;
        };
        window->doIdleAction();

        QVERIFY(savedBeforeImport);
        QCOMPARE(accountsAtImport, 0);
        QVERIFY(!updateBeforeImport);
        QVERIFY(window->document.accounts.count(false) > 0); // New built the default budget
        QVERIFY(window->updateCheckedThisRun);
        QVERIFY(window->updatePending);
        QTRY_COMPARE(stub->requests.size(), 1);
    }

    // While a dialog is open only the balance check and auto-save run; the rest waits.
    void modalDialogHoldsTheTick()
    {
        auto window = makeWindow();
        window->wizardOnNew = false;
        VelmoraSettings& settings = window->document.settings;
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), true);
        window->fixedNow = QDateTime(QDate(2025, 8, 1), QTime(12, 0));
        window->lastCleanTime = window->fixedNow.addSecs(-6 * 60);
        window->currentPath = files.filePath(QStringLiteral("modal.vmq"));
        window->document.setModified(true);
        setOvToday(buildDate().addDays(10));
        QVERIFY(CommandBlock::post(3, QStringLiteral("/in/modal.csv")));
        QStringList imported;
        window->importPostedFile = [&](const QString& path) { imported << path; };

        bool saved = false;
        QDialog dialog(window.get());
        testsupport::whenModal<QDialog>([&](QDialog* open) {
            window->doIdleAction();
            saved = QFile::exists(window->currentPath) && !window->document.modified;
            open->accept();
        });
        dialog.exec();

        QVERIFY(saved);
        QVERIFY(imported.isEmpty());
        QCOMPARE(window->document.accounts.count(false), 0);
        QVERIFY(!window->updateCheckedThisRun);
        qint32 command = 0;
        QString path;
        readBlock(&command, &path);
        QCOMPARE(command, 3);

        window->doIdleAction();
        QCOMPARE(imported, QStringList{QStringLiteral("/in/modal.csv")});
        QVERIFY(window->document.accounts.count(false) > 0);
        QVERIFY(window->updateCheckedThisRun);
    }

    void pollImportsStatements_data()
    {
        QTest::addColumn<int>("command");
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
        addAccount(*window);
        const QString path = QStringLiteral("/statements/%1/bank file.txt").arg(command);
        QVERIFY(CommandBlock::post(command, path));

        QStringList imported;
        qint32 commandDuringImport = -1;
        bool secondPosted = false;
        std::unique_ptr<QThread> second;
        window->importPostedFile = [&](const QString& p) {
            imported << p;
            if (second)
                return;
            // A second start waits on the block's lock (attaching takes it too); it must
            // get through at once.
            second.reset(QThread::create([&commandDuringImport] {
                QSharedMemory view(QString::fromLatin1(CommandBlock::key));
                if (view.attach(QSharedMemory::ReadOnly) && view.lock()) {
                    commandDuringImport =
                        CommandBlock::decodeCommand(static_cast<const char*>(view.constData()));
                    view.unlock();
                }
                CommandBlock::post(2, QStringLiteral("/statements/second.ofx"));
            }));
            second->start();
            secondPosted = second->wait(5000);
        };
        window->pollIpcBlock();
        if (second)
            second->wait();

        QCOMPARE(imported, QStringList{path});
        QCOMPARE(commandDuringImport, 0);
        QVERIFY(secondPosted);

        // The second start's statement is taken by the next poll.
        window->pollIpcBlock();
        QCOMPARE(imported, (QStringList{path, QStringLiteral("/statements/second.ofx")}));
        qint32 left = -1;
        QString leftPath;
        readBlock(&left, &leftPath);
        QCOMPARE(left, 0);
    }

    // A "QZV" file has no reader: the window comes to the front once, and the command does
    // not stay in the block to raise it again at every tick.
    void pollRaisesWindowOnceForOtherCommands_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("qzv") << 4;
        QTest::newRow("unknown") << 77;
    }

    void pollRaisesWindowOnceForOtherCommands()
    {
        QFETCH(int, command);
        auto window = makeWindow();
        addAccount(*window);
        window->show();
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        QStringList imported;
        window->importPostedFile = [&](const QString& p) { imported << p; };

        QVERIFY(CommandBlock::post(command, QStringLiteral("/old/file.qzv")));
        window->pollIpcBlock();
        QTRY_COMPARE(QApplication::activeWindow(), window.get());
        qint32 left = -1;
        QString path;
        readBlock(&left, &path);
        QCOMPARE(left, 0);

        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        window->pollIpcBlock();
        QTest::qWait(100);
        QCOMPARE(QApplication::activeWindow(), &other);
        QVERIFY(imported.isEmpty());
    }

    void pollWithoutCommandOrBlock()
    {
        auto window = makeWindow();
        addAccount(*window);
        QStringList imported;
        window->importPostedFile = [&](const QString& p) { imported << p; };
        window->pollIpcBlock();
        block.reset(); // no block at all
        window->pollIpcBlock();
        QVERIFY(imported.isEmpty());
    }

    // The balance check ends the program; it runs in a child so that this test survives.
    void unequalBalancesEndTheProgram()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--unequal-balances")});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral(
                     "box: Fatal Error|Account and Envelope balances are not equal. This means "
                     "that the data file is corrupt. Please write down a description of what you "
                     "did just before getting this message and report it to us as soon as "
                     "possible.The program will quit.")),
                 qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("boxes while open: 1, saved: no")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("Fatal data error.")), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("after the box")), qPrintable(output));
    }

    void equalBalancesPass()
    {
        auto window = makeWindow();
        addAccount(*window);
        window->document.accounts.accountAt(1)->ownBalance = 1250;
        window->document.envelopes.root.ownBalance = 1250;
        QVERIFY(!QApplication::activeModalWidget());
        window->doIdleAction();
        QVERIFY(!window->balanceFailureShown);
    }

    void autoUpdateSchedule_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QVariant>("lastCheck");
        QTest::addColumn<QVariant>("days");
        QTest::addColumn<bool>("checks");
        const QDate built = buildDate();
        QTest::newRow("never, build day") << built << QVariant() << QVariant() << false;
        QTest::newRow("never, one day on") << built.addDays(1) << QVariant() << QVariant() << false;
        QTest::newRow("never, two days on") << built.addDays(2) << QVariant() << QVariant() << true;
        QTest::newRow("7 days, on the 8th")
            << QDate(2026, 3, 8) << QVariant(QDate(2026, 3, 1)) << QVariant(QStringLiteral("7")) << false;
        QTest::newRow("7 days, on the 9th")
            << QDate(2026, 3, 9) << QVariant(QDate(2026, 3, 1)) << QVariant(QStringLiteral("7")) << true;
        QTest::newRow("not a date") << built.addDays(2) << QVariant(QStringLiteral("soon")) << QVariant()
                                    << true;
    }

    void autoUpdateSchedule()
    {
        QFETCH(QDate, today);
        QFETCH(QVariant, lastCheck);
        QFETCH(QVariant, days);
        QFETCH(bool, checks);
        auto window = makeWindow();
        VelmoraSettings& settings = window->document.settings;
        if (lastCheck.isValid())
            settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdateLastCheck"),
                              lastCheck);
        if (days.isValid())
            settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdateDays"), days);
        setOvToday(today);
        stub->answer(200, description(4, 1, 208, ""));
        window->autoUpdateCheck();
        QVERIFY(window->updateCheckedThisRun);
        QCOMPARE(window->updatePending, checks);
        if (checks) {
            QTRY_VERIFY(!window->updatePending);
            QCOMPARE(stub->requests.size(), 1);
        }

        // Weighed once per run: a later day changes nothing.
        setOvToday(today.addDays(100));
        QTRY_VERIFY(!window->updatePending);
        window->autoUpdateCheck();
        QVERIFY(!window->updatePending);
        QTest::qWait(50);
        QCOMPARE(stub->requests.size(), checks ? 1 : 0);
    }

    void autoUpdateOffIsReadAgain()
    {
        auto window = makeWindow();
        VelmoraSettings& settings = window->document.settings;
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdate"), false);
        setOvToday(buildDate().addDays(30));
        window->autoUpdateCheck();
        QVERIFY(!window->updateCheckedThisRun);
        QVERIFY(!window->updatePending);
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdate"), true);
        window->autoUpdateCheck();
        QVERIFY(window->updatePending);
    }

    void updateReply_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hang");
        QTest::addColumn<QString>("box"); // "title|text", empty for none
        QTest::addColumn<bool>("dated");
        QTest::addColumn<QString>("opened");

        const QString offer = QStringLiteral(
            "Check Updates|New version %1 is now available. Would you like to download it now?");
        const QString current = QStringLiteral("Check Updates|Your copy of Velmora is up to date.");
        const QString failed = QStringLiteral(
            "Check Updates|Velmora encountered a network error while trying to check for updates.");
        const QByteArray link = "https://example.org/velmora-4.1.209.deb";

        QTest::newRow("newer build, manual")
            << false << 200 << description(4, 1, 209, link) << false
            << offer.arg(QStringLiteral("4.1 Build 209")) << true << QString::fromLatin1(link);
        QTest::newRow("newer major, silent")
            << true << 200 << description(5, 0, 0, link) << false << offer.arg(QStringLiteral("5.0 Build 0"))
            << true << QString::fromLatin1(link);
        QTest::newRow("newer minor, plain link")
            << false << 200 << description(4, 2, 1, "http://example.org/v.deb") << false
            << offer.arg(QStringLiteral("4.2 Build 1")) << true << QString();
        QTest::newRow("same, manual")
            << false << 200 << description(4, 1, 208, link) << false << current << true << QString();
        QTest::newRow("same, silent")
            << true << 200 << description(4, 1, 208, link) << false << QString() << true << QString();
        QTest::newRow("older, manual")
            << false << 200 << description(4, 0, 999, link) << false << current << true << QString();
        QTest::newRow("http error, manual")
            << false << 404 << QByteArray("missing") << false << failed << false << QString();
        QTest::newRow("http error, silent")
            << true << 500 << QByteArray("broken") << false << QString() << false << QString();
        QTest::newRow("not xml, manual")
            << false << 200 << QByteArray("major=9 minor=9") << false << current << true << QString();
        QTest::newRow("child element ends the parse")
            << false << 200 << QByteArray("<u><major>4</major><minor>1</minor><build>2<b/>09</build></u>")
            << false << current << true << QString();
        QTest::newRow("too slow, manual")
            << false << 200 << description(4, 1, 209, link) << true << failed << false << QString();
        QTest::newRow("too big, manual")
            << false << 200
            << ("<u><!--" + QByteArray(70 * 1024, 'x') + "-->" + description(9, 0, 0, link).mid(21) + "</u>")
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
        addAccount(*window);
        window->updateTransferTimeout = 500;
        const QDate earlier(2025, 7, 1);
        window->document.settings.setValue(SettingsScope::Application,
                                           QStringLiteral("AppSettings.autoUpdateLastCheck"), earlier);
        const QDate today(2026, 2, 3);
        setOvToday(today);
        stub->answer(status, body);
        stub->silent = hang;

        if (silent)
            window->checkForUpdates(true);
        else
            window->actionHelpUpdates->trigger();
        QVERIFY(window->updatePending);
        QVERIFY(window->updateCheckedThisRun);
        QTRY_VERIFY_WITH_TIMEOUT(!window->updatePending, 10000);
        QVERIFY(window->updateReplyReady);

        QCOMPARE(stub->requests.size(), 1);
        const QUrl asked(stub->base() + stub->requests.first().section(QLatin1Char(' '), 1, 1).mid(1));
        QVERIFY2(stub->requests.first().startsWith(QStringLiteral("GET /updates.xml?")),
                 qPrintable(stub->requests.first()));
        const QList<QPair<QString, QString>> expectedQuery{
            {QStringLiteral("product"), QStringLiteral("velmora")},
            {QStringLiteral("platform"), QStringLiteral("2")},
            {QStringLiteral("version"), QStringLiteral("4.1.208.0")},
            {QStringLiteral("guid"), QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e")}};
        QCOMPARE(QUrlQuery(asked).queryItems(QUrl::FullyDecoded), expectedQuery);

        auto seen = answerBoxes(QMessageBox::Yes, box.isEmpty() ? 20 : 1000);
        window->doIdleAction();
        QTest::qWait(20);
        QCOMPARE(seen->size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QCOMPARE(seen->first().title + QLatin1Char('|') + seen->first().text, box);
        QVERIFY(!window->updateReplyReady);

        QCOMPARE(window->document.settings
                     .value(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdateLastCheck"))
                     .toDate(),
                 dated ? today : earlier);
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
        qputenv("VELMORA_SITE_URL",
                QStringLiteral("https://127.0.0.1:%1/").arg(server.serverPort()).toUtf8());

        auto window = makeWindow();
        addAccount(*window);
        const QDate earlier(2025, 7, 1);
        window->document.settings.setValue(SettingsScope::Application,
                                           QStringLiteral("AppSettings.autoUpdateLastCheck"), earlier);
        window->doHelpUpdates();
        QTRY_VERIFY_WITH_TIMEOUT(!window->updatePending, 20000);
        QVERIFY(window->updateNetworkError);
        QCOMPARE(served, 0);
        QCOMPARE(window->document.settings
                     .value(SettingsScope::Application, QStringLiteral("AppSettings.autoUpdateLastCheck"))
                     .toDate(),
                 earlier);
        auto seen = answerBoxes(QMessageBox::Ok);
        window->showUpdateResult();
        QCOMPARE(seen->size(), 1);
        QCOMPARE(seen->first().text,
                 QStringLiteral("Velmora encountered a network error while trying to check for updates."));
    }

    // One request at a time: a manual check while an automatic one is pending asks nothing,
    // and the pending reply is then shown as the silent one it is.
    void manualCheckDuringPendingOne()
    {
        auto window = makeWindow();
        stub->answer(200, description(4, 1, 208, ""));
        stub->silent = true;
        setOvToday(buildDate().addDays(5));
        window->autoUpdateCheck();
        QVERIFY(window->updatePending);
        QTRY_COMPARE(stub->requests.size(), 1);
        window->doHelpUpdates();
        QVERIFY(window->updateSilent);
        stub->release();
        QTRY_VERIFY(!window->updatePending);
        QCOMPARE(stub->requests.size(), 1);
        auto seen = answerBoxes(QMessageBox::Ok, 20);
        window->showUpdateResult();
        QTest::qWait(20);
        QVERIFY(seen->isEmpty());
    }

    void downloadLinkIsChecked_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << "https://example.org/get/velmora.deb"
                               << "https://example.org/get/velmora.deb";
        QTest::newRow("https, spaces around") << "  https://example.org/v.deb\n"
                                              << "https://example.org/v.deb";
        QTest::newRow("upper-case scheme") << "HTTPS://example.org/v.deb"
                                           << "https://example.org/v.deb";
        QTest::newRow("http") << "http://example.org/v.deb" << QString();
        QTest::newRow("file") << "file:///etc/passwd" << QString();
        QTest::newRow("script") << "javascript:alert(1)" << QString();
        QTest::newRow("ftp") << "ftp://example.org/v.deb" << QString();
        QTest::newRow("no host") << "https:///v.deb" << QString();
        QTest::newRow("relative") << "velmora.deb" << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void downloadLinkIsChecked()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        auto window = makeWindow();
        window->updateReplyReady = true;
        window->updateNetworkError = false;
        window->updateSilent = true;
        window->updateMajor = versionMajor() + 1;
        window->updateLink = link;
        auto seen = answerBoxes(QMessageBox::Yes);
        window->showUpdateResult();
        QCOMPARE(seen->size(), 1);
        QCOMPARE(recorder.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    }

    void declinedDownloadOpensNothing()
    {
        auto window = makeWindow();
        window->updateReplyReady = true;
        window->updateMajor = versionMajor() + 1;
        window->updateLink = QStringLiteral("https://example.org/v.deb");
        auto seen = answerBoxes(QMessageBox::No);
        window->showUpdateResult();
        QCOMPARE(seen->size(), 1);
        QVERIFY(recorder.urls.isEmpty());
    }

    // A reply for anything but the update description is not the update check's.
    void otherRepliesAreLeftAlone()
    {
        auto window = makeWindow();
        stub->answer(200, description(9, 0, 0, ""));
        QNetworkReply* reply =
            window->network.get(QNetworkRequest(QUrl(stub->base() + QStringLiteral("other.xml"))));
        QTRY_VERIFY(reply->isFinished());
        QTest::qWait(20);
        QVERIFY(!window->updateReplyReady);
        QCOMPARE(window->updateMajor, 0);
        delete reply;
    }

    void resetMessages()
    {
        auto window = makeWindow();
        VelmoraSettings& settings = window->document.settings;
        const QStringList keys{QStringLiteral("APlanModel.showTweaks"),
                               QStringLiteral("AutoFillDialog.display"),
                               QStringLiteral("EnvelopeListView.watchdogWarnings"),
                               QStringLiteral("ImportCheckpoint.information")};
        for (const QString& key : keys)
            settings.setValue(SettingsScope::Application, key, false);
        settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), false);
        auto seen = answerBoxes(QMessageBox::Ok, 20);
        window->actionResetMessages->trigger();
        QTest::qWait(20);
        QVERIFY(seen->isEmpty());
        for (const QString& key : keys) {
            const QVariant value = settings.value(SettingsScope::Application, key, false);
            QCOMPARE(value.toBool(), true);
        }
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
        testsupport::whenModal<QDialog>([&](QDialog* dialog) {
            about = dynamic_cast<AboutDialog*>(dialog) != nullptr;
            parent = dialog->parentWidget();
            modal = dialog->isModal();
            dialog->reject();
        });
        window->actionHelpAbout->trigger();
        QVERIFY(about);
        QCOMPARE(parent, window.get());
        QVERIFY(modal);
    }
};

// The child of unequalBalancesEndTheProgram: a budget whose account side holds more than
// its envelope side, one tick, and a report of what the box said.
static int runUnequalBalances()
{
    QTemporaryDir files;
    MainWindow window;
    window.document.settings.appSettings.clear();
    window.init();
    window.document.accounts.insertAccount(0, Checking, 0);
    window.document.accounts.accountAt(1)->ownBalance = 500;
    VelmoraSettings& settings = window.document.settings;
    settings.setValue(SettingsScope::Application, QStringLiteral("AppSettings.autoSave"), true);
    window.currentPath = files.filePath(QStringLiteral("corrupt.vmq"));
    window.document.setModified(true);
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
                     QFile::exists(window.currentPath) ? "yes" : "no");
        std::fflush(stderr);
        box->button(QMessageBox::Ok)->click();
    });
    window.doIdleAction();
    std::fprintf(stderr, "after the box\n");
    return 0;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(velmora);
    if (argc > 1 && QByteArray(argv[1]) == "--unequal-balances")
        return runUnequalBalances();
    TestIdleTick test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_idletick.moc"
