#include "tests/support/fifoguard.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/unansweredboxes.h"
#include "tests/support/updatestub.h"
#include "tests/support/whenmenu.h"
#include "tests/support/whenmodal.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include <sys/stat.h>

using testsupport::UpdateStub;

// Run as a child of TestSupport::qtWarningsFailTheirTest: each row raises the warning the
// parent names, as Qt would, unless the parent asks for a real connection that fails.
class WarningChild : public QObject
{
    Q_OBJECT

private slots:
    void warns_data()
    {
        QTest::addColumn<int>("unused");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 0;
    }

    void warns()
    {
        const QByteArray text = qgetenv("VELMORA_WARNING_CHILD");
        if (qEnvironmentVariableIsSet("VELMORA_WARNING_EXPECTED"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(text)));
        if (text == "QObject::connect: No such signal QObject::nothing()") {
            QObject sender;
            QObject::connect(&sender, SIGNAL(nothing()), &sender, SLOT(deleteLater()));
        } else {
            qWarning("%s", text.constData());
        }
    }

    // A warning fails its own test function, not the next one.
    void afterwards() {}
};

// Run through tests/runtest.sh --share by TestSupport::sharesRunEveryRowOnce: rows with
// spaces, commas and colons in their tags, two rows of one tag, and functions without rows.
// Each row says that it ran.
class ShareChild : public QObject
{
    Q_OBJECT

private slots:
    void tagged_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("plain") << 1;
        QTest::newRow("with space, and comma") << 2;
        QTest::newRow("at 12:30") << 3;
        QTest::newRow("-dash") << 4;
        QTest::newRow("last") << 5;
    }
    void tagged() { ran(); }

    void rowless() { ran(); }

    void twice_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("one") << 1;
        QTest::newRow("same") << 2;
        QTest::newRow("same") << 3;
    }
    void twice()
    {
        QFETCH(int, row);
        ran(QString::number(row));
    }

    void alsoRowless() { ran(); }

private:
    static void ran(const QString& extra = QString())
    {
        std::printf("ran %s(%s)%s\n", QTest::currentTestFunction(),
                    QTest::currentDataTag() ? QTest::currentDataTag() : "", qPrintable(extra));
    }
};

