/*
 * Data-driven Qt tests of statement import. Each case writes CSV, OFX or QIF bytes into a
 * temporary directory, imports them into an account named "Checking" of a fresh test shell, and
 * compares that account's records, rendered by rows() as sorted "date|payee|amount|code|state"
 * strings, with the table's expected lists. Every test first runs setUp() or the same steps
 * inline, creating the clock, directory and window that write(), import() and rows() use;
 * cleanup() releases them. Most cases import, compare, import the same file again, save and load,
 * and compare again. An Answerer answers the questions and collects the texts searched for.
 */
#include "import/importfile.h"
#include "ledger/xitemdialog.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "model/xitem.h"
#include "model/xtemplate.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"
#include "tests/import/importanswerer.h"

namespace {

using importtest::Answerer;
using testsupport::BudgetFixture;
using testsupport::TestShell;

// A statement's rows as the tables write them, one line each.
QByteArray lines(std::initializer_list<const char*> rows)
{
    // Every row gets its own trailing newline, so the last line is terminated like the others. An
    // empty list gives an empty array, which book() treats as "no next statement".
    QByteArray bytes;
    for (const char* row : rows)
        bytes += QByteArray(row) + '\n';
    return bytes;
}

// An OFX statement of one account around the given transaction blocks.
QByteArray ofx(const QByteArray& blocks)
{
    // The account id and the list tags are fixed, so every OFX case names the same account. The
    // blocks go in verbatim, so a caller can prepend DTSTART/DTEND or close one STMTRS and open a
    // second, as the overlapping-statement rows do.
    return "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>77</BANKACCTFROM><BANKTRANLIST>\n"
           + blocks + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
}

// The same for a credit card's statement.
QByteArray ofxCard(const QByteArray& blocks)
{
    // Same wrapping under the credit-card message set and CCACCTFROM. The transaction list tag
    // stays BANKTRANLIST, as in ofx(), so only the outer envelope differs between a bank and a
    // card statement.
    return "<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><CCACCTFROM><ACCTID>4111000011112222"
           "</CCACCTFROM><BANKTRANLIST>\n"
           + blocks + "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";
}

// One STMTTRN in SGML form, with element values left unclosed. The optional extra text is appended
// after NAME, so callers pass FITID, CHECKNUM or MEMO there, e.g. ofxLine("DEBIT", "20240503",
// "-4.50", "CAFE", "<FITID>A1").
QByteArray ofxLine(const char* type, const char* date, const char* amount, const char* name,
                   const char* more = "")
{
    // The date and amount strings are copied as given, so callers write eight-digit YYYYMMDD dates
    // and choose the sign themselves; an unsigned "4.50" is how the unsigned-statement rows are
    // built.
    return QByteArray("<STMTTRN><TRNTYPE>") + type + "<DTPOSTED>" + date + "<TRNAMT>" + amount + "<NAME>"
           + name + more + "</STMTTRN>\n";
}

} // namespace

// Statements as banks write them, imported through the driver alone, twice, and before the
// next statement, beside what the user entered by hand; the account as saved and opened
// again is what counts.
class TestStatementBooking : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    // Each _data slot fills the table that its namesake fetches with QFETCH; QtTest pairs them by
    // name and runs the test once per row.
    void bookedAsTheBankMeant_data();
    void bookedAsTheBankMeant();
    void csvReadAsWritten_data();
    void csvReadAsWritten();
    void taggedStatementsAsWritten_data();
    void taggedStatementsAsWritten();
    void changedBetweenDownloads_data();
    void changedBetweenDownloads();
    void firstDayOfTheNextStatement_data();
    void firstDayOfTheNextStatement();
    // Not data-driven: it generates its own year of lines and statements.
    void aYearOfOverlappingStatements();
    void editedBetweenDownloads_data();
    void editedBetweenDownloads();
    void transferMadeAfterBothImports_data();
    void transferMadeAfterBothImports();
    void transferMadeInPlaceAfterBothImports_data();
    void transferMadeInPlaceAfterBothImports();
    void transferBesideAChkLine_data();
    void transferBesideAChkLine();
    void sameEvidenceInEveryReader_data();
    void sameEvidenceInEveryReader();
    void askedAlikeUnderAnotherLocale_data();
    void askedAlikeUnderAnotherLocale();
    void cardStatements_data();
    void cardStatements();
    void signsByAccountKind_data();
    void signsByAccountKind();
    void takenBackAndImportedAgain_data();
    void takenBackAndImportedAgain();
    // The three slots from here on are single cases without a data table.
    void bookAgainQuestionLeavesOutOnReturn();
    void memoryOfAnEarlierVersionRead();
    void newBankIdsOnEveryDownloadAreNamed();
    void secondLineOfTheLastDayWithoutId_data();
    void secondLineOfTheLastDayWithoutId();

private:
    // Adds the eight columns book() fetches, in this order: today, hand, suffix, first, next,
    // told, afterFirst, afterNext. Every row of a table built on it must stream all eight values,
    // or QtTest rejects the row.
    static void addStatementColumns();
    // A window of one account "Checking" on the day, with the records entered by hand,
    // "date|payee|amount|code", not cleared; "|xfer" behind: a transfer from another account.
    void setUp(const QDate& today, const QStringList& hand, qint32 type = Checking);
    // The test of a row of either table: the first statement, again, the next one, again.
    void book(bool dayFirst);
    // Writes the bytes under name inside the temporary directory and returns the full path, so the
    // file's extension comes from the caller.
    QString write(const QString& name, const QByteArray& bytes);
    // The account's transactions, "date|payee|amount|code|state", sorted; the state is 1 for
    // not cleared and 2 for pending and cleared alike, which the data file does not tell apart.
    QStringList rows(const XManager& manager) const;
    // Saves the window's document and loads the file into a separate document, so the comparison
    // sees only what reached the disk. The window's own document is not reloaded.
    QStringList reopenedRows();
    // Saves the budget and opens it again in the window, as the user would between imports.
    void saveAndReopen();
    // One import of the file; what it showed. Questions are answered with answer first, where
    // they have a button of its text.
    QStringList import(const QString& path, bool dayFirst, const QString& answer = QString());
    // The options of the account of that name as an account whose options were never stored
    // has them, read day first or not, with "Swap Payment and Deposit" or not.
    ImportOptions optionsFor(const QString& name, bool dayFirst = false, bool swap = false) const;
    // An edit the user makes between two downloads: "delete|date|payee", "clear|date|payee",
    // "amount|date|payee|hundredths".
    void edit(const QString& step);

    // Owned per test: setUp(), or the tests that build the same objects inline, create it;
    // cleanup() releases it.
    std::unique_ptr<TestShell> window;
    // Made with the day a row gives as today. The rows about dates after today, and about
    // day/month order, depend on it.
    std::unique_ptr<testsupport::FixedClock> clock;
    // A fresh directory for each test: every statement written and the saved budget file live
    // here, so nothing carries over between rows.
    std::unique_ptr<QTemporaryDir> files;
    // Id of the account rows() and edit() look at. setUp() sets it to Checking, and the transfer
    // tests switch it to Savings to read that account's records, then switch it back.
    qint32 account = 0;
};

// Resets in the reverse of the order setUp() creates them: window, then directory, then clock.
// QtTest calls it after each test function and each of its data rows.
void TestStatementBooking::cleanup()
{
    window.reset();
    files.reset();
    clock.reset();
}

QString TestStatementBooking::write(const QString& name, const QByteArray& bytes)
{
    const QString path = files->filePath(name);
    QFile file(path);
    // A short write counts as failure too. qFatal stops the whole run, so no test goes on to
    // import a missing or partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QStringList TestStatementBooking::rows(const XManager& manager) const
{
    QStringList out;
    // Walks every slot index and skips free ones with the check below, so the result does not
    // depend on where in the slot range records sit.
    for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
        const XData& record = manager.data(xid);
        // Only live records of the tracked account are listed. A transfer's side in another
        // account therefore appears only once the test sets account to that account.
        if (!record.isFree() && record.account == account)
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(record.date.toString(Qt::ISODate), XData::text(record.pyto))
                       .arg(qint64(record.amount))
                       .arg(XData::text(record.code))
                       .arg(record.actCleared == NotCleared ? 1 : 2);
    }
    // Sorted as text, so the slot order does not matter, and expected lists must be written in
    // this order because QCOMPARE compares them element by element. Amounts sort as strings: on
    // one day "STORE|-1000" lists before "STORE|-2000", and "OAK STREET" before "ONLINE PMT".
    out.sort();
    return out;
}

QStringList TestStatementBooking::reopenedRows()
{
    const QString saved = files->filePath(QStringLiteral("saved.vmq"));
    // Writes the same saved.vmq that saveAndReopen() uses; a later saveAndReopen() overwrites it.
    window->document.save(saved);
    // A separate document object, so a check through it cannot be satisfied by state that only the
    // window's document holds in memory.
    VelmoraData reopened;
    reopened.load(saved);
    // Reuses the window's account id to filter, so the test relies on the id surviving the save
    // and load.
    return rows(reopened.manager);
}

void TestStatementBooking::saveAndReopen()
{
    const QString saved = files->filePath(QStringLiteral("saved.vmq"));
    window->document.save(saved);
    // Loads into the window's own document, so later imports run against what the file held.
    // Whatever an import keeps only in memory is gone after this call, which is what the reopen
    // steps of the tests exercise.
    window->document.load(saved);
}

ImportOptions TestStatementBooking::optionsFor(const QString& name, bool dayFirst, bool swap) const
{
    ImportOptions options;
    // accountByName is dereferenced without a check, so the name must be an account that setUp()
    // or the test itself has added.
    options.accountId = window->document.accounts.accountByName(name)->id;
    options.account = name;
    // Both the date order and the swap go into the options; every other field stays as a
    // default-constructed ImportOptions has it.
    options.dayFirst = dayFirst;
    options.swapPaymentDeposit = swap;
    return options;
}

QStringList TestStatementBooking::import(const QString& path, bool dayFirst, const QString& answer)
{
    // A fresh answerer for each import, so seen() returns only what this import showed.
    Answerer answers{Answerer::Setup()};
    // The same dayFirst is given to the answerer and to the import options below, so the two
    // agree.
    answers.askedDayFirst(dayFirst);
    // Asked how to sign lines whose kind alone names them paid out, the user says so.
    answers.answerQuestionsWith(QStringList{answer, QStringLiteral("Book as Paid Out")});
    // Always into Checking with the swap off. Tests of other accounts or of the swap call
    // importStatement with their own options.
    importStatement(path, optionsFor(QStringLiteral("Checking"), dayFirst));
    // The texts of the boxes and questions this import showed, in order. book() and the other
    // tests search them as substrings.
    return answers.seen();
}

void TestStatementBooking::addStatementColumns()
{
    // The day the fixed clock reports while the row runs.
    QTest::addColumn<QDate>("today");
    // Entered by hand before any import, not cleared: "date|payee|amount|code" ("|xfer" behind: a
    // transfer from another account).
    QTest::addColumn<QStringList>("hand");
    // Extension of the written files: csv, ofx or qif. The files are named first.<suffix> and
    // next.<suffix>.
    QTest::addColumn<QString>("suffix");
    // Bytes of the statement imported first, and imported a second time unchanged.
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("next"); // empty: no next statement
    // A text the first import shows in a box (a refusal or the left-out notice); empty when
    // none is looked for.
    QTest::addColumn<QString>("told");
    // Expected rows after the first import. An empty list makes book() expect a refusal: the hand
    // rows unchanged and the problem box's title shown first.
    QTest::addColumn<QStringList>("afterFirst");
    // Expected rows after the next statement and its repeat; not read when next is empty.
    QTest::addColumn<QStringList>("afterNext");
}

void TestStatementBooking::bookedAsTheBankMeant_data()
{
    addStatementColumns();
    // Today for most rows of this table, after every date its statements hold, so no line is
    // refused as lying in the future.
    const QDate june(2024, 6, 30);

    // Check numbers only from a column headed as one, or from the payee's own check text.
    QTest::newRow("a card number on every line is no check number")
        << june << QStringList{"2024-06-12|Books|-1200|"} << "csv"
        << lines({"Date,Card No.,Description,Amount", "05/03/2024,4321,COFFEE,-4.50",
                  "05/10/2024,4321,BOOKS,-12.00"})
        << lines({"Date,Card No.,Description,Amount", "06/03/2024,4321,COFFEE,-4.50",
                  "06/12/2024,4321,BOOKS,-12.00"})
        << QString()
        << QStringList{"2024-05-03|COFFEE|-450|debit|2", "2024-05-10|BOOKS|-1200|debit|2",
                       "2024-06-12|Books|-1200||1"}
        << QStringList{"2024-05-03|COFFEE|-450|debit|2", "2024-05-10|BOOKS|-1200|debit|2",
                       "2024-06-03|COFFEE|-450|debit|2", "2024-06-12|Books|-1200||2"};
    // The hand Coffee of 05/03 pairs with the bank's COFFEE of that day and turns state 2, its
    // code still empty: the Reference column gives no code. In the next file, PAY of 05/04 repeats
    // and pairs, and only the coffee of 05/20 is new.
    QTest::newRow("a reference is no check number")
        << june << QStringList{"2024-05-03|Coffee|-450|"} << "csv"
        << lines({"Date,Reference,Description,Amount", "05/03/2024,884211,COFFEE,-4.50",
                  "05/04/2024,884212,PAY,100.00"})
        << lines({"Date,Reference,Description,Amount", "05/04/2024,884212,PAY,100.00",
                  "05/20/2024,884213,COFFEE,-4.50"})
        << QString() << QStringList{"2024-05-03|Coffee|-450||2", "2024-05-04|PAY|10000|credit|2"}
        << QStringList{"2024-05-03|Coffee|-450||2", "2024-05-04|PAY|10000|credit|2",
                       "2024-05-20|COFFEE|-450|debit|2"};
    // The hand cheque 1001 of 05/01 pairs with "CHEQUE 1001" of 05/03 and keeps its own payee; PAY
    // gets code credit, not the type word. In the next file, "CHQ 1002" books with code 1002 read
    // from its payee.
    QTest::newRow("a type column is no code, a cheque in the payee is")
        << june << QStringList{"2024-05-01|Landlord|-4500|1001"} << "csv"
        << lines({"Date,Description,Amount,Type", "05/03/2024,CHEQUE 1001,-45.00,Debit",
                  "05/04/2024,PAY,100.00,Credit"})
        << lines({"Date,Description,Amount,Type", "05/20/2024,CHQ 1002,-45.00,Debit"}) << QString()
        << QStringList{"2024-05-01|Landlord|-4500|1001|2", "2024-05-04|PAY|10000|credit|2"}
        << QStringList{"2024-05-01|Landlord|-4500|1001|2", "2024-05-04|PAY|10000|credit|2",
                       "2024-05-20|CHQ 1002|-4500|1002|2"};
    // No next file. The header names a cheque number column, so the 05/06 line of -45.00 pairs
    // with the hand cheque 1002 of 05/02 and adds no row. Lines with an empty cheque field book as
    // debit or credit, and the first description column gives the payee.
    QTest::newRow("a cheque number column")
        << june << QStringList{"2024-05-02|Plumber|-4500|1002"} << "csv"
        << lines({"Account Type,Account Number,Transaction Date,Cheque Number,Description 1,Description "
                  "2,CAD$,USD$",
                  "Chequing,01234-5678901,5/3/2024,,COFFEE SHOP,,-4.50,",
                  "Chequing,01234-5678901,5/6/2024,1002,CHEQUE,,-45.00,",
                  "Chequing,01234-5678901,5/7/2024,,PAYROLL,ACME,100.00,"})
        << QByteArray() << QString()
        << QStringList{"2024-05-02|Plumber|-4500|1002|2", "2024-05-03|COFFEE SHOP|-450|debit|2",
                       "2024-05-07|PAYROLL|10000|credit|2"}
        << QStringList();
    // A column headed simply "Number" carries the cheque: the CHQ line of 05/06 pairs with the
    // hand cheque 1002, while the POS and BGC lines keep codes debit and credit.
    QTest::newRow("a column headed number")
        << june << QStringList{"2024-05-02|Plumber|-4500|1002"} << "csv"
        << lines({"Date,Type,Number,Description,Amount", "05/03/2024,POS,,COFFEE,-4.50",
                  "05/06/2024,CHQ,1002,PAID,-45.00", "05/07/2024,BGC,,SALARY,100.00"})
        << QByteArray() << QString()
        << QStringList{"2024-05-02|Plumber|-4500|1002|2", "2024-05-03|COFFEE|-450|debit|2",
                       "2024-05-07|SALARY|10000|credit|2"}
        << QStringList();

    // A line pairs with a booked transaction only when it is the same bank line again.
    QTest::newRow("a daily coffee of the next statement is new")
        << june << QStringList{"2024-05-20|Coffee|-350|"} << "csv"
        << lines({"Date,Description,Amount", "05/10/2024,COFFEE,-3.50", "05/11/2024,COFFEE,-3.50",
                  "05/12/2024,COFFEE,-3.50"})
        << lines({"Date,Description,Amount", "05/12/2024,COFFEE,-3.50", "05/13/2024,COFFEE,-3.50",
                  "05/20/2024,COFFEE,-3.50"})
        << QString()
        << QStringList{"2024-05-10|COFFEE|-350|debit|2", "2024-05-11|COFFEE|-350|debit|2",
                       "2024-05-12|COFFEE|-350|debit|2", "2024-05-20|Coffee|-350||1"}
        << QStringList{"2024-05-10|COFFEE|-350|debit|2", "2024-05-11|COFFEE|-350|debit|2",
                       "2024-05-12|COFFEE|-350|debit|2", "2024-05-13|COFFEE|-350|debit|2",
                       "2024-05-20|Coffee|-350||2"};
    // The expected payee stops after 63 characters, in the middle of a word. book() then imports
    // the same file again, and the line must still be recognised from that shortened payee and not
    // booked twice.
    QTest::newRow("a payee longer than a record holds pairs with itself")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount", "05/03/2024,CARD PURCHASE AT THE VERY LONG NAMED MERCHANT OF "
                                             "FINE COFFEES AND TEAS LONDON GB,-3.50"})
        << QByteArray() << QString()
        << QStringList{"2024-05-03|CARD PURCHASE AT THE VERY LONG NAMED MERCHANT OF FINE COFFEES "
                       "A|-350|debit|2"}
        << QStringList();
    // Two OFX files without bank ids whose periods meet but do not overlap. Coffees of adjacent
    // days are alike in everything but the date, yet all five are booked, three then two.
    QTest::newRow("a daily coffee of the next ofx statement is new")
        << june << QStringList() << "ofx"
        << ofx("<DTSTART>20240529<DTEND>20240531\n" + ofxLine("DEBIT", "20240529", "-3.50", "COFFEE")
               + ofxLine("DEBIT", "20240530", "-3.50", "COFFEE")
               + ofxLine("DEBIT", "20240531", "-3.50", "COFFEE"))
        << ofx("<DTSTART>20240601<DTEND>20240602\n" + ofxLine("DEBIT", "20240601", "-3.50", "COFFEE")
               + ofxLine("DEBIT", "20240602", "-3.50", "COFFEE"))
        << QString()
        << QStringList{"2024-05-29|COFFEE|-350|debit|2", "2024-05-30|COFFEE|-350|debit|2",
                       "2024-05-31|COFFEE|-350|debit|2"}
        << QStringList{"2024-05-29|COFFEE|-350|debit|2", "2024-05-30|COFFEE|-350|debit|2",
                       "2024-05-31|COFFEE|-350|debit|2", "2024-06-01|COFFEE|-350|debit|2",
                       "2024-06-02|COFFEE|-350|debit|2"};

    // Unsigned amounts take their sign only from words known as money out or in.
    QTest::newRow("af and bij") << june << QStringList{"2024-05-03|Albert Heijn|-1250|"} << "csv"
                                << lines({"Date,Description,Af Bij,Amount",
                                          "05/03/2024,ALBERT HEIJN,Af,12.50",
                                          "05/04/2024,SALARIS,Bij,1500.00"})
                                << QByteArray() << QString()
                                << QStringList{"2024-05-03|Albert Heijn|-1250||2",
                                               "2024-05-04|SALARIS|150000|credit|2"}
                                << QStringList();
    // Unsigned amounts signed by the type column: Check, ATM and Debit become money out, Credit
    // money in. ATM 20.00 becomes -2000. "CHECK 1003" pairs with the hand cheque 1003 instead of
    // adding a row.
    QTest::newRow("a type column of check, atm, debit and credit")
        << june << QStringList{"2024-05-01|Landlord|-4500|1003"} << "csv"
        << lines({"Date,Description,Amount,Type", "05/03/2024,CHECK 1003,45.00,Check",
                  "05/04/2024,CASH,20.00,ATM", "05/05/2024,PAY,100.00,Credit", "05/06/2024,CAFE,4.00,Debit"})
        << QByteArray() << QString()
        << QStringList{"2024-05-01|Landlord|-4500|1003|2", "2024-05-04|CASH|-2000|debit|2",
                       "2024-05-05|PAY|10000|credit|2", "2024-05-06|CAFE|-400|debit|2"}
        << QStringList();
    // A word of the type column that names no way leaves its line to be asked about, not the
    // whole file refused; the user books it paid out.
    QTest::newRow("an unknown type word with unsigned amounts")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount,Type", "05/03/2024,SHOP,4.00,Debit",
                  "05/04/2024,MOVE,50.00,Transfer"})
        << QByteArray() << QStringLiteral("line 3 (2024-05-04, \"MOVE\", 50.00)")
        << QStringList{"2024-05-03|SHOP|-400|debit|2", "2024-05-04|MOVE|-5000|debit|2"} << QStringList();
    // POS and ATM lines go either way: beside unsigned amounts they cannot be told.
    QTest::newRow("ofx unsigned by pos, atm and check")
        << june << QStringList{"2024-05-01|Landlord|-4500|1004"} << "ofx"
        << ofx(ofxLine("POS", "20240503", "4.50", "CAFE") + ofxLine("ATM", "20240504", "20.00", "CASH")
               + ofxLine("CHECK", "20240505", "45.00", "CHECK", "<CHECKNUM>1004")
               + ofxLine("DEP", "20240506", "100.00", "PAY"))
        << QByteArray() << QStringLiteral("its TRNTYPE holds \"POS\"") << QStringList() << QStringList();
    // An OFX file whose unsigned amounts include an XFER line is refused as a whole, naming
    // TRNTYPE, where the CSV row with a Transfer type word is asked about line by line.
    QTest::newRow("ofx unsigned with an unknown type")
        << june << QStringList() << "ofx"
        << ofx(ofxLine("DEBIT", "20240503", "4.50", "CAFE") + ofxLine("XFER", "20240504", "20.00", "MOVE"))
        << QByteArray() << QStringLiteral("TRNTYPE") << QStringList() << QStringList();

    // One file holds two STMTRS blocks that both list bank id A2. The second copy is dropped and
    // counted in the notice, so BOOKS is booked once and the three ids give three rows.
    QTest::newRow("one bank id in two overlapping statements")
        << june << QStringList() << "ofx"
        << ofx(ofxLine("DEBIT", "20240503", "-4.50", "CAFE", "<FITID>A1")
               + ofxLine("DEBIT", "20240510", "-12.00", "BOOKS", "<FITID>A2")
               + "</BANKTRANLIST></STMTRS><STMTRS><BANKACCTFROM><ACCTID>77</BANKACCTFROM><BANKTRANLIST>\n"
               + ofxLine("DEBIT", "20240510", "-12.00", "BOOKS", "<FITID>A2")
               + ofxLine("DEBIT", "20240520", "-7.00", "LUNCH", "<FITID>A3"))
        << QByteArray() << QStringLiteral("1 line of the statement was not imported")
        << QStringList{"2024-05-03|CAFE|-450|debit|2", "2024-05-10|BOOKS|-1200|debit|2",
                       "2024-05-20|LUNCH|-700|debit|2"}
        << QStringList();

    // Balance records are no transactions.
    QTest::newRow("a qif opening balance")
        << june << QStringList() << "qif"
        << lines({"!Type:Bank", "D05/01/2024", "T1,000.00", "POpening Balance", "L[Checking]", "^",
                  "D05/03/2024", "T-4.50", "PCOFFEE", "^"})
        << lines({"!Type:Bank", "D06/01/2024", "T995.50", "POpening Balance", "L[Checking]", "^",
                  "D06/03/2024", "T-4.50", "PCOFFEE", "^"})
        << QStringLiteral("1 line of the statement was not imported")
        << QStringList{"2024-05-03|COFFEE|-450|debit|2"}
        << QStringList{"2024-05-03|COFFEE|-450|debit|2", "2024-06-03|COFFEE|-450|debit|2"};
    // Balance lines in two wordings in each file (opening/closing and brought/carried forward) are
    // left out and counted, "2 lines", so only the coffees are booked.
    QTest::newRow("csv opening and closing balances")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount", "05/01/2024,OPENING BALANCE,1000.00", "05/03/2024,COFFEE,-4.50",
                  "05/31/2024,Closing balance,995.50"})
        << lines({"Date,Description,Amount", "06/01/2024,BALANCE BROUGHT FORWARD,995.50",
                  "06/03/2024,COFFEE,-4.50", "06/30/2024,BALANCE CARRIED FORWARD,991.00"})
        << QStringLiteral("2 lines of the statement were not imported")
        << QStringList{"2024-05-03|COFFEE|-450|debit|2"}
        << QStringList{"2024-05-03|COFFEE|-450|debit|2", "2024-06-03|COFFEE|-450|debit|2"};

    // Lines with other fields than the header names.
    QTest::newRow("unquoted thousands beside an empty balance")
        << june << QStringList() << "csv"
        << lines(
               {"Date,Description,Amount,Balance", "05/01/2024,RENT,-1,200.00,", "05/03/2024,COFFEE,-4.50,"})
        << QByteArray() << QString()
        << QStringList{"2024-05-01|RENT|-120000|debit|2", "2024-05-03|COFFEE|-450|debit|2"} << QStringList();
    // An unquoted comma inside the payee gives that line four fields under a three-column header.
    // That one line is left out and counted; the other two are booked.
    QTest::newRow("a line of more fields than the header")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount", "05/03/2024,COFFEE,-4.50", "05/04/2024,SMITH, JOHN,-20.00",
                  "05/05/2024,BOOKS,-12.00"})
        << QByteArray() << QStringLiteral("1 line of the statement was not imported")
        << QStringList{"2024-05-03|COFFEE|-450|debit|2", "2024-05-05|BOOKS|-1200|debit|2"} << QStringList();
    // Two of the three lines have an extra field, so the whole file is refused with "2 of its 3
    // lines", and the empty afterFirst makes book() expect the problem box.
    QTest::newRow("most lines of more fields than the header")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount", "05/03/2024,SMITH, J,-4.50", "05/04/2024,DOE, A,-20.00",
                  "05/05/2024,BOOKS,-12.00"})
        << QByteArray() << QStringLiteral("2 of its 3 lines") << QStringList() << QStringList();

    // Trailing DR and CR in any letter case give the sign: "45.00 DR" becomes -4500, "10.00 Cr"
    // +1000 and "7.00 dr" -700.
    QTest::newRow("qif dr and cr in any case")
        << june << QStringList() << "qif"
        << lines({"!Type:Bank", "D05/03/2024", "T45.00 DR", "PSHOP", "^", "D05/04/2024", "T10.00 Cr",
                  "PREFUND", "^", "D05/05/2024", "T7.00 dr", "PCAFE", "^"})
        << QByteArray() << QString()
        << QStringList{"2024-05-03|SHOP|-4500|debit|2", "2024-05-04|REFUND|1000|credit|2",
                       "2024-05-05|CAFE|-700|debit|2"}
        << QStringList();

    // Days of 12 or less: the order that puts the lines after today is not the statement's.
    QTest::newRow("day first read month first lies after today")
        << QDate(2024, 1, 20) << QStringList() << "csv"
        << lines({"Date,Description,Amount", "05/01/2024,COFFEE,-4.50", "08/01/2024,BOOKS,-12.00",
                  "09/01/2024,RENT,-500.00"})
        << QByteArray() << QStringLiteral("\"Use dd/mm/yyyy Date Format\" ticked") << QStringList()
        << QStringList();
    // The QIF form of the row before: with today 2024-01-20, reading 05/01 and 08/01 month first
    // puts them in May and August, after today, so the file is refused with a hint to tick the
    // day-first option.
    QTest::newRow("day first qif read month first lies after today")
        << QDate(2024, 1, 20) << QStringList() << "qif"
        << lines({"!Type:Bank", "D05/01/2024", "T-4.50", "PCOFFEE", "^", "D08/01/2024", "T-12.00", "PBOOKS",
                  "^"})
        << QByteArray() << QStringLiteral("\"Use dd/mm/yyyy Date Format\" ticked") << QStringList()
        << QStringList();

    // Files that give nothing say why.
    QTest::newRow("columns separated by semicolons")
        << june << QStringList() << "csv"
        << lines({"Date;Description;Amount", "05/03/2024;COFFEE;-4,50", "05/04/2024;BOOKS;-12,00"})
        << QByteArray() << QStringLiteral("\";\"") << QStringList() << QStringList();
    // Tab-separated columns are refused and the message must contain "tabs", just as the semicolon
    // row expects ";".
    QTest::newRow("columns separated by tabs")
        << june << QStringList() << "csv"
        << lines({"Date\tDescription\tAmount", "05/03/2024\tCOFFEE\t-4.50", "05/04/2024\tBOOKS\t-12.00"})
        << QByteArray() << QStringLiteral("tabs") << QStringList() << QStringList();
    // Dates written with spaces are not a known form; the refusal quotes the first such date as
    // written.
    QTest::newRow("a date form the reader does not know")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount", "05 03 2024,COFFEE,-4.50", "05 04 2024,BOOKS,-12.00"})
        << QByteArray() << QStringLiteral("\"05 03 2024\"") << QStringList() << QStringList();
    // Rows before the real header (account, period and a blank line) are passed over, and the
    // header is found further down.
    QTest::newRow("a summary block above the header")
        << june << QStringList() << "csv"
        << lines({"Account,Checking,12345", "From,05/01/2024,To,05/31/2024", "", "Date,Description,Amount",
                  "05/03/2024,COFFEE,-4.50", "05/04/2024,BOOKS,-12.00"})
        << QByteArray() << QString()
        << QStringList{"2024-05-03|COFFEE|-450|debit|2", "2024-05-04|BOOKS|-1200|debit|2"} << QStringList();
    // A row whose date field reads "Pending" is left out, and the notice gives the reason per
    // kind, here "1 without a date".
    QTest::newRow("a pending line without a date")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount", "Pending,CAFE,-3.00", "05/03/2024,COFFEE,-4.50"}) << QByteArray()
        << QStringLiteral("1 line of the statement was not imported:\n\u2013 1 without a date")
        << QStringList{"2024-05-03|COFFEE|-450|debit|2"} << QStringList();
}

