// The CSV, OFX/QFX and QIF statement readers: tables of lines in and records out for
// each reading rule and each guard against damaged or hostile text, the real sample
// statements (skipped where they are absent), own fixtures for line ends, byte-order marks
// and code pages and for the messy and hostile files banks and users hand over (under
// data/), what each reader leaves out and why, and every truncation of each OFX and QIF
// sample.

#include "foundation/ovdate.h"
#include "foundation/ovrefusal.h"
#include "import/csvcolumnscan.h"
#include "import/csvreader.h"
#include "import/ofxreader.h"
#include "import/qifreader.h"
#include "import/statementamount.h"
#include "import/statementdate.h"
#include "import/statementtext.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "tests/support/notastatement.h"

namespace {

// One record as "date|code|memo|payee|hundredths", the date in ISO form or empty.
QString describe(const XImportItem& item)
{
    // Joins the five fields with bars in a fixed order: date, code, memo, payee, then the amount
    // in hundredths as a signed whole number. An invalid date becomes the empty text, so a record
    // without a date starts with a bar, as in "|7|||-100". The payee comes from the pyto field.
    // Every expected record string in the tables below uses this layout, so changing the order or
    // the separator means rewriting all of them.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(item.date.isValid() ? item.date.toString(Qt::ISODate) : QString(), item.code, item.memo,
             item.pyto, QString::number(item.amount));
}

// Keeps the reader's order of records. The tables list expected records in the order a reader
// returns them, so a reader that sorted or reversed its output would fail these comparisons even
// with every record right. An empty list gives an empty list, which is what rows such as "no date
// column" expect.
QStringList describeAll(const XImportList& items)
{
    QStringList out;
    // Every reader sets the cleared flag; a record without it shows in the comparison.
    for (const XImportItem& item : items)
        out << (item.cleared ? describe(item) : QStringLiteral("not cleared: ") + describe(item));
    return out;
}

// The line of an outcome that tells what the reader left out.
QString leftOut(int undated, int outlying, int unreadableAmounts, int balances = 0, int repeatedIds = 0,
                int fieldCounts = 0, int movesNoMoneys = 0)
{
    // Always writes the first three counts, zeros included, so leftOut(0, 0, 1) reads "left out: 0
    // undated, 0 outlying, 1 unreadable amounts". The later clauses appear only when their counts
    // are above zero. An expected row must pass exactly the numbers that outcome passes, so that
    // both texts come out alike.
    QString text = QStringLiteral("left out: %1 undated, %2 outlying, %3 unreadable amounts")
                       .arg(undated)
                       .arg(outlying)
                       .arg(unreadableAmounts);
    // Balances, repeated ids and field counts share one clause, written when any of the three is
    // above zero. For example, leftOut(0, 0, 0, 0, 1) appends ", 0 balances, 1 repeated ids, 0
    // other field counts", while leftOut(0, 0, 0) appends nothing.
    if (balances + repeatedIds + fieldCounts > 0)
        text += QStringLiteral(", %1 balances, %2 repeated ids, %3 other field counts")
                    .arg(balances)
                    .arg(repeatedIds)
                    .arg(fieldCounts);
    // The count of lines of 0.00 has its own clause and does not bring the balances clause with
    // it. So leftOut(0, 0, 0, 0, 0, 0, 2) ends "... 0 unreadable amounts, 2 of 0.00".
    if (movesNoMoneys > 0)
        text += QStringLiteral(", %1 of 0.00").arg(movesNoMoneys);
    return text;
}

// The line of an outcome that tells of dates that read only one way round: left out, as
// they read only with day and month the other way round, and kept, as they read only in
// the order asked for.
QString dateOrder(int otherOrderOnly, int askedOrderOnly)
{
    // Both counts are written even when the second is zero, as with dateOrder(19, 0) for the month
    // of day-first dates, so an expected line must name both.
    return QStringLiteral("date order: %1 only the other way round, %2 only as asked")
        .arg(otherOrderOnly)
        .arg(askedOrderOnly);
}

// The line of an outcome that names the accounts of a file holding more than one.
QString accounts(const QStringList& names)
{
    // Names are joined in the order the outline holds them. An account without a name stays an
    // empty slot, so accounts({"", "Card"}) reads "accounts: ; Card".
    return QStringLiteral("accounts: ") + names.join(QStringLiteral("; "));
}

using Reader = std::function<XImportList(StatementSkips*, StatementOutline*)>;

// Runs a reader: the records; when it left any out, what it left out; dates that read
// only the other way round; the accounts of a file of several; or "throws: <message>".
QStringList outcome(const Reader& read)
{
    // The counters are fresh for every call, so no count carries over from one table row to the
    // next.
    StatementSkips skips;
    StatementOutline outline;
    try {
        // The records come first. The summary lines are appended after them in a fixed order: what
        // was left out, then the date order, then the accounts. Expected lists must follow the
        // same order.
        QStringList out = describeAll(read(&skips, &outline));
        // Subtracting otherDateOrder keeps lines that only read the other way round out of the
        // left-out line. In the "header and lines" row, one day-first date read month first gives
        // a total of 1 and otherDateOrder of 1, so the row shows only dateOrder(1, 0) and no
        // left-out line.
        if (skips.total() - skips.otherDateOrder > 0)
            out << leftOut(skips.noDate, skips.outlyingDate, skips.badAmount, skips.balanceLines,
                           skips.repeatedIds, skips.fieldCount, skips.movesNoMoney);
        // askedDateOrderOnly is reported only beside a nonzero other-order count. A file whose
        // dates read only in the order asked, and none only the other way, shows no date-order
        // line at all.
        if (skips.otherDateOrder > 0)
            out << dateOrder(skips.otherDateOrder, skips.askedDateOrderOnly);
        // One account, or none, adds nothing. Only a file naming two or more accounts gets the
        // accounts line, which is why most rows leave it out.
        if (outline.accounts.size() > 1)
            out << accounts(outline.accounts);
        return out;
    } catch (const OvRefusal& refusal) {
        return {QStringLiteral("throws: ") + refusal.text};
    }
}

// The file reader of a kind ("csv", "ofx" or "qif") on a path.
QStringList readFile(const QString& kind, const QString& path, bool dayFirst)
{
    // Picks the file reader by the kind text. Anything other than "csv" or "ofx" falls through to
    // the QIF reader. The CSV reader is handed no outline, so a CSV file never adds an accounts
    // line. The lambdas capture path by reference, which holds because outcome calls them before
    // readFile returns.
    if (kind == u"csv")
        return outcome(
            [&](StatementSkips* skips, StatementOutline*) { return readCsvFile(path, dayFirst, skips); });
    if (kind == u"ofx")
        return outcome([&](StatementSkips* skips, StatementOutline* outline) {
            return readOfxFile(path, skips, outline);
        });
    return outcome([&](StatementSkips* skips, StatementOutline* outline) {
        return readQifFile(path, dayFirst, skips, outline);
    });
}

// The shared sample statements: the folder VELMORA_SAMPLES_DIR names in the environment,
// else the one beside the source tree, which a bare clone lacks.
QString samplesDir()
{
    // qEnvironmentVariable returns an empty string both when the variable is unset and when it is
    // set to nothing, and both cases fall back to the compiled-in folder.
    const QString chosen = qEnvironmentVariable("VELMORA_SAMPLES_DIR");
    return chosen.isEmpty() ? QStringLiteral(VELMORA_SAMPLES_DIR) : chosen;
}

QString sample(const QString& name)
{
    // The name is a path relative to the samples folder, such as "csv/gnucash-sample1.csv". It is
    // joined with a forward slash, which QFile accepts on every platform Qt runs on.
    return samplesDir() + QLatin1Char('/') + name;
}

// Skips the test that reads the samples when they are not there.
#define SKIP_WITHOUT_SAMPLES()                                                                               \
    do {                                                                                                     \
        if (!QFileInfo(samplesDir()).isDir())                                                                \
            QSKIP(qPrintable(QStringLiteral("the shared sample statements are not in %1; set "               \
                                            "VELMORA_SAMPLES_DIR to their folder to read them")              \
                                 .arg(samplesDir())));                                                       \
    } while (false)

// One of our own statements under data/.
QString fixture(const QString& name)
{
    // The folder is joined to the slash by string-literal concatenation at compile time, so
    // VELMORA_TEST_DATA_DIR must expand to a string literal. Unlike the samples, these files are
    // expected to be present: checkFixture fails rather than skips when one cannot be found.
    return QStringLiteral(VELMORA_TEST_DATA_DIR "/") + name;
}

// A reader's result for an amount it could not read.
constexpr qlonglong kUnreadable = std::numeric_limits<qlonglong>::min();

// Encodes in whichever encoding is passed, UTF-32 included, since the decoding table uses it for
// that too. WriteBom puts the byte-order mark first, so the readers must pick the encoding from
// that mark.
QByteArray utf16(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// These are the exact texts of the short structural refusals. Rows that expect them compare the
// whole message, so a refusal that adds any detail after these words no longer matches.
const QString kThrowsCsv = QStringLiteral("throws: Malformed CSV File.");
const QString kThrowsOfx = QStringLiteral("throws: Malformed OFX File.");

} // namespace

// Follows QtTest's pairing. A slot whose name ends in _data fills a table with named, typed
// columns. The slot of the same name without _data then runs once per row and fetches the columns
// by name. Slots without a _data partner run once.
class TestStatementReaders : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once, before any other slot, so the fixed day and the locale it sets hold
    // for the whole class.
    void initTestCase();

    void amounts_data();
    void amounts();
    void commaFileAmounts_data();
    void commaFileAmounts();
    void decimalsAsWritten_data();
    void decimalsAsWritten();
    void entities_data();
    void entities();
    void decoding_data();
    void decoding();
    void numericDates_data();
    void numericDates();

    void csvHelpers();
    void csvLines_data();
    void csvLines();
    void csvSamples_data();
    void csvSamples();
    void csvFixtures_data();
    void csvFixtures();
    void csvFieldLooks_data();
    void csvFieldLooks();
    void csvKeptLines_data();
    void csvKeptLines();
    void numericDatesThroughCache();

    void ofxHelpers();
    void chequeNumbers_data();
    void chequeNumbers();
    void chequeNumbersAlikeInEveryReader_data();
    void chequeNumbersAlikeInEveryReader();
    void ownAccounts();
    void ofxBlocks_data();
    void ofxBlocks();
    void ofxSamples_data();
    void ofxSamples();
    void ofxFixtures_data();
    void ofxFixtures();
    void ofxPeriods_data();
    void ofxPeriods();

    void qifHelpers_data();
    void qifHelpers();
    void qifDates_data();
    void qifDates();
    void qifLines_data();
    void qifLines();
    void qifSamples_data();
    void qifSamples();
    void qifFixtures_data();
    void qifFixtures();

    void ownFixtureFiles_data();
    void ownFixtureFiles();
    void missingFiles();
    void fileGuards_data();
    void fileGuards();
    void byteBound();
    void everyTruncation_data();
    void everyTruncation();

    void oneRuleInEveryReader_data();
    void oneRuleInEveryReader();
    void ofxSignsByEvidence_data();
    void ofxSignsByEvidence();
    void foldedWordsAsCaseInsensitiveSearch_data();
    void foldedWordsAsCaseInsensitiveSearch();

private:
    // Reads a fixture of data/ by its kind, its suffix ("qfx" is read as OFX).
    void checkFixture();

    // A single temporary folder serves the whole run. It is created with the test object and
    // removed with it. ownFixtureFiles writes one file per kind into it, truncating that file for
    // each row; missingFiles and byteBound put their own names in it.
    QTemporaryDir m_dir;
};

void TestStatementReaders::initTestCase()
{
    // The inferred year of "M/d", the locale's date forms and the latest date a statement
    // line may carry (a year ahead; the samples reach late 2026) depend on the day; fix it.
    setOvToday(QDate(2026, 6, 15));
    // The readers are meant not to depend on this default. decimalsAsWritten and
    // oneRuleInEveryReader check that by switching the default to German and back. Setting it here
    // means anything that does consult the default sees one known locale from the start.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // QTemporaryDir can fail to create its folder. Stopping here keeps the slots that write files
    // from running against a path that does not exist.
    QVERIFY(m_dir.isValid());
}

// ---- shared helpers --------------------------------------------------------------------

void TestStatementReaders::amounts_data()
{
    // The decimalComma column says whether a comma may be the decimal mark. With it off, "19,78"
    // is read as grouped thousands, 197800 hundredths. With it on, "-19,78" reads as -1978.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decimalComma");
    QTest::addColumn<qlonglong>("hundredths");

    QTest::newRow("plain") << "12.34" << false << 1234LL;
    QTest::newRow("leading minus") << "-4.50" << false << -450LL;
    QTest::newRow("leading plus") << "+4.50" << false << 450LL;
    QTest::newRow("trailing minus") << "12.34-" << false << -1234LL;
    QTest::newRow("parentheses") << "(12.34)" << false << -1234LL;
    QTest::newRow("dollar and spaces") << " $ 1 234.5 " << false << 123450LL;
    QTest::newRow("minus before dollar") << "-$12.00" << false << -1200LL;
    QTest::newRow("dollar in parentheses") << "($12.00)" << false << -1200LL;
    QTest::newRow("groups") << "1,234,567.89" << false << 123456789LL;
    QTest::newRow("integer") << "120" << false << 12000LL;
    QTest::newRow("no integer part") << ".5" << false << 50LL;
    QTest::newRow("point at end") << "12." << false << 1200LL;
    // This helper rounds a third decimal half away from zero to the cent: -12.345 gives -1235,
    // 12.344 gives 1234, and 0.99999 carries into a whole unit, 100. The file readers refuse such
    // amounts instead (see decimalsAsWritten); this table only pins the reading itself.
    QTest::newRow("three decimals round up") << "-12.345" << false << -1235LL;
    QTest::newRow("three decimals round down") << "12.344" << false << 1234LL;
    QTest::newRow("many decimals") << "0.99999" << false << 100LL;
    // Text that a spreadsheet could evaluate is refused rather than computed. "2*3" never becomes
    // 600 hundredths, and "sqrt(4)" never becomes 200.
    QTest::newRow("formula product") << "2*3" << false << kUnreadable;
    QTest::newRow("formula sum") << "1+2" << false << kUnreadable;
    QTest::newRow("formula function") << "sqrt(4)" << false << kUnreadable;
    QTest::newRow("two signs") << "--5" << false << kUnreadable;
    QTest::newRow("sign and parentheses") << "(-5)" << false << kUnreadable;
    QTest::newRow("both minus") << "-5-" << false << kUnreadable;
    QTest::newRow("two points") << "1.2.3" << false << kUnreadable;
    QTest::newRow("comma at start") << ",5" << false << kUnreadable;
    QTest::newRow("comma before point") << "1,.5" << false << kUnreadable;
    // A single upper-case three-letter code before or after the number is dropped. Lower case,
    // four letters, two letters, two codes, or letters inside the digits make the amount
    // unreadable, so "12.00 CR" is not read as a credit here.
    QTest::newRow("code after") << "12 EUR" << false << 1200LL;
    QTest::newRow("code after, no space") << "4.50EUR" << false << 450LL;
    QTest::newRow("code before") << "USD 4.50" << false << 450LL;
    QTest::newRow("code before a minus") << "USD -4.50" << false << -450LL;
    QTest::newRow("euro sign before a minus") << "\u20ac-4.50" << false << -450LL;
    QTest::newRow("pound sign") << "\u00a312.00" << false << 1200LL;
    QTest::newRow("sign in parentheses") << "(\u20ac4.50)" << false << -450LL;
    QTest::newRow("two codes") << "USD 4.50 EUR" << false << kUnreadable;
    QTest::newRow("lower-case code") << "4.50 eur" << false << kUnreadable;
    QTest::newRow("four letters") << "4.50 EURO" << false << kUnreadable;
    QTest::newRow("two letters") << "12.00 CR" << false << kUnreadable;
    QTest::newRow("letters inside") << "12X34" << false << kUnreadable;
    QTest::newRow("code only") << "EUR" << false << kUnreadable;
    // An exponent is refused even with the decimal comma allowed, so "1e3" never reads as a
    // thousand.
    QTest::newRow("exponent") << "1e3" << true << kUnreadable;
    QTest::newRow("not a number") << "n/a" << false << kUnreadable;
    QTest::newRow("empty") << "" << false << kUnreadable;
    QTest::newRow("sign only") << "-" << false << kUnreadable;
    QTest::newRow("point only") << "." << false << kUnreadable;
    // The two limits are those of a signed 64-bit count of hundredths. "92233720368547758.07" is
    // exactly 9223372036854775807, the largest qlonglong, and one hundredth more is refused rather
    // than wrapped. The file readers refuse far smaller amounts: anything beyond
    // 9,999,999,999,999.99.
    QTest::newRow("too big") << "92233720368547758.08" << false << kUnreadable;
    QTest::newRow("largest") << "92233720368547758.07" << false << 9223372036854775807LL;
    QTest::newRow("comma groups without decimal comma") << "19,78" << false << 197800LL;
    QTest::newRow("decimal comma two digits") << "-19,78" << true << -1978LL;
    QTest::newRow("decimal comma plus") << "+150,00" << true << 15000LL;
    QTest::newRow("decimal comma one digit") << "12,5" << true << 1250LL;
    QTest::newRow("decimal comma with point groups") << "1.234,56" << true << 123456LL;
    QTest::newRow("decimal comma with point groups, negative") << "-1.234,56" << true << -123456LL;
    QTest::newRow("decimal comma with space groups") << "1 234,56" << true << 123456LL;
    QTest::newRow("decimal comma and a code") << "-12,50 EUR" << true << -1250LL;
    // With the decimal comma on, a comma before exactly three digits is still taken as a group.
    // "1,234" gives 123400, not 123.4. "1,234,5" fits neither reading and is refused.
    QTest::newRow("three digits after comma are a group") << "1,234" << true << 123400LL;
    QTest::newRow("groups and point with decimal comma on") << "1,234.56" << true << 123456LL;
    QTest::newRow("decimal comma three decimals impossible") << "1,234,5" << true << kUnreadable;
    // The typeset minus and the full-width minus count as a minus, either in front of the number
    // or behind it. One of them beside an ASCII minus counts as two signs, and the amount is
    // refused.
    QTest::newRow("typeset minus") << "\u22124.50" << false << -450LL;
    QTest::newRow("typeset minus behind") << "4.50\u2212" << false << -450LL;
    QTest::newRow("typeset minus, decimal comma") << "\u22121.234,56 EUR" << true << -123456LL;
    QTest::newRow("full-width minus") << "\uff0d12.00" << false << -1200LL;
    QTest::newRow("typeset minus twice") << "\u2212-4.50" << false << kUnreadable;
}

// An empty optional is turned into kUnreadable so the table can keep a refusal in its qlonglong
// column beside the readings.
void TestStatementReaders::amounts()
{
    QFETCH(QString, text);
    QFETCH(bool, decimalComma);
    QFETCH(qlonglong, hundredths);
    const std::optional<StatementAmount> amount = readStatementAmount(text, decimalComma);
    QCOMPARE(amount ? qlonglong(amount->hundredths) : kUnreadable, hundredths);
}

// The second column is the reading of the amount alone with the decimal comma allowed. The third
// is the reading when the caller also says the file writes decimal commas. Example: "-1.234" alone
// reads as -1.234 and rounds to -123 hundredths; in a file of decimal commas the point groups
// thousands and gives -123400.
void TestStatementReaders::commaFileAmounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("hundredths");
    QTest::addColumn<qlonglong>("inCommaFile");

    QTest::newRow("a point before three digits") << "-1.234" << -123LL << -123400LL;
    QTest::newRow("two groups") << "1.234.567" << kUnreadable << 123456700LL;
    QTest::newRow("groups and a decimal comma") << "2.345,67" << 234567LL << 234567LL;
    QTest::newRow("decimal comma") << "-12,50" << -1250LL << -1250LL;
    QTest::newRow("a point before one digit is a point") << "1.5" << 150LL << 150LL;
    QTest::newRow("a point before four digits is a point") << "12.3456" << 1235LL << 1235LL;
    // A group must have three digits, so "1.23.456" is refused in both readings.
    QTest::newRow("a group of two digits is none") << "1.23.456" << kUnreadable << kUnreadable;
    QTest::newRow("a comma before three digits still groups") << "1,234" << 123400LL << 123400LL;
    QTest::newRow("in parentheses") << "(1.234)" << -123LL << -123400LL;
    QTest::newRow("with a code") << "EUR -1.234" << -123LL << -123400LL;
}

// A file whose amounts write the decimal comma writes a point only between thousands.
void TestStatementReaders::commaFileAmounts()
{
    QFETCH(QString, text);
    QFETCH(qlonglong, hundredths);
    QFETCH(qlonglong, inCommaFile);
    // Passing only the decimal-comma flag is the reading of an amount on its own. The third
    // argument set to true is how a reader asks for the reading within a file already known to
    // write decimal commas.
    const std::optional<StatementAmount> alone = readStatementAmount(text, true);
    QCOMPARE(alone ? qlonglong(alone->hundredths) : kUnreadable, hundredths);
    const std::optional<StatementAmount> amongCommas = readStatementAmount(text, true, true);
    QCOMPARE(amongCommas ? qlonglong(amongCommas->hundredths) : kUnreadable, inCommaFile);
}

// A line is booked with the amount the bank wrote or not at all: digits past the cent are
// refused unless they are zeros, and a point before three digits that no amount of the file
// shows to be a decimal point or a thousands separator is refused too.
void TestStatementReaders::decimalsAsWritten_data()
{
    // The kind column picks the reader and bytes holds a whole file. records is either the
    // expected outcome lines or the single line built by the throws lambda below.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("records");
    const auto throws = [](const QString& message) {
        return QStringList{QStringLiteral("throws: ") + message};
    };
    const auto ofx = [](const QByteArray& amount, const QByteArray& other) {
        return "<STMTTRN><DTPOSTED>20240105<TRNAMT>" + amount
               + "<NAME>A</STMTTRN><STMTTRN><DTPOSTED>20240106<TRNAMT>" + other + "<NAME>B</STMTTRN>";
    };
    const auto qif = [](const QByteArray& amount, const QByteArray& other) {
        return "!Type:Bank\nD01/05/24\nT" + amount + "\nPA\n^\nD01/06/24\nT" + other + "\nPB\n^\n";
    };

    QTest::newRow("csv: a third decimal")
        << "csv" << QByteArray("Date,Payee,Amount\n01/05/24,A,-1.234\n01/06/24,B,-12.50\n")
        << throws(QStringLiteral(
               "Line 2 of the statement holds the amount -1.234, with more decimals than the "
               "cents Velmora keeps: booked, it would be another amount than the bank's. "
               "Nothing was imported. Export the statement with amounts in cents, or enter this "
               "transaction by hand."));
    // Digits past the cent that are all zeros are dropped without refusal: -12.3400 books as
    // -1234.
    QTest::newRow("csv: decimals past the cent that are zeros")
        << "csv" << QByteArray("Date,Payee,Amount\n01/05/24,A,-12.3400\n01/06/24,B,-1.50\n")
        << QStringList{"2024-01-05|||A|-1234", "2024-01-06|||B|-150"};
    // When every amount in the file writes a point before three digits, nothing tells a decimal
    // point from a thousands point. The file is refused, and the message names the first such
    // line.
    QTest::newRow("csv: every amount a point before three digits")
        << "csv" << QByteArray("Date,Payee,Amount\n01/05/24,A,1.500\n01/06/24,B,-2.250\n")
        << throws(QStringLiteral(
               "The amounts of this statement write a point before three digits, as line 2 does "
               "(1.500), and none of them shows whether the point marks the decimals or the "
               "thousands, so Velmora cannot tell the amounts. Nothing was imported. Export the "
               "statement with two decimals in every amount, and import it again."));
    // One amount with two decimals settles the point as a decimal mark for the whole file, so
    // 1.500 reads as 1.50, which is 150 hundredths.
    QTest::newRow("csv: a point before three digits beside two decimals")
        << "csv" << QByteArray("Date,Payee,Amount\n01/05/24,A,1.500\n01/06/24,B,-12.34\n")
        << QStringList{"2024-01-05|||A|150", "2024-01-06|||B|-1234"};
    // Debit and credit columns are judged together. Neither column has an amount with two
    // decimals, so this file is refused just as the single-column one is.
    QTest::newRow("csv: columns of money out and in, each a point before three digits")
        << "csv" << QByteArray("Date,Payee,Debit,Credit\n01/05/24,A,1.500,\n01/06/24,B,,2.250\n")
        << throws(QStringLiteral(
               "The amounts of this statement write a point before three digits, as line 2 does "
               "(1.500), and none of them shows whether the point marks the decimals or the "
               "thousands, so Velmora cannot tell the amounts. Nothing was imported. Export the "
               "statement with two decimals in every amount, and import it again."));
    // A comma grouping thousands leaves the point only the decimal reading, and the third decimal
    // is a zero, so 1,234.500 books as 123450.
    QTest::newRow("csv: groups before three decimals")
        << "csv" << QByteArray("Date,Payee,Amount\n01/05/24,A,\"1,234.500\"\n")
        << QStringList{"2024-01-05|||A|123450"};
    // This file has a German header and dotted dates, and the expected result reads the point in
    // 1.500 as thousands, 150000 hundredths. The English file above, with only such amounts, is
    // refused instead.
    QTest::newRow("csv: thousands of a German statement")
        << "csv" << QByteArray("Datum,Empf\xc3\xa4nger,Betrag\n05.03.2024,A,1.500\n")
        << QStringList{"2024-03-05|||A|150000"};

    QTest::newRow("csv: a comma before three digits among decimal commas")
        << "csv" << QByteArray("Date,Payee,Amount\n01/05/24,A,\"-12,50\"\n01/06/24,B,\"1,234\"\n")
        << throws(QStringLiteral(
               "This statement writes its decimals after a comma, and line 3 writes a comma "
               "before three digits (1,234), which may mark three decimals or the thousands, so "
               "Velmora cannot tell the amount. Nothing was imported. Export the statement with "
               "two decimals in every amount, and import it again."));
    QTest::newRow("csv: a comma before three digits in a German statement")
        << "csv" << QByteArray("Datum,Empf\xc3\xa4nger,Betrag\n05.03.2024,A,\"1,234\"\n")
        << throws(QStringLiteral(
               "This statement writes its decimals after a comma, and line 2 writes a comma "
               "before three digits (1,234), which may mark three decimals or the thousands, so "
               "Velmora cannot tell the amount. Nothing was imported. Export the statement with "
               "two decimals in every amount, and import it again."));
    // A decimal point elsewhere in the file makes the comma in 1,234 a thousands separator, so it
    // reads as 123400.
    QTest::newRow("csv: thousands beside a decimal point")
        << "csv" << QByteArray("Date,Payee,Amount\n01/05/24,A,\"1,234\"\n01/06/24,B,-12.50\n")
        << QStringList{"2024-01-05|||A|123400", "2024-01-06|||B|-1250"};
    // Fill it as arg(line).arg(text). QString::arg replaces the lowest-numbered placeholder first,
    // so the line number must be passed before the amount text.
    const QString unclearComma = QStringLiteral(
        "The amounts of this statement write a comma before three digits, as line %1 does (%2), and none "
        "of them shows whether the comma marks the decimals or the thousands, so Velmora cannot tell the "
        "amounts. Nothing was imported. Export the statement with two decimals in every amount, and import "
        "it again.");
    // A lone comma before three digits leaves the comma unsettled, and so do whole amounts beside
    // it. Such files are refused. The unquoted row shows that "-1" and "234", split at the comma,
    // are joined back into one amount before the reader judges it.
    QTest::newRow("csv: a lone comma before three digits")
        << "csv" << QByteArray("Date,Payee,Amount\n01/05/24,A,\"-1,234\"\n")
        << throws(unclearComma.arg(2).arg(QStringLiteral("-1,234")));
    QTest::newRow("csv: a comma before three digits beside whole amounts")
        << "csv" << QByteArray("Date,Payee,Amount\n01/05/24,A,-12\n01/06/24,B,\"-1,234\"\n")
        << throws(unclearComma.arg(3).arg(QStringLiteral("-1,234")));
    QTest::newRow("csv: a comma before three digits, unquoted")
        << "csv" << QByteArray("Date,Payee,Amount\n01/05/24,A,-1,234\n01/06/24,B,-12\n")
        << throws(unclearComma.arg(2).arg(QStringLiteral("-1,234")));
    QTest::newRow("csv: a comma before three digits in columns of money out and in")
        << "csv" << QByteArray("Date,Payee,Debit,Credit\n01/05/24,A,\"1,234\",\n01/06/24,B,,12\n")
        << throws(unclearComma.arg(2).arg(QStringLiteral("1,234")));
    // A second amount with two comma groups shows that commas group thousands in this file, so the
    // lone "-1,234" reads as -123400.
    QTest::newRow("csv: a comma before three digits beside commas that only group")
        << "csv" << QByteArray("Date,Payee,Amount\n01/05/24,A,\"-1,234\"\n01/06/24,B,\"1,234,567\"\n")
        << QStringList{"2024-01-05|||A|-123400", "2024-01-06|||B|123456700"};
    // The balance column is never booked, yet its decimal point still settles the comma in
    // "-1,234" as a thousands separator.
    QTest::newRow("csv: a comma before three digits beside a balance with decimals")
        << "csv" << QByteArray("Date,Payee,Amount,Balance\n01/05/24,A,\"-1,234\",\"2,345.67\"\n")
        << QStringList{"2024-01-05|||A|-123400"};

    QTest::newRow("ofx: a third decimal")
        << "ofx" << ofx("-12.345", "-1.50")
        << throws(QStringLiteral(
               "Line 1 of the statement holds the amount -12.345, with more decimals than the "
               "cents Velmora keeps: booked, it would be another amount than the bank's. "
               "Nothing was imported. Export the statement with amounts in cents, or enter this "
               "transaction by hand."));
    QTest::newRow("ofx: four decimals of zeros")
        << "ofx" << ofx("-50.0000", "1.5") << QStringList{"2024-01-05|||A|-5000", "2024-01-06|||B|150"};
    QTest::newRow("ofx: every amount a point before three digits")
        << "ofx" << ofx("1.500", "-2.000")
        << throws(QStringLiteral(
               "The amounts of this statement write a point before three digits, as line 1 does "
               "(1.500), and none of them shows whether the point marks the decimals or the "
               "thousands, so Velmora cannot tell the amounts. Nothing was imported. Export the "
               "statement with two decimals in every amount, and import it again."));
    // In OFX, a decimal comma in one amount makes the point in 1.500 a thousands group, so it
    // reads as 150000 hundredths.
    QTest::newRow("ofx: a point before three digits beside a decimal comma")
        << "ofx" << ofx("1.500", "-12,50") << QStringList{"2024-01-05|||A|150000", "2024-01-06|||B|-1250"};

    QTest::newRow("ofx: a comma before three digits among decimal commas")
        << "ofx" << ofx("-12,50", "1,234")
        << throws(QStringLiteral(
               "This statement writes its decimals after a comma, and line 1 writes a comma "
               "before three digits (1,234), which may mark three decimals or the thousands, so "
               "Velmora cannot tell the amount. Nothing was imported. Export the statement with "
               "two decimals in every amount, and import it again."));
    QTest::newRow("ofx: thousands beside a decimal point")
        << "ofx" << ofx("-12.50", "1,234") << QStringList{"2024-01-05|||A|-1250", "2024-01-06|||B|123400"};
    QTest::newRow("ofx: a comma before three digits beside a whole amount")
        << "ofx" << ofx("-1,234", "-12") << throws(unclearComma.arg(1).arg(QStringLiteral("-1,234")));

    QTest::newRow("qif: a comma before three digits among decimal commas")
        << "qif" << qif("-12,50", "1,234")
        << throws(QStringLiteral(
               "This statement writes its decimals after a comma, and line 7 writes a comma "
               "before three digits (1,234), which may mark three decimals or the thousands, so "
               "Velmora cannot tell the amount. Nothing was imported. Export the statement with "
               "two decimals in every amount, and import it again."));
    QTest::newRow("qif: a point and a comma before three digits, no decimals shown")
        << "qif" << qif("1.500", "1,234")
        << throws(QStringLiteral(
               "The amounts of this statement write a point before three digits, as line 3 does "
               "(1.500), and none of them shows whether the point marks the decimals or the "
               "thousands, so Velmora cannot tell the amounts. Nothing was imported. Export the "
               "statement with two decimals in every amount, and import it again."));
    QTest::newRow("qif: a comma before three digits beside a whole amount")
        << "qif" << qif("-1,234", "-12") << throws(unclearComma.arg(3).arg(QStringLiteral("-1,234")));
    QTest::newRow("qif: a third decimal")
        << "qif" << qif("-12.345", "-1.50")
        << throws(QStringLiteral(
               "Line 3 of the statement holds the amount -12.345, with more decimals than the "
               "cents Velmora keeps: booked, it would be another amount than the bank's. "
               "Nothing was imported. Export the statement with amounts in cents, or enter this "
               "transaction by hand."));
    QTest::newRow("qif: a point before three digits beside two decimals")
        << "qif" << qif("1.500", "-12.34") << QStringList{"2024-01-05|||A|150", "2024-01-06|||B|-1234"};
    QTest::newRow("qif: every amount a point before three digits")
        << "qif" << qif("1.500", "-2.000")
        << throws(QStringLiteral(
               "The amounts of this statement write a point before three digits, as line 3 does "
               "(1.500), and none of them shows whether the point marks the decimals or the "
               "thousands, so Velmora cannot tell the amounts. Nothing was imported. Export the "
               "statement with two decimals in every amount, and import it again."));
}

