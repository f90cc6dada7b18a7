/*
 * Runs the statement import end to end through importFile against a TestShell window. An Answerer
 * scripts the options dialog and answers the message boxes, and each test then checks the boxes'
 * titles and texts, the Checking account's rows, the stored settings and whether the statement
 * file is still there. For each test function and data row, init builds a fresh clock fixed at
 * 2024-06-30, a temporary folder and a window holding one account, and cleanup destroys them
 * again. Statements are written into that folder by write, read from fixtures by fixtureBytes, or
 * built from kJanuary by statementOf in several layouts. Rows are read back as text by
 * accountRows, either from memory or, through reopenedRows, after the budget has been saved and
 * loaded again.
 */
#include "import/csvreader.h"
#include "import/importfile.h"
#include "import/ximportdialog.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <new>

#include "foundation/ovrefusal.h"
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

// Builds the Setup that an Answerer applies to the options dialog. It selects the account shown as
// "Checking", which init creates, and sets the delete-file box and checkboxReverseDates from the
// two flags; every other control keeps what the dialog shows. swapOfOnlyPayments calls the
// returned function and then ticks one more box itself.
Answerer::Setup chooseAccount(bool deleteFile = false, bool dayFirst = false)
{
    // The flags are captured by value, so the returned Setup can be kept and run after
    // chooseAccount has returned.
    return [deleteFile, dayFirst](XImportDialog* dialog) {
        dialog->comboAct->setCurrentText(QStringLiteral("Checking"));
        dialog->checkboxDeleteFile->setChecked(deleteFile);
        dialog->checkboxReverseDates->setChecked(dayFirst);
    };
}

// What a box adds when "Delete File After Import" is ticked and the file stays.
QString keptBecause(const char* why)
{
    // The text starts with a blank line so it can be appended straight after a box's message. For
    // example, keptBecause("of the problem above.") ends the sentence with those words.
    return QStringLiteral("\n\nThe statement file was kept, though \"Delete File After Import\" is ticked, "
                          "because ")
           + QLatin1String(why);
}

// Two lines dated month first with two-digit years, stored as 2024-06-03 and 2024-06-04 with
// amounts -450 and 120000 in hundredths. Several cases reuse it or append a line to it.
const QByteArray csvStatement =
    "Date,Description,Amount\n06/03/24,COFFEE SHOP,-4.50\n06/04/24,PAYROLL,1200.00\n";

} // namespace

// The import driver over a stand-in main window: the options, the reader by kind, the
// messages for files that give nothing or fail, and when the statement file is removed.
class TestImportDriver : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls these before and after each test function and each data row, so no state
    // carries over from one row to the next.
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
    void swapOfOnlyPayments_data();
    void swapOfOnlyPayments();
    void dayFirstReadsCsvAndQif_data();
    void dayFirstReadsCsvAndQif();
    void reimportLeavesTheDocumentUnmodified();
    void importOfNothingLeavesTheBudgetUnchanged();
    void hugeAmountsLeaveTheBudgetUnchanged_data();
    void hugeAmountsLeaveTheBudgetUnchanged();
    void dateOrderIsSettledFirst_data();
    void dateOrderIsSettledFirst();
    void strayDateKeepsHistoryCleared_data();
    void strayDateKeepsHistoryCleared();
    void severalAccountsAreRefused_data();
    void severalAccountsAreRefused();
    void newLayoutsImportOnce_data();
    void newLayoutsImportOnce();
    void restoreUndoesTheWrongImport_data();
    void restoreUndoesTheWrongImport();

private:
    QString write(const QString& name, const QByteArray& bytes);
    // The account's transactions, "date|payee|amount", or with clearedState
    // "date|payee|state", in order.
    QStringList accountRows(bool clearedState) const;
    // The two forms of accountRows: amounts for transactions, cleared marks for clearedStates.
    QStringList transactions() const { return accountRows(false); }
    QStringList clearedStates() const { return accountRows(true); }
    // A cleared transaction of the account, entered before the import.
    void addCleared(const QDate& date, const QString& payee, qint64 amount);
    // The account's rows as accountRows gives them, after the budget was saved and opened
    // again.
    QStringList reopenedRows(bool clearedState);

    // Rebuilt by init for each row and destroyed by cleanup, the window first and the clock last.
    std::unique_ptr<TestShell> window;
    std::unique_ptr<testsupport::FixedClock> clock;
    std::unique_ptr<QTemporaryDir> files;
    // Id of the Checking account added in init; accountRows, addCleared and reopenedRows all work
    // on this account.
    qint32 account = 0;
};

void TestImportDriver::init()
{
    // Today is fixed at 2024-06-30 and the expected messages assume it. For example, a line of
    // 1900 counts among those dated before 1950 or more than a year from today.
    clock = std::make_unique<testsupport::FixedClock>(QDate(2024, 6, 30));
    files = std::make_unique<QTemporaryDir>();
    window = std::make_unique<TestShell>();
    // Notices silenced by an earlier case must not carry over.
    window->document.settings.appSettings.clear();
    // The account is named Checking, the name chooseAccount selects in the dialog.
    account = BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));
    window->checkpoint = QStringLiteral("checkpoint.vmq");
    // Clears the modified flag after the setup, so later checks of document.modified see only what
    // an import changed.
    window->document.setModified(false);
}

void TestImportDriver::cleanup()
{
    // Destroys in reverse order of init; QTemporaryDir removes its folder and the files in it when
    // destroyed.
    window.reset();
    files.reset();
    clock.reset();
}

