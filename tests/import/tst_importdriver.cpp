#include "import/importfile.h"
#include "import/ximportdialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <new>

#include "model/xitem.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/testshell.h"
#include "tests/import/importanswerer.h"

namespace {

using importtest::Answerer;
using testsupport::BudgetFixture;
using testsupport::TestShell;

Answerer::Setup chooseAccount(bool deleteFile = false, bool dayFirst = false)
{
    return [deleteFile, dayFirst](XImportDialog* dialog) {
        dialog->comboAct->setCurrentText(QStringLiteral("Checking"));
        dialog->checkboxDeleteFile->setChecked(deleteFile);
        dialog->checkboxReverseDates->setChecked(dayFirst);
    };
}

const QByteArray csvStatement =
    "Date,Description,Amount\n06/03/24,COFFEE SHOP,-4.50\n06/04/24,PAYROLL,1200.00\n";

} // namespace

// The import driver over a stand-in main window: the options, the reader by kind, the
// messages for files that give nothing or fail, and when the statement file is removed.
class TestImportDriver : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void importsAStatementIntoTheAccount();
    void cancelledOptionsReadNothing();
    void nothingToImport_data();
    void nothingToImport();
    void problemsAreShownAndKeepTheFile_data();
    void problemsAreShownAndKeepTheFile();
    void deletion_data();
    void deletion();
    void dayFirstReadsCsvAndQif_data();
    void dayFirstReadsCsvAndQif();
    void reimportLeavesTheDocumentUnmodified();
    void hugeAmountsLeaveTheBudgetUnchanged_data();
    void hugeAmountsLeaveTheBudgetUnchanged();

private:
    QString write(const QString& name, const QByteArray& bytes);
    // The account's transactions, "date|payee|amount", oldest first.
    QStringList transactions() const;

    std::unique_ptr<TestShell> window;
    std::unique_ptr<testsupport::FixedClock> clock;
    std::unique_ptr<QTemporaryDir> files;
    qint32 account = 0;
};

void TestImportDriver::init()
{
    clock = std::make_unique<testsupport::FixedClock>(QDate(2024, 6, 30));
    files = std::make_unique<QTemporaryDir>();
    window = std::make_unique<TestShell>();
    // Notices silenced by an earlier case must not carry over.
    window->document.settings.appSettings.clear();
    account = BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
    window->checkpoint = QStringLiteral("checkpoint.vmq");
    window->document.setModified(false);
}

void TestImportDriver::cleanup()
{
    window.reset();
    files.reset();
    clock.reset();
}

QString TestImportDriver::write(const QString& name, const QByteArray& bytes)
{
    const QString path = files->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QStringList TestImportDriver::transactions() const
{
    QStringList rows;
    const XManager& manager = window->document.manager;
    for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
        const XData& record = manager.data(xid);
        if (record.type != 0 && record.account == account)
            rows << QStringLiteral("%1|%2|%3")
                        .arg(record.date.toString(Qt::ISODate), XData::text(record.pyto))
                        .arg(record.amount);
    }
    rows.sort();
    return rows;
}

void TestImportDriver::importsAStatementIntoTheAccount()
{
    const QString path = write("june.csv", csvStatement);
    {
        Answerer answers(chooseAccount());
        importFile(path);
        QCOMPARE(answers.seen().value(0), QStringLiteral("Options"));
        QCOMPARE(answers.seen().value(1), QStringLiteral("Import Checkpoint"));
        QCOMPARE(answers.seen().size(), 3);
    }
    QCOMPARE(transactions(), (QStringList{"2024-06-03|COFFEE SHOP|-450", "2024-06-04|PAYROLL|120000"}));
    QCOMPARE(window->testTabs()->accountViews,
             (QList<QPair<qint32, XViewFilterMode>>{{account, XViewFilterMode::ViewPending}}));
    QCOMPARE(window->document.settings.value(SettingsScope::Application, "XImport.Dir").toString(),
             files->path());
    QVERIFY(window->document.settings.fileSettings.contains(
        QStringLiteral("XImportDialog.%1.comboEnv").arg(account)));
    QVERIFY(QFile::exists(path));
}

