// The reports' rows and periods without a dialog: each report's table as a function of its
// choices and the document, and the period rules as a function of a day and a choice.

#include <QtTest>

#include <memory>

#include "model/velmoradata.h"
#include "model/xtemplate.h"
#include "reports/accountbalancerows.h"
#include "reports/envelopeactivityrows.h"
#include "reports/envelopesummaryrows.h"
#include "reports/reportperiods.h"
#include "tests/support/budgettrees.h"

namespace {

using testsupport::appendAccount;
using testsupport::appendEnvelope;

// A table as the clipboard carries it: the header, then each row, fields joined by tabs.
QString linesOf(const ReportTable& table, bool printed = false)
{
    // The header line is always written, so a table with no rows gives just that line.
    QString text = table.headers.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r = 0; r < table.rows.size(); ++r) {
        QStringList fields;
        for (int c = 0; c < table.rows.at(r).size(); ++c)
            fields.append(printed ? table.printedText(r, c) : table.rows.at(r).at(c).text);
        text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

// Books one record against an account and an envelope; records are not cleared unless a status is
// passed, and every one gets the same payee.
void book(VelmoraData& doc, qint32 account, qint32 envelope, qint64 amount, const QDate& date,
          qint32 cleared = NotCleared)
{
    XTemplate t;
    t.type = 2;
    t.account = account;
    t.envelope = envelope;
    t.date = date;
    t.actCleared = cleared;
    t.amount = amount;
    t.pyto = QStringLiteral("payee");
    doc.manager.createItem(t);
}

// A transfer between envelopes: the first side receives the amount, the second gives it.
void transfer(VelmoraData& doc, qint32 from, qint32 to, qint64 amount, const QDate& date)
{
    // The record has no account; envelope takes the receiving side and envelope2 the giving side,
    // both dated the same day.
    XTemplate t;
    t.type = 1;
    t.envelope = to;
    t.envelope2 = from;
    t.date = date;
    t.date2 = date;
    t.amount = amount;
    doc.manager.createItem(t);
}

// The first Sunday on or before the day, found by walking back.
QDate sundayOnOrBefore(QDate day)
{
    // Qt numbers Sunday 7; the walk back takes at most six steps, e.g. Wednesday 20 March 2024
    // goes back to Sunday 17 March.
    while (day.dayOfWeek() != Qt::Sunday)
        day = day.addDays(-1);
    return day;
}

// The first day of the calendar quarter holding the day, found by walking back.
QDate quarterFirstDay(QDate day)
{
    // Quarters start in months 1, 4, 7 and 10, where (month - 1) % 3 is 0; e.g. 31 May 2024 walks
    // back to 1 April 2024.
    while (!(day.day() == 1 && (day.month() - 1) % 3 == 0))
        day = day.addDays(-1);
    return day;
}

QDate monthFirstDay(const QDate& day)
{
    // Stepping back day - 1 days lands on the 1st: 31 March gives 1 - 31 = -30 days, so 1 March.
    return day.addDays(1 - day.day());
}

QDate monthLastDay(const QDate& day)
{
    // From the 1st, daysInMonth - 1 more days is the last day: leap February 2024 gives 1 Feb + 28
    // = 29 Feb.
    return monthFirstDay(day).addDays(day.daysInMonth() - 1);
}

// The range a choice gives, written out from its words, day by day.
ReportRange expectedRange(const QDate& today, int period)
{
    const QDate sunday = sundayOnOrBefore(today);
    const QDate quarter = quarterFirstDay(today);
    // The day before this quarter starts lies in the previous quarter: on 20 January 2024 this
    // gives 31 Dec 2023, so last quarter starts 1 Oct 2023.
    const QDate lastQuarter = quarterFirstDay(quarter.addDays(-1));
    // The day before the 1st is the last of the previous month, and its first day starts last
    // month.
    const QDate lastMonth = monthFirstDay(monthFirstDay(today).addDays(-1));
    switch (period) {
    case PeriodThisWeek:
        // Weeks run Sunday to Saturday.
        return {sunday, sunday.addDays(6)};
    case PeriodThisWeekToDate:
        return {sunday, today};
    case PeriodLastWeek:
        return {sunday.addDays(-7), sunday.addDays(-1)};
    case PeriodThisMonth:
        return {monthFirstDay(today), monthLastDay(today)};
    case PeriodThisMonthToDate:
        return {monthFirstDay(today), today};
    case PeriodLastMonth:
        return {lastMonth, monthLastDay(lastMonth)};
    case PeriodThisQuarter:
        // Two months after the quarter's first month is its last month, e.g. April to June 30.
        return {quarter, monthLastDay(quarter.addMonths(2))};
    case PeriodThisQuarterToDate:
        return {quarter, today};
    case PeriodLastQuarter:
        return {lastQuarter, quarter.addDays(-1)};
    case PeriodThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case PeriodThisYearToDate:
        return {QDate(today.year(), 1, 1), today};
    case PeriodLastYear:
        return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    default:
        // Any other choice gives an empty range, with both dates invalid.
        return {};
    }
}

// The as-of date of a choice, from its words: the end of the period it names.
QDate expectedAsOf(const QDate& today, int choice)
{
    // Starts at the end of last quarter; on 2 May 2024 that is 31 March 2024.
    QDate quarterEnd = quarterFirstDay(today).addDays(-1);
    switch (choice) {
    case AsOfEndOfThisMonth:
        return expectedRange(today, PeriodThisMonth).to;
    case AsOfEndOfThisQuarter:
        return expectedRange(today, PeriodThisQuarter).to;
    case AsOfEndOfThisYear:
        return expectedRange(today, PeriodThisYear).to;
    case AsOfEndOfLastMonth:
        return expectedRange(today, PeriodLastMonth).to;
    case AsOfEndOfLastQuarter:
        return expectedRange(today, PeriodLastQuarter).to;
    case AsOfEndOfLastYear:
        return expectedRange(today, PeriodLastYear).to;
    case AsOfEndOf2QuartersAgo:
    case AsOfEndOf3QuartersAgo:
    case AsOfEndOf4QuartersAgo:
    case AsOfEndOf5QuartersAgo:
        // Each quarter further back ends the day before the one after it starts.
        for (int back = AsOfEndOfLastYear; back < choice; ++back)
            quarterEnd = quarterFirstDay(quarterEnd).addDays(-1);
        return quarterEnd;
    default:
        // Choices that name no period end give an invalid date.
        return QDate();
    }
}

} // namespace

// Tests the row builders and period rules on a small document made fresh in init, with no dialog
// or shell.
class TestReportRows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void accountBalance_data();
    void accountBalance();
    void accountBalanceSums();
    void envelopeActivity_data();
    void envelopeActivity();
    void envelopeActivityPrintsBalancesInParentheses();
    void envelopeSummary_data();
    void envelopeSummary();