QString TestImportDriver::write(const QString& name, const QByteArray& bytes)
{
    // Writes the bytes into a file of the temporary folder and returns its full path.
    const QString path = files->filePath(name);
    QFile file(path);
    // A failed open or a short write stops the whole run with qFatal instead of failing one check.
    // An empty but non-null QByteArray still creates a zero-byte file, as the "empty file" row
    // needs.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QStringList TestImportDriver::accountRows(bool clearedState) const
{
    // Reads the live document's manager, so the rows show the budget as it stands in memory.
    return importtest::accountRows(window->document.manager, account, clearedState);
}

void TestImportDriver::addCleared(const QDate& date, const QString& payee, qint64 amount)
{
    // Adds the transaction through the same manager the import writes to, so the import sees it as
    // existing history.
    importtest::addCleared(window->document.manager, account, date, payee, amount);
}

QStringList TestImportDriver::reopenedRows(bool clearedState)
{
    // Saves to saved.vmq, overwriting any earlier save, then loads it into a separate VelmoraData
    // and reads the same account id there. A check against these rows therefore covers what the
    // data file keeps, not only what memory holds.
    const QString saved = files->filePath(QStringLiteral("saved.vmq"));
    window->document.save(saved);
    VelmoraData reopened;
    reopened.load(saved);
    return importtest::accountRows(reopened.manager, account, clearedState);
}

void TestImportDriver::importsAStatementIntoTheAccount()
{
    const QString path = write("june.csv", csvStatement);
    {
        // The Answerer answers only while this block lasts. Its seen() lists the options dialog's
        // title, then each box's title followed by its text; here that is the options, the
        // checkpoint box and that box's text, with no closing box.
        Answerer answers(chooseAccount());
        importFile(path);
        QCOMPARE(answers.seen().value(0), QStringLiteral("Options"));
        QCOMPARE(answers.seen().value(1), QStringLiteral("Import Checkpoint"));
        QCOMPARE(answers.seen().size(), 3);
    }
    // Amounts are stored in hundredths: -4.50 becomes -450 and 1200.00 becomes 120000. 06/03/24 is
    // read month first because the date box is left unticked.
    QCOMPARE(transactions(), (QStringList{"2024-06-03|COFFEE SHOP|-450", "2024-06-04|PAYROLL|120000"}));
    // The import opens the account's view exactly once, filtered to pending transactions.
    QCOMPARE(window->testTabs()->accountViews,
             (QList<QPair<qint32, XViewFilterMode>>{{account, XViewFilterMode::ViewPending}}));
    // The statement's folder is remembered application-wide under XImport.Dir, and the dialog's
    // choices under file settings whose keys hold the account id.
    QCOMPARE(window->document.settings.value(SettingsScope::Application, "XImport.Dir").toString(),
             files->path());
    QVERIFY(window->document.settings.fileSettings.contains(
        QStringLiteral("XImportDialog.%1.comboEnv").arg(account)));
    // Delete was not ticked, so the statement file stays.
    QVERIFY(QFile::exists(path));
}

void TestImportDriver::cancelledOptionsReadNothing()
{
    const QString path = write("june.csv", csvStatement);
    {
        // Passing false makes the Answerer reject the options dialog. Delete is ticked, yet the
        // file has to survive the cancel.
        Answerer answers(chooseAccount(true), false);
        importFile(path);
        QCOMPARE(answers.seen(), QStringList{"Options"});
    }
    // The folder is remembered before the options are asked for; nothing else happens.
    QCOMPARE(window->document.settings.value(SettingsScope::Application, "XImport.Dir").toString(),
             files->path());
    // fileSettings stays empty because the dialog's choices are stored only when the dialog is
    // accepted; nothingToImport checks the opposite case.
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

    // A null QByteArray means the file is never written. The box then names a path that does not
    // exist, and no kept-file sentence is added.
    QTest::newRow("missing file") << "gone.csv" << QByteArray() << false << QString();
    // An empty but non-null array writes a zero-byte file, which stays on disk.
    QTest::newRow("empty file") << "empty.qif" << QByteArray("") << false << QString();
    // A line not dated yet is told of.
    QTest::newRow("no valid line")
        << "words.csv" << QByteArray("Date,Payee,Amount\nsoon,SHOP,-1.00\n") << false
        << QStringLiteral(
               "\n\n1 line of the statement was not imported:\n\u2013 1 without a date that could be read");
    // Dates that read neither way round: no word on the option, which would not help.
    QTest::newRow("csv dates that read neither way round")
        << "days.csv" << QByteArray("Date,Payee,Amount\n13/13/2024,SHOP,-1.00\n00/06/2024,CAFE,-2.00\n")
        << false
        << QStringLiteral(
               "\n\n2 lines of the statement were not imported:\n\u2013 2 without a date that could be "
               "read");
    // 06/31/2024 fails month first, since June has 30 days, and fails day first, since there is no
    // month 31. The line therefore counts as one without a readable date.
    QTest::newRow("qif dates that read neither way round")
        << "days.qif" << QByteArray("!Type:Bank\nD06/31/2024\nT-1.00\nPSHOP\n^\n") << false
        << QStringLiteral(
               "\n\n1 line of the statement was not imported:\n\u2013 1 without a date that could be read");
    // 13/13/2024 has no month 13 either way round, so ticking day first leaves the message the
    // same.
    QTest::newRow("unreadable dates with the option ticked")
        << "days.csv" << QByteArray("Date,Payee,Amount\n13/13/2024,SHOP,-1.00\n") << true
        << QStringLiteral(
               "\n\n1 line of the statement was not imported:\n\u2013 1 without a date that could be read");
    // Each STMTTRN with an amount and a name but no DTPOSTED counts as one line without a readable
    // date, two here.
    QTest::newRow("only dateless records")
        << "dateless.ofx"
        << QByteArray(
               "<OFX><STMTTRN><TRNAMT>-1.00<NAME>A</STMTTRN><STMTTRN><TRNAMT>2.00<NAME>B</STMTTRN></OFX>")
        << false
        << QStringLiteral(
               "\n\n2 lines of the statement were not imported:\n\u2013 2 without a date that could be "
               "read");
    // Nothing the reader could count: the box says what it looks for.
    QTest::newRow("an ofx file without a transaction")
        << "empty.ofx"
        << QByteArray("<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST></BANKTRANLIST></STMTRS>"
                      "</STMTTRNRS></BANKMSGSRSV1></OFX>\n")
        << false
        << QStringLiteral("\n\nVelmora found no transaction in it: no <STMTTRN> block with a date (DTPOSTED) "
                          "and an amount (TRNAMT).");
    // A header with no lines leaves nothing to count, so the box says what a CSV line needs
    // instead of listing left-out lines.
    QTest::newRow("a csv header alone")
        << "header.csv" << QByteArray("Date,Payee,Amount\n") << false
        << QStringLiteral("\n\nVelmora found no line in it with a date and an amount.");
    // A statement in Buddhist years, as a Thai bank writes them: the box names the year form.
    QTest::newRow("csv in Buddhist years")
        << "thai.csv" << QByteArray("Date,Payee,Amount\n01/06/2567,SHOP,-1.00\n15/06/2567,CAFE,-2.00\n")
        << true
        << QStringLiteral(
               "\n\n2 lines of the statement were not imported:\n\u2013 2 dated in years of the "
               "Buddhist era, such as 2567 for 2024: Velmora reads a statement's years as Gregorian "
               "ones. Export the statement with Gregorian years");
    // Both lines appear under the date-range reason: 1900 is before 1950, and 2567 is more than a
    // year after the fixed 2024-06-30. The Buddhist-era wording is not used for this file.
    QTest::newRow("placeholders beside Buddhist years")
        << "odd.csv" << QByteArray("Date,Payee,Amount\n01/05/1900,OPENING,-3.00\n01/06/2567,SHOP,-1.00\n")
        << true
        << QStringLiteral(
               "\n\n2 lines of the statement were not imported:\n\u2013 2 dated before 1950 or more "
               "than a year from today");
    // The zero-amount line of 1900 is counted by its date and the n/a line by its amount, giving
    // one entry for each reason.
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
    // For a null bytes the path is only computed, so the file never exists; otherwise write
    // creates it.
    const QString path = bytes.isNull() ? files->filePath(name) : write(name, bytes);
    {
        // Delete is ticked in every row, so every written file also checks that a statement that
        // gave nothing is kept.
        Answerer answers(chooseAccount(true, dayFirst));
        importFile(path);
        // The file stays, and the box says why, for "Delete File After Import" is ticked.
        const QString kept = bytes.isNull() ? QString() : keptBecause("nothing of it was imported.");
        // The text names the file by its absolute path with native separators, with the period
        // inside the quotation marks. After it come the row's leftOut text and then the kept-file
        // sentence.
        QCOMPARE(answers.seen(),
                 (QStringList{"Options", "Importing File",
                              QStringLiteral("No valid transactions in File \"%1.\"")
                                      .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()))
                                  + leftOut + kept}));
    }
    QVERIFY(transactions().isEmpty());
    QVERIFY(window->testTabs()->accountViews.isEmpty());
    // The options were accepted and stay stored; a file that gave nothing is not removed.
    QVERIFY(!window->document.settings.fileSettings.isEmpty());
    // The written files stay, ticked delete notwithstanding; the missing one was never there.
    QCOMPARE(QFile::exists(path), !bytes.isNull());
}