// The helpers other tests lean on must themselves be sound, or they make those tests fail
// now and then, or pass over a fault.
class TestSupport : public QObject
{
    Q_OBJECT

private slots:
    // A child process that would wait on a box no one answers ends at once instead, with
    // the box's title and text; one whose answerer lives has its box answered.
    void unansweredBoxEndsTheChild_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("no answerer") << false;
        QTest::newRow("an answerer") << true;
    }

    void unansweredBoxEndsTheChild()
    {
        QFETCH(bool, answered);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_BOX_CHILD"),
                   answered ? QStringLiteral("answered") : QStringLiteral("alone"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), answered ? 0 : testsupport::UnansweredBoxes::exitStatus);
        QCOMPARE(errors.contains(QLatin1String("\"Error Loading File\": The file cannot be read.")),
                 !answered);
        QCOMPARE(
            QString::fromLocal8Bit(child.readAllStandardOutput()).contains(QLatin1String("after the box")),
            answered);
    }

    // The warnings of Qt's views, editors, models and connections fail the test function
    // and row that raised them, unless it expects them; any other warning is only logged.
    void qtWarningsFailTheirTest_data()
    {
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("fails");
        const QString commit =
            QStringLiteral("commitData called with an editor that does not belong to this view");
        QTest::newRow("an editor committed twice") << commit << false << true;
        QTest::newRow("an editor committed twice, expected") << commit << true << false;
        QTest::newRow("an editor closed twice")
            << "QAbstractItemView::closeEditor called with an editor that does not belong to this view"
            << false << true;
        QTest::newRow("a failed edit") << "edit: editing failed" << false << true;
        QTest::newRow("a proxy model")
            << "QSortFilterProxyModel: index from wrong model passed to mapFromSource" << false << true;
        QTest::newRow("a selection model")
            << "QItemSelectionModel: Selecting when no model has been set will result in a no-op." << false
            << true;
        QTest::newRow("a connection that fails")
            << "QObject::connect: No such signal QObject::nothing()" << false << true;
        QTest::newRow("another warning") << "QFile::open: File access not granted" << false << false;
    }

    void qtWarningsFailTheirTest()
    {
        QFETCH(QString, warning);
        QFETCH(bool, expected);
        QFETCH(bool, fails);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_WARNING_CHILD"), warning);
        if (expected)
            env.insert(QStringLiteral("VELMORA_WARNING_EXPECTED"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == (fails ? 2 : 0), qPrintable(output));
        for (const char* row : {"first", "second"}) {
            const QString verdict = fails ? QStringLiteral("FAIL!  : WarningChild::warns(%1)")
                                          : QStringLiteral("PASS   : WarningChild::warns(%1)");
            QVERIFY2(output.contains(verdict.arg(QLatin1String(row))), qPrintable(output));
        }
        QVERIFY2(output.contains(QLatin1String("PASS   : WarningChild::afterwards()")), qPrintable(output));
        if (!expected)
            QVERIFY2(output.contains(warning), qPrintable(output));
    }

    // A stub that goes while connections are still open (a test that ends before the
    // program's request does) ends them without touching anything it has already destroyed.
    void goesWithConnectionsOpen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("held") << "held";
        QTest::newRow("trickling") << "trickling";
        QTest::newRow("answered, not yet closed") << "answered";
    }

    void goesWithConnectionsOpen()
    {
        QFETCH(QString, how);
        auto stub = std::make_unique<UpdateStub>();
        stub->answer(200, UpdateStub::description(1, 2, 3, "https://example.org/v.deb"));
        stub->silent = how == QLatin1String("held");
        if (how == QLatin1String("trickling"))
            stub->trickle();

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, QUrl(stub->base()).port());
        QVERIFY(client.waitForConnected(30000));
        client.write("GET /updates.xml?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(stub->requests.size(), 1, 30000);
        if (how != QLatin1String("held"))
            QTRY_VERIFY_WITH_TIMEOUT(client.bytesAvailable() > 0, 30000);

        // Straight away, before the event loop lets the stub see the end of any connection.
        stub.reset();
        if (client.state() != QAbstractSocket::UnconnectedState)
            QVERIFY(client.waitForDisconnected(30000));
        QCOMPARE(client.readAll().startsWith("HTTP/1.1 "), how != QLatin1String("held"));
    }

    // An answerer armed in one data row that found no dialog leaves the dialog of the next
    // row to the answer armed there: the first row arms and returns, the second opens.
    void whenModalStaysInItsTest_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("armed, no dialog") << false;
        QTest::newRow("a dialog in the next row") << true;
    }

    void whenModalStaysInItsTest()
    {
        QFETCH(bool, opens);
        if (!opens) {
            testsupport::whenModal<QDialog>([this](QDialog* dialog) {
                ++staleAnswers;
                dialog->reject();
            });
            return;
        }
        bool answered = false;
        testsupport::whenModal<QDialog>([&answered](QDialog* dialog) {
            answered = true;
            dialog->accept();
        });
        QDialog dialog;
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(answered);
        QCOMPARE(staleAnswers, 0);
    }

    // The menu answerer picks or closes the next menu while it waits, and once it has given
    // up, or its test's record of the menu is gone, it leaves a later menu alone: another
    // answerer, armed after it, closes that one.
    void whenMenuAnswers_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("turns");
        QTest::addColumn<int>("turnsBeforeMenu");
        QTest::addColumn<bool>("recordGone");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("triggered");

        QTest::newRow("picks the entry") << "Second" << 1000 << 0 << false << true << "Second";
        QTest::newRow("closes without that entry") << "Third" << 1000 << 0 << false << true << "";
        QTest::newRow("closes without a choice") << "" << 1000 << 0 << false << true << "";
        QTest::newRow("waits its turns") << "Second" << 1000 << 100 << false << true << "Second";
        QTest::newRow("gives up after its turns") << "Second" << 5 << 100 << false << false << "";
        QTest::newRow("stops with its record") << "Second" << 1000 << 0 << true << false << "";
    }

    void whenMenuAnswers()
    {
        QFETCH(QString, choice);
        QFETCH(int, turns);
        QFETCH(int, turnsBeforeMenu);
        QFETCH(bool, recordGone);
        QFETCH(bool, shown);
        QFETCH(QString, triggered);

        auto seen = std::make_unique<testsupport::MenuSeen>();
        testsupport::whenMenu(*seen, choice, turns);
        for (int i = 0; i < turnsBeforeMenu; ++i)
            QCoreApplication::processEvents();
        if (recordGone)
            seen.reset();
        testsupport::MenuSeen later;
        testsupport::whenMenu(later);

        QMenu menu;
        menu.addAction(QStringLiteral("First"))->setData(1);
        menu.addSeparator();
        menu.addAction(QStringLiteral("Second"))->setData(2);
        const QAction* chosen = menu.exec(QPoint(20, 30));

        QCOMPARE(chosen ? chosen->text() : QString(), triggered);
        QCOMPARE(later.shown, !shown);
        const testsupport::MenuSeen& answered = shown ? *seen : later;
        QVERIFY(answered.shown);
        QCOMPARE(answered.picked, !triggered.isEmpty());
        QCOMPARE(answered.entries, (QStringList{"First", "-", "Second"}));
        QCOMPARE(answered.entriesWithData, (QStringList{"First=1", "-", "Second=2"}));
        QCOMPARE(answered.position, menu.pos());
        if (seen)
            QCOMPARE(seen->shown, shown);
    }

    // However many shares a test is run in, each of its rows runs once, in one share; a
    // share that would hold no row, and a share that is no share, fail.
    void sharesRunEveryRowOnce_data()
    {
        QTest::addColumn<int>("shares");
        for (int n : {1, 2, 3, 5, 9})
            QTest::newRow(qPrintable(QStringLiteral("%1 shares").arg(n))) << n;
    }

    void sharesRunEveryRowOnce()
    {
        QFETCH(int, shares);
        const QStringList everyRow{"ran tagged(plain)",    "ran tagged(with space, and comma)",
                                   "ran tagged(at 12:30)", "ran tagged(-dash)",
                                   "ran tagged(last)",     "ran rowless()",
                                   "ran twice(one)1",      "ran twice(same)2",
                                   "ran twice(same)3",     "ran alsoRowless()"};
        // Rows dealt out: the two rows of one tag and each rowless function go as one.
        const int dealt = 8;
        QStringList ran;
        for (int k = 1; k <= shares; ++k) {
            const ShareRun run = runShare(QStringLiteral("%1/%2").arg(k).arg(shares));
            if (k > dealt) {
                QCOMPARE(run.status, 1);
                QVERIFY2(run.errors.contains(QLatin1String("holds no test row")), qPrintable(run.errors));
                continue;
            }
            QVERIFY2(run.status == 0, qPrintable(run.errors));
            QVERIFY2(!run.rows.isEmpty(), qPrintable(QStringLiteral("share %1 ran nothing").arg(k)));
            ran += run.rows;
        }
        ran.sort();
        QStringList expected = everyRow;
        expected.sort();
        QCOMPARE(ran, expected);
    }

    void refusedShares_data()
    {
        QTest::addColumn<QString>("share");
        for (const char* share : {"0/2", "3/2", "2/0", "a/b", "1/2/3", "1/", ""})
            QTest::newRow(*share ? share : "empty") << share;
    }

    void refusedShares()
    {
        QFETCH(QString, share);
        const ShareRun run = runShare(share);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.errors.contains(
                     QStringLiteral("--share takes K/N with K from 1 to N, as 2/4, not \"%1\"").arg(share)),
                 qPrintable(run.errors));
        QVERIFY(run.rows.isEmpty());
    }

    // A program that cannot list its rows fails its share, rather than running none.
    void shareOfUnlistedRows()
    {
        const ShareRun run = runShare(QStringLiteral("1/2"), QStringLiteral("broken"));
        QCOMPARE(run.status, 1);
        QVERIFY2(run.errors.contains(QLatin1String("could not list its test rows")), qPrintable(run.errors));
    }

    // A read that opens the watched FIFO is let go at once and noted; one that only looks at
    // it is not.
    void fifoGuard_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("opened to read") << true;
        QTest::newRow("only looked at") << false;
    }

    void fifoGuard()
    {
        QFETCH(bool, open);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        bool read = false;
        {
            testsupport::FifoGuard guard(path);
            std::thread reader([&] {
                QFile fifo(path);
                read = open ? fifo.open(QIODevice::ReadOnly) : QFileInfo(path).exists();
            });
            reader.join();
            QCOMPARE(guard.opened(), open);
        }
        QVERIFY(read);
    }

