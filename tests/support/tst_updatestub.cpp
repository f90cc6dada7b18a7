#include "tests/support/updatestub.h"

#include <QTcpSocket>
#include <QtTest>

#include <memory>

using testsupport::UpdateStub;

// The loopback endpoint the update tests talk to must itself be sound: a stub that goes while
// connections are still open (a test that ends before the program's request does) ends them
// without touching anything it has already destroyed.
class TestUpdateStub : public QObject
{
    Q_OBJECT

private slots:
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
};

QTEST_GUILESS_MAIN(TestUpdateStub)
#include "tst_updatestub.moc"