void TestStatementBooking::bookedAsTheBankMeant()
{
    // Reads month first; csvReadAsWritten passes its own dayFirst column instead.
    book(false);
}

void TestStatementBooking::setUp(const QDate& today, const QStringList& hand, qint32 type)
{
    // Made first, before the window and the account exist.
    clock = std::make_unique<testsupport::FixedClock>(today);
    files = std::make_unique<QTemporaryDir>();
    window = std::make_unique<TestShell>();
    // Clears the application-scope settings, so no stored import option or kept answer from an
    // earlier row reaches this one.
    window->document.settings.appSettings.clear();
    // The type defaults to Checking. The card and sign tests pass Savings or CreditCard, while the
    // account still carries the name Checking that import() and optionsFor() look up.
    account = BudgetFixture::addAccount(window->document, QStringLiteral("Checking"), type);
    // Each entry is "date|payee|amount|code", optionally followed by "|xfer". The amount is in
    // hundredths, e.g. "-450" for -4.50.
    for (const QString& entry : hand) {
        const QStringList f = entry.split(QLatin1Char('|'));
        XTemplate t;
        // A simple record with envelope 0 unless the entry turns out to be a transfer below.
        t.type = Simple;
        t.account = account;
        t.envelope = 0;
        t.date = QDate::fromString(f.at(0), Qt::ISODate);
        t.pyto = f.at(1);
        t.amount = f.at(2).toLongLong();
        // f.at(3) must exist, so every hand entry ends with the code field even when it is empty,
        // as in "2024-05-03|Coffee|-450|".
        t.code = f.at(3);
        // "xfer" behind: a transfer the user typed from another account.
        if (f.value(4) == u"xfer") {
            // The Other account is added on the first transfer entry only, and later transfers of
            // the same test share it.
            if (!window->document.accounts.hasName(QStringLiteral("Other")))
                BudgetFixture::addAccount(window->document, QStringLiteral("Other"));
            t.type = Xfer;
            // A transfer takes envelope -1, where a simple record keeps 0.
            t.envelope = -1;
            t.account2 = window->document.accounts.accountByName(QStringLiteral("Other"))->id;
            // Both sides of the typed transfer fall on the same day.
            t.date2 = t.date;
        }
        // Created through the manager as typing would, not by an import. rows() lists these with
        // state 1 until a statement line pairs with one of them.
        window->document.manager.createItem(t);
    }
}

void TestStatementBooking::book(bool dayFirst)
{
    QFETCH(QDate, today);
    QFETCH(QStringList, hand);
    QFETCH(QString, suffix);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, next);
    QFETCH(QString, told);
    QFETCH(QStringList, afterFirst);
    QFETCH(QStringList, afterNext);

    // today and the hand entries come from the row; the account stays a checking account.
    setUp(today, hand);
    // The rows before any import: the baseline for a refused file.
    QStringList handRows = rows(window->document.manager);
    // Substitutes the baseline, so the comparisons below check that a refused file changed
    // nothing.
    if (afterFirst.isEmpty())
        afterFirst = handRows;

    // Named first.<suffix>, so each row's file carries the extension of its format.
    const QString firstPath = write("first." + suffix, first);
    const QStringList shown = import(firstPath, dayFirst);
    // told is matched as a substring of any single shown text, so a row can quote just its
    // distinctive part, e.g. "tabs" or "TRNTYPE".
    if (!told.isEmpty()) {
        const bool found =
            std::any_of(shown.cbegin(), shown.cend(), [&told](const QString& s) { return s.contains(told); });
        if (!found)
            QFAIL(qPrintable(QStringLiteral("not told \"%1\"; shown: %2").arg(told, shown.join(" / "))));
    }
    // Equal rows mean nothing was booked, and then the first shown text must be the problem box's
    // title. A file whose lines all pair with hand entries still changes their state from 1 to 2,
    // so such a row never lands here.
    if (afterFirst == handRows)
        QCOMPARE(shown.value(0), QStringLiteral("Problem Importing File"));
    // Checked in the live document first, then in a copy read back from disk.
    QCOMPARE(rows(window->document.manager), afterFirst);
    QCOMPARE(reopenedRows(), afterFirst);

    // The same statement again books nothing more.
    import(firstPath, dayFirst);
    // A second, identical import must neither add rows nor change a state.
    QCOMPARE(rows(window->document.manager), afterFirst);

    // Rows without a next statement end here, after the repeat check.
    if (next.isEmpty())
        return;
    const QString nextPath = write("next." + suffix, next);
    import(nextPath, dayFirst);
    // The next statement books its new lines and pairs the lines it shares with the first.
    QCOMPARE(rows(window->document.manager), afterNext);
    import(nextPath, dayFirst);
    // And importing it again changes nothing.
    QCOMPARE(rows(window->document.manager), afterNext);
    QCOMPARE(reopenedRows(), afterNext);
}

void TestStatementBooking::csvReadAsWritten_data()
{
    addStatementColumns();
    // Columns nine and ten, after the eight shared ones, which every row of this table must
    // supply.
    QTest::addColumn<bool>("dayFirst");
    // "date|memo" of every transaction with a memo at the end; empty: not looked at.
    QTest::addColumn<QStringList>("memos");
    const QDate june(2024, 6, 30);

    // A sign is changed only where the file shows that its amounts carry none.
    QTest::newRow("a card payment in a month without a negative amount")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount,Type", "06/03/2024,PAYMENT THANK YOU,752.09,Payment",
                  "06/05/2024,AMAZON REFUND,25.00,Refund"})
        << QByteArray() << QString()
        << QStringList{"2024-06-03|PAYMENT THANK YOU|75209|credit|2",
                       "2024-06-05|AMAZON REFUND|2500|credit|2"}
        << QStringList() << false << QStringList();
    // Lines nothing tells are asked about; the user books them paid out.
    QTest::newRow("a payment among unsigned purchases is asked about")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount,Type", "06/03/2024,GROCER,12.00,Purchase",
                  "06/04/2024,PAYMENT THANK YOU,752.09,Payment", "06/05/2024,CAFE,4.00,Purchase"})
        << QByteArray() << QStringLiteral("line 3 (2024-06-04, \"PAYMENT THANK YOU\", 752.09)")
        << QStringList{"2024-06-03|GROCER|-1200|debit|2", "2024-06-04|PAYMENT THANK YOU|-75209|debit|2",
                       "2024-06-05|CAFE|-400|debit|2"}
        << QStringList() << false << QStringList();
    // The running balance signs unsigned amounts: 1000.00 to 980.00 makes GROCER's 20.00 money
    // out, and 980.00 to 1,480.00 makes SALARY money in. In the next file RENT repeats and pairs,
    // and 1,080.00 to 1,075.50 makes CAFE -450.
    QTest::newRow("unsigned amounts beside a running balance")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount,Balance", "05/01/2024,OPENING BALANCE,1000.00,1000.00",
                  "05/03/2024,GROCER,20.00,980.00", "05/04/2024,SALARY,500.00,\"1,480.00\"",
                  "05/06/2024,RENT,400.00,\"1,080.00\""})
        << lines({"Date,Description,Amount,Balance", "05/06/2024,BALANCE BROUGHT FORWARD,,\"1,480.00\"",
                  "05/06/2024,RENT,400.00,\"1,080.00\"", "05/08/2024,CAFE,4.50,\"1,075.50\""})
        << QStringLiteral("1 line of the statement was not imported")
        << QStringList{"2024-05-03|GROCER|-2000|debit|2", "2024-05-04|SALARY|50000|credit|2",
                       "2024-05-06|RENT|-40000|debit|2"}
        << QStringList{"2024-05-03|GROCER|-2000|debit|2", "2024-05-04|SALARY|50000|credit|2",
                       "2024-05-06|RENT|-40000|debit|2", "2024-05-08|CAFE|-450|debit|2"}
        << false << QStringList();
    // Newest first. In date order, 980.00 then 580.00 makes RENT's 400.00 money out. GROCER, the
    // oldest line, has no balance before it, so it is asked about, and import() answers Book as
    // Paid Out, giving -2000.
    QTest::newRow("unsigned newest first, the oldest line asked about")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount,Balance", "05/04/2024,RENT,400.00,580.00",
                  "05/03/2024,GROCER,20.00,980.00"})
        << QByteArray() << QStringLiteral("line 3 (2024-05-03, \"GROCER\", 20.00)")
        << QStringList{"2024-05-03|GROCER|-2000|debit|2", "2024-05-04|RENT|-40000|debit|2"} << QStringList()
        << false << QStringList();

    // Only a line that is nothing but a balance is left out.
    QTest::newRow("lines that mention a balance are booked")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount", "05/01/2024,OPENING BALANCE,1000.00",
                  "05/03/2024,TRANSFER CLOSING BALANCE FROM ACC 5567,5000.00",
                  "05/04/2024,DIRECT DEBIT BROUGHT FORWARD - COUNCIL TAX,-140.00"})
        << QByteArray() << QStringLiteral("1 line of the statement was not imported")
        << QStringList{"2024-05-03|TRANSFER CLOSING BALANCE FROM ACC 5567|500000|credit|2",
                       "2024-05-04|DIRECT DEBIT BROUGHT FORWARD - COUNCIL TAX|-14000|debit|2"}
        << QStringList() << false << QStringList();
    // The END OF DAY line's amount of 983.50 equals its own balance, so it is taken for a balance
    // line and left out; the notice counts it.
    QTest::newRow("a line whose amount is the running balance")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount,Balance", "05/03/2024,COFFEE,-4.50,995.50",
                  "05/04/2024,BOOKS,-12.00,983.50", "05/04/2024,END OF DAY,983.50,983.50"})
        << QByteArray() << QStringLiteral("1 line of the statement was not imported")
        << QStringList{"2024-05-03|COFFEE|-450|debit|2", "2024-05-04|BOOKS|-1200|debit|2"} << QStringList()
        << false << QStringList();

    // Headers of other languages, with the decimal comma their banks write.
    QTest::newRow("a german header and unquoted decimal commas")
        << june << QStringList{"2024-03-05|Rewe|-1250|"} << "csv"
        << lines({"Datum,Betrag,Empfänger,Verwendungszweck", "05.03.2024,-12,50,REWE,Karte 1234",
                  "06.03.2024,\"-45,00 EUR\",EDEKA,Karte 1234",
                  "07.03.2024,1.500,00,ARBEITGEBER GMBH,Gehalt"})
        << QByteArray() << QString()
        << QStringList{"2024-03-05|Rewe|-1250||2", "2024-03-06|EDEKA|-4500|debit|2",
                       "2024-03-07|ARBEITGEBER GMBH|150000|credit|2"}
        << QStringList() << false << QStringList{"2024-03-06|Karte 1234", "2024-03-07|Gehalt"};
    // French debit and credit columns with decimal commas and a space between thousands, read day
    // first: the debit 12,50 becomes -1250, the credit "1 500,00" becomes 150000, and a debit
    // already written as -8,20 stays money out.
    QTest::newRow("french debit and credit in euros")
        << june << QStringList() << "csv"
        << lines({"Date opération,Libellé,Débit euros,Crédit euros", "05/03/2024,CARREFOUR,\"12,50\",",
                  "08/03/2024,VIREMENT SALAIRE,,\"1 500,00\"", "15/03/2024,PHARMACIE,\"-8,20\","})
        << QByteArray() << QString()
        << QStringList{"2024-03-05|CARREFOUR|-1250|debit|2", "2024-03-08|VIREMENT SALAIRE|150000|credit|2",
                       "2024-03-15|PHARMACIE|-820|debit|2"}
        << QStringList() << true << QStringList();
    // Unquoted decimal commas split each amount and balance into extra fields ("-23,40" into "-23"
    // and "40"). The row still expects -2340 and 120000, read day first.
    QTest::newRow("a spanish header and unquoted decimal commas")
        << june << QStringList() << "csv"
        << lines({"Fecha,Concepto,Importe,Saldo", "04/03/2024,MERCADONA,-23,40,976,60",
                  "05/03/2024,NOMINA,1.200,00,2.176,60"})
        << QByteArray() << QString()
        << QStringList{"2024-03-04|MERCADONA|-2340|debit|2", "2024-03-05|NOMINA|120000|credit|2"}
        << QStringList() << true << QStringList();
    // A quoted export with eight-digit dates, Af and Bij as the direction and a separate column of
    // remarks. Amounts are booked out or in by that column, codes are debit and credit, and the
    // remarks column is expected as the memo.
    QTest::newRow("a dutch export of compact dates")
        << june << QStringList() << "csv"
        << lines(
               {"\"Datum\",\"Naam / Omschrijving\",\"Rekening\",\"Tegenrekening\",\"Code\",\"Af Bij\","
                "\"Bedrag (EUR)\",\"Mutatiesoort\",\"Mededelingen\"",
                "\"20240305\",\"ALBERT HEIJN 1234\",\"NL91ABNA0417164300\",\"\",\"BA\",\"Af\",\"12,50\","
                "\"Betaalautomaat\",\"Pasvolgnr:001 05-03-2024 14:02\"",
                "\"20240306\",\"WERKGEVER BV\",\"NL91ABNA0417164300\",\"NL20INGB0001234567\",\"OV\",\"Bij\","
                "\"1500,00\",\"Overschrijving\",\"Salaris maart\""})
        << QByteArray() << QString()
        << QStringList{"2024-03-05|ALBERT HEIJN 1234|-1250|debit|2",
                       "2024-03-06|WERKGEVER BV|150000|credit|2"}
        << QStringList() << false
        << QStringList{"2024-03-05|Pasvolgnr:001 05-03-2024 14:02", "2024-03-06|Salaris maart"};

    // Times of day after the date are dropped; only the date part is booked.
    QTest::newRow("dates with a time of day")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount", "2024-05-03 08:14:02,COFFEE,-4.50",
                  "2024-05-04 17:30:00,BOOKS,-12.00"})
        << QByteArray() << QString()
        << QStringList{"2024-05-03|COFFEE|-450|debit|2", "2024-05-04|BOOKS|-1200|debit|2"} << QStringList()
        << false << QStringList();
    // Eight-digit YYYYMMDD dates without separators.
    QTest::newRow("dates of eight digits")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount", "20240503,COFFEE,-4.50", "20240504,BOOKS,-12.00"})
        << QByteArray() << QString()
        << QStringList{"2024-05-03|COFFEE|-450|debit|2", "2024-05-04|BOOKS|-1200|debit|2"} << QStringList()
        << false << QStringList();

    // What a line holds beside its amount stays as written.
    QTest::newRow("a comma in a quoted memo and a minus sign")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount,Memo", "05/03/2024,ACME PAYROLL,1500.00,\"salary, january\"",
                  "05/04/2024,SHOP,\u221212.00,\"milk, bread\""})
        << QByteArray() << QString()
        << QStringList{"2024-05-03|ACME PAYROLL|150000|credit|2", "2024-05-04|SHOP|-1200|debit|2"}
        << QStringList() << false << QStringList{"2024-05-03|salary, january", "2024-05-04|milk, bread"};
    // A column holding the account's own number is not taken as the memo, and the empty memos list
    // expects no memo on any record.
    QTest::newRow("the own account is no memo")
        << june << QStringList() << "csv"
        << lines({"Date,Description,Amount,Account", "05/03/2024,COFFEE,-4.50,NL91ABNA0417164300",
                  "05/04/2024,BOOKS,-12.00,NL91ABNA0417164300"})
        << QByteArray() << QString()
        << QStringList{"2024-05-03|COFFEE|-450|debit|2", "2024-05-04|BOOKS|-1200|debit|2"} << QStringList()
        << false << QStringList{};
    // A zero-amount authorisation is left out, and the notice gives the reason "1 of 0.00"; the
    // hotel's charge three days later is booked.
    QTest::newRow("an authorisation of 0.00")
        << june << QStringList() << "csv"
        << lines(
               {"Date,Description,Amount", "05/03/2024,HOTEL AUTHORISATION,0.00", "05/06/2024,HOTEL,-120.00"})
        << QByteArray() << QStringLiteral("1 line of the statement was not imported:\n\u2013 1 of 0.00")
        << QStringList{"2024-05-06|HOTEL|-12000|debit|2"} << QStringList() << false << QStringList();
    // Shapes of other banks.
    QTest::newRow("a card month of sales only")
        << june << QStringList() << "csv"
        << lines({"Transaction Date,Description,Type,Amount", "06/03/2024,GROCER,Sale,12.00",
                  "06/04/2024,CAFE,Sale,4.00"})
        << QByteArray() << QString()
        << QStringList{"2024-06-03|GROCER|-1200|debit|2", "2024-06-04|CAFE|-400|debit|2"} << QStringList()
        << false << QStringList();
    // The dates come from the booking-day column, not the value-date one: 03-05 and 03-07. The
    // purpose column becomes the memo, even with its quoted comma, and the booking-text column of
    // kinds does not.
    QTest::newRow("a german export with value dates, kinds and currency")
        << june << QStringList() << "csv"
        << lines({"Buchungstag,Valuta,Auftraggeber/Empfänger,Buchungstext,Verwendungszweck,Betrag,Währung",
                  "05.03.2024,06.03.2024,REWE MARKT,KARTENZAHLUNG,\"Einkauf, Karte 1234\",\"-12,50\",EUR",
                  "07.03.2024,07.03.2024,ARBEITGEBER GMBH,GUTSCHRIFT,Gehalt März,\"1.500,00\",EUR"})
        << QByteArray() << QString()
        << QStringList{"2024-03-05|REWE MARKT|-1250|debit|2", "2024-03-07|ARBEITGEBER GMBH|150000|credit|2"}
        << QStringList() << false << QStringList{"2024-03-05|Einkauf, Karte 1234", "2024-03-07|Gehalt März"};
    // Separate charge and credit columns, read day first: 23,40 under the charge column becomes
    // -2340, and 1.200,00 under the credit column becomes 120000.
    QTest::newRow("spanish charges and credits")
        << june << QStringList() << "csv"
        << lines({"Fecha Operación,Fecha Valor,Concepto,Cargo,Abono,Saldo",
                  "04/03/2024,04/03/2024,MERCADONA,\"23,40\",,\"976,60\"",
                  "05/03/2024,05/03/2024,NOMINA,,\"1.200,00\",\"2.176,60\""})
        << QByteArray() << QString()
        << QStringList{"2024-03-04|MERCADONA|-2340|debit|2", "2024-03-05|NOMINA|120000|credit|2"}
        << QStringList() << true << QStringList();
    // "TRANSFER FROM CHK 1234" pairs with the typed transfer of the same day and amount (its row
    // turns state 2) instead of becoming cheque 1234. "CHK #1235" is a cheque and books with code
    // 1235.
    QTest::newRow("a transfer from chk 1234 pairs with the typed one")
        << june << QStringList{"2024-05-03|Transfer from checking|20000||xfer"} << "csv"
        << lines({"Date,Description,Amount", "05/03/2024,TRANSFER FROM CHK 1234,200.00",
                  "05/06/2024,CHK #1235,-20.00"})
        << QByteArray() << QString()
        << QStringList{"2024-05-03|Transfer from checking|20000||2", "2024-05-06|CHK #1235|-2000|1235|2"}
        << QStringList() << false << QStringList();
    // Cheque numbers are read from the payee ("CHECK 1042") and from the memo ("CHQ 1043"). Each
    // line pairs with the hand cheque of its number although the dates differ by two days, so no
    // row is added.
    QTest::newRow("cheques named in the payee or memo")
        << june << QStringList{"2024-05-01|Plumber|-8000|1042", "2024-05-02|Window|-500|1043"} << "csv"
        << lines({"Date,Description,Amount,Memo", "05/03/2024,CHECK 1042,-80.00,",
                  "05/04/2024,SHOP,-5.00,CHQ 1043"})
        << QByteArray() << QString()
        << QStringList{"2024-05-01|Plumber|-8000|1042|2", "2024-05-02|Window|-500|1043|2"} << QStringList()
        << false << QStringList();
}

void TestStatementBooking::csvReadAsWritten()
{
    QFETCH(bool, dayFirst);
    QFETCH(QStringList, memos);
    // Runs the shared steps with this row's date order.
    book(dayFirst);
    // book() returns early on its first failed check but this function goes on, so without this
    // return the memo comparison would report a second failure of its own.
    if (QTest::currentTestFailed())
        return;
    QStringList memosSeen;
    const XManager& manager = window->document.manager;
    for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
        const XData& record = manager.data(xid);
        // Only records with a non-empty memo are listed, which is why rows without memos expect an
        // empty list.
        if (!record.isFree() && record.account == account && !XData::text(record.memo).isEmpty())
            memosSeen << record.date.toString(Qt::ISODate) + QLatin1Char('|') + XData::text(record.memo);
    }
    // Sorted like rows(), so the expected memos are written in date order.
    memosSeen.sort();
    QCOMPARE(memosSeen, memos);
}