private:
    struct ShareRun
    {
        int status = -1;
        QStringList rows;
        QString errors;
    };

    // This program as ShareChild, through tests/runtest.sh with --share <share>.
    static ShareRun runShare(const QString& share, const QString& child = QStringLiteral("rows"))
    {
        QTemporaryDir root;
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_SHARE_CHILD"), child);
        run.setProcessEnvironment(env);
        run.start(QStringLiteral(VELMORA_RUNTEST),
                  {root.path(), QStringLiteral("share-child"), QStringLiteral("--share"), share,
                   QCoreApplication::applicationFilePath()});
        ShareRun result;
        if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit)
            return result;
        result.status = run.exitCode();
        result.errors = QString::fromLocal8Bit(run.readAllStandardError());
        for (const QString& line : QString::fromLocal8Bit(run.readAllStandardOutput()).split('\n'))
            if (line.startsWith(QLatin1String("ran ")))
                result.rows.append(line);
        return result;
    }

    // Answers of the first row of whenModalStaysInItsTest that reached a later dialog.
    int staleAnswers = 0;
};

// Run as a child of TestSupport::unansweredBoxEndsTheChild: a box, with or without an
// answerer.
int boxChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    const testsupport::UnansweredBoxes noWaits;
    std::optional<testsupport::UnansweredBoxes::Answering> answering;
    std::optional<testsupport::MessageBoxLog> boxes;
    if (qgetenv("VELMORA_BOX_CHILD") == "answered") {
        answering.emplace();
        boxes.emplace();
    }
    QMessageBox::warning(nullptr, QStringLiteral("Error Loading File"),
                         QStringLiteral("The file cannot be read."));
    std::puts("after the box");
    return 0;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("VELMORA_BOX_CHILD"))
        return boxChild(argc, argv);
    if (qEnvironmentVariableIsSet("VELMORA_SHARE_CHILD")) {
        if (qgetenv("VELMORA_SHARE_CHILD") == "broken")
            return 3;
        QCoreApplication app(argc, argv);
        ShareChild child;
        return QTest::qExec(&child, argc, argv);
    }
    if (qEnvironmentVariableIsSet("VELMORA_WARNING_CHILD")) {
        QCoreApplication app(argc, argv);
        WarningChild child;
        return QTest::qExec(&child, 1, argv);
    }
    // The menu answerer's cases open menus.
    QApplication app(argc, argv);
    TestSupport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_testsupport.moc"