void TestStatementReaders::decimalsAsWritten()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, records);
    // The file alone tells its decimal mark: a user's locale of the decimal comma changes
    // nothing.
    const QLocale before;
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        // The same bytes go through the in-memory reader of each kind with dayFirst false. The CSV
        // reader is given no outline.
        const QStringList read = outcome([&](StatementSkips* skips, StatementOutline* outline) {
            if (kind == u"csv")
                return readCsvData(bytes, false, skips);
            if (kind == u"ofx")
                return readOfxData(bytes, skips, outline);
            return readQifData(bytes, false, skips, outline);
        });
        // The default locale is restored before QCOMPARE, because a failed comparison returns from
        // the slot at once. Restoring afterwards would leave German as the default for every slot
        // that runs later.
        QLocale::setDefault(before);
        QCOMPARE(read, records);
    }
}

void TestStatementReaders::entities_data()
{
    // Only the five named XML entities are decoded. The rows show that "&amp;" is decoded first
    // and its result can begin another reference, so "&amp;lt;" ends as "<". A numeric reference
    // that names no character (zero, a surrogate, or above U+10FFFF) is kept as written.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("none") << QStringLiteral("AT and T") << QStringLiteral("AT and T");
    QTest::newRow("amp") << QStringLiteral("AT&amp;T") << QStringLiteral("AT&T");
    QTest::newRow("all five") << QStringLiteral("&lt;&gt;&quot;&apos;&amp;") << QStringLiteral("<>\"'&");
    QTest::newRow("amp first") << QStringLiteral("&amp;lt;") << QStringLiteral("<");
    // Named entities match only in their exact case: "&AMP;" and "&Lt;" stay as written.
    QTest::newRow("case counts") << QStringLiteral("&AMP;&Lt;") << QStringLiteral("&AMP;&Lt;");
    QTest::newRow("unknown name") << QStringLiteral("&nbsp;&#233;") << QStringLiteral("&nbsp;\u00e9");
    QTest::newRow("decimal reference") << QStringLiteral("MCDONALD&#39;S") << QStringLiteral("MCDONALD'S");
    QTest::newRow("accented letter") << QStringLiteral("caf&#233;") << QStringLiteral("caf\u00e9");
    QTest::newRow("hex reference") << QStringLiteral("&#x20AC;5 &#x20ac;6")
                                   << QStringLiteral("\u20ac5 \u20ac6");
    QTest::newRow("beyond the basic plane")
        << QStringLiteral("&#x1F950;&#129360;") << QStringLiteral("\U0001F950\U0001F950");
    QTest::newRow("leading zeros") << QStringLiteral("&#00039;") << QStringLiteral("'");
    QTest::newRow("amp first, then a reference") << QStringLiteral("&amp;#39;") << QStringLiteral("'");
    // A reference to a control character, here a line feed and a tab, becomes a space, so it
    // cannot break a field across lines.
    QTest::newRow("control character") << QStringLiteral("A&#10;B&#x9;C") << QStringLiteral("A B C");
    QTest::newRow("references to no character")
        << QStringLiteral("&#0;&#xD800;&#1114112;&#x110000;&#123456789;")
        << QStringLiteral("&#0;&#xD800;&#1114112;&#x110000;&#123456789;");
    // References with no digits, an upper-case X, a missing semicolon, or a character that is not
    // a digit are left untouched.
    QTest::newRow("not references") << QStringLiteral("&#;&#x;&#X41;&#39 &#3a;&#x4G;")
                                    << QStringLiteral("&#;&#x;&#X41;&#39 &#3a;&#x4G;");
}

void TestStatementReaders::entities()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(decodeEntities(text), decoded);
}

void TestStatementReaders::decoding_data()
{
    // The encoding is chosen from the bytes. A byte-order mark names UTF-8, UTF-16 or UTF-32.
    // Without one, bytes that are valid UTF-8 are read as UTF-8, and anything else as
    // Windows-1252, where the rows show 0x80 reading as the euro sign.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    const QString cafe = QStringLiteral("Caf\u00e9 \u20ac");
    QTest::newRow("ascii") << QByteArray("abc") << "abc";
    QTest::newRow("utf-8") << cafe.toUtf8() << cafe;
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") + cafe.toUtf8() << cafe;
    QTest::newRow("utf-16le bom") << utf16(cafe, QStringConverter::Utf16LE) << cafe;
    QTest::newRow("utf-16be bom") << utf16(cafe, QStringConverter::Utf16BE) << cafe;
    QTest::newRow("utf-32le bom") << utf16(cafe, QStringConverter::Utf32LE) << cafe;
    QTest::newRow("windows-1252") << QByteArray("Caf\xE9 \x80") << cafe;
    // A byte that Windows-1252 leaves unassigned is kept as the code point of the same number,
    // U+0081 here, rather than dropped.
    QTest::newRow("1252 unassigned byte") << QByteArray("a\x81") << QStringLiteral("a\u0081");
    QTest::newRow("latin-1 letters") << QByteArray("M\xFCller pr\xE9pay\xE9\x65")
                                     << QStringLiteral("M\u00fcller pr\u00e9pay\u00e9e");
    // A UTF-8 sequence cut short at the end makes the bytes invalid UTF-8, so the whole text falls
    // back to the single-byte reading.
    QTest::newRow("cut utf-8 sequence") << QByteArray("ab\xC3") << QStringLiteral("ab\u00c3");
    QTest::newRow("empty") << QByteArray() << "";
}

void TestStatementReaders::decoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeStatementText(bytes), text);
}

void TestStatementReaders::numericDates_data()
{
    // Dotted dates are read day first whatever dayFirst says, and ISO dates year first. A date
    // without a year takes the year of the fixed today set in initTestCase, which is why the year
    // comes out as 2026.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QDate>("date");
    QTest::newRow("month first") << "01/05/24" << false << QDate(2024, 1, 5);
    QTest::newRow("day first") << "01/05/24" << true << QDate(2024, 5, 1);
    QTest::newRow("day first thirteen") << "13/01/24" << true << QDate(2024, 1, 13);
    QTest::newRow("thirteen month first") << "13/01/24" << false << QDate();
    QTest::newRow("hyphens") << "01-05-2024" << false << QDate(2024, 1, 5);
    QTest::newRow("iso") << "2024-01-05" << false << QDate(2024, 1, 5);
    QTest::newRow("iso day first") << "2024-01-05" << true << QDate(2024, 1, 5);
    QTest::newRow("dots are day first") << "04.11.2009" << false << QDate(2009, 11, 4);
    QTest::newRow("dots day first") << "04.11.2009" << true << QDate(2009, 11, 4);
    QTest::newRow("dots year first") << "2025.12.04" << true << QDate(2025, 12, 4);
    // A number with one dot, signed or not, is an amount and not a date. This is what keeps amount
    // columns from being taken for dates.
    QTest::newRow("an amount is no date") << "1.05" << false << QDate();
    QTest::newRow("negative amount is no date") << "-4.50" << false << QDate();
    QTest::newRow("dots at end") << "1.5." << false << QDate();
    QTest::newRow("year inferred") << "1/5" << false << QDate(2026, 1, 5);
    QTest::newRow("year inferred, day first") << "13/1" << true << QDate(2026, 1, 13);
    // The order asked for is strict. With dayFirst set, 01/13/24 does not fall back to month
    // first; the CSV reader counts such lines apart instead.
    QTest::newRow("day first reads no line month first") << "01/13/24" << true << QDate();
    QTest::newRow("month first reads no line day first") << "13/01/2024" << false << QDate();
    QTest::newRow("words") << "Jan 5" << false << QDate();
    QTest::newRow("empty") << "" << false << QDate();
}

void TestStatementReaders::numericDates()
{
    QFETCH(QString, text);
    QFETCH(bool, dayFirst);
    QFETCH(QDate, date);
    // An invalid QDate compares equal only to another invalid QDate, so rows expecting no date
    // pass only when parseNumericDate returns an invalid one.
    QCOMPARE(parseNumericDate(text, dayFirst), date);
}

// ---- CSV -------------------------------------------------------------------------------

void TestStatementReaders::csvHelpers()
{
    // parseCsvDate reads month names too. It rejects a trailing space and text that only begins
    // with digits, such as a street address.
    QCOMPARE(parseCsvDate(QStringLiteral("04 Nov 2009"), false), QDate(2009, 11, 4));
    QCOMPARE(parseCsvDate(QStringLiteral("4 Nov 2009"), true), QDate(2009, 11, 4));
    QCOMPARE(parseCsvDate(QStringLiteral("COFFEE SHOP"), false), QDate());
    QCOMPARE(parseCsvDate(QStringLiteral("12 Main Street"), false), QDate());
    QCOMPARE(parseCsvDate(QStringLiteral("01/05/24 "), false), QDate());

    // The scores are pinned values of the two scoring helpers, so any change to the scoring shows
    // here first. ".5", "2*3", "SHOP" and an amount with a currency code all score 0, even though
    // readStatementAmount itself reads "4.50 EUR".
    QCOMPARE(csvDateScore(QStringLiteral("01/05/24"), 2, false), 18);
    QCOMPARE(csvDateScore(QStringLiteral("Date"), 1, false), 100009);
    QCOMPARE(csvDateScore(QStringLiteral("post"), 0, false), 100010);
    QCOMPARE(csvDateScore(QStringLiteral("Posted"), 0, false), 0);

    QCOMPARE(csvAmountScore(QStringLiteral("Amount"), 2), 100008);
    QCOMPARE(csvAmountScore(QStringLiteral("-4.50"), 1), 39);
    QCOMPARE(csvAmountScore(QStringLiteral("$1,234.50"), 0), 40);
    QCOMPARE(csvAmountScore(QStringLiteral("(4.50)"), 0), 40);
    QCOMPARE(csvAmountScore(QStringLiteral("4.50-"), 0), 40);
    QCOMPARE(csvAmountScore(QStringLiteral("45"), 1), 19);
    QCOMPARE(csvAmountScore(QStringLiteral("4.5"), 0), 20);
    QCOMPARE(csvAmountScore(QStringLiteral("4."), 0), 20);
    QCOMPARE(csvAmountScore(QStringLiteral(".5"), 0), 0);
    QCOMPARE(csvAmountScore(QStringLiteral("2*3"), 0), 0);
    QCOMPARE(csvAmountScore(QStringLiteral("SHOP"), 0), 0);
    QCOMPARE(csvAmountScore(QStringLiteral("-1.234,56"), 0), 40);
    QCOMPARE(csvAmountScore(QStringLiteral("-12,50"), 1), 39);
    QCOMPARE(csvAmountScore(QStringLiteral("12,5"), 0), 20);
    QCOMPARE(csvAmountScore(QStringLiteral("\u20ac-4.50"), 0), 40);
    QCOMPARE(csvAmountScore(QStringLiteral("4.50 EUR"), 0), 0);

    // Pins the shapes extractCheckNumber accepts. "Check #0456" gives nothing, "Check 0456" gives
    // "456" without its zero, "-5 0 12" gives "12", and an eleven-digit run is passed over for the
    // "3" after it. The null text means no number.
    QCOMPARE(extractCheckNumber(QStringLiteral("CHECK 123")), QStringLiteral("123"));
    QCOMPARE(extractCheckNumber(QStringLiteral("Check #0456")), QString());
    QCOMPARE(extractCheckNumber(QStringLiteral("Check 0456")), QStringLiteral("456"));
    QCOMPARE(extractCheckNumber(QStringLiteral("CHK_+77~x")), QStringLiteral("77"));
    QCOMPARE(extractCheckNumber(QStringLiteral("-5 0 12")), QStringLiteral("12"));
    QCOMPARE(extractCheckNumber(QStringLiteral("99999999999 3")), QStringLiteral("3"));
    QCOMPARE(extractCheckNumber(QString()), QString());
}