// OFX and QIF statements: signs, bank ids, cheques, forms of the tags and lines that move no
// money, read as the bank wrote them or refused with the reason.
void TestStatementBooking::taggedStatementsAsWritten_data()
{
    addStatementColumns();

    // Today for this table, after every statement date.
    const QDate june(2024, 6, 30);

    // A statement without a negative amount is signed by its types only where they tell.
    QTest::newRow("a card's payment without any charge")
        << june << QStringList() << "ofx"
        << ofxCard(ofxLine("PAYMENT", "20240510", "752.09", "PAYMENT THANK YOU", "<FITID>P1")
                   + ofxLine("CREDIT", "20240512", "25.00", "RETURNED GOODS", "<FITID>P2"))
        << ofxCard(ofxLine("DEBIT", "20240603", "-45.00", "PETROL", "<FITID>P3")
                   + ofxLine("PAYMENT", "20240610", "45.00", "PAYMENT THANK YOU", "<FITID>P4"))
        << QString()
        << QStringList{"2024-05-10|PAYMENT THANK YOU|75209|credit|2",
                       "2024-05-12|RETURNED GOODS|2500|credit|2"}
        << QStringList{"2024-05-10|PAYMENT THANK YOU|75209|credit|2",
                       "2024-05-12|RETURNED GOODS|2500|credit|2", "2024-06-03|PETROL|-4500|debit|2",
                       "2024-06-10|PAYMENT THANK YOU|4500|credit|2"};
    // Every amount is positive, and DIRECTDEP and the POS refund are both expected as money in,
    // +150000 and +2500; nothing is refused.
    QTest::newRow("a pos refund beside the pay")
        << june << QStringList() << "ofx"
        << ofx(ofxLine("DIRECTDEP", "20240501", "1500.00", "PAYROLL", "<FITID>R1")
               + ofxLine("POS", "20240503", "25.00", "REFUND SHOE SHOP", "<FITID>R2"))
        << QByteArray() << QString()
        << QStringList{"2024-05-01|PAYROLL|150000|credit|2", "2024-05-03|REFUND SHOE SHOP|2500|credit|2"}
        << QStringList();
    // A positive DEBIT of 4.50 shows that these amounts carry no sign. DEBIT and CHECK become
    // money out and DEP money in, and CHECKNUM 1004 pairs the cheque with the hand entry of that
    // number.
    QTest::newRow("ofx unsigned by debit and check")
        << june << QStringList{"2024-05-01|Landlord|-4500|1004"} << "ofx"
        << ofx(ofxLine("DEBIT", "20240503", "4.50", "CAFE")
               + ofxLine("CHECK", "20240505", "45.00", "CHECK", "<CHECKNUM>1004")
               + ofxLine("DEP", "20240506", "100.00", "PAY"))
        << QByteArray() << QString()
        << QStringList{"2024-05-01|Landlord|-4500|1004|2", "2024-05-03|CAFE|-450|debit|2",
                       "2024-05-06|PAY|10000|credit|2"}
        << QStringList();
    // The positive DEBIT marks the file as unsigned, and a POS line can go either way, so the
    // whole file is refused naming POS.
    QTest::newRow("pos among unsigned debits")
        << june << QStringList() << "ofx"
        << ofx(ofxLine("DEBIT", "20240503", "4.50", "CAFE") + ofxLine("POS", "20240504", "25.00", "SHOES"))
        << QByteArray() << QStringLiteral("its TRNTYPE holds \"POS\"") << QStringList() << QStringList();

    // A bank id that is not unique keeps every line; a statement repeated in the next is not
    // booked again.
    QTest::newRow("a bank id of 0 on every line")
        << june << QStringList() << "ofx"
        << ofx(ofxLine("DEBIT", "20240503", "-4.50", "CAFE", "<FITID>0")
               + ofxLine("CREDIT", "20240505", "1500.00", "PAYROLL", "<FITID>0")
               + ofxLine("DEBIT", "20240507", "-12.00", "BOOKS", "<FITID>0"))
        << ofx(ofxLine("DEBIT", "20240507", "-12.00", "BOOKS", "<FITID>0")
               + ofxLine("DEBIT", "20240510", "-7.00", "LUNCH", "<FITID>0"))
        << QString()
        << QStringList{"2024-05-03|CAFE|-450|debit|2", "2024-05-05|PAYROLL|150000|credit|2",
                       "2024-05-07|BOOKS|-1200|debit|2"}
        << QStringList{"2024-05-03|CAFE|-450|debit|2", "2024-05-05|PAYROLL|150000|credit|2",
                       "2024-05-07|BOOKS|-1200|debit|2", "2024-05-10|LUNCH|-700|debit|2"};
    // Bank ids repeat the date. The second STMTRS repeats the first block's two coffees of 05-03,
    // which are dropped ("2 lines"), and adds a coffee of 05-04, so four rows remain, both coffees
    // of 05-03 among them.
    QTest::newRow("the date as bank id and two coffees of a day")
        << june << QStringList() << "ofx"
        << ofx(ofxLine("DEBIT", "20240503", "-3.50", "COFFEE", "<FITID>20240503")
               + ofxLine("DEBIT", "20240503", "-3.50", "COFFEE", "<FITID>20240503")
               + ofxLine("CREDIT", "20240503", "1500.00", "PAYROLL", "<FITID>20240503")
               + "</BANKTRANLIST></STMTRS><STMTRS><BANKACCTFROM><ACCTID>77</BANKACCTFROM><BANKTRANLIST>\n"
               + ofxLine("DEBIT", "20240503", "-3.50", "COFFEE", "<FITID>20240503")
               + ofxLine("DEBIT", "20240503", "-3.50", "COFFEE", "<FITID>20240503")
               + ofxLine("DEBIT", "20240504", "-3.50", "COFFEE", "<FITID>20240504"))
        << QByteArray() << QStringLiteral("2 lines of the statement were not imported")
        << QStringList{"2024-05-03|COFFEE|-350|debit|2", "2024-05-03|COFFEE|-350|debit|2",
                       "2024-05-03|PAYROLL|150000|credit|2", "2024-05-04|COFFEE|-350|debit|2"}
        << QStringList();

    // Investments are no money of an account.
    QTest::newRow("a qif of investments")
        << june << QStringList() << "qif"
        << lines({"!Type:Invst", "D05/03/2024", "NBuy", "YACME CORP", "I10.00", "Q50", "T500.00", "^",
                  "D05/04/2024", "NDiv", "YACME CORP", "T12.34", "^"})
        << QByteArray() << QStringLiteral("holds investments") << QStringList() << QStringList();
    // An investment message set is refused outright, although it also carries a bank-style cash
    // line.
    QTest::newRow("an ofx of investments")
        << june << QStringList() << "ofx"
        << QByteArray("<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVACCTFROM><ACCTID>9</INVACCTFROM>"
                      "<INVTRANLIST><BUYSTOCK><INVBUY><INVTRAN><FITID>1<DTTRADE>20240503</INVTRAN>"
                      "<TOTAL>-500.00</INVBUY></BUYSTOCK><INVBANKTRAN><STMTTRN><TRNTYPE>CREDIT"
                      "<DTPOSTED>20240504<TRNAMT>1000.00<NAME>CASH IN</STMTTRN></INVBANKTRAN></INVTRANLIST>"
                      "</INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>\n")
        << QByteArray() << QStringLiteral("holds investments") << QStringList() << QStringList();

    // A cheque the bank writes only in the name or memo pairs with the user's own.
    QTest::newRow("an ofx cheque in the name and the memo")
        << june << QStringList{"2024-05-01|Plumber|-4500|1042", "2024-05-02|Painter|-6000|1043"} << "ofx"
        << ofx(ofxLine("CHECK", "20240506", "-45.00", "CHECK 1042")
               + ofxLine("CHECK", "20240507", "-60.00", "PAID", "<MEMO>CHQ 1043")
               + ofxLine("DEBIT", "20240508", "-4.50", "CHECKCARD 0508 COFFEE"))
        << QByteArray() << QString()
        << QStringList{"2024-05-01|Plumber|-4500|1042|2", "2024-05-02|Painter|-6000|1043|2",
                       "2024-05-08|CHECKCARD 0508 COFFEE|-450|debit|2"}
        << QStringList();
    // A savings line that names the checking account it came from pairs with the transfer
    // the user typed: "CHK 1234" there is no cheque of the line.
    QTest::newRow("ofx: a transfer from chk 1234 pairs with the typed one")
        << june << QStringList{"2024-05-03|Transfer from checking|20000||xfer"} << "ofx"
        << ofx(ofxLine("CREDIT", "20240503", "200.00", "TRANSFER FROM CHK 1234")
               + ofxLine("CREDIT", "20240603", "200.00", "Online Transfer from CHK ...1234"))
        << QByteArray() << QString()
        << QStringList{"2024-05-03|Transfer from checking|20000||2",
                       "2024-06-03|Online Transfer from CHK ...1234|20000|credit|2"}
        << QStringList();
    // The QIF form of the same pairing: the typed transfer takes the line and turns state 2, and
    // no row is added.
    QTest::newRow("qif: a transfer from chk 1234 pairs with the typed one")
        << june << QStringList{"2024-05-03|Transfer from checking|20000||xfer"} << "qif"
        << lines({"!Type:Bank", "D05/03/2024", "T200.00", "PTRANSFER FROM CHK 1234", "^"}) << QByteArray()
        << QString() << QStringList{"2024-05-03|Transfer from checking|20000||2"} << QStringList();
    // A date after the cheque number in the payee ("CHECK 1042 05/06") does not hide the number;
    // the line pairs with hand cheque 1042.
    QTest::newRow("a qif cheque in the payee with a date behind")
        << june << QStringList{"2024-05-01|Plumber|-4500|1042"} << "qif"
        << lines({"!Type:Bank", "D05/06/2024", "T-45.00", "PCHECK 1042 05/06", "^"}) << QByteArray()
        << QString() << QStringList{"2024-05-01|Plumber|-4500|1042|2"} << QStringList();

    // Forms of the tags.
    QTest::newRow("lower-case ofx tags")
        << june << QStringList() << "ofx"
        << QByteArray("<ofx><bankmsgsrsv1><stmttrnrs><stmtrs><bankacctfrom><acctid>77</bankacctfrom>"
                      "<banktranlist>\n<stmttrn><trntype>DEBIT<dtposted>20240503<trnamt>-4.50<fitid>L1"
                      "<name>COFFEE</stmttrn>\n</banktranlist></stmtrs></stmttrnrs></bankmsgsrsv1></ofx>\n")
        << QByteArray() << QString() << QStringList{"2024-05-03|COFFEE|-450|debit|2"} << QStringList();
    // OFX 2 XML with a namespace prefix on every tag, and with neither an account block nor bank
    // ids.
    QTest::newRow("ofx 2 with a namespace prefix")
        << june << QStringList() << "ofx"
        << QByteArray("<?xml version=\"1.0\"?>\n<ofx:OFX xmlns:ofx=\"http://ofx.net/types/2003/04\">"
                      "<ofx:BANKMSGSRSV1><ofx:STMTTRNRS><ofx:STMTRS><ofx:BANKTRANLIST>\n<ofx:STMTTRN>"
                      "<ofx:TRNTYPE>DEBIT</ofx:TRNTYPE><ofx:DTPOSTED>20240503</ofx:DTPOSTED>"
                      "<ofx:TRNAMT>-4.50</ofx:TRNAMT><ofx:NAME>COFFEE</ofx:NAME></ofx:STMTTRN>\n"
                      "</ofx:BANKTRANLIST></ofx:STMTRS></ofx:STMTTRNRS></ofx:BANKMSGSRSV1></ofx:OFX>\n")
        << QByteArray() << QString() << QStringList{"2024-05-03|COFFEE|-450|debit|2"} << QStringList();
    // A saved HTML page under an .ofx name is refused with "no OFX statement".
    QTest::newRow("a web page saved as ofx")
        << june << QStringList() << "ofx"
        << QByteArray("<!DOCTYPE html>\n<html><head><title>Sign in</title></head><body>Your session has "
                      "ended.</body></html>\n")
        << QByteArray() << QStringLiteral("no OFX statement") << QStringList() << QStringList();

    // Lines that move no money, and the typeset minus.
    QTest::newRow("ofx authorisations of 0.00")
        << june << QStringList() << "ofx"
        << ofx(ofxLine("DEBIT", "20240503", "-4.50", "COFFEE", "<FITID>Z1")
               + ofxLine("DEBIT", "20240504", "0.00", "AUTHORIZATION HOTEL", "<FITID>Z2"))
        << QByteArray() << QStringLiteral("1 line of the statement was not imported")
        << QStringList{"2024-05-03|COFFEE|-450|debit|2"} << QStringList();
    // The first amount begins with the typeset minus the comment above names, and it must read as
    // -4.50. The zero line is dropped and counted.
    QTest::newRow("qif authorisations of 0.00 and a typeset minus")
        << june << QStringList() << "qif"
        << lines({"!Type:Bank", "D05/03/2024",
                  "T\xE2\x88\x92"
                  "4.50",
                  "PCOFFEE", "^", "D05/04/2024", "T0.00", "PAUTHORISATION HOTEL", "^"})
        << QByteArray() << QStringLiteral("1 line of the statement was not imported")
        << QStringList{"2024-05-03|COFFEE|-450|debit|2"} << QStringList();

    // The account's own number is no payee.
    QTest::newRow("the own iban as the name")
        << june << QStringList() << "ofx"
        << QByteArray("<OFX><STMTRS><BANKACCTFROM><ACCTID>0417164300</BANKACCTFROM><BANKTRANLIST>\n"
                      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240503<TRNAMT>-4.50<NAME>NL91 ABNA 0417 1643 00"
                      "<MEMO>BAKERY</STMTTRN>\n</BANKTRANLIST></STMTRS></OFX>\n")
        << QByteArray() << QString() << QStringList{"2024-05-03|BAKERY|-450|debit|2"} << QStringList();
}

void TestStatementBooking::taggedStatementsAsWritten()
{
    // Month first, the same steps as bookedAsTheBankMeant.
    book(false);
}

// A mid-month download, then the month's statement, where the bank has moved a line by a
// day or written its text anew: the line is booked once, and the days before the
// statement still keep their own lines.
void TestStatementBooking::changedBetweenDownloads_data()
{
    addStatementColumns();
    // Today for this table, after every date of both statements.
    const QDate march(2024, 3, 10);
    // Every CSV of this table uses this three-column header.
    const QByteArray header = "Date,Description,Amount";

    // The purchase moved from 02/04 to 02/05, within the day limit: the line booked on 02/04 takes
    // it and keeps its date, so no 02/05 row appears, while GROCER and RENT are new.
    QTest::newRow("a line posted a day after it was downloaded")
        << march << QStringList() << "csv"
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/04/2024,AMAZON,-23.99"})
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/05/2024,AMAZON,-23.99",
                  "02/10/2024,GROCER,-40.00", "02/20/2024,RENT,-500.00"})
        << QString() << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-04|AMAZON|-2399|debit|2"}
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-04|AMAZON|-2399|debit|2",
                       "2024-02-10|GROCER|-4000|debit|2", "2024-02-20|RENT|-50000|debit|2"};
    // Same day and amount under a new text: the booked line keeps its first payee, and only RENT
    // is added.
    QTest::newRow("a line whose text the bank wrote anew")
        << march << QStringList() << "csv"
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/06/2024,POS PURCHASE STARBUCKS 1234,-4.75"})
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/06/2024,STARBUCKS #1234 SEATTLE WA,-4.75",
                  "02/20/2024,RENT,-500.00"})
        << QString()
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2",
                       "2024-02-06|POS PURCHASE STARBUCKS 1234|-475|debit|2"}
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2",
                       "2024-02-06|POS PURCHASE STARBUCKS 1234|-475|debit|2",
                       "2024-02-20|RENT|-50000|debit|2"};
    // A new bank id is a new line, whatever its day, amount and payee: the earlier line,
    // missing from the statement, loses its mark.
    QTest::newRow("ofx: moved, written anew and under another bank id")
        << march << QStringList() << "ofx"
        << ofx("<DTSTART>20240201<DTEND>20240212\n"
               + ofxLine("CREDIT", "20240201", "1500.00", "PAYROLL", "<FITID>P1")
               + ofxLine("DEBIT", "20240211", "-23.99", "AMZN MKTP US*2K4", "<FITID>T77"))
        << ofx("<DTSTART>20240201<DTEND>20240229\n"
               + ofxLine("CREDIT", "20240201", "1500.00", "PAYROLL", "<FITID>P1")
               + ofxLine("DEBIT", "20240212", "-23.99", "AMAZON.COM SEATTLE", "<FITID>9001")
               + ofxLine("DEBIT", "20240220", "-500.00", "RENT", "<FITID>9002"))
        << QString()
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-11|AMZN MKTP US*2K4|-2399|debit|2"}
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-11|AMZN MKTP US*2K4|-2399|debit|1",
                       "2024-02-12|AMAZON.COM SEATTLE|-2399|debit|2", "2024-02-20|RENT|-50000|debit|2"};
    // The bank's "new since the last download" holds a second coffee of the day the first
    // download ended on, under a bank id of its own: booked, and named beside the first.
    QTest::newRow("ofx: a second coffee of the day under its own bank id")
        << march << QStringList() << "ofx"
        << ofx(ofxLine("CREDIT", "20240201", "1500.00", "PAYROLL", "<FITID>P1")
               + ofxLine("DEBIT", "20240208", "-3.50", "BLUE BOTTLE COFFEE", "<FITID>C1"))
        << ofx(ofxLine("DEBIT", "20240208", "-3.50", "BLUE BOTTLE COFFEE", "<FITID>C2")
               + ofxLine("DEBIT", "20240209", "-40.00", "GROCER", "<FITID>G1"))
        << QString()
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-08|BLUE BOTTLE COFFEE|-350|debit|2"}
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-08|BLUE BOTTLE COFFEE|-350|debit|2",
                       "2024-02-08|BLUE BOTTLE COFFEE|-350|debit|2", "2024-02-09|GROCER|-4000|debit|2"};
    // A line known by its bank id is that line, whatever its payee now.
    QTest::newRow("ofx: a known bank id under a payee written anew")
        << march << QStringList() << "ofx"
        << ofx(ofxLine("CREDIT", "20240201", "1500.00", "PAYROLL", "<FITID>P1")
               + ofxLine("DEBIT", "20240208", "-3.50", "BLUE BOTTLE COFFEE", "<FITID>C1"))
        << ofx(ofxLine("DEBIT", "20240208", "-3.50", "SQ *BLUE BOTTLE COFFEE OAKLAND", "<FITID>C1")
               + ofxLine("DEBIT", "20240209", "-40.00", "GROCER", "<FITID>G1"))
        << QString()
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-08|BLUE BOTTLE COFFEE|-350|debit|2"}
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-08|BLUE BOTTLE COFFEE|-350|debit|2",
                       "2024-02-09|GROCER|-4000|debit|2"};
    // A bank that numbers its ids anew in each statement: an id known under another amount is
    // no id of this line.
    QTest::newRow("ofx: a bank id used again for another line")
        << march << QStringList() << "ofx"
        << ofx(ofxLine("CREDIT", "20240201", "1500.00", "PAYROLL", "<FITID>1")
               + ofxLine("DEBIT", "20240208", "-3.50", "BLUE BOTTLE COFFEE", "<FITID>2"))
        << ofx(ofxLine("DEBIT", "20240209", "-40.00", "GROCER", "<FITID>1")
               + ofxLine("DEBIT", "20240210", "-9.00", "LUNCH", "<FITID>3"))
        << QString()
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-08|BLUE BOTTLE COFFEE|-350|debit|2"}
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-08|BLUE BOTTLE COFFEE|-350|debit|2",
                       "2024-02-09|GROCER|-4000|debit|2", "2024-02-10|LUNCH|-900|debit|2"};
    // The hand entry of 02/03 took the downloaded line of 02/04; when the bank posts it on 02/07
    // it still pairs, so only RENT is added.
    QTest::newRow("entered by hand, downloaded, then posted later")
        << march << QStringList{"2024-02-03|Amazon|-2399|"} << "csv"
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/04/2024,AMAZON,-23.99"})
        << lines(
               {header, "02/01/2024,PAYROLL,1500.00", "02/07/2024,AMAZON,-23.99", "02/20/2024,RENT,-500.00"})
        << QString() << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-03|Amazon|-2399||2"}
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-03|Amazon|-2399||2",
                       "2024-02-20|RENT|-50000|debit|2"};
    // The moved coffee takes one of the two of its new day; every other coffee is booked.
    QTest::newRow("a daily coffee moved onto the next day's")
        << march << QStringList() << "csv"
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/10/2024,COFFEE,-3.50", "02/11/2024,COFFEE,-3.50",
                  "02/12/2024,COFFEE,-3.50"})
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/10/2024,COFFEE,-3.50", "02/11/2024,COFFEE,-3.50",
                  "02/13/2024,COFFEE,-3.50", "02/13/2024,COFFEE,-3.50", "02/14/2024,COFFEE,-3.50"})
        << QString()
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-10|COFFEE|-350|debit|2",
                       "2024-02-11|COFFEE|-350|debit|2", "2024-02-12|COFFEE|-350|debit|2"}
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-10|COFFEE|-350|debit|2",
                       "2024-02-11|COFFEE|-350|debit|2",     "2024-02-12|COFFEE|-350|debit|2",
                       "2024-02-13|COFFEE|-350|debit|2",     "2024-02-14|COFFEE|-350|debit|2"};
    // Before the statement's days a booked line stands for itself alone.
    QTest::newRow("the month before keeps its coffee")
        << march << QStringList() << "csv"
        << lines({header, "01/29/2024,COFFEE,-3.50", "01/30/2024,COFFEE,-3.50", "01/31/2024,COFFEE,-3.50"})
        << lines({header, "02/01/2024,COFFEE,-3.50", "02/02/2024,COFFEE,-3.50", "02/03/2024,COFFEE,-3.50"})
        << QString()
        << QStringList{"2024-01-29|COFFEE|-350|debit|2", "2024-01-30|COFFEE|-350|debit|2",
                       "2024-01-31|COFFEE|-350|debit|2"}
        << QStringList{"2024-01-29|COFFEE|-350|debit|2", "2024-01-30|COFFEE|-350|debit|2",
                       "2024-01-31|COFFEE|-350|debit|2", "2024-02-01|COFFEE|-350|debit|2",
                       "2024-02-02|COFFEE|-350|debit|2", "2024-02-03|COFFEE|-350|debit|2"};
    // Two coffees on 02/10, one of them moved to 02/11 in the statement: both booked coffees pair,
    // and only RENT is new.
    QTest::newRow("two of one day, one of them moved")
        << march << QStringList() << "csv"
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/10/2024,COFFEE,-3.50", "02/10/2024,COFFEE,-3.50"})
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/10/2024,COFFEE,-3.50", "02/11/2024,COFFEE,-3.50",
                  "02/20/2024,RENT,-500.00"})
        << QString()
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-10|COFFEE|-350|debit|2",
                       "2024-02-10|COFFEE|-350|debit|2"}
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-10|COFFEE|-350|debit|2",
                       "2024-02-10|COFFEE|-350|debit|2", "2024-02-20|RENT|-50000|debit|2"};
    // Beyond the day limit, another amount or in two parts, it is another line: the earlier
    // one loses its mark, and the box says so.
    QTest::newRow("a line moved beyond the day limit")
        << march << QStringList() << "csv"
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/04/2024,AMAZON,-23.99"})
        << lines(
               {header, "02/01/2024,PAYROLL,1500.00", "02/12/2024,AMAZON,-23.99", "02/20/2024,RENT,-500.00"})
        << QString() << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-04|AMAZON|-2399|debit|2"}
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-04|AMAZON|-2399|debit|1",
                       "2024-02-12|AMAZON|-2399|debit|2", "2024-02-20|RENT|-50000|debit|2"};
    // -40.00 posted as -48.00 is another line: -4000 drops to state 1 and -4800 is booked with
    // state 2. told is empty, so book() does not look at the box's text in this table.
    QTest::newRow("a tip added to the amount")
        << march << QStringList() << "csv"
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/04/2024,RESTAURANT,-40.00"})
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/05/2024,RESTAURANT,-48.00",
                  "02/20/2024,RENT,-500.00"})
        << QString()
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-04|RESTAURANT|-4000|debit|2"}
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-04|RESTAURANT|-4000|debit|1",
                       "2024-02-05|RESTAURANT|-4800|debit|2", "2024-02-20|RENT|-50000|debit|2"};
    // -30.00 posted as two lines, -20.00 and -10.00, both new; the original drops to state 1, and
    // in text order -1000 lists before -2000.
    QTest::newRow("a line split in two")
        << march << QStringList() << "csv"
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/04/2024,STORE,-30.00"})
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/05/2024,STORE,-20.00", "02/05/2024,STORE,-10.00",
                  "02/20/2024,RENT,-500.00"})
        << QString() << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-04|STORE|-3000|debit|2"}
        << QStringList{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-04|STORE|-3000|debit|1",
                       "2024-02-05|STORE|-1000|debit|2", "2024-02-05|STORE|-2000|debit|2",
                       "2024-02-20|RENT|-50000|debit|2"};
}

void TestStatementBooking::changedBetweenDownloads()
{
    // Runs bookedAsTheBankMeant's steps (book(false)) over this table's rows.
    bookedAsTheBankMeant();
}