    void periodsNamed_data();
    void periodsNamed();
    void periodsOverTwoYears_data();
    void periodsOverTwoYears();
    void asOfDatesNamed_data();
    void asOfDatesNamed();
    void asOfDatesOverTwoYears_data();
    void asOfDatesOverTwoYears();

private:
    // Owned per test, so records one test books are gone in the next.
    std::unique_ptr<VelmoraData> doc;
    // Ids from the appends in init, -1 until then.
    qint32 cash = -1;
    qint32 savings = -1;
    qint32 group = -1;
    qint32 card = -1;
    qint32 food = -1;
    qint32 snacks = -1;
    qint32 fun = -1;
};

void TestReportRows::init()
{
    // Balances from the records below, in hundredths: Cash 150000 - 25050 + 500 = 125450
    // (1,254.50) with 150500 cleared; Savings -1,234.50; Visa -40.00; all accounts -20.00. Food
    // with Snacks nets 0.00 after giving 20.00 to Fun, which ends at -20.00.
    doc = std::make_unique<VelmoraData>();
    // Accounts: Cash, "Big" Savings, and the group Cards holding Visa.
    cash = appendAccount(doc->accounts, QStringLiteral("Cash"), Cash);
    savings = appendAccount(doc->accounts, QStringLiteral("\"Big\" Savings"), Savings);
    group = appendAccount(doc->accounts, QStringLiteral("Cards"), Group);
    card = appendAccount(doc->accounts, QStringLiteral("Visa"), CreditCard, group);
    // Envelopes: Food holding Snacks, and "Fun".
    food = appendEnvelope(doc->envelopes, QStringLiteral("Food"));
    snacks = appendEnvelope(doc->envelopes, QStringLiteral("Snacks"), food);
    fun = appendEnvelope(doc->envelopes, QStringLiteral("\"Fun\""));

    book(*doc, cash, food, 150000, QDate(2024, 3, 1), Cleared);
    book(*doc, cash, snacks, -25050, QDate(2024, 3, 10));
    book(*doc, savings, food, -123450, QDate(2024, 3, 5), Pending);
    book(*doc, card, fun, -4000, QDate(2024, 3, 20), Cleared);
    // Booked in February, so it counts in March's starting balances, not in its flows.
    book(*doc, cash, food, 500, QDate(2024, 2, 28), Cleared);
    transfer(*doc, food, fun, 2000, QDate(2024, 3, 15));
}

