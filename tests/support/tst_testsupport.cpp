#include "tests/support/fifoguard.h"
#include "tests/support/updatestub.h"

#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

#include <sys/stat.h>

using testsupport::UpdateStub;

// The helpers other tests lean on must themselves be sound, or they make those tests fail
// now and then, or pass over a fault.
class TestSupport : public QObject
{
    Q_OBJECT

private slots:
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
};

QTEST_GUILESS_MAIN(TestSupport)
#include "tst_testsupport.moc"