void TestStatementReaders::csvLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QStringList>("records");

    // 13/01/24 reads only day first. Read month first, that line is counted under the other order
    // and left out. Read day first, both lines are kept, and the first becomes 1 May.
    const QByteArray coffee = "Date,Description,Amount\n01/05/24,COFFEE SHOP,-4.50\n13/01/24,BAKERY,-2.00\n";
    QTest::newRow("header and lines")
        << coffee << false << QStringList{"2024-01-05|||COFFEE SHOP|-450", dateOrder(1, 0)};
    QTest::newRow("day first") << coffee << true
                               << QStringList{"2024-05-01|||COFFEE SHOP|-450", "2024-01-13|||BAKERY|-200"};
    // Without a header, roles come from the values. The column of small whole numbers becomes the
    // code, and the longer text becomes the payee.
    QTest::newRow("no header: roles from the values")
        << QByteArray(
               "01/05/24,-45.20,101,GROCERY STORE ON MAIN\n01/06/24,12.00,102,PAYROLL DEPOSIT WEEKLY\n")
        << false
        << QStringList{"2024-01-05|101||GROCERY STORE ON MAIN|-4520",
                       "2024-01-06|102||PAYROLL DEPOSIT WEEKLY|1200"};
    // A numeric zone offset after the time is dropped. Five digits after the time are not an
    // offset, so in the next row that date is unreadable and its line counted as undated.
    QTest::newRow("a numeric zone after the time")
        << QByteArray("Date,Description,Amount\n2024-03-01 14:22:11 +0100,CAFE,-4.50\n"
                      "03/02/2024 8:05 PM -0500,BOOKS,-12.00\n")
        << false << QStringList{"2024-03-01|||CAFE|-450", "2024-03-02|||BOOKS|-1200"};
    QTest::newRow("a number after the time is no zone")
        << QByteArray(
               "Date,Description,Amount\n2024-03-01 14:22:11 12345,CAFE,-4.50\n2024-03-02,BOOKS,-12.00\n")
        << false << QStringList{"2024-03-02|||BOOKS|-1200", leftOut(1, 0, 0)};
    // Commas inside a quoted text field are removed from the payee. A quoted amount keeps its
    // grouping and reads as 1,234.56.
    QTest::newRow("quoted commas") << QByteArray("\"01/05/24\",\"ACME, INC\",\"1,234.56\"\n") << false
                                   << QStringList{"2024-01-05|||ACME INC|123456"};
    QTest::newRow("quoted comma after a digit goes")
        << QByteArray("01/05/24,\"UNIT 4, MAIN ST\",-1.00\n") << false
        << QStringList{"2024-01-05|||UNIT 4 MAIN ST|-100"};
    // A quote that does not open a field is an ordinary character, later stripped from the payee.
    // It does not start a quoted field that would run on to the next line.
    QTest::newRow("a quote inside a field is a character")
        << QByteArray("Date,Payee,Amount\n01/05/24,5\" PIPE, -1.00\n01/06/24,SHOP,-2.00\n") << false
        << QStringList{"2024-01-05|||5 PIPE|-100", "2024-01-06|||SHOP|-200"};
    QTest::newRow("dollar comma inside quotes is text")
        << QByteArray("01/05/24,\"PAID $, THANKS\",-1.00\n") << false
        << QStringList{"2024-01-05|||PAID $ THANKS|-100"};
    // An unclosed quote would swallow the rest of the file, so the reader refuses rather than
    // guess where lines end. The message names the line where the quote opens.
    QTest::newRow("quoted field never closed throws")
        << QByteArray("Date,Payee,Amount\n01/05/24,\"SHOP,-1.00\n01/06/24,SHOP,-2.00\n") << false
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "Malformed CSV File. The quotation mark that opens a field on line 2 is never "
                           "closed, so the rest of the file cannot be told into its lines. Nothing was "
                           "imported.")};
    // Only a pending line, with an amount, is a transaction to be told of.
    QTest::newRow("lines without digits in the date column are not counted, but for pending lines")
        << QByteArray(
               "Date,Payee,Amount\n01/05/24,SHOP,-1.00\nTotal,,-1.00\n,,\nPending,CAFE,-3.00\nNote,,\n")
        << false << QStringList{"2024-01-05|||SHOP|-100", leftOut(1, 0, 0)};
    // An empty amount is unreadable, not zero. Booking it as 0.00 would add a transaction the bank
    // never reported.
    QTest::newRow("a line whose amount is missing is left out, not booked as 0.00")
        << QByteArray("Date,Payee,Amount\n01/05/24,SHOP,\n01/06/24,CAFE,-3.00\n") << false
        << QStringList{"2024-01-06|||CAFE|-300", leftOut(0, 0, 1)};
    // With debit and credit columns, the debit is made negative. A line empty in both columns
    // counts as one unreadable amount.
    QTest::newRow("debit and credit: one may be empty, not both")
        << QByteArray("Date,Payee,Debit,Credit\n01/05/24,SHOP,4.00,\n01/06/24,PAY,,10.00\n01/07/24,NONE,,\n")
        << false << QStringList{"2024-01-05|||SHOP|-400", "2024-01-06|||PAY|1000", leftOut(0, 0, 1)};
    // The record limit is 9,999,999,999,999.99 either way, far below what readStatementAmount can
    // hold. A single amount past it refuses the whole file.
    QTest::newRow("debit too large")
        << QByteArray("Date,Payee,Debit,Credit\n01/05/24,SHOP,10000000000000.00,\n") << false
        << QStringList{
               QStringLiteral("throws: ")
               + QStringLiteral(
                   "Line 2 of the statement holds the amount 10000000000000.00, beyond the largest "
                   "amount Velmora can keep (9,999,999,999,999.99 either way). Nothing was imported.")};
    // The limit itself is accepted on both sides: -999999999999999 and 999999999999999 hundredths.
    QTest::newRow("the largest amount a record may hold")
        << QByteArray("Date,Payee,Amount\n01/05/24,A,-9999999999999.99\n01/06/24,B,9999999999999.99\n")
        << false << QStringList{"2024-01-05|||A|-999999999999999", "2024-01-06|||B|999999999999999"};
    QTest::newRow("a line number counts the lines of quoted fields")
        << QByteArray("Date,Payee,Amount\r\n01/05/24,\"TWO\r\nLINES\",1.00\r\n01/06/24,B,-10000000000000\r\n")
        << false
        << QStringList{
               QStringLiteral("throws: ")
               + QStringLiteral(
                   "Line 4 of the statement holds the amount -10000000000000, beyond the largest "
                   "amount Velmora can keep (9,999,999,999,999.99 either way). Nothing was imported.")};
    // Text fields lose doubled dashes, tildes and extra spaces, and entities are decoded, so the
    // payee reads "AT&T MOBILE".
    QTest::newRow("cleaning: dashes, spaces, tildes, entities")
        << QByteArray("01/05/24,  AT&amp;T  --  MOBILE~ ,-1.00\n") << false
        << QStringList{"2024-01-05|||AT&T MOBILE|-100"};
    // Here the only data line has a fourth, non-empty field, 1 of 1, so the file is refused. Where
    // only some lines are wider, the rows further down expect those lines to be left out and
    // counted instead.
    QTest::newRow("field beyond the width throws")
        << QByteArray("Date,Payee,Amount\n01/05/24,SHOP,-1.00,EXTRA\n") << false
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "Malformed CSV File. 1 of its 1 lines do not have the 3 fields that its header "
                           "names (line 2 has 4), so their columns cannot be told apart. A field that holds "
                           "a comma must stand in quotation marks: export the statement again and import it "
                           "again. Nothing was imported.")};
    // A trailing empty field, as some exports write, is not counted as an extra field.
    QTest::newRow("empty field beyond the width is accepted")
        << QByteArray("Date,Payee,Amount\n01/05/24,SHOP,-1.00,\n") << false
        << QStringList{"2024-01-05|||SHOP|-100"};
    // The width comes from the first line with three fields, so the two-field title line above the
    // header does not set it.
    QTest::newRow("width from the first line of three fields")
        << QByteArray("Statement,2024\nDate,Payee,Amount\n01/05/24,SHOP,-1.00\n") << false
        << QStringList{"2024-01-05|||SHOP|-100"};
    QTest::newRow("debit and credit columns")
        << QByteArray("Date,Description,Debit,Credit\n01/05/24,RENT,500.00,\n01/06/24,PAY,,1200.00\n")
        << false << QStringList{"2024-01-05|||RENT|-50000", "2024-01-06|||PAY|120000"};
    // Withdrawal and deposit columns are read by size alone, ignoring any sign written in them:
    // -20.00 out gives -2000, and (3.00) in gives +300.
    QTest::newRow("withdrawals and deposits by magnitude")
        << QByteArray("Date,Payee,Withdrawals,Deposits\n01/05/24,ATM,-20.00,\n01/06/24,REFUND,,(3.00)\n")
        << false << QStringList{"2024-01-05|||ATM|-2000", "2024-01-06|||REFUND|300"};
    // When the file has both, the single amount column is used and the debit and credit columns
    // are ignored, so -4.50 is not counted twice.
    QTest::newRow("an amount column wins over debit and credit")
        << QByteArray("Date,Payee,Debit,Credit,Amount\n01/05/24,SHOP,4.50,,-4.50\n") << false
        << QStringList{"2024-01-05|||SHOP|-450"};
    // A Debit column on its own is taken as the amount as written, positive here. It is not
    // negated the way a debit beside a Credit column is.
    QTest::newRow("a debit column alone is scored") << QByteArray("Date,Payee,Debit\n01/05/24,SHOP,4.50\n")
                                                    << false << QStringList{"2024-01-05|||SHOP|450"};
    QTest::newRow("parentheses and trailing minus are negative")
        << QByteArray("Date,Payee,Amount\n01/05/24,A,(12.34)\n01/05/24,B,12.34-\n") << false
        << QStringList{"2024-01-05|||A|-1234", "2024-01-05|||B|-1234"};
    // A cell that begins with "=" or holds an operator is counted as unreadable; nothing evaluates
    // it.
    QTest::newRow("no formula reaches the evaluator")
        << QByteArray("Date,Payee,Amount\n01/05/24,A,2*3\n01/05/24,B,=5\n") << false
        << QStringList{leftOut(0, 0, 2)};
    // A cheque word at the start of the payee puts its number in the code. The payee keeps the
    // whole text.
    QTest::newRow("payee CHECK 123 gives the code")
        << QByteArray("Date,Description,Amount\n01/05/24,CHECK 123,-10.00\n") << false
        << QStringList{"2024-01-05|123||CHECK 123|-1000"};
    // A memo that opens with a cheque word names the cheque, with "#" as in every reader.
    QTest::newRow("a short memo column keeps its memos")
        << QByteArray("Date,Description,Amount,Memo\n01/05/24,SHOP ON THE CORNER,-1.00,Check #0456\n"
                      "01/06/24,SHOP ON THE CORNER,-1.00,Check 0456\n")
        << false
        << QStringList{"2024-01-05|456|Check #0456|SHOP ON THE CORNER|-100",
                       "2024-01-06|456|Check 0456|SHOP ON THE CORNER|-100"};
    QTest::newRow("a short notes column keeps its notes")
        << QByteArray("Date,Description,Amount,Notes\n01/05/24,SHOP ON THE CORNER,-1.00,Gift\n"
                      "01/06/24,SHOP ON THE CORNER,-1.00,Tea\n")
        << false
        << QStringList{"2024-01-05||Gift|SHOP ON THE CORNER|-100", "2024-01-06||Tea|SHOP ON THE CORNER|-100"};
    QTest::newRow("a payee column of short texts keeps them")
        << QByteArray("Date,Payee,Amount,Notes\n01/05/24,CAFE,-1.00,A LONG NOTE ABOUT THE VISIT\n"
                      "01/06/24,BAR,-2.00,ANOTHER RATHER LONG NOTE\n")
        << false
        << QStringList{"2024-01-05||A LONG NOTE ABOUT THE VISIT|CAFE|-100",
                       "2024-01-06||ANOTHER RATHER LONG NOTE|BAR|-200"};
    // Without header words, the longest text becomes the payee, the shorter text the memo, and the
    // small number the code.
    QTest::newRow("without header words the longest text is the payee")
        << QByteArray("01/05/24,-1.00,7,SHOP,A VERY LONG MEMO TEXT INDEED\n") << false
        << QStringList{"2024-01-05|7|SHOP|A VERY LONG MEMO TEXT INDEED|-100"};
    // With a Num column supplying the code, the Memo column keeps its long text as the memo, and
    // the description stays the payee.
    QTest::newRow("memo column beside a code column")
        << QByteArray(
               "Date,Num,Description,Amount,Memo\n01/05/24,7,SHOP,-1.00,A VERY LONG MEMO TEXT INDEED\n")
        << false << QStringList{"2024-01-05|7|A VERY LONG MEMO TEXT INDEED|SHOP|-100"};
    QTest::newRow("dots and month names")
        << QByteArray("Date,Payee,Amount\n04.11.2009,A,1.00\n04 Nov 2009,B,2.00\n") << false
        << QStringList{"2009-11-04|||A|100", "2009-11-04|||B|200"};
    QTest::newRow("dots day first") << QByteArray("Date,Payee,Amount\n04.11.2009,A,1.00\n") << true
                                    << QStringList{"2009-11-04|||A|100"};
    QTest::newRow("dots year first") << QByteArray("Date,Payee,Amount\n2025.12.04,A,1.00\n") << false
                                     << QStringList{"2025-12-04|||A|100"};
    // Two-digit numbers between points are day first, unless the file's dates lie closer
    // together read year first, as "yy.MM.dd" writes them.
    QTest::newRow("dots of two digits, year first")
        << QByteArray("Date,Payee,Amount\n24.03.01,A,-1.00\n24.03.15,B,-2.00\n24.03.28,C,-3.00\n") << false
        << QStringList{"2024-03-01|||A|-100", "2024-03-15|||B|-200", "2024-03-28|||C|-300"};
    // Day first is asked, yet both dates read year first, because read that way they fall two days
    // apart across a year end. Read day first, they would lie decades apart.
    QTest::newRow("dots of two digits, year first, across a year")
        << QByteArray("Date,Payee,Amount\n23.12.31,A,-1.00\n24.01.02,B,-2.00\n") << true
        << QStringList{"2023-12-31|||A|-100", "2024-01-02|||B|-200"};
    // Read day first, the three dates fall within one month, so they stay day first.
    QTest::newRow("dots of two digits, day first")
        << QByteArray("Date,Payee,Amount\n01.03.24,A,-1.00\n15.03.24,B,-2.00\n28.03.24,C,-3.00\n") << false
        << QStringList{"2024-03-01|||A|-100", "2024-03-15|||B|-200", "2024-03-28|||C|-300"};
    // Where the lines span a year at most read day first, they stay day first: a yearly line
    // of one day, and so too, read wrongly, a file of yy.MM.dd dates of two days.
    QTest::newRow("dots of two digits, one day of two years")
        << QByteArray("Date,Payee,Amount\n01.03.24,A,-1.00\n01.03.25,B,-2.00\n") << false
        << QStringList{"2024-03-01|||A|-100", "2025-03-01|||B|-200"};
    QTest::newRow("dots of two digits, year first, two days")
        << QByteArray("Date,Payee,Amount\n24.03.01,A,-1.00\n24.03.02,B,-2.00\n") << false
        << QStringList{"2001-03-24|||A|-100", "2002-03-24|||B|-200"};
    // One date alone shows nothing: it is read day first, as such dates mostly are.
    QTest::newRow("dots of two digits, one line")
        << QByteArray("Date,Payee,Amount\n24.03.01,A,-1.00\n") << false << QStringList{"2001-03-24|||A|-100"};
    // The order asked for holds for every line: a line that reads only the other way round
    // is counted, never read that way on its own.
    QTest::newRow("dates written both ways round")
        << QByteArray("Date,Payee,Amount\n13/01/2024,A,-1.00\n01/14/2024,B,-2.00\n01/02/2024,C,-3.00\n")
        << false << QStringList{"2024-01-14|||B|-200", "2024-01-02|||C|-300", dateOrder(1, 1)};
    // With day first asked, the middle line reads only month first and is counted; the first line
    // reads only day first. That gives dateOrder(1, 1), and 01/02/2024 reads as 1 February.
    QTest::newRow("dates written both ways round, day first")
        << QByteArray("Date,Payee,Amount\n13/01/2024,A,-1.00\n01/14/2024,B,-2.00\n01/02/2024,C,-3.00\n")
        << true << QStringList{"2024-01-13|||A|-100", "2024-02-01|||C|-300", dateOrder(1, 1)};
    // 13/13 and 00/05 read in neither order, so both lines are counted as undated, not as dates of
    // the other order.
    QTest::newRow("no date reads either way round: the header tells where they stand")
        << QByteArray("Date,Payee,Amount\n13/13/24,A,-1.00\n00/05/24,B,-2.00\n") << false
        << QStringList{leftOut(2, 0, 0)};
    // A column of small numbers next to the dates does not take the date role, even when every
    // date reads only day first.
    QTest::newRow("lines that read only day first still find the date column")
        << QByteArray("Date,Ref,Payee,Amount\n13/01/2024,5,SHOP,-1.00\n14/01/2024,6,CAFE,-2.00\n") << true
        << QStringList{"2024-01-13|||SHOP|-100", "2024-01-14|||CAFE|-200"};
    // Headers that name a balance, and the words for money out and in.
    QTest::newRow("payments, deposits and a running balance")
        << QByteArray("Date,Payee,Payments,Deposits,Running Balance\n01/05/24,SHOP,4.50,,95.50\n"
                      "01/06/24,PAY,,100.00,195.50\n")
        << false << QStringList{"2024-01-05|||SHOP|-450", "2024-01-06|||PAY|10000"};
    QTest::newRow("money out, money in and an available balance")
        << QByteArray("Date,Details,Money out,Money in,Available Balance\n01/05/24,SHOP,4.50,,95.50\n"
                      "01/06/24,PAY,,100.00,195.50\n")
        << false << QStringList{"2024-01-05|||SHOP|-450", "2024-01-06|||PAY|10000"};
    QTest::newRow("a balance headed in another language")
        << QByteArray("Date,Text,Value,Saldo\n01/05/24,SHOP,-4.50,95.50\n01/06/24,CAFE,-2.00,93.50\n")
        << false << QStringList{"2024-01-05|||SHOP|-450", "2024-01-06|||CAFE|-200"};
    // A balance column is never taken as the amount. With no text column, the payee stays empty.
    QTest::newRow("a balance serves no role")
        << QByteArray("Date,Amount,Balance\n01/05/24,-4.50,95.50\n01/06/24,-2.00,93.50\n") << false
        << QStringList{"2024-01-05||||-450", "2024-01-06||||-200"};
    // Debit words inside a description do not make that line a header.
    QTest::newRow("a debit word on a line of the statement is no header")
        << QByteArray("Date,Description,Amount\n01/05/24,CARD PAYMENT,-4.50\n01/06/24,Balance,-2.00\n")
        << false << QStringList{"2024-01-05|||CARD PAYMENT|-450", "2024-01-06|||Balance|-200"};
    // Without a header, a column that moves by another's values is the running balance.
    QTest::newRow("without a header, a balance beside the amount")
        << QByteArray("01/05/24,SHOP,-4.50,95.50\n01/06/24,CAFE,-2.00,93.50\n") << false
        << QStringList{"2024-01-05|||SHOP|-450", "2024-01-06|||CAFE|-200"};
    // A file with no header: a signed amount, a payee and a signed running balance. The last
    // line's quoted "-1,234" reads as thousands because the balance moves by exactly that: 3453.40
    // - 1234 = 2219.40.
    const QByteArray australian =
        "03/01/2024,-12.50,CORNER DELI,+1487.50\n03/02/2024,+2000.00,SALARY,+3487.50\n"
        "03/03/2024,-34.10,GAS STATION,+3453.40\n03/04/2024,\"-1,234\",RENT,\"+2,219.40\"\n";
    const QStringList australianRows{"2024-03-01|||CORNER DELI|-1250", "2024-03-02|||SALARY|200000",
                                     "2024-03-03|||GAS STATION|-3410", "2024-03-04|||RENT|-123400"};
    QTest::newRow("without a header: amount, payee, balance") << australian << false << australianRows;
    // The same lines, newest first. Read backwards, the balance still matches the amounts, and the
    // records keep the order of the file.
    QTest::newRow("without a header: amount, payee, balance, newest first")
        << QByteArray("03/04/2024,\"-1,234\",RENT,\"+2,219.40\"\n03/03/2024,-34.10,GAS STATION,+3453.40\n"
                      "03/02/2024,+2000.00,SALARY,+3487.50\n03/01/2024,-12.50,CORNER DELI,+1487.50\n")
        << false
        << QStringList{australianRows.at(3), australianRows.at(2), australianRows.at(1),
                       australianRows.at(0)};
    // Money out and money in without a header, beside a balance. 1487.50 + 2000.00 = 3487.50, and
    // 3487.50 - 34.10 = 3453.40, tell which column raises the balance. The quoted "2,500" reads as
    // thousands since 3453.40 + 2500 = 5953.40.
    const QByteArray canadian =
        "03/01/2024,CORNER DELI,12.50,,1487.50\n03/02/2024,SALARY,,2000.00,3487.50\n"
        "03/03/2024,GAS STATION,34.10,,3453.40\n03/04/2024,TAX REFUND,,\"2,500\",5953.40\n";
    const QStringList canadianRows{"2024-03-01|||CORNER DELI|-1250", "2024-03-02|||SALARY|200000",
                                   "2024-03-03|||GAS STATION|-3410", "2024-03-04|||TAX REFUND|250000"};
    // Its first line stands before any balance: the other column's moves tell it apart.
    QTest::newRow("without a header: money out only on the first line")
        << QByteArray("03/01/2024,CORNER DELI,12.50,,1487.50\n03/02/2024,SALARY,,2000.00,3487.50\n"
                      "03/04/2024,TAX REFUND,,\"2,500\",5987.50\n")
        << false
        << QStringList{"2024-03-01|||CORNER DELI|-1250", "2024-03-02|||SALARY|200000",
                       "2024-03-04|||TAX REFUND|250000"};
    QTest::newRow("without a header: payee, money out, money in, balance")
        << canadian << false << canadianRows;
    // The balance tells the columns of money out and in apart, whichever stands first.
    QTest::newRow("without a header: money in before money out")
        << QByteArray("03/01/2024,CORNER DELI,,12.50,1487.50\n03/02/2024,SALARY,2000.00,,3487.50\n"
                      "03/03/2024,GAS STATION,,34.10,3453.40\n")
        << false << canadianRows.mid(0, 3);
    // The balance moves by 4.50 and then by 5.50, against an amount of 2.00, so it fits neither
    // column as a running balance. The reader refuses rather than guess the amount, and names the
    // columns by position because there is no header.
    QTest::newRow("without a header two money columns that do not move together are refused")
        << QByteArray("01/05/24,SHOP,-4.50,95.50\n01/06/24,CAFE,-2.00,90.00\n") << false
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "The statement cannot be imported: Velmora cannot tell which of its columns 3 "
                           "and 4 holds the amount. Head that column \"Amount\", or the columns of money "
                           "paid out and in \"Debit\" and \"Credit\", and import the statement again.")};
    // A column of debit and credit words signs only amounts written without signs.
    QTest::newRow("a type column of DR and CR in any case")
        << QByteArray("Date,Payee,Amount,Type\n01/05/24,SHOP,4.50,dr\n01/06/24,PAY,10.00,CR\n") << false
        << QStringList{"2024-01-05|||SHOP|-450", "2024-01-06|||PAY|1000"};
    // The single letters D and C, in either case, sign the amounts too.
    QTest::newRow("a type column of D and C")
        << QByteArray("Date,Payee,Amount,DC\n01/05/24,SHOP,4.50,D\n01/06/24,PAY,10.00,c\n") << false
        << QStringList{"2024-01-05|||SHOP|-450", "2024-01-06|||PAY|1000"};
    // An amount that carries a sign keeps it even when the type word disagrees, so REFUND stays
    // +450 beside "Debit".
    QTest::newRow("signed amounts keep their signs beside a type column")
        << QByteArray("Date,Payee,Amount,Type\n01/05/24,SHOP,-4.50,Debit\n01/06/24,REFUND,4.50,Debit\n")
        << false << QStringList{"2024-01-05|||SHOP|-450", "2024-01-06|||REFUND|450"};
    // A single word that says neither way refuses the file when its amounts carry no sign, because
    // that line could be either.
    QTest::newRow("a type column of other words too refuses unsigned amounts")
        << QByteArray("Date,Payee,Amount,Kind\n01/05/24,SHOP,4.50,Debit\n01/06/24,MOVE,20.00,Transfer\n")
        << false
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "The statement cannot be imported: its amounts carry no sign, and its column "
                           "\"Kind\" holds \"Transfer\", which Velmora cannot tell as money paid out or "
                           "paid in, so it would book some payments as deposits. Export the statement with "
                           "signed amounts, or with columns of money paid out and in, and import it again. "
                           "Nothing was imported.")};
    // More card and bank words sign amounts: POS, ATM and Cheque as money out, Interest as money
    // in, and the short words "af" and "Bij" as out and in respectively.
    QTest::newRow("a type column of words for money out and in") << QByteArray(
        "Date,Payee,Amount,Kind\n01/05/24,SHOP,4.50,POS\n01/06/24,CASH,20.00,ATM\n"
        "01/07/24,RENT,500,Cheque\n01/08/24,INT,0.10,Interest\n01/09/24,A,1.00,af\n01/10/24,B,2.00,Bij\n")
                                                                 << false
                                                                 << QStringList{"2024-01-05|||SHOP|-450",
                                                                                "2024-01-06|||CASH|-2000",
                                                                                "2024-01-07|||RENT|-50000",
                                                                                "2024-01-08|||INT|10",
                                                                                "2024-01-09|||A|-100",
                                                                                "2024-01-10|||B|200"};
    // An unsigned file with no type column and no balance keeps its amounts positive, as written.
    QTest::newRow("an unsigned card file reads as written")
        << QByteArray("Date,Description,Amount\n05/03/24,PETROL STATION,45.00\n05/12/24,AIRLINE,1570.22\n")
        << false << QStringList{"2024-05-03|||PETROL STATION|4500", "2024-05-12|||AIRLINE|157022"};
    // Amounts such as 1.05 and 3.10 are not taken for dotted dates, so the first column stays the
    // date.
    QTest::newRow("small amounts are no dates")
        << QByteArray("01/05/24,1.05,SHOP\n01/06/24,3.10,CAFE\n") << false
        << QStringList{"2024-01-05|||SHOP|105", "2024-01-06|||CAFE|310"};
    QTest::newRow("crlf") << QByteArray("Date,Payee,Amount\r\n01/05/24,A,1.00\r\n01/06/24,B,2.00\r\n")
                          << false << QStringList{"2024-01-05|||A|100", "2024-01-06|||B|200"};
    // A bare carriage return ends lines as well.
    QTest::newRow("cr only") << QByteArray("Date,Payee,Amount\r01/05/24,A,1.00\r") << false
                             << QStringList{"2024-01-05|||A|100"};
    // The line that begins at the comma has an amount but no date: told as undated.
    QTest::newRow("dollar comma starts a line") << QByteArray("Date,Payee,Amount\n01/05/24,PAY$,ME,-1.00\n")
                                                << false << QStringList{leftOut(1, 0, 0)};
    // Fewer than three fields, or no column of dates, gives no records and no refusal.
    QTest::newRow("one or two fields only") << QByteArray("01/05/24,1.00\nA\n") << false << QStringList{};
    QTest::newRow("no date column") << QByteArray("a,b,c\nd,e,f\n") << false << QStringList{};
    // Which field it lost cannot be told, so no field is read in the wrong column.
    QTest::newRow("a line short of the header's fields is left out")
        << QByteArray(
               "Date,Num,Description,Amount,Memo\n01/05/24,7,A,1.00,LONG MEMO TEXT HERE\n01/06/24,8,B,2.00\n"
               "01/07/24,9,C,3.00,\n")
        << false
        << QStringList{"2024-01-05|7|LONG MEMO TEXT HERE|A|100", "2024-01-07|9||C|300",
                       leftOut(0, 0, 0, 0, 0, 1)};
    // The unquoted comma in the name gives four fields where the header has three. Unlike a split
    // amount (next row), it is not joined back, so the line is left out and counted under other
    // field counts.
    QTest::newRow("a line of more fields than the header is left out")
        << QByteArray("Date,Payee,Amount\n01/05/24,SMITH, J,-1.00\n01/06/24,B,-2.00\n01/07/24,C,-3.00\n")
        << false << QStringList{"2024-01-06|||B|-200", "2024-01-07|||C|-300", leftOut(0, 0, 0, 0, 0, 1)};
    // An unquoted amount that was split at its group commas is joined back, so -1,200.00 and
    // 12,345,678.90 read whole.
    QTest::newRow("unquoted thousands are joined again")
        << QByteArray("Date,Payee,Amount,Balance\n01/05/24,RENT,-1,200.00,\n01/06/24,PAY,12,345,678.90,\n"
                      "01/07/24,B,-2.00,\n")
        << false
        << QStringList{"2024-01-05|||RENT|-120000", "2024-01-06|||PAY|1234567890", "2024-01-07|||B|-200"};
    // Lines above the header that hold dates in other columns are not read as data; the header is
    // found first.
    QTest::newRow("a summary above the header is read past") << QByteArray(
        "Account,Checking,12345\nFrom,01/01/2024,To,01/31/2024\nDate,Payee,Amount\n01/05/24,A,-1.00\n")
                                                             << false << QStringList{"2024-01-05|||A|-100"};
    // A repeated header inside the data starts a new section. Lines of both sections are kept
    // because none of them repeats.
    QTest::newRow("a header repeated below a few lines keeps them")
        << QByteArray("Date,Payee,Amount\n01/05/24,A,-1.00\nDate,Payee,Amount\n01/06/24,B,-2.00\n") << false
        << QStringList{"2024-01-05|||A|-100", "2024-01-06|||B|-200"};
    // A file separated by semicolons (or, in the next row, by tabs) is refused with a message
    // naming its separator, not read as one wide column.
    QTest::newRow("semicolons")
        << QByteArray("Date;Payee;Amount\n01/05/24;A;-1,00\n") << false
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "The columns of this statement are separated by \";\", not by commas, so Velmora "
                           "cannot tell them apart. Export the statement from your bank as comma-separated "
                           "values (CSV), or save it so with commas between its columns, and import it "
                           "again.")};
    QTest::newRow("tabs")
        << QByteArray("Date\tPayee\tAmount\n01/05/24\tA\t-1.00\n") << false
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "The columns of this statement are separated by tabs, not by commas, so Velmora "
                           "cannot tell them apart. Export the statement from your bank as comma-separated "
                           "values (CSV), or save it so with commas between its columns, and import it "
                           "again.")};
    // When no date form reads the values of the Date column, the file is refused and the message
    // quotes one value, rather than counting every line as undated.
    QTest::newRow("a date form not read")
        << QByteArray("Date,Payee,Amount\n05 01 2024,A,-1.00\n06 01 2024,B,-2.00\n") << false
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "The dates of this statement's column \"Date\" are written in a form Velmora "
                           "does not read, such as \"05 01 2024\". Export the statement with dates such as "
                           "01/31/2024, 31/01/2024, 2024-01-31 or 31 Jan 2024, and import it again.")};
    // Opening, closing and carried-forward balance lines are left out and counted as balances, 3
    // here, including the undated last one.
    QTest::newRow("opening and closing balances are left out")
        << QByteArray("Date,Payee,Amount\n01/01/24,Opening Balance,100.00\n01/05/24,A,-1.00\n"
                      "01/31/24,CLOSING BALANCE,99.00\nBalance carried forward,,99.00\n")
        << false << QStringList{"2024-01-05|||A|-100", leftOut(0, 0, 0, 3)};
    // A number that repeats on every line is treated as a card number and given no role.
    QTest::newRow("a card number on every line is neither code nor payee")
        << QByteArray("01/05/24,4321,-1.00,SHOP\n01/06/24,4321,-2.00,CAFE\n") << false
        << QStringList{"2024-01-05|||SHOP|-100", "2024-01-06|||CAFE|-200"};
    QTest::newRow("without a header a column of direction words is no payee")
        << QByteArray("01/05/24,4.50,Debit\n01/06/24,10.00,Credit\n") << false
        << QStringList{"2024-01-05||||-450", "2024-01-06||||1000"};
    // A Transaction Type column of short bank codes such as DD and BGC takes no role, and the
    // amounts keep their own signs.
    QTest::newRow("a transaction type column is neither payee, code nor memo")
        << QByteArray("Date,Transaction Type,Amount,Description\n01/05/24,DD,-4.50,POWER CO\n"
                      "01/06/24,BGC,10.00,SALARY\n")
        << false << QStringList{"2024-01-05|||POWER CO|-450", "2024-01-06|||SALARY|1000"};
    QTest::newRow("a debit/credit column signs unsigned amounts")
        << QByteArray(
               "Date,Description,Amount,Debit/Credit\n01/05/24,A,4.50,Debit\n01/06/24,B,10.00,Credit\n")
        << false << QStringList{"2024-01-05|||A|-450", "2024-01-06|||B|1000"};
    // The Chq No column gives the code. Where it is empty, a cheque word in the description gives
    // it. The Reference column is never used for the code.
    QTest::newRow("check and cheque number columns") << QByteArray(
        "Date,Chq No,Reference,Description,Amount\n01/05/24,101,88,A,-1.00\n01/06/24,,89,CHEQUE 102,-2.00\n")
                                                     << false
                                                     << QStringList{"2024-01-05|101||A|-100",
                                                                    "2024-01-06|102||CHEQUE 102|-200"};
    QTest::newRow("windows-1252") << QByteArray("Date,Payee,Amount\n01/05/24,Caf\xE9,1.00\n") << false
                                  << QStringList{QStringLiteral("2024-01-05|||Caf\u00e9|100")};
    // With the UTF-8 mark in front of the first header word, that word still reads as Debit, so
    // the mark must be gone before the fields are split.
    QTest::newRow("bom never joins the first field")
        << QByteArray("\xEF\xBB\xBF"
                      "Debit,Credit,Date,Payee\n10.00,,01/05/24,SHOP\n")
        << false << QStringList{"2024-01-05|||SHOP|-1000"};
    // A UTF-16 file is decoded before any line handling, so its CRLF line ends and its "$" amount
    // read just as they do in UTF-8.
    QTest::newRow("utf-16 survives the rewrites")
        << utf16(QStringLiteral("Date,Payee,Amount\r\n01/05/24,Caf\u00e9,$1.00\r\n"),
                 QStringConverter::Utf16LE)
        << false << QStringList{QStringLiteral("2024-01-05|||Caf\u00e9|100")};
    QTest::newRow("empty file") << QByteArray() << false << QStringList{};
}

// The CSV reader takes no outline, so an accounts line never appears for these rows.
void TestStatementReaders::csvLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, dayFirst);
    QFETCH(QStringList, records);
    QCOMPARE(outcome([&](StatementSkips* skips, StatementOutline*) {
                 return readCsvData(bytes, dayFirst, skips);
             }),
             records);
}

void TestStatementReaders::csvSamples_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QStringList>("records");

    // A column headed "notes" holds memos, however short they are.
    const QStringList payeeMemo{"2019-01-23||Note Text|Payee Name|-1000",
                                "2019-01-23|||Payee Name Only|-2000", "2019-01-23||Note Only Text||-3000",
                                "2019-01-23||||-4000"};
    QTest::newRow("actual-data-payee-memo") << "csv/actual-data-payee-memo.csv" << false << payeeMemo;
    QTest::newRow("gnucash-sample1") << "csv/gnucash-sample1.csv" << false
                                     << QStringList{"2015-05-01|45|Miscellaneous|Acme Inc.|-110000"};
    // The same file read day first: its date comes out with day and month swapped, since both
    // readings are valid dates.
    QTest::newRow("gnucash-sample1 day first")
        << "csv/gnucash-sample1.csv" << true << QStringList{"2015-01-05|45|Miscellaneous|Acme Inc.|-110000"};
    const QStringList kmymoney{"2009-11-04|||Direct Debit|-1875", "2009-11-06|||Direct Debit|-81948",
                               "2009-11-09|||Direct Debit|-1704", "2009-11-12|||Personal Cheque|-1000"};
    // Both settings give the same records, so this file's dates do not depend on the option.
    QTest::newRow("kmymoney-SampleBankAccount") << "csv/kmymoney-SampleBankAccount.csv" << false << kmymoney;
    QTest::newRow("kmymoney-SampleBankAccount day first")
        << "csv/kmymoney-SampleBankAccount.csv" << true << kmymoney;
    QTest::newRow("actual-windows-1252")
        << "csv/actual-windows-1252.csv" << false
        << QStringList{QStringLiteral("2025-12-04|||Caf\u00e9 R\u00e9my|10025"),
                       QStringLiteral("2025-12-05|||Boulangerie M\u00fcller|-4210")};
}

// SKIP_WITHOUT_SAMPLES returns from the slot before any sample is touched. Once the folder exists,
// each listed file must exist too, so a renamed sample fails instead of being skipped.
void TestStatementReaders::csvSamples()
{
    QFETCH(QString, file);
    QFETCH(bool, dayFirst);
    QFETCH(QStringList, records);
    SKIP_WITHOUT_SAMPLES();
    QVERIFY(QFile::exists(sample(file)));
    QCOMPARE(readFile("csv", sample(file), dayFirst), records);
}