void TestReportRows::cleanup()
{
    doc.reset();
}

void TestReportRows::accountBalance_data()
{
    QTest::addColumn<QList<qint32>>("accounts");
    QTest::addColumn<QDate>("asOf");
    QTest::addColumn<bool>("balance");
    QTest::addColumn<bool>("reconciled");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QStringList>("fileHeaders");
    // The ids are given by name here, resolved in the test.
    const QString both = QStringLiteral("Account\tBalance\tReconciled\n");
    QTest::newRow("both columns, chosen out of order")
        << QList<qint32>{1, 0} << QDate() << true << true
        << both + "Cash\t1,254.50\t1,505.00\n\"Big\" Savings\t-1,234.50\t-1,234.50\n"
        << QStringList{"Account", "Balance", "Reconciled"};
    QTest::newRow("balance only") << QList<qint32>{0, 1} << QDate() << true << false
                                  << QStringLiteral(
                                         "Account\tBalance\nCash\t1,254.50\n\"Big\" Savings\t-1,234.50\n")
                                  << QStringList{"Account", "Balance"};
    QTest::newRow("names only") << QList<qint32>{0, 1} << QDate() << false << false
                                << QStringLiteral("Account\nCash\n\"Big\" Savings\n")
                                << QStringList{"Account"};
    // The payment on the as-of date counts; Visa's, ten days later, does not; the pending
    // Savings record counts as reconciled.
    QTest::newRow("as of the payment's day")
        << QList<qint32>{0, 1, 3} << QDate(2024, 3, 10) << true << true
        << both + "Cash\t1,254.50\t1,505.00\n\"Big\" Savings\t-1,234.50\t-1,234.50\nVisa\t0.00\t0.00\n"
        << QStringList{"Account", "Balance", "Reconciled"};
    QTest::newRow("as of the day before")
        << QList<qint32>{0} << QDate(2024, 3, 9) << true << true << both + "Cash\t1,505.00\t1,505.00\n"
        << QStringList{"Account", "Balance", "Reconciled"};
    // The root sums everything; the group comes before its child and covers it.
    QTest::newRow("root, group and child in tree order")
        << QList<qint32>{3, 2, -1} << QDate() << true << false
        << QStringLiteral("Account\tBalance\nAccounts\t-20.00\nCards\t-40.00\nVisa\t-40.00\n")
        << QStringList{"Account", "Balance"};
    // Nothing chosen still gives the full header with no rows.
    QTest::newRow("nothing chosen") << QList<qint32>{} << QDate() << true << true << both
                                    << QStringList{"Account", "Balance", "Reconciled"};
}

void TestReportRows::accountBalance()
{
    QFETCH(QList<qint32>, accounts);
    QFETCH(QDate, asOf);
    QFETCH(bool, balance);
    QFETCH(bool, reconciled);
    QFETCH(QString, lines);
    QFETCH(QStringList, fileHeaders);
    // 0 to 3 stand for Cash, Savings, Cards, Visa; -1 for the root.
    const QList<qint32> byName{cash, savings, group, card};
    AccountBalanceOptions options;
    for (qint32 which : accounts)
        options.accountIds.insert(which < 0 ? 0 : byName.at(which));
    options.asOf = asOf;
    options.balance = balance;
    options.reconciled = reconciled;
    const AccountBalanceReport report = accountBalanceRows(*doc, options);
    QCOMPARE(linesOf(report.table), lines);
    QCOMPARE(report.table.fileHeaders, fileHeaders);
    // The report's column list and rows must stay parallel to the table it builds.
    QCOMPARE(report.columns.size(), report.table.headers.size());
    QCOMPARE(report.rows.size(), report.table.rows.size());
}