void TestImportDriver::problemsAreShownAndKeepTheFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("transactions");

    QTest::newRow("malformed CSV")
        << "bad.csv" << QByteArray("Date,Payee,Amount\n06/03/24,SHOP,-1.00,EXTRA\n")
        << QStringLiteral("Malformed CSV File. 1 of its 1 lines do not have the 3 fields that its header "
                          "names (line 2 has 4), so their columns cannot be told apart. A field that holds "
                          "a comma must stand in quotation marks: export the statement again and import it "
                          "again. Nothing was imported.")
        << 0;
    // An OFX cut off inside its record gets only the short message.
    QTest::newRow("malformed OFX") << "bad.ofx" << QByteArray("<OFX><STMTTRN><DTPOSTED>20240603<TRNAMT>-1.00")
                                   << "Malformed OFX File." << 0;
    // A receiver of the second new transaction throws after the store took it: what was
    // done until then stays.
    QTest::newRow("money columns that no header names")
        << "out-in.csv" << QByteArray("Date,Payee,Out,In\n06/03/24,SHOP,1.00,\n06/04/24,PAY,,2.00\n")
        << "The statement cannot be imported: Velmora cannot tell which of its columns \"Out\" and \"In\" "
           "holds "
           "the amount. Head that column \"Amount\", or the columns of money paid out and in \"Debit\" and "
           "\"Credit\", and import the statement again."
        << 0;
    // The form is quoted as the file writes it, its comma kept.
    QTest::newRow("a date form no reader knows")
        << "dates.csv" << QByteArray("Date,Payee,Amount\n\"4th of June, 2024\",SHOP,-1.00\n")
        << QStringLiteral("The dates of this statement's column \"Date\" are written in a form Velmora does "
                          "not read, such as \"4th of June, 2024\". Export the statement with dates such as "
                          "01/31/2024, 31/01/2024, 2024-01-31 or 31 Jan 2024, and import it again.")
        << 0;
    // The last two rows use a good statement and depend on the receiver connected in the test,
    // which throws on the second created item. The expected 2 counts that second item as well as
    // the first.
    QTest::newRow("thrown by the document") << "june.csv" << csvStatement << "Refused by a receiver" << 2;
    // The test fills %1 with the file's path. This message gets no kept-file sentence appended.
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
    // The row is recognised by its data tag, so renaming the row changes which exception the
    // receiver throws.
    const bool outOfMemory = QByteArray(QTest::currentDataTag()) == "out of memory";
    if (outOfMemory)
        message = message.arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    else
        message += keptBecause("of the problem above.");
    // Counts the manager's xItemCreated signals. On the second one it throws std::bad_alloc or
    // ovRefused, depending on the row; rows that fail before any item is created never reach the
    // throw. The connection ends when cleanup destroys the window that holds the manager.
    int created = 0;
    connect(&window->document.manager, &XManager::xItemCreated, this, [&created, outOfMemory](XItem&) {
        if (++created == 2) {
            if (outOfMemory)
                throw std::bad_alloc();
            throw ovRefused(QStringLiteral("Refused by a receiver"));
        }
    });
    {
        Answerer answers(chooseAccount(true));
        importFile(path);
        // Three entries: the options, the problem box's title and its text.
        QCOMPARE(answers.seen(), (QStringList{"Options", "Problem Importing File", message}));
    }
    // this-> is needed because the fetched int named transactions hides the member function.
    QCOMPARE(this->transactions().size(), transactions);
    QVERIFY(QFile::exists(path));
}

void TestImportDriver::hostileStatements_data()
{
    // The columns and rows come from importtest::addHostileColumns. The test fetches name, kind,
    // bytes, seen and added from them.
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
    // Amounts are in hundredths: -77700 is -777.00. Both transactions are in place before the
    // snapshot below is taken.
    addCleared(QDate(2010, 3, 1), QStringLiteral("OLD RENT"), -77700);
    addCleared(QDate(2024, 6, 20), QStringLiteral("LATER"), -777);
    const QStringList before = transactions();
    const QStringList states = clearedStates();

    const QString path = files->filePath(name);
    // PLACE_HOSTILE_STATEMENT puts the bytes at path in the way kind selects. The final check
    // therefore accepts a path that is a symbolic link.
    PLACE_HOSTILE_STATEMENT(kind, path, bytes);
    QStringList shown;
    {
        Answerer answers(chooseAccount(true));
        importFile(path);
        shown = answers.seen();
    }
    QCOMPARE(shown.value(0), QStringLiteral("Options"));
    // The boxes after the options are compared with the list that expectedBoxes builds from the
    // row's seen and the path.
    QCOMPARE(importtest::shownAfterOptions(shown), importtest::expectedBoxes(seen, path));

    // Each row starts with its ISO date, so sorting the text puts before plus added into date
    // order, the order transactions() has to match.
    QStringList expected = before + added;
    expected.sort();
    QCOMPARE(transactions(), expected);
    // Checks only that each earlier cleared state is still present, not their order or count.
    for (const QString& state : states)
        QVERIFY2(clearedStates().contains(state), qPrintable(state));
    // A refused file stays, and so does one with a line that was left out.
    QVERIFY(QFileInfo(path).isSymLink() || QFileInfo::exists(path));
}

void TestImportDriver::leftOutLinesAreTold_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QString>("notice");

    // 06/31/24 has no June 31 and cannot be read day first, and 1e3 written with an exponent is
    // not read as an amount. Only the first line is booked.
    QTest::newRow("a date that reads neither way round and an amount that is no number")
        << "june.csv"
        << QByteArray("Date,Payee,Amount\n06/03/24,COFFEE SHOP,-4.50\n06/31/24,BAKERY,-2.00\n"
                      "06/05/24,BOOKSHOP,1e3\n")
        << QStringList{"2024-06-03|COFFEE SHOP|-450"}
        << QStringLiteral(
               "2 lines of the statement were not imported:\n\u2013 1 without a date that could be "
               "read\n\u2013 1 whose amount could not be read");
    // The same amount rule in OFX: BONUS with TRNAMT 1e3 is left out, and only COFFEE SHOP comes
    // in.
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
    // Only the last two entries are compared, the closing box's title and its notice; the earlier
    // entries are not checked.
    QCOMPARE(shown.mid(shown.size() - 2), (QStringList{"Importing File", notice}));
}

void TestImportDriver::deletion_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QByteArray>("statement");
    QTest::addColumn<int>("booked");
    QTest::addColumn<bool>("removed");
    // The end of the closing box, when one is shown.
    QTest::addColumn<QString>("told");

    // The kept-file sentence without the blank line that keptBecause adds; the rows join it after
    // the left-out list and two newlines.
    const QString kept = QStringLiteral(
        "The statement file was kept, though \"Delete File After Import\" is ticked, because not every line "
        "of it was imported.");
    // Ticked, with every line booked: the file is removed and no closing box is shown.
    QTest::newRow("ticked") << true << false << csvStatement << 2 << true << QString();
    QTest::newRow("not ticked") << false << false << csvStatement << 2 << false << QString();
    // Through a link, the link stays even though delete is ticked and every line came in.
    QTest::newRow("ticked, a link to the statement")
        << true << true << csvStatement << 2 << false << QString();
    QTest::newRow("ticked, a line without a date")
        << true << false << QByteArray(csvStatement + "soon,BAKERY,-2.00\n") << 2 << false
        << QStringLiteral("1 line of the statement was not imported:\n\u2013 1 without a date that could be "
                          "read\n\n")
               + kept;
    // A closing-balance line is left out as a balance rather than a transaction, and that alone
    // keeps the file.
    QTest::newRow("ticked, a balance line")
        << true << false << QByteArray(csvStatement + "06/30/24,CLOSING BALANCE,1195.50\n") << 2 << false
        << QStringLiteral("1 line of the statement was not imported:\n\u2013 1 stating a balance (opening, "
                          "closing, brought or carried forward), not a transaction\n\n")
               + kept;
    // Two OFX statements of account 1 repeat the record with FITID A1. The repeat is left out and
    // the file kept, while the two distinct records are booked.
    QTest::newRow("ticked, a repeated ofx line")
        << true << false
        << QByteArray("<OFX><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST>"
                      "<STMTTRN><DTPOSTED>20240603<TRNAMT>-4.50<FITID>A1<NAME>COFFEE SHOP</STMTTRN>"
                      "</BANKTRANLIST></STMTRS><STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST>"
                      "<STMTTRN><DTPOSTED>20240603<TRNAMT>-4.50<FITID>A1<NAME>COFFEE SHOP</STMTTRN>"
                      "<STMTTRN><DTPOSTED>20240604<TRNAMT>1200.00<FITID>A2<NAME>PAYROLL</STMTTRN>"
                      "</BANKTRANLIST></STMTRS></OFX>")
        << 2 << false
        << QStringLiteral(
               "1 line of the statement was not imported:\n\u2013 1 repeating a line of an earlier "
               "statement in the file: the same bank id, date, amount and payee\n\n")
               + kept;
    // Not ticked: the list is shown without the kept-file sentence.
    QTest::newRow("not ticked, a line without a date")
        << false << false << QByteArray(csvStatement + "soon,BAKERY,-2.00\n") << 2 << false
        << QStringLiteral("1 line of the statement was not imported:\n\u2013 1 without a date that could be "
                          "read");
}