// Fetches the columns of the current row of the calling slot. Every fixture table must therefore
// declare file, dayFirst and records with these types, and only slots whose _data slot declares
// them may call it.
void TestStatementReaders::checkFixture()
{
    QFETCH(QString, file);
    QFETCH(bool, dayFirst);
    QFETCH(QStringList, records);
    const QString path = fixture(file);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    // The reader comes from the suffix: csv, ofx and qif name themselves, and qfx maps to ofx. Any
    // other suffix would fall through readFile to the QIF reader.
    const QString suffix = QFileInfo(file).suffix();
    QCOMPARE(readFile(suffix == u"qfx" ? QStringLiteral("ofx") : suffix, path, dayFirst), records);
}

// Our own statements of the kinds banks write: one file for each way a CSV statement went
// wrong in use.
void TestStatementReaders::csvFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QStringList>("records");

    // Quoted amounts with a decimal comma lost it while the line was split.
    QTest::newRow("decimal comma") << "csv/decimal-comma.csv" << false
                                   << QStringList{"2024-01-08|||HARDWARE STORE|-123456",
                                                  "2024-01-09|||BAKERY|-1250", "2024-01-10|||SALARY|123456",
                                                  "2024-01-11|||FURNITURE|-123456", "2024-01-12|||REFUND|50"};
    // Marks of the currency are read as "$" is; anything else is left out, never 0.00.
    QTest::newRow("currency marks") << "csv/currency-marks.csv" << false
                                    << QStringList{"2024-01-08|||CAFE|-450", "2024-01-09|||BOOKSHOP|450",
                                                   "2024-01-10|||ONLINE SHOP|450",
                                                   "2024-01-11|||TEA ROOM|1200", leftOut(0, 0, 4)};
    // A memo over two lines, and quotation marks doubled inside quotes.
    QTest::newRow("quoted fields over lines")
        << "csv/multiline-memo.csv" << false
        << QStringList{"2024-01-08|101|Rent for January, flat 2|LANDLORD|-95000",
                       "2024-01-09||two line breaks here|THE CORNER SHOP|-320",
                       "2024-01-10||plain memo|GROCER|-1200"};
    // Placeholders before 1950 and beyond a year ahead are no posting dates.
    QTest::newRow("outlying dates") << "csv/outlying-date.csv" << false
                                    << QStringList{"2024-06-03|||COFFEE SHOP|-450",
                                                   "2024-06-04|||PAYROLL|120000", leftOut(0, 1, 0, 1)};
    QTest::newRow("an amount no record may hold")
        << "csv/huge-amount.csv" << false
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "Line 3 of the statement holds the amount 45,035,996,273,704.97, beyond the "
                           "largest amount Velmora can keep (9,999,999,999,999.99 either way). Nothing was "
                           "imported.")};

    // A month of dates written day first: read month first, the first twelve days land in
    // other months (there is no telling) and the other nineteen, which read only day first,
    // are left out and counted apart, so that the import can refuse the file.
    QStringList monthFirst;
    // Builds both expected lists for a file of 31 January days written day first, where line n is
    // SHOP n with amount -n. Read month first, days 1 to 12 become the first of month n (day 3
    // becomes 2024-03-01), and days 13 to 31, which are 19 lines, are counted under the other
    // order.
    QStringList dayFirst;
    for (int day = 1; day <= 31; ++day) {
        const QString rest = QStringLiteral("|||SHOP %1|-%2").arg(day).arg(day * 100);
        if (day <= 12)
            monthFirst << QDate(2024, day, 1).toString(Qt::ISODate) + rest;
        dayFirst << QDate(2024, 1, day).toString(Qt::ISODate) + rest;
    }
    // Only the month-first list gets the date-order line; read day first, every line is kept.
    monthFirst << dateOrder(19, 0);
    QTest::newRow("day-first dates read month first") << "csv/day-first-january.csv" << false << monthFirst;
    QTest::newRow("day-first dates read day first") << "csv/day-first-january.csv" << true << dayFirst;

    // Money out and in beside a running balance: the balance is never the amount.
    QTest::newRow("paid out, paid in and a balance")
        << "csv/paid-out-paid-in-balance.csv" << false
        << QStringList{"2024-01-02|||CORNER GROCER|-5430", "2024-01-05|||MONTHLY SALARY|140000",
                       "2024-01-09|||CITY POWER|-8890", "2024-01-15|||CASH MACHINE|-121140"};
    QTest::newRow("debit and credit amounts and a balance")
        << "csv/debit-credit-amount-balance.csv" << false
        << QStringList{"2024-01-03|||BUS PASS|-4500", "2024-01-04|||REFUND FROM SHOP|1299",
                       "2024-01-08|||BOOK CLUB|-999"};
    // A balance of whole numbers is no check number either.
    QTest::newRow("a whole-number balance")
        << "csv/whole-number-balance.csv" << false
        << QStringList{"2024-01-03|||NEWSAGENT|-300", "2024-01-04|||BAKERY|-300",
                       "2024-01-05|||POCKET MONEY|2000"};
    // Short memos stay memos; a memo naming a check still gives its number.
    QTest::newRow("a memo column of short texts")
        << "csv/memo-column.csv" << false
        << QStringList{"2024-01-03||Lunch|RIVERSIDE CAFE AND BAKERY|-640",
                       "2024-01-04||Bus fare|TOWN TRANSPORT TICKETS|-280",
                       "2024-01-06|118|Check 118|RIVERSIDE CAFE AND BAKERY|-510"};
    // Unsigned amounts take their sign from a column of debit and credit words.
    QTest::newRow("unsigned amounts and a type column")
        << "csv/type-column.csv" << false
        << QStringList{"2024-01-03|||COFFEE CART|-450", "2024-01-05|||EMPLOYER PAYROLL|150000",
                       "2024-01-07|||HARDWARE SHOP|-2399", "2024-01-09|||INTEREST|12"};
    // In a file of decimal commas, a point before three digits groups thousands.
    QTest::newRow("decimal commas and points between thousands")
        << "csv/decimal-comma-thousands.csv" << false
        << QStringList{"2024-01-08|||BAKERY|-1250", "2024-01-09|||SOFA|-123400", "2024-01-10|||SALARY|234567",
                       "2024-01-11|||CAR REPAIR|-1234500"};
    // Dotted dates are written day first, whatever the option says.
    const QStringList dotted{"2024-01-05|||BAKERY|-320", "2024-01-06|||CHEMIST|-745",
                             "2024-01-07|||MARKET|-1500", "2024-01-08|||SALARY|210000"};
    // Both settings give the same records, because dotted dates are read day first whatever the
    // option says.
    QTest::newRow("dotted dates") << "csv/dotted-dates.csv" << false << dotted;
    QTest::newRow("dotted dates, day first") << "csv/dotted-dates.csv" << true << dotted;
    // Money out and in under headers that name neither: no guess.
    QTest::newRow("money columns no header names")
        << "csv/unnamed-money-columns.csv" << false
        << QStringList{QStringLiteral(
               "throws: The statement cannot be imported: Velmora cannot tell which of its columns \"Out\" "
               "and \"In\" holds the amount. Head that column \"Amount\", or the columns of money paid out "
               "and in \"Debit\" and \"Credit\", and import the statement again.")};
}

// Shares checkFixture with the OFX and QIF fixture slots, so all three tables declare the same
// columns.
void TestStatementReaders::csvFixtures()
{
    checkFixture();
}

// The first pass looks at each field once; where that look settles a helper's answer, the
// helper must give the same. Amounts of the plain shape are read apart from the others,
// and the same text behind a space, no longer plain, must read alike.
void TestStatementReaders::csvFieldLooks_data()
{
    // Each row is one field probe. The slot checks every flag lookAtField sets against the helper
    // that flag answers for, so the rows span amounts, dates, payees and characters whose case
    // folding is unusual.
    QTest::addColumn<QString>("field");
    QTest::newRow("signed amount") << QStringLiteral("-1.00");
    QTest::newRow("three decimals, rounded") << QStringLiteral("+1234.505");
    QTest::newRow("three decimals, thousands in a file of decimal commas") << QStringLiteral("1.500");
    QTest::newRow("more digits than the plain reading takes") << QStringLiteral("1234567890123456.78");
    QTest::newRow("a point without decimals") << QStringLiteral("5.");
    QTest::newRow("a date") << QStringLiteral("06/30/2025");
    QTest::newRow("a date of eight digits") << QStringLiteral("20250630");
    QTest::newRow("a date with its time") << QStringLiteral("2025-06-30 08:14");
    QTest::newRow("a payee") << QStringLiteral("POS PURCHASE KROGER #1000");
    QTest::newRow("an entity, spaces around") << QStringLiteral(" AT&amp;T  MOBILE ");
    QTest::newRow("dashes twice") << QStringLiteral("A--B");
    QTest::newRow("a currency's code") << QStringLiteral("USD 4.50");
    QTest::newRow("parentheses and a dollar") << QStringLiteral("($4.50)");
    QTest::newRow("quoted thousands") << QStringLiteral("\"1,234.56\"");
    QTest::newRow("the minus sign") << QStringLiteral("\u22124.50");
    QTest::newRow("an accent") << QStringLiteral("CAF\u00C9 12");
    QTest::newRow("long s, Kelvin sign") << QStringLiteral("\u017FALE \u212A");
}

void TestStatementReaders::csvFieldLooks()
{
    QFETCH(QString, field);
    // lookAtField is the one look the first pass takes at a field. The checks below run only where
    // a flag is set, since a set flag promises the helper's answer and an unset one promises
    // nothing.
    const csv::CsvFieldLook look = csv::lookAtField(field);
    // The ascii flag must be exact either way: true exactly when every UTF-16 code unit is below
    // 0x80.
    QCOMPARE(look.ascii,
             std::all_of(field.cbegin(), field.cend(), [](QChar c) { return c.unicode() < 0x80; }));
    // With look.clean set, csvText must give the field back unchanged, and the digit flag must
    // match containsDigit.
    if (look.clean) {
        QCOMPARE(csv::csvText(field), field);
        QCOMPARE(look.digit, csv::containsDigit(field));
    }
    // An ASCII field flagged as holding a letter, or as no amount, must score 0 in amountScore and
    // leave the reading empty.
    if (look.ascii && (look.letter || look.noAmount)) {
        std::optional<StatementAmount> read;
        QCOMPARE(csv::amountScore(csv::csvAmountText(field), csv::NoWord, 0, &read), 0);
        QVERIFY(!read);
    }
    // A field flagged as no date must not read as a date in either order, in the plain or the
    // compact form. The cache argument is null.
    for (const bool compact : {false, true}) {
        if (look.clean && look.noDate) {
            QVERIFY(!csv::csvDate(field, false, nullptr, compact).isDate());
            QVERIFY(!csv::csvDate(field, true, nullptr, compact).isDate());
        }
    }
    // Writes out every member of the reading, so two readings compare equal only when the
    // hundredths, decimals, mark and the three flags all agree, not just the amount.
    const auto described = [](const std::optional<StatementAmount>& a) {
        return a ? QStringLiteral("%1 %2 %3 %4%5%6")
                       .arg(a->hundredths)
                       .arg(a->decimals)
                       .arg(int(a->mark))
                       .arg(a->pastTheCent)
                       .arg(a->pointMayGroup)
                       .arg(a->commaMayMark)
                 : QStringLiteral("none");
    };
    // The trailing space takes the field off the fast path for plain amounts. The reading must
    // still be the same in all four combinations of decimal comma and comma file.
    const QString general = field + QLatin1Char(' ');
    for (const bool decimalComma : {false, true}) {
        for (const bool commaFile : {false, true})
            QCOMPARE(described(readStatementAmount(field, decimalComma, commaFile)),
                     described(readStatementAmount(general, decimalComma, commaFile)));
    }
}

// The first pass keeps the fields of its lines for the second while they take little room
// beside the text, and the second reads the others again. Lines of tiny fields outgrow that
// room at once; a long line of fewer than three fields at the end, which no pass reads as a
// record, gives room for all or some of them: what the file gives must not change.
void TestStatementReaders::csvKeptLines_data()
{
    // Each row combines features that depend on what the first pass kept: quoted fields over
    // lines, rejoined thousands, repeated headers, balance lines, two date columns, and a
    // byte-order mark with decimal commas.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("quoted fields over lines, pending and total lines")
        << QByteArray("Date,Payee,Amount,Status\n1/5/24,\"A\nB\",-1,\n1/6/24,\"C,\"\"D\"\"\",2,Pending\n"
                      "Total,,1,\nPending,E,-3,\n1/7/24,F,\"1,234.50\",\n");
    QTest::newRow("split thousands, a line of other width, CR line ends")
        << QByteArray("Date,Payee,Amount\r1/5/24,A,-1,234.00\r1/6/24,B,2\r1/7/24,C\r1/8/24,D,-3,,\r");
    QTest::newRow("a repeated header and its repeats, a balance line")
        << QByteArray("Date,Payee,Amount,Balance\n1/5/24,A,-1,9\n1/6/24,B,2,11\nDate,Payee,Amount,Balance\n"
                      "1/6/24,B,2,11\n1/7/24,Opening balance,11,11\n1/8/24,C,-3,8\n");
    QTest::newRow("a date beside the column headed as the date")
        << QByteArray("Booked,Date,Payee,Amount\n1/4/24,1/5/24,A,-1\n1/5/24,1/6/24,B,2\n");
    QTest::newRow("byte-order mark, accents, decimal commas") << QByteArray(
        "\xEF\xBB\xBF"
        "Datum,Empf\xC3\xA4nger,Betrag\n05.01.2024,Caf\xC3\xA9,-1,50\n06.01.2024,B\xC3\xA4r,2,00\n");
}

void TestStatementReaders::csvKeptLines()
{
    QFETCH(QByteArray, bytes);
    // Reads month first. The unpadded result is the reference that each padded read is compared
    // with.
    const auto read = [](const QByteArray& data) {
        return outcome(
            [&](StatementSkips* skips, StatementOutline*) { return readCsvData(data, false, skips); });
    };
    const QStringList readAgain = read(bytes);
    // The padding line has two fields and no date, so it never becomes a record. Its length, three
    // times the file or 64 KiB of "x", changes how many lines the first pass can keep, and the
    // outcome must stay equal to the unpadded one.
    for (const qsizetype padding : {bytes.size() * 3, qsizetype(65536)})
        QCOMPARE(read(bytes + "Note," + QByteArray(padding, 'x') + '\n'), readAgain);
}

// Numeric dates are kept by a key packed from their units, and the last one apart: through
// one cache every text reads as it does alone, also texts alike but for a separator, a
// leading zero or their length.
void TestStatementReaders::numericDatesThroughCache()
{
    // Texts that differ only by a separator, leading zeros, a trailing part or their length. If
    // the cache key dropped any of these, a later text would get an earlier text's reading. The
    // repeats of "1/5/24" check that a cache hit answers like a miss.
    const QStringList texts = {
        "1/5/24",    "1/5/24",     "01/05/24",    "1-5-24",          "1.5.24",
        "-1-5-24",   "13/1/24",    "1/13/24",     "2024-01-05",      "2024-1-5",
        "1/5",       "1/5/2024",   "1/5/24",      "0001/05/24",      "12/31/2024/1",
        "1/5/20245", "01/05/2024", "2024-01-05-", "0000000001/5/24", "000000000001/5/24"};
    for (const bool dayFirst : {false, true}) {
        // A new cache for each order, so no reading of one order leaks into the other. Within an
        // order, every text goes through the same cache in turn.
        StatementDateCache cache;
        for (const QString& text : texts) {
            const StatementDate cached = readNumericDate(text, dayFirst, &cache);
            const StatementDate alone = readNumericDate(text, dayFirst);
            // Both the reading in the order asked and the reading the other way round must match
            // the call made without a cache.
            QCOMPARE(cached.asked, alone.asked);
            QCOMPARE(cached.other, alone.other);
        }
    }
}

// ---- OFX -------------------------------------------------------------------------------

void TestStatementReaders::ofxHelpers()
{
    // parseOfxDate takes the first eight digits and ignores any time and zone. 31 February, or a
    // twelve-digit value whose month would be 20, gives no date. Slashed and dashed forms are read
    // too, and a bare year is not.
    QCOMPARE(parseOfxDate(QStringLiteral("20240105120000[-5:EST]")), QDate(2024, 1, 5));
    QCOMPARE(parseOfxDate(QStringLiteral("20240105")), QDate(2024, 1, 5));
    QCOMPARE(parseOfxDate(QStringLiteral("19961004 ")), QDate(1996, 10, 4));
    QCOMPARE(parseOfxDate(QStringLiteral("20120231")), QDate());
    QCOMPARE(parseOfxDate(QStringLiteral("201120000000")), QDate());
    QCOMPARE(parseOfxDate(QStringLiteral("01/05/2024")), QDate(2024, 1, 5));
    QCOMPARE(parseOfxDate(QStringLiteral("2024-01-05")), QDate(2024, 1, 5));
    QCOMPARE(parseOfxDate(QString()), QDate());
    QCOMPARE(parseOfxDate(QStringLiteral("2024")), QDate());

    // The block holds a value with entities, a CDATA section, a value followed by a line break
    // before its closing tag, and an empty CHECKNUM at the end.
    const QString block = QStringLiteral("<NAME>AT&amp;T &lt;MOBILE&gt;<MEMO><![CDATA[a < b &amp; c]]></MEMO>"
                                         "<TRNAMT> 1.00\n</TRNAMT><CHECKNUM>");
    // Entities outside CDATA are decoded, while CDATA content is kept verbatim, "&amp;" included.
    // The leading space of " 1.00" is kept, but the value stops at the line break. ofxTagValue
    // matches the tag exactly as given, so "<name>" finds nothing.
    QCOMPARE(ofxTagValue(block, u"<NAME>"), QStringLiteral("AT&T <MOBILE>"));
    QCOMPARE(ofxTagValue(block, u"<MEMO>"), QStringLiteral("a < b &amp; c"));
    QCOMPARE(ofxTagValue(block, u"<TRNAMT>"), QStringLiteral(" 1.00"));
    QCOMPARE(ofxTagValue(block, u"<CHECKNUM>"), QString());
    QCOMPARE(ofxTagValue(block, u"<FITID>"), QString());
    QCOMPARE(ofxTagValue(block, u"<name>"), QString());
    // An unclosed CDATA is a refusal, not a value running on to the end of the block.
    QVERIFY_THROWS_EXCEPTION(OvRefusal, ofxTagValue(u"<NAME><![CDATA[open", u"<NAME>"));
}

void TestStatementReaders::chequeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number"); // the null text for none

    // A cheque word opening the text, in English, French or German spellings, optionally followed
    // by "#", "no.", "Number:" or "Nr.", and then the number. Leading zeros are dropped, so
    // "#0042" gives "42".
    QTest::newRow("check") << "CHECK 1042"
                           << "1042";
    QTest::newRow("chq") << "CHQ 1042"
                         << "1042";
    QTest::newRow("cheque with a hash and zeros") << "Cheque #0042"
                                                  << "42";
    QTest::newRow("number word") << "cheque no. 17 paid"
                                 << "17";
    QTest::newRow("number mark") << "Check Number: 318"
                                 << "318";
    QTest::newRow("nr") << "Scheck Nr. 5501"
                        << "5501";
    QTest::newRow("french") << "CH\u00c8QUE 8812"
                            << "8812";
    QTest::newRow("hash without space") << "CHECK#1042"
                                        << "1042";
    QTest::newRow("digits against the word") << "CHQ1042"
                                             << "1042";
    // Only a cheque word that opens the text names the line's own cheque: elsewhere it names
    // the account a transfer came from, or the cheque a fee was charged for.
    QTest::newRow("a fee naming a cheque later in the text")
        << "RETURNED CHECK FEE, CHECK # 319 FOR $45.33" << QString();
    QTest::newRow("the account of a transfer") << "TRANSFER FROM CHK 1234" << QString();
    QTest::newRow("the account of an online transfer") << "Online Transfer from CHK ...1234" << QString();
    QTest::newRow("a deposited cheque") << "MOBILE DEPOSIT CHECK 2210" << QString();
    QTest::newRow("chk and a hash") << "CHK #1234"
                                    << "1234";
    QTest::newRow("a payee behind the number") << "CHECK 1042 ACME PLUMBING"
                                               << "1042";
    QTest::newRow("leading spaces and a star") << "  *CHECK 1042"
                                               << "1042";
    QTest::newRow("a date behind the number") << "CHECK 1042 05/06"
                                              << "1042";
    // CHECKCARD and CHECKING are not cheque words. A number that is a date, an amount, zero,
    // longer than ten digits, or followed by a letter gives nothing.
    QTest::newRow("check card") << "CHECKCARD 0503 STARBUCKS" << QString();
    QTest::newRow("check card in two words") << "CHECK CARD 0503 STARBUCKS" << QString();
    QTest::newRow("checking") << "TRANSFER FROM CHECKING 5567" << QString();
    QTest::newRow("a date") << "CHECK 12/05/2024" << QString();
    QTest::newRow("an amount") << "CHECK 45.00" << QString();
    QTest::newRow("a word behind") << "CHECK 12A" << QString();
    QTest::newRow("zero") << "CHECK 0" << QString();
    QTest::newRow("too long") << "CHECK 12345678901" << QString();
    QTest::newRow("number first") << "1042 CHECK" << QString();
    QTest::newRow("no cheque") << "COFFEE 1042" << QString();
}

// One reader of a cheque number in a payee or memo, for every statement reader.
void TestStatementReaders::chequeNumbers()
{
    // Also compares isNull: for no number a reader must return the null QString, not an empty one,
    // and the expected column uses QString() to mean none.
    QFETCH(QString, text);
    QFETCH(QString, number);
    const QString read = chequeNumberIn(text);
    QCOMPARE(read, number);
    QCOMPARE(read.isNull(), number.isNull());
}

// A cheque number is what the statement says is one: its cheque-number field, or a cheque
// word that opens the payee or memo; "TRANSFER FROM CHK 1234" is a payee. The three readers
// agree, with the field and without.
void TestStatementReaders::chequeNumbersAlikeInEveryReader_data()
{
    // For each payee shape, with and without a cheque-number field of 77, four rows are added:
    // CSV, OFX with the text in NAME, OFX with it in MEMO, and QIF.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("code");

    const QList<std::pair<QByteArray, QString>> payees = {
        {"TRANSFER FROM CHK 1234", QString()},
        {"CHECK 1234", QStringLiteral("1234")},
        {"CHK #1234", QStringLiteral("1234")},
        {"Online Transfer from CHK ...1234", QString()},
        {"Cheque 1234", QStringLiteral("1234")},
        // Shapes of other banks.
        {"XFER TO CHQ 5678", QString()},
        {"ACH DEBIT CHECKING 1234", QString()},
        {"Check No. 1234 Paid", QStringLiteral("1234")},
        {"RETURNED CHECK FEE CHECK 1234", QString()},
    };
    for (const auto& [payee, inPayee] : payees) {
        for (const bool field : {true, false}) {
            // The field wins: with it, the code is "77" whatever the payee says. Without it, the
            // code is inPayee, which is null where the cheque word does not open the payee.
            const QString code = field ? QStringLiteral("77") : inPayee;
            // Every amount is 200.00, unsigned, and OFX blocks carry TRNTYPE CREDIT, so every
            // reader should book +20000 and only the code can differ.
            const QByteArray csv =
                field ? "Date,Description,Check Number,Amount\n05/03/2024," + payee + ",77,200.00\n"
                      : "Date,Description,Amount\n05/03/2024," + payee + ",200.00\n";
            const QByteArray ofx =
                "<OFX><BANKTRANLIST><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240503<TRNAMT>200.00"
                + QByteArray(field ? "<CHECKNUM>77" : "") + "<NAME>" + payee
                + "</STMTTRN></BANKTRANLIST></OFX>";
            const QByteArray qif = "!Type:Bank\nD05/03/2024\nT200.00\n" + QByteArray(field ? "N77\n" : "")
                                   + "P" + payee + "\n^\n";
            const QByteArray memo = "<OFX><BANKTRANLIST><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240503"
                                    "<TRNAMT>200.00"
                                    + QByteArray(field ? "<CHECKNUM>77" : "") + "<MEMO>" + payee
                                    + "</STMTTRN></BANKTRANLIST></OFX>";
            // The row name includes the payee text. The QByteArray temporaries live until the end
            // of the full expression, which covers the newRow call that reads constData.
            const QByteArray with = field ? " with a cheque-number field" : " without a cheque-number field";
            QTest::newRow(QByteArray("csv: " + payee + with).constData()) << "csv" << csv << code;
            QTest::newRow(QByteArray("ofx: " + payee + with).constData()) << "ofx" << ofx << code;
            QTest::newRow(QByteArray("ofx memo: " + payee + with).constData()) << "ofx" << memo << code;
            QTest::newRow(QByteArray("qif: " + payee + with).constData()) << "qif" << qif << code;
        }
    }
}

void TestStatementReaders::chequeNumbersAlikeInEveryReader()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, code);
    // Calls the readers with their defaults: no skips, no outline, and for CSV and QIF month
    // first.
    const XImportList items = kind == u"csv"   ? readCsvData(bytes, false)
                              : kind == u"qif" ? readQifData(bytes, false)
                                               : readOfxData(bytes);
    QCOMPARE(items.size(), 1);
    // Exactly one record of 200.00. A payee shape that split the line or lost its amount fails
    // here, before the code is compared.
    QCOMPARE(items.at(0).amount, qint64(20000));
    QCOMPARE(items.at(0).code, code);
}

void TestStatementReaders::ownAccounts()
{
    // The rows show matching that ignores case, spaces and dashes, and accepts one number ending
    // the other, as the national part "0417164300" does. Text around the number, a short tail such
    // as "4300", or texts of two digits or none do not match.
    QVERIFY(isOwnAccountText(u"NL91ABNA0417164300", u"NL91ABNA0417164300"));
    QVERIFY(isOwnAccountText(u"nl91 abna 0417 1643 00", u"NL91ABNA0417164300"));
    QVERIFY(isOwnAccountText(u"NL91ABNA0417164300", u"0417164300"));
    QVERIFY(isOwnAccountText(u"0417-164300", u"NL91ABNA0417164300"));
    QVERIFY(isOwnAccountText(u"12-3456-789", u"123456789"));
    QVERIFY(!isOwnAccountText(u"NL91ABNA0417164300", u"NL20INGB0001234567"));
    QVERIFY(!isOwnAccountText(u"TRANSFER TO NL91ABNA0417164300", u"NL91ABNA0417164300"));
    QVERIFY(!isOwnAccountText(u"4300", u"NL91ABNA0417164300"));
    // Equal texts that are very short still do not count as the own account, so a reference such
    // as 77 is never dropped as one.
    QVERIFY(!isOwnAccountText(u"77", u"77"));
    QVERIFY(!isOwnAccountText(u"", u""));
}