void TestReportRows::accountBalanceSums()
{
    // The sums behind the texts, and an id that names no account, which gives no row.
    AccountBalanceOptions options;
    // Group is listed first, yet the rows come out Cash then Cards, and 4242 gives no row.
    options.accountIds = {group, cash, 4242};
    options.reconciled = true;
    const AccountBalanceReport report = accountBalanceRows(*doc, options);
    QCOMPARE(report.rows.size(), 2);
    QCOMPARE(report.rows.at(0).accountId, cash);
    QCOMPARE(report.rows.at(0).balance, qint64(125450));
    QCOMPARE(report.rows.at(0).reconciled, qint64(150500));
    QCOMPARE(report.rows.at(1).accountId, group);
    // The group's descendants hold Visa only, which gives its -40.00.
    QCOMPARE(report.rows.at(1).descendantIds, std::set<int>({card}));
    QCOMPARE(report.rows.at(1).balance, qint64(-4000));
    QCOMPARE(report.columns, QList<qint32>({Account, Balance, Reconciled}));
    // Only amount cells carry the money flag and the raw amount; the name cell does not.
    QVERIFY(report.table.rows.at(0).at(1).money);
    QCOMPARE(report.table.rows.at(0).at(1).amount, qint64(125450));
    QVERIFY(!report.table.rows.at(0).at(0).money);
}

void TestReportRows::envelopeActivity_data()
{
    QTest::addColumn<QList<qint32>>("envelopes");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("average");
    QTest::addColumn<QString>("lines");
    // The March row for Food: Alloc 1,500.00 is the positive record; Expense 1,485.00 is Savings'
    // 1,234.50 plus Snacks' 250.50; All-Out adds the 20.00 given to Fun; Start is February's 5.00;
    // End is 0.00.
    const QString header =
        QStringLiteral("Envelope\tAlloc\tExpense\tX-In\tX-Out\tAll-In\tAll-Out\tStart\tEnd\n");
    // 0 to 2 stand for Food, Snacks, "Fun"; -1 for the root. Parent and child both chosen:
    // the child's records count in both rows.
    QTest::newRow("March") << QList<qint32>{2, 1, 0} << QDate(2024, 3, 1) << QDate(2024, 3, 31) << 0
                           << header
                                  + "Food\t1,500.00\t1,485.00\t0.00\t20.00\t1,500.00\t1,505.00\t5.00\t0.00\n"
                                    "Snacks\t0.00\t250.50\t0.00\t0.00\t0.00\t250.50\t0.00\t-250.50\n"
                                    "\"Fun\"\t0.00\t40.00\t20.00\t0.00\t20.00\t40.00\t0.00\t-20.00\n";
    // A record on the first or last day counts; the day before goes into Start; the day
    // after counts nowhere.
    QTest::newRow("from on a payment, to on another")
        << QList<qint32>{0, 1} << QDate(2024, 3, 5) << QDate(2024, 3, 10) << 0
        << header
               + "Food\t0.00\t1,485.00\t0.00\t0.00\t0.00\t1,485.00\t1,505.00\t20.00\n"
                 "Snacks\t0.00\t250.50\t0.00\t0.00\t0.00\t250.50\t0.00\t-250.50\n";
    QTest::newRow("between the records")
        << QList<qint32>{0} << QDate(2024, 3, 6) << QDate(2024, 3, 9) << 0
        << header + "Food\t0.00\t0.00\t0.00\t0.00\t0.00\t0.00\t270.50\t270.50\n";
    // Month over 31 days: each flow times 30/31; All-Out is rounded once on its sum; Start
    // and End are never scaled. The root covers both ends of the transfer.
    QTest::newRow("averaged per month")
        << QList<qint32>{0, -1} << QDate(2024, 3, 1) << QDate(2024, 3, 31) << 3
        << header
               + "Envelopes\t1,451.61\t1,475.81\t19.35\t19.35\t1,470.97\t1,495.16\t5.00\t-20.00\n"
                 "Food\t1,451.61\t1,437.10\t0.00\t19.35\t1,451.61\t1,456.45\t5.00\t0.00\n";
    QTest::newRow("nothing chosen") << QList<qint32>{} << QDate(2024, 3, 1) << QDate(2024, 3, 31) << 0
                                    << header;
}