// "Delete File After Import" removes the statement only when every line of it came in; the
// closing box says when and why it was kept.
void TestImportDriver::deletion()
{
    QFETCH(bool, ticked);
    QFETCH(bool, throughLink);
    QFETCH(QByteArray, statement);
    QFETCH(int, booked);
    QFETCH(bool, removed);
    QFETCH(QString, told);
    // The suffix follows the content, so OFX bytes go into june.ofx and the other rows into
    // june.csv.
    const QString name =
        statement.startsWith("<OFX>") ? QStringLiteral("june.ofx") : QStringLiteral("june.csv");
    const QString written = write(name, statement);
    QString path = written;
    // With throughLink the import is given link.csv, a symbolic link to the written file. Where
    // QFile::link cannot make it, the row fails.
    if (throughLink) {
        path = files->filePath("link.csv");
        QVERIFY(QFile::link(written, path));
    }
    QStringList shown;
    {
        Answerer answers(chooseAccount(ticked));
        importFile(path);
        shown = answers.seen();
    }
    QCOMPARE(transactions().size(), booked);
    // QFileInfo::exists follows a link, so isSymLink is needed to count a link whose target is
    // gone as still present.
    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
    // The written target has to remain unless the row expects it removed.
    QVERIFY(QFile::exists(written) || removed);
    // An empty told means no closing box at all, so "Importing File" must not appear in the
    // entries.
    if (!told.isEmpty())
        QCOMPARE(shown.mid(shown.size() - 2), (QStringList{"Importing File", told}));
    else
        QVERIFY2(!shown.contains(QStringLiteral("Importing File")), qPrintable(shown.join(" / ")));
}

void TestImportDriver::swapOfOnlyPayments_data()
{
    QTest::addColumn<QByteArray>("statement");
    // Imported earlier into the account: "date|bank payee|amount".
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QString>("answer"); // the button pressed when asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QStringList>("booked");

    // Three purchases only, all negative: with swap ticked, every line would become a deposit.
    const QByteArray purchases =
        "Date,Description,Amount\n06/03/24,AMAZON,-23.99\n06/05/24,GROCER,-40.00\n06/09/24,FUEL,-55.10\n";
    const QStringList asWritten{"2024-06-03|AMAZON|-2399", "2024-06-05|GROCER|-4000",
                                "2024-06-09|FUEL|-5510"};
    const QStringList swapped{"2024-06-03|AMAZON|2399", "2024-06-05|GROCER|4000", "2024-06-09|FUEL|5510"};
    QTest::newRow("only purchases, booked as written")
        << purchases << QStringList() << "Book as Payments" << true << asWritten;
    QTest::newRow("only purchases, swapped when the user says so")
        << purchases << QStringList() << "Swap into Deposits" << true << swapped;
    // Cancel books nothing, and the file stays although it is ticked for deletion.
    QTest::newRow("only purchases, cancelled")
        << purchases << QStringList() << "Cancel" << true << QStringList();
    // The payees the account booked before never decide: the user is asked as without them.
    QTest::newRow("only purchases, the account booked them as payments before")
        << purchases << QStringList{"2024-05-03|AMAZON|-1000", "2024-05-09|FUEL|-3000"} << "Book as Payments"
        << true << (QStringList{"2024-05-03|AMAZON|-1000", "2024-05-09|FUEL|-3000"} + asWritten);
    QTest::newRow("only purchases, the account booked one as a deposit before")
        << purchases << QStringList{"2024-05-03|AMAZON|-1000", "2024-05-09|FUEL|3000"} << "Book as Payments"
        << true << (QStringList{"2024-05-03|AMAZON|-1000", "2024-05-09|FUEL|3000"} + asWritten);
    // What the option is for: a bank that writes payments positive and deposits negative.
    QTest::newRow("the account booked these payees as deposits before: asked all the same")
        << QByteArray("Date,Description,Amount\n06/03/24,INTEREST,-1.25\n")
        << QStringList{"2024-05-03|INTEREST|110"} << "Swap into Deposits" << true
        << QStringList{"2024-05-03|INTEREST|110", "2024-06-03|INTEREST|125"};
    // All lines positive: with swap ticked they become payments of -2399 and -4000, and no
    // question is asked.
    QTest::newRow("a card that writes its purchases positive")
        << QByteArray("Date,Description,Amount\n06/03/24,AMAZON,23.99\n06/05/24,GROCER,40.00\n")
        << QStringList() << QString() << false
        << QStringList{"2024-06-03|AMAZON|-2399", "2024-06-05|GROCER|-4000"};
    // A mixed statement is swapped without asking, even though history booked the same payees with
    // the signs as written. COFFEE SHOP -4.50 becomes 450 and PAYROLL 1200.00 becomes -120000.
    QTest::newRow("payments and deposits, the payees booked as written before: swapped as ticked")
        << QByteArray(csvStatement) << QStringList{"2024-05-02|COFFEE SHOP|-300", "2024-05-04|PAYROLL|110000"}
        << QString() << false
        << QStringList{"2024-05-02|COFFEE SHOP|-300", "2024-05-04|PAYROLL|110000",
                       "2024-06-03|COFFEE SHOP|450", "2024-06-04|PAYROLL|-120000"};
    QTest::newRow("a card that writes its purchases positive, swapped before")
        << QByteArray("Date,Description,Amount\n06/03/24,AMAZON,23.99\n06/05/24,GROCER,40.00\n")
        << QStringList{"2024-05-03|AMAZON|-1000"} << QString() << false
        << QStringList{"2024-05-03|AMAZON|-1000", "2024-06-03|AMAZON|-2399", "2024-06-05|GROCER|-4000"};
    QTest::newRow("payments and deposits both")
        << QByteArray(csvStatement) << QStringList() << QString() << false
        << QStringList{"2024-06-03|COFFEE SHOP|450", "2024-06-04|PAYROLL|-120000"};
}

// "Swap Payment and Deposit" left ticked on a month of nothing but payments would book
// every line as a deposit: the user is asked, naming the lines; the payees the account
// booked before do not settle it (the account's earlier imports of the same kind do, in
// tst_statementbooking).
void TestImportDriver::swapOfOnlyPayments()
{
    QFETCH(QByteArray, statement);
    QFETCH(QStringList, history);
    QFETCH(QString, answer);
    QFETCH(bool, asked);
    QFETCH(QStringList, booked);
    // Each history entry becomes a cleared Simple item of the account, with its bank date and bank
    // payee set from the entry.
    for (const QString& entry : history) {
        const QStringList f = entry.split(QLatin1Char('|'));
        XTemplate t;
        t.type = Simple;
        t.account = account;
        t.date = QDate::fromString(f.at(0), Qt::ISODate);
        t.pyto = f.at(1);
        // The third field holds the amount in hundredths, read with toLongLong.
        t.amount = f.at(2).toLongLong();
        t.actCleared = Cleared;
        XItem* item = window->document.manager.createItem(t);
        item->setBankDate(t.date);
        item->setBankPyto(f.at(1));
    }
    const QString path = write("card.csv", statement);
    QStringList shown;
    {
        // Runs chooseAccount's setup with delete ticked, then ticks swap as well.
        Answerer answers([](XImportDialog* dialog) {
            chooseAccount(true)(dialog);
            dialog->checkboxSwapPaymentDeposit->setChecked(true);
        });
        // Names the button the Answerer presses when a question is asked.
        answers.answerQuestionsWith(answer);
        importFile(path);
        shown = answers.seen();
    }
    // indexOf gives -1 when the question's title never appeared. Its text follows the title in
    // seen.
    const int question = int(shown.indexOf(QStringLiteral("Swap Payment and Deposit")));
    QCOMPARE(question >= 0, asked);
    // The question lists the lines with date, payee and the amount as the file writes it, sign
    // kept: FUEL shows as -55.10.
    if (asked && statement.contains("FUEL")) {
        const QString text = shown.value(question + 1);
        QVERIFY2(text.contains(QStringLiteral("2024-06-09 for \"FUEL\" (-55.10)")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("2024-06-03 for \"AMAZON\" (-23.99)")), qPrintable(text));
    }
    QCOMPARE(transactions(), booked);
    // The payees the account booked before are never taken for the statement's layout.
    QVERIFY(!shown.join(QLatin1Char('|')).contains(QStringLiteral("book the same payees on the same side")));
    // Cancelled, nothing is imported and the file stays.
    QCOMPARE(QFile::exists(path), answer == QLatin1String("Cancel"));
}