void TestStatementReaders::ofxBlocks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("records");

    // SGML form: tags without closing tags, one per line. The DEBIT's positive amount is negated.
    const QByteArray sgml =
        "<OFX><BANKTRANLIST>\n<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240105120000[-5:EST]\n"
        "<TRNAMT>4.50\n<FITID>1\n<NAME>COFFEE SHOP\n</STMTTRN>\n</BANKTRANLIST></OFX>\n";
    QTest::newRow("sgml debit positive") << sgml << QStringList{"2024-01-05|||COFFEE SHOP|-450"};
    // The same block with the amount already negative stays -450; it is not negated twice.
    QByteArray negative = sgml;
    negative.replace("<TRNAMT>4.50", "<TRNAMT>-4.50");
    QTest::newRow("sgml debit negative") << negative << QStringList{"2024-01-05|||COFFEE SHOP|-450"};
    QTest::newRow("xml form") << QByteArray(
        "<OFX><STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20240105120000[-5:EST]</DTPOSTED>"
        "<TRNAMT>4.50</TRNAMT><NAME>COFFEE SHOP</NAME></STMTTRN></OFX>")
                              << QStringList{"2024-01-05|||COFFEE SHOP|-450"};
    QTest::newRow("debit in another case is negated too")
        << QByteArray("<STMTTRN><TRNTYPE>Debit<DTPOSTED>20240105<TRNAMT>4.50<NAME>A</STMTTRN>")
        << QStringList{"2024-01-05|||A|-450"};
    // With no negative amount in the file, the types give the sign: DEBIT, CASH, CHECK, SRVCHG and
    // PAYMENT as money out, and DIV as money in.
    QTest::newRow("unsigned amounts signed by types of one way")
        << QByteArray("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>4.50<NAME>A</STMTTRN>"
                      "<STMTTRN><TRNTYPE>CASH<DTPOSTED>20240105<TRNAMT>20<NAME>B</STMTTRN>"
                      "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20240106<TRNAMT>45.00<NAME>C<CHECKNUM>12</STMTTRN>"
                      "<STMTTRN><TRNTYPE>SRVCHG<DTPOSTED>20240107<TRNAMT>1.00<NAME>D</STMTTRN>"
                      "<STMTTRN><TRNTYPE>DIV<DTPOSTED>20240108<TRNAMT>0.10<NAME>E</STMTTRN>"
                      "<STMTTRN><TRNTYPE>PAYMENT<DTPOSTED>20240109<TRNAMT>30.00<NAME>F</STMTTRN>")
        << QStringList{"2024-01-05|||A|-450", "2024-01-05|||B|-2000", "2024-01-06|12||C|-4500",
                       "2024-01-07|||D|-100", "2024-01-08|||E|10",    "2024-01-09|||F|-3000"};
    // POS, ATM, INT and XFER lines go either way.
    QTest::newRow("unsigned amounts beside a pos line")
        << QByteArray("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>4.50<NAME>A</STMTTRN>"
                      "<STMTTRN><TRNTYPE>POS<DTPOSTED>20240105<TRNAMT>25<NAME>B</STMTTRN>")
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "The statement cannot be imported: its amounts carry no sign, and its TRNTYPE "
                           "holds \"POS\", which Velmora cannot tell as money paid out or paid in, so it "
                           "would book some payments as deposits. Export the statement with signed amounts, "
                           "or with columns of money paid out and in, and import it again. Nothing was "
                           "imported.")};
    // With no negative amount and no type that can only be money out, positive amounts stay as
    // written, POS, ATM and XFER included.
    QTest::newRow("no negative amount and no type of money out: as written")
        << QByteArray("<STMTTRN><TRNTYPE>DIRECTDEP<DTPOSTED>20240105<TRNAMT>1500.00<NAME>PAYROLL</STMTTRN>"
                      "<STMTTRN><TRNTYPE>POS<DTPOSTED>20240106<TRNAMT>25.00<NAME>REFUND</STMTTRN>"
                      "<STMTTRN><TRNTYPE>ATM<DTPOSTED>20240107<TRNAMT>40.00<NAME>ATM DEPOSIT</STMTTRN>"
                      "<STMTTRN><TRNTYPE>XFER<DTPOSTED>20240108<TRNAMT>5.00<NAME>FROM SAVINGS</STMTTRN>")
        << QStringList{"2024-01-05|||PAYROLL|150000", "2024-01-06|||REFUND|2500",
                       "2024-01-07|||ATM DEPOSIT|4000", "2024-01-08|||FROM SAVINGS|500"};
    // Inside a card statement, CCSTMTRS, a PAYMENT is money in, while inside a bank's STMTRS, two
    // rows down, it is money out.
    const QByteArray card = "<CCSTMTRS><CCACCTFROM><ACCTID>4111</CCACCTFROM><BANKTRANLIST>";
    QTest::newRow("a card's payment is money in")
        << card
               + "<STMTTRN><TRNTYPE>PAYMENT<DTPOSTED>20240110<TRNAMT>752.09<NAME>THANK YOU</STMTTRN>"
                 "</BANKTRANLIST></CCSTMTRS>"
        << QStringList{"2024-01-10|||THANK YOU|75209"};
    QTest::newRow("an unsigned card statement")
        << card
               + "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240103<TRNAMT>45.00<NAME>PETROL</STMTTRN>"
                 "<STMTTRN><TRNTYPE>PAYMENT<DTPOSTED>20240110<TRNAMT>752.09<NAME>THANK YOU</STMTTRN>"
                 "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240112<TRNAMT>25.00<NAME>RETURN</STMTTRN>"
                 "</BANKTRANLIST></CCSTMTRS>"
        << QStringList{"2024-01-03|||PETROL|-4500", "2024-01-10|||THANK YOU|75209",
                       "2024-01-12|||RETURN|2500"};
    QTest::newRow("a bank's payment is money out")
        << QByteArray("<STMTRS><BANKTRANLIST><STMTTRN><TRNTYPE>PAYMENT<DTPOSTED>20240110<TRNAMT>75.00"
                      "<NAME>GAS BILL</STMTTRN><STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240111<TRNAMT>5.00"
                      "<NAME>REBATE</STMTTRN></BANKTRANLIST></STMTRS>")
        << QStringList{"2024-01-10|||GAS BILL|-7500", "2024-01-11|||REBATE|500"};
    QTest::newRow("unsigned amounts beside a type that tells neither way")
        << QByteArray("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>4.50<NAME>A</STMTTRN>"
                      "<STMTTRN><TRNTYPE>XFER<DTPOSTED>20240105<TRNAMT>20<NAME>B</STMTTRN>")
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "The statement cannot be imported: its amounts carry no sign, and its TRNTYPE "
                           "holds \"XFER\", which Velmora cannot tell as money paid out or paid in, so it "
                           "would book some payments as deposits. Export the statement with signed amounts, "
                           "or with columns of money paid out and in, and import it again. Nothing was "
                           "imported.")};
    // A signed amount anywhere in the file makes every amount read as written, so XFER no longer
    // needs a sign from its type.
    QTest::newRow("signed amounts beside a type that tells neither way")
        << QByteArray("<STMTTRN><TRNTYPE>POS<DTPOSTED>20240105<TRNAMT>-4.50<NAME>A</STMTTRN>"
                      "<STMTTRN><TRNTYPE>XFER<DTPOSTED>20240105<TRNAMT>20<NAME>B</STMTTRN>")
        << QStringList{"2024-01-05|||A|-450", "2024-01-05|||B|2000"};
    // Ids repeat where a bank does not make them unique: a line is left out only where an
    // earlier statement of the file holds it, with its id, date, amount and name.
    QTest::newRow("one bank id once")
        << QByteArray(
               "<STMTRS><BANKTRANLIST><STMTTRN><FITID>7<DTPOSTED>20240105<TRNAMT>-4.50<NAME>A</STMTTRN>"
               "<STMTTRN><FITID>8<DTPOSTED>20240105<TRNAMT>-4.50<NAME>A</STMTTRN></BANKTRANLIST>"
               "</STMTRS><STMTRS><BANKTRANLIST>"
               "<STMTTRN><FITID> 7 <DTPOSTED>20240105<TRNAMT>-4.50<NAME>A</STMTTRN>"
               "</BANKTRANLIST></STMTRS>")
        << QStringList{"2024-01-05|||A|-450", "2024-01-05|||A|-450", leftOut(0, 0, 0, 0, 1)};
    // None of these lines repeats a line of an earlier statement, so all three are kept even
    // though they share the id.
    QTest::newRow("a bank id of 0 on every line")
        << QByteArray("<STMTTRN><FITID>0<DTPOSTED>20240105<TRNAMT>-4.50<NAME>A</STMTTRN>"
                      "<STMTTRN><FITID>0<DTPOSTED>20240106<TRNAMT>1500.00<NAME>PAYROLL</STMTTRN>"
                      "<STMTTRN><FITID>0<DTPOSTED>20240106<TRNAMT>-4.50<NAME>A</STMTTRN>")
        << QStringList{"2024-01-05|||A|-450", "2024-01-06|||PAYROLL|150000", "2024-01-06|||A|-450"};
    // A repeat counts only across statements. Within one list, the same id, date, amount and name
    // are two real lines.
    QTest::newRow("one id, date and amount in one statement are two lines")
        << QByteArray("<STMTTRN><FITID>20240105<DTPOSTED>20240105<TRNAMT>-3.50<NAME>COFFEE</STMTTRN>"
                      "<STMTTRN><FITID>20240105<DTPOSTED>20240105<TRNAMT>-3.50<NAME>COFFEE</STMTTRN>")
        << QStringList{"2024-01-05|||COFFEE|-350", "2024-01-05|||COFFEE|-350"};
    // The first list holds one A line. In the second list, one identical copy of it is left out
    // and the other kept, along with the lines that differ in amount, date or name.
    QTest::newRow("an id of another line in the next statement")
        << QByteArray("<BANKTRANLIST><STMTTRN><FITID>5<DTPOSTED>20240105<TRNAMT>-3.50<NAME>A</STMTTRN>"
                      "</BANKTRANLIST><BANKTRANLIST>"
                      "<STMTTRN><FITID>5<DTPOSTED>20240105<TRNAMT>-3.50<NAME>A</STMTTRN>"
                      "<STMTTRN><FITID>5<DTPOSTED>20240105<TRNAMT>-3.50<NAME>A</STMTTRN>"
                      "<STMTTRN><FITID>5<DTPOSTED>20240105<TRNAMT>-9.00<NAME>A</STMTTRN>"
                      "<STMTTRN><FITID>5<DTPOSTED>20240107<TRNAMT>-3.50<NAME>A</STMTTRN>"
                      "<STMTTRN><FITID>5<DTPOSTED>20240105<TRNAMT>-3.50<NAME>B</STMTTRN></BANKTRANLIST>")
        << QStringList{"2024-01-05|||A|-350", "2024-01-05|||A|-350", "2024-01-05|||A|-900",
                       "2024-01-07|||A|-350", "2024-01-05|||B|-350", leftOut(0, 0, 0, 0, 1)};
    // Without ids the same rule holds on date, amount and name. The first list's two A lines
    // stand; the second list's one identical A line is left out as a repeat.
    QTest::newRow("blocks without an id in overlapping statements")
        << QByteArray("<BANKTRANLIST><STMTTRN><DTPOSTED>20240105<TRNAMT>-3.50<NAME>A</STMTTRN>"
                      "<STMTTRN><DTPOSTED>20240105<TRNAMT>-3.50<NAME>A</STMTTRN></BANKTRANLIST><BANKTRANLIST>"
                      "<STMTTRN><DTPOSTED>20240105<TRNAMT>-3.50<NAME>A</STMTTRN>"
                      "<STMTTRN><DTPOSTED>20240106<TRNAMT>-3.50<NAME>A</STMTTRN></BANKTRANLIST>")
        << QStringList{"2024-01-05|||A|-350", "2024-01-05|||A|-350", "2024-01-06|||A|-350",
                       leftOut(0, 0, 0, 0, 1)};
    // A HOLD line is left out and counted in the "of 0.00" clause, not booked.
    QTest::newRow("a hold is no transaction yet")
        << QByteArray("<STMTTRN><TRNTYPE>HOLD<DTPOSTED>20240105<TRNAMT>-200.00<NAME>HOTEL</STMTTRN>"
                      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240107<TRNAMT>-180.00<NAME>HOTEL</STMTTRN>")
        << QStringList{"2024-01-07|||HOTEL|-18000", leftOut(0, 0, 0, 0, 0, 0, 1)};
    // A CHECKNUM of zeros gives no code, so the name's cheque word supplies it ("CHQ 77"). A
    // nonzero CHECKNUM keeps its leading zeros, "0078".
    QTest::newRow("a check number of zeros is none")
        << QByteArray("<STMTTRN><DTPOSTED>20240105<TRNAMT>-4<CHECKNUM>0<NAME>CAFE</STMTTRN>"
                      "<STMTTRN><DTPOSTED>20240105<TRNAMT>-45<CHECKNUM>000<NAME>CHQ 77</STMTTRN>"
                      "<STMTTRN><DTPOSTED>20240105<TRNAMT>-45<CHECKNUM>0078<NAME>PAID</STMTTRN>")
        << QStringList{"2024-01-05|||CAFE|-400", "2024-01-05|77||CHQ 77|-4500",
                       "2024-01-05|0078||PAID|-4500"};
    // A CHECKNUM field beats the name's cheque word: "CHECK 1044" is booked with code 2001.
    // CHECKCARD is not a cheque word.
    QTest::newRow("a cheque in the name or the memo")
        << QByteArray("<STMTTRN><DTPOSTED>20240105<TRNAMT>-45<NAME>CHECK 1042</STMTTRN>"
                      "<STMTTRN><DTPOSTED>20240105<TRNAMT>-45<NAME>PAID<MEMO>Chq 1043</STMTTRN>"
                      "<STMTTRN><DTPOSTED>20240105<TRNAMT>-45<NAME>CHECK 1044<CHECKNUM>2001</STMTTRN>"
                      "<STMTTRN><DTPOSTED>20240105<TRNAMT>-4<NAME>CHECKCARD 0105 CAFE</STMTTRN>")
        << QStringList{"2024-01-05|1042||CHECK 1042|-4500", "2024-01-05|1043|Chq 1043|PAID|-4500",
                       "2024-01-05|2001||CHECK 1044|-4500", "2024-01-05|||CHECKCARD 0105 CAFE|-400"};
    // 0.00 and -0,00 are both counted as lines of 0.00, whatever their type.
    QTest::newRow("lines of 0.00 are left out and counted")
        << QByteArray("<STMTTRN><DTPOSTED>20240105<TRNAMT>-4.50<NAME>A</STMTTRN>"
                      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>0.00<NAME>AUTH HOTEL</STMTTRN>"
                      "<STMTTRN><DTPOSTED>20240106<TRNAMT>-0,00<NAME>AUTH</STMTTRN>")
        << QStringList{"2024-01-05|||A|-450", leftOut(0, 0, 0, 0, 0, 0, 2)};
    // The own account's number, taken from ACCTID, is dropped where it fills a NAME or a MEMO,
    // even spaced, in lower case, or cut to its national part. The memo then becomes the payee as
    // usual, or both stay empty. Another account's number is kept.
    QTest::newRow("the own account is no memo or payee")
        << QByteArray("<STMTRS><BANKACCTFROM><ACCTID>NL91ABNA0417164300</BANKACCTFROM><BANKTRANLIST>"
                      "<STMTTRN><DTPOSTED>20240105<TRNAMT>-4.50<NAME>BAKERY<MEMO>NL91ABNA0417164300</STMTTRN>"
                      "<STMTTRN><DTPOSTED>20240106<TRNAMT>-5.50<NAME>nl91 abna 0417 1643 00<MEMO>GROCER"
                      "</STMTTRN><STMTTRN><DTPOSTED>20240107<TRNAMT>-6.50<MEMO>0417164300</STMTTRN>"
                      "<STMTTRN><DTPOSTED>20240108<TRNAMT>9<NAME>FROM NL20INGB0001234567</STMTTRN>"
                      "</BANKTRANLIST></STMTRS>")
        << QStringList{"2024-01-05|||BAKERY|-450", "2024-01-06|||GROCER|-550", "2024-01-07||||-650",
                       "2024-01-08|||FROM NL20INGB0001234567|900"};
    // Lower-case tag names are read. Markup inside a value ends it at the next tag, so the payee
    // is "Coffee", while the CDATA memo keeps its angle brackets.
    QTest::newRow("lower-case tags") << QByteArray(
        "<stmttrn><trntype>debit<dtposted>20240105<trnamt>4.50<name>Coffee <b>Shop</b>"
        "<memo><![CDATA[<small> print]]></stmttrn>")
                                     << QStringList{"2024-01-05||<small> print|Coffee|-450"};
    // Namespace prefixes, attributes and mixed-case tag names do not hide the tags.
    QTest::newRow("namespace prefixes and attributes")
        << QByteArray("<ofx:OFX xmlns:ofx=\"http://ofx.net/types/2003/04\"><ofx:STMTTRN id=\"1\">"
                      "<ofx:DTPOSTED>20240105</ofx:DTPOSTED><ofx:TRNAMT>-4.50</ofx:TRNAMT>"
                      "<Ofx:Name>A</Ofx:Name></ofx:STMTTRN></ofx:OFX>")
        << QStringList{"2024-01-05|||A|-450"};
    // An investment statement is refused whole, even when it holds a bank transaction, and the
    // next row shows lower-case tags are recognised too.
    QTest::newRow("investments")
        << QByteArray("<OFX><INVSTMTRS><INVTRANLIST><INVBANKTRAN><STMTTRN><DTPOSTED>20240105<TRNAMT>1"
                      "<NAME>CASH</STMTTRN></INVBANKTRAN></INVTRANLIST></INVSTMTRS></OFX>")
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "This statement holds investments (shares, funds, their trades and dividends), "
                           "not the money of a bank or card account, so Velmora cannot import it. Nothing "
                           "was imported.")};
    QTest::newRow("lower-case investments")
        << QByteArray("<ofx><invstmtrs><invposlist></invposlist></invstmtrs></ofx>")
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "This statement holds investments (shares, funds, their trades and dividends), "
                           "not the money of a bank or card account, so Velmora cannot import it. Nothing "
                           "was imported.")};
    // With no NAME, the memo becomes the payee, trimmed, and the memo field is left empty.
    QTest::newRow("memo becomes the payee")
        << QByteArray("<STMTTRN><DTPOSTED>20240105<TRNAMT>1<MEMO> SOME MEMO </STMTTRN>")
        << QStringList{"2024-01-05|||SOME MEMO|100"};
    QTest::newRow("all fields") << QByteArray(
        "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20240105<TRNAMT>-25.00<CHECKNUM> 319 <NAME>CHECK 319"
        "<MEMO>RETURNED</STMTTRN>")
                                << QStringList{"2024-01-05|319|RETURNED|CHECK 319|-2500"};
    QTest::newRow("entities in a value")
        << QByteArray("<STMTTRN><DTPOSTED>20240105<NAME>AT&amp;T<TRNAMT>1</STMTTRN>")
        << QStringList{"2024-01-05|||AT&T|100"};
    // A "<" produced by an entity does not end the value.
    QTest::newRow("lt entity does not end a value")
        << QByteArray("<STMTTRN><DTPOSTED>20240105<NAME>A &lt;B&gt; C<TRNAMT>1</STMTTRN>")
        << QStringList{"2024-01-05|||A <B> C|100"};
    QTest::newRow("cdata value") << QByteArray(
        "<STMTTRN><DTPOSTED>20240105</DTPOSTED><NAME><![CDATA[x < y &amp; z]]></NAME><TRNAMT>1</TRNAMT>"
        "</STMTTRN>") << QStringList{"2024-01-05|||x < y &amp; z|100"};
    // CDATA in the middle of a plain value keeps its bracket text, while the plain parts around it
    // are still decoded.
    QTest::newRow("cdata and text") << QByteArray(
        "<STMTTRN><DTPOSTED>20240105<NAME>A <![CDATA[<B>]]> C<TRNAMT>1</STMTTRN>")
                                    << QStringList{"2024-01-05|||A <B> C|100"};
    // A value spread over lines is joined with one space.
    QTest::newRow("value over lines")
        << QByteArray("<STMTTRN>\r\n<DTPOSTED>20240105\r\n<NAME>COFFEE\r\n SHOP\r\n<TRNAMT>1\r\n</STMTTRN>")
        << QStringList{"2024-01-05|||COFFEE SHOP|100"};
    // A file with a negative amount writes its signs: its DEBIT of +150,00 stays positive.
    QTest::newRow("comma decimal") << QByteArray(
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>+150,00<NAME>A</STMTTRN><STMTTRN>"
        "<DTPOSTED>20240105<TRNAMT>-19,78<NAME>B</STMTTRN>")
                                   << QStringList{"2024-01-05|||A|15000", "2024-01-05|||B|-1978"};
    QTest::newRow("without a negative amount DEBIT gives the sign")
        << QByteArray("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>+150,00<NAME>A</STMTTRN><STMTTRN>"
                      "<TRNTYPE>CREDIT<DTPOSTED>20240105<TRNAMT>19,78<NAME>B</STMTTRN>")
        << QStringList{"2024-01-05|||A|-15000", "2024-01-05|||B|1978"};
    // The sign evidence counts the negative amount of a line that is left out for its date, so
    // DEBIT 4.50 stays positive.
    QTest::newRow("a negative amount of a line left out counts too")
        << QByteArray("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>4.50<NAME>A</STMTTRN><STMTTRN>"
                      "<TRNTYPE>DEBIT<DTPOSTED>18991231<TRNAMT>-1.00<NAME>B</STMTTRN>")
        << QStringList{"2024-01-05|||A|450", leftOut(0, 1, 0)};
    // "$120" reads, "(5.00)" is negative, four decimals of zeros are dropped, and "2*3" is counted
    // as unreadable.
    QTest::newRow("strict amounts") << QByteArray(
        "<STMTTRN><DTPOSTED>20240105<TRNAMT>2*3<NAME>A</STMTTRN><STMTTRN><DTPOSTED>20240105<TRNAMT>$120"
        "<NAME>B</STMTTRN><STMTTRN><DTPOSTED>20240105<TRNAMT>(5.00)<NAME>C</STMTTRN><STMTTRN>"
        "<DTPOSTED>20240105<TRNAMT>-12.3400<NAME>D</STMTTRN>")
                                    << QStringList{"2024-01-05|||B|12000", "2024-01-05|||C|-500",
                                                   "2024-01-05|||D|-1234", leftOut(0, 0, 1)};
    QTest::newRow("dateless records are left out and counted")
        << QByteArray("<STMTTRN><DTPOSTED><TRNAMT>1<NAME>A</STMTTRN><STMTTRN><DTPOSTED>20120231<TRNAMT>2"
                      "<NAME>B</STMTTRN>")
        << QStringList{leftOut(2, 0, 0)};
    // A block with no tags at all counts as one undated line.
    QTest::newRow("missing tags") << QByteArray("<STMTTRN></STMTTRN>") << QStringList{leftOut(1, 0, 0)};
    // With today fixed, the latest date accepted is exactly a year ahead, and one day more is
    // outlying. The first of 1950 is still accepted.
    QTest::newRow("the latest date a line may carry")
        << QByteArray("<STMTTRN><DTPOSTED>20270615<TRNAMT>1<NAME>A</STMTTRN><STMTTRN><DTPOSTED>20270616"
                      "<TRNAMT>2<NAME>B</STMTTRN><STMTTRN><DTPOSTED>19500101<TRNAMT>3<NAME>C</STMTTRN>")
        << QStringList{"2027-06-15|||A|100", "1950-01-01|||C|300", leftOut(0, 1, 0)};
    QTest::newRow("a huge amount names its line")
        << QByteArray("<STMTTRN>\r\n<DTPOSTED>20240105\r\n<TRNAMT>1\r\n</STMTTRN>\r\n<STMTTRN>\r"
                      "<DTPOSTED>20240105\r<TRNAMT>-1e3\r</STMTTRN>\n<STMTTRN>\n<TRNAMT> -10000000000000.00 "
                      "\n</STMTTRN>")
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "Line 10 of the statement holds the amount -10000000000000.00, beyond the "
                           "largest amount Velmora can keep (9,999,999,999,999.99 either way). Nothing was "
                           "imported.")};
    QTest::newRow("windows-1252 name")
        << QByteArray("<STMTTRN><DTPOSTED>20240105<NAME>Caf\xE9<TRNAMT>1</STMTTRN>")
        << QStringList{QStringLiteral("2024-01-05|||Caf\u00e9|100")};
    QTest::newRow("utf-8 name") << QByteArray(
        "<STMTTRN><DTPOSTED>20240105<NAME>Caf\xC3\xA9<TRNAMT>1</STMTTRN>")
                                << QStringList{QStringLiteral("2024-01-05|||Caf\u00e9|100")};
    QTest::newRow("utf-16 file") << utf16(
        QStringLiteral("<STMTTRN><DTPOSTED>20240105<NAME>Caf\u00e9<TRNAMT>1</STMTTRN>"),
        QStringConverter::Utf16BE)
                                 << QStringList{QStringLiteral("2024-01-05|||Caf\u00e9|100")};
    // One STMTRS for ACCTID 1 of type CHECKING. The rows below copy it, changing the date or the
    // id, to build files of one account or two.
    const QByteArray checking =
        "<STMTRS><BANKACCTFROM><ACCTID>1<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
        "<STMTTRN><DTPOSTED>20240105<TRNAMT>-1<NAME>A</STMTTRN></BANKTRANLIST></STMTRS>";
    QTest::newRow("two statements of one account")
        << checking + QByteArray(checking).replace("20240105", "20240205")
        << QStringList{"2024-01-05|||A|-100", "2024-02-05|||A|-100"};
    // Two distinct account ids produce the accounts line, each named with its type in parentheses.
    QTest::newRow("statements of two accounts")
        << checking + QByteArray(checking).replace("<ACCTID>1", "<ACCTID>2")
        << QStringList{"2024-01-05|||A|-100", "2024-01-05|||A|-100",
                       accounts({"1 (CHECKING)", "2 (CHECKING)"})};
    // An ACCTID inside a transaction's BANKACCTTO does not count as another account.
    QTest::newRow("an account of a transfer is not the statement's") << QByteArray(
        "<STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST><STMTTRN><DTPOSTED>20240105"
        "<TRNAMT>-1<NAME>A<BANKACCTTO><ACCTID>9</BANKACCTTO></STMTTRN></BANKTRANLIST></STMTRS>")
                                                                     << QStringList{"2024-01-05|||A|-100"};
    // An account with an empty transaction list is not named, so the file still counts as one
    // account.
    QTest::newRow("an account without transactions is not counted")
        << checking + "<CCSTMTRS><CCACCTFROM><ACCTID>7</CCACCTFROM><BANKTRANLIST></BANKTRANLIST></CCSTMTRS>"
        << QStringList{"2024-01-05|||A|-100"};
    QTest::newRow("no block") << QByteArray("<OFX><STMTRS></STMTRS></OFX>") << QStringList{};
    // Tags that only begin like a block tag, such as STMTTRNRS, are not blocks.
    QTest::newRow("lookalike tags") << QByteArray("<OFX><CCSTMTRS><STMTTRNRS></STMTTRNRS><CCSTMTTRNRS></OFX>")
                                    << QStringList{};
    QTest::newRow("blank file") << QByteArray(" \r\n\t\n") << QStringList{};
    // Bytes with none of the OFX tags are refused. The message quotes the start of the file cut
    // short, with its line break turned into a space.
    QTest::newRow("no ofx tags")
        << QByteArray("Date,Description,Amount\n05/03/2024,COFFEE,-4.50\n")
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "This file holds no OFX statement: Velmora found none of the OFX tags in it. It "
                           "begins with \"Date,Description,Amount 05/03/2024,COFFE\". Nothing was imported; "
                           "download the statement from your bank again as OFX, QFX, QIF or CSV.")};
    // A sign-on error with no statement is refused with the bank's MESSAGE text, its line break
    // turned into a space.
    QTest::newRow("a bank's message instead of a statement")
        << QByteArray("OFXHEADER:100\n\n<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>15500<SEVERITY>ERROR"
                      "<MESSAGE>Your password\n has expired</STATUS></SONRS></SIGNONMSGSRSV1></OFX>")
        << QStringList{
               QStringLiteral("throws: ")
               + QStringLiteral("This OFX file holds no statement of an account, only a message of the bank: "
                                "\"Your password has expired\". Nothing was imported; download the statement "
                                "from your bank again.")};
    QTest::newRow("no statement and no message")
        << QByteArray("<OFX><SIGNONMSGSRSV1></SIGNONMSGSRSV1></OFX>")
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "This OFX file holds no statement of an account, only the bank's other messages. "
                           "Nothing was imported; download the statement from your bank again.")};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // Unbalanced or nested STMTTRN tags, or an unclosed CDATA, refuse the file with the short
    // message rather than reading the blocks that are complete.
    QTest::newRow("block never closed")
        << QByteArray("<STMTTRN><NAME>A<TRNAMT>1</STMTTRN><STMTTRN><NAME>B<TRNAMT>2")
        << QStringList{kThrowsOfx};
    QTest::newRow("closing before opening")
        << QByteArray("</STMTTRN><STMTTRN><NAME>A<TRNAMT>1</STMTTRN>") << QStringList{kThrowsOfx};
    QTest::newRow("closing without opening")
        << QByteArray("<STMTTRN><NAME>A<TRNAMT>1</STMTTRN></STMTTRN>") << QStringList{kThrowsOfx};
    QTest::newRow("block opened in a block")
        << QByteArray("<STMTTRN><NAME>A<STMTTRN><NAME>B</STMTTRN>") << QStringList{kThrowsOfx};
    QTest::newRow("cdata never closed")
        << QByteArray("<STMTTRN><NAME><![CDATA[A</STMTTRN>") << QStringList{kThrowsOfx};
}