// A download taken on the first of March, then the month's statement from that day: the
// bank writes a line of that day anew or drops it, or posts a pending line with a tip. The
// first day pairs as every other; a cleared record of it that the statement lacks keeps its
// mark, as the statement may begin after it on that day, and the box names it.
void TestStatementBooking::firstDayOfTheNextStatement_data()
{
    // This table has its own six columns; the test does not use book(), so there is no today or
    // hand column.
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("next");
    QTest::addColumn<QStringList>("afterFirst");
    QTest::addColumn<QStringList>("afterNext");
    // What the box after the next import says; empty: no box at all.
    QTest::addColumn<QString>("told");

    const QByteArray header = "Date,Description,Amount";
    // Expected rows shared by several cases, so a change to one case's file must keep these
    // strings matching it.
    const QString payroll = QStringLiteral("2024-02-20|PAYROLL|200000|credit|2");
    const QString rent = QStringLiteral("2024-03-01|ONLINE PMT OAK ST APTS|-140000|debit|2");
    const QString grocer = QStringLiteral("2024-03-05|GROCER|-6000|debit|2");
    const QString marchPay = QStringLiteral("2024-03-15|PAYROLL|200000|credit|2");
    // The full closing text for a dropped HOTEL PREAUTH, matched as a substring of the first text
    // after the "Importing File" title.
    const QString hotelKept = QStringLiteral(
        "1 cleared transaction of \"Checking\" of 2024-03-01, the first day of the statement, is not in it: "
        "2024-03-01 for \"HOTEL PREAUTH\" (-100.00). It keeps its mark, as the statement may begin after it "
        "on "
        "that day; if the bank dropped it, take its mark away or delete it.");

    // The rent of 03/01 comes back under a new text on the next statement's first day; it pairs
    // with the booked rent, which keeps its payee, and the closing box must not appear.
    QTest::newRow("csv: the first day's rent written anew")
        << "csv"
        << lines({header, "02/20/2024,PAYROLL,2000.00", "03/01/2024,ONLINE PMT OAK ST APTS,-1400.00"})
        << lines({header, "03/01/2024,OAK STREET APARTMENTS WEB PMT 0301,-1400.00",
                  "03/05/2024,GROCER,-60.00", "03/15/2024,PAYROLL,2000.00"})
        << QStringList{payroll, rent} << QStringList{payroll, rent, grocer, marchPay} << QString();
    // The February download ends on 03/01 and the March statement starts on it, so the first day
    // lies in both periods.
    const QByteArray febPeriod = "<DTSTART>20240215<DTEND>20240301\n";
    const QByteArray marchPeriod = "<DTSTART>20240301<DTEND>20240331\n";
    // The same bank id R1 under a new name: the booked rent keeps its payee and nothing is named.
    QTest::newRow("ofx: the DTSTART day's rent written anew under its bank id")
        << "ofx"
        << ofx(febPeriod + ofxLine("CREDIT", "20240220", "2000.00", "PAYROLL", "<FITID>P1")
               + ofxLine("DEBIT", "20240301", "-1400.00", "ONLINE PMT OAK ST APTS", "<FITID>R1"))
        << ofx(marchPeriod
               + ofxLine("DEBIT", "20240301", "-1400.00", "OAK STREET APARTMENTS WEB PMT 0301", "<FITID>R1")
               + ofxLine("DEBIT", "20240305", "-60.00", "GROCER", "<FITID>G1")
               + ofxLine("CREDIT", "20240315", "2000.00", "PAYROLL", "<FITID>P2"))
        << QStringList{payroll, rent} << QStringList{payroll, rent, grocer, marchPay} << QString();
    // Under a new bank id the rent is another line: booked, and the first one, missing from
    // the statement, keeps its mark and is named.
    QTest::newRow("ofx: the DTSTART day's rent written anew under a new bank id")
        << "ofx"
        << ofx(febPeriod + ofxLine("CREDIT", "20240220", "2000.00", "PAYROLL", "<FITID>P1")
               + ofxLine("DEBIT", "20240301", "-1400.00", "ONLINE PMT OAK ST APTS", "<FITID>R1"))
        << ofx(marchPeriod
               + ofxLine("DEBIT", "20240301", "-1400.00", "OAK STREET APARTMENTS WEB PMT 0301",
                         "<FITID>90301")
               + ofxLine("DEBIT", "20240305", "-60.00", "GROCER", "<FITID>G1")
               + ofxLine("CREDIT", "20240315", "2000.00", "PAYROLL", "<FITID>P2"))
        << QStringList{payroll, rent}
        << QStringList{payroll, "2024-03-01|OAK STREET APARTMENTS WEB PMT 0301|-140000|debit|2", rent, grocer,
                       marchPay}
        << QStringLiteral("2024-03-01 for \"ONLINE PMT OAK ST APTS\" (-1,400.00). It keeps its mark");

    // The expected row of a hotel pre-authorisation: state 2 after the first import, and still 2
    // after the next, which lacks it.
    const QString hotel = QStringLiteral("2024-03-01|HOTEL PREAUTH|-10000|debit|2");
    // HOTEL PREAUTH of 03/01 is absent from the next statement. It keeps state 2 and is named with
    // hotelKept, while the rent pairs under its new text.
    QTest::newRow("csv: a pre-authorisation of the first day dropped")
        << "csv"
        << lines({header, "02/20/2024,PAYROLL,2000.00", "03/01/2024,HOTEL PREAUTH,-100.00",
                  "03/01/2024,ONLINE PMT OAK ST APTS,-1400.00"})
        << lines({header, "03/01/2024,OAK STREET APARTMENTS WEB PMT 0301,-1400.00",
                  "03/05/2024,GROCER,-60.00", "03/15/2024,PAYROLL,2000.00"})
        << QStringList{payroll, hotel, rent} << QStringList{payroll, hotel, rent, grocer, marchPay}
        << hotelKept;
    // The OFX form: R1 pairs by bank id, and H1 is missing and named the same way.
    QTest::newRow("ofx: a pre-authorisation of the DTSTART day dropped, the rent under its bank id")
        << "ofx"
        << ofx(febPeriod + ofxLine("CREDIT", "20240220", "2000.00", "PAYROLL", "<FITID>P1")
               + ofxLine("DEBIT", "20240301", "-100.00", "HOTEL PREAUTH", "<FITID>H1")
               + ofxLine("DEBIT", "20240301", "-1400.00", "ONLINE PMT OAK ST APTS", "<FITID>R1"))
        << ofx(marchPeriod + ofxLine("DEBIT", "20240301", "-1400.00", "ONLINE PMT OAK ST APTS", "<FITID>R1")
               + ofxLine("DEBIT", "20240305", "-60.00", "GROCER", "<FITID>G1")
               + ofxLine("CREDIT", "20240315", "2000.00", "PAYROLL", "<FITID>P2"))
        << QStringList{payroll, hotel, rent} << QStringList{payroll, hotel, rent, grocer, marchPay}
        << hotelKept;
    // A line the bank marks as pending is no cleared line: booked without the mark, it
    // takes the mark when the bank posts it as it was, and when it posts another amount
    // the box names the pending one.
    const QByteArray withStatus = "Date,Description,Amount,Status";
    // The pending RESTAURANT of -20.00 books with state 1. Posted at -24.00 it is another line, so
    // both stay and the box names them side by side.
    QTest::newRow("csv: pending, then posted with a tip")
        << "csv"
        << lines({withStatus, "02/20/2024,PAYROLL,2000.00,Posted", "03/01/2024,RESTAURANT,-20.00,Pending"})
        << lines({withStatus, "03/01/2024,RESTAURANT,-24.00,Posted", "03/05/2024,GROCER,-60.00,Posted",
                  "03/15/2024,PAYROLL,2000.00,Posted"})
        << QStringList{payroll, "2024-03-01|RESTAURANT|-2000|debit|1"}
        << QStringList{payroll, "2024-03-01|RESTAURANT|-2000|debit|1", "2024-03-01|RESTAURANT|-2400|debit|2",
                       grocer, marchPay}
        << QStringLiteral(
               "1 line of the statement was booked beside a transaction of \"Checking\" that it "
               "may stand for, entered by hand or marked pending by the bank: 2024-03-01 for "
               "\"RESTAURANT\" (-24.00) beside 2024-03-01 for \"RESTAURANT\" (-20.00). If both are "
               "one payment, delete the one you do not keep.");
    // Posted at the same -20.00 on the same day, the pending record takes the mark (state 2) and
    // nothing new is booked.
    QTest::newRow("csv: pending, then posted as it was")
        << "csv"
        << lines({withStatus, "02/20/2024,PAYROLL,2000.00,Posted", "03/01/2024,RESTAURANT,-20.00,Pending"})
        << lines({withStatus, "03/01/2024,RESTAURANT,-20.00,Posted", "03/05/2024,GROCER,-60.00,Posted",
                  "03/15/2024,PAYROLL,2000.00,Posted"})
        << QStringList{payroll, "2024-03-01|RESTAURANT|-2000|debit|1"}
        << QStringList{payroll, "2024-03-01|RESTAURANT|-2000|debit|2", grocer, marchPay} << QString();
    // Vorgemerkt marks pending and Gebucht posted. The dotted dates are expected day first (20.02
    // is February 20) although dayFirst is false, and "2000,00" becomes 200000.
    QTest::newRow("csv: pending in the other languages")
        << "csv"
        << lines({"Buchungstag,Verwendungszweck,Betrag,Status", "20.02.2024,GEHALT,\"2000,00\",Gebucht",
                  "01.03.2024,RESTAURANT,\"-20,00\",Vorgemerkt"})
        << QByteArray()
        << QStringList{"2024-02-20|GEHALT|200000|credit|2", "2024-03-01|RESTAURANT|-2000|debit|1"}
        << QStringList() << QString();
}

void TestStatementBooking::firstDayOfTheNextStatement()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, next);
    QFETCH(QStringList, afterFirst);
    QFETCH(QStringList, afterNext);
    QFETCH(QString, told);

    // Today is March 20, after every line of both statements.
    clock = std::make_unique<testsupport::FixedClock>(QDate(2024, 3, 20));
    files = std::make_unique<QTemporaryDir>();
    window = std::make_unique<TestShell>();
    window->document.settings.appSettings.clear();
    account = BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));

    const QString firstPath = write("first." + suffix, first);
    // Every import of this table reads month first.
    const bool dayFirst = false;
    import(firstPath, dayFirst);
    QCOMPARE(rows(window->document.manager), afterFirst);
    // The repeat must show exactly this title and text. Compared as a whole list, so any other box
    // on a repeat fails the case.
    QCOMPARE(import(firstPath, dayFirst),
             (QStringList{"Importing", "There are no new transactions to import."}));
    QCOMPARE(rows(window->document.manager), afterFirst);
    // Reloads before the next statement, so the pairing rests on what the file stored.
    saveAndReopen();
    QCOMPARE(rows(window->document.manager), afterFirst);
    if (next.isEmpty())
        return;

    const QString nextPath = write("next." + suffix, next);
    const QStringList shown = import(nextPath, dayFirst);
    QCOMPARE(rows(window->document.manager), afterNext);
    // The texts after the "Importing File" title are the closing box's. If the title is absent,
    // indexOf gives -1 and mid(0) keeps the whole list.
    const QStringList closing = shown.mid(shown.indexOf(QStringLiteral("Importing File")) + 1);
    // With no told text the closing box must not appear at all; otherwise its first text must hold
    // told.
    if (told.isEmpty())
        QVERIFY2(!shown.contains(QStringLiteral("Importing File")), qPrintable(shown.join(" / ")));
    else
        QVERIFY2(closing.value(0).contains(told), qPrintable(shown.join(" / ")));
    // Reloads, then the next statement once more must add nothing.
    saveAndReopen();
    import(nextPath, dayFirst);
    QCOMPARE(rows(window->document.manager), afterNext);
}

// Twelve monthly statements, each reaching a week back into the month before, imported in
// turn with the budget saved and opened again after each: every line once, the sum right.
void TestStatementBooking::aYearOfOverlappingStatements()
{
    // Today lies in 2025, after the whole generated year.
    clock = std::make_unique<testsupport::FixedClock>(QDate(2025, 1, 15));
    files = std::make_unique<QTemporaryDir>();
    window = std::make_unique<TestShell>();
    window->document.settings.appSettings.clear();
    account = BudgetFixture::addAccount(window->document, QStringLiteral("Checking"));

    // The bank's lines of the year: a coffee on most days, books, groceries, salary and rent.
    struct Line
    {
        QDate date;
        QString payee;
        qint64 amount;
    };
    // The bank's lines of the year. Every monthly statement is cut from this one list, so the week
    // two statements share carries identical lines.
    std::vector<Line> year;
    // Visits every day of 2024, a leap year, so February has 29 days.
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
        // Coffee Monday to Friday (dayOfWeek 1 to 5), except on days 5, 10, 15, 20, 25 and 30.
        if (day.dayOfWeek() <= 5 && day.day() % 5 != 0)
            year.push_back({day, QStringLiteral("COFFEE"), -350});
        if (day.day() == 1)
            year.push_back({day, QStringLiteral("RENT"), -95000});
        if (day.day() == 25)
            year.push_back({day, QStringLiteral("SALARY"), 250000});
        // Saturday groceries whose amount depends on the day, e.g. the 6th gives -6000 - 60 =
        // -6060, so groceries of different Saturdays differ.
        if (day.dayOfWeek() == 6)
            year.push_back({day, QStringLiteral("GROCER"), -6000 - day.day() * 10});
        // Books on the 10th and 20th of January to November only.
        if ((day.day() == 10 || day.day() == 20) && day.month() < 12)
            year.push_back({day, QStringLiteral("BOOKS"), -1299});
    }
    // Guards the generator: if the rules above change, this count and the one compared at the end
    // must change with them.
    QCOMPARE(qsizetype(year.size()), qsizetype(308));
    qint64 sum = 0;
    for (const Line& line : year)
        sum += line.amount;

    for (int month = 1; month <= 12; ++month) {
        // The month's last day: the first of the next month minus one, e.g. the 29th for February.
        const QDate end = QDate(2024, month, 1).addMonths(1).addDays(-1);
        // January starts on its first day; every later statement starts seven days before its
        // month, so it repeats up to a week of the previous statement's lines.
        const QDate start = QDate(2024, month, 1).addDays(month == 1 ? 0 : -7);
        QByteArray csv = "Date,Description,Amount\n";
        for (const Line& line : year) {
            // Inclusive at both ends.
            if (line.date >= start && line.date <= end)
                csv += line.date.toString(QStringLiteral("MM/dd/yyyy")).toLatin1() + ','
                       + line.payee.toLatin1() + ',' + QByteArray::number(double(line.amount) / 100, 'f', 2)
                       + '\n';
        }
        import(write(QStringLiteral("month%1.csv").arg(month), csv), false);
        // Saves and loads after each month, so the pairing of every overlap rests on what the file
        // stored.
        saveAndReopen();
    }

    const XManager& manager = window->document.manager;
    qint64 booked = 0;
    qint64 count = 0;
    for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
        const XData& record = manager.data(xid);
        if (!record.isFree() && record.account == account) {
            ++count;
            booked += record.amount;
            // Every booked record must carry the bank's mark; the failure message gives the
            // record's date.
            QVERIFY2(record.actCleared != NotCleared, qPrintable(record.date.toString(Qt::ISODate)));
        }
    }
    // Both the count and the total must match the generated year: the count catches lines dropped
    // or booked twice, and the total checks the signs.
    QCOMPARE(count, qint64(308));
    QCOMPARE(booked, sum);
}

void TestStatementBooking::edit(const QString& step)
{
    // Fields: action, ISO date, payee, and for amount the new value in hundredths.
    const QStringList f = step.split(QLatin1Char('|'));
    XManager& manager = window->document.manager;
    for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
        const XData& record = manager.data(xid);
        // Stops at the first live record of the tracked account with this date and payee, so of
        // two alike only the one in the lower slot is edited.
        if (record.isFree() || record.account != account || record.date.toString(Qt::ISODate) != f.value(1)
            || XData::text(record.pyto) != f.value(2))
            continue;
        XItem* item = manager.item(xid);
        // delete removes the record, clear sets the cleared mark, and any other action sets the
        // amount, passed as a double: "-4000" becomes -40.0.
        if (f.value(0) == QLatin1String("delete"))
            manager.deleteItem(item);
        else if (f.value(0) == QLatin1String("clear"))
            item->setField(XDataField::ActClr, qint32(Cleared));
        else
            item->setField(XDataField::Amount, double(f.value(3).toLongLong()) / 100.0);
        // One record per step.
        return;
    }
    // A step that matches no record stops the run, so a mistyped table step cannot pass unnoticed.
    qFatal("no record for the edit %s", qPrintable(step));
}

// What the user typed, or changed after an import, stays as they left it through the next
// download; where a line is booked beside an entry it may stand for, or a line the bank
// marked pending never posts, the box names both. Steps: the first statement, the user's
// edits, the budget saved and opened, the next statement, and the next once more.
void TestStatementBooking::editedBetweenDownloads_data()
{
    // Entries typed before the first import, in setUp()'s "date|payee|amount|code" form.
    QTest::addColumn<QStringList>("hand");
    QTest::addColumn<QByteArray>("first");
    // Steps for edit() between the first import and the reload.
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QByteArray>("next"); // empty: none
    QTest::addColumn<QString>("told");    // shown by some import; empty: nothing looked for
    QTest::addColumn<bool>("quiet");      // the last import names nothing to delete or beside
    // Expected rows after the last import, again after one more repeat, and in the copy read from
    // disk.
    QTest::addColumn<QStringList>("after");

    const QByteArray header = "Date,Description,Amount";
    const QByteArray withStatus = "Date,Description,Amount,Status";
    // The March payroll line shared by the first cases.
    const QString payroll = QStringLiteral("2024-03-01|PAYROLL|150000|credit|2");
    const QString febPay = QStringLiteral("2024-02-01|PAYROLL|150000|credit|2");
    const QString rent = QStringLiteral("2024-02-20|RENT|-50000|debit|2");

    // The hand Restaurant of -20.00 on 03/04 and the bank's RESTAURANT of -24.00 on 03/05: another
    // amount, so the bank line books beside it, the hand entry stays state 1, and the box names
    // the pair.
    QTest::newRow("a tip added to what was typed")
        << QStringList{"2024-03-04|Restaurant|-2000|"}
        << lines({header, "03/01/2024,PAYROLL,1500.00", "03/05/2024,RESTAURANT,-24.00"}) << QStringList()
        << QByteArray()
        << "2024-03-05 for \"RESTAURANT\" (-24.00) beside 2024-03-04 for \"Restaurant\" (-20.00)" << false
        << QStringList{payroll, "2024-03-04|Restaurant|-2000||1", "2024-03-05|RESTAURANT|-2400|debit|2"};
    // Cheque 101 typed at -120.00 and cashed at -102.00: the number matches but not the amount, so
    // both stay, and the box names the cashed line beside the typed one.
    QTest::newRow("a cheque cashed for another amount")
        << QStringList{"2024-02-27|Plumber|-12000|101"}
        << lines({"Date,Check Number,Description,Amount", "03/01/2024,,PAYROLL,1500.00",
                  "03/06/2024,101,CHECK,-102.00"})
        << QStringList() << QByteArray()
        << "2024-03-06 for \"CHECK\" (-102.00) beside 2024-02-27 for \"Plumber\" (-120.00)" << false
        << QStringList{"2024-02-27|Plumber|-12000|101|1", payroll, "2024-03-06|CHECK|-10200|101|2"};
    // A purchase typed at -112.00 and charged -113.47 two days later: booked beside the typed
    // entry and named.
    QTest::newRow("a card purchase abroad at the bank's rate")
        << QStringList{"2024-03-03|Hotel Lisbon|-11200|"}
        << lines({header, "03/01/2024,PAYROLL,1500.00", "03/05/2024,HOTEL LISBOA,-113.47"}) << QStringList()
        << QByteArray()
        << "2024-03-05 for \"HOTEL LISBOA\" (-113.47) beside 2024-03-03 for \"Hotel Lisbon\" (-112.00)"
        << false
        << QStringList{payroll, "2024-03-03|Hotel Lisbon|-11200||1",
                       "2024-03-05|HOTEL LISBOA|-11347|debit|2"};
    // Equal amounts posted six and ten days after the typed dates: both bank lines book beside
    // their entries, and one sentence names both pairs.
    QTest::newRow("posted six and ten days after the day typed")
        << QStringList{"2024-03-01|Amazon|-2399|", "2024-03-02|Books|-1500|"}
        << lines({header, "03/01/2024,PAYROLL,1500.00", "03/07/2024,AMZN MKTP,-23.99",
                  "03/12/2024,BOOKSTORE,-15.00"})
        << QStringList() << QByteArray()
        << "2 lines of the statement were booked beside transactions of \"Checking\" that they may stand "
           "for, entered by hand or marked pending by the bank: 2024-03-07 for \"AMZN MKTP\" (-23.99) "
           "beside 2024-03-01 for \"Amazon\" (-23.99) and 2024-03-12 for \"BOOKSTORE\" (-15.00) beside "
           "2024-03-02 for \"Books\" (-15.00)."
        << false
        << QStringList{"2024-03-01|Amazon|-2399||1", payroll, "2024-03-02|Books|-1500||1",
                       "2024-03-07|AMZN MKTP|-2399|debit|2", "2024-03-12|BOOKSTORE|-1500|debit|2"};
    // Another purchase of another amount and payee is no repeat.
    QTest::newRow("another purchase of the days is not named")
        << QStringList{"2024-03-04|Groceries|-8000|"}
        << lines({header, "03/01/2024,PAYROLL,1500.00", "03/05/2024,RESTAURANT,-24.00"}) << QStringList()
        << QByteArray() << QString() << true
        << QStringList{payroll, "2024-03-04|Groceries|-8000||1", "2024-03-05|RESTAURANT|-2400|debit|2"};

    // The February statement of the deletion and edit cases.
    const QByteArray febFirst = lines({header, "02/01/2024,PAYROLL,1500.00", "02/10/2024,AMAZON,-23.99"});
    // febNext repeats febFirst and adds RENT, so the edits made between the two decide what comes
    // back.
    const QByteArray febNext =
        lines({header, "02/01/2024,PAYROLL,1500.00", "02/10/2024,AMAZON,-23.99", "02/20/2024,RENT,-500.00"});
    // The user deletes the bank's line after seeing it named beside the typed one. The next
    // statement must not bring it back, and told is found in the first import's box.
    QTest::newRow("the bank's line deleted beside the entry a week before")
        << QStringList{"2024-02-03|Amazon|-2399|"} << febFirst << QStringList{"delete|2024-02-10|AMAZON"}
        << febNext << "2024-02-10 for \"AMAZON\" (-23.99) beside 2024-02-03 for \"Amazon\" (-23.99)" << true
        << QStringList{febPay, "2024-02-03|Amazon|-2399||1", rent};
    // Deleted, and the typed entry marked cleared by hand: nothing is named, and the typed entry
    // keeps state 2.
    QTest::newRow("the bank's line deleted, the entry marked cleared")
        << QStringList{"2024-02-03|Amazon|-2399|"} << febFirst
        << QStringList{"delete|2024-02-10|AMAZON", "clear|2024-02-03|Amazon"} << febNext << QString() << true
        << QStringList{febPay, "2024-02-03|Amazon|-2399||2", rent};
    // The imported -48.00 corrected to -40.00: the expected record shows -4000 with state 1, and
    // the repeat of -48.00 neither restores the mark nor books again.
    QTest::newRow("an imported amount corrected")
        << QStringList() << lines({header, "02/01/2024,PAYROLL,1500.00", "02/05/2024,RESTAURANT,-48.00"})
        << QStringList{"amount|2024-02-05|RESTAURANT|-4000"}
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/05/2024,RESTAURANT,-48.00",
                  "02/20/2024,RENT,-500.00"})
        << QString() << true << QStringList{febPay, "2024-02-05|RESTAURANT|-4000|debit|1", rent};
    // Two coffees of a day, one deleted: the other still pairs, and none comes back.
    QTest::newRow("one of two coffees of a day deleted")
        << QStringList()
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/10/2024,COFFEE,-3.50", "02/10/2024,COFFEE,-3.50"})
        << QStringList{"delete|2024-02-10|COFFEE"}
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/10/2024,COFFEE,-3.50", "02/10/2024,COFFEE,-3.50",
                  "02/20/2024,RENT,-500.00"})
        << QString() << true << QStringList{febPay, "2024-02-10|COFFEE|-350|debit|2", rent};

    // The user types first; the bank's statement holds a tip, a gym of about the sum typed
    // for the restaurant, a film service of about a lunch's sum beside that lunch, and a
    // purchase typed six days after the bank booked it: each line is named beside the entry
    // that fits it best where it fits that entry best, and the entry typed days later, beyond
    // the day limit, is another purchase.
    QTest::newRow("near pairs chosen best first")
        << QStringList{"2024-03-04|Restaurant|-2000|", "2024-02-28|Deli lunch|-1250|",
                       "2024-03-13|Coffee beans|-1800|"}
        << lines({header, "03/01/2024,PAYROLL,1500.00", "03/05/2024,GYM,-19.00",
                  "03/05/2024,RESTAURANT,-24.00", "03/06/2024,NETFLIX,-15.49",
                  "03/06/2024,CORNER DELI,-12.50", "03/07/2024,ROASTERY,-18.00"})
        << QStringList() << QByteArray()
        << "2 lines of the statement were booked beside transactions of \"Checking\" that they may stand "
           "for, entered by hand or marked pending by the bank: 2024-03-05 for \"RESTAURANT\" (-24.00) "
           "beside "
           "2024-03-04 for \"Restaurant\" (-20.00) and 2024-03-06 for \"CORNER DELI\" (-12.50) beside "
           "2024-02-28 for \"Deli lunch\" (-12.50)."
        << false << QStringList{"2024-02-28|Deli lunch|-1250||1",      payroll,
                                "2024-03-04|Restaurant|-2000||1",      "2024-03-05|GYM|-1900|debit|2",
                                "2024-03-05|RESTAURANT|-2400|debit|2", "2024-03-06|CORNER DELI|-1250|debit|2",
                                "2024-03-06|NETFLIX|-1549|debit|2",    "2024-03-07|ROASTERY|-1800|debit|2",
                                "2024-03-13|Coffee beans|-1800||1"};
    // Typed three days after the bank booked it, within the day limit: still named.
    QTest::newRow("an entry typed a few days after the bank's line")
        << QStringList{"2024-03-08|Books|-1500|"}
        << lines({header, "03/01/2024,PAYROLL,1500.00", "03/05/2024,BOOKSTORE,-16.50"}) << QStringList()
        << QByteArray() << "2024-03-05 for \"BOOKSTORE\" (-16.50) beside 2024-03-08 for \"Books\" (-15.00)"
        << false << QStringList{payroll, "2024-03-05|BOOKSTORE|-1650|debit|2", "2024-03-08|Books|-1500||1"};
    // Where the restaurant's own line is not in the statement, the gym of about its sum is
    // still its best fit and is named: the naming is a guess the user checks.
    QTest::newRow("a gym named beside the restaurant typed when its line is missing")
        << QStringList{"2024-03-04|Restaurant|-2000|"}
        << lines({header, "03/01/2024,PAYROLL,1500.00", "03/05/2024,GYM,-19.00"}) << QStringList()
        << QByteArray() << "2024-03-05 for \"GYM\" (-19.00) beside 2024-03-04 for \"Restaurant\" (-20.00)"
        << false << QStringList{payroll, "2024-03-04|Restaurant|-2000||1", "2024-03-05|GYM|-1900|debit|2"};
    // A line read with the other sign in the next download (a statement without signs read
    // the other way round) is the line booked: not booked again, and said so, since a refund
    // of the same day, payee and sum would read alike.
    QTest::newRow("a booked line read with the other sign")
        << QStringList()
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/10/2024,TRANSFER FROM SAVINGS,300.00"})
        << QStringList()
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/10/2024,TRANSFER FROM SAVINGS,-300.00",
                  "02/20/2024,RENT,-500.00"})
        << "1 line of the statement was not booked: it repeats a line an earlier import booked into "
           "\"Checking\" with the other sign: 2024-02-10 for \"TRANSFER FROM SAVINGS\" (-300.00). If it is a "
           "refund of that line, enter it by hand."
        << true << QStringList{febPay, "2024-02-10|TRANSFER FROM SAVINGS|30000|credit|2", rent};
    // A repeat the user deleted beside the entry it repeats is left out, and said so.
    QTest::newRow("a deleted repeat is named as left out")
        << QStringList{"2024-02-03|Amazon|-2399|"} << febFirst << QStringList{"delete|2024-02-10|AMAZON"}
        << febNext
        << "1 line of the statement was not booked: an earlier import booked it into \"Checking\", and its "
           "transaction is no longer there: 2024-02-10 for \"AMAZON\" (-23.99)."
        << true << QStringList{febPay, "2024-02-03|Amazon|-2399||1", rent};

    // Lines the bank marks pending.
    QTest::newRow("a hold the bank dropped, the next download from a later day")
        << QStringList()
        << lines({withStatus, "03/01/2024,PAYROLL,1500.00,Posted", "03/02/2024,HOTEL HOLD,-150.00,Pending"})
        << QStringList()
        << lines({withStatus, "03/05/2024,GROCER,-60.00,Posted", "03/15/2024,PAYROLL,1500.00,Posted"})
        << "2024-03-02 for \"HOTEL HOLD\" (-150.00)" << false
        << QStringList{payroll, "2024-03-02|HOTEL HOLD|-15000|debit|1", "2024-03-05|GROCER|-6000|debit|2",
                       "2024-03-15|PAYROLL|150000|credit|2"};
    // A hold of -150.00 on 03/02 posts on 03/09 at the same amount. The pending record takes the
    // posted line, keeps its date and turns state 2; no 03/09 row appears.
    QTest::newRow("a hold posted at its amount a week later")
        << QStringList()
        << lines({withStatus, "03/01/2024,PAYROLL,1500.00,Posted", "03/02/2024,HOTEL,-150.00,Pending"})
        << QStringList()
        << lines({withStatus, "03/01/2024,PAYROLL,1500.00,Posted", "03/09/2024,HOTEL,-150.00,Posted",
                  "03/15/2024,PAYROLL,1500.00,Posted"})
        << QString() << true
        << QStringList{payroll, "2024-03-02|HOTEL|-15000|debit|2", "2024-03-15|PAYROLL|150000|credit|2"};
    // The next download starts on 03/03, after the pending day. Posted at -24.00, the line books
    // beside the pending -20.00, which stays state 1 and is named.
    QTest::newRow("pending, posted with a tip in a file from the next day")
        << QStringList()
        << lines({withStatus, "03/01/2024,PAYROLL,1500.00,Posted", "03/02/2024,RESTAURANT,-20.00,Pending"})
        << QStringList()
        << lines({withStatus, "03/03/2024,RESTAURANT,-24.00,Posted", "03/05/2024,GROCER,-60.00,Posted"})
        << "2024-03-03 for \"RESTAURANT\" (-24.00) beside 2024-03-02 for \"RESTAURANT\" (-20.00)" << false
        << QStringList{payroll, "2024-03-02|RESTAURANT|-2000|debit|1", "2024-03-03|RESTAURANT|-2400|debit|2",
                       "2024-03-05|GROCER|-6000|debit|2"};
}