void TestImportDriver::dayFirstReadsCsvAndQif_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QString>("date");

    // 03/04/24 is read as 2024-03-04 month first and as 2024-04-03 day first.
    const QByteArray csv = "Date,Payee,Amount\n03/04/24,SHOP,-1.00\n";
    const QByteArray qif = "!Type:Bank\nD03/04/2024\nT-1.00\nPSHOP\n^\n";
    // OFX writes dates as year, month, day (20240403), so the option has nothing to change there.
    const QByteArray ofx = "<OFX><STMTTRN><DTPOSTED>20240403<TRNAMT>-1.00<NAME>SHOP</STMTTRN></OFX>";
    QTest::newRow("csv") << "s.csv" << csv << false << "2024-03-04";
    QTest::newRow("csv, day first") << "s.csv" << csv << true << "2024-04-03";
    QTest::newRow("qif") << "s.qif" << qif << false << "2024-03-04";
    QTest::newRow("qif, day first") << "s.qif" << qif << true << "2024-04-03";
    QTest::newRow("ofx, day first changes nothing") << "s.ofx" << ofx << true << "2024-04-03";
    // The upper-case .QFX suffix is read as OFX.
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
    // A byte snapshot of the document after the first import. The second import has to leave it
    // equal and the modified flag unset.
    const QByteArray payload = window->document.payload();
    window->document.setModified(false);
    {
        Answerer answers(chooseAccount());
        importFile(path);
        // A repeat shows a box titled Importing that says nothing is new, with no checkpoint box
        // before it.
        QCOMPARE(answers.seen(),
                 (QStringList{"Options", "Importing", "There are no new transactions to import."}));
    }
    QCOMPARE(transactions(), first);
    QCOMPARE(window->document.payload(), payload);
    QVERIFY(!window->document.modified);
}

// A statement whose every line is in the budget already, imported for the first time in its
// layout (the layout the account knew forgotten, as in a budget of an older release): nothing
// is booked, and nothing is stored either.
void TestImportDriver::importOfNothingLeavesTheBudgetUnchanged()
{
    const QString path = write("june.csv", csvStatement);
    {
        Answerer answers(chooseAccount());
        importFile(path);
    }
    // Removes every file setting whose key contains Layout, so the second import meets the layout
    // as new even though all its lines are already in the budget. The check below makes sure the
    // first import stored at least one such key.
    const QStringList keys = window->document.settings.fileSettings.keys().filter(QStringLiteral("Layout"));
    QVERIFY(!keys.isEmpty());
    for (const QString& key : keys)
        window->document.settings.fileSettings.remove(key);
    const QByteArray payload = window->document.payload();
    window->document.setModified(false);
    {
        Answerer answers(chooseAccount());
        importFile(path);
        QCOMPARE(answers.seen().value(2), QStringLiteral("There are no new transactions to import."));
    }
    QCOMPARE(window->document.payload(), payload);
    QVERIFY(!window->document.modified);
}

void TestImportDriver::hugeAmountsLeaveTheBudgetUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // empty: any text

    // Each 9,000,000,000,000.00 on its own is within 9,999,999,999,999.99, but together they take
    // the balance to 18,000,000,000,000.00. The message therefore names the second line.
    QTest::newRow("two lines past the bound together")
        << QByteArray("Date,Description,Amount\n06/03/24,BONUS,9000000000000.00\n"
                      "06/04/24,BONUS AGAIN,9000000000000.00\n")
        << QStringLiteral("The statement cannot be imported: its record of 2024-06-04 for \"BONUS AGAIN\" "
                          "(9,000,000,000,000.00) would take the balance of \"Checking\" beyond "
                          "9,999,999,999,999.99 either way, the most Velmora can hold.");
    // An empty message lets any text pass; only the title and the count of entries are checked.
    QTest::newRow("a line beyond 2^53 hundredths") << QByteArray(
        "Date,Description,Amount\n06/03/24,COFFEE SHOP,-4.50\n06/04/24,HUGE,45035996273704.97\n")
                                                   << QString();
}

void TestImportDriver::hugeAmountsLeaveTheBudgetUnchanged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // Adds a second account, Savings, before the import; the root balances checked below cover
    // both accounts.
    BudgetFixture::addAccount(window->document, QStringLiteral("Savings"));
    const QString path = write("huge.csv", bytes);
    {
        Answerer answers(chooseAccount(true));
        importFile(path);
        QCOMPARE(answers.seen().value(1), QStringLiteral("Problem Importing File"));
        if (!message.isEmpty())
            QCOMPARE(answers.seen().value(2), message + keptBecause("of the problem above."));
        QCOMPARE(answers.seen().size(), 3);
    }
    // Only the accepted options were stored; no transaction, no balance.
    QCOMPARE(window->document.manager.slotCount(), 0);
    QCOMPARE(window->document.accounts.root.balance(), 0);
    QCOMPARE(window->document.envelopes.root.balance(), 0);
    QVERIFY(window->testTabs()->accountViews.isEmpty());
    // The budget saved and loaded again has to give the same payload.
    const QString saved = files->filePath("saved.vmq");
    window->document.save(saved);
    VelmoraData other;
    other.load(saved);
    QCOMPARE(other.payload(), window->document.payload());
    QVERIFY(QFile::exists(path));
}