void TestReportRows::envelopeActivity()
{
    QFETCH(QList<qint32>, envelopes);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, average);
    QFETCH(QString, lines);
    // Same index scheme as in accountBalance, with -1 for the root.
    const QList<qint32> byName{food, snacks, fun};
    EnvelopeActivityOptions options;
    for (qint32 which : envelopes)
        options.envelopeIds.append(which < 0 ? 0 : byName.at(which));
    options.from = from;
    options.to = to;
    options.average = average;
    // The columns are asked for in reverse; the report sets its own order and puts Envelope first.
    options.columns = {EnvActEnd,     EnvActStart,  EnvActAllOut,  EnvActAllIn,
                       EnvActXferOut, EnvActXferIn, EnvActExpense, EnvActAlloc};
    const EnvelopeActivityReport report = envelopeActivityRows(*doc, options);
    QCOMPARE(linesOf(report.table), lines);
    QCOMPARE(report.columns,
             QList<qint32>({EnvActEnvelope, EnvActAlloc, EnvActExpense, EnvActXferIn, EnvActXferOut,
                            EnvActAllIn, EnvActAllOut, EnvActStart, EnvActEnd}));
}

void TestReportRows::envelopeActivityPrintsBalancesInParentheses()
{
    // A January record moves Fun's March start to -1,250.50 and its end to -125050 - 4000 + 2000 =
    // -127050.
    book(*doc, cash, fun, -125050, QDate(2024, 1, 1));
    EnvelopeActivityOptions options;
    options.envelopeIds = {fun};
    options.from = QDate(2024, 3, 1);
    options.to = QDate(2024, 3, 31);
    options.columns = {EnvActStart, EnvActEnd};
    const EnvelopeActivityReport report = envelopeActivityRows(*doc, options);
    QCOMPARE(linesOf(report.table), QStringLiteral("Envelope\tStart\tEnd\n\"Fun\"\t-1,250.50\t-1,270.50\n"));
    QCOMPARE(linesOf(report.table, true),
             QStringLiteral("Envelope\tStart\tEnd\n\"Fun\"\t(1,250.50)\t(1,270.50)\n"));
    // With no averaging set, flows are not scaled.
    QCOMPARE(report.averageFactor, 1.0);

    // An averaging choice outside the six keeps the factor of the run before.
    options.average = 7;
    options.keptFactor = 0.5;
    options.columns = {EnvActExpense};
    // Fun's 40.00 expense times the kept 0.5 gives 20.00.
    QCOMPARE(linesOf(envelopeActivityRows(*doc, options).table),
             QStringLiteral("Envelope\tExpense\n\"Fun\"\t20.00\n"));
}

void TestReportRows::envelopeSummary_data()
{
    QTest::addColumn<QList<qint32>>("envelopes");
    QTest::addColumn<QString>("lines");
    // 0 to 2 stand for Food, Snacks, "Fun", 3 for an id of no envelope; -1 for the root. The
    // parent's balance holds its child's; both are listed, the parent first.
    QTest::newRow("parent and child, chosen child first")
        << QList<qint32>{1, 0} << QStringLiteral("Envelope\tBalance\nFood\t0.00\nSnacks\t-250.50\n");
    QTest::newRow("root and a leaf") << QList<qint32>{
        2, -1} << QStringLiteral("Envelope\tBalance\nEnvelopes\t-20.00\n\"Fun\"\t-20.00\n");
    QTest::newRow("nothing chosen") << QList<qint32>{} << QStringLiteral("Envelope\tBalance\n");
    // An id from a stored selection whose envelope is gone gives no row.
    QTest::newRow("an envelope no longer there")
        << QList<qint32>{3, 1} << QStringLiteral("Envelope\tBalance\nSnacks\t-250.50\n");
}

void TestReportRows::envelopeSummary()
{
    QFETCH(QList<qint32>, envelopes);
    QFETCH(QString, lines);
    // Index 3 maps to 4242, which names no envelope.
    const QList<qint32> byName{food, snacks, fun, 4242};
    QList<qint32> ids;
    for (qint32 which : envelopes)
        ids.append(which < 0 ? 0 : byName.at(which));
    QCOMPARE(linesOf(envelopeSummaryRows(*doc, ids)), lines);
}

