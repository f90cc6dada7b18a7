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
#include "model/xtemplate.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/notastatement.h"
#include "tests/support/testshell.h"
#include "tests/import/hostilestatements.h"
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
    void hostileStatements_data();
    void hostileStatements();
    void leftOutLinesAreTold_data();
    void leftOutLinesAreTold();
    void deletion_data();
    void deletion();
    void dayFirstReadsCsvAndQif_data();
    void dayFirstReadsCsvAndQif();
    void reimportLeavesTheDocumentUnmodified();
    void hugeAmountsLeaveTheBudgetUnchanged_data();
    void hugeAmountsLeaveTheBudgetUnchanged();

private:
    QString write(const QString& name, const QByteArray& bytes);
    // The account's transactions, "date|payee|amount", or with clearedState
    // "date|payee|state", in order.
    QStringList accountRows(bool clearedState) const;
    QStringList transactions() const { return accountRows(false); }
    QStringList clearedStates() const { return accountRows(true); }
    // A cleared transaction of the account, entered before the import.
    void addCleared(const QDate& date, const QString& payee, qint64 amount);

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

QStringList TestImportDriver::accountRows(bool clearedState) const
{
    return importtest::accountRows(window->document.manager, account, clearedState);
}

void TestImportDriver::addCleared(const QDate& date, const QString& payee, qint64 amount)
{
    importtest::addCleared(window->document.manager, account, date, payee, amount);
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
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QString>("leftOut"); // what the box says after its first sentence

    const QString dayFirstHint = QStringLiteral(
        "\n\nIf the statement writes its dates day first (31/01/2024), import it again with \"Use dd/mm/yyyy "
        "Date Format\" ticked.");
    QTest::newRow("missing file") << "gone.csv" << QByteArray() << false << QString();
    QTest::newRow("empty file") << "empty.qif" << QByteArray("") << false << QString();
    QTest::newRow("no valid line") << "words.csv" << QByteArray("Date,Payee,Amount\nsoon,SHOP,-1.00\n")
                                   << false << QString();
    // Day and month the other way round: the option is named.
    QTest::newRow("csv dates day first")
        << "days.csv" << QByteArray("Date,Payee,Amount\n13/06/2024,SHOP,-1.00\n24/06/2024,CAFE,-2.00\n")
        << false
        << QStringLiteral(
               "\n\n2 lines of the statement were not imported:\n\u2013 2 without a date that could be "
               "read")
               + dayFirstHint;
    QTest::newRow("qif dates day first")
        << "days.qif" << QByteArray("!Type:Bank\nD13/06/2024\nT-1.00\nPSHOP\n^\n") << false
        << QStringLiteral(
               "\n\n1 line of the statement was not imported:\n\u2013 1 without a date that could be read")
               + dayFirstHint;
    // With the option ticked, or for OFX, which does not read it, it is not named.
    QTest::newRow("unreadable dates with the option ticked")
        << "days.csv" << QByteArray("Date,Payee,Amount\n13/13/2024,SHOP,-1.00\n") << true
        << QStringLiteral(
               "\n\n1 line of the statement was not imported:\n\u2013 1 without a date that could be read");
    QTest::newRow("only dateless records")
        << "dateless.ofx"
        << QByteArray(
               "<OFX><STMTTRN><TRNAMT>-1.00<NAME>A</STMTTRN><STMTTRN><TRNAMT>2.00<NAME>B</STMTTRN></OFX>")
        << false
        << QStringLiteral(
               "\n\n2 lines of the statement were not imported:\n\u2013 2 without a date that could be "
               "read");
    QTest::newRow("only placeholders and unreadable amounts")
        << "odd.csv" << QByteArray("Date,Payee,Amount\n01/05/1900,OPENING,0.00\n06/03/2024,SHOP,n/a\n")
        << false
        << QStringLiteral(
               "\n\n2 lines of the statement were not imported:\n\u2013 1 dated before 1950 or more "
               "than a year from today\n\u2013 1 whose amount could not be read");
}

void TestImportDriver::nothingToImport()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, dayFirst);
    QFETCH(QString, leftOut);
    const QString path = bytes.isNull() ? files->filePath(name) : write(name, bytes);
    {
        Answerer answers(chooseAccount(true, dayFirst));
        importFile(path);
        QCOMPARE(answers.seen(),
                 (QStringList{"Options", "Importing File",
                              QStringLiteral("No valid transactions in File \"%1.\"")
                                      .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()))
                                  + leftOut}));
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

void TestImportDriver::hostileStatements_data()
{
    importtest::addHostileColumns();
}

// Each is refused with its message, or imported as stated, and the budget keeps what it
// had: the cleared marks of a transaction years before and of one after the statement
// stay, and a refused file is not removed.
void TestImportDriver::hostileStatements()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, seen);
    QFETCH(QStringList, added);
    addCleared(QDate(2010, 3, 1), QStringLiteral("OLD RENT"), -77700);
    addCleared(QDate(2024, 6, 20), QStringLiteral("LATER"), -777);
    const QStringList before = transactions();
    const QStringList states = clearedStates();

    const QString path = files->filePath(name);
    PLACE_HOSTILE_STATEMENT(kind, path, bytes);
    QStringList shown;
    {
        Answerer answers(chooseAccount(true));
        importFile(path);
        shown = answers.seen();
    }
    QCOMPARE(shown.value(0), QStringLiteral("Options"));
    QCOMPARE(importtest::shownAfterOptions(shown), importtest::expectedBoxes(seen, path));

    QStringList expected = before + added;
    expected.sort();
    QCOMPARE(transactions(), expected);
    for (const QString& state : states)
        QVERIFY2(clearedStates().contains(state), qPrintable(state));
    // A refused file stays; an imported one goes as asked.
    QCOMPARE(QFileInfo(path).isSymLink() || QFileInfo::exists(path), added.isEmpty());
}

void TestImportDriver::leftOutLinesAreTold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("notice");

    QTest::newRow("a date day first and an amount that is no number")
        << "june.csv"
        << QByteArray("Date,Payee,Amount\n06/03/24,COFFEE SHOP,-4.50\n13/06/24,BAKERY,-2.00\n"
                      "06/05/24,BOOKSHOP,1e3\n")
        << QStringList{"2024-06-03|COFFEE SHOP|-450"}
        << QStringLiteral(
               "2 lines of the statement were not imported:\n\u2013 1 without a date that could be "
               "read\n\u2013 1 whose amount could not be read\n\nIf the statement writes its dates day "
               "first (31/01/2024), import it again with \"Use dd/mm/yyyy Date Format\" ticked.");
    QTest::newRow("an OFX amount that is no number")
        << "june.ofx"
        << QByteArray("<OFX><STMTTRN><DTPOSTED>20240603<TRNAMT>-4.50<NAME>COFFEE SHOP</STMTTRN>"
                      "<STMTTRN><DTPOSTED>20240604<TRNAMT>1e3<NAME>BONUS</STMTTRN></OFX>")
        << QStringList{"2024-06-03|COFFEE SHOP|-450"}
        << QStringLiteral(
               "1 line of the statement was not imported:\n\u2013 1 whose amount could not be read");
}

// After an import the user learns which lines did not come in, and why.
void TestImportDriver::leftOutLinesAreTold()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, added);
    QFETCH(QString, notice);
    const QString path = write(name, bytes);
    QStringList shown;
    {
        Answerer answers(chooseAccount());
        importFile(path);
        shown = answers.seen();
    }
    QCOMPARE(transactions(), added);
    QCOMPARE(shown.mid(shown.size() - 2), (QStringList{"Importing File", notice}));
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