// The text of one of our own statements under data/.
QByteArray fixtureBytes(const QString& name)
{
    // VELMORA_TEST_DATA_DIR is a string literal joined with "/" at compile time. A missing fixture
    // stops the run with qFatal.
    QFile file(QStringLiteral(VELMORA_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return file.readAll();
}

void TestImportDriver::dateOrderIsSettledFirst_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QString>("refusal");   // empty: imported at once
    QTest::addColumn<QStringList>("added"); // after the refusal, imported with the option changed

    QByteArray january = "!Type:Bank\n";
    QStringList januaryRows;
    // Days 3 and 9 can also be read as months, but 13, 20 and 28 cannot. Read month first, those 3
    // lines would have no date, which is the count given in the tick message.
    for (const int day : {3, 9, 13, 20, 28}) {
        // QString::arg fills every %2 with the same day, so amount and payee share it: day 3
        // writes D03/01/2024, T-3.00 and PSHOP 3.
        january += QStringLiteral("D%1/01/2024\nT-%2.00\nPSHOP %2\n^\n")
                       .arg(day, 2, 10, QLatin1Char('0'))
                       .arg(day)
                       .toLatin1();
        // The matching expected row: day 3 gives 2024-01-03|SHOP 3|-300.
        januaryRows << QStringLiteral("2024-01-%1|SHOP %2|-%3")
                           .arg(day, 2, 10, QLatin1Char('0'))
                           .arg(day)
                           .arg(day * 100);
    }
    const QString tick = QStringLiteral(
        "The dates of this statement are written day first (31/01/2024): read month first, %1 would "
        "have no date. Nothing was imported; import it again with \"Use dd/mm/yyyy Date Format\" ticked.");
    const QString untick = QStringLiteral(
        "The dates of this statement are written month first (01/31/2024): read day first, %1 would "
        "have no date. Nothing was imported; import it again with \"Use dd/mm/yyyy Date Format\" "
        "unticked.");
    // Read month first, SHOP 3 and SHOP 9 would land in March and September.
    QTest::newRow("written day first, read month first")
        << "january.qif" << january << false << tick.arg("3 lines") << januaryRows;
    // Only 13/06 is impossible month first, so 1 line. Once flipped to day first, 06/03/2024 is
    // booked as 2024-03-06.
    QTest::newRow("one line written day first")
        << "june.csv" << QByteArray("Date,Payee,Amount\n06/03/2024,SHOP,-1.00\n13/06/2024,CAFE,-2.00\n")
        << false << tick.arg("1 line") << QStringList{"2024-03-06|SHOP|-100", "2024-06-13|CAFE|-200"};
    // 01/13 has no month 13 day first. Read month first after the flip, the rows come out in date
    // order, 01-05 before 01-13.
    QTest::newRow("written month first, read day first")
        << "june.csv" << QByteArray("Date,Payee,Amount\n01/13/2024,SHOP,-1.00\n01/05/2024,CAFE,-2.00\n")
        << true << untick.arg("1 line") << QStringList{"2024-01-05|CAFE|-200", "2024-01-13|SHOP|-100"};
    // Changing the option cannot help: refused both ways.
    QTest::newRow("written both ways round")
        << "mixed.csv"
        << QByteArray(
               "Date,Payee,Amount\n13/01/2024,SHOP,-1.00\n01/14/2024,CAFE,-2.00\n01/20/2024,BAR,-3.00\n")
        << false
        << QStringLiteral(
               "The dates of this statement are written both ways round, so Velmora cannot tell "
               "days from months (lines that read only day first: 1; only month first: 2). Nothing "
               "was imported.")
        << QStringList{};
    // Dotted dates are taken as day first without the option. The refusal is empty, so the file
    // imports on the first try.
    QTest::newRow("dotted dates are day first")
        << "dotted.csv" << fixtureBytes("csv/dotted-dates.csv") << false << QString()
        << QStringList{"2024-01-05|BAKERY|-320", "2024-01-06|CHEMIST|-745", "2024-01-07|MARKET|-1500",
                       "2024-01-08|SALARY|210000"};
}

// The order of day and month is settled for the whole file before anything is booked: a
// file that needs the other order changes nothing, keeps its file and says which way to
// set the option; imported again that way, every line is booked once, and so it is saved.
void TestImportDriver::dateOrderIsSettledFirst()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, dayFirst);
    QFETCH(QString, refusal);
    QFETCH(QStringList, added);
    const QString path = write(name, bytes);
    // When a refusal is expected, the first import with the row's option has to change nothing and
    // keep the file. The option is then flipped for the second try.
    if (!refusal.isEmpty()) {
        {
            Answerer answers(chooseAccount(true, dayFirst));
            importFile(path);
            QCOMPARE(answers.seen(), (QStringList{"Options", "Problem Importing File",
                                                  refusal + keptBecause("nothing of it was imported.")}));
        }
        QCOMPARE(window->document.manager.slotCount(), 0);
        QVERIFY(window->testTabs()->accountViews.isEmpty());
        QVERIFY(QFile::exists(path));
        dayFirst = !dayFirst;
    }
    QStringList shown;
    {
        Answerer answers(chooseAccount(true, dayFirst));
        importFile(path);
        shown = answers.seen();
    }
    // An empty added means the file is refused both ways round, so the second try shows the same
    // refusal.
    if (added.isEmpty())
        QCOMPARE(shown, (QStringList{"Options", "Problem Importing File",
                                     refusal + keptBecause("nothing of it was imported.")}));
    else
        QCOMPARE(shown.value(1), QStringLiteral("Import Checkpoint"));
    QCOMPARE(transactions(), added);
    // What was booked survives a save and reload.
    QCOMPARE(reopenedRows(false), added);
    // Delete is ticked: the file is gone after a full import and kept after a refusal.
    QCOMPARE(QFile::exists(path), added.isEmpty());
}

void TestImportDriver::strayDateKeepsHistoryCleared_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("uncleared"); // payees of the history that lose their mark
    QTest::addColumn<QString>("notice");

    // A chargeback carries the date of its purchase, years before the statement.
    QTest::newRow("csv: the lines' dates")
        << "january.csv"
        << QByteArray("Date,Description,Amount\n01/03/2024,COFFEE CART,-4.50\n01/12/2024,FUEL STOP,-60.00\n"
                      "03/15/2014,CHARGEBACK,25.00\n01/28/2024,PAYROLL,1500.00\n")
        << QStringList{"GYM"}
        << QStringLiteral(
               "1 cleared transaction of \"Checking\" dated from 2024-01-04 to 2024-01-28 is not in "
               "the statement and is no longer marked cleared. Restore Checkpoint in the File menu "
               "undoes the import.");
    // The statement's own period reaches back to its first day.
    QTest::newRow("ofx: the statement's period")
        << "january.ofx" << fixtureBytes("ofx/stray-chargeback.ofx") << QStringList{"GYM", "NEW YEAR"}
        << QStringLiteral(
               "2 cleared transactions of \"Checking\" dated from 2024-01-02 to 2024-01-28 are not in "
               "the statement and are no longer marked cleared. Restore Checkpoint in the File menu "
               "undoes the import.");
}

// One line dated far from all the others does not stretch the days whose cleared
// transactions the statement accounts for; the user is told which lost their mark.
void TestImportDriver::strayDateKeepsHistoryCleared()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, uncleared);
    QFETCH(QString, notice);
    // Six cleared transactions of -7.77 each, from 2014 to February 2024. OLD RENT lies five days
    // after the chargeback's date of 2014-03-15.
    const struct
    {
        QDate date;
        const char* payee;
    } history[] = {{QDate(2014, 3, 20), "OLD RENT"},  {QDate(2020, 5, 1), "INSURANCE"},
                   {QDate(2023, 12, 20), "DECEMBER"}, {QDate(2024, 1, 2), "NEW YEAR"},
                   {QDate(2024, 1, 20), "GYM"},       {QDate(2024, 2, 5), "FEBRUARY"}};
    for (const auto& h : history)
        addCleared(h.date, QString::fromLatin1(h.payee), -777);
    const QString path = write(name, bytes);
    QStringList shown;
    {
        Answerer answers(chooseAccount());
        importFile(path);
        shown = answers.seen();
    }
    // The checkpoint box has empty text, and the closing box carries the notice.
    QCOMPARE(importtest::shownAfterOptions(shown),
             (QStringList{"Import Checkpoint", "", "Importing File", notice}));
    QStringList expected;
    for (const auto& h : history)
        expected << QStringLiteral("%1|%2|%3")
                        .arg(h.date.toString(Qt::ISODate), QString::fromLatin1(h.payee))
                        .arg(uncleared.contains(QLatin1String(h.payee)) ? NotCleared : Cleared);
    // The chargeback is booked with its own date, as the statement has it.
    expected << "2014-03-15|CHARGEBACK|3";
    for (const char* line : {"2024-01-03|COFFEE CART|3", "2024-01-12|FUEL STOP|3", "2024-01-28|PAYROLL|3"})
        expected << QString::fromLatin1(line);
    // Sorted like the history in checkpoint tests, because each row starts with its ISO date.
    expected.sort();
    // Saved, what the import marked pending is cleared.
    QCOMPARE(reopenedRows(true), expected);

    // The line of long ago pairs with what it made: the same statement adds nothing.
    {
        // A second import of the same file: every line, the 2014 one included, pairs with what the
        // first import booked.
        Answerer answers(chooseAccount());
        importFile(path);
        QCOMPARE(answers.seen(),
                 (QStringList{"Options", "Importing", "There are no new transactions to import."}));
    }
    QCOMPARE(reopenedRows(true), expected);
}

