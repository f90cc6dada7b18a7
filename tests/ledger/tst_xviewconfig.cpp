/*
 * Tests XViewConfig, which decides through test() whether a store record appears on one ledger
 * page, and which parses the quick search text. Each test gets a fresh LedgerBudget from init and
 * builds a config from a ledger side, a node id and a filter-button mode. It then sets fields of
 * the config's public filter or calls setQuickFilter, and feeds in records built by Rec::data().
 * Where the envelope subtree matters, some tests call prepareQuery() before test(). Tests that
 * switch the default QLocale set it back to en_US before comparing, so a failing check cannot
 * leave another locale in place for later tests.
 */
#include "ledger/xviewconfig.h"

#include <QLocale>
#include <QtTest>

#include <memory>

#include "foundation/ovformula.h"
#include "foundation/ovrefusal.h"
#include "tests/ledger/ledgerbudget.h"
#include "tests/support/fixedclock.h"

// Declared so the enum can be a QTest data column and a QFETCH target in filterButtons.
Q_DECLARE_METATYPE(XViewFilterMode)

namespace {

// A record as the store keeps it; only the fields a test looks at differ from a plain
// uncleared payment.
struct Rec
{
    qint32 type = Simple;
    qint32 account = -1;
    qint32 envelope = -1;
    QDate date = QDate(2024, 5, 1);
    qint64 amount = -100;
    QString code;
    QString pyto;
    QString memo;
    qint32 actCleared = NotCleared;
    qint32 envCleared = NotCleared;
    bool imported = false;

    // Copies every field into a fresh XData. The three texts go through XData::setText rather than
    // plain assignment, so tests can hand it ordinary QStrings.
    XData data() const
    {
        XData d(1);
        d.type = type;
        d.account = account;
        d.envelope = envelope;
        d.date = date;
        d.amount = amount;
        d.actCleared = actCleared;
        d.envCleared = envCleared;
        d.imported = imported;
        XData::setText(d.code, code);
        XData::setText(d.pyto, pyto);
        XData::setText(d.memo, memo);
        return d;
    }
};

} // namespace

// The ledger filter: which records of the store one ledger page lets through.
class TestXViewConfig : public QObject
{
    Q_OBJECT

private:
    // Made anew by init and dropped by cleanup, so records added and settings written in one test
    // never reach the next.
    std::unique_ptr<LedgerBudget> budget;

    // A record of the Checking account, in the Rent envelope.
    Rec checkingRecord() const
    {
        // With Rent as its envelope, the record passes both the Checking account ledger and the
        // Rent envelope ledger, which filterButtons and clearedGroup both rely on.
        Rec r;
        r.account = budget->checking;
        r.envelope = budget->rent;
        return r;
    }

private slots:
    // The data tables write dates as month/day and amounts with a decimal point, as en_US reads
    // them. Tests that change the locale restore this value.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { budget = std::make_unique<LedgerBudget>(); }
    void cleanup() { budget.reset(); }