void TestStatementBooking::editedBetweenDownloads()
{
    QFETCH(QStringList, hand);
    QFETCH(QByteArray, first);
    QFETCH(QStringList, edits);
    QFETCH(QByteArray, next);
    QFETCH(QString, told);
    QFETCH(bool, quiet);
    QFETCH(QStringList, after);

    // Month first throughout, today March 20, after every date in the table.
    setUp(QDate(2024, 3, 20), hand);
    const QString firstPath = write("first.csv", first);
    // Keeps the first import's texts, so told may be found in either import.
    QStringList shown = import(firstPath, false);
    // Edits run after the first import and before the reload, as a user's would between downloads.
    for (const QString& step : edits)
        edit(step);
    saveAndReopen();
    // With no next statement, the first file is the one imported again at the end.
    const QString lastPath = next.isEmpty() ? firstPath : write("next.csv", next);
    // Without a next file, last holds the first import's texts, so quiet then checks that import.
    QStringList last = next.isEmpty() ? shown : import(lastPath, false);
    shown += last;
    if (!told.isEmpty())
        QVERIFY2(shown.join(" / ").contains(told), qPrintable(shown.join(" / ")));
    // quiet is checked by the absence of the word "delete", which the naming texts use ("delete
    // the one you do not keep").
    if (quiet)
        QVERIFY2(!last.join(" / ").contains(QLatin1String("delete")), qPrintable(last.join(" / ")));
    QCOMPARE(rows(window->document.manager), after);
    // The last statement once more books nothing and names nothing new.
    saveAndReopen();
    // The last file once more, after another reload.
    last = import(lastPath, false);
    QCOMPARE(rows(window->document.manager), after);
    if (quiet)
        QVERIFY2(!last.join(" / ").contains(QLatin1String("delete")), qPrintable(last.join(" / ")));
    QCOMPARE(reopenedRows(), after);
}

// A checking line the user turns into a transfer to Savings after Savings' statement was
// imported: asked whether Savings' line is the transfer's other side. Taken so, Savings holds
// the money once, and both statements again book nothing; booked beside it, both stay.
void TestStatementBooking::transferMadeAfterBothImports_data()
{
    QTest::addColumn<QString>("answer");
    // Savings' expected rows after the edit.
    QTest::addColumn<QStringList>("savings");
    // Taken as the other side: Savings keeps one record, the transfer's side with an empty payee
    // and code xfer, marked.
    QTest::newRow("taken as the other side")
        << "Take as Other Side" << QStringList{"2024-03-05||50000|xfer|2"};
    // Booked beside it: the transfer's side stays state 1 and the imported savings line stays too.
    QTest::newRow("booked beside it")
        << "Book Beside It"
        << QStringList{"2024-03-05||50000|xfer|1", "2024-03-06|TRANSFER FROM CHECKING|50000|credit|2"};
}

void TestStatementBooking::transferMadeAfterBothImports()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, savings);
    setUp(QDate(2024, 3, 20), QStringList());
    // Kept to switch rows() back to Checking at the end.
    const qint32 checking = account;
    const qint32 savingsId = BudgetFixture::addAccount(window->document, QStringLiteral("Savings"));
    // Each import gets its own answerer, with no answers given.
    const auto importInto = [this](const QString& path, const QString& name) {
        Answerer answers{Answerer::Setup()};
        importStatement(path, optionsFor(name));
    };
    const QString checkingFile =
        write("checking.csv", lines({"Date,Description,Amount", "03/01/2024,PAYROLL,1500.00",
                                     "03/05/2024,TRANSFER TO SAVINGS,-500.00"}));
    // Savings' line falls a day after Checking's.
    const QString savingsFile =
        write("savings.csv", lines({"Date,Description,Amount", "03/06/2024,TRANSFER FROM CHECKING,500.00"}));
    importInto(checkingFile, QStringLiteral("Checking"));
    importInto(savingsFile, QStringLiteral("Savings"));

    // Keeps the last slot whose payee matches; -1 remains if the line was not booked.
    qint32 line = -1;
    for (qint32 xid = 0; xid < window->document.manager.slotCount(); ++xid) {
        if (XData::text(window->document.manager.data(xid).pyto) == QLatin1String("TRANSFER TO SAVINGS"))
            line = xid;
    }
    QVERIFY(line >= 0);
    {
        // The row's answer goes first, then "&Yes" for any confirmation during the edit.
        Answerer answers{Answerer::Setup()};
        answers.answerQuestionsWith(QStringList{answer, QStringLiteral("&Yes")});
        // Opens the edit dialog on the imported checking line.
        XItemDialog editor(line, XTemplate(), nullptr, XDataField::None, nullptr);
        // Changes the record's kind and names both accounts through the dialog's own widgets, as a
        // user would.
        editor.xType->setCurrentIndex(1);
        editor.cbAccountXfer->setChecked(true);
        editor.xferAccountFrom->setText(QStringLiteral("Checking"));
        editor.xferAccountTo->setText(QStringLiteral("Savings"));
        // Closing the dialog applies the edit; the other-side question must have been shown by
        // then.
        editor.onClose();
        QVERIFY2(answers.seen().contains(QStringLiteral("Other Side of the Transfer")),
                 qPrintable(answers.seen().join(" / ")));
    }
    // Reads Savings' records.
    account = savingsId;
    QCOMPARE(rows(window->document.manager), savings);
    // Both statements again book nothing more.
    importInto(checkingFile, QStringLiteral("Checking"));
    importInto(savingsFile, QStringLiteral("Savings"));
    QCOMPARE(rows(window->document.manager), savings);
    QCOMPARE(reopenedRows(), savings);
    account = checking;
    // Checking keeps its imported line with state 2 and code debit, whichever answer was given.
    QCOMPARE(rows(window->document.manager), (QStringList{"2024-03-01|PAYROLL|150000|credit|2",
                                                          "2024-03-05|TRANSFER TO SAVINGS|-50000|debit|2"}));
}

// The same checking line made a transfer in its ledger row, by picking a past transfer's
// payee and copying it: the same question, and Savings holds the money once when the answer
// takes its line as the other side.
void TestStatementBooking::transferMadeInPlaceAfterBothImports_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("marchSavings"); // Savings' records of the 500.00 in March
    // One March record of 500.00 in Savings when the line is taken as the other side, two when
    // booked beside it.
    QTest::newRow("taken as the other side") << "Take as Other Side" << 1;
    QTest::newRow("booked beside it") << "Book Beside It" << 2;
}

void TestStatementBooking::transferMadeInPlaceAfterBothImports()
{
    QFETCH(QString, answer);
    QFETCH(int, marchSavings);
    setUp(QDate(2024, 3, 20), QStringList());
    const qint32 checking = account;
    const qint32 savingsId = BudgetFixture::addAccount(window->document, QStringLiteral("Savings"));
    // Imports Checking's and Savings' files in turn, each through its own answerer with no
    // answers.
    for (const auto& [name, bytes] :
         {std::pair{"Checking", lines({"Date,Description,Amount", "03/05/2024,TRANSFER TO SAVINGS,-500.00"})},
          std::pair{"Savings",
                    lines({"Date,Description,Amount", "03/06/2024,TRANSFER FROM CHECKING,500.00"})}}) {
        Answerer answers{Answerer::Setup()};
        importStatement(write(QString::fromLatin1(name) + ".csv", bytes),
                        optionsFor(QString::fromLatin1(name)));
    }
    XManager& manager = window->document.manager;
    qint32 line = -1;
    for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
        if (XData::text(manager.data(xid).pyto) == QLatin1String("TRANSFER TO SAVINGS"))
            line = xid;
    }
    QVERIFY(line >= 0);
    // A February transfer from Checking to Savings whose payee the completer will offer.
    XTemplate past;
    past.type = Xfer;
    past.account = checking;
    past.account2 = savingsId;
    past.amount = -50000;
    past.date = QDate(2024, 2, 5);
    past.date2 = past.date;
    past.pyto = QStringLiteral("Monthly Saving");
    // Its xid is what the completer hands back when the user picks the payee.
    const qint32 pastXid = manager.createItem(past)->xid();
    window->document.settings.setValue(SettingsScope::Application, QStringLiteral("AutoFillDialog.display"),
                                       false);

    // A ledger of Checking that shows all its records.
    XViewConfig config(LedgerSide::Account, checking, XViewFilterMode::ViewAll);
    // The holder parents the model and the view, so Qt frees both when it goes out of scope.
    QWidget holder;
    auto* model = new XModel(&config, &holder);
    // Refreshed before the view is built, so its rows include the imported line.
    model->refresh(true);
    auto* view = new XTableView(model, &holder);
    qint64 at = 0;
    // Looks up the line's row in the model; at receives its position.
    QVERIFY(model->rows.find(line, at));
    // Puts the cursor on the payee cell of that row, where the completer's choice applies.
    view->setCurrentIndex(model->index(int(at), XModel::fieldColumn(XDataField::Pyto)));
    {
        Answerer answers{Answerer::Setup()};
        answers.answerQuestionsWith(QStringList{answer, QStringLiteral("&Yes")});
        // Acts as if the user picked the past transfer from the completer.
        view->onXCompleterSelected(pastXid);
        QVERIFY2(answers.seen().contains(QStringLiteral("Other Side of the Transfer")),
                 qPrintable(answers.seen().join(" / ")));
    }
    // The imported line itself has become a transfer.
    QCOMPARE(int(manager.data(line).type), int(Xfer));
    account = savingsId;
    const QStringList savings = rows(manager);
    // Counts Savings' March records of +500.00 by their text: a "2024-03-" prefix and "|50000|".
    const auto inMarch = std::count_if(savings.cbegin(), savings.cend(), [](const QString& row) {
        return row.startsWith(QLatin1String("2024-03-")) && row.contains(QLatin1String("|50000|"));
    });
    QVERIFY2(inMarch == marchSavings, qPrintable(savings.join(" / ")));
}

// A transfer to Savings, typed by the user or made from the imported checking line, and the
// savings statement's "TRANSFER FROM CHK 1234", a payee without a check number: the line
// pairs with the transfer's side, so Savings holds the money once, month after month.
void TestStatementBooking::transferBesideAChkLine_data()
{
    QTest::addColumn<bool>("made"); // made from the checking line, else typed
    QTest::newRow("a typed transfer") << false;
    QTest::newRow("a transfer made from the checking line") << true;
}

void TestStatementBooking::transferBesideAChkLine()
{
    QFETCH(bool, made);
    // Today, May 20, is after both months.
    setUp(QDate(2024, 5, 20), QStringList());
    const qint32 checking = account;
    const qint32 savings = BudgetFixture::addAccount(window->document, QStringLiteral("Savings"));
    XManager& manager = window->document.manager;
    const auto importInto = [this](const QString& path, const QString& name) {
        Answerer answers{Answerer::Setup()};
        importStatement(path, optionsFor(name));
    };
    // March and then April, each with its own checking line or typed transfer and its own savings
    // statement.
    for (int month = 3; month <= 4; ++month) {
        const QDate day(2024, month, 4);
        const QString date = day.toString(QStringLiteral("MM/dd/yyyy"));
        // Made: import the checking line and turn it into a transfer through the edit dialog.
        // Otherwise: type the transfer directly.
        if (made) {
            importInto(write(QStringLiteral("checking%1.csv").arg(month),
                             lines({"Date,Description,Amount",
                                    qPrintable(date + ",ONLINE TRANSFER TO SAV 5678,-200.00")})),
                       QStringLiteral("Checking"));
            qint32 line = -1;
            // Takes the last simple record of that day. In April, March's line has already become
            // a transfer, so only the new line matches.
            for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
                const XData& record = manager.data(xid);
                if (!record.isFree() && record.type == Simple && record.date == day)
                    line = xid;
            }
            QVERIFY(line >= 0);
            Answerer answers{Answerer::Setup()};
            // Savings has no line yet when the edit closes, so no other-side question arises;
            // "&Yes" answers any confirmation.
            answers.answerQuestionsWith(QStringLiteral("&Yes"));
            XItemDialog editor(line, XTemplate(), nullptr, XDataField::None, nullptr);
            editor.xType->setCurrentIndex(1);
            editor.cbAccountXfer->setChecked(true);
            editor.xferAccountFrom->setText(QStringLiteral("Checking"));
            editor.xferAccountTo->setText(QStringLiteral("Savings"));
            editor.onClose();
        } else {
            XTemplate t;
            t.type = Xfer;
            t.account = checking;
            t.account2 = savings;
            // No envelope on either side.
            t.envelope = t.envelope2 = -1;
            t.date = t.date2 = day;
            t.pyto = t.pyto2 = QStringLiteral("To savings");
            // -200.00 on Checking's side.
            t.amount = -20000;
            manager.createItem(t);
        }
        // The savings line is dated a day after the transfer.
        const QString statement = write(
            QStringLiteral("savings%1.csv").arg(month),
            lines({"Date,Description,Amount", qPrintable(day.addDays(1).toString(QStringLiteral("MM/dd/yyyy"))
                                                         + ",TRANSFER FROM CHK 1234,200.00")}));
        // Imported twice; the repeat must add nothing.
        importInto(statement, QStringLiteral("Savings"));
        importInto(statement, QStringLiteral("Savings"));
    }
    account = savings;
    const QStringList booked = rows(manager);
    // Two records, one per month: each savings line paired with its transfer's side instead of
    // being booked as well.
    QCOMPARE(booked.size(), 2);
    // Each row is either a transfer side (code xfer) or a record with an empty code, and every one
    // is +200.00 with state 2.
    for (const QString& row : booked)
        QVERIFY2(row.endsWith(QLatin1String("|20000|xfer|2")) || row.endsWith(QLatin1String("|20000||2")),
                 qPrintable(booked.join(" / ")));
    QCOMPARE(reopenedRows(), booked);
}

namespace {

// An OFX statement of the account "77" around the blocks, closing on the balance given.
QByteArray ofxClosing(const QByteArray& blocks, const char* balance)
{
    QByteArray bytes = ofx(blocks);
    // Puts a LEDGERBAL with the given amount and a fixed as-of date right after the transaction
    // list. The replace hits every closing list tag, and ofx() writes only one unless the blocks
    // add more.
    bytes.replace("</BANKTRANLIST>", QByteArray("</BANKTRANLIST><LEDGERBAL><BALAMT>") + balance
                                         + "<DTASOF>20240630</LEDGERBAL>");
    return bytes;
}

} // namespace