// Runs the in-memory OFX reader with both skips and outline, so the left-out and accounts lines
// can appear.
void TestStatementReaders::ofxBlocks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, records);
    QCOMPARE(outcome([&](StatementSkips* skips, StatementOutline* outline) {
                 return readOfxData(bytes, skips, outline);
             }),
             records);
}

void TestStatementReaders::ofxSamples_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("records");

    // The two samples are in SGML and XML form, and their expected records differ only in the
    // year.
    QTest::newRow("libofx-ofx_spec160") << "ofx/libofx-ofx_spec160_stmtrs_example.sgml"
                                        << QStringList{"1996-10-04|1000|||-20000", "1996-10-20||||-30000"};
    QTest::newRow("libofx-ofx_spec201") << "ofx/libofx-ofx_spec201_stmtrs_example.xml"
                                        << QStringList{"1999-10-04|1000|||-20000", "1999-10-20||||-30000"};
    QTest::newRow("ofxparse-checking")
        << "ofx/ofxparse-checking.ofx"
        << QStringList{
               "2011-03-31||DIVIDEND EARNED FOR PERIOD OF 03/01/2011 THROUGH 03/31/2011 ANNUAL "
               "PERCENTAGE YIELD EARNED IS 0.05%|DIVIDEND EARNED FOR PERIOD OF 03|1",
               "2011-04-05||AUTOMATIC WITHDRAWAL, ELECTRIC BILL WEB(S )|AUTOMATIC WITHDRAWAL, ELECTRIC "
               "BILL|-3451",
               "2011-04-07|319|RETURNED CHECK FEE, CHECK # 319 FOR $45.33 ON 04/07/11|RETURNED CHECK FEE, "
               "CHECK # 319|-2500"};
    QTest::newRow("ofxparse-anzcc") << "ofx/ofxparse-anzcc.ofx" << QStringList{"2017-05-08|||SOME MEMO|-550"};
    QTest::newRow("ofxparse-suncorp")
        << "ofx/ofxparse-suncorp.ofx"
        << QStringList{
               "2013-12-15||EFTPOS WDL HANDYWAY ALDI STORE   GEELONG WEST VICAU|EFTPOS WDL HANDYWAY ALDI "
               "STORE|-1685"};
    QTest::newRow("ofxparse-ofx-v102-empty-tags")
        << "ofx/ofxparse-ofx-v102-empty-tags.ofx" << QStringList{"2018-05-07|||CBA:Transfer|1234"};
    QTest::newRow("ofxparse-failnice-empty_balance")
        << "ofx/ofxparse-failnice-empty_balance.ofx" << QStringList{"2011-03-08|||Foobar|12000"};
    QTest::newRow("actual-8859-1") << "ofx/actual-8859-1.qfx"
                                   << QStringList{QStringLiteral(
                                          "2022-10-19||PWW|Paiement facture/Carte pr\u00e9pay\u00e9e|-2000")};
    QTest::newRow("actual-data-comma-decimal")
        << "ofx/actual-data-comma-decimal.ofx"
        << QStringList{"2019-01-23|||PATIENT FIRST TOKEN 01/22 PURCHA|-1978",
                       "2019-01-23|||STARBUCKS STORE 07604 01/21 PURC|15000"};
    // Sample files of damaged statements: undated lines are counted, a broken decimal is counted
    // as unreadable, and files of broken structure give either nothing or the short refusal.
    QTest::newRow("ofxparse-failnice-date_missing")
        << "ofx/ofxparse-failnice-date_missing.ofx" << QStringList{leftOut(3, 0, 0)};
    QTest::newRow("ofxparse-failnice-decimal_error")
        << "ofx/ofxparse-failnice-decimal_error.ofx" << QStringList{leftOut(1, 0, 0)};
    QTest::newRow("ofxparse-multiple_accounts") << "ofx/ofxparse-multiple_accounts.ofx" << QStringList{};
    QTest::newRow("libofx-heap-buffer-overflow-1")
        << "ofx/libofx-heap-buffer-overflow-1.ofx" << QStringList{};
    QTest::newRow("libofx-null-ptr-deref-1") << "ofx/libofx-null-ptr-deref-1.ofx" << QStringList{kThrowsOfx};
    QTest::newRow("libofx-use-after-free") << "ofx/libofx-use-after-free.ofx" << QStringList{kThrowsOfx};
}

// dayFirst is passed as false; readFile hands it only to the CSV and QIF readers.
void TestStatementReaders::ofxSamples()
{
    QFETCH(QString, file);
    QFETCH(QStringList, records);
    SKIP_WITHOUT_SAMPLES();
    QVERIFY(QFile::exists(sample(file)));
    QCOMPARE(readFile("ofx", sample(file), false), records);
}

// Our own OFX and QFX statements, one for each way one went wrong in use.
void TestStatementReaders::ofxFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QStringList>("records");

    // The card's payments are marked DEBIT with the right sign: the file has negative
    // amounts, so no DEBIT is turned round.
    QTest::newRow("credit card with signs")
        << "ofx/credit-card.qfx" << false
        << QStringList{"2024-05-03|||PETROL STATION 12|-4500", "2024-05-10|||PAYMENT THANK YOU|8000",
                       "2024-05-12|||AIRLINE TICKETS|-157022", "2024-05-20|||RETURNED GOODS|1500",
                       "2024-05-28|||PAYMENT THANK YOU|157022"};
    // Numeric references that name characters are decoded, including one beyond the basic plane.
    // References that name none are kept as written.
    QTest::newRow("numeric character references")
        << "ofx/numeric-references.ofx" << false
        << QStringList{QStringLiteral("2024-05-03||caf\u00e9 & bar \u20ac8,40|MCDONALD'S 1044|-840"),
                       QStringLiteral("2024-05-04||&#0; &#xD800; &#99999999; kept as written|BAKER'S & SONS "
                                      "\U0001F950|-200")};
    QTest::newRow("unreadable and missing amounts")
        << "ofx/exponent-amount.ofx" << false
        << QStringList{"2024-06-04|||COFFEE SHOP|-450", leftOut(0, 0, 3)};
    QTest::newRow("outlying dates") << "ofx/outlying-date.ofx" << false
                                    << QStringList{"2024-06-03|||COFFEE SHOP|-450",
                                                   "2024-06-04|||PAYROLL|120000", leftOut(0, 2, 0)};
    // Records of several accounts come in file order, not by date. The accounts line lists each
    // account, with its type where the file gives one.
    QTest::newRow("several accounts")
        << "ofx/several-accounts.ofx" << false
        << QStringList{"2024-01-03|||GROCER|-1200", "2024-01-31|||INTEREST|85",
                       "2024-01-20|||TRAIN TICKETS|-6499",
                       accounts({"1111 (CHECKING)", "2222 (SAVINGS)", "4444333322221111"})};
    // The line of 2014 is read as written; the period of the statement is its own.
    QTest::newRow("a chargeback of long ago")
        << "ofx/stray-chargeback.ofx" << false
        << QStringList{"2024-01-03|||COFFEE CART|-450", "2024-01-12|||FUEL STOP|-6000",
                       "2014-03-15||DISPUTED PURCHASE OF 2014|CHARGEBACK|2500",
                       "2024-01-28|||PAYROLL|150000"};
    QTest::newRow("decimal commas and points between thousands")
        << "ofx/decimal-comma-thousands.ofx" << false
        << QStringList{"2024-01-08|||BAKERY|-1250", "2024-01-09|||SOFA|-123400",
                       "2024-01-10|||SALARY|234567"};
    QTest::newRow("an amount no record may hold")
        << "ofx/huge-amount.ofx" << false
        << QStringList{
               QStringLiteral("throws: ")
               + QStringLiteral(
                   "Line 12 of the statement holds the amount 45035996273704.97, beyond the largest "
                   "amount Velmora can keep (9,999,999,999,999.99 either way). Nothing was imported.")};
}

void TestStatementReaders::ofxFixtures()
{
    checkFixture();
}

// The period column holds "start|end" in ISO form, or is empty when the reader reports none.
void TestStatementReaders::ofxPeriods_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("period"); // "start|end", or empty when the file gives none

    // Reads a fixture inside a _data slot. If the file cannot be opened, QVERIFY stops the table,
    // and the slot's rows are not run.
    QFile stray(fixture(QStringLiteral("ofx/stray-chargeback.ofx")));
    QVERIFY(stray.open(QIODevice::ReadOnly));
    QTest::newRow("a statement of January") << stray.readAll() << "2024-01-01|2024-01-31";
    const QByteArray list = "<STMTRS><BANKACCTFROM><ACCTID>1</BANKACCTFROM><BANKTRANLIST><DTSTART>20240101"
                            "<DTEND>20240131<STMTTRN><DTPOSTED>20240105<TRNAMT>-1<NAME>A</STMTTRN>"
                            "</BANKTRANLIST></STMTRS>";
    QTest::newRow("sgml") << list << "2024-01-01|2024-01-31";
    // Two statements of one account merge into one span, from the first start to the last end.
    QTest::newRow("two statements of one account")
        << list + QByteArray(list).replace("20240101", "20240201").replace("20240131", "20240229")
        << "2024-01-01|2024-02-29";
    QTest::newRow("no end") << QByteArray(list).replace("<DTEND>20240131", "") << "";
    QTest::newRow("an end that is no date")
        << QByteArray(list).replace("<DTEND>20240131", "<DTEND>soon") << "";
    // No period is reported when the end is absent, not a date, or before the start, or when
    // either statement of two lacks a period.
    QTest::newRow("an end before the start")
        << QByteArray(list).replace("<DTEND>20240131", "<DTEND>20231231") << "";
    QTest::newRow("one of two statements without a period")
        << list + QByteArray(list).replace("<DTSTART>20240101", "") << "";
    // A file with no BANKTRANLIST gives no period, though it still yields a record.
    QTest::newRow("no list") << QByteArray("<STMTTRN><DTPOSTED>20240105<TRNAMT>-1<NAME>A</STMTTRN>") << "";
}

// The days a statement says it covers, which bound the un-clearing of the import.
void TestStatementReaders::ofxPeriods()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, period);
    StatementOutline outline;
    // The file must yield records. Passing nullptr for skips runs the reader without counters.
    QVERIFY(!readOfxData(bytes, nullptr, &outline).isEmpty());
    const StatementPeriod& p = outline.period;
    QCOMPARE(p.start.isValid()
                 ? p.start.toString(Qt::ISODate) + QLatin1Char('|') + p.end.toString(Qt::ISODate)
                 : QString(),
             period);
    // Catches a half-set period, which the comparison above would miss when the start is invalid.
    QCOMPARE(p.start.isValid(), p.end.isValid());
}

// ---- QIF -------------------------------------------------------------------------------

void TestStatementReaders::qifHelpers_data()
{
    // parseQifAmount takes the whole T line, field letter included. "Dr" after the number makes
    // the amount negative, even when it is already negative, and "Cr" keeps it positive. "Dr"
    // followed by more words, as in a name, makes it unreadable.
    QTest::addColumn<QString>("line");
    QTest::addColumn<qlonglong>("amount");
    QTest::newRow("plain") << "T-4.50" << -450LL;
    QTest::newRow("groups") << "T1,234.56" << 123456LL;
    QTest::newRow("decimal comma") << "T12,50" << 1250LL;
    QTest::newRow("decimal comma negative") << "T-19,78" << -1978LL;
    QTest::newRow("dr") << "T45.00 Dr" << -4500LL;
    QTest::newRow("dr on a negative") << "T-45.00 Dr" << -4500LL;
    QTest::newRow("dr in any case") << "T45.00 DR" << -4500LL;
    QTest::newRow("dr in lower case") << "T45.00 dr" << -4500LL;
    QTest::newRow("dr in the payee is no mark") << "T45.00 Dr. Smith" << kUnreadable;
    QTest::newRow("currency") << "T\u00a312.00" << 1200LL;
    QTest::newRow("currency letters") << "T12.00 EUR" << 1200LL;
    QTest::newRow("parentheses") << "T(5.00)" << -500LL;
    QTest::newRow("trailing minus") << "T5.00-" << -500LL;
    // Unlike the file readers, this helper rounds a third decimal.
    QTest::newRow("three decimals") << "T-12.345" << -1235LL;
    QTest::newRow("formula") << "T2*3" << kUnreadable;
    QTest::newRow("account type") << "TBank" << kUnreadable;
    QTest::newRow("exponent") << "T1e3" << kUnreadable;
    QTest::newRow("empty") << "T" << kUnreadable;
    QTest::newRow("letters among the digits") << "T12A.00" << kUnreadable;
    QTest::newRow("cr") << "T45.00 Cr" << 4500LL;
    QTest::newRow("code before") << "TUSD -4.50" << -450LL;
}

void TestStatementReaders::qifHelpers()
{
    QFETCH(QString, line);
    QFETCH(qlonglong, amount);
    const std::optional<qint64> read = parseQifAmount(line);
    QCOMPARE(read ? qlonglong(*read) : kUnreadable, amount);

    // qifCheckDigits takes the line with its field letter and gives the first run of digits after
    // a cheque word: "1" from "1 2 3". A cheque word with no digits, or digits with no cheque
    // word, gives the null text.
    QCOMPARE(qifCheckDigits(QStringLiteral("PCheck 1 2 3")), QStringLiteral("1"));
    QVERIFY(qifCheckDigits(QStringLiteral("MCHECK")).isNull());
    QVERIFY(qifCheckDigits(QStringLiteral("P123 Main")).isNull());
}

void TestStatementReaders::qifDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QDate>("date");
    // QIF writes the year after an apostrophe, with spaces allowed inside. Two digits after the
    // apostrophe mean 20xx, so '75 is 2075. Year-first, ISO and dotted forms ignore dayFirst.
    QTest::newRow("month first") << "12/19/18" << false << QDate(2018, 12, 19);
    QTest::newRow("apostrophe") << "1/ 5'24" << false << QDate(2024, 1, 5);
    QTest::newRow("apostrophe two digits are 20xx") << "1/5'75" << false << QDate(2075, 1, 5);
    QTest::newRow("apostrophe day first") << "5/1'24" << true << QDate(2024, 1, 5);
    QTest::newRow("apostrophe four digits") << "1/5'2024" << false << QDate(2024, 1, 5);
    QTest::newRow("year first apostrophes") << "2024'01'02" << false << QDate(2024, 1, 2);
    QTest::newRow("year first apostrophes day first") << "2024'01'02" << true << QDate(2024, 1, 2);
    QTest::newRow("spaces dropped") << " 1/ 5/ 24" << false << QDate(2024, 1, 5);
    QTest::newRow("day first") << "10/11/2026" << true << QDate(2026, 11, 10);
    QTest::newRow("iso") << "2022-12-11" << true << QDate(2022, 12, 11);
    QTest::newRow("month name") << "5 Jan 2024" << false << QDate(2024, 1, 5);
    QTest::newRow("dots are day first") << "05.01.2024" << false << QDate(2024, 1, 5);
    // With day first asked, a date that reads only month first gives no date; there is no
    // fallback.
    QTest::newRow("day first reads no date month first") << "01/13/2024" << true << QDate();
    QTest::newRow("no date") << "soon" << false << QDate();
}

void TestStatementReaders::qifDates()
{
    QFETCH(QString, text);
    QFETCH(bool, dayFirst);
    QFETCH(QDate, date);
    QCOMPARE(parseQifDate(text, dayFirst), date);
}

void TestStatementReaders::qifLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("type bank") << QByteArray("!Type:Bank\nD1/5/24\nT-4.50\nPCOFFEE SHOP\n^\n") << false
                               << QStringList{"2024-01-05|||COFFEE SHOP|-450"};
    QTest::newRow("no header") << QByteArray("D1/5/24\nT-4.50\nPA\n^\n") << false
                               << QStringList{"2024-01-05|||A|-450"};
    QTest::newRow("day first") << QByteArray("!Type:Bank\nD1/5/24\nT-4.50\nPA\n^\n") << true
                               << QStringList{"2024-05-01|||A|-450"};
    QTest::newRow("check in payee gives the code") << QByteArray("D1/5/24\nT-1\nPCheck 123\n^\n") << false
                                                   << QStringList{"2024-01-05|123||Check 123|-100"};
    // The N line and the payee's cheque word compete by order. N/A after the payee clears the
    // code; N/A before it is replaced by the payee's digits.
    QTest::newRow("N/A after the payee empties the code")
        << QByteArray("D1/5/24\nT-1\nPCheck 123\nNN/A\n^\n") << false
        << QStringList{"2024-01-05|||Check 123|-100"};
    QTest::newRow("N/A before the payee keeps its digits")
        << QByteArray("D1/5/24\nT-1\nNN/A\nPCheck 123\n^\n") << false
        << QStringList{"2024-01-05|123||Check 123|-100"};
    QTest::newRow("cheque and chq in the payee give the code")
        << QByteArray("D1/5/24\nT-1\nPCHEQUE 77\n^\nD1/6/24\nT-1\nPChq 78\n^\n") << false
        << QStringList{"2024-01-05|77||CHEQUE 77|-100", "2024-01-06|78||Chq 78|-100"};
    // An Opening Balance whose category is an account in brackets is a balance line and is left
    // out. With a plain category, the next row keeps it as a transaction.
    QTest::newRow("an opening balance is left out and counted")
        << QByteArray(
               "!Type:Bank\nD1/1/24\nT1,000.00\nPOpening Balance\nL[Checking]\n^\nD1/5/24\nT-1\nPA\n^\n")
        << false << QStringList{"2024-01-05|||A|-100", leftOut(0, 0, 0, 1)};
    QTest::newRow("a payee opening balance of a category is a transaction")
        << QByteArray("!Type:Bank\nD1/1/24\nT10.00\nPOpening Balance\nLGifts\n^\n") << false
        << QStringList{"2024-01-01|||Opening Balance|1000"};
    QTest::newRow("check in memo") << QByteArray("D1/5/24\nT-1\nPA\nMcheck no. 0042\n^\n") << false
                                   << QStringList{"2024-01-05|42|check no. 0042|A|-100"};
    // N numbers lose leading zeros and a plus sign but keep a minus, and a word such as ATM is
    // kept as written.
    QTest::newRow("codes are renumbered") << QByteArray(
        "D1/5/24\nT-1\nN00123\n^\nD1/5/24\nT-1\nN+5\n^\nD1/5/24\nT-1\nN-5\n^\nD1/5/24\nT-1\nNATM\n^\n")
                                          << false
                                          << QStringList{"2024-01-05|123|||-100", "2024-01-05|5|||-100",
                                                         "2024-01-05|-5|||-100", "2024-01-05|ATM|||-100"};
    // A memo equal to the payee is dropped.
    QTest::newRow("payee equal to memo")
        << QByteArray("D1/5/24\nT-1\nPSAME\nMSAME\n^\n") << false << QStringList{"2024-01-05|||SAME|-100"};
    QTest::newRow("quotation marks go") << QByteArray("D1/5/24\nT-1\nP\"QUOTED\" NAME\n^\n") << false
                                        << QStringList{"2024-01-05|||QUOTED NAME|-100"};
    // A record with no T line is counted as an unreadable amount, and one with no D line as
    // undated. The row after shows that a record with neither is not counted at all.
    QTest::newRow("no T line: dropped") << QByteArray("D1/5/24\nPA\n^\nD1/6/24\nT2\nPB\n^\n") << false
                                        << QStringList{"2024-01-06|||B|200", leftOut(0, 0, 1)};
    QTest::newRow("no D line: dropped")
        << QByteArray("T1\nPA\n^\n") << false << QStringList{leftOut(1, 0, 0)};
    QTest::newRow("neither D nor T: not counted")
        << QByteArray("!Option:AutoSwitch\nXjunk\n^\nD1/5/24\nT1\n^\n") << false
        << QStringList{"2024-01-05||||100"};
    // Only the first T line of a record counts.
    QTest::newRow("first T only") << QByteArray("D1/5/24\nT-1\nT-2\nPA\n^\n") << false
                                  << QStringList{"2024-01-05|||A|-100"};
    QTest::newRow("unreadable date left out and counted")
        << QByteArray("Dsoon\nT-1\nPA\n^\n") << false << QStringList{leftOut(1, 0, 0)};
    QTest::newRow("a huge amount of an undated record names its line")
        << QByteArray("!Type:Bank\r\nD1/5/24\r\nT1\r\n^\r\nDsoon\r\nT-99,999,999,999,999.00\r\n^\r\n")
        << false
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "Line 6 of the statement holds the amount -99,999,999,999,999.00, beyond the "
                           "largest amount Velmora can keep (9,999,999,999,999.99 either way). Nothing was "
                           "imported.")};
    QTest::newRow("blank lines between records are skipped")
        << QByteArray("!Type:Bank\n\nD1/5/24\nT-1\nPA\n^\n\n\nD1/6/24\nT-2\nPB\n^\n\n") << false
        << QStringList{"2024-01-05|||A|-100", "2024-01-06|||B|-200"};
    // A blank line inside a record ends it. The first record loses its payee, and "PA" goes to the
    // record that follows.
    QTest::newRow("blank line in a record ends it")
        << QByteArray("D1/5/24\nT-1\n\nPA\nD1/6/24\nT-2\n^\n") << false
        << QStringList{"2024-01-05||||-100", "2024-01-06|||A|-200"};
    // An account block at the start only names the account. Its T line is the account type, not an
    // amount.
    QTest::newRow("account block") << QByteArray(
        "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD1/5/24\nT-1\nPA\n^\n")
                                   << false << QStringList{"2024-01-05|||A|-100"};
    // An account block later in the file names an account; it is no transaction.
    QTest::newRow("later account block is no record")
        << QByteArray("!Type:Bank\nD1/5/24\nT-1\nPA\n^\n!Account\nNSavings\nTBank\nD1/6/24\n^\n") << false
        << QStringList{"2024-01-05|||A|-100"};
    // Accounts are named by their N lines, in the order they appear.
    QTest::newRow("transactions of two accounts")
        << QByteArray("!Account\nNCurrent\nTBank\n^\n!Type:Bank\nD1/5/24\nT-1\nPA\n^\n!Account\nNCard\n"
                      "TCCard\n^\n!Type:CCard\nD1/6/24\nT-2\nPB\n^\n")
        << false << QStringList{"2024-01-05|||A|-100", "2024-01-06|||B|-200", accounts({"Current", "Card"})};
    QTest::newRow("an account named twice is one account")
        << QByteArray("!Account\nNCurrent\n^\n!Type:Bank\nD1/5/24\nT-1\nPA\n^\n!Account\nNCurrent\n^\n"
                      "!Type:Bank\nD1/6/24\nT-2\nPB\n^\n")
        << false << QStringList{"2024-01-05|||A|-100", "2024-01-06|||B|-200"};
    // Records before any account block belong to an unnamed account, shown as an empty name in the
    // list.
    QTest::newRow("transactions before the first account block belong to none")
        << QByteArray(
               "!Type:Bank\nD1/5/24\nT-1\nPA\n^\n!Account\nNCard\n^\n!Type:CCard\nD1/6/24\nT-2\nPB\n^\n")
        << false << QStringList{"2024-01-05|||A|-100", "2024-01-06|||B|-200", accounts({"", "Card"})};
    // After an account block, records start even without a !Type line.
    QTest::newRow("an account block after a list starts transactions")
        << QByteArray("!Type:Cat\nNFood\n^\n!Account\nNCurrent\n^\nD1/5/24\nT-1\nPA\n^\n") << false
        << QStringList{"2024-01-05|||A|-100"};
    // The D and N lines of a category list are not transactions.
    QTest::newRow("a list of categories holds no transactions")
        << QByteArray(
               "!Type:Cat\nNFood\nDGroceries\nE\n^\nNRent\nDHousing\nE\n^\n!Type:Bank\nD1/5/24\nT-1\nPA\n^\n")
        << false << QStringList{"2024-01-05|||A|-100"};
    // A !Type line ends the open record just as a caret would.
    QTest::newRow("a header line ends a record without its caret")
        << QByteArray("!Type:Bank\nD1/5/24\nT-1\nPA\n!Type:Bank\nD1/6/24\nT-2\nPB\n^\n") << false
        << QStringList{"2024-01-05|||A|-100", "2024-01-06|||B|-200"};
    QTest::newRow("strict amounts")
        << QByteArray("D1/5/24\nT2*3\n^\nD1/5/24\nT1,234.56\n^\nD1/5/24\nT12,50\n^\n") << false
        << QStringList{"2024-01-05||||123456", "2024-01-05||||1250", leftOut(0, 0, 1)};
    QTest::newRow("crlf") << QByteArray("!Type:Bank\r\nD1/5/24\r\nT-1\r\nPA\r\n^\r\n") << false
                          << QStringList{"2024-01-05|||A|-100"};
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF!Type:Bank\nD1/5/24\nT-1\nPCaf\xC3\xA9\n^\n")
                               << false << QStringList{QStringLiteral("2024-01-05|||Caf\u00e9|-100")};
    QTest::newRow("windows-1252") << QByteArray("!Type:Bank\nD1/5/24\nT-1\nPCaf\xE9\n^\n") << false
                                  << QStringList{QStringLiteral("2024-01-05|||Caf\u00e9|-100")};
    QTest::newRow("utf-16") << utf16(QStringLiteral("!Type:Bank\r\nD1/5/24\r\nT-1\r\nPCaf\u00e9\r\n^\r\n"),
                                     QStringConverter::Utf16LE)
                            << false << QStringList{QStringLiteral("2024-01-05|||Caf\u00e9|-100")};
    // The last record counts even without its caret.
    QTest::newRow("no final caret") << QByteArray("D1/5/24\nT-1\nPA") << false
                                    << QStringList{"2024-01-05|||A|-100"};
    QTest::newRow("empty") << QByteArray() << false << QStringList{};
    QTest::newRow("investments")
        << QByteArray("!Type:Invst\nD1/5/24\nNBuy\nYACME\nT500.00\n^\n") << false
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "This statement holds investments (shares, funds, their trades and dividends), "
                           "not the money of a bank or card account, so Velmora cannot import it. Nothing "
                           "was imported.")};
    // An investment section anywhere refuses the file, and its header is matched in any case.
    QTest::newRow("an investment account after a bank account")
        << QByteArray("!Account\nNCurrent\nTBank\n^\n!Type:Bank\nD1/5/24\nT-1\nPA\n^\n!Account\nNShares\n"
                      "TInvst\n^\n!type:invst\nD1/6/24\nNDiv\nT12.34\n^\n")
        << false
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "This statement holds investments (shares, funds, their trades and dividends), "
                           "not the money of a bank or card account, so Velmora cannot import it. Nothing "
                           "was imported.")};
    // The cheque number is the run after the word. A date after it, or a card's digits after
    // CHECKCARD, are not taken.
    QTest::newRow("a cheque number, not every digit of the line")
        << QByteArray("D1/5/24\nT-45\nPCHECK 1042 01/05\n^\nD1/6/24\nT-4\nPCHECKCARD 0106 CAFE\n^\n"
                      "D1/7/24\nT-60\nPPAINTER\nMChq #1043\n^\n")
        << false
        << QStringList{"2024-01-05|1042||CHECK 1042 01/05|-4500", "2024-01-06|||CHECKCARD 0106 CAFE|-400",
                       "2024-01-07|1043|Chq #1043|PAINTER|-6000"};
    QTest::newRow("lines of 0.00 are left out and counted")
        << QByteArray("D1/5/24\nT-4.50\nPA\n^\nD1/6/24\nT0.00\nPAUTH HOTEL\n^\nD1/7/24\nT-0,00\nPAUTH\n^\n")
        << false << QStringList{"2024-01-05|||A|-450", leftOut(0, 0, 0, 0, 0, 0, 2)};
    QTest::newRow("a typeset minus") << QByteArray("D1/5/24\nT\xE2\x88\x92"
                                                   "4.50\nPA\n^\n")
                                     << false << QStringList{"2024-01-05|||A|-450"};
    // The own account here is the N line of the account block. A memo holding that number, spaced,
    // is dropped.
    QTest::newRow("the own account is no memo")
        << QByteArray("!Account\nNNL91ABNA0417164300\nTBank\n^\n!Type:Bank\nD1/5/24\nT-1\nPA\n"
                      "MNL91 ABNA 0417 1643 00\n^\nD1/6/24\nT-2\nPB\nMRENT\n^\n")
        << false << QStringList{"2024-01-05|||A|-100", "2024-01-06||RENT|B|-200"};
}