void TestImportDriver::severalAccountsAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal"); // empty: imported
    QTest::addColumn<QStringList>("added");

    const QString several = QStringLiteral("This statement holds the transactions of several accounts: %1. "
                                           "Nothing was imported: Velmora imports "
                                           "one account at a time. Export each account from your bank in a "
                                           "file of its own, and import each into "
                                           "its account.");
    // The three accounts are named in the message by ACCTID, with the type in parentheses where
    // the file gives one.
    QTest::newRow("ofx: checking, savings and a card")
        << "all.ofx" << fixtureBytes("ofx/several-accounts.ofx")
        << several.arg("\"1111 (CHECKING)\", \"2222 (SAVINGS)\" and \"4444333322221111\"") << QStringList{};
    QTest::newRow("qif: an account list with AutoSwitch")
        << "all.qif" << fixtureBytes("qif/several-accounts.qif")
        << several.arg("\"Everyday Checking\" and \"Rainy Day Savings\"") << QStringList{};
    // The transaction under !Type:Bank before any !Account belongs to an account without a name,
    // so together with Card the file holds two accounts.
    QTest::newRow("qif: transactions before the first account")
        << "two.qif"
        << QByteArray(
               "!Type:Bank\nD6/3/24\nT-1\nPA\n^\n!Account\nNCard\n^\n!Type:CCard\nD6/4/24\nT-2\nPB\n^\n")
        << several.arg("an account without a name and \"Card\"") << QStringList{};
    // One statement of account 1111 with a single line; the rows below reuse it.
    const QByteArray statement =
        "<OFX><STMTRS><BANKACCTFROM><ACCTID>1111<ACCTTYPE>CHECKING</BANKACCTFROM>"
        "<BANKTRANLIST><STMTTRN><DTPOSTED>20240603<TRNAMT>-4.50<NAME>COFFEE SHOP</STMTTRN>"
        "</BANKTRANLIST></STMTRS></OFX>";
    QTest::newRow("ofx: one statement")
        << "one.ofx" << statement << QString() << QStringList{"2024-06-03|COFFEE SHOP|-450"};
    // A copy with the date changed to 20240610 is appended; QByteArray(statement) is needed
    // because replace changes its array in place. Both statements are of account 1111, so the file
    // is accepted and both lines are booked.
    QTest::newRow("ofx: two statements of one account")
        << "twice.ofx" << statement + QByteArray(statement).replace("20240603", "20240610") << QString()
        << QStringList{"2024-06-03|COFFEE SHOP|-450", "2024-06-10|COFFEE SHOP|-450"};
    // A file that declares one !Account imports as a plain statement.
    QTest::newRow("qif: one account")
        << "one.qif"
        << QByteArray("!Account\nNChecking\nTBank\n^\n!Type:Bank\nD6/3/24\nT-4.50\n"
                      "PCOFFEE SHOP\n^\n")
        << QString() << QStringList{"2024-06-03|COFFEE SHOP|-450"};
}

// A file of several accounts is refused before anything is booked, naming them; a file of
// one account imports as before.
void TestImportDriver::severalAccountsAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    QFETCH(QStringList, added);
    const QString path = write(name, bytes);
    QStringList shown;
    {
        Answerer answers(chooseAccount(true));
        importFile(path);
        shown = answers.seen();
    }
    // On success the checkpoint box comes straight after the options. On refusal the entries are
    // exactly the options, the problem title and the refusal with the kept-file sentence.
    if (refusal.isEmpty()) {
        QCOMPARE(shown.value(1), QStringLiteral("Import Checkpoint"));
    } else {
        QCOMPARE(shown, (QStringList{"Options", "Problem Importing File",
                                     refusal + keptBecause("nothing of it was imported.")}));
        QCOMPARE(window->document.manager.slotCount(), 0);
        QVERIFY(window->testTabs()->accountViews.isEmpty());
    }
    QCOMPARE(transactions(), added);
    QCOMPARE(reopenedRows(false), added);
    // Delete is ticked, so only a refused file remains.
    QCOMPARE(QFile::exists(path), !refusal.isEmpty());
}

namespace {

// The layouts of statement that banks write and the import once read wrongly.
enum class Layout { PaidOutPaidIn, TypeColumn, DecimalComma, DottedDates, DayFirstQif, OfxPeriod };

// One line of the January statement: day of January 2024, payee, and amount in hundredths.
struct Line
{
    int day; // of January 2024
    const char* payee;
    qint64 cents;
};

const Line kJanuary[] = {{3, "GROCER", -1250},
                         {5, "SALARY", 150000},
                         {9, "POWER", -8890},
                         {12, "CAFE", -450},
                         {15, "REFUND", 1999}};

QString plain(qint64 cents)
{
    // Absolute value with two decimals and a point: -1250 gives 12.50. Each layout writes the
    // sign, or puts the amount in the right column, itself.
    return QString::number(double(cents < 0 ? -cents : cents) / 100.0, 'f', 2);
}

// 1234.56 as the decimal comma writes it, "1.234,56", with its sign.
QString withDecimalComma(qint64 cents)
{
    // The German locale writes a decimal comma and points between thousands: 150000 gives
    // 1.500,00. The quotation marks keep the comma inside a single CSV field.
    const QString units = QLocale(QLocale::German).toString(double(cents) / 100.0, 'f', 2);
    return QLatin1Char('"') + units + QLatin1Char('"');
}

// The lines from first to last (of kJanuary) in a layout.
QByteArray statementOf(Layout layout, int first, int last)
{
    QString out;
    switch (layout) {
    case Layout::PaidOutPaidIn:
        out = QStringLiteral("Date,Description,Paid out,Paid in,Balance\n");
        break;
    case Layout::TypeColumn:
        out = QStringLiteral("Date,Description,Amount,Transaction Type\n");
        break;
    case Layout::DecimalComma:
    case Layout::DottedDates:
        out = QStringLiteral("Date,Description,Amount\n");
        break;
    case Layout::DayFirstQif:
        out = QStringLiteral("!Type:Bank\n");
        break;
    case Layout::OfxPeriod:
        // The period the statement says it covers: from its first line's day to its last's.
        out = QStringLiteral("<OFX><STMTRS><BANKACCTFROM><ACCTID>77</BANKACCTFROM><BANKTRANLIST>"
                             "<DTSTART>202401%1<DTEND>202401%2\n")
                  .arg(kJanuary[first].day, 2, 10, QLatin1Char('0'))
                  .arg(kJanuary[last].day, 2, 10, QLatin1Char('0'));
        break;
    }
    // The running balance starts at 1000.00 (100000 hundredths); only PaidOutPaidIn writes it,
    // unsigned.
    qint64 balance = 100000;
    for (int i = first; i <= last; ++i) {
        const Line& l = kJanuary[i];
        balance += l.cents;
        const QString day = QStringLiteral("%1").arg(l.day, 2, 10, QLatin1Char('0'));
        const QString payee = QString::fromLatin1(l.payee);
        switch (layout) {
        case Layout::PaidOutPaidIn:
            // Payments go under Paid out and deposits under Paid in, both unsigned. GROCER -1250
            // writes 01/03/2024,GROCER,12.50,,987.50.
            out += QStringLiteral("01/%1/2024,%2,%3,%4,%5\n")
                       .arg(day, payee, l.cents < 0 ? plain(l.cents) : QString(),
                            l.cents > 0 ? plain(l.cents) : QString(), plain(balance));
            break;
        case Layout::TypeColumn:
            // Unsigned amount with a Debit or Credit type column; the sign has to come from the
            // type.
            out += QStringLiteral("01/%1/2024,%2,%3,%4\n")
                       .arg(day, payee, plain(l.cents),
                            l.cents < 0 ? QStringLiteral("Debit") : QStringLiteral("Credit"));
            break;
        case Layout::DecimalComma:
            // Passes cents times 100, so GROCER writes "-1.250,00", read as -1250.00. That is why
            // this layout's data row has scale 100.
            out += QStringLiteral("01/%1/2024,%2,%3\n").arg(day, payee, withDecimalComma(l.cents * 100));
            break;
        case Layout::DottedDates:
            // Day first with dots, amounts as the lines have them: GROCER writes 03.01.2024 and
            // "-12,50".
            out += QStringLiteral("%1.01.2024,%2,%3\n").arg(day, payee, withDecimalComma(l.cents));
            break;
        case Layout::DayFirstQif:
            // QIF puts the sign in front of the unsigned amount: T-12.50 for GROCER.
            out += QStringLiteral("D%1/01/2024\nT%2%3\nP%4\n^\n")
                       .arg(day, l.cents < 0 ? QStringLiteral("-") : QString(), plain(l.cents), payee);
            break;
        case Layout::OfxPeriod:
            out += QStringLiteral("<STMTTRN><DTPOSTED>202401%1<TRNAMT>%2%3<NAME>%4</STMTTRN>\n")
                       .arg(day, l.cents < 0 ? QStringLiteral("-") : QString(), plain(l.cents), payee);
            break;
        }
    }
    // Only the OFX layout needs closing tags.
    if (layout == Layout::OfxPeriod)
        out += QStringLiteral("</BANKTRANLIST></STMTRS></OFX>\n");
    return out.toUtf8();
}

} // namespace