// The evidence for a sign, a swap and a date order is the statement's own balance and the
// account's earlier imports of the same kind, never a type word or a payee alone; where it
// disagrees or there is none and the readings differ, the user is asked once. Each step is
// an import: "suffix|day first|swap|answer to a question".
void TestStatementBooking::sameEvidenceInEveryReader_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("hand");
    // Each step is "suffix|dayFirst|swap|answer", e.g. "ofx|0|1|Swap"; the answer field may be
    // empty.
    QTest::addColumn<QStringList>("steps");
    // One statement per step, in the same order.
    QTest::addColumn<QList<QByteArray>>("statements");
    QTest::addColumn<QString>("told");   // shown by the last step; empty: nothing looked for
    QTest::addColumn<QString>("untold"); // shown by no step
    QTest::addColumn<QStringList>("after");

    const QDate june(2024, 6, 30);
    // A signed May: two negative lines and one positive, the account's earlier import of this
    // kind.
    const QByteArray signedMay = ofx(ofxLine("DEBIT", "20240503", "-4.50", "CAFE", "<FITID>M1")
                                     + ofxLine("FEE", "20240510", "-29.00", "MONTHLY FEE", "<FITID>M2")
                                     + ofxLine("DEP", "20240520", "200.00", "PAY", "<FITID>M3"));
    // A June of positive amounts only. FEE and PAYMENT are kinds that count as money out when the
    // amounts carry no sign.
    const QByteArray positives = ofxLine("FEE", "20240603", "29.00", "FEE REVERSAL", "<FITID>J1")
                                 + ofxLine("PAYMENT", "20240605", "50.00", "FROM ANNA", "<FITID>J2")
                                 + ofxLine("DEP", "20240607", "100.00", "PAY", "<FITID>J3");
    const QStringList mayRows{"2024-05-03|CAFE|-450|debit|2", "2024-05-10|MONTHLY FEE|-2900|debit|2",
                              "2024-05-20|PAY|20000|credit|2"};
    // The June lines as written, all money in.
    const QStringList asWritten{"2024-06-03|FEE REVERSAL|2900|credit|2", "2024-06-05|FROM ANNA|5000|credit|2",
                                "2024-06-07|PAY|10000|credit|2"};
    // The June lines signed by kind: the fee reversal and the payment out, PAY in.
    const QStringList byKind{"2024-06-03|FEE REVERSAL|-2900|debit|2", "2024-06-05|FROM ANNA|-5000|debit|2",
                             "2024-06-07|PAY|10000|credit|2"};
    const QString question = QStringLiteral("Signs of the Statement");
    // A typed opening of +1000.00 on 05-31, against which the OFX closing balances are checked:
    // 1000 + 29 + 50 + 100 = 1179.00 as written, 1000 - 29 - 50 + 100 = 1021.00 by kind.
    const QStringList opening{"2024-05-31|Opening|100000|"};
    const QString openingRow = QStringLiteral("2024-05-31|Opening|100000||1");

    // After a signed May, a June of positives is read as written, and no step may show the sign
    // question.
    QTest::newRow("signed ofx of only positive lines, the month before signed")
        << june << QStringList() << QStringList{"ofx|0|0|", "ofx|0|0|"}
        << QList<QByteArray>{signedMay, ofx(positives)} << QString() << question << (mayRows + asWritten);
    // The closing balance of 1179.00 matches the opening plus the lines as written, so nothing is
    // asked.
    QTest::newRow("signed ofx of only positive lines, the closing balance agrees")
        << june << opening << QStringList{"ofx|0|0|"} << QList<QByteArray>{ofxClosing(positives, "1179.00")}
        << QString() << question << (QStringList{openingRow} + asWritten);
    // No balance and no earlier import: the question names the two lines whose kinds point to
    // money out, and the answer books them as written.
    QTest::newRow("signed ofx of only positive lines, nothing tells: asked, booked as answered")
        << june << QStringList() << QStringList{"ofx|0|0|Book as Written"}
        << QList<QByteArray>{ofx(positives)}
        << QStringLiteral("line 2 (2024-06-03, \"FEE REVERSAL\", 29.00) and line 3 (2024-06-05, \"FROM "
                          "ANNA\", 50.00)")
        << QString() << asWritten;
    // Return takes the question's default, which books the lines as written.
    QTest::newRow("signed ofx of only positive lines, nothing tells: Return books them as written")
        << june << QStringList() << QStringList{"ofx|0|0|Return"} << QList<QByteArray>{ofx(positives)}
        << question << QString() << asWritten;
    // Cancel books nothing, leaving the account empty.
    QTest::newRow("signed ofx of only positive lines, nothing tells: cancelled")
        << june << QStringList() << QStringList{"ofx|0|0|Cancel"} << QList<QByteArray>{ofx(positives)}
        << question << QString() << QStringList();
    // Shapes of our own: the balance for the kinds, and evidence that disagrees.
    QTest::newRow("unsigned ofx, the closing balance agrees with the kinds")
        << june << opening << QStringList{"ofx|0|0|"} << QList<QByteArray>{ofxClosing(positives, "1021.00")}
        << QString() << question << (QStringList{openingRow} + byKind);
    // After May the account holds 166.50; June by kind adds +21.00, reaching the closing 187.50,
    // while May's signed lines say amounts are signed. The two disagree, so the user is asked and
    // answers Book as Paid Out.
    QTest::newRow("ofx whose balance and earlier imports disagree: asked")
        << june << QStringList() << QStringList{"ofx|0|0|", "ofx|0|0|Book as Paid Out"}
        << QList<QByteArray>{signedMay, ofxClosing(positives, "187.50")} << question << QString()
        << (mayRows + byKind);
    // A May of one unsigned FEE answered Book as Paid Out; June's positives then follow that kept
    // answer. told and untold are empty, so only the rows are checked.
    QTest::newRow("unsigned ofx after an unsigned month, asked only once")
        << june << QStringList() << QStringList{"ofx|0|0|Book as Paid Out", "ofx|0|0|"}
        << QList<QByteArray>{ofx(ofxLine("FEE", "20240510", "29.00", "MONTHLY FEE", "<FITID>M2")),
                             ofx(positives)}
        << QString() << QString() << (QStringList{"2024-05-10|MONTHLY FEE|-2900|debit|2"} + byKind);

    // Swapped before: one refund of a known shop does not turn the month.
    const QByteArray april =
        lines({"Date,Description,Amount", "04/03/2024,KNOWN SHOP,20.00", "04/05/2024,PAY,-500.00"});
    const QByteArray may =
        lines({"Date,Description,Amount", "05/03/2024,KNOWN SHOP,25.00", "05/05/2024,PAY,-500.00"});
    // June under the swap: KNOWN SHOP is negative this time, two new shops positive.
    const QByteArray juneSwapped = lines({"Date,Description,Amount", "06/03/2024,KNOWN SHOP,-15.00",
                                          "06/04/2024,NEW SHOP ONE,30.00", "06/05/2024,NEW SHOP TWO,60.00"});
    // April and May as booked with the swap ticked: KNOWN SHOP's positive amounts money out, PAY's
    // negative money in.
    const QStringList swappedRows{"2024-04-03|KNOWN SHOP|-2000|debit|2", "2024-04-05|PAY|50000|credit|2",
                                  "2024-05-03|KNOWN SHOP|-2500|debit|2", "2024-05-05|PAY|50000|credit|2"};
    // June with the swap ticked: KNOWN SHOP's -15.00 becomes +1500 (a refund) and the new shops go
    // out, and no step may show the swap question.
    QTest::newRow("swap after swapped months with a known payee's refund")
        << june << QStringList() << QStringList{"csv|0|1|", "csv|0|1|", "csv|0|1|"}
        << QList<QByteArray>{april, may, juneSwapped} << QString()
        << QStringLiteral("Swap Payment and Deposit")
        << (swappedRows
            + QStringList{"2024-06-03|KNOWN SHOP|1500|credit|2", "2024-06-04|NEW SHOP ONE|-3000|debit|2",
                          "2024-06-05|NEW SHOP TWO|-6000|debit|2"});
    // May booked as written, then the swap ticked for June: asked, and answered Book as Written,
    // so June's positive lines stay money in.
    QTest::newRow("swap ticked after months booked as written: asked")
        << june << QStringList() << QStringList{"csv|0|0|", "csv|0|1|Book as Written"}
        << QList<QByteArray>{lines({"Date,Description,Amount", "05/03/2024,KNOWN SHOP,-25.00"}), juneSwapped}
        << QStringLiteral("were booked as they were written, not swapped") << QString()
        << QStringList{"2024-05-03|KNOWN SHOP|-2500|debit|2", "2024-06-03|KNOWN SHOP|-1500|debit|2",
                       "2024-06-04|NEW SHOP ONE|3000|credit|2", "2024-06-05|NEW SHOP TWO|6000|credit|2"};

    // Every count of lines left out names its lines.
    QTest::newRow("lines of another field count are named in the closing box")
        << june << QStringList() << QStringList{"csv|0|0|"}
        << QList<QByteArray>{lines({"Date,Description,Amount", "05/03/2024,COFFEE,-4.50",
                                    "05/04/2024,BOOKS,-12.00,X", "05/05/2024,LUNCH,-7.00"})}
        << QStringLiteral("whose columns cannot be told apart: line 3") << QString()
        << QStringList{"2024-05-03|COFFEE|-450|debit|2", "2024-05-05|LUNCH|-700|debit|2"};

    // A short day-first file, late: the account's earlier imports tell the order, not today.
    const QDate september(2024, 9, 20);
    // One line of day 20, which reads only day first.
    const QByteArray february = "!Type:Bank\nD20/02/2024\nT-4.50\nPCAFE\n^\n";
    // Lines of days 4, 5 and 8, each readable both ways; month first they fall in April, May and
    // August.
    const QByteArray march = "!Type:Bank\nD04/03/2024\nT-4.50\nPCAFE\n^\nD05/03/"
                             "2024\nT-12.00\nPBOOKS\n^\nD08/03/2024\nT-7.00\nPLUNCH\n^\n";
    const QStringList marchRows{"2024-02-20|CAFE|-450|debit|2", "2024-03-04|CAFE|-450|debit|2",
                                "2024-03-05|BOOKS|-1200|debit|2", "2024-03-08|LUNCH|-700|debit|2"};
    // The first import, ticked day first, is the account's history. The second, unticked, is asked
    // about the order and answered Read Day First.
    QTest::newRow("a late short day-first file, read day first as before")
        << september << QStringList() << QStringList{"qif|1|0|", "qif|0|0|Read Day First"}
        << QList<QByteArray>{february, march} << QStringLiteral("Date Order of the Statement") << QString()
        << marchRows;
    // Cancelled: only the February line stays, and the text gives the day-first example date.
    QTest::newRow("a late short day-first file, cancelled")
        << september << QStringList() << QStringList{"qif|1|0|", "qif|0|0|Cancel"}
        << QList<QByteArray>{february, march} << QStringLiteral("were read day first (31/01/2024)")
        << QString() << QStringList{"2024-02-20|CAFE|-450|debit|2"};
    // A February line of 02/20 reads only month first, so the account's month-first history
    // decides March without a question. With today in September, April to August all lie in the
    // past.
    QTest::newRow("a short month-first file after month-first imports is not asked about")
        << september << QStringList() << QStringList{"qif|0|0|", "qif|0|0|"}
        << QList<QByteArray>{"!Type:Bank\nD02/20/2024\nT-4.50\nPCAFE\n^\n", march} << QString()
        << QStringLiteral("Date Order of the Statement")
        << QStringList{"2024-02-20|CAFE|-450|debit|2", "2024-04-03|CAFE|-450|debit|2",
                       "2024-05-03|BOOKS|-1200|debit|2", "2024-08-03|LUNCH|-700|debit|2"};
    // The CSV form of the day-first history case.
    QTest::newRow("a late short day-first csv, read day first as before")
        << september << QStringList() << QStringList{"csv|1|0|", "csv|0|0|Read Day First"}
        << QList<QByteArray>{lines({"Date,Description,Amount", "20/02/2024,CAFE,-4.50"}),
                             lines({"Date,Description,Amount", "04/03/2024,CAFE,-4.50",
                                    "05/03/2024,BOOKS,-12.00", "08/03/2024,LUNCH,-7.00"})}
        << QStringLiteral("Date Order of the Statement") << QString()
        << QStringList{"2024-02-20|CAFE|-450|debit|2", "2024-03-04|CAFE|-450|debit|2",
                       "2024-03-05|BOOKS|-1200|debit|2", "2024-03-08|LUNCH|-700|debit|2"};

    // An unsigned CSV whose lines nothing tells: asked once, the answer kept for the account.
    const QByteArray untoldPayment =
        lines({"Date,Description,Amount,Type", "06/13/2024,GROCER,12.00,Purchase",
               "06/14/2024,PAYMENT THANK YOU,752.09,Payment", "06/15/2024,CAFE,4.00,Purchase"});
    // The full sign question, matched as a substring of the joined texts.
    const QString csvSigns = QStringLiteral(
        "The amounts of this statement carry no sign, and neither its balance, nor the kind of its lines, "
        "nor the account's earlier imports tell whether the money of these lines was paid out or paid in: "
        "line 3 (2024-06-14, \"PAYMENT THANK YOU\", 752.09).\n\nBook them as paid out, or as the statement "
        "writes them, as money paid in?");
    const QStringList purchases{"2024-06-13|GROCER|-1200|debit|2", "2024-06-15|CAFE|-400|debit|2"};
    // Answered paid out: the payment becomes -75209, and both purchases go out too.
    QTest::newRow("unsigned csv, a line nothing tells: asked, booked paid out")
        << june << QStringList() << QStringList{"csv|0|0|Book as Paid Out"}
        << QList<QByteArray>{untoldPayment} << csvSigns << QString()
        << QStringList{purchases.at(0), "2024-06-14|PAYMENT THANK YOU|-75209|debit|2", purchases.at(1)};
    // Answered as written: the payment becomes +75209, and the purchases still go out.
    QTest::newRow("unsigned csv, a line nothing tells: asked, booked as written")
        << june << QStringList() << QStringList{"csv|0|0|Book as Written"} << QList<QByteArray>{untoldPayment}
        << csvSigns << QString()
        << QStringList{purchases.at(0), "2024-06-14|PAYMENT THANK YOU|75209|credit|2", purchases.at(1)};
    // Cancelled: nothing is booked.
    QTest::newRow("unsigned csv, a line nothing tells: cancelled")
        << june << QStringList() << QStringList{"csv|0|0|Cancel"} << QList<QByteArray>{untoldPayment}
        << QStringLiteral("Signs of the Statement") << QString() << QStringList();
    // Today, July 31, lies after the July file. The kept "Book as Written" signs July's payment
    // +50000; told and untold are empty, so only the rows show the kept answer was used.
    QTest::newRow("unsigned csv after an answered month, not asked again")
        << QDate(2024, 7, 31) << QStringList() << QStringList{"csv|0|0|Book as Written", "csv|0|0|"}
        << QList<QByteArray>{untoldPayment,
                             lines({"Date,Description,Amount,Type", "07/13/2024,GROCER,10.00,Purchase",
                                    "07/14/2024,PAYMENT THANK YOU,500.00,Payment"})}
        << QString() << QString()
        << QStringList{purchases.at(0), "2024-06-14|PAYMENT THANK YOU|75209|credit|2", purchases.at(1),
                       "2024-07-13|GROCER|-1000|debit|2", "2024-07-14|PAYMENT THANK YOU|50000|credit|2"};
    // The balance goes 980.00 to 1480.00, +500.00, but then 1480.00 to 1075.00 is -405.00 while
    // RENT is 400.00, so RENT alone is asked; CAFE's move to 1070.50 gives -450.
    QTest::newRow("unsigned csv whose balance misses one move: asked")
        << june << QStringList() << QStringList{"csv|0|0|Book as Paid Out"}
        << QList<QByteArray>{lines({"Date,Description,Amount,Balance", "05/13/2024,OPENING BALANCE,,1000.00",
                                    "05/14/2024,SHOP,20.00,980.00", "05/15/2024,SALARY,500.00,1480.00",
                                    "05/17/2024,RENT,400.00,1075.00", "05/18/2024,CAFE,4.50,1070.50"})}
        << QStringLiteral("line 5 (2024-05-17, \"RENT\", 400.00)") << QString()
        << QStringList{"2024-05-14|SHOP|-2000|debit|2", "2024-05-15|SALARY|50000|credit|2",
                       "2024-05-17|RENT|-40000|debit|2", "2024-05-18|CAFE|-450|debit|2"};

    // "Swap Payment and Deposit" is the user's answer for a card that writes its purchases
    // positive; a month of purchases alone, which a type column signs, is booked so too.
    const QByteArray january = lines({"Date,Description,Type,Amount", "01/05/2024,GROCER,Purchase,12.00",
                                      "01/20/2024,PAYMENT THANK YOU,Payment,-300.00"});
    const QStringList januaryRows{"2024-01-05|GROCER|-1200|debit|2",
                                  "2024-01-20|PAYMENT THANK YOU|30000|credit|2"};
    // February's purchases as booked under the swap: positive amounts become money out.
    const QStringList februaryRows{"2024-02-03|STARBUCKS|-450|debit|2", "2024-02-05|AMAZON|-2399|debit|2",
                                   "2024-02-09|SHELL|-4000|debit|2"};
    // Swap ticked throughout: January's mixed month shows the swap, February's purchases alone are
    // booked out, and March follows, the payment's -50.00 becoming +5000.
    QTest::newRow("swap ticked, a month of purchases alone after a swapped month")
        << june << QStringList() << QStringList{"csv|0|1|", "csv|0|1|", "csv|0|1|"}
        << QList<QByteArray>{january,
                             lines({"Date,Description,Type,Amount", "02/03/2024,STARBUCKS,Purchase,4.50",
                                    "02/05/2024,AMAZON,Purchase,23.99", "02/09/2024,SHELL,Purchase,40.00"}),
                             lines({"Date,Description,Type,Amount", "03/04/2024,CAFE,Purchase,3.00",
                                    "03/20/2024,PAYMENT THANK YOU,Payment,-50.00"})}
        << QString() << QStringLiteral("Swap Payment and Deposit")
        << (januaryRows + februaryRows
            + QStringList{"2024-03-04|CAFE|-300|debit|2", "2024-03-20|PAYMENT THANK YOU|5000|credit|2"});
    // Shapes of other banks: a debit and credit column of a bank that swaps its signs, and a
    // card's sales.
    QTest::newRow("swap ticked, a month of debits alone after a swapped month")
        << june << QStringList() << QStringList{"csv|0|1|", "csv|0|1|"}
        << QList<QByteArray>{lines({"Posted,Transaction Type,Payee,Amount", "04/02/2024,DEBIT,RENT,1400.00",
                                    "04/15/2024,CREDIT,SALARY,-2000.00"}),
                             lines({"Posted,Transaction Type,Payee,Amount", "05/02/2024,DEBIT,RENT,1400.00",
                                    "05/09/2024,DEBIT,POWER,61.20"})}
        << QString() << QStringLiteral("Swap Payment and Deposit")
        << QStringList{"2024-04-02|RENT|-140000|debit|2", "2024-04-15|SALARY|200000|credit|2",
                       "2024-05-02|RENT|-140000|debit|2", "2024-05-09|POWER|-6120|debit|2"};
    // A first import with the swap ticked and only Sale lines: booked out, no swap question.
    QTest::newRow("swap ticked, a card's sales alone as the first import")
        << june << QStringList() << QStringList{"csv|0|1|"}
        << QList<QByteArray>{lines({"Trans Date,Description,Type,Amount", "06/03/2024,GROCER,Sale,12.00",
                                    "06/04/2024,CAFE,Sale,4.00"})}
        << QString() << QStringLiteral("Swap Payment and Deposit")
        << QStringList{"2024-06-03|GROCER|-1200|debit|2", "2024-06-04|CAFE|-400|debit|2"};

    // The statement's own balances are evidence for the swap too.
    const QByteArray heldAsWritten =
        lines({"Date,Description,Amount,Balance", "06/13/2024,OPENING BALANCE,,1000.00",
               "06/14/2024,CAFE,-4.50,995.50", "06/15/2024,PAY,200.00,1195.50"});
    const QString balanceAsWritten = QStringLiteral(
        "\"Swap Payment and Deposit\" is ticked, but the statement's own balance agrees with its lines as "
        "they are written, not swapped:\n");
    // Opening 1000.00, CAFE -4.50 to 995.50, PAY +200.00 to 1195.50: the balance agrees with the
    // amounts as written.
    const QStringList heldRows{"2024-06-14|CAFE|-450|debit|2", "2024-06-15|PAY|20000|credit|2"};
    // The same lines swapped.
    const QStringList heldSwapped{"2024-06-14|CAFE|450|credit|2", "2024-06-15|PAY|-20000|debit|2"};
    // Answered as written.
    QTest::newRow("swap ticked, the running balance agrees as written: asked, booked as written")
        << june << QStringList() << QStringList{"csv|0|1|Book as Written"} << QList<QByteArray>{heldAsWritten}
        << balanceAsWritten << QString() << heldRows;
    // Answered Swap, so the lines book opposite to the balance.
    QTest::newRow("swap ticked, the running balance agrees as written: asked, swapped")
        << june << QStringList() << QStringList{"csv|0|1|Swap"} << QList<QByteArray>{heldAsWritten}
        << balanceAsWritten << QString() << heldSwapped;
    // Cancelled: nothing booked.
    QTest::newRow("swap ticked, the running balance agrees as written: cancelled")
        << june << QStringList() << QStringList{"csv|0|1|Cancel"} << QList<QByteArray>{heldAsWritten}
        << balanceAsWritten << QString() << QStringList();
    // Negative amounts while the balance rises 1000.00 to 1200.00 to 1204.50, so the swap agrees
    // and nothing is asked.
    QTest::newRow("swap ticked, a month of payments whose balance rises with them: swapped")
        << june << QStringList() << QStringList{"csv|0|1|"}
        << QList<QByteArray>{lines({"Date,Description,Amount,Balance", "06/13/2024,OPENING BALANCE,,1000.00",
                                    "06/14/2024,PAY,-200.00,1200.00", "06/15/2024,REFUND,-4.50,1204.50"})}
        << QString() << QStringLiteral("Swap Payment and Deposit")
        << QStringList{"2024-06-14|PAY|20000|credit|2", "2024-06-15|REFUND|450|credit|2"};
    // An earlier month imported swapped, then a June whose balance agrees as written: the evidence
    // disagrees, so the user is asked and answers Swap.
    QTest::newRow("swap after a swapped month, the running balance agrees as written: asked")
        << june << QStringList() << QStringList{"csv|0|1|", "csv|0|1|Swap"}
        << QList<QByteArray>{lines({"Date,Description,Amount", "05/13/2024,KNOWN SHOP,25.00",
                                    "05/15/2024,PAY,-500.00"}),
                             heldAsWritten}
        << QStringLiteral("\"Swap Payment and Deposit\" is ticked, and the statement's own balance and the "
                          "earlier imports of \"Checking\" of this kind of statement disagree on whether its "
                          "payments and deposits are swapped:\n")
        << QString()
        << (QStringList{"2024-05-13|KNOWN SHOP|-2500|debit|2", "2024-05-15|PAY|50000|credit|2"}
            + heldSwapped);
    // Opening 1000.00 - 4.50 + 200.00 = 1195.50: the amounts as written.
    const QByteArray ofxHeld = ofxClosing(ofxLine("DEBIT", "20240603", "-4.50", "CAFE", "<FITID>S1")
                                              + ofxLine("DEP", "20240605", "200.00", "PAY", "<FITID>S2"),
                                          "1195.50");
    // Answered as written; the typed opening stays state 1.
    QTest::newRow("swap ticked, the closing balance agrees as written: asked")
        << june << opening << QStringList{"ofx|0|1|Book as Written"} << QList<QByteArray>{ofxHeld}
        << balanceAsWritten << QString()
        << QStringList{openingRow, "2024-06-03|CAFE|-450|debit|2", "2024-06-05|PAY|20000|credit|2"};
    // Closing 1204.50 = 1000.00 + 4.50 + 200.00, which only the swap gives, so nothing is asked.
    QTest::newRow("swap ticked, the closing balance agrees with the swap: swapped")
        << june << opening << QStringList{"ofx|0|1|"}
        << QList<QByteArray>{ofxClosing(ofxLine("DEBIT", "20240603", "-4.50", "REFUND", "<FITID>S1")
                                            + ofxLine("DEBIT", "20240605", "-200.00", "PAY", "<FITID>S2"),
                                        "1204.50")}
        << QString() << QStringLiteral("Swap Payment and Deposit")
        << QStringList{openingRow, "2024-06-03|REFUND|450|credit|2", "2024-06-05|PAY|20000|credit|2"};

    // A late short day-first file without earlier imports: asked, naming the dates both ways.
    const QString bothWays = QStringLiteral(
        "The dates of this statement read both ways round, and neither the statement nor the account's "
        "earlier imports tell which is meant. Read month first, as \"Use dd/mm/yyyy Date Format\" is "
        "unticked, they are 2024-04-03, 2024-05-03 and 2024-08-03; read day first, 2024-03-04, 2024-03-05 "
        "and 2024-03-08.\n\nRead this statement's dates month first (01/31/2024) or day first (31/01/2024)?");
    // The March lines read day first.
    const QStringList marchDayFirst{"2024-03-04|CAFE|-450|debit|2", "2024-03-05|BOOKS|-1200|debit|2",
                                    "2024-03-08|LUNCH|-700|debit|2"};
    // The same lines read month first.
    const QStringList marchMonthFirst{"2024-04-03|CAFE|-450|debit|2", "2024-05-03|BOOKS|-1200|debit|2",
                                      "2024-08-03|LUNCH|-700|debit|2"};
    // The CSV form of the March file.
    const QByteArray marchCsv = lines({"Date,Description,Amount", "04/03/2024,CAFE,-4.50",
                                       "05/03/2024,BOOKS,-12.00", "08/03/2024,LUNCH,-7.00"});
    // Asked, and answered day first.
    QTest::newRow("a late short day-first file: qif, read day first")
        << september << QStringList() << QStringList{"qif|0|0|Read Day First"} << QList<QByteArray>{march}
        << bothWays << QString() << marchDayFirst;
    // Asked, and answered month first.
    QTest::newRow("a late short day-first file: qif, read month first")
        << september << QStringList() << QStringList{"qif|0|0|Read Month First"} << QList<QByteArray>{march}
        << bothWays << QString() << marchMonthFirst;
    // Asked and cancelled: nothing booked.
    QTest::newRow("a late short day-first file: qif, cancelled")
        << september << QStringList() << QStringList{"qif|0|0|Cancel"} << QList<QByteArray>{march} << bothWays
        << QString() << QStringList();
    // After Read Day First, the next file's 02/04 books as April 2. A question would have met
    // Cancel and booked nothing, so the RENT row shows it was not asked.
    QTest::newRow("a late short day-first file: csv, read day first, the next file not asked")
        << september << QStringList() << QStringList{"csv|0|0|Read Day First", "csv|0|0|Cancel"}
        << QList<QByteArray>{marchCsv, lines({"Date,Description,Amount", "02/04/2024,RENT,-400.00"})}
        << QString() << QString() << (marchDayFirst + QStringList{"2024-04-02|RENT|-40000|debit|2"});
    // The CSV answered month first.
    QTest::newRow("a late short day-first file: csv, read month first")
        << september << QStringList() << QStringList{"csv|0|0|Read Month First"}
        << QList<QByteArray>{marchCsv} << bothWays << QString() << marchMonthFirst;
    // The CSV cancelled.
    QTest::newRow("a late short day-first file: csv, cancelled")
        << september << QStringList() << QStringList{"csv|0|0|Cancel"} << QList<QByteArray>{marchCsv}
        << bothWays << QString() << QStringList();
    // A line a day or two after today (a bank a zone ahead, a post-dated line) tells nothing of
    // the order of day and month: the account's earlier imports hold, or the user is asked.
    const QDate first(2024, 3, 1);
    // A February line readable only month first: the history for the cases below.
    const QByteArray februaryCsv = lines({"Date,Description,Amount", "02/20/2024,CAFE,-4.50"});
    const QByteArray tomorrowCsv =
        lines({"Date,Description,Amount", "03/01/2024,RENT,-400.00", "03/02/2024,BOOKS,-12.00"});
    const QByteArray tomorrowQif =
        "!Type:Bank\nD03/01/2024\nT-400.00\nPRENT\n^\nD03/02/2024\nT-12.00\nPBOOKS\n^\n";
    // With today March 1, month first gives 03/01 (today) and 03/02 (tomorrow); read day first,
    // the same text gives January 3 and February 3.
    const QStringList tomorrowRows{"2024-03-01|RENT|-40000|debit|2", "2024-03-02|BOOKS|-1200|debit|2"};
    // Part of the text shown when a line is refused as lying after today.
    const QString afterToday = QStringLiteral("would lie after today");
    // After a month-first import, a line dated tomorrow is read month first and never reported as
    // lying after today.
    QTest::newRow("a line dated tomorrow after month-first imports: csv")
        << first << QStringList() << QStringList{"csv|0|0|", "csv|0|0|"}
        << QList<QByteArray>{februaryCsv, tomorrowCsv} << QString() << afterToday
        << (QStringList{"2024-02-20|CAFE|-450|debit|2"} + tomorrowRows);
    // The same in QIF.
    QTest::newRow("a line dated tomorrow after month-first imports: qif")
        << first << QStringList() << QStringList{"qif|0|0|", "qif|0|0|"}
        << QList<QByteArray>{"!Type:Bank\nD02/20/2024\nT-4.50\nPCAFE\n^\n", tomorrowQif} << QString()
        << afterToday << (QStringList{"2024-02-20|CAFE|-450|debit|2"} + tomorrowRows);
    // With no history the order is asked; answered month first, tomorrow's line is booked.
    QTest::newRow("a line dated tomorrow without earlier imports: asked, month first")
        << first << QStringList() << QStringList{"csv|0|0|Read Month First"} << QList<QByteArray>{tomorrowCsv}
        << QStringLiteral("read both ways round") << afterToday << tomorrowRows;
    // The QIF form, asked and answered month first.
    QTest::newRow("a line dated tomorrow without earlier imports: qif, asked, month first")
        << first << QStringList() << QStringList{"qif|0|0|Read Month First"} << QList<QByteArray>{tomorrowQif}
        << QStringLiteral("read both ways round") << afterToday << tomorrowRows;
    // The wrong guess: a day-first file whose other reading lands tomorrow is asked about, and
    // the user reads it day first.
    QTest::newRow("a line dated tomorrow without earlier imports: asked, day first")
        << first << QStringList() << QStringList{"csv|0|0|Read Day First"} << QList<QByteArray>{tomorrowCsv}
        << QStringLiteral("read both ways round") << afterToday
        << QStringList{"2024-01-03|RENT|-40000|debit|2", "2024-02-03|BOOKS|-1200|debit|2"};
    // Months ahead are the statement's own word: refused whatever the earlier imports say.
    QTest::newRow("a line months after today after month-first imports is refused")
        << first << QStringList() << QStringList{"csv|0|0|", "csv|0|0|"}
        << QList<QByteArray>{februaryCsv, lines({"Date,Description,Amount", "03/01/2024,RENT,-400.00",
                                                 "09/02/2024,BOOKS,-12.00"})}
        << afterToday << QString() << QStringList{"2024-02-20|CAFE|-450|debit|2"};
    // Day 13 reads only day first. Unticked, the file is refused with a hint, and never asked
    // about.
    QTest::newRow("a late day-first file of a day past 12 is refused, not asked")
        << september << QStringList() << QStringList{"csv|0|0|"}
        << QList<QByteArray>{lines(
               {"Date,Description,Amount", "04/03/2024,CAFE,-4.50", "13/03/2024,BOOKS,-12.00"})}
        << QStringLiteral("Nothing was imported; import it again with \"Use dd/mm/yyyy Date Format\" ticked.")
        << QStringLiteral("Date Order of the Statement") << QStringList();
}