void TestImportDriver::cancelledOptionsReadNothing()
{
    const QString path = write("june.csv", csvStatement);
    {
        Answerer answers(chooseAccount(true), false);
        importFile(path);
        QCOMPARE(answers.seen(), QStringList{"Options"});
    }
    // The folder is remembered before the options are asked for; nothing else happens.
    QCOMPARE(window->document.settings.value(SettingsScope::Application, "XImport.Dir").toString(),
             files->path());
    QVERIFY(window->document.settings.fileSettings.isEmpty());
    QVERIFY(transactions().isEmpty());
    QVERIFY(window->testTabs()->accountViews.isEmpty());
    QVERIFY(QFile::exists(path));
}

void TestImportDriver::nothingToImport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // null: no file at all

    QTest::newRow("missing file") << "gone.csv" << QByteArray();
    QTest::newRow("empty file") << "empty.qif" << QByteArray("");
    QTest::newRow("no valid line") << "words.csv" << QByteArray("Date,Payee,Amount\nsoon,SHOP,-1.00\n");
    QTest::newRow("only dateless records") << "dateless.ofx"
                                           << QByteArray("<OFX><STMTTRN><TRNAMT>-1.00<NAME>A</STMTTRN>"
                                                         "<STMTTRN><TRNAMT>2.00<NAME>B</STMTTRN></OFX>");
}

void TestImportDriver::nothingToImport()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = bytes.isNull() ? files->filePath(name) : write(name, bytes);
    {
        Answerer answers(chooseAccount(true));
        importFile(path);
        QCOMPARE(answers.seen(),
                 (QStringList{"Options", "Importing File",
                              QStringLiteral("No valid transactions in File \"%1.\"")
                                  .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()))}));
    }
    QVERIFY(transactions().isEmpty());
    QVERIFY(window->testTabs()->accountViews.isEmpty());
    // The options were accepted and stay stored; a file that gave nothing is not removed.
    QVERIFY(!window->document.settings.fileSettings.isEmpty());
    QCOMPARE(QFile::exists(path), !bytes.isNull());
}

void TestImportDriver::problemsAreShownAndKeepTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("transactions");

    QTest::newRow("malformed CSV") << "bad.csv"
                                   << QByteArray("Date,Payee,Amount\n06/03/24,SHOP,-1.00,EXTRA\n")
                                   << "Malformed CSV File." << 0;
    QTest::newRow("malformed OFX") << "bad.ofx" << QByteArray("<OFX><STMTTRN><DTPOSTED>20240603<TRNAMT>-1.00")
                                   << "Malformed OFX File." << 0;
    // A receiver of the second new transaction throws after the store took it: what was
    // done until then stays.
    QTest::newRow("thrown by the document") << "june.csv" << csvStatement << "Refused by a receiver" << 2;
    QTest::newRow("out of memory") << "june.csv" << csvStatement
                                   << QStringLiteral("There is not enough memory to import \"%1\".") << 2;
}

void TestImportDriver::problemsAreShownAndKeepTheFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(int, transactions);
    const QString path = write(name, bytes);
    const bool outOfMemory = QByteArray(QTest::currentDataTag()) == "out of memory";
    if (outOfMemory)
        message = message.arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    int created = 0;
    connect(&window->document.manager, &XManager::xItemCreated, this, [&created, outOfMemory](XItem&) {
        if (++created == 2) {
            if (outOfMemory)
                throw std::bad_alloc();
            throw QStringLiteral("Refused by a receiver");
        }
    });
    {
        Answerer answers(chooseAccount(true));
        importFile(path);
        QCOMPARE(answers.seen(), (QStringList{"Options", "Problem Importing File", message}));
    }
    QCOMPARE(this->transactions().size(), transactions);
    QVERIFY(QFile::exists(path));
}

void TestImportDriver::deletion_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<bool>("removed");
    QTest::newRow("ticked") << true << false << true;
    QTest::newRow("not ticked") << false << false << false;
    QTest::newRow("ticked, a link to the statement") << true << true << false;
}

void TestImportDriver::deletion()
{
    QFETCH(bool, ticked);
    QFETCH(bool, throughLink);
    QFETCH(bool, removed);
    const QString statement = write("june.csv", csvStatement);
    QString path = statement;
    if (throughLink) {
        path = files->filePath("link.csv");
        QVERIFY(QFile::link(statement, path));
    }
    {
        Answerer answers(chooseAccount(ticked));
        importFile(path);
    }
    QCOMPARE(transactions().size(), 2);
    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
    QVERIFY(QFile::exists(statement) || removed);
}