void TestImportDriver::newLayoutsImportOnce_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<qint64>("scale"); // the amounts of the layout are the lines' times this

    QTest::newRow("paid out, paid in and a balance")
        << int(Layout::PaidOutPaidIn) << "csv" << false << qint64(1);
    QTest::newRow("unsigned amounts and a type column")
        << int(Layout::TypeColumn) << "csv" << false << qint64(1);
    QTest::newRow("decimal commas and points between thousands")
        << int(Layout::DecimalComma) << "csv" << false << qint64(100);
    QTest::newRow("dotted dates") << int(Layout::DottedDates) << "csv" << false << qint64(1);
    QTest::newRow("day first, ticked") << int(Layout::DayFirstQif) << "qif" << true << qint64(1);
    QTest::newRow("an ofx statement with its period")
        << int(Layout::OfxPeriod) << "ofx" << false << qint64(1);
}

// As before: the same statement again creates nothing, and one that overlaps an earlier
// creates only its new lines, in each layout the reader now reads.
void TestImportDriver::newLayoutsImportOnce()
{
    QFETCH(int, layout);
    QFETCH(QString, suffix);
    QFETCH(bool, dayFirst);
    QFETCH(qint64, scale);
    // Expected rows for all five lines, each amount multiplied by the layout's scale.
    QStringList rows;
    for (const Line& l : kJanuary)
        rows << QStringLiteral("2024-01-%1|%2|%3")
                    .arg(l.day, 2, 10, QLatin1Char('0'))
                    .arg(QString::fromLatin1(l.payee))
                    .arg(l.cents * scale);
    const QString early = write("early." + suffix, statementOf(Layout(layout), 0, 2));
    const QString late = write("late." + suffix, statementOf(Layout(layout), 1, 4));
    {
        Answerer answers(chooseAccount(false, dayFirst));
        importFile(early);
    }
    QCOMPARE(transactions(), rows.mid(0, 3));
    {
        Answerer answers(chooseAccount(false, dayFirst));
        importFile(late);
        // Three entries: options, checkpoint title and its text. The late file adds only CAFE and
        // REFUND, and no closing box follows.
        QCOMPARE(answers.seen().size(), 3);
    }
    QCOMPARE(transactions(), rows);
    const QByteArray payload = window->document.payload();
    {
        Answerer answers(chooseAccount(false, dayFirst));
        importFile(late);
        QCOMPARE(answers.seen(),
                 (QStringList{"Options", "Importing", "There are no new transactions to import."}));
    }
    // Importing late again leaves the document byte for byte as it was.
    QCOMPARE(window->document.payload(), payload);
    QCOMPARE(reopenedRows(false), rows);
}

void TestImportDriver::restoreUndoesTheWrongImport_data()
{
    QTest::addColumn<QString>("again"); // "same", "cancel" or "refused": the second try
    QTest::newRow("the same file again") << "same";
    QTest::newRow("cancelled in the options") << "cancel";
    QTest::newRow("a file refused for its type") << "refused";
}

// A card's statement imported into Checking by mistake, then a second try, then Restore
// Checkpoint: the checkpoint is the one taken before the import that changed the budget,
// whatever was tried after it, and the second try names none of Checking's own lines.
void TestImportDriver::restoreUndoesTheWrongImport()
{
    QFETCH(QString, again);
    const QString checkpointFile = files->filePath(QStringLiteral("checkpoint-taken.vmq"));
    int checkpoints = 0;
    // Passed to importFile as the checkpoint step. It saves the document to one file, overwriting
    // the last save, counts the calls and returns true.
    const auto takeCheckpoint = [&]() {
        window->document.save(checkpointFile);
        ++checkpoints;
        return true;
    };
    // Passing false for accept makes the Answerer reject the options dialog.
    const auto importWith = [&](const QString& path, bool accept) {
        Answerer answers(chooseAccount(), accept);
        importFile(path, takeCheckpoint);
        return answers.seen();
    };
    importWith(write("checking.csv", "Date,Description,Amount\n06/01/2024,RENT,-1400.00\n"
                                     "06/03/2024,PAYROLL,2000.00\n06/05/2024,GROCER,-60.00\n"
                                     "06/08/2024,POWER,-88.90\n06/10/2024,CAFE,-4.50\n"
                                     "06/12/2024,BOOKS,-12.99\n06/14/2024,GAS,-40.00\n"),
               true);
    // The first import changed the budget, so one checkpoint was taken.
    QCOMPARE(checkpoints, 1);
    // As the data file keeps them, which tells pending from cleared no more.
    const QStringList before = reopenedRows(true);
    // Rows read through a save and reload, compared after the restore with the document as it was
    // loaded from the checkpoint.
    const QStringList amountsBefore = reopenedRows(false);

    // Three card lines whose dates fall among Checking's June lines.
    const QString card =
        write("card.ofx", "<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><BANKTRANLIST>\n"
                          "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240531<TRNAMT>-25.00<NAME>BOOKSHOP</STMTTRN>\n"
                          "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240607<TRNAMT>-62.50<NAME>AIRLINE</STMTTRN>\n"
                          "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240616<TRNAMT>-45.00<NAME>HOTEL</STMTTRN>\n"
                          "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n");
    importWith(card, true);
    QCOMPARE(checkpoints, 2);
    // Checking's 7 lines plus the card's 3 give 10 rows.
    QCOMPARE(transactions().size(), 10);

    QStringList shown;
    // The second try is the same file again, a cancelled options dialog, or a file with a .pdf
    // suffix.
    if (again == QLatin1String("same"))
        shown = importWith(card, true);
    else if (again == QLatin1String("cancel"))
        shown = importWith(card, false);
    else
        shown = importWith(write("card.pdf", "%PDF-1.4\n"), true);
    // Nothing changed, so no checkpoint was taken over the one before the mistake.
    QCOMPARE(checkpoints, 2);
    QVERIFY2(!shown.join(QLatin1Char('\n')).contains(QLatin1String("RENT")), qPrintable(shown.join(" / ")));
    if (again == QLatin1String("same"))
        QCOMPARE(shown, (QStringList{"Options", "Importing", "There are no new transactions to import."}));

    // Restore Checkpoint loads the checkpoint back.
    window->document.load(checkpointFile);
    // Both sides come from a saved file: before was read through reopenedRows, and the document
    // now holds what load read from the checkpoint.
    QCOMPARE(clearedStates(), before);
    QCOMPARE(transactions(), amountsBefore);
}

// QTEST_MAIN supplies main, creates the application and runs each private slot. The moc include
// supplies the Q_OBJECT code for a class declared in this .cpp file.
QTEST_MAIN(TestImportDriver)
#include "tst_importdriver.moc"