void TestStatementBooking::sameEvidenceInEveryReader()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, hand);
    QFETCH(QStringList, steps);
    QFETCH(QList<QByteArray>, statements);
    QFETCH(QString, told);
    QFETCH(QString, untold);
    QFETCH(QStringList, after);

    // Hand entries are given only where a typed opening backs a balance check.
    setUp(today, hand);
    QStringList shown;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        // "csv|0|0|" splits into four fields, the last empty, so at(3) always exists.
        const QStringList step = steps.at(i).split(QLatin1Char('|'));
        const bool dayFirst = step.at(1) == u"1";
        const bool swap = step.at(2) == u"1";
        // A fresh answerer each step, so shown ends up holding the last step's texts.
        Answerer answers{Answerer::Setup()};
        answers.askedDayFirst(dayFirst);
        answers.answerQuestionsWith(step.at(3));
        // Files named step0.csv, step1.ofx and so on, in the one directory.
        importStatement(write(QStringLiteral("step%1.%2").arg(i).arg(step.at(0)), statements.at(i)),
                        optionsFor(QStringLiteral("Checking"), dayFirst, swap));
        shown = answers.seen();
        // untold is checked after every step, told only after the last.
        if (!untold.isEmpty())
            QVERIFY2(!shown.join(QLatin1Char('|')).contains(untold),
                     qPrintable(shown.join(QLatin1Char('|'))));
    }
    if (!told.isEmpty())
        QVERIFY2(shown.join(QLatin1Char('|')).contains(told), qPrintable(shown.join(QLatin1Char('|'))));
    QCOMPARE(rows(window->document.manager), after);
    QCOMPARE(reopenedRows(), after);
}

void TestStatementBooking::askedAlikeUnderAnotherLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("german") << QStringLiteral("de_DE");
    QTest::newRow("french") << QStringLiteral("fr_FR");
    QTest::newRow("american") << QStringLiteral("en_US");
}

// The questions name dates and amounts as the statement lines are named, whatever the
// locale, and the answers book the same.
void TestStatementBooking::askedAlikeUnderAnotherLocale()
{
    QFETCH(QString, locale);
    // Puts the default locale back on every exit, including a failed check's early return.
    struct Restore
    {
        QLocale before;
        ~Restore() { QLocale::setDefault(before); }
    } restore;
    // Set before setUp(), so the window is built under it.
    QLocale::setDefault(QLocale(locale));
    setUp(QDate(2024, 9, 20), QStringList());
    // Returns everything the import showed, joined by "|", for substring checks.
    const auto ask = [this](const QString& name, const QByteArray& bytes, const QString& answer) {
        Answerer answers{Answerer::Setup()};
        answers.answerQuestionsWith(answer);
        importStatement(write(name, bytes), optionsFor(QStringLiteral("Checking")));
        return answers.seen().join(QLatin1Char('|'));
    };
    // Days 4 and 5 with today September 20: both readings lie in the past, so the order is asked.
    const QString dates = ask(QStringLiteral("march.qif"),
                              "!Type:Bank\nD04/03/2024\nT-4.50\nPCAFE\n^\nD05/03/2024\nT-12.00\nPBOOKS\n^\n",
                              QStringLiteral("Read Day First"));
    // The question's dates are ISO whatever the locale.
    QVERIFY2(
        dates.contains(QStringLiteral("Read month first, as \"Use dd/mm/yyyy Date Format\" is unticked, they "
                                      "are 2024-04-03 and 2024-05-03; read day first, 2024-03-04 and "
                                      "2024-03-05.")),
        qPrintable(dates));
    // 1752.09 is above a thousand, so a locale's group separator would show if applied; the
    // question must name it as the file writes it.
    const QString signs = ask(QStringLiteral("june.csv"),
                              lines({"Date,Description,Amount,Type", "06/13/2024,GROCER,12.00,Purchase",
                                     "06/14/2024,PAYMENT THANK YOU,1752.09,Payment"}),
                              QStringLiteral("Book as Written"));
    QVERIFY2(signs.contains(QStringLiteral("line 3 (2024-06-14, \"PAYMENT THANK YOU\", 1752.09).")),
             qPrintable(signs));
    // The answers book the same under each locale: March read day first, the payment as written.
    QCOMPARE(
        rows(window->document.manager),
        (QStringList{"2024-03-04|CAFE|-450|debit|2", "2024-03-05|BOOKS|-1200|debit|2",
                     "2024-06-13|GROCER|-1200|debit|2", "2024-06-14|PAYMENT THANK YOU|175209|credit|2"}));
}

void TestStatementBooking::cardStatements_data()
{
    QTest::addColumn<qint32>("type"); // of the account
    // The button pressed when asked, per statement; empty: nothing is to be asked.
    QTest::addColumn<QStringList>("answers");
    // Imported in turn into the one account.
    QTest::addColumn<QList<QByteArray>>("statements");
    QTest::addColumn<QString>("told"); // shown by the first import; empty: nothing looked for
    QTest::addColumn<QStringList>("after");

    // A card's unsigned type column of Sale, Return and Payment.
    const QByteArray sales = lines({"Trans Date,Description,Type,Amount", "06/03/2024,AMAZON,Sale,23.99",
                                    "06/05/2024,AMAZON,Return,10.00", "06/07/2024,GROCER,Sale,40.00",
                                    "06/10/2024,PAYMENT THANK YOU,Payment,100.00"});
    // Sales go out; the return and the payment come in.
    const QStringList salesRows{"2024-06-03|AMAZON|-2399|debit|2", "2024-06-05|AMAZON|1000|credit|2",
                                "2024-06-07|GROCER|-4000|debit|2",
                                "2024-06-10|PAYMENT THANK YOU|10000|credit|2"};
    // On a card account the kinds decide and nothing is asked; the answers list holds one empty
    // answer per statement.
    QTest::newRow("sales, a return and a payment, unsigned, on a card's account")
        << qint32(CreditCard) << QStringList{QString()} << QList<QByteArray>{sales} << QString() << salesRows;
    // On a checking account the positive Payment is asked about, and answered as written.
    QTest::newRow("sales, a return and a payment, unsigned, on a checking account: the payment asked")
        << qint32(Checking) << QStringList{QStringLiteral("Book as Written")} << QList<QByteArray>{sales}
        << QStringLiteral("line 5 (2024-06-10, \"PAYMENT THANK YOU\", 100.00)") << salesRows;
    // Signed sales book the same rows as unsigned ones on a card account.
    QTest::newRow("the signed version alike")
        << qint32(CreditCard) << QStringList{QString()}
        << QList<QByteArray>{lines({"Trans Date,Description,Type,Amount", "06/03/2024,AMAZON,Sale,-23.99",
                                    "06/05/2024,AMAZON,Return,10.00", "06/07/2024,GROCER,Sale,-40.00",
                                    "06/10/2024,PAYMENT THANK YOU,Payment,100.00"})}
        << QString() << salesRows;

    // A card's balance owed rises with every purchase: the account's kind reads it. A month
    // without the balance before its first line asks for that line once; the answer is kept
    // for the next month's first line, which nothing tells either.
    const QByteArray owed = lines({"Date,Description,Amount,Balance", "05/13/2024,PREVIOUS BALANCE,,500.00",
                                   "05/13/2024,AMAZON,23.99,523.99", "05/15/2024,GROCER,40.00,563.99"});
    // Carries on from the owed balance: 563.99 + 4.00 = 567.99. With no balance line before it,
    // only FUEL's rise from 567.99 to 597.99 says anything.
    const QByteArray june = lines(
        {"Date,Description,Amount,Balance", "06/13/2024,CAFE,4.00,567.99", "06/14/2024,FUEL,30.00,597.99"});
    // Its lines are dated in June after the June file's; the third answer is empty, so no sign
    // question may appear.
    const QByteArray july = lines(
        {"Date,Description,Amount,Balance", "06/20/2024,BOOKS,12.00,609.99", "06/21/2024,LUNCH,8.00,617.99"});
    // Part of the sign question expected for the June file's first line.
    const QString juneQuestion = QStringLiteral(
        "nor the account's earlier imports tell whether the money of these lines was paid out or paid in: "
        "line 2 (2024-06-13, \"CAFE\", 4.00).");
    // The owed file's purchases, booked out.
    const QStringList owedRows{"2024-05-13|AMAZON|-2399|debit|2", "2024-05-15|GROCER|-4000|debit|2"};
    // Rows of the card statement with a payment: charges out, the payment in.
    const QStringList owedByCardRows{"2024-03-04|CORNER DELI|-1250|debit|2",
                                     "2024-03-05|GAS STATION|-3410|debit|2",
                                     "2024-03-08|PAYMENT THANK YOU|10000|credit|2"};
    // Three statements: the owed file's balance tells everything; june asks once, about CAFE; july
    // asks nothing.
    QTest::newRow("a card's balance owed rising with every purchase: read by the account's kind")
        << qint32(CreditCard) << QStringList{QString(), QStringLiteral("Book as Paid Out"), QString()}
        << QList<QByteArray>{owed, june, july} << QString()
        << (owedRows
            + QStringList{"2024-06-13|CAFE|-400|debit|2", "2024-06-14|FUEL|-3000|debit|2",
                          "2024-06-20|BOOKS|-1200|debit|2", "2024-06-21|LUNCH|-800|debit|2"});
    // Newest first: 100.00 to 112.50 to 146.60 are charges, and 146.60 to 46.60 is the payment.
    QTest::newRow("a card's balance owed, newest first, on a card's account")
        << qint32(CreditCard) << QStringList{QString()}
        << QList<QByteArray>{lines(
               {"Posted Date,Payee,Amount,Running Bal.", "03/08/2024,PAYMENT THANK YOU,100.00,46.60",
                "03/05/2024,GAS STATION,34.10,146.60", "03/04/2024,CORNER DELI,12.50,112.50",
                "03/01/2024,BALANCE BROUGHT FORWARD,,100.00"})}
        << QString() << owedByCardRows;
    // Answered as written, CAFE books +400, while FUEL, told by its balance, stays -3000.
    QTest::newRow("a card's month without the balance before its first line: asked")
        << qint32(CreditCard) << QStringList{QStringLiteral("Book as Written")} << QList<QByteArray>{june}
        << juneQuestion << QStringList{"2024-06-13|CAFE|400|credit|2", "2024-06-14|FUEL|-3000|debit|2"};
    // Cancelled: nothing booked.
    QTest::newRow("a card's month without the balance before its first line: cancelled")
        << qint32(CreditCard) << QStringList{QStringLiteral("Cancel")} << QList<QByteArray>{june}
        << juneQuestion << QStringList();
    // The wrong guess: a card kept as a checking account has its balance read as money held.
    QTest::newRow("a card's balance owed in a checking account: read as held")
        << qint32(Checking) << QStringList{QString()} << QList<QByteArray>{owed} << QString()
        << QStringList{"2024-05-13|AMAZON|2399|credit|2", "2024-05-15|GROCER|4000|credit|2"};
    // A card that writes its balance below zero, as money held, falls with each charge.
    QTest::newRow("a card's balance written below zero")
        << qint32(CreditCard) << QStringList{QString()}
        << QList<QByteArray>{lines({"Date,Description,Amount,Balance", "05/13/2024,PREVIOUS BALANCE,,-500.00",
                                    "05/13/2024,AMAZON,23.99,-523.99", "05/20/2024,PAYMENT,500.00,-23.99"})}
        << QString() << QStringList{"2024-05-13|AMAZON|-2399|debit|2", "2024-05-20|PAYMENT|50000|credit|2"};

    // A zone written in numbers after the time, as some banks' exports write it.
    QTest::newRow("dates with a numeric zone after the time")
        << qint32(Checking) << QStringList{QString()}
        << QList<QByteArray>{lines({"Date,Description,Amount", "2024-03-01 14:22:11 +0100,CAFE,-4.50",
                                    "2024-03-02 08:05 -0500,BOOKS,-12.00",
                                    "2024-03-03 23:59:59 +05:30,LUNCH,-7.00",
                                    "2024-03-04 10:00:00 +01,FUEL,-30.00"})}
        << QString()
        << QStringList{"2024-03-01|CAFE|-450|debit|2", "2024-03-02|BOOKS|-1200|debit|2",
                       "2024-03-03|LUNCH|-700|debit|2", "2024-03-04|FUEL|-3000|debit|2"};
    // Whole amounts with a thousands separator, in files whose other amounts show the decimal
    // point.
    const QStringList thousandsRows{"2024-03-01|RENT|-123400|debit|2", "2024-03-02|PAY|250000|credit|2",
                                    "2024-03-03|CAFE|-450|debit|2"};
    // Quoted "-1,234" without decimals reads as -1234.00, i.e. -123400, beside amounts that show
    // the point.
    QTest::newRow("whole amounts with a thousands separator beside decimals")
        << qint32(Checking) << QStringList{QString()}
        << QList<QByteArray>{lines({"Date,Description,Amount", "03/01/2024,RENT,\"-1,234\"",
                                    "03/02/2024,PAY,\"2,500\"", "03/03/2024,CAFE,-4.50"})}
        << QString() << thousandsRows;
    // Unsigned beside a balance: 2,000.00 to 766.00 makes RENT money out, 766.00 to 3,266.00 makes
    // PAY money in.
    QTest::newRow("whole amounts with a thousands separator, unsigned beside a balance")
        << qint32(Checking) << QStringList{QString()}
        << QList<QByteArray>{lines(
               {"Date,Description,Amount,Balance", "02/29/2024,OPENING BALANCE,,\"2,000.00\"",
                "03/01/2024,RENT,\"1,234\",766.00", "03/02/2024,PAY,\"2,500\",\"3,266.00\"",
                "03/03/2024,CAFE,4.50,\"3,261.50\""})}
        << QString() << thousandsRows;
    // Separate debit and credit columns with thousands in both.
    QTest::newRow("whole amounts with a thousands separator in columns of money out and in")
        << qint32(Checking) << QStringList{QString()}
        << QList<QByteArray>{lines({"Date,Description,Debit,Credit", "03/01/2024,RENT,\"1,234\",",
                                    "03/02/2024,PAY,,\"2,500\"", "03/03/2024,CAFE,4.50,"})}
        << QString() << thousandsRows;
    // A savings account's downloads of deposits alone, each repeating a line of the last:
    // the rising balance books them paid in, and nothing is asked.
    const QByteArray transfer = "01/26/2024,ONLINE TRANSFER FROM CHK,300.00,5300.00";
    // Each download repeats the previous one's transfer line. All three answers are empty, so no
    // import may ask, and the repeat of 01/26 books once.
    QTest::newRow("savings: downloads of deposits alone with their balance")
        << qint32(Savings) << QStringList{QString(), QString(), QString()}
        << QList<QByteArray>{lines({"Date,Description,Amount,Balance", transfer}),
                             lines({"Date,Description,Amount,Balance", transfer,
                                    "01/31/2024,INTEREST PAID,1.11,5301.11"}),
                             lines({"Date,Description,Amount,Balance",
                                    "02/26/2024,ONLINE TRANSFER FROM CHK,300.00,5601.11",
                                    "02/29/2024,INTEREST PAID,1.22,5602.33"})}
        << QString()
        << QStringList{
               "2024-01-26|ONLINE TRANSFER FROM CHK|30000|credit|2", "2024-01-31|INTEREST PAID|111|credit|2",
               "2024-02-26|ONLINE TRANSFER FROM CHK|30000|credit|2", "2024-02-29|INTEREST PAID|122|credit|2"};
    // An answer kept for lines nothing told is not used where the balance tells.
    QTest::newRow("checking: a kept answer, then a month its balance tells")
        << qint32(Checking) << QStringList{QStringLiteral("Book as Paid Out"), QString()}
        << QList<QByteArray>{lines({"Date,Description,Amount,Balance", "03/13/2024,OPENING BALANCE,,1000.00",
                                    "03/14/2024,SHOP,20.00,980.00", "03/17/2024,RENT,400.00,1075.00"}),
                             lines({"Date,Description,Amount,Balance", "04/12/2024,SALARY,2000.00,3075.00",
                                    "04/15/2024,REFUND,12.00,3087.00"})}
        << QString()
        << QStringList{"2024-03-14|SHOP|-2000|debit|2", "2024-03-17|RENT|-40000|debit|2",
                       "2024-04-12|SALARY|200000|credit|2", "2024-04-15|REFUND|1200|credit|2"};

    // Files without a header whose second column of numbers is the running balance.
    QTest::newRow("no header: date, amount, payee, balance")
        << qint32(Checking) << QStringList{QString()}
        << QList<QByteArray>{lines({"03/01/2024,-12.50,CORNER DELI,+1487.50",
                                    "03/02/2024,+2000.00,SALARY,+3487.50",
                                    "03/04/2024,\"-1,234\",RENT,\"+2,253.50\""})}
        << QString()
        << QStringList{"2024-03-01|CORNER DELI|-1250|debit|2", "2024-03-02|SALARY|200000|credit|2",
                       "2024-03-04|RENT|-123400|debit|2"};
    // No header, two columns of money out and in, then the balance: DELI out, SALARY and the tax
    // refund in.
    QTest::newRow("no header: date, payee, money out, money in, balance")
        << qint32(Checking) << QStringList{QString()}
        << QList<QByteArray>{lines({"03/01/2024,CORNER DELI,12.50,,1487.50",
                                    "03/02/2024,SALARY,,2000.00,3487.50",
                                    "03/04/2024,TAX REFUND,,\"2,500\",5987.50"})}
        << QString()
        << QStringList{"2024-03-01|CORNER DELI|-1250|debit|2", "2024-03-02|SALARY|200000|credit|2",
                       "2024-03-04|TAX REFUND|250000|credit|2"};
    // The same shape on a card: charges go out against the rising balance owed, and the payment
    // comes in.
    QTest::newRow("no header: a card's charges and payment beside its balance owed")
        << qint32(CreditCard) << QStringList{QString()}
        << QList<QByteArray>{lines({"03/04/2024,CORNER DELI,12.50,,112.50",
                                    "03/05/2024,GAS STATION,34.10,,146.60",
                                    "03/08/2024,PAYMENT THANK YOU,,100.00,46.60"})}
        << QString() << owedByCardRows;

    // A dated total row is left out without a word, as an undated one is.
    QTest::newRow("a dated total row")
        << qint32(CreditCard) << QStringList{QString()}
        << QList<QByteArray>{lines({"Date,Description,Amount", "06/03/2024,STARBUCKS,-4.50",
                                    "06/05/2024,AMAZON,-23.99", "06/09/2024,SHELL,-40.00",
                                    "06/30/2024,TOTAL,-68.49"})}
        << QString()
        << QStringList{"2024-06-03|STARBUCKS|-450|debit|2", "2024-06-05|AMAZON|-2399|debit|2",
                       "2024-06-09|SHELL|-4000|debit|2"};

    // Dates as spreadsheets and banks write them.
    QTest::newRow("dates as spreadsheets and banks write them")
        << qint32(Checking) << QStringList{QString()}
        << QList<QByteArray>{lines({"Date,Description,Amount", "3/1/2024 12:00:00 AM,CAFE,-4.50",
                                    "03/02/2024 2:22 PM,BOOKS,-12.00", "2024-03-03 14:22:11 EST,LUNCH,-7.00",
                                    "04-Mar-24,FUEL,-30.00", "'3/5/2024,SHOP,'-12.50",
                                    "\"Mar 6, 2024\",PAY,100.00"})}
        << QString() << QStringList{"2024-03-01|CAFE|-450|debit|2",  "2024-03-02|BOOKS|-1200|debit|2",
                                    "2024-03-03|LUNCH|-700|debit|2", "2024-03-04|FUEL|-3000|debit|2",
                                    "2024-03-05|SHOP|-1250|debit|2", "2024-03-06|PAY|10000|credit|2"};
}

// A card's statements as banks export them: a type column of sales, returns and payments,
// a balance of what is owed, a totals row, and the dates of spreadsheets.
void TestStatementBooking::cardStatements()
{
    QFETCH(qint32, type);
    QFETCH(QStringList, answers);
    QFETCH(QList<QByteArray>, statements);
    QFETCH(QString, told);
    QFETCH(QStringList, after);

    // Today is June 30. The type comes from the row, while the name stays Checking for
    // optionsFor().
    setUp(QDate(2024, 6, 30), QStringList(), type);
    for (qsizetype i = 0; i < statements.size(); ++i) {
        Answerer answerer{Answerer::Setup()};
        answerer.answerQuestionsWith(answers.at(i));
        importStatement(write(QStringLiteral("card%1.csv").arg(i), statements.at(i)),
                        optionsFor(QStringLiteral("Checking")));
        const QString shown = answerer.seen().join(QLatin1Char('|'));
        // told is checked only against the first import.
        if (i == 0 && !told.isEmpty())
            QVERIFY2(shown.contains(told), qPrintable(shown));
        // Nothing is asked where nothing was to be.
        if (answers.at(i).isEmpty())
            QVERIFY2(!shown.contains(QStringLiteral("Signs of the Statement")), qPrintable(shown));
        // No import of the sequence may be refused.
        QVERIFY2(!shown.contains(QStringLiteral("Problem Importing File")), qPrintable(shown));
    }
    QCOMPARE(rows(window->document.manager), after);
    QCOMPARE(reopenedRows(), after);
}

// The signs of a statement whose amounts carry none, by the evidence its account gives: its
// kind reads the running balance (a balance held rises with money paid in, a card's balance
// owed with a charge), and only a statement that tells nothing asks, its default the answer
// that books the file's lines as they are written, a card's charges paid out. Each row one
// import into an account of the kind, its question answered with Return or a button.
void TestStatementBooking::signsByAccountKind_data()
{
    QTest::addColumn<qint32>("type");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QByteArray>("statement");
    QTest::addColumn<QString>("answer");
    // The expected default button text of the sign question.
    QTest::addColumn<QString>("asked"); // the default button of the question; empty: not asked
    QTest::addColumn<QStringList>("after");

    // Today for the January 2025 deposits.
    const QDate february(2025, 2, 5);
    // Today for the March 2024 files.
    const QDate april(2024, 4, 2);
    // Deposits with a rising balance: +300.00 to 5300.00, then +1.11 to 5301.11.
    const QByteArray deposits =
        lines({"Date,Description,Amount,Balance", "01/26/2025,ONLINE TRANSFER FROM CHK,300.00,5300.00",
               "01/31/2025,INTEREST PAID,1.11,5301.11"});
    // The same deposits without a balance column.
    const QByteArray depositsUnbalanced =
        lines({"Date,Description,Amount", "01/26/2025,ONLINE TRANSFER FROM CHK,300.00",
               "01/31/2025,INTEREST PAID,1.11"});
    // A card's owed balance: 100.00 to 112.50 to 146.60 are charges, 146.60 to 46.60 the payment.
    const QByteArray owed =
        lines({"Date,Description,Amount,Balance", "03/01/2024,BALANCE BROUGHT FORWARD,,100.00",
               "03/04/2024,CORNER DELI,12.50,112.50", "03/05/2024,GAS STATION,34.10,146.60",
               "03/08/2024,PAYMENT THANK YOU,100.00,46.60"});
    // A bank account's month whose balance misses the rent's move: that line is asked.
    const QByteArray missed = lines({"Date,Description,Amount,Balance", "03/13/2024,OPENING BALANCE,,1000.00",
                                     "03/14/2024,SHOP,20.00,980.00", "03/15/2024,SALARY,500.00,1480.00",
                                     "03/17/2024,RENT,400.00,1075.00", "03/18/2024,CAFE,4.50,1070.50"});
    // The deposits as money in.
    const QStringList paidIn{"2025-01-26|ONLINE TRANSFER FROM CHK|30000|credit|2",
                             "2025-01-31|INTEREST PAID|111|credit|2"};
    // The deposits as money out.
    const QStringList paidOut{"2025-01-26|ONLINE TRANSFER FROM CHK|-30000|debit|2",
                              "2025-01-31|INTEREST PAID|-111|debit|2"};
    // The owed file read as a card's: charges out, the payment in.
    const QStringList owedByCard{"2024-03-04|CORNER DELI|-1250|debit|2",
                                 "2024-03-05|GAS STATION|-3410|debit|2",
                                 "2024-03-08|PAYMENT THANK YOU|10000|credit|2"};
    // The owed file read as a bank account's: every sign flipped.
    const QStringList heldByBank{"2024-03-04|CORNER DELI|1250|credit|2",
                                 "2024-03-05|GAS STATION|3410|credit|2",
                                 "2024-03-08|PAYMENT THANK YOU|-10000|debit|2"};
    // A bank account's month: the balance signs every line but RENT, whose sign comes from the
    // answer.
    const auto bankMonth = [](qint64 rent) {
        return QStringList{
            "2024-03-14|SHOP|-2000|debit|2", "2024-03-15|SALARY|50000|credit|2",
            QStringLiteral("2024-03-17|RENT|%1|%2|2").arg(rent).arg(rent < 0 ? "debit" : "credit"),
            "2024-03-18|CAFE|-450|debit|2"};
    };
    // The same month on a card: its balance read as owed, what lowers it was paid in.
    const auto cardMonth = [](qint64 rent) {
        // Every sign the balance tells is the opposite of bankMonth's, since a card's balance is
        // read as owed.
        return QStringList{
            "2024-03-14|SHOP|2000|credit|2", "2024-03-15|SALARY|-50000|debit|2",
            QStringLiteral("2024-03-17|RENT|%1|%2|2").arg(rent).arg(rent < 0 ? "debit" : "credit"),
            "2024-03-18|CAFE|450|credit|2"};
    };
    const QString written = QStringLiteral("Book as Written");
    const QString out = QStringLiteral("Book as Paid Out");

    // Each kind with the name used in the row labels.
    const struct
    {
        qint32 type;
        const char* name;
    } kinds[] = {{Savings, "savings"}, {Checking, "checking"}, {CreditCard, "card"}};
    // Three kinds times three answers times four statements: thirty-six rows.
    for (const auto& kind : kinds) {
        const bool card = kind.type == CreditCard;
        // Return takes the question's default; the other two press their buttons.
        for (const QString& answer : {QStringLiteral("Return"), out, written}) {
            // The row name joins kind, statement and answer, and the kind is streamed as the first
            // column.
            const auto row = [&](const char* statement) -> QTestData& {
                return QTest::addRow("%s, %s, %s", kind.name, statement, qPrintable(answer)) << kind.type;
            };
            // A balance held rises with money paid in; a card's owed with a charge, but its
            // first line, with no balance before it, is told by nothing and asked.
            const QStringList firstAsWritten{paidIn.at(0), paidOut.at(1)};
            // A card asks with Book as Paid Out as the default; Return and Paid Out book both out,
            // and Book as Written books the first in.
            row("deposits with a rising balance")
                << february << deposits << answer << (card ? out : QString())
                << (!card               ? paidIn
                    : answer == written ? firstAsWritten
                                        : paidOut);
            // Nothing tells: a bank account's lines are booked as written; a card's are asked.
            const QStringList asAnswered = answer == written ? paidIn : paidOut;
            // Without a balance a bank account books as written with no question; a card asks, and
            // its default is Paid Out.
            row("deposits without a balance") << february << depositsUnbalanced << answer
                                              << (card ? out : QString()) << (card ? asAnswered : paidIn);
            // A card statement in a bank account is read by the account's kind: its charges
            // as money paid in, the wrong guess that the account's type mends.
            row("the owed card file")
                << april << owed << answer << QString() << (card ? owedByCard : heldByBank);
            // RENT is +400.00 when answered as written, or by Return on a bank account, whose
            // default is Book as Written; otherwise -400.00.
            const qint64 rent = answer == written || (answer == u"Return" && !card) ? 40000 : -40000;
            // The balance misses RENT on both kinds, so it is always asked; the default differs by
            // kind.
            row("a line the balance misses") << april << missed << answer << (card ? out : written)
                                             << (card ? cardMonth(rent) : bankMonth(rent));
        }
    }
}