    void initialSort_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<int>("order");
        // With no setting stored, the page starts in descending order; the key holds true for
        // ascending.
        QTest::newRow("not set") << QVariant() << int(Qt::DescendingOrder);
        QTest::newRow("descending") << QVariant(false) << int(Qt::DescendingOrder);
        QTest::newRow("ascending") << QVariant(true) << int(Qt::AscendingOrder);
    }

    // The direction comes from the settings once, when the page is made.
    void initialSort()
    {
        QFETCH(QVariant, setting);
        QFETCH(int, order);
        // The "not set" row writes nothing, so the key stays absent in this fresh budget.
        if (setting.isValid())
            budget->doc.settings.setValue(SettingsScope::Application, "XModel.sortXTableAsc", setting);
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        // The sort key is the date in every row; only the direction varies.
        QCOMPARE(XDataField(config.getSort().key), XDataField::Date);
        QCOMPARE(config.getSort().order, order);
        // A later change of the setting reaches new pages only.
        const bool flipped = order == Qt::DescendingOrder;
        budget->doc.settings.setValue(SettingsScope::Application, "XModel.sortXTableAsc", flipped);
        // The existing page keeps the direction it read at construction.
        QCOMPARE(config.getSort().order, order);
        // A page made after the change reads the flipped setting.
        QCOMPARE(XViewConfig(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll).getSort().order,
                 flipped ? int(Qt::AscendingOrder) : int(Qt::DescendingOrder));
    }

    void ledgerSide_data()
    {
        // Side 0 is an account ledger and side 1 an envelope ledger. Any other value, as in the
        // last row, lets every record through here. The type column uses 2 for a simple record and
        // 0 for the row named a free slot, which fails even in its own account.
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("descendants");
        QTest::addColumn<QString>("recordAccount");
        QTest::addColumn<QString>("recordEnvelope");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("passes");
        QTest::newRow("account: own") << 0 << "Checking" << true << "Checking"
                                      << "Rent" << 2 << true;
        QTest::newRow("account: other") << 0 << "Checking" << true << "Savings"
                                        << "Rent" << 2 << false;
        QTest::newRow("account: free slot") << 0 << "Checking" << true << "Checking"
                                            << "Rent" << 0 << false;
        QTest::newRow("envelope: own") << 1 << "Food" << true << "Checking"
                                       << "Food" << 2 << true;
        // Food holds Groceries, which holds Produce. With descendants on, a Food ledger takes
        // Produce records, but a Groceries ledger never takes its parent Food's records.
        QTest::newRow("envelope: grandchild") << 1 << "Food" << true << "Checking"
                                              << "Produce" << 2 << true;
        QTest::newRow("envelope: grandchild, own only") << 1 << "Food" << false << "Checking"
                                                        << "Produce" << 2 << false;
        QTest::newRow("envelope: own only") << 1 << "Food" << false << "Checking"
                                            << "Food" << 2 << true;
        QTest::newRow("envelope: parent's record") << 1 << "Groceries" << true << "Checking"
                                                   << "Food" << 2 << false;
        QTest::newRow("envelope: other tree") << 1 << "Food" << true << "Checking"
                                              << "Rent" << 2 << false;
        QTest::newRow("other side: anything") << 2 << "Food" << true << "Savings"
                                              << "Rent" << 2 << true;
    }

    void ledgerSide()
    {
        QFETCH(int, side);
        QFETCH(QString, node);
        QFETCH(bool, descendants);
        QFETCH(QString, recordAccount);
        QFETCH(QString, recordEnvelope);
        QFETCH(int, type);
        QFETCH(bool, passes);
        VelmoraData& doc = budget->doc;
        // Side 0 looks the node up among accounts; every other side, including 2, looks it up
        // among envelopes.
        const qint32 id =
            side == 0 ? doc.accounts.accountByName(node)->id : doc.envelopes.envelopeByName(node)->id;
        XViewConfig config(LedgerSide(side), id, XViewFilterMode::ViewAll);
        // This is set after construction and without a call to prepareQuery(), yet the grandchild
        // rows pass or fail on it, so test() reads descendants at call time.
        config.filter.descendants = descendants;
        Rec r;
        r.type = type;
        r.account = doc.accounts.accountByName(recordAccount)->id;
        r.envelope = doc.envelopes.envelopeByName(recordEnvelope)->id;
        QCOMPARE(config.test(r.data()), passes);
    }

    // The subtree is looked up again for each query, so a moved envelope is seen.
    void subtreeFollowsTheTree()
    {
        XViewConfig config(LedgerSide::Envelope, budget->food, XViewFilterMode::ViewAll);
        Rec r = checkingRecord();
        // Produce sits under Food, so the record passes the Food ledger until Produce is moved.
        r.envelope = budget->produce;
        config.prepareQuery();
        QVERIFY(config.test(r.data()));
        // Moving Produce to position 0 under Rent takes it out of Food's subtree. prepareQuery()
        // is then called again before the next test().
        budget->doc.envelopes.moveEnvelope(budget->produce, budget->rent, 0);
        config.prepareQuery();
        QVERIFY(!config.test(r.data()));
    }

    void filterButtons_data()
    {
        QTest::addColumn<XViewFilterMode>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("amount");
        // The cleared column uses 1 for not cleared, 2 for pending and 3 for cleared, as
        // clearedGroup_data names them.
        QTest::addColumn<int>("cleared");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<bool>("passes");
        const auto checks = XViewFilterMode::ViewChecks;
        const auto alpha = XViewFilterMode::ViewAlpha;
        // Checks mode passes a code that is a nonzero whole number, negative ones included, and
        // only while the record is not cleared. A code of 0, an empty code, a code with letters
        // and a cleared 101 all fail.
        QTest::newRow("checks: 101") << checks << "101" << qint64(-100) << 1 << false << true;
        QTest::newRow("checks: -7") << checks << "-7" << qint64(-100) << 2 << false << true;
        QTest::newRow("checks: 0") << checks << "0" << qint64(-100) << 1 << false << false;
        QTest::newRow("checks: empty") << checks << "" << qint64(-100) << 1 << false << false;
        QTest::newRow("checks: A12") << checks << "A12" << qint64(-100) << 1 << false << false;
        QTest::newRow("checks: cleared 101") << checks << "101" << qint64(-100) << 3 << false << false;
        // Alpha mode is the reverse on the code: 0, empty and letter codes pass, while the number
        // 101 fails.
        QTest::newRow("non-checks: 0") << alpha << "0" << qint64(-100) << 1 << false << true;
        QTest::newRow("non-checks: empty") << alpha << "" << qint64(-100) << 1 << false << true;
        QTest::newRow("non-checks: A12") << alpha << "A12" << qint64(-100) << 2 << false << true;
        QTest::newRow("non-checks: 101") << alpha << "101" << qint64(-100) << 1 << false << false;
        // Pending passes records that are not cleared or are pending, and drops cleared ones.
        QTest::newRow("pending: uncleared")
            << XViewFilterMode::ViewPending << "" << qint64(-100) << 1 << false << true;
        QTest::newRow("pending: pending")
            << XViewFilterMode::ViewPending << "" << qint64(-100) << 2 << false << true;
        QTest::newRow("pending: cleared")
            << XViewFilterMode::ViewPending << "" << qint64(-100) << 3 << false << false;
        // Deposits takes amounts of zero and above that are not cleared; a payment of -5 fails.
        QTest::newRow("deposits: zero")
            << XViewFilterMode::ViewDeposits << "" << qint64(0) << 1 << false << true;
        QTest::newRow("deposits: deposit")
            << XViewFilterMode::ViewDeposits << "" << qint64(5) << 2 << false << true;
        QTest::newRow("deposits: payment")
            << XViewFilterMode::ViewDeposits << "" << qint64(-5) << 1 << false << false;
        QTest::newRow("deposits: cleared")
            << XViewFilterMode::ViewDeposits << "" << qint64(5) << 3 << false << false;
        // Imports looks only at the imported flag here, so a cleared imported record still passes.
        QTest::newRow("imports: imported")
            << XViewFilterMode::ViewImports << "" << qint64(-5) << 3 << true << true;
        QTest::newRow("imports: not imported")
            << XViewFilterMode::ViewImports << "" << qint64(-5) << 1 << false << false;
        QTest::newRow("all: cleared A12")
            << XViewFilterMode::ViewAll << "A12" << qint64(-5) << 3 << false << true;
        // Mode value 1 behaves like ViewAll: a cleared, imported record with a letter code passes.
        QTest::newRow("unused 1 is all") << XViewFilterMode(1) << "A12" << qint64(-5) << 3 << true << true;
    }

    void filterButtons()
    {
        QFETCH(XViewFilterMode, mode);
        QFETCH(QString, code);
        QFETCH(qint64, amount);
        QFETCH(int, cleared);
        QFETCH(bool, imported);
        QFETCH(bool, passes);
        Rec r = checkingRecord();
        r.code = code;
        r.amount = amount;
        r.actCleared = cleared;
        r.imported = imported;
        // The account ledger reads actCleared, which holds the row's state.
        XViewConfig config(LedgerSide::Account, budget->checking, mode);
        QCOMPARE(config.test(r.data()), passes);

        // The envelope ledger looks at the envelope side's state.
        XViewConfig envelopeConfig(LedgerSide::Envelope, budget->rent, mode);
        // The copy keeps the Rent envelope, so the Rent ledger sees it. With the state moved from
        // actCleared to envCleared, the result must match the account ledger's.
        Rec e = r;
        e.actCleared = NotCleared;
        e.envCleared = cleared;
        QCOMPARE(envelopeConfig.test(e.data()), passes);
    }

    // A filter button throws away the dialog's choices and the quick search, and keeps the
    // values, the text options and the descendants choice for the dialog to show again.
    void filterModeKeepsValues()
    {
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        XViewFilterData& f = config.filter;
        f.anyPyto = false;
        f.pytoText = true;
        f.pytoPattern = "Grocer";
        f.pytoRegex = true;
        f.pytoCaseSens = true;
        f.anyAmount = false;
        f.amountRange = true;
        f.amountFrom = OvMoney(100);
        f.anyType = false;
        f.envAct = true;
        f.envActId = budget->rent;
        f.descendants = false;
        f.anyDate = false;
        f.dateRange = true;
        f.dateFrom = QDate(2020, 1, 1);
        // 12.50 reads as an amount, so the quick search holds something that the mode change below
        // must clear.
        config.setQuickFilter("12.50");
        QVERIFY(f.quickAmountValid);

        // ViewChecks turns the code group to check numbers and the cleared group to not cleared or
        // pending. Every group the dialog had narrowed goes back to any.
        config.setFilterMode(XViewFilterMode::ViewChecks);
        QVERIFY(f.anyPyto && !f.pytoText);
        QVERIFY(f.anyAmount && !f.amountRange);
        QVERIFY(f.anyType && !f.envAct);
        QVERIFY(f.anyDate && !f.dateRange);
        QVERIFY(!f.anyCode && f.codeNumber);
        QVERIFY(!f.anyCleared && f.clearedPending);
        QCOMPARE(f.pytoPattern, QString("Grocer"));
        QVERIFY(f.pytoRegex && f.pytoCaseSens);
        QCOMPARE(f.amountFrom, OvMoney(100));
        QCOMPARE(f.envActId, budget->rent);
        QVERIFY(!f.descendants);
        QCOMPARE(f.dateFrom, QDate(2020, 1, 1));
        // The quick text and all quick dates are cleared with the quick amount.
        QVERIFY(f.quickText.isEmpty());
        QVERIFY(!f.quickDay.isValid() && !f.quickSince.isValid() && !f.quickBefore.isValid());
        QVERIFY(!f.quickFrom.isValid() && !f.quickTo.isValid());

        // Going back to ViewAll restores any code and any cleared state.
        config.setFilterMode(XViewFilterMode::ViewAll);
        QVERIFY(f.anyCode && !f.codeNumber && f.anyCleared && !f.clearedPending);
    }

    void totalKind_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("kind");
        // choice: 0 none, 1 cleared, 2 uncleared, 3 not cleared or pending
        QTest::newRow("account, none") << 0 << 0 << int(XTotalKind::Amount);
        QTest::newRow("account, cleared") << 0 << 1 << int(XTotalKind::ActCleared);
        QTest::newRow("account, uncleared") << 0 << 2 << int(XTotalKind::ActCleared);
        QTest::newRow("account, pending") << 0 << 3 << int(XTotalKind::ActCleared);
        QTest::newRow("envelope, none") << 1 << 0 << int(XTotalKind::Amount);
        QTest::newRow("envelope, pending") << 1 << 3 << int(XTotalKind::EnvCleared);
        QTest::newRow("other side, cleared") << 2 << 1 << int(XTotalKind::EnvCleared);
    }

    void totalKind()
    {
        QFETCH(int, side);
        QFETCH(int, choice);
        QFETCH(int, kind);
        // Side 0 uses Checking and every other side uses Food. Exactly one of the four flags below
        // is true for each choice.
        XViewConfig config(LedgerSide(side), side == 0 ? budget->checking : budget->food,
                           XViewFilterMode::ViewAll);
        config.filter.anyCleared = choice == 0;
        config.filter.clearedCleared = choice == 1;
        config.filter.clearedUncleared = choice == 2;
        config.filter.clearedPending = choice == 3;
        QCOMPARE(int(config.getTotalKind()), kind);
    }

    void matchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<bool>("caseSens");
        QTest::addColumn<bool>("matches");
        // Without exact or regex, the pattern need only occur inside the text, and case counts
        // only when caseSens is set. An empty pattern occurs in any text.
        QTest::newRow("contains") << "Corner Grocer"
                                  << "grocer" << false << false << false << true;
        QTest::newRow("contains, case") << "Corner Grocer"
                                        << "grocer" << false << false << true << false;
        QTest::newRow("empty pattern") << "anything"
                                       << "" << false << false << false << true;
        // Exact compares the whole text, still ignoring case unless caseSens is set.
        QTest::newRow("exact") << "Grocer"
                               << "grocer" << true << false << false << true;
        QTest::newRow("exact, longer text") << "Grocer Inc"
                                            << "Grocer" << true << false << false << false;
        QTest::newRow("exact, case") << "Grocer"
                                     << "grocer" << true << false << true << false;
        // A regex is searched for anywhere in the text and ignores case unless caseSens is set.
        QTest::newRow("regex") << "Check 1042"
                               << "\\d{4}" << false << true << false << true;
        QTest::newRow("regex, no match") << "Check"
                                         << "\\d" << false << true << false << false;
        QTest::newRow("regex ignores case") << "GROCER"
                                            << "^gro" << false << true << false << true;
        QTest::newRow("regex, case") << "GROCER"
                                     << "^gro" << false << true << true << false;
        // With exact, the regex must cover the whole text: a.c matches abc but not abcd.
        QTest::newRow("regex whole text") << "abc"
                                          << "a.c" << true << true << false << true;
        QTest::newRow("regex whole text, part only") << "abcd"
                                                     << "a.c" << true << true << false << false;
        // The whole-text check uses the first match the expression finds. On abc, the branch a
        // matches first and stops short, so the row fails even though abc alone would cover the
        // text.
        QTest::newRow("first match too short") << "abc"
                                               << "a|abc" << true << true << false << false;
        // An expression that does not compile matches nothing, not even a text equal to it.
        QTest::newRow("invalid expression") << "a(b"
                                            << "a(b" << false << true << false << false;
        // An exact regex that can match nothing covers an empty text.
        QTest::newRow("whole empty text") << ""
                                          << "x*" << true << true << false << true;
    }

    void matchText()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, exact);
        QFETCH(bool, regex);
        QFETCH(bool, caseSens);
        QFETCH(bool, matches);
        QCOMPARE(XViewConfig::matchText(text, pattern, exact, regex, caseSens), matches);

        // The same through the payee filter, whose compiled pattern is kept between records.
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        config.filter.anyPyto = false;
        config.filter.pytoText = true;
        // The first test() runs with the pattern zzz. The pattern, exact and case are then changed
        // with no other call in between. The second result can only equal matchText's if the kept
        // compiled pattern follows those changes.
        config.filter.pytoPattern = "zzz";
        config.filter.pytoRegex = regex;
        Rec r = checkingRecord();
        r.pyto = text;
        config.test(r.data());
        config.filter.pytoPattern = pattern;
        config.filter.pytoExact = exact;
        config.filter.pytoCaseSens = caseSens;
        QCOMPARE(config.test(r.data()), matches);
    }

    // Code and memo use the same match with their own options.
    void codeAndMemoPatterns()
    {
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        XViewFilterData& f = config.filter;
        Rec r = checkingRecord();
        r.code = "INV-7";
        r.memo = "Birthday cake";
        // The payee holds cake, so the exact memo pattern cake failing below shows that the memo
        // group reads the memo only.
        r.pyto = "cake";
        f.anyCode = false;
        f.codeText = true;
        f.codePattern = "inv";
        // inv occurs in INV-7 when case is ignored, and fails once codeCaseSens is set.
        QVERIFY(config.test(r.data()));
        f.codeCaseSens = true;
        QVERIFY(!config.test(r.data()));
        f.codeCaseSens = false;
        f.anyMemo = false;
        f.memoText = true;
        f.memoPattern = "cake";
        // Exact needs the whole memo: cake alone fails, while birthday CAKE passes because case is
        // ignored.
        f.memoExact = true;
        QVERIFY(!config.test(r.data()));
        f.memoPattern = "birthday CAKE";
        QVERIFY(config.test(r.data()));
        f.memoRegex = true;
        // An exact regex must span the memo; ^b matches its capital B because case is still
        // ignored.
        f.memoPattern = "^b.*e$";
        QVERIFY(config.test(r.data()));
    }

    void dateGroup_data()
    {
        QTest::addColumn<int>("choice"); // 1 specific day, 2 range
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("passes");
        // A specific day passes that day only. The range runs from 2024-03-01 to 2024-03-31 with
        // both ends included. A record without a date fails both choices, since it comes before
        // dateFrom.
        QTest::newRow("day: same") << 1 << QDate(2024, 3, 1) << true;
        QTest::newRow("day: next") << 1 << QDate(2024, 3, 2) << false;
        QTest::newRow("day: none") << 1 << QDate() << false;
        QTest::newRow("range: first day") << 2 << QDate(2024, 3, 1) << true;
        QTest::newRow("range: last day") << 2 << QDate(2024, 3, 31) << true;
        QTest::newRow("range: after") << 2 << QDate(2024, 4, 1) << false;
        QTest::newRow("range: before") << 2 << QDate(2024, 2, 29) << false;
        QTest::newRow("range: no date is before all") << 2 << QDate() << false;
    }

    void dateGroup()
    {
        QFETCH(int, choice);
        QFETCH(QDate, date);
        QFETCH(bool, passes);
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        XViewFilterData& f = config.filter;
        f.anyDate = false;
        f.specificDay = choice == 1;
        f.dateRange = choice == 2;
        f.day = QDate(2024, 3, 1);
        f.dateFrom = QDate(2024, 3, 1);
        f.dateTo = QDate(2024, 3, 31);
        Rec r = checkingRecord();
        r.date = date;
        QCOMPARE(config.test(r.data()), passes);
    }

    // A range open to the past takes records without a date, which come before every date.
    void nullDateBeforeEveryDate()
    {
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        config.filter.anyDate = false;
        config.filter.dateRange = true;
        config.filter.dateFrom = QDate();
        config.filter.dateTo = QDate(2024, 1, 1);
        Rec r = checkingRecord();
        r.date = QDate();
        QVERIFY(config.test(r.data()));
        // The range's end still holds: a day after dateTo fails.
        r.date = QDate(2024, 1, 2);
        QVERIFY(!config.test(r.data()));
    }

    void amountGroup_data()
    {
        // Amounts are in cents, so 2500 is 25.00. Deposit and payment both take zero, and a
        // specific amount matches either sign. The range from -50.00 to -10.00 includes both ends
        // and, unlike the specific amount, ignores the negated value: 2500 fails even though -2500
        // lies inside.
        QTest::addColumn<int>("choice"); // 1 deposit, 2 payment, 3 specific, 4 range
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<bool>("passes");
        QTest::newRow("deposit: zero") << 1 << qint64(0) << true;
        QTest::newRow("deposit: payment") << 1 << qint64(-1) << false;
        QTest::newRow("payment: zero") << 2 << qint64(0) << true;
        QTest::newRow("payment: deposit") << 2 << qint64(1) << false;
        QTest::newRow("specific: +25.00") << 3 << qint64(2500) << true;
        QTest::newRow("specific: -25.00") << 3 << qint64(-2500) << true;
        QTest::newRow("specific: 25.01") << 3 << qint64(2501) << false;
        QTest::newRow("range: low end") << 4 << qint64(-5000) << true;
        QTest::newRow("range: high end") << 4 << qint64(-1000) << true;
        QTest::newRow("range: negation outside") << 4 << qint64(2500) << false;
        QTest::newRow("range: below") << 4 << qint64(-5001) << false;
    }

    void amountGroup()
    {
        QFETCH(int, choice);
        QFETCH(qint64, amount);
        QFETCH(bool, passes);
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        XViewFilterData& f = config.filter;
        f.anyAmount = false;
        f.amountDeposit = choice == 1;
        f.amountPayment = choice == 2;
        f.amountSpecific = choice == 3;
        f.amountRange = choice == 4;
        f.amount = OvMoney(2500);
        f.amountFrom = OvMoney(-5000);
        f.amountTo = OvMoney(-1000);
        Rec r = checkingRecord();
        r.amount = amount;
        QCOMPARE(config.test(r.data()), passes);
    }

    void clearedGroup_data()
    {
        QTest::addColumn<int>("choice"); // 1 cleared, 2 uncleared, 3 not cleared or pending
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("passes");
        // The cleared choice passes pending and cleared records. The uncleared choice passes only
        // records that are not cleared. The third choice passes pending records and drops cleared
        // ones.
        QTest::newRow("cleared: not cleared") << 1 << 1 << false;
        QTest::newRow("cleared: pending") << 1 << 2 << true;
        QTest::newRow("cleared: cleared") << 1 << 3 << true;
        QTest::newRow("uncleared: not cleared") << 2 << 1 << true;
        QTest::newRow("uncleared: pending") << 2 << 2 << false;
        QTest::newRow("pending: pending") << 3 << 2 << true;
        QTest::newRow("pending: cleared") << 3 << 3 << false;
    }

    // Each ledger tests its own side's state and ignores the other's.
    void clearedGroup()
    {
        QFETCH(int, choice);
        QFETCH(int, state);
        QFETCH(bool, passes);
        for (int side = 0; side < 2; ++side) {
            XViewConfig config(LedgerSide(side), side == 0 ? budget->checking : budget->rent,
                               XViewFilterMode::ViewAll);
            XViewFilterData& f = config.filter;
            f.anyCleared = false;
            f.clearedCleared = choice == 1;
            f.clearedUncleared = choice == 2;
            f.clearedPending = choice == 3;
            Rec r = checkingRecord();
            // 4 - state gives the other side the opposite state: 1 and 3 swap, and 2 stays. In the
            // rows using 1 or 3, reading the wrong side would give the other answer.
            r.actCleared = side == 0 ? state : 4 - state;
            r.envCleared = side == 1 ? state : 4 - state;
            QCOMPARE(config.test(r.data()), passes);
        }
    }

    void importGroup()
    {
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        config.filter.anyImport = false;
        // importsNone keeps only records that were not imported.
        config.filter.importsNone = true;
        Rec r = checkingRecord();
        QVERIFY(config.test(r.data()));
        r.imported = true;
        QVERIFY(!config.test(r.data()));
    }

    void typeGroup_data()
    {
        // Transfers count types 1, 4, 6 and 7; multiples count types 3, 4 and 5. So an envelope
        // multiple (4) passes either choice, and a simple record (2) passes neither.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("transfers");
        QTest::addColumn<bool>("multiples");
        QTest::newRow("transfer") << 1 << true << false;
        QTest::newRow("simple") << 2 << false << false;
        QTest::newRow("account multiple") << 3 << false << true;
        QTest::newRow("envelope multiple") << 4 << true << true;
        QTest::newRow("account line") << 5 << false << true;
        QTest::newRow("account transfer line") << 6 << true << false;
        QTest::newRow("envelope transfer line") << 7 << true << false;
    }

    void typeGroup()
    {
        QFETCH(int, type);
        QFETCH(bool, transfers);
        QFETCH(bool, multiples);
        // Side 2 with id 0 lets any account and envelope through, as the last ledgerSide row
        // shows, so only the type group decides. The Rec keeps its default account and envelope of
        // -1.
        XViewConfig config(LedgerSide(2), 0, XViewFilterMode::ViewAll);
        config.filter.anyType = false;
        Rec r;
        r.type = type;
        config.filter.typeXfer = true;
        QCOMPARE(config.test(r.data()), transfers);
        // Only one type choice is on for each check.
        config.filter.typeXfer = false;
        config.filter.typeMult = true;
        QCOMPARE(config.test(r.data()), multiples);
    }

    // An account ledger chooses an envelope: its own records in it, with descendants in
    // its subtree, and account multiples with a line there.
    void envActInAccountLedger()
    {
        LedgerBudget& b = *budget;
        const QDate day(2024, 5, 2);
        // Each helper adds a record to the budget and returns its xid, which passes looks up
        // through b.data.
        const qint32 inGroceries = b.simple(b.checking, b.groceries, day, -100);
        const qint32 inProduce = b.simple(b.checking, b.produce, day, -100);
        const qint32 inRent = b.simple(b.checking, b.rent, day, -100);
        const qint32 multProduce =
            b.accountMultiple(b.checking, day, {{ActMultKid, b.rent, -100}, {ActMultKid, b.produce, -50}});
        const qint32 multRent = b.accountMultiple(b.checking, day, {{ActMultKid, b.rent, -100}});
        const qint32 multXfer = b.accountMultiple(
            b.checking, day, {{ActMultKidXfer, b.savings, -100}, {ActMultKid, b.rent, -10}});
        const qint32 xferToSavings = b.transfer(b.checking, b.savings, -1, -1, day, 100);

        XViewConfig config(LedgerSide::Account, b.checking, XViewFilterMode::ViewAll);
        config.filter.anyType = false;
        config.filter.envAct = true;
        config.filter.envActId = b.groceries;
        const auto passes = [&](qint32 xid) { return config.test(b.data(xid)); };
        // prepareQuery() runs once here. The later changes to descendants and envActId take effect
        // on the next test() without another call.
        config.prepareQuery();
        QVERIFY(passes(inGroceries));
        QVERIFY(passes(inProduce));
        QVERIFY(!passes(inRent));
        QVERIFY(passes(multProduce));
        QVERIFY(!passes(multRent));
        QVERIFY(!passes(multXfer));
        QVERIFY(!passes(xferToSavings));

        // Without descendants, only Groceries itself counts, so the Produce record and the
        // multiple with a Produce line no longer pass.
        config.filter.descendants = false;
        QVERIFY(passes(inGroceries));
        QVERIFY(!passes(inProduce));
        QVERIFY(!passes(multProduce));
        // Choosing Produce itself brings back both the record and the multiple with a Produce
        // line.
        config.filter.envActId = b.produce;
        QVERIFY(passes(multProduce));
        QVERIFY(passes(inProduce));
    }

    // An envelope ledger chooses an account: its records from that account, and the
    // envelope lines of multiples of that account.
    void envActInEnvelopeLedger()
    {
        LedgerBudget& b = *budget;
        const QDate day(2024, 5, 2);
        const qint32 fromChecking = b.simple(b.checking, b.food, day, -100);
        const qint32 fromSavings = b.simple(b.savings, b.food, day, -100);
        const qint32 multChecking = b.accountMultiple(b.checking, day, {{ActMultKid, b.food, -100}});
        const qint32 multSavings = b.accountMultiple(b.savings, day, {{ActMultKid, b.food, -100}});
        const qint32 envMult = b.envelopeMultiple(b.food, day, {{b.rent, 100}});

        XViewConfig config(LedgerSide::Envelope, b.food, XViewFilterMode::ViewAll);
        config.filter.anyType = false;
        config.filter.envAct = true;
        config.filter.envActId = b.checking;
        // lineOf asks the store for a multiple's lines and takes the first row's xid. Each
        // multiple here is built with a single Food line, which is the line taken.
        const auto lineOf = [&](qint32 mom) {
            XFilterMultKids kids(mom);
            return b.doc.manager.query(XTotalKind::NoTotal, kids, XSortSpec(), XNameMaps()).first().xid;
        };
        const auto passes = [&](qint32 xid) { return config.test(b.data(xid)); };
        QVERIFY(passes(fromChecking));
        QVERIFY(!passes(fromSavings));
        // The envelope ledger sees an account multiple through its line, which passes when the
        // multiple's account is Checking.
        QVERIFY(passes(lineOf(multChecking)));
        QVERIFY(!passes(lineOf(multSavings)));
        // The envelope multiple lies in Food, yet it fails the Checking choice.
        QVERIFY(!passes(envMult));
    }

    // The chosen envelope is looked up only where a test needs its subtree; a missing one
    // then gives the tree's own message.
    void envActMissingEnvelope()
    {
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        config.filter.anyType = false;
        config.filter.envAct = true;
        config.filter.envActId = 999;
        // Without descendants, the id 999 matches no record, and test() returns false without
        // throwing.
        config.filter.descendants = false;
        Rec r = checkingRecord();
        QVERIFY(!config.test(r.data()));
        // With descendants, the subtree of 999 is needed and the tree refuses it. If nothing were
        // thrown, message would stay empty and the compare would fail.
        config.filter.descendants = true;
        QString message;
        try {
            config.test(r.data());
        } catch (const OvRefusal& refusal) {
            message = refusal.text;
        }
        QCOMPARE(message, QString("Error: Bad Envelope id"));
    }

    void quickSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Every found list keeps the order of the records table in quickSearch, because that loop
        // appends in table order.
        const QStringList all = {"New Year",  "Month End",    "February",       "Pi Day",
                                 "Old",       "Undated",      "Paid 3/14 bill", "from 1/1 until 1/31 plan",
                                 "Code only", "before 13/45", "Nothing"};
        // Empty text filters nothing out.
        QTest::newRow("empty") << "" << all;
        // Text that reads as a date finds records on that day only; the payee that contains 3/14
        // is not found.
        QTest::newRow("lone day") << "3/14" << QStringList{"Pi Day"};
        // With a leading space, the dated record is found and so is the payee holding 3/14.
        QTest::newRow("leading space: formula and text")
            << " 3/14" << QStringList{"Pi Day", "Paid 3/14 bill"};
        const QStringList since2024 = {"New Year",  "Month End",      "February",
                                       "Pi Day",    "Paid 3/14 bill", "from 1/1 until 1/31 plan",
                                       "Code only", "before 13/45"};
        // since takes the named day and every later one. AFTER is the same keyword in another case
        // and also takes New Year, dated 1/1. Undated records fail, as do Old and Nothing, which
        // are dated before 2024.
        QTest::newRow("since") << "since 1/1/2024" << since2024;
        QTest::newRow("AFTER") << "AFTER 1/1/2024" << since2024;
        // before also takes the named day, as February dated 2/1 shows. It takes undated records
        // too, which come before every date.
        QTest::newRow("before") << "before 2/1" << QStringList{"New Year", "Month End", "February",
                                                               "Old",      "Undated",   "Nothing"};
        // A range includes both ends and leaves out undated records. between/and is read the same
        // way in any case.
        QTest::newRow("from to") << "from 1/1 to 1/31" << QStringList{"New Year", "Month End"};
        QTest::newRow("between and") << "Between 1/1 AND 1/31" << QStringList{"New Year", "Month End"};
        // A range whose start is after its end finds nothing.
        QTest::newRow("reversed range") << "from 1/31 to 1/1" << QStringList();
        // until is not read as a keyword, so the whole text is searched as plain text and finds
        // the payee that contains it.
        QTest::newRow("until is text") << "from 1/1 until 1/31" << QStringList{"from 1/1 until 1/31 plan"};
        // Two blanks after the keyword make the whole text plain, and no record holds it.
        QTest::newRow("two spaces is text") << "since  1/1" << QStringList();
        // A date that cannot be read leaves the text plain, which is found in the payee.
        QTest::newRow("bad keyword date is text") << "before 13/45" << QStringList{"before 13/45"};
        // 12.50 is both text and an amount of 1250. It finds that amount with either sign, and the
        // code that holds the text.
        QTest::newRow("text and amount") << "12.50" << QStringList{"Month End", "February", "Code only"};
        // $1,200 is cleaned to 1200, an amount of 120000, which Old holds.
        QTest::newRow("money formula") << "$1,200" << QStringList{"Old"};
        // The comma separates max's arguments, giving 12.5. That finds 12.50 of either sign, while
        // the code 12.50 does not contain the typed text.
        QTest::newRow("comma between arguments") << "=max(10,12.5)" << QStringList{"Month End", "February"};
        // 0/0 yields no amount, so Nothing, whose amount is 0, is not found: there is no fallback
        // to zero.
        QTest::newRow("not a number is no amount") << "=0/0" << QStringList();
        // 1e20 lies beyond what an amount may hold, so it finds nothing either.
        QTest::newRow("beyond the bound is no amount") << "=1e20" << QStringList();
        // Read as the Date cell reads it, blanks and all.
        QTest::newRow("written date") << "14 Mar 2024" << QStringList{"Pi Day"};
        // Plain text ignores case.
        QTest::newRow("case-insensitive text") << "pi DAY" << QStringList{"Pi Day"};
        // Plain text also searches the memo.
        QTest::newRow("memo") << "resolution" << QStringList{"New Year"};
    }

    void quickSearch()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        struct Row
        {
            QDate date;
            const char* pyto;
            qint64 amount;
            const char* code;
            const char* memo;
        };
        const Row records[] = {
            {QDate(2024, 1, 1), "New Year", -1000, "", "resolution"},
            {QDate(2024, 1, 31), "Month End", 1250, "", ""},
            {QDate(2024, 2, 1), "February", -1250, "", ""},
            {QDate(2024, 3, 14), "Pi Day", -21, "", ""},
            {QDate(2023, 12, 31), "Old", 120000, "", ""},
            {QDate(), "Undated", 5, "", ""},
            {QDate(2024, 4, 10), "Paid 3/14 bill", 7, "", ""},
            {QDate(2024, 5, 5), "from 1/1 until 1/31 plan", 7, "", ""},
            {QDate(2024, 5, 20), "Code only", 7, "12.50", ""},
            {QDate(2024, 5, 21), "before 13/45", 7, "", ""},
            {QDate(2022, 6, 1), "Nothing", 0, "", ""},
        };
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        // The quick text is parsed once here and then applied to every record.
        config.setQuickFilter(text);
        QStringList passed;
        for (const Row& row : records) {
            Rec r = checkingRecord();
            r.date = row.date;
            r.pyto = row.pyto;
            r.amount = row.amount;
            r.code = row.code;
            r.memo = row.memo;
            if (config.test(r.data()))
                passed << row.pyto;
        }
        QCOMPARE(passed, found);
    }

    // The quick amount is the text that passes the formula check once cleaned, read as an
    // amount a record may hold; what compiles but holds no such amount (a third decimal, no
    // finite value, beyond the bound) finds by text only, never a rounded or zero amount.
    void quickAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("formula");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qlonglong>("raw");
        // formula is what isValidFormula says of the cleaned text. valid and raw are what the
        // quick search keeps, with raw in cents.
        QTest::newRow("empty") << "" << false << false << 0LL;
        QTest::newRow("blank") << "  " << false << false << 0LL;
        QTest::newRow("number") << "12.50" << true << true << 1250LL;
        QTest::newRow("cleaned money") << "=$1,200" << true << true << 120000LL;
        // round(abs(-2.4)) is 2 and max(1,2) is 2, so their sum of 4 gives raw 400.
        QTest::newRow("standard functions") << "round(abs(-2.4))+max(1,2)" << true << true << 400LL;
        QTest::newRow("does not compile") << "2*(3+" << false << false << 0LL;
        QTest::newRow("a word") << "grocer" << false << false << 0LL;
        // These three compile but hold no amount a record may have, so the quick search treats
        // them as text only and raw stays 0.
        QTest::newRow("third decimal") << "12.345" << true << false << 0LL;
        QTest::newRow("no finite value") << "1/0" << true << false << 0LL;
        QTest::newRow("beyond the bound") << "1e20" << true << false << 0LL;
    }

    void quickAmount()
    {
        QFETCH(QString, text);
        QFETCH(bool, formula);
        QFETCH(bool, valid);
        QFETCH(qlonglong, raw);
        QCOMPARE(isValidFormula(cleanFormulaText(text)), formula);
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        config.setQuickFilter(text);
        QCOMPARE(config.filter.quickAmountValid, valid);
        QCOMPARE(config.filter.quickAmount.raw(), raw);
    }

    // An amount typed in the locale's own digits and marks finds that amount, as the
    // editor and the ledger's cells read it.
    void quickAmountInOwnDigits_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("raw");
        // Each text is an amount in its locale's own digits and marks; the grouped row adds a
        // group separator. raw is the amount in cents.
        QTest::newRow("ar_EG") << "ar_EG" << QString::fromUtf8("\u0662\u0665\u066b\u0665\u0660") << 2550LL;
        QTest::newRow("ar_EG grouped")
            << "ar_EG" << QString::fromUtf8("\u0661\u066c\u0662\u0663\u0664\u066b\u0665\u0660") << 123450LL;
        QTest::newRow("fa_IR") << "fa_IR" << QString::fromUtf8("\u06f2\u06f5\u066b\u06f5\u06f0") << 2550LL;
        QTest::newRow("hi_IN") << "hi_IN" << QString::fromUtf8("\u0968\u096b.\u096b\u0966") << 2550LL;
    }

    void quickAmountInOwnDigits()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(qlonglong, raw);
        // The locale is set before setQuickFilter so the text is read with it. It is restored
        // before any check, so a failing check leaves en_US in place.
        QLocale::setDefault(QLocale(locale));
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        config.setQuickFilter(text);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(config.filter.quickAmountValid);
        QCOMPARE(config.filter.quickAmount.raw(), raw);
    }

    // Texts are searched in one Unicode form and without regard to case as the locale
    // lowers letters: by the quick search and by the payee filter, with and without case.
    void foldedTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("payee");
        QTest::addColumn<bool>("anyCase");  // found by the quick search and any-case filter
        QTest::addColumn<bool>("caseSens"); // found by the case-sensitive filter

        // cafeOne and cafeTwo are the two forms the row names refer to. Each must find the other,
        // even case-sensitively.
        const QString cafeOne = QStringLiteral("Caf\u00e9");
        const QString cafeTwo = QStringLiteral("Cafe\u0301");
        // In tr_TR, the locale's lowering lets the typed text find the capitalized payee when case
        // is ignored; with case, it fails.
        QTest::newRow("tr_TR istanbul")
            << "tr_TR"
            << "istanbul" << QStringLiteral("\u0130STANBUL MARKET") << true << false;
        QTest::newRow("tr_TR dotless")
            << "tr_TR" << QStringLiteral("\u0131spart") << "ISPARTA MARKET" << true << false;
        QTest::newRow("en_US one form finds the other")
            << "en_US" << cafeOne << cafeTwo + " Central" << true << true;
        QTest::newRow("en_US the other finds one") << "en_US" << cafeTwo << cafeOne + " Bar" << true << true;
        // Changing case with toUpper finds the other form only when case is ignored.
        QTest::newRow("en_US any case, other form")
            << "en_US" << cafeOne.toUpper() << cafeTwo + " Bar" << true << false;
        // Folding keeps accents: cafe does not find the accented payee.
        QTest::newRow("en_US no accent") << "en_US"
                                         << "cafe" << cafeOne + " Bar" << false << false;
    }

    void foldedTexts()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, payee);
        QFETCH(bool, anyCase);
        QFETCH(bool, caseSens);
        // Restored before the compares, so a failing compare cannot skip the reset.
        QLocale::setDefault(QLocale(locale));
        Rec r = checkingRecord();
        r.pyto = payee;
        XViewConfig quick(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        quick.setQuickFilter(typed);
        const bool quickFound = quick.test(r.data());
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        config.filter.anyPyto = false;
        config.filter.pytoText = true;
        config.filter.pytoPattern = typed;
        // The same config is tested twice; only pytoCaseSens changes between the two calls.
        const bool anyCaseFound = config.test(r.data());
        config.filter.pytoCaseSens = true;
        const bool caseFound = config.test(r.data());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(quickFound, anyCase);
        QCOMPARE(anyCaseFound, anyCase);
        QCOMPARE(caseFound, caseSens);
    }

    // The quick filter's dates read every form a Date cell reads in the locale: blanks inside
    // a date, the locale's order and signs, a Thai year; a text that reads only the other
    // way round is no date and says why.
    void quickDatesInLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QDate>("since");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("refused");

        const QDate none;
        const QDate jan5(2024, 1, 5);
        const QDate jan31(2024, 1, 31);
        // Blank-separated forms are read in the locale's own date order, both as a plain date and
        // after the since and from/to keywords.
        QTest::newRow("hu_HU blanks") << "hu_HU"
                                      << "2024. 01. 05." << jan5 << none << none << none << false;
        QTest::newRow("hu_HU since blanks") << "hu_HU"
                                            << "since 2024. 01. 05." << none << jan5 << none << none << false;
        QTest::newRow("hu_HU range with blanks")
            << "hu_HU"
            << "from 2024. 01. 05. to 2024. 01. 31." << none << none << jan5 << jan31 << false;
        // A date without a year takes its year from the fixed clock's day, 2025-06-26, so 6.1. in
        // hu_HU is 2025-06-01.
        QTest::newRow("hu_HU 6.1.") << "hu_HU"
                                    << "6.1." << QDate(2025, 6, 1) << none << none << none << false;
        QTest::newRow("ko_KR blanks") << "ko_KR"
                                      << "24. 1. 5." << jan5 << none << none << none << false;
        QTest::newRow("hr_HR blanks") << "hr_HR"
                                      << "05. 01. 2024." << jan5 << none << none << none << false;
        QTest::newRow("sk_SK blanks") << "sk_SK"
                                      << "5. 1. 2024" << jan5 << none << none << none << false;
        QTest::newRow("ja_JP 3/1") << "ja_JP"
                                   << "3/1" << QDate(2025, 3, 1) << none << none << none << false;
        QTest::newRow("ja_JP 3月1日") << "ja_JP" << QString::fromUtf8("3\u67081\u65e5") << QDate(2025, 3, 1)
                                      << none << none << none << false;
        // A two-digit year such as 24 reads as 2024.
        QTest::newRow("zh_CN 24-03-01") << "zh_CN"
                                        << "24-03-01" << QDate(2024, 3, 1) << none << none << none << false;
        QTest::newRow("lt_LT 24.3.1") << "lt_LT"
                                      << "24.3.1" << QDate(2024, 3, 1) << none << none << none << false;
        QTest::newRow("sv_SE 1/6") << "sv_SE"
                                   << "1/6" << QDate(2025, 6, 1) << none << none << none << false;
        // The Thai year 2567 is 2024 in the Gregorian count (2567 - 543).
        QTest::newRow("th_TH 1/6/2567") << "th_TH"
                                        << "1/6/2567" << QDate(2024, 6, 1) << none << none << none << false;
        QTest::newRow("ja_JP 24/6 the other way") << "ja_JP"
                                                  << "24/6" << none << none << none << none << true;
        // en_CA reads 1/6 both as day/month and as month/day, so it refuses the text as well. Each
        // refused row leaves all four dates invalid and sets quickRefusal.
        QTest::newRow("en_CA 1/6 both ways") << "en_CA"
                                             << "1/6" << none << none << none << none << true;
    }

    void quickDatesInLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(QDate, day);
        QFETCH(QDate, since);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, refused);

        // The clock's day, 2025-06-26, supplies the year for dates typed without one.
        const testsupport::FixedClock clock(QDate(2025, 6, 26));
        QLocale::setDefault(QLocale(locale));
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewAll);
        config.setQuickFilter(text);
        // f refers into config and is read after the locale has been reset.
        const XViewFilterData& f = config.filter;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(f.quickDay, day);
        QCOMPARE(f.quickSince, since);
        QCOMPARE(f.quickFrom, from);
        QCOMPARE(f.quickTo, to);
        QCOMPARE(!f.quickRefusal.isEmpty(), refused);
        // A day that was read must also pass test() for a record on that day, so the stored date
        // is the one that gets matched.
        if (day.isValid()) {
            Rec r = checkingRecord();
            r.date = day;
            QVERIFY(config.test(r.data()));
        }
    }

    // The quick search and the dialog's filter apply together; a new quick text replaces
    // only the quick search.
    void quickSearchWithDetailedFilter()
    {
        XViewConfig config(LedgerSide::Account, budget->checking, XViewFilterMode::ViewPending);
        config.setQuickFilter("grocer");
        Rec r = checkingRecord();
        r.pyto = "Grocer";
        // Both the pending mode and the quick text grocer pass the Grocer record; clearing the
        // record fails the pending part alone.
        QVERIFY(config.test(r.data()));
        r.actCleared = Cleared;
        QVERIFY(!config.test(r.data()));
        r.actCleared = NotCleared;
        // bakery replaces grocer, so the record fails, while the pending choice stays set.
        config.setQuickFilter("bakery");
        QVERIFY(!config.test(r.data()));
        QVERIFY(config.filter.clearedPending);
        // setFilterMode drops the quick search as well as the pending choice, so the record passes
        // again.
        config.setFilterMode(XViewFilterMode::ViewAll);
        QVERIFY(config.test(r.data()));
    }
};

QTEST_MAIN(TestXViewConfig)
#include "tst_xviewconfig.moc"