void TestImportDriver::dayFirstReadsCsvAndQif_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QString>("date");

    const QByteArray csv = "Date,Payee,Amount\n03/04/24,SHOP,-1.00\n";
    const QByteArray qif = "!Type:Bank\nD03/04/2024\nT-1.00\nPSHOP\n^\n";
    const QByteArray ofx = "<OFX><STMTTRN><DTPOSTED>20240403<TRNAMT>-1.00<NAME>SHOP</STMTTRN></OFX>";
    QTest::newRow("csv") << "s.csv" << csv << false << "2024-03-04";
    QTest::newRow("csv, day first") << "s.csv" << csv << true << "2024-04-03";
    QTest::newRow("qif") << "s.qif" << qif << false << "2024-03-04";
    QTest::newRow("qif, day first") << "s.qif" << qif << true << "2024-04-03";
    QTest::newRow("ofx, day first changes nothing") << "s.ofx" << ofx << true << "2024-04-03";
    QTest::newRow("qfx, read as OFX") << "S.QFX" << ofx << false << "2024-04-03";
}

void TestImportDriver::dayFirstReadsCsvAndQif()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, dayFirst);
    QFETCH(QString, date);
    const QString path = write(name, bytes);
    {
        Answerer answers(chooseAccount(false, dayFirst));
        importFile(path);
    }
    QCOMPARE(transactions(), QStringList{date + "|SHOP|-100"});
}

void TestImportDriver::reimportLeavesTheDocumentUnmodified()
{
    const QString path = write("june.csv", csvStatement);
    {
        Answerer answers(chooseAccount());
        importFile(path);
    }
    const QStringList first = transactions();
    const QByteArray payload = window->document.payload();
    window->document.setModified(false);
    {
        Answerer answers(chooseAccount());
        importFile(path);
        QCOMPARE(answers.seen(),
                 (QStringList{"Options", "Importing", "There are no new transactions to import."}));
    }
    QCOMPARE(transactions(), first);
    QCOMPARE(window->document.payload(), payload);
    QVERIFY(!window->document.modified);
}

void TestImportDriver::hugeAmountsLeaveTheBudgetUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // empty: any text

    QTest::newRow("two lines past the bound together")
        << QByteArray("Date,Description,Amount\n06/03/24,BONUS,9000000000000.00\n"
                      "06/04/24,BONUS AGAIN,9000000000000.00\n")
        << QStringLiteral("The statement cannot be imported: its record of 2024-06-04 for \"BONUS AGAIN\" "
                          "(9,000,000,000,000.00) would take the balance of \"Checking\" beyond "
                          "9,999,999,999,999.99 either way, the most Velmora can hold.");
    QTest::newRow("a line beyond 2^53 hundredths") << QByteArray(
        "Date,Description,Amount\n06/03/24,COFFEE SHOP,-4.50\n06/04/24,HUGE,45035996273704.97\n")
                                                   << QString();
}

void TestImportDriver::hugeAmountsLeaveTheBudgetUnchanged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    BudgetFixture::addAccount(window->document, QStringLiteral("Savings"));
    const QString path = write("huge.csv", bytes);
    {
        Answerer answers(chooseAccount(true));
        importFile(path);
        QCOMPARE(answers.seen().value(1), QStringLiteral("Problem Importing File"));
        if (!message.isEmpty())
            QCOMPARE(answers.seen().value(2), message);
        QCOMPARE(answers.seen().size(), 3);
    }
    // Only the accepted options were stored; no transaction, no balance.
    QCOMPARE(window->document.manager.slotCount(), 0);
    QCOMPARE(window->document.accounts.root.balance(), 0);
    QCOMPARE(window->document.envelopes.root.balance(), 0);
    QVERIFY(window->testTabs()->accountViews.isEmpty());
    const QString saved = files->filePath("saved.vmq");
    window->document.save(saved);
    VelmoraData other;
    other.load(saved);
    QCOMPARE(other.payload(), window->document.payload());
    QVERIFY(QFile::exists(path));
}

QTEST_MAIN(TestImportDriver)
#include "tst_importdriver.moc"