void TestReportRows::periodsNamed_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // 17 March 2024 is a Sunday, so the week runs to Saturday 23 March.
    QTest::newRow("this week on a Sunday")
        << QDate(2024, 3, 17) << int(PeriodThisWeek) << QDate(2024, 3, 17) << QDate(2024, 3, 23);
    QTest::newRow("this week on a Saturday")
        << QDate(2024, 3, 23) << int(PeriodThisWeek) << QDate(2024, 3, 17) << QDate(2024, 3, 23);
    QTest::newRow("this week to date")
        << QDate(2024, 3, 20) << int(PeriodThisWeekToDate) << QDate(2024, 3, 17) << QDate(2024, 3, 20);
    // On Wednesday 20 March, this week starts 17 March, so last week is 10 to 16 March.
    QTest::newRow("last week") << QDate(2024, 3, 20) << int(PeriodLastWeek) << QDate(2024, 3, 10)
                               << QDate(2024, 3, 16);
    QTest::newRow("this month in a leap February")
        << QDate(2024, 2, 10) << int(PeriodThisMonth) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("this month to date")
        << QDate(2024, 2, 10) << int(PeriodThisMonthToDate) << QDate(2024, 2, 1) << QDate(2024, 2, 10);
    QTest::newRow("last month on 31 March")
        << QDate(2024, 3, 31) << int(PeriodLastMonth) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("this quarter") << QDate(2024, 5, 31) << int(PeriodThisQuarter) << QDate(2024, 4, 1)
                                  << QDate(2024, 6, 30);
    QTest::newRow("this quarter to date")
        << QDate(2024, 5, 31) << int(PeriodThisQuarterToDate) << QDate(2024, 4, 1) << QDate(2024, 5, 31);
    QTest::newRow("last quarter in January")
        << QDate(2024, 1, 20) << int(PeriodLastQuarter) << QDate(2023, 10, 1) << QDate(2023, 12, 31);
    QTest::newRow("this year") << QDate(2024, 5, 31) << int(PeriodThisYear) << QDate(2024, 1, 1)
                               << QDate(2024, 12, 31);
    QTest::newRow("this year to date")
        << QDate(2024, 5, 31) << int(PeriodThisYearToDate) << QDate(2024, 1, 1) << QDate(2024, 5, 31);
    QTest::newRow("last year") << QDate(2024, 5, 31) << int(PeriodLastYear) << QDate(2023, 1, 1)
                               << QDate(2023, 12, 31);
    // The user's own range, and a choice the list does not have: no dates.
    QTest::newRow("custom") << QDate(2024, 5, 31) << int(PeriodCustom) << QDate() << QDate();
    // 13 lies past the list of choices, and -1 comes before it.
    QTest::newRow("past the list") << QDate(2024, 5, 31) << 13 << QDate() << QDate();
    QTest::newRow("no choice") << QDate(2024, 5, 31) << -1 << QDate() << QDate();
}

void TestReportRows::periodsNamed()
{
    QFETCH(QDate, today);
    QFETCH(int, period);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    const ReportRange range = reportPeriodRange(today, period);
    QCOMPARE(range.from, from);
    QCOMPARE(range.to, to);
}

void TestReportRows::periodsOverTwoYears_data()
{
    QTest::addColumn<int>("period");
    const char* const names[] = {"This Week",    "This Week to Date",    "Last Week",
                                 "This Month",   "This Month to Date",   "Last Month",
                                 "This Quarter", "This Quarter to Date", "Last Quarter",
                                 "This Year",    "This Year to Date",    "Last Year"};
    // The names line up only if PeriodThisWeek is 1 and the choices through PeriodLastYear are
    // consecutive.
    for (int period = PeriodThisWeek; period <= PeriodLastYear; ++period)
        QTest::newRow(names[period - 1]) << period;
}

void TestReportRows::periodsOverTwoYears()
{
    // Every day of a common year and of a leap year, against the range written out from the
    // choice's words; and every range holds the day it was asked on.
    QFETCH(int, period);
    // Covers common year 2023 and leap year 2024, 731 days in all.
    for (QDate today(2023, 1, 1); today <= QDate(2024, 12, 31); today = today.addDays(1)) {
        const ReportRange range = reportPeriodRange(today, period);
        const ReportRange expected = expectedRange(today, period);
        // The day in ISO form labels any failure.
        const QByteArray where = today.toString(Qt::ISODate).toLatin1();
        QVERIFY2(range.from == expected.from, where + " from " + range.from.toString(Qt::ISODate).toLatin1());
        QVERIFY2(range.to == expected.to, where + " to " + range.to.toString(Qt::ISODate).toLatin1());
        // The "Last" choices end before today; the rest must contain today.
        const bool past = period == PeriodLastWeek || period == PeriodLastMonth || period == PeriodLastQuarter
                          || period == PeriodLastYear;
        QVERIFY2(past ? range.to < today : (range.from <= today && today <= range.to), where);
    }
}