void TestStatementBooking::signsByAccountKind()
{
    QFETCH(qint32, type);
    QFETCH(QDate, today);
    QFETCH(QByteArray, statement);
    QFETCH(QString, answer);
    QFETCH(QString, asked);
    QFETCH(QStringList, after);

    // One import into an account of the row's type, named Checking.
    setUp(today, QStringList(), type);
    Answerer answerer{Answerer::Setup()};
    answerer.answerQuestionsWith(answer);
    importStatement(write(QStringLiteral("statement.csv"), statement),
                    optionsFor(QStringLiteral("Checking")));
    const QString shown = answerer.seen().join(QLatin1Char('|'));
    // The sign question must appear exactly when the row names a default.
    QVERIFY2(shown.contains(QStringLiteral("Signs of the Statement")) == !asked.isEmpty(), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("Problem Importing File")), qPrintable(shown));
    // defaults() must hold just the question's default button text.
    if (!asked.isEmpty())
        QCOMPARE(answerer.defaults(), QStringList{asked});
    QCOMPARE(rows(window->document.manager), after);
    QCOMPARE(reopenedRows(), after);
}

// Every record an import booked deleted (to redo it with other options, or to start the
// account again), then the statement imported again: the user is asked whether to book its
// lines again, and whatever the answer nothing is left out without a word. Also with the
// budget saved and opened between, and for a statement first read in the wrong order of day
// and month, deleted, and imported again the right way round.
void TestStatementBooking::takenBackAndImportedAgain_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("statement");
    QTest::addColumn<bool>("firstDayFirst");
    QTest::addColumn<bool>("againDayFirst");
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("told"); // shown by the second import
    QTest::addColumn<QStringList>("after");

    // Two lines, readable only one way.
    const QByteArray csv =
        lines({"Date,Description,Amount", "02/01/2024,PAYROLL,1500.00", "02/10/2024,GROCER,-40.00"});
    const QByteArray ofxFile = ofx(ofxLine("CREDIT", "20240201", "1500.00", "PAYROLL", "<FITID>P1")
                                   + ofxLine("DEBIT", "20240210", "-40.00", "GROCER", "<FITID>G1"));
    const QByteArray qif =
        "!Type:Bank\nD02/01/2024\nT1500.00\nPPAYROLL\n^\nD02/10/2024\nT-40.00\nPGROCER\n^\n";
    // Both lines as booked.
    const QStringList booked{"2024-02-01|PAYROLL|150000|credit|2", "2024-02-10|GROCER|-4000|debit|2"};
    // The book-again question's text; its amounts show a group separator, e.g. 1,500.00.
    const QString asked = QStringLiteral(
        "Earlier imports booked 2 lines of this statement into \"Checking\", and none of what they booked is "
        "there any more:\n2024-02-01 for \"PAYROLL\" (1,500.00)\n2024-02-10 for \"GROCER\" (-40.00)");
    // The notice shown when the user answers Leave Out.
    const QString leftOut = QStringLiteral(
        "2 lines of the statement were not booked: earlier imports booked them into \"Checking\", and their "
        "transactions are no longer there: 2024-02-01 for \"PAYROLL\" (1,500.00) and 2024-02-10 for "
        "\"GROCER\" (-40.00).");

    // Book Again restores both lines.
    QTest::newRow("csv, booked again")
        << "csv" << csv << false << false << false << "Book Again" << asked << booked;
    // Leave Out books nothing and names both lines.
    QTest::newRow("csv, left out") << "csv" << csv << false << false << false << "Leave Out" << leftOut
                                   << QStringList();
    // Saved and loaded between the deletion and the new import, so the memory of what was booked
    // must survive the file.
    QTest::newRow("csv, after reopening")
        << "csv" << csv << false << false << true << "Book Again" << asked << booked;
    // The OFX form, booked again.
    QTest::newRow("ofx, booked again")
        << "ofx" << ofxFile << false << false << false << "Book Again" << asked << booked;
    // The OFX form after reopening, left out.
    QTest::newRow("ofx, after reopening, left out")
        << "ofx" << ofxFile << false << false << true << "Leave Out" << leftOut << QStringList();
    // The QIF form, booked again.
    QTest::newRow("qif, booked again")
        << "qif" << qif << false << false << false << "Book Again" << asked << booked;
    // The QIF form after reopening.
    QTest::newRow("qif, after reopening")
        << "qif" << qif << false << false << true << "Book Again" << asked << booked;

    // A UK statement of 1 to 12 March read month first, deleted, and imported day first: the
    // rent of 3 March, whose day equals its month, was booked by the first import.
    QByteArray uk = "Date,Description,Amount\n";
    // Days 1 to 12 of March, skipping the 11th; no day passes 12, so every line reads both ways.
    for (int day = 1; day <= 12; ++day) {
        if (day == 11)
            continue;
        // Day 3 is RENT at -1400.00; every other day is "SHOP d" at -d.00, e.g. day 7 gives -7.00.
        uk += QStringLiteral("%1/03/2024,%2,%3\n")
                  .arg(day, 2, 10, QLatin1Char('0'))
                  .arg(day == 3 ? QStringLiteral("RENT") : QStringLiteral("SHOP %1").arg(day))
                  .arg(day == 3 ? QStringLiteral("-1400.00") : QStringLiteral("-%1.00").arg(day))
                  .toLatin1();
    }
    QStringList ukDays;
    for (int day = 1; day <= 12; ++day) {
        if (day == 11)
            continue;
        // -d.00 in hundredths is d times 100, e.g. day 7 gives -700.
        ukDays << (day == 3 ? QStringLiteral("2024-03-03|RENT|-140000|debit|2")
                            : QStringLiteral("2024-03-%1|SHOP %2|-%3|debit|2")
                                  .arg(day, 2, 10, QLatin1Char('0'))
                                  .arg(day)
                                  .arg(day * 100));
    }
    // Sorted to match rows().
    ukDays.sort();
    QStringList ukWithoutRent = ukDays;
    ukWithoutRent.removeAll(QStringLiteral("2024-03-03|RENT|-140000|debit|2"));
    const QString rentAsked = QStringLiteral(
        "Earlier imports booked 1 line of this statement into \"Checking\", and none of what they booked is "
        "there any more:\n2024-03-03 for \"RENT\" (-1,400.00)");
    // Only 03/03 reads the same both ways; 07/03, for instance, is July 3 month first but March 7
    // day first, another line. So only the rent is asked about as booked before.
    QTest::newRow("wrong date order redone, booked again")
        << "csv" << uk << false << true << false << "Book Again" << rentAsked << ukDays;
    // Left out after reopening: the rent stays out and the other ten days book.
    QTest::newRow("wrong date order redone, left out")
        << "csv" << uk << false << true << true << "Leave Out"
        << QStringLiteral("1 line of the statement was not booked: an earlier import booked it into "
                          "\"Checking\", and its transaction is no longer there: 2024-03-03 for \"RENT\" "
                          "(-1,400.00).")
        << ukWithoutRent;
}

void TestStatementBooking::takenBackAndImportedAgain()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, statement);
    QFETCH(bool, firstDayFirst);
    QFETCH(bool, againDayFirst);
    QFETCH(bool, reopen);
    QFETCH(QString, answer);
    QFETCH(QString, told);
    QFETCH(QStringList, after);

    // Today, January 20, 2025, lies after every reading of the statements.
    setUp(QDate(2025, 1, 20), QStringList());
    const QString path = write("statement." + suffix, statement);
    import(path, firstDayFirst);
    QVERIFY(!rows(window->document.manager).isEmpty());
    XManager& manager = window->document.manager;
    // Deletes every record of the account, taking the import back.
    for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
        if (!manager.data(xid).isFree() && manager.data(xid).account == account)
            manager.deleteItem(manager.item(xid));
    }
    QVERIFY(rows(manager).isEmpty());
    if (reopen)
        saveAndReopen();
    // The second import, in the row's date order, with the row's answer given first.
    const QStringList shown = import(path, againDayFirst, answer);
    QVERIFY2(shown.join(" / ").contains(told), qPrintable(shown.join(" / ")));
    QCOMPARE(rows(window->document.manager), after);
    QCOMPARE(reopenedRows(), after);
}

// The question's default, taken by Return, is the answer that changes the budget least: the
// lines stay out (and are named), and the statement can be imported again and answered
// otherwise. Where the user had deleted repeats of entries typed first, that is right;
// where they took an import back, they answer Book Again.
void TestStatementBooking::bookAgainQuestionLeavesOutOnReturn()
{
    QString defaultButton;
    QString title;
    // The handler given to whenModal records the box's title and default button, then presses
    // Return.
    testsupport::whenModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        // A box without a default button gives an empty text.
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QTest::keyClick(box, Qt::Key_Return);
    });
    // Questions with no parent widget.
    const ImportQuestions ask = importQuestionsOver(nullptr);
    // Asks about one line of Checking; Return alone must give LeaveOut.
    const BookAgainAnswer answer = ask.bookAgain(BookAgainQuestion{
        QStringLiteral("Checking"), {QStringLiteral("2024-02-10 for \"GROCER\" (-40.00)")}});
    QCOMPARE(title, QStringLiteral("Booked Before"));
    QCOMPARE(defaultButton, QStringLiteral("Leave Out"));
    QVERIFY(answer == BookAgainAnswer::LeaveOut);
}

// A budget saved by an earlier version keeps the lines it booked with their payees' texts
// and signed amounts: they are still known, and written anew in the present form.
void TestStatementBooking::memoryOfAnEarlierVersionRead()
{
    setUp(QDate(2024, 3, 20), QStringList());
    VelmoraSettings& settings = window->document.settings;
    // A file-scope key per account and month, in the form this test takes as the earlier
    // version's.
    const QString oldKey = QStringLiteral("XImport.Booked.%1.2024-02").arg(account);
    settings.setValue(SettingsScope::File, oldKey, QStringLiteral("10|-2399|1|0|AMAZON"));
    const QString path =
        write("next.csv",
              lines({"Date,Description,Amount", "02/10/2024,AMAZON,-23.99", "02/20/2024,RENT,-500.00"}));
    // Answered Leave Out, so the remembered line is not booked and is named; only RENT books.
    const QStringList shown = import(path, false, QStringLiteral("Leave Out"));
    QVERIFY2(shown.join(" / ").contains(QLatin1String(
                 "an earlier import booked it into \"Checking\", and its transaction is no longer there: "
                 "2024-02-10 for \"AMAZON\" (-23.99)")),
             qPrintable(shown.join(" / ")));
    QCOMPARE(rows(window->document.manager), QStringList{"2024-02-20|RENT|-50000|debit|2"});
    // The old key is gone after the import.
    QCOMPARE(settings.value(SettingsScope::File, oldKey, QString()).toString(), QString());
    // And a key of the present form for the same account and month has been written.
    QVERIFY(
        !settings
             .value(SettingsScope::File, QStringLiteral("XImport.Lines.%1.2024-02").arg(account), QString())
             .toString()
             .isEmpty());
}

// Where a bank gives the same line a new id on every download, a new id is taken for a new
// line and the line is booked again: the box names it beside the transaction of the line
// alike, for the user to delete.
void TestStatementBooking::newBankIdsOnEveryDownloadAreNamed()
{
    // Month first, today March 20.
    setUp(QDate(2024, 3, 20), QStringList());
    import(write("first.ofx", ofx(ofxLine("DEBIT", "20240208", "-3.50", "BLUE BOTTLE COFFEE", "<FITID>X1"))),
           false);
    // Y7 is a new bank id for the same day, amount and payee as X1's line: booked again and named
    // beside it. Y8 is simply new.
    const QStringList shown =
        import(write("next.ofx", ofx(ofxLine("DEBIT", "20240208", "-3.50", "BLUE BOTTLE COFFEE", "<FITID>Y7")
                                     + ofxLine("DEBIT", "20240209", "-40.00", "GROCER", "<FITID>Y8"))),
               false);
    QVERIFY2(
        shown.join(" / ").contains(QLatin1String(
            "1 line of the statement was booked under a bank id no earlier import of \"Checking\" gave, "
            "beside a transaction an earlier import booked from a line of the same day, amount and payee: "
            "2024-02-08 for \"BLUE BOTTLE COFFEE\" (-3.50) beside 2024-02-08 for \"BLUE BOTTLE COFFEE\" "
            "(-3.50).")),
        qPrintable(shown.join(" / ")));
    QCOMPARE(rows(window->document.manager),
             (QStringList{"2024-02-08|BLUE BOTTLE COFFEE|-350|debit|2",
                          "2024-02-08|BLUE BOTTLE COFFEE|-350|debit|2", "2024-02-09|GROCER|-4000|debit|2"}));
}

// A statement without bank ids whose first day is the last day the earlier import reached:
// a line alike one booked that day may be that line again (a download from that day on) or a
// second purchase (the bank's lines new since the last download). It is left out and named,
// unless the statement's running balance tells which. A statement that reaches back before that day holds all of it, as the earlier one did
// before it: a line alike there is the line booked, and nothing is named.
void TestStatementBooking::secondLineOfTheLastDayWithoutId_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("next");
    QTest::addColumn<QStringList>("afterNext");
    // What the box after the next import says; empty: nothing is named as taken for a line
    // booked on the earlier import's last day.
    QTest::addColumn<QString>("told");
    // The type of the account, so the card case can read its balance as owed.
    QTest::addColumn<qint32>("type"); // the account's

    const QByteArray header = "Date,Description,Amount";
    // Rows shared by several cases.
    const QString payroll = QStringLiteral("2024-02-01|PAYROLL|150000|credit|2");
    const QString coffee = QStringLiteral("2024-02-08|BLUE BOTTLE COFFEE|-350|debit|2");
    const QString grocer = QStringLiteral("2024-02-09|GROCER|-4000|debit|2");
    // The notice naming the coffee taken for the one booked on the last day.
    const QString oneNamed = QStringLiteral(
        "1 line of the statement was not booked: it begins on 2024-02-08, the last day earlier imports "
        "into \"Checking\" reached, and the line was taken for the line alike they booked that day: "
        "2024-02-08 for \"BLUE BOTTLE COFFEE\" (-3.50). If it is a second purchase, enter it by hand.");

    // The next file starts on 02/08, the first file's last day: its coffee is taken for the booked
    // one and named.
    QTest::newRow("csv: new since the last download, a coffee of its last day")
        << "csv" << lines({header, "02/01/2024,PAYROLL,1500.00", "02/08/2024,BLUE BOTTLE COFFEE,-3.50"})
        << lines({header, "02/08/2024,BLUE BOTTLE COFFEE,-3.50", "02/09/2024,GROCER,-40.00"})
        << QStringList{payroll, coffee, grocer} << oneNamed << qint32(Checking);
    // Two where one was booked: one is new whatever the file is; the other may be either.
    QTest::newRow("csv: two coffees of that day where one was booked")
        << "csv" << lines({header, "02/01/2024,PAYROLL,1500.00", "02/08/2024,BLUE BOTTLE COFFEE,-3.50"})
        << lines({header, "02/08/2024,BLUE BOTTLE COFFEE,-3.50", "02/08/2024,BLUE BOTTLE COFFEE,-3.50",
                  "02/09/2024,GROCER,-40.00"})
        << QStringList{payroll, coffee, coffee, grocer} << oneNamed << qint32(Checking);
    // The QIF form of the same case.
    QTest::newRow("qif: new since the last download, a coffee of its last day")
        << "qif"
        << lines({"!Type:Bank", "D02/01/2024", "T1,500.00", "PPAYROLL", "^", "D02/08/2024", "T-3.50",
                  "PBLUE BOTTLE COFFEE", "^"})
        << lines({"!Type:Bank", "D02/08/2024", "T-3.50", "PBLUE BOTTLE COFFEE", "^", "D02/09/2024", "T-40.00",
                  "PGROCER", "^"})
        << QStringList{payroll, coffee, grocer} << oneNamed << qint32(Checking);
    // A DTSTART on the last booked day counts as a statement beginning that day.
    QTest::newRow("ofx without bank ids: its period begins on that day")
        << "ofx"
        << ofx(ofxLine("CREDIT", "20240201", "1500.00", "PAYROLL")
               + ofxLine("DEBIT", "20240208", "-3.50", "BLUE BOTTLE COFFEE"))
        << ofx("<DTSTART>20240208<DTEND>20240209\n"
               + ofxLine("DEBIT", "20240208", "-3.50", "BLUE BOTTLE COFFEE")
               + ofxLine("DEBIT", "20240209", "-40.00", "GROCER"))
        << QStringList{payroll, coffee, grocer} << oneNamed << qint32(Checking);

    // A running balance tells where the statement began: after the coffee booked, at the
    // account's balance at the end of that day, in whatever order the bank lists its lines;
    // before it, at its balance at the start of that day.
    const QByteArray withBalance = "Date,Description,Amount,Balance";
    // Balances 1500.00 then 1496.50: the account's balance at the end of 02/08.
    const QByteArray firstWithBalance = lines(
        {withBalance, "02/01/2024,PAYROLL,1500.00,1500.00", "02/08/2024,BLUE BOTTLE COFFEE,-3.50,1496.50"});
    // The next coffee leaves 1493.00 = 1496.50 - 3.50, so the file began after the booked coffee:
    // a second coffee, booked, with nothing named.
    QTest::newRow("csv with its balance: a second coffee after the first")
        << "csv" << firstWithBalance
        << lines({withBalance, "02/08/2024,BLUE BOTTLE COFFEE,-3.50,1493.00",
                  "02/09/2024,GROCER,-40.00,1453.00"})
        << QStringList{payroll, coffee, coffee, grocer} << QString() << qint32(Checking);
    // The same lines newest first; the balance still tells.
    QTest::newRow("csv with its balance, newest first: a second coffee after the first")
        << "csv" << firstWithBalance
        << lines({withBalance, "02/09/2024,GROCER,-40.00,1453.00",
                  "02/08/2024,BLUE BOTTLE COFFEE,-3.50,1493.00"})
        << QStringList{payroll, coffee, coffee, grocer} << QString() << qint32(Checking);
    // Coffee at 1496.50 = 1500.00 - 3.50, so the file begins at the start of the day: the same
    // coffee, not booked again, with nothing named.
    QTest::newRow("csv with its balance: the day again from its start")
        << "csv" << firstWithBalance
        << lines({withBalance, "02/08/2024,BLUE BOTTLE COFFEE,-3.50,1496.50",
                  "02/09/2024,GROCER,-40.00,1456.50"})
        << QStringList{payroll, coffee, grocer} << QString() << qint32(Checking);
    // A card's balance is what is owed: it rises with each purchase.
    QTest::newRow("card csv with the balance owed: a second coffee after the first")
        << "csv"
        << lines({withBalance, "02/05/2024,CORNER DELI,12.50,12.50",
                  "02/08/2024,BLUE BOTTLE COFFEE,3.50,16.00"})
        << lines({withBalance, "02/08/2024,BLUE BOTTLE COFFEE,3.50,19.50", "02/09/2024,GROCER,40.00,59.50"})
        << QStringList{"2024-02-05|CORNER DELI|-1250|debit|2", coffee, coffee, grocer} << QString()
        << qint32(CreditCard);
    // The wrong guess of the balance: an account begun without the bank's balance tells
    // nothing by it, and the line is named.
    QTest::newRow("csv with its balance: the account not at the bank's balance")
        << "csv"
        << lines({withBalance, "02/01/2024,PAYROLL,1500.00,3500.00",
                  "02/08/2024,BLUE BOTTLE COFFEE,-3.50,3496.50"})
        << lines({withBalance, "02/08/2024,BLUE BOTTLE COFFEE,-3.50,3493.00",
                  "02/09/2024,GROCER,-40.00,3453.00"})
        << QStringList{payroll, coffee, grocer} << oneNamed << qint32(Checking);

    // The wrong guess the naming would make: weekly downloads that overlap by days. The days
    // before the earlier import's last day are in both, and so is that day.
    QTest::newRow("csv: weekly downloads overlapping by days")
        << "csv"
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/05/2024,BLUE BOTTLE COFFEE,-3.50",
                  "02/08/2024,BLUE BOTTLE COFFEE,-3.50"})
        << lines({header, "02/05/2024,BLUE BOTTLE COFFEE,-3.50", "02/08/2024,BLUE BOTTLE COFFEE,-3.50",
                  "02/09/2024,GROCER,-40.00"})
        << QStringList{payroll, "2024-02-05|BLUE BOTTLE COFFEE|-350|debit|2", coffee, grocer} << QString()
        << qint32(Checking);
    // The next file starts on 02/07, before the last booked day, so 02/08 is covered whole and the
    // coffee pairs without a word.
    QTest::newRow("csv: the next download reaching back one day")
        << "csv"
        << lines({header, "02/01/2024,PAYROLL,1500.00", "02/07/2024,LUNCH,-9.00",
                  "02/08/2024,BLUE BOTTLE COFFEE,-3.50"})
        << lines({header, "02/07/2024,LUNCH,-9.00", "02/08/2024,BLUE BOTTLE COFFEE,-3.50",
                  "02/09/2024,GROCER,-40.00"})
        << QStringList{payroll, "2024-02-07|LUNCH|-900|debit|2", coffee, grocer} << QString()
        << qint32(Checking);
    // A period that reaches back says the statement holds those days, lines or none.
    QTest::newRow("ofx without bank ids: its period reaches back before that day")
        << "ofx"
        << ofx(ofxLine("CREDIT", "20240201", "1500.00", "PAYROLL")
               + ofxLine("DEBIT", "20240208", "-3.50", "BLUE BOTTLE COFFEE"))
        << ofx("<DTSTART>20240205<DTEND>20240209\n"
               + ofxLine("DEBIT", "20240208", "-3.50", "BLUE BOTTLE COFFEE")
               + ofxLine("DEBIT", "20240209", "-40.00", "GROCER"))
        << QStringList{payroll, coffee, grocer} << QString() << qint32(Checking);
}

void TestStatementBooking::secondLineOfTheLastDayWithoutId()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, next);
    QFETCH(QStringList, afterNext);
    QFETCH(QString, told);
    QFETCH(qint32, type);

    // A phrase of the naming notice, searched for to tell whether any line was named.
    const QLatin1String namedAsTaken("the last day earlier imports into");
    // Today, March 10, after both files; the type comes from the row.
    setUp(QDate(2024, 3, 10), QStringList(), type);
    const QStringList firstShown = import(write("first." + suffix, first), false);
    // The first import has nothing booked before it, so nothing can be named.
    QVERIFY2(!firstShown.join(" / ").contains(namedAsTaken), qPrintable(firstShown.join(" / ")));

    const QString nextPath = write("next." + suffix, next);
    const QString shown = import(nextPath, false).join(" / ");
    if (told.isEmpty())
        QVERIFY2(!shown.contains(namedAsTaken), qPrintable(shown));
    else
        QVERIFY2(shown.contains(told), qPrintable(shown));
    // The rows after the next file.
    QCOMPARE(rows(window->document.manager), afterNext);

    // The same download again reaches back before the last day now booked: nothing named.
    const QString again = import(nextPath, false).join(" / ");
    // The repeat must name nothing.
    QVERIFY2(!again.contains(namedAsTaken), qPrintable(again));
    QCOMPARE(rows(window->document.manager), afterNext);
    QCOMPARE(reopenedRows(), afterNext);
}

// Expands to a main() that runs every private slot. The .moc include below is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestStatementBooking)
#include "tst_statementbooking.moc"