void TestStatementReaders::qifLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, dayFirst);
    QFETCH(QStringList, records);
    QCOMPARE(outcome([&](StatementSkips* skips, StatementOutline* outline) {
                 return readQifData(bytes, dayFirst, skips, outline);
             }),
             records);
}

void TestStatementReaders::qifSamples_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("actual-data-with-categories")
        << "qif/actual-data-with-categories.qif" << false
        << QStringList{"2018-12-19|||Outlet|-10058", "2018-12-19|||GroceriesYou|-2015",
                       "2018-12-19|||RestaurantExample|-4060"};
    QTest::newRow("actual-qif-account")
        << "qif/actual-qif-account.qif" << false << QStringList{"2018-12-19|||COUNTY WASTE|-2500"};
    // The bank wrote a third decimal, and no other amount tells a decimal point from the
    // thousands of a decimal comma: the line is not booked as either amount.
    QTest::newRow("actual-data-3dp")
        << "qif/actual-data-3dp.qif" << false
        << QStringList{"throws: "
                       + QStringLiteral(
                           "The amounts of this statement write a point before three digits, as line 4 does "
                           "(-12.345), and none of them shows whether the point marks the decimals or the "
                           "thousands, so Velmora cannot tell the amounts. Nothing was imported. Export the "
                           "statement with two decimals in every amount, and import it again.")};
    // These dates read both ways, so the option moves every record.
    QTest::newRow("gnucash-ambiguous_dates_sample")
        << "qif/gnucash-ambiguous_dates_sample.qif" << false
        << QStringList{"2026-10-11|||Pension|123770", "2026-09-11|||Gym membership|-5900",
                       "2026-08-11|||School fee|-29820"};
    QTest::newRow("gnucash-ambiguous_dates_sample day first")
        << "qif/gnucash-ambiguous_dates_sample.qif" << true
        << QStringList{"2026-11-10|||Pension|123770", "2026-11-09|||Gym membership|-5900",
                       "2026-11-08|||School fee|-29820"};
    const QStringList iso{"2022-12-11|||ISO date test 1|1000", "2023-01-02|||ISO date test 2|2000",
                          "2023-02-03|||ISO date test 3|3000", "2024-04-05|||ISO date test 4|4000"};
    // ISO dates read the same with either setting.
    QTest::newRow("gnucash-iso-multi-days-at-most12")
        << "qif/gnucash-iso-multi-days-at-most12.qif" << false << iso;
    QTest::newRow("gnucash-iso-multi-days-at-most12 day first")
        << "qif/gnucash-iso-multi-days-at-most12.qif" << true << iso;
    QTest::newRow("gnucash-ymd-apostrophe")
        << "qif/gnucash-ymd-apostrophe.qif" << false << QStringList{"2024-01-02|||Date format test|1000"};
}

void TestStatementReaders::qifSamples()
{
    QFETCH(QString, file);
    QFETCH(bool, dayFirst);
    QFETCH(QStringList, records);
    SKIP_WITHOUT_SAMPLES();
    QVERIFY(QFile::exists(sample(file)));
    QCOMPARE(readFile("qif", sample(file), dayFirst), records);
}

// Our own QIF statements, one for each way one went wrong in use.
void TestStatementReaders::qifFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dayFirst");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("outlying dates") << "qif/outlying-date.qif" << false
                                    << QStringList{"2024-06-03|||COFFEE SHOP|-450",
                                                   "2024-06-04|||PAYROLL|120000", leftOut(0, 2, 0)};
    // An exponent, an empty T line and a record without one; a record without a D line.
    QTest::newRow("unreadable and missing amounts")
        << "qif/unreadable-amount.qif" << false
        << QStringList{"2024-06-04|||COFFEE SHOP|-450", leftOut(1, 0, 3)};
    QTest::newRow("day-first dates read month first")
        << "qif/day-first.qif" << false << QStringList{"2024-03-01|||SHOP 3|-300", dateOrder(2, 0)};
    QTest::newRow("day-first dates read day first")
        << "qif/day-first.qif" << true
        << QStringList{"2024-01-03|||SHOP 3|-300", "2024-01-13|||SHOP 13|-1300",
                       "2024-01-31|||SHOP 31|-3100"};
    const QStringList dotted{"2024-01-05|||BAKERY|-320", "2024-01-06|||CHEMIST|-745",
                             "2024-01-08|||SALARY|210000"};
    QTest::newRow("dotted dates") << "qif/dotted-dates.qif" << false << dotted;
    QTest::newRow("dotted dates, day first") << "qif/dotted-dates.qif" << true << dotted;
    QTest::newRow("decimal commas and points between thousands")
        << "qif/decimal-comma-thousands.qif" << false
        << QStringList{"2024-01-08|||BAKERY|-1250", "2024-01-09|||SOFA|-123400",
                       "2024-01-10|||SALARY|234567"};
    // An account list with AutoSwitch, a list of categories, and the two accounts'
    // transactions.
    QTest::newRow("several accounts")
        << "qif/several-accounts.qif" << false
        << QStringList{"2024-01-03|||GROCER|-1200", "2024-01-04|||BAKERY|-310", "2024-01-31|||INTEREST|85",
                       accounts({"Everyday Checking", "Rainy Day Savings"})};
    QTest::newRow("an amount no record may hold")
        << "qif/huge-amount.qif" << false
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "Line 7 of the statement holds the amount 45,035,996,273,704.97, beyond the "
                           "largest amount Velmora can keep (9,999,999,999,999.99 either way). Nothing was "
                           "imported.")};
}

void TestStatementReaders::qifFixtures()
{
    checkFixture();
}

// ---- files -----------------------------------------------------------------------------

// Own fixtures, written as files and read through the file readers: line ends, marks and
// quoted commas in every kind.
void TestStatementReaders::ownFixtureFiles_data()
{
    // Each text is written in several encodings and read back through the file reader. toLatin1
    // gives single-byte text, which the readers must decode as they do Windows-1252 files.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("records");

    // A quoted payee holding a comma and a quoted amount with a group comma, with CRLF line ends.
    const QString csv =
        QStringLiteral("Date,Description,Amount\r\n\"01/05/24\",\"Caf\u00e9, Paris\",\"1,234.50\"\r\n"
                       "01/06/24,\"SHOP, THE\",-2.00\r\n");
    const QStringList csvRecords{QStringLiteral("2024-01-05|||Caf\u00e9 Paris|123450"),
                                 "2024-01-06|||SHOP THE|-200"};
    QTest::newRow("csv crlf utf-8") << "csv" << csv.toUtf8() << csvRecords;
    QTest::newRow("csv utf-8 bom") << "csv" << QByteArray("\xEF\xBB\xBF") + csv.toUtf8() << csvRecords;
    QTest::newRow("csv utf-16le bom") << "csv" << utf16(csv, QStringConverter::Utf16LE) << csvRecords;
    QTest::newRow("csv utf-16be bom") << "csv" << utf16(csv, QStringConverter::Utf16BE) << csvRecords;
    QTest::newRow("csv windows-1252") << "csv" << csv.toLatin1() << csvRecords;

    const QString ofx = QStringLiteral("OFXHEADER:100\r\n<OFX>\r\n<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n"
                                       "<DTPOSTED>20240105\r\n<TRNAMT>4,50\r\n<NAME>Caf\u00e9 &amp; Bar\r\n"
                                       "</STMTTRN>\r\n</OFX>\r\n");
    const QStringList ofxRecords{QStringLiteral("2024-01-05|||Caf\u00e9 & Bar|-450")};
    QTest::newRow("ofx crlf utf-8") << "ofx" << ofx.toUtf8() << ofxRecords;
    QTest::newRow("ofx utf-8 bom") << "ofx" << QByteArray("\xEF\xBB\xBF") + ofx.toUtf8() << ofxRecords;
    QTest::newRow("ofx utf-16le bom") << "ofx" << utf16(ofx, QStringConverter::Utf16LE) << ofxRecords;
    QTest::newRow("ofx windows-1252") << "ofx" << ofx.toLatin1() << ofxRecords;

    // QIF keeps the comma in a quoted payee, unlike CSV, and reads the apostrophe year.
    const QString qif =
        QStringLiteral("!Type:Bank\r\nD1/ 5'24\r\nT-1,234.50\r\nP\"Caf\u00e9, Paris\"\r\n^\r\n");
    const QStringList qifRecords{QStringLiteral("2024-01-05|||Caf\u00e9, Paris|-123450")};
    QTest::newRow("qif crlf utf-8") << "qif" << qif.toUtf8() << qifRecords;
    QTest::newRow("qif utf-8 bom") << "qif" << QByteArray("\xEF\xBB\xBF") + qif.toUtf8() << qifRecords;
    QTest::newRow("qif utf-16be bom") << "qif" << utf16(qif, QStringConverter::Utf16BE) << qifRecords;
    QTest::newRow("qif windows-1252") << "qif" << qif.toLatin1() << qifRecords;
}

void TestStatementReaders::ownFixtureFiles()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, records);
    // The file's suffix matches the kind, but readFile picks the reader from the kind argument,
    // not from the path.
    const QString path = m_dir.filePath(QStringLiteral("fixture.") + kind);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Checks that the whole buffer was written, so a short write fails here rather than showing up
    // as a wrong reading.
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QCOMPARE(readFile(kind, path, false), records);
}

// A path that does not exist, and an empty file, each give an empty list from every file reader,
// without a refusal.
void TestStatementReaders::missingFiles()
{
    const QString missing = m_dir.filePath(QStringLiteral("missing"));
    QVERIFY(readCsvFile(missing, false).isEmpty());
    QVERIFY(readOfxFile(missing).isEmpty());
    QVERIFY(readQifFile(missing, true).isEmpty());
    const QString empty = m_dir.filePath(QStringLiteral("empty.ofx"));
    QFile file(empty);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(readOfxFile(empty).isEmpty());
    QVERIFY(readQifFile(empty, false).isEmpty());
    QVERIFY(readCsvFile(empty, false).isEmpty());
}

// What a path may lead to instead of a statement. Each reader refuses it with a message
// before it reads a byte: nothing waits on a pipe or reads a device without end.
enum class Hostile { Pipe, LinkToDevice, Folder, LinkToFolder, TooLarge, LinkToStatement };
// Registered so that the enum can be a column type of the test table.
Q_DECLARE_METATYPE(Hostile)

void TestStatementReaders::fileGuards_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Hostile>("hostile");
    const struct
    {
        const char* name;
        Hostile hostile;
    } cases[] = {{"pipe", Hostile::Pipe},
                 {"link to /dev/zero", Hostile::LinkToDevice},
                 {"folder", Hostile::Folder},
                 {"link to a folder", Hostile::LinkToFolder},
                 {"one byte too large", Hostile::TooLarge},
                 {"link to a statement", Hostile::LinkToStatement}};
    // Every case for every reader: eighteen rows, each named "kind, case".
    for (const char* kind : {"csv", "ofx", "qif"}) {
        for (const auto& c : cases)
            QTest::addRow("%s, %s", kind, c.name) << QString::fromLatin1(kind) << c.hostile;
    }
}

void TestStatementReaders::fileGuards()
{
    QFETCH(QString, kind);
    QFETCH(Hostile, hostile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("statement.") + kind);
    // The expected refusal for the pipe, the device link, the folder and the folder link; the
    // other two cases replace it. The path goes through native separators because the message
    // quotes it that way.
    QStringList expected{
        QStringLiteral("throws: \"%1\" is not a file but a folder, a device or a pipe, so it "
                       "cannot be read as a statement.")
            .arg(QDir::toNativeSeparators(path))};
    switch (hostile) {
    case Hostile::Pipe:
        PLACE_NOT_A_STATEMENT(testsupport::NotAStatement::Pipe, path);
        break;
    case Hostile::LinkToDevice:
        PLACE_NOT_A_STATEMENT(testsupport::NotAStatement::LinkToEndlessDevice, path);
        break;
    case Hostile::Folder:
        QVERIFY(QDir().mkdir(path));
        break;
    case Hostile::LinkToFolder:
        QVERIFY(QFile::link(dir.path(), path));
        break;
    case Hostile::TooLarge: {
        // Sparse: no disk is used for the zeros.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte past maxStatementBytes; byteBound covers a file of exactly that size.
        QVERIFY(file.resize(maxStatementBytes + 1));
        expected =
            QStringList{QStringLiteral("throws: The file \"%1\" is larger than 64 MiB, far more than any "
                                       "bank statement holds, so it was not read.")
                            .arg(QDir::toNativeSeparators(path))};
        break;
    }
    case Hostile::LinkToStatement: {
        const QString statement = dir.filePath(QStringLiteral("real.txt"));
        QFile file(statement);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray bytes =
            kind == u"csv"   ? QByteArray("Date,Payee,Amount\n01/05/24,SHOP,-1.00\n")
            : kind == u"ofx" ? QByteArray("<STMTTRN><DTPOSTED>20240105<TRNAMT>-1.00<NAME>SHOP</STMTTRN>")
                             : QByteArray("D1/5/24\nT-1.00\nPSHOP\n^\n");
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // A link to an ordinary file is followed and read, so the guard refuses by what the path
        // leads to, not by its being a link.
        QVERIFY(QFile::link(statement, path));
        expected = QStringList{"2024-01-05|||SHOP|-100"};
        break;
    }
    }
    QCOMPARE(readFile(kind, path, false), expected);
}

// The bound is the size of the file, not a little less: a file of exactly that size is
// read whole.
void TestStatementReaders::byteBound()
{
    // A file of exactly maxStatementBytes, all zeros, must be read whole.
    const QString path = m_dir.filePath(QStringLiteral("bound.csv"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(maxStatementBytes));
    }
    QByteArray bytes;
    // readStatementBytes reports success through its return value and fills the array.
    QVERIFY(readStatementBytes(path, &bytes));
    QCOMPARE(bytes.size(), maxStatementBytes);
    bytes.clear();
    // A path that does not exist gives false.
    QVERIFY(!readStatementBytes(m_dir.filePath(QStringLiteral("missing.csv")), &bytes));
    // Removed at once, so the large file does not stay in the folder the whole run shares.
    QVERIFY(QFile::remove(path));
}

// One row per file in the ofx and qif sample folders, in name order. SKIP_WITHOUT_SAMPLES in a
// _data slot skips the whole test, and an empty folder fails it.
void TestStatementReaders::everyTruncation_data()
{
    QTest::addColumn<QString>("file");
    SKIP_WITHOUT_SAMPLES();
    for (const char* folder : {"ofx", "qif"}) {
        const QDir dir(sample(QString::fromLatin1(folder)));
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            const QString file = QString::fromLatin1(folder) + QLatin1Char('/') + name;
            QTest::newRow(qPrintable(file)) << file;
        }
    }
}

// Every prefix of each sample is read: each either gives records or throws the reader's
// own message; nothing else leaves the reader (and under ASan nothing crashes).
void TestStatementReaders::everyTruncation()
{
    QFETCH(QString, file);
    QFile in(sample(file));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray whole = in.readAll();
    QVERIFY(!whole.isEmpty());
    // The folder decides the reader: files under qif/ go to readQifData, everything else to
    // readOfxData.
    const bool isQif = file.startsWith(QLatin1String("qif/"));
    int thrown = 0;
    // Every prefix from empty up to the whole file, inclusive. Each read costs time in proportion
    // to its size, so the total grows with the square of the file size.
    for (qsizetype size = 0; size <= whole.size(); ++size) {
        const QByteArray part = whole.left(size);
        try {
            if (isQif) {
                // Odd lengths read day first and even lengths month first, so both orders meet cut
                // files.
                const XImportList records = readQifData(part, size % 2 == 1);
                // A QIF prefix can hold at most one record per caret of the whole file, plus one
                // unclosed record at its end.
                QVERIFY(records.size() <= whole.count('^') + 1);
            } else {
                const XImportList records = readOfxData(part);
                // An OFX prefix never yields more records than the whole file has blocks.
                QVERIFY(records.size() <= whole.count("<STMTTRN>"));
            }
        } catch (const OvRefusal& refusal) {
            // The QIF reader throws only where an amount cannot be booked as written.
            const QString& message = refusal.text;
            // Compares only the first 40 characters of the two templates whose start is fixed, and
            // the last 60 characters of the one whose start varies, so any line number or amount
            // inside them passes.
            const bool unwritten =
                message.startsWith(
                    QStringLiteral(
                        "The amounts of this statement write a point before three digits, as line 0 does "
                        "(), and none of them shows whether the point marks the decimals or the "
                        "thousands, so Velmora cannot tell the amounts. Nothing was imported. Export the "
                        "statement with two decimals in every amount, and import it again.")
                        .left(40))
                || message.startsWith(
                    QStringLiteral(
                        "This statement writes its decimals after a comma, and line 0 writes a comma "
                        "before three digits (), which may mark three decimals or the thousands, so "
                        "Velmora cannot tell the amount. Nothing was imported. Export the statement with "
                        "two decimals in every amount, and import it again.")
                        .left(40))
                || message.endsWith(
                    QStringLiteral(
                        "Line 0 of the statement holds the amount , with more decimals than the cents "
                        "Velmora keeps: booked, it would be another amount than the bank's. Nothing was "
                        "imported. Export the statement with amounts in cents, or enter this transaction "
                        "by hand.")
                        .right(60));
            // A QIF refusal must be one of the three amount refusals. QIF refusals are not added
            // to the thrown tally, which only the OFX check at the end uses.
            if (isQif) {
                QVERIFY2(unwritten, qPrintable(message));
                continue;
            }
            // A prefix too short to hold a statement says so; a longer one is malformed.
            const bool own =
                message == QStringLiteral("Malformed OFX File.")
                || message.startsWith(
                    QStringLiteral(
                        "This file holds no OFX statement: Velmora found none of the OFX tags in it. It "
                        "begins with \"\". Nothing was imported; download the statement from your bank "
                        "again as OFX, QFX, QIF or CSV.")
                        .left(30))
                || message.startsWith(
                    QStringLiteral(
                        "This OFX file holds no statement of an account, only the bank's other messages. "
                        "Nothing was imported; download the statement from your bank again.")
                        .left(30));
            QVERIFY2(own, qPrintable(message));
            // Counts OFX refusals for the check after the loop.
            ++thrown;
        } catch (...) {
            // Any other exception type fails at the size where it arose.
            QFAIL(qPrintable(QStringLiteral("unexpected exception at %1 bytes").arg(size)));
        }
    }
    // A file cut inside a transaction block is refused, never half imported.
    if (!isQif && whole.contains("<STMTTRN>"))
        QVERIFY(thrown > 0);
}