void TestReportRows::asOfDatesNamed_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QDate>("asOf");
    QTest::newRow("last quarter on 15 Feb")
        << QDate(2024, 2, 15) << int(AsOfEndOfLastQuarter) << QDate(2023, 12, 31);
    QTest::newRow("this quarter on 15 Nov")
        << QDate(2024, 11, 15) << int(AsOfEndOfThisQuarter) << QDate(2024, 12, 31);
    // Five quarters back from 1 April 2024: 31 March 2024 is one, so the fifth ends 31 March 2023.
    QTest::newRow("5 quarters ago on 1 Apr")
        << QDate(2024, 4, 1) << int(AsOfEndOf5QuartersAgo) << QDate(2023, 3, 31);
    QTest::newRow("this month on 31 Jan")
        << QDate(2024, 1, 31) << int(AsOfEndOfThisMonth) << QDate(2024, 1, 31);
    QTest::newRow("this month in a leap February")
        << QDate(2024, 2, 10) << int(AsOfEndOfThisMonth) << QDate(2024, 2, 29);
    QTest::newRow("this year") << QDate(2024, 2, 10) << int(AsOfEndOfThisYear) << QDate(2024, 12, 31);
    QTest::newRow("last month") << QDate(2024, 3, 31) << int(AsOfEndOfLastMonth) << QDate(2024, 2, 29);
    QTest::newRow("last year") << QDate(2024, 3, 31) << int(AsOfEndOfLastYear) << QDate(2023, 12, 31);
    // On 2 May 2024 last quarter ended 31 March, so two quarters ago ended 31 Dec 2023, three 30
    // Sep and four 30 June.
    QTest::newRow("2 quarters ago") << QDate(2024, 5, 2) << int(AsOfEndOf2QuartersAgo) << QDate(2023, 12, 31);
    QTest::newRow("3 quarters ago") << QDate(2024, 5, 2) << int(AsOfEndOf3QuartersAgo) << QDate(2023, 9, 30);
    QTest::newRow("4 quarters ago") << QDate(2024, 5, 2) << int(AsOfEndOf4QuartersAgo) << QDate(2023, 6, 30);
    // Everything and the custom date have no date of their own.
    QTest::newRow("everything") << QDate(2024, 5, 2) << int(AsOfEverything) << QDate();
    QTest::newRow("custom") << QDate(2024, 5, 2) << int(AsOfCustomDate) << QDate();
    // 12 lies past the list of as-of choices.
    QTest::newRow("past the list") << QDate(2024, 5, 2) << 12 << QDate();
}

void TestReportRows::asOfDatesNamed()
{
    QFETCH(QDate, today);
    QFETCH(int, choice);
    QFETCH(QDate, asOf);
    QCOMPARE(reportAsOfDate(today, choice), asOf);
}

void TestReportRows::asOfDatesOverTwoYears_data()
{
    QTest::addColumn<int>("choice");
    const char* const names[] = {"End of This Month",     "End of This Quarter",   "End of This Year",
                                 "End of Last Month",     "End of Last Quarter",   "End of Last Year",
                                 "End of 2 Quarters Ago", "End of 3 Quarters Ago", "End of 4 Quarters Ago",
                                 "End of 5 Quarters Ago"};
    // As with periods, the names line up only if AsOfEndOfThisMonth is 1 and the choices are
    // consecutive.
    for (int choice = AsOfEndOfThisMonth; choice <= AsOfEndOf5QuartersAgo; ++choice)
        QTest::newRow(names[choice - 1]) << choice;
}

void TestReportRows::asOfDatesOverTwoYears()
{
    QFETCH(int, choice);
    // The same two years as the period test, each day checked against the rule written out above.
    for (QDate today(2023, 1, 1); today <= QDate(2024, 12, 31); today = today.addDays(1)) {
        const QDate asOf = reportAsOfDate(today, choice);
        QVERIFY2(asOf == expectedAsOf(today, choice),
                 today.toString(Qt::ISODate).toLatin1() + " gives " + asOf.toString(Qt::ISODate).toLatin1());
        // Every as-of date is the last day of a month.
        QCOMPARE(asOf.addDays(1).day(), 1);
    }
}

// No widgets are built, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestReportRows)
#include "tst_reportrows.moc"