// The rules that hold alike in the three readers: a repeat is a line of an earlier
// statement of the same file, a header word picks a column only when its values fit, a
// refusal gives its real reason, and lines left out are named.
void TestStatementReaders::oneRuleInEveryReader_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("records");

    // Two exports joined: the header (or the section) repeated starts a new statement.
    QTest::newRow("csv: two exports joined, one line in both")
        << "csv"
        << QByteArray("Date,Description,Amount\n05/01/2024,RENT,-1400.00\n05/03/2024,COFFEE,-4.50\n"
                      "Date,Description,Amount\n05/03/2024,COFFEE,-4.50\n05/04/2024,BOOKS,-12.00\n")
        << QStringList{"2024-05-01|||RENT|-140000", "2024-05-03|||COFFEE|-450", "2024-05-04|||BOOKS|-1200",
                       leftOut(0, 0, 0, 0, 1)};
    QTest::newRow("csv: two coffees of one day in one export are no repeat")
        << "csv"
        << QByteArray("Date,Description,Amount\n05/03/2024,COFFEE,-4.50\n05/03/2024,COFFEE,-4.50\n"
                      "Date,Description,Amount\n05/03/2024,COFFEE,-4.50\n05/04/2024,BOOKS,-12.00\n")
        << QStringList{"2024-05-03|||COFFEE|-450", "2024-05-03|||COFFEE|-450", "2024-05-04|||BOOKS|-1200",
                       leftOut(0, 0, 0, 0, 1)};
    // Unsigned joined exports: the balance signs the lines, and both the opening balance line and
    // the repeat are counted.
    QTest::newRow("csv: joined exports with a running balance, unsigned")
        << "csv"
        << QByteArray("Date,Description,Amount,Balance\n04/30/2024,OPENING BALANCE,,1000.00\n"
                      "05/01/2024,PAY,500.00,1500.00\n"
                      "05/03/2024,COFFEE,4.50,1495.50\nDate,Description,Amount,Balance\n"
                      "05/03/2024,COFFEE,4.50,1495.50\n05/04/2024,BOOKS,12.00,1483.50\n")
        << QStringList{"2024-05-01|||PAY|50000", "2024-05-03|||COFFEE|-450", "2024-05-04|||BOOKS|-1200",
                       leftOut(0, 0, 0, 1, 1)};
    QTest::newRow("qif: two bank sections, one line in both")
        << "qif"
        << QByteArray("!Type:Bank\nD05/01/2024\nT-1400.00\nPRENT\n^\nD05/03/2024\nT-4.50\nPCOFFEE\n^\n"
                      "!Type:Bank\nD05/03/2024\nT-4.50\nPCOFFEE\n^\nD05/04/2024\nT-12.00\nPBOOKS\n^\n")
        << QStringList{"2024-05-01|||RENT|-140000", "2024-05-03|||COFFEE|-450", "2024-05-04|||BOOKS|-1200",
                       leftOut(0, 0, 0, 0, 1)};
    QTest::newRow("qif: two coffees of one section are no repeat")
        << "qif"
        << QByteArray("!Type:Bank\nD05/03/2024\nT-4.50\nPCOFFEE\n^\nD05/03/2024\nT-4.50\nPCOFFEE\n^\n")
        << QStringList{"2024-05-03|||COFFEE|-450", "2024-05-03|||COFFEE|-450"};
    // The same line in two accounts is not a repeat.
    QTest::newRow("qif: the same line in two accounts is no repeat")
        << "qif"
        << QByteArray("!Account\nNChecking\n^\n!Type:Bank\nD05/03/2024\nT-4.50\nPCOFFEE\n^\n"
                      "!Account\nNSavings\n^\n!Type:Bank\nD05/03/2024\nT-4.50\nPCOFFEE\n^\n")
        << QStringList{"2024-05-03|||COFFEE|-450", "2024-05-03|||COFFEE|-450",
                       accounts({"Checking", "Savings"})};

    // A header word picks a column only when its values fit the role.
    QTest::newRow("csv: a date header over an empty column")
        << "csv"
        << QByteArray("Date,Value Date,Description,Amount\n,05/03/2024,COFFEE,-4.50\n"
                      ",05/04/2024,BOOKS,-12.00\n")
        << QStringList{"2024-05-03|||COFFEE|-450", "2024-05-04|||BOOKS|-1200"};
    // An empty column headed Amount gives way to the column whose values are amounts.
    QTest::newRow("csv: an amount header over an empty column")
        << "csv"
        << QByteArray("Date,Description,Amount,Value\n05/03/2024,COFFEE,,-4.50\n05/04/2024,BOOKS,,-12.00\n")
        << QStringList{"2024-05-03|||COFFEE|-450", "2024-05-04|||BOOKS|-1200"};
    // A date header over words gives way to the next column of dates, and its words become the
    // memo.
    QTest::newRow("csv: a date header over words, dates beside it")
        << "csv"
        << QByteArray("Booking Date,Posted,Description,Amount\nPENDING,2024-05-03,COFFEE,-4.50\n"
                      "PENDING,2024-05-04,BOOKS,-12.00\n")
        << QStringList{"2024-05-03||PENDING|COFFEE|-450", "2024-05-04||PENDING|BOOKS|-1200"};

    // All the money the statement writes for a line is booked with it.
    QTest::newRow("csv: a fee column is booked with its line")
        << "csv"
        << QByteArray("Date,Description,Amount,Fee,Balance\n05/01/2024,OPENING BALANCE,,,1000.00\n"
                      "05/02/2024,TRANSFER,-100.00,-1.00,899.00\n05/03/2024,PAY,50.00,,949.00\n")
        << QStringList{"2024-05-02|||TRANSFER|-10100", "2024-05-03|||PAY|5000", leftOut(0, 0, 0, 1)};
    // The German header is written with semicolons, turned into commas, and joined with
    // comma-separated lines. The fee column is added to its line: -100,00 and -1,50 give -10150.
    QTest::newRow("csv: a fee column under a german header")
        << "csv"
        << QByteArray("Buchungstag;Verwendungszweck;Betrag;Geb\xc3\xbchr\n").replace(';', ',')
               + QByteArray("02.05.2024,UEBERWEISUNG,\"-100,00\",\"-1,50\"\n03.05.2024,GEHALT,\"50,00\",\n")
        << QStringList{"2024-05-02|||UEBERWEISUNG|-10150", "2024-05-03|||GEHALT|5000"};
    // A positive fee beside signed amounts could be a charge or a refund, so the file is refused.
    QTest::newRow("csv: a fee written positive beside signed amounts is refused")
        << "csv"
        << QByteArray(
               "Date,Description,Amount,Fee\n05/02/2024,TRANSFER,-100.00,1.00\n05/03/2024,PAY,50.00,\n")
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "Line 2 of the statement writes 1.00 in its column \"Fee\" beside the amount, "
                           "and Velmora cannot tell whether that money was paid out or paid in with the "
                           "line. Nothing was imported. Export the statement with each fee in its line's "
                           "amount, or as a line of its own, and import it again.")};

    // A running balance that misses a move still tells the lines it fits.
    QTest::newRow("csv: unsigned, the balance misses one move")
        << "csv"
        << QByteArray("Date,Description,Amount,Balance\n05/01/2024,OPENING BALANCE,,1000.00\n"
                      "05/02/2024,SHOP,20.00,980.00\n05/03/2024,SALARY,500.00,1480.00\n"
                      "05/05/2024,RENT,400.00,1075.00\n05/06/2024,CAFE,4.50,1070.50\n")
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "The amounts of this statement carry no sign, and for 1 line nothing in the file "
                           "tells whether the money was paid out or paid in: line 5 (2024-05-05, \"RENT\", "
                           "400.00). Nothing was imported. Export the statement with signed amounts, or "
                           "with columns of money paid out and paid in, and import it again.")};
    // With a type column, a balance that misses the salary by 1.00 (980 + 500 = 1480, not 1479)
    // does not refuse the file: the words sign the lines and the balance line is counted.
    QTest::newRow("csv: unsigned, the balance misses one move, a type column beside a dated opening line")
        << "csv"
        << QByteArray("Date,Description,Type,Amount,Balance\n05/01/2024,Opening balance,,,1000.00\n"
                      "05/02/2024,Shop,DEBIT,20.00,980.00\n05/03/2024,Salary,CREDIT,500.00,1479.00\n"
                      "05/04/2024,Cafe,DEBIT,4.50,1474.50\n")
        << QStringList{"2024-05-02|||Shop|-2000", "2024-05-03|||Salary|50000", "2024-05-04|||Cafe|-450",
                       leftOut(0, 0, 0, 1)};
    // A card's balance shows what is owed: it rises with every purchase.
    QTest::newRow("csv: an unsigned card, the balance owed rises with its sales")
        << "csv"
        << QByteArray("Date,Description,Type,Amount,Balance\n06/02/2024,PREVIOUS BALANCE,,,500.00\n"
                      "06/03/2024,AMAZON,Sale,23.99,523.99\n06/05/2024,GROCER,Sale,40.00,563.99\n"
                      "06/10/2024,PAYMENT THANK YOU,Payment,500.00,63.99\n")
        << QStringList{"2024-06-03|||AMAZON|-2399", "2024-06-05|||GROCER|-4000",
                       "2024-06-10|||PAYMENT THANK YOU|50000", leftOut(0, 0, 0, 1)};
    // A header naming the balance owed: it falls with the payment, so the payment is money in.
    QTest::newRow("csv: an unsigned card, headed as the balance owed")
        << "csv"
        << QByteArray("Date,Description,Amount,Balance owed\n06/02/2024,PREVIOUS BALANCE,,500.00\n"
                      "06/03/2024,AMAZON,23.99,523.99\n06/10/2024,PAYMENT THANK YOU,500.00,23.99\n")
        << QStringList{"2024-06-03|||AMAZON|-2399", "2024-06-10|||PAYMENT THANK YOU|50000",
                       leftOut(0, 0, 0, 1)};
    // A balance that falls with the sale reads as a balance held, in agreement with the words.
    QTest::newRow("csv: a balance held, its words agreeing, is read as before")
        << "csv"
        << QByteArray("Date,Description,Type,Amount,Balance\n06/02/2024,PREVIOUS BALANCE,,,500.00\n"
                      "06/03/2024,AMAZON,Sale,23.99,476.01\n06/10/2024,WAGES,Credit,500.00,976.01\n")
        << QStringList{"2024-06-03|||AMAZON|-2399", "2024-06-10|||WAGES|50000", leftOut(0, 0, 0, 1)};
    // The sale's word says money out while the balance rises by 40.00 (476.01 + 40.00 = 516.01),
    // so that line is named.
    QTest::newRow("csv: balance and words that disagree name the lines")
        << "csv"
        << QByteArray("Date,Description,Type,Amount,Balance\n06/02/2024,PREVIOUS BALANCE,,,500.00\n"
                      "06/03/2024,AMAZON,Sale,23.99,476.01\n06/05/2024,GROCER,Sale,40.00,516.01\n")
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "The amounts of this statement carry no sign, and for 1 line nothing in the file "
                           "tells whether the money was paid out or paid in: line 4 (2024-06-05, "
                           "\"GROCER\", 40.00). Nothing was imported. Export the statement with signed "
                           "amounts, or with columns of money paid out and paid in, and import it again.")};

    // A balance that rises with every line written unsigned fits a balance held, every line
    // paid in, and a card's balance owed, every line a charge, alike: it tells no sign.
    const QString noSignFor = QStringLiteral(
        "The amounts of this statement carry no sign, and for %1 nothing in the file tells whether the money "
        "was paid out or paid in: %2. Nothing was imported. Export the statement with signed amounts, or "
        "with columns of money paid out and paid in, and import it again.");
    // noSignFor takes the count phrase and then the list of lines. The lines are joined with
    // commas and a final "and".
    QTest::newRow("csv: an unsigned card, the balance owed rises with every purchase")
        << "csv"
        << QByteArray("Date,Description,Amount,Balance\n06/02/2024,PREVIOUS BALANCE,,500.00\n"
                      "06/03/2024,AMAZON,23.99,523.99\n06/05/2024,GROCER,40.00,563.99\n")
        << QStringList{QStringLiteral("throws: ")
                       + noSignFor.arg(QStringLiteral("2 lines"),
                                       QStringLiteral("line 3 (2024-06-03, \"AMAZON\", 23.99) and line 4 "
                                                      "(2024-06-05, \"GROCER\", 40.00)"))};
    // Newest first, the balance still rises with each line, so all three lines are named.
    QTest::newRow("csv: an unsigned card, the balance owed rises, newest first")
        << "csv"
        << QByteArray("Posted Date,Payee,Amount,Running Bal.\n06/05/2024,GROCER,40.00,563.99\n"
                      "06/03/2024,AMAZON,23.99,523.99\n06/01/2024,FUEL,30.00,500.00\n")
        << QStringList{QStringLiteral("throws: ")
                       + noSignFor.arg(QStringLiteral("3 lines"),
                                       QStringLiteral("line 2 (2024-06-05, \"GROCER\", 40.00), line 3 "
                                                      "(2024-06-03, \"AMAZON\", 23.99) and line 4 "
                                                      "(2024-06-01, \"FUEL\", 30.00)"))};
    // A negative line settles that the unsigned amounts are as written.
    QTest::newRow("csv: signed lines beside a balance that rises with a deposit are as written")
        << "csv"
        << QByteArray("Date,Description,Amount,Balance\n06/02/2024,OPENING BALANCE,,500.00\n"
                      "06/03/2024,PAY,200.00,700.00\n06/05/2024,CAFE,-4.50,695.50\n")
        << QStringList{"2024-06-03|||PAY|20000", "2024-06-05|||CAFE|-450", leftOut(0, 0, 0, 1)};

    // A dated totals row equal to the sum of the lines is no transaction.
    QTest::newRow("csv: a dated total row, unsigned")
        << "csv"
        << QByteArray("Date,Description,Amount\n02/03/2024,STARBUCKS,4.50\n02/05/2024,AMAZON,23.99\n"
                      "02/09/2024,SHELL,40.00\n02/29/2024,TOTAL,68.49\n")
        << QStringList{"2024-02-03|||STARBUCKS|450", "2024-02-05|||AMAZON|2399", "2024-02-09|||SHELL|4000"};
    // A total row equal to the sum of the lines is dropped whether dated or not, and is not
    // counted: -4.50 + 100.00 = 95.50.
    QTest::newRow("csv: a dated total row, signed and undated alike")
        << "csv"
        << QByteArray("Date,Description,Amount\n02/03/2024,STARBUCKS,-4.50\n02/05/2024,PAY,100.00\n"
                      "02/29/2024,Total for February,95.50\n,Total,95.50\n")
        << QStringList{"2024-02-03|||STARBUCKS|-450", "2024-02-05|||PAY|10000"};
    // A dated total that equals both column sums, 1400.00 and 2000.00, is dropped.
    QTest::newRow("csv: a dated total of debit and credit columns")
        << "csv"
        << QByteArray("Date,Details,Debit,Credit\n02/03/2024,RENT,1400.00,\n02/05/2024,SALARY,,2000.00\n"
                      "02/29/2024,GRAND TOTAL,1400.00,2000.00\n")
        << QStringList{"2024-02-03|||RENT|-140000", "2024-02-05|||SALARY|200000"};
    // A payee that begins with TOTAL is a purchase when its amount is not the sum of the lines.
    QTest::newRow("csv: a shop named total is a purchase")
        << "csv"
        << QByteArray("Date,Description,Amount\n02/03/2024,STARBUCKS,-4.50\n02/05/2024,AMAZON,-23.99\n"
                      "02/09/2024,TOTAL WINE,-40.00\n")
        << QStringList{"2024-02-03|||STARBUCKS|-450", "2024-02-05|||AMAZON|-2399",
                       "2024-02-09|||TOTAL WINE|-4000"};

    // A type column signs the lines its words name; a sale is money out, a return money in.
    QTest::newRow("csv: an unsigned card of sales and a return")
        << "csv"
        << QByteArray("Date,Description,Type,Amount\n06/03/2024,AMAZON,Sale,23.99\n"
                      "06/05/2024,AMAZON,Return,10.00\n06/07/2024,GROCER,Sale,40.00\n")
        << QStringList{"2024-06-03|||AMAZON|-2399", "2024-06-05|||AMAZON|1000", "2024-06-07|||GROCER|-4000"};
    // A Payment word in an unsigned card file, with no account named, leaves that one line in
    // doubt.
    QTest::newRow("csv: an unsigned card's payment is asked about where the account is not named")
        << "csv"
        << QByteArray("Date,Description,Type,Amount\n06/03/2024,AMAZON,Sale,23.99\n"
                      "06/05/2024,AMAZON,Return,10.00\n06/10/2024,PAYMENT THANK YOU,Payment,100.00\n")
        << QStringList{QStringLiteral("throws: ")
                       + noSignFor.arg(QStringLiteral("1 line"),
                                       QStringLiteral("line 4 (2024-06-10, \"PAYMENT THANK YOU\", 100.00)"))};
    // A type word that says neither way names only its own line.
    QTest::newRow("csv: a type column's word of no way leaves its line untold, not the file refused")
        << "csv"
        << QByteArray("Date,Description,Transaction Type,Amount\n06/03/2024,AMAZON,Sale,23.99\n"
                      "06/05/2024,INTEREST CHARGE,Adjustment,1.20\n06/07/2024,GROCER,Sale,40.00\n")
        << QStringList{QStringLiteral("throws: ")
                       + noSignFor.arg(QStringLiteral("1 line"),
                                       QStringLiteral("line 3 (2024-06-05, \"INTEREST CHARGE\", 1.20)"))};
    // Signed lines keep their signs beside type words.
    QTest::newRow("csv: signed sales and returns stay as written")
        << "csv"
        << QByteArray("Date,Description,Type,Amount\n06/03/2024,AMAZON,Sale,-23.99\n"
                      "06/05/2024,AMAZON,Return,10.00\n06/10/2024,PAYMENT THANK YOU,Payment,100.00\n")
        << QStringList{"2024-06-03|||AMAZON|-2399", "2024-06-05|||AMAZON|1000",
                       "2024-06-10|||PAYMENT THANK YOU|10000"};

    // Dates as spreadsheets and banks write them.
    QTest::newRow("csv: a spreadsheet's midnight")
        << "csv" << QByteArray("Date,Description,Amount\n3/1/2024 12:00:00 AM,CAFE,-4.50\n")
        << QStringList{"2024-03-01|||CAFE|-450"};
    // Times with AM and PM in either case are dropped from the date.
    QTest::newRow("csv: a time in the afternoon")
        << "csv"
        << QByteArray(
               "Date,Description,Amount\n03/01/2024 2:22 PM,CAFE,-4.50\n03/02/2024 11:05 am,BOOKS,-12.00\n")
        << QStringList{"2024-03-01|||CAFE|-450", "2024-03-02|||BOOKS|-1200"};
    QTest::newRow("csv: a time and its zone")
        << "csv"
        << QByteArray("Date,Description,Amount\n2024-03-01 14:22:11 EST,CAFE,-4.50\n"
                      "2024-03-02 09:10 CET,BOOKS,-12.00\n")
        << QStringList{"2024-03-01|||CAFE|-450", "2024-03-02|||BOOKS|-1200"};
    QTest::newRow("csv: a day, a month's name and two digits of the year")
        << "csv"
        << QByteArray("Date,Description,Amount\n04-Mar-24,CAFE,-4.50\n4-MAR-2024,BOOKS,-12.00\n"
                      "05 Mar 24,LUNCH,-7.00\n")
        << QStringList{"2024-03-04|||CAFE|-450", "2024-03-04|||BOOKS|-1200", "2024-03-05|||LUNCH|-700"};
    // A leading apostrophe on dates and amounts is dropped.
    QTest::newRow("csv: a spreadsheet's leading apostrophe")
        << "csv" << QByteArray("Date,Description,Amount\n'3/4/2024,CAFE,'-12.50\n'2024-03-05,BOOKS,'4.00\n")
        << QStringList{"2024-03-04|||CAFE|-1250", "2024-03-05|||BOOKS|400"};
    QTest::newRow("csv: the month's name first")
        << "csv"
        << QByteArray("Date,Description,Amount\n\"Mar 4, 2024\",CAFE,-4.50\n\"March 5, 2024\",BOOKS,-12.00\n"
                      "Mar 6 2024,LUNCH,-7.00\n")
        << QStringList{"2024-03-04|||CAFE|-450", "2024-03-05|||BOOKS|-1200", "2024-03-06|||LUNCH|-700"};
    QTest::newRow("csv: a day and the month's full name")
        << "csv"
        << QByteArray("Date,Description,Amount\n4 March 2024,CAFE,-4.50\n05 March 2024,BOOKS,-12.00\n"
                      "6 september 2024,LUNCH,-7.00\n")
        << QStringList{"2024-03-04|||CAFE|-450", "2024-03-05|||BOOKS|-1200", "2024-09-06|||LUNCH|-700"};
    QTest::newRow("csv: a month's name in every shape of a day before it")
        << "csv"
        << QByteArray(
               "Date,Description,Amount\n4 Mar 2024,A,-1.00\n04-Mar-2024,B,-2.00\n4-March-2024,C,-3.00\n"
               "4 Sept 2024,D,-4.00\n04 MARCH 24,E,-5.00\n")
        << QStringList{"2024-03-04|||A|-100", "2024-03-04|||B|-200", "2024-03-04|||C|-300",
                       "2024-09-04|||D|-400", "2024-03-04|||E|-500"};
    QTest::newRow("csv: a month's name before the day, with a comma or without")
        << "csv" << QByteArray("Date,Description,Amount\nMarch 4 2024,A,-1.00\n\"Sept 4, 2024\",B,-2.00\n")
        << QStringList{"2024-03-04|||A|-100", "2024-09-04|||B|-200"};
    // Month names of other languages are not read; the message quotes the value as written.
    QTest::newRow("csv: a month's name of another language is refused as written")
        << "csv" << QByteArray("Datum,Beschreibung,Betrag\n4. M\xc3\xa4rz 2024,CAFE,\"-4,50\"\n")
        << QStringList{
               QStringLiteral("throws: The dates of this statement's column \"Datum\" are written in a "
                              "form Velmora does not read, such as \"4. M\u00e4rz 2024\". Export the "
                              "statement with dates such as 01/31/2024, 31/01/2024, 2024-01-31 or 31 Jan "
                              "2024, and import it again.")};
    QTest::newRow("csv: a date form no reader knows is refused as written")
        << "csv" << QByteArray("Date,Description,Amount\n\"4th of March, 2024\",CAFE,-4.50\n")
        << QStringList{
               QStringLiteral("throws: The dates of this statement's column \"Date\" are written in a "
                              "form Velmora does not read, such as \"4th of March, 2024\". Export the "
                              "statement with dates such as 01/31/2024, 31/01/2024, 2024-01-31 or 31 Jan "
                              "2024, and import it again.")};

    // Every refusal gives its real reason.
    QTest::newRow("csv: an amount that is no number is no amount, not one past the cent")
        << "csv"
        << QByteArray("Date,Description,Amount\n05/03/2024,COFFEE,4.50 1EUR\n05/04/2024,BOOKS,-12.00\n")
        << QStringList{"2024-05-04|||BOOKS|-1200", leftOut(0, 0, 1)};
    // The QIF reader counts the same text as unreadable.
    QTest::newRow("qif: an amount that is no number")
        << "qif" << QByteArray("!Type:Bank\nD05/03/2024\nT4.50 1EUR\nPCOFFEE\n^\n")
        << QStringList{leftOut(0, 0, 1)};
    QTest::newRow("csv: a space grouping thousands is still read")
        << "csv" << QByteArray("Date,Description,Amount\n05/03/2024,RENT,-1 400.00\n")
        << QStringList{"2024-05-03|||RENT|-140000"};
    // An OFX response carrying a STATUS of severity ERROR with a code, built once and varied in
    // the rows below.
    const QByteArray statement = "<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>2000<SEVERITY>ERROR"
                                 "<MESSAGE>Account temporarily unavailable</STATUS><STMTRS><BANKACCTFROM>"
                                 "<ACCTID>77</BANKACCTFROM><BANKTRANLIST>"
                                 "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240503<TRNAMT>-4.50<NAME>COFFEE"
                                 "</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
    QTest::newRow("ofx: a statement of severity error")
        << "ofx" << statement
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "The bank answered this download with an error (code 2000): \"Account "
                           "temporarily unavailable\". Its lines may be incomplete or wrong, so nothing was "
                           "imported; download the statement from your bank again.")};
    // Without MESSAGE, the refusal says the bank gave none. The WARN row after it books the lines.
    QByteArray silent = statement;
    silent.replace("<MESSAGE>Account temporarily unavailable", "");
    QTest::newRow("ofx: severity error without a message")
        << "ofx" << silent
        << QStringList{QStringLiteral("throws: ")
                       + QStringLiteral(
                           "The bank answered this download with an error (code 2000) and gave no message "
                           "of its own, so its lines may be incomplete or wrong. Nothing was imported; "
                           "download the statement from your bank again.")};
    QByteArray warned = statement;
    warned.replace("ERROR", "WARN");
    QTest::newRow("ofx: a warning books the lines")
        << "ofx" << warned << QStringList{"2024-05-03|||COFFEE|-450"};

    // Lines left out for their field count are named.
    QTest::newRow("csv: lines of another field count are named")
        << "csv"
        << QByteArray("Date,Description,Amount\n05/03/2024,COFFEE,-4.50\n05/04/2024,BOOKS,-12.00,X\n"
                      "05/05/2024,LUNCH,-7.00\n05/06/2024,CAFE,-3.00\n05/07/2024,A,B,-1.00\n")
        << QStringList{"2024-05-03|||COFFEE|-450", "2024-05-05|||LUNCH|-700", "2024-05-06|||CAFE|-300",
                       leftOut(0, 0, 0, 0, 0, 2), "field count lines: 3, 6"};
}

void TestStatementReaders::oneRuleInEveryReader()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, records);
    const auto read = [&] {
        QStringList lines;
        QStringList got = outcome([&](StatementSkips* skips, StatementOutline* outline) {
            XImportList items = kind == u"csv"   ? readCsvData(bytes, false, skips)
                                : kind == u"qif" ? readQifData(bytes, false, skips, outline)
                                                 : readOfxData(bytes, skips, outline);
            // Line numbers are gathered inside the reader lambda, where skips is set, and joined
            // after outcome returns.
            for (const qint64 line : skips->fieldCountLines)
                lines << QString::number(line);
            return items;
        });
        // The field-count line is appended after the outcome lines, so expected lists end with it.
        if (!lines.isEmpty())
            got << QStringLiteral("field count lines: ") + lines.join(QStringLiteral(", "));
        return got;
    };
    QCOMPARE(read(), records);
    // The user's locale changes nothing of what a statement says.
    const QLocale before;
    // Switches to German, reads again and restores the default before comparing, so a failure does
    // not leak the locale into later slots.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QStringList german = read();
    QLocale::setDefault(before);
    QCOMPARE(german, records);
}

// An OFX of only positive lines, some of a kind of money out, reads two ways; the closing
// balance beside the account's balance before it and the account's earlier imports tell
// which, a TRNTYPE alone never does. The records, the layout learned, and the lines in
// doubt.
void TestStatementReaders::ofxSignsByEvidence_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("earlier"); // StatementLayout as text
    QTest::addColumn<qint64>("opening");  // -1: the balance before is not known
    QTest::addColumn<QStringList>("records");

    // A fee reversal of 29.00 and a deposit of 100.00, both positive. Read by kind, the FEE type
    // makes the first -29.00.
    const QByteArray blocks =
        "<OFX><STMTRS><BANKTRANLIST>\n"
        "<STMTTRN><TRNTYPE>FEE<DTPOSTED>20240603<TRNAMT>29.00<NAME>FEE REVERSAL</STMTTRN>\n"
        "<STMTTRN><TRNTYPE>DEP<DTPOSTED>20240607<TRNAMT>100.00<NAME>PAY</STMTTRN>\n"
        "</BANKTRANLIST>";
    // Appends a LEDGERBAL closing balance. With a balance before of 1000.00: 1000 + 29 + 100 =
    // 1129.00 fits the amounts as written, and 1000 - 29 + 100 = 1071.00 fits them read by kind.
    const auto closing = [&blocks](const char* balance) {
        return blocks + "<LEDGERBAL><BALAMT>" + balance + "<DTASOF>20240630</LEDGERBAL></STMTRS></OFX>";
    };
    const QByteArray bare = blocks + "</STMTRS></OFX>";
    const QStringList written{"2024-06-03|||FEE REVERSAL|2900", "2024-06-07|||PAY|10000"};
    const QStringList byKind{"2024-06-03|||FEE REVERSAL|-2900", "2024-06-07|||PAY|10000"};
    // With nothing to tell, the FEE line is read by kind and named in doubt, and no layout is
    // learned.
    QTest::newRow("nothing tells: by kind, in doubt")
        << bare << QString() << qint64(-1)
        << (byKind + QStringList{"layout: ", "in doubt: line 2 (2024-06-03, \"FEE REVERSAL\", 29.00)"});
    QTest::newRow("earlier imports signed")
        << bare << "signed=1" << qint64(-1) << (written + QStringList{"layout: signed=1"});
    QTest::newRow("earlier imports by kind")
        << bare << "signed=0" << qint64(-1) << (byKind + QStringList{"layout: signed=0"});
    QTest::newRow("the closing balance agrees as written")
        << closing("1129.00") << QString() << qint64(100000) << (written + QStringList{"layout: signed=1"});
    QTest::newRow("the closing balance agrees by kind")
        << closing("1071.00") << QString() << qint64(100000) << (byKind + QStringList{"layout: signed=0"});
    QTest::newRow("a closing balance without the balance before tells nothing")
        << closing("1129.00") << QString() << qint64(-1)
        << (byKind + QStringList{"layout: ", "in doubt: line 2 (2024-06-03, \"FEE REVERSAL\", 29.00)"});
    // When the closing balance and earlier imports disagree, the records follow the closing
    // balance, but the layout stays empty and the line is in doubt.
    QTest::newRow("the closing balance and earlier imports disagree")
        << closing("1071.00") << "signed=1" << qint64(100000)
        << (byKind + QStringList{"layout: ", "in doubt: line 2 (2024-06-03, \"FEE REVERSAL\", 29.00)"});
    // A closing balance that fits neither reading is ignored, and the earlier imports decide.
    QTest::newRow("a closing balance that agrees with neither tells nothing")
        << closing("5.00") << "signed=1" << qint64(100000) << (written + QStringList{"layout: signed=1"});
    // Any negative amount makes the file signed, overriding an earlier by-kind layout.
    QTest::newRow("a negative line: as written, whatever came before")
        << QByteArray("<OFX><STMTRS><BANKTRANLIST><STMTTRN><TRNTYPE>FEE<DTPOSTED>20240603<TRNAMT>-29.00"
                      "<NAME>FEE</STMTTRN></BANKTRANLIST></STMTRS></OFX>")
        << "signed=0" << qint64(-1) << QStringList{"2024-06-03|||FEE|-2900", "layout: signed=1"};
}

void TestStatementReaders::ofxSignsByEvidence()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, earlier);
    QFETCH(qint64, opening);
    QFETCH(QStringList, records);
    StatementHistory history;
    history.earlier = StatementLayout::fromText(earlier);
    // The balance before is given only for the first line's date; every other date gets nullopt.
    if (opening >= 0)
        history.balanceBefore = [opening](const QDate& date) {
            return date == QDate(2024, 6, 3) ? std::optional<qint64>(opening) : std::nullopt;
        };
    StatementOutline outline;
    // No skips are passed; the history supplies the earlier layout and the balance before.
    QStringList got = describeAll(readOfxData(bytes, nullptr, &outline, &history));
    got << QStringLiteral("layout: ") + outline.layout.toText();
    // The in-doubt line appears only when some line is in doubt.
    if (!outline.signsInDoubt.isEmpty())
        got << QStringLiteral("in doubt: ") + outline.signsInDoubt.inWords();
    QCOMPARE(got, records);
}

void TestStatementReaders::foldedWordsAsCaseInsensitiveSearch_data()
{
    QTest::addColumn<QString>("text");
    // Texts that probe case folding. Whatever the case-insensitive search answers for them,
    // including the Kelvin sign, long s and dotted capital I, the cheap search must give the same
    // answer.
    QTest::newRow("capitals") << QStringLiteral("OPENING BALANCE");
    QTest::newRow("mixed, inside a word") << QStringLiteral("xxBaLaNcEyy");
    QTest::newRow("at the very end") << QStringLiteral("POS PURCHASE SALDO");
    QTest::newRow("cut short at the end") << QStringLiteral("POS PURCHASE SALD");
    QTest::newRow("Kelvin sign for k") << QStringLiteral("NEUER \u212AONTOSTAND");
    QTest::newRow("long s for s") << QStringLiteral("\u017FOLDE INITIAL");
    QTest::newRow("accented, not the word") << QStringLiteral("SÓLDE");
    QTest::newRow("Turkish dotted capital I") << QStringLiteral("\u0130CHECK");
    QTest::newRow("cheque in a payee") << QStringLiteral("Chq #0042");
    // A surrogate pair checks that the cheap search steps over two code units without a false
    // match.
    QTest::newRow("no word, a surrogate pair") << QStringLiteral("CAF\U0001F600 CHE");
    QTest::newRow("empty") << QString();
}

// The cheap search finds a word exactly where a case-insensitive search finds it.
void TestStatementReaders::foldedWordsAsCaseInsensitiveSearch()
{
    QFETCH(QString, text);
    // The words are lower case. containsFoldedWord is checked one word at a time, then
    // mentionsCheck against the three cheque words together.
    const QList<QStringView> words = {u"balance",    u"forward", u"saldo",  u"solde",
                                      u"kontostand", u"check",   u"cheque", u"chq"};
    for (const QStringView word : words)
        QCOMPARE(containsFoldedWord(text, {word}), text.contains(word, Qt::CaseInsensitive));
    QCOMPARE(mentionsCheck(text), text.contains(u"check", Qt::CaseInsensitive)
                                      || text.contains(u"cheque", Qt::CaseInsensitive)
                                      || text.contains(u"chq", Qt::CaseInsensitive));
}

QTEST_GUILESS_MAIN(TestStatementReaders)
#include "tst_statementreaders.moc"
