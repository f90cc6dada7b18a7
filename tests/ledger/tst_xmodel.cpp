/*
 * Tests the ledger table model XModel against a LedgerBudget document made afresh for each test by
 * init(). Each test makes records through the fixture's helpers, opens a ledger with open() or
 * openNamed(), and then checks cell texts, roles, flags and the signals the model sends. The rows
 * are checked against either a fresh query of the same filter (verifyRows) or a second XModel
 * opened afresh with the same filter and order (verifyLikeFreshLedger). cleanup() tears down
 * tester, model, config and budget in that order, and it resets the default locale that
 * shownDatesReadBack changes.
 */
#include "ledger/xmodel.h"
#include "ledger/xviewconfig.h"

#include "foundation/ovdatefield.h"
#include "foundation/ovformula.h"
#include "foundation/ovrefusal.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <random>

#include "tests/ledger/ledgerbudget.h"
#include "tests/support/keptrefusal.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/thrown.h"
#include "tests/support/whenmodal.h"

// Registers the filter mode as a metatype, which QTest::addColumn and QFETCH need before
// balances_data can carry it as a column type.
Q_DECLARE_METATYPE(XViewFilterMode)

namespace {

// The ledger columns by what they show.
enum Column {
    // The numbering follows the header order that headers() checks. AmountCol is 13, one past the
    // 13 columns that columnCount reports, and it is still reachable through index().
    CodeCol = 0,
    DateCol = 1,
    PytoCol = 2,
    MemoCol = 3,
    TypeCol = 4,
    AccountCol = 5,
    EnvelopeCol = 6,
    DetailsCol = 7,
    ActClearedCol = 8,
    EnvClearedCol = 9,
    PaymentCol = 10,
    DepositCol = 11,
    BalanceCol = 12,
    AmountCol = 13
};

// Sorts the ids so that two row sets compare equal whatever order they are in. verifyRows compares
// membership this way, not order.
QList<qint32> sortedXids(const XIndex& rows)
{
    QList<qint32> xids;
    for (const XIndexItem& row : rows)
        xids.append(row.xid);
    std::sort(xids.begin(), xids.end());
    return xids;
}

} // namespace

// The ledger model over a real document, always watched by QAbstractItemModelTester so
// that every change announced to the views matches what the model then answers.
class TestXModel : public QObject
{
    Q_OBJECT

private:
    // The members are destroyed in reverse order of declaration, so the tester goes before the
    // model, the model before the config it points at, and the config before the budget.
    std::unique_ptr<LedgerBudget> budget;
    std::unique_ptr<XViewConfig> config;
    std::unique_ptr<XModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // Teardown and build run in a fixed order. The tester is reset before the model it watches,
    // and the model before the config it is given a raw pointer to. Only then is a new config made
    // for the side (0 account, 1 envelope) and id.
    void open(int side, qint32 id, XViewFilterMode mode = XViewFilterMode::ViewAll)
    {
        tester.reset();
        model.reset();
        config = std::make_unique<XViewConfig>(LedgerSide(side), id, mode);
        model = std::make_unique<XModel>(config.get(), nullptr);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // refresh(true) fills the rows from the config's query. Without it the freshly made model
        // would show only its blank rows.
        model->refresh(true);
    }

    // Opens the ledger of an account or envelope by name.
    void openNamed(const QString& name)
    {
        VelmoraData& doc = budget->doc;
        // An account name is looked up first. Any other name is taken as an envelope's, and the
        // test passes only names that exist.
        if (doc.accounts.hasName(name))
            open(0, doc.accounts.accountByName(name)->id);
        else
            open(1, doc.envelopes.envelopeByName(name)->id);
    }

    // XModel::blankRows is subtracted to count records only. On an empty ledger rowCount() is 100
    // (see emptyLedger), so every one of those rows is blank.
    int transactions() const { return model->rowCount() - XModel::blankRows; }

    // rows.find writes the position into row and returns false when the xid is not shown, so the
    // result is -1 for a record outside the ledger.
    int rowOf(qint32 xid) const
    {
        qint64 row = 0;
        return model->rows.find(xid, row) ? int(row) : -1;
    }

    QVariant cell(qint32 xid, int column, int role = Qt::DisplayRole) const
    {
        // For an xid that is not shown, rowOf gives -1, index() gives an invalid index, and the
        // returned QVariant is invalid.
        return model->index(rowOf(xid), column).data(role);
    }

    // The lines of a multiple, in xid order.
    QList<qint32> linesOf(qint32 mom) const
    {
        XFilterMultKids kids(mom);
        QList<qint32> xids;
        // Queries the manager with the multiple-lines filter, no total, the default sort and empty
        // name maps, so the lines come back in the order that query returns.
        for (const XIndexItem& row :
             budget->doc.manager.query(XTotalKind::NoTotal, kids, XSortSpec(), XNameMaps()))
            xids.append(row.xid);
        return xids;
    }

    // The model holds exactly the records a fresh query of its filter gives.
    void verifyRows()
    {
        XNameMaps names;
        names.side = config->getSide();
        // prepareQuery runs before the config is used as a filter, as the model's own query does.
        // The name maps take only the side.
        config->prepareQuery();
        const XIndex fresh =
            budget->doc.manager.query(config->getTotalKind(), *config, config->getSort(), names);
        QCOMPARE(sortedXids(model->rows), sortedXids(fresh));
        // The row count must equal the query's records plus the fixed blank rows. A stray or
        // missing row fails here even if the sorted xid lists match.
        QCOMPARE(model->rowCount(), int(fresh.size()) + XModel::blankRows);
    }

    // The model's rows, totals and shown balances are those of a ledger opened afresh with
    // the same filter and order.
    void verifyLikeFreshLedger()
    {
        // The fresh config starts in ViewAll. Copying the filter and the sort afterwards gives it
        // exactly the state of the ledger under test.
        XViewConfig freshConfig(config->getSide(), config->getId(), XViewFilterMode::ViewAll);
        freshConfig.filter = config->filter;
        freshConfig.setSort(config->getSort());
        XModel fresh(&freshConfig, nullptr);
        fresh.refresh(true);
        QCOMPARE(model->rowCount(), fresh.rowCount());
        // Compares row by row in order: xid, the row's stored total, the computed running balance,
        // and the payee cell text. A mismatch in order shows up here, not only in membership.
        for (int row = 0; row < int(fresh.rows.size()); ++row) {
            QCOMPARE(model->rows[row].xid, fresh.rows[row].xid);
            QCOMPARE(model->rows[row].total, fresh.rows[row].total);
            QCOMPARE(model->runningBalance(row), fresh.runningBalance(row));
            QCOMPARE(model->index(row, PytoCol).data(), fresh.index(row, PytoCol).data());
        }
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Every test function gets a new document, so no record made by one test leaks into the next.
    void init() { budget = std::make_unique<LedgerBudget>(); }

    void cleanup()
    {
        // Restored here because shownDatesReadBack sets other default locales, and later tests
        // read US formats such as 5/1/24.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        tester.reset();
        model.reset();
        config.reset();
        budget.reset();
    }

    // A ledger with no records still shows 100 rows. Each one only reports ItemIsEnabled, returns
    // an invalid QVariant for every role and refuses setData, at the first row and the last alike.
    void emptyLedger()
    {
        open(0, budget->checking);
        QCOMPARE(model->rowCount(), 100);
        QCOMPARE(model->columnCount(), 13);
        for (const int row : {0, 99}) {
            const QModelIndex index = model->index(row, PytoCol);
            QVERIFY(index.isValid());
            QCOMPARE(model->flags(index), Qt::ItemIsEnabled);
            for (const int role :
                 {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, Qt::TextAlignmentRole, Qt::ForegroundRole})
                QVERIFY(!index.data(role).isValid());
            QVERIFY(!model->setData(index, "Anyone"));
        }
        // Row 100 is past the blank rows and gives an invalid index. Column 13 gives a valid one
        // and column 14 does not, although columnCount() is 13.
        QVERIFY(!model->index(100, 0).isValid());
        // The amount lies beyond the shown columns, for the export.
        QVERIFY(model->index(0, AmountCol).isValid());
        QVERIFY(!model->index(0, AmountCol + 1).isValid());
    }

    void headers_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("account ledger")
            << 0 << QStringList{"Code",    "Date",     "Payable To",        "Memo",  "T",
                                "Account", "Envelope", "Envelope/Transfer", "X",     "X",
                                "Payment", "Deposit",  "Balance",           "Amount"};
        // The envelope ledger differs only in the payee and details headers. The details column
        // there names the account side.
        QTest::newRow("envelope ledger") << 1
                                         << QStringList{"Code",
                                                        "Date",
                                                        "Payable To/Description",
                                                        "Memo",
                                                        "T",
                                                        "Account",
                                                        "Envelope",
                                                        "Account/Transfer",
                                                        "X",
                                                        "X",
                                                        "Payment",
                                                        "Deposit",
                                                        "Balance",
                                                        "Amount"};
    }

    // The column table behind the headers, fieldColumn and columnField.
    void headers()
    {
        QFETCH(int, side);
        QFETCH(QStringList, headers);
        open(side, side == 0 ? budget->checking : budget->food);
        QStringList shown;
        // Asks for all 14 headers, which includes the Amount column past columnCount(), so the
        // header table and the column table cover the same range.
        for (int column = 0; column < 14; ++column)
            shown << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(shown, headers);
        QVERIFY(!model->headerData(14, Qt::Horizontal).isValid());
        QVERIFY(!model->headerData(0, Qt::Vertical).isValid());

        const QList<XDataField> fields = {XDataField::Code,     XDataField::Date,      XDataField::Pyto,
                                          XDataField::Memo,     XDataField::Type,      XDataField::Account,
                                          XDataField::Envelope, XDataField::OtherSide, XDataField::ActClr,
                                          XDataField::EnvClr,   XDataField::Payment,   XDataField::Deposit,
                                          XDataField::Balance,  XDataField::Amount};
        // columnField maps each column to its field in table order, and out-of-range columns (14
        // and -1) map to None.
        for (int column = 0; column < fields.size(); ++column)
            QCOMPARE(XModel::columnField(column), fields[column]);
        QCOMPARE(XModel::columnField(14), XDataField::None);
        QCOMPARE(XModel::columnField(-1), XDataField::None);
        QCOMPARE(XModel::fieldColumn(XDataField::Amount), int(AmountCol));
        QCOMPARE(XModel::fieldColumn(XDataField::EnvClr), int(EnvClearedCol));
        // fieldColumn falls back to column 0 for None and for a field value outside the table,
        // here 42, rather than giving a column that does not exist.
        QCOMPARE(XModel::fieldColumn(XDataField::None), 0);
        QCOMPARE(XModel::fieldColumn(XDataField(42)), 0);

        // A cleared-state filter turns the running balance into a cleared balance.
        config->setFilterMode(XViewFilterMode::ViewPending);
        QCOMPARE(model->headerData(BalanceCol, Qt::Horizontal).toString(), QString("Cleared"));
    }

    // The direction that a click on another header starts with is the present one.
    void initialSortOrder()
    {
        open(0, budget->checking);
        // With the default sort the initial order asked for is descending, for both orientations.
        for (const auto orientation : {Qt::Horizontal, Qt::Vertical})
            QCOMPARE(model->headerData(0, orientation, Qt::InitialSortOrderRole).toInt(),
                     int(Qt::DescendingOrder));
        // After the sort is set to ascending by payee, another column's header also starts
        // ascending.
        config->setSort(XSortSpec(XDataField::Pyto, Qt::AscendingOrder));
        QCOMPARE(model->headerData(3, Qt::Horizontal, Qt::InitialSortOrderRole).toInt(),
                 int(Qt::AscendingOrder));
    }

    void cellTexts_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("ledger");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("edit"); // the editor's text
        // The editor starts from the shown text, unless told otherwise.
        const auto row = [](const char* name, const char* record, const char* ledger, int column,
                            const char* text, const char* edit = nullptr) {
            QTest::newRow(name) << record << ledger << column << text << (edit ? edit : text);
        };
        row("payment: code", "payment", "Checking", CodeCol, "101");
        // The display text has a two-digit year while the editor gets the four-digit year, so
        // editing a 2024 date never depends on how two digits are read.
        row("payment: date", "payment", "Checking", DateCol, "5/1/24", "5/1/2024");
        row("payment: payee", "payment", "Checking", PytoCol, "Landlord");
        row("payment: memo", "payment", "Checking", MemoCol, "May");
        row("payment: type", "payment", "Checking", TypeCol, "S");
        row("payment: account", "payment", "Checking", AccountCol, "Checking");
        row("payment: envelope", "payment", "Checking", EnvelopeCol, "Rent");
        row("payment: details", "payment", "Checking", DetailsCol, "Rent");
        row("payment: cleared", "payment", "Checking", ActClearedCol, "X");
        row("payment: pending", "payment", "Checking", EnvClearedCol, "*");
        // Amounts are held in cents. The payment of -123456 shows as 1,234.56 in the payment
        // column, with a grouping separator, and signed as -1,234.56 in the amount column.
        row("payment: payment", "payment", "Checking", PaymentCol, "1,234.56");
        // The side with no money shows 0.00 while its editor starts empty, so typing starts from
        // blank text.
        row("payment: no deposit", "payment", "Checking", DepositCol, "0.00", "");
        row("payment: amount", "payment", "Checking", AmountCol, "-1,234.56");
        row("payment in envelope ledger: details", "payment", "Rent", DetailsCol, "Checking");
        row("deposit: no payment", "deposit", "Checking", PaymentCol, "0.00", "");
        row("deposit: deposit", "deposit", "Checking", DepositCol, "500.00");
        row("deposit: not cleared", "deposit", "Checking", ActClearedCol, "");
        // A zero amount shows 0.00 in both money columns, and its editor keeps that text because
        // no edit argument is given.
        row("zero: payment", "zero", "Checking", PaymentCol, "0.00");
        row("zero: deposit", "zero", "Checking", DepositCol, "0.00");
        row("undated: date", "undated", "Checking", DateCol, "");
        // A two-digit year reads as one of 1950 to 2049: the cell, which the export and the
        // clipboard copy, writes the others whole so that they read back.
        row("2051: date", "2051", "Checking", DateCol, "3/1/2051");
        row("1949: date", "1949", "Checking", DateCol, "12/31/1949");
        row("transfer: type", "transfer", "Checking", TypeCol, "X");
        row("transfer: details", "transfer", "Checking", DetailsCol, "Transfer to Savings");
        // Rows that have no envelope or account for the ledger side show a single dash in that
        // column.
        row("transfer: no envelope", "transfer", "Checking", EnvelopeCol, "-");
        row("transfer, other side", "transfer2", "Savings", DetailsCol, "Transfer from Checking");
        // A transfer with both an account and an envelope side adds "..." to the details text, in
        // either account ledger and in the envelope ledger.
        row("two-sided transfer", "both", "Checking", DetailsCol, "Transfer to Savings...");
        row("two-sided transfer, other side", "both2", "Savings", DetailsCol, "Transfer from Checking...");
        row("two-sided transfer, envelope ledger", "both", "Rent", DetailsCol, "Transfer to Food...");
        // Capital letters are for a multiple itself, and the lower-case m and x for its lines, as
        // seen from another ledger.
        row("account multiple: type", "actMult", "Checking", TypeCol, "M");
        row("account multiple: details", "actMult", "Checking", DetailsCol, "Multiple");
        row("account multiple: no envelope", "actMult", "Checking", EnvelopeCol, "-");
        row("account line: type", "actLine", "Food", TypeCol, "m");
        row("account line: details", "actLine", "Food", DetailsCol, "Checking");
        row("account line: no account", "actLine", "Food", AccountCol, "-");
        row("account transfer line: type", "actXferLine", "Savings", TypeCol, "x");
        row("account transfer line: details", "actXferLine", "Savings", DetailsCol, "Transfer from Checking");
        row("envelope multiple: details", "envMult", "Rent", DetailsCol, "Multiple Transfer");
        row("envelope multiple: type", "envMult", "Rent", TypeCol, "M");
        row("envelope line: type", "envLine", "Food", TypeCol, "x");
        row("envelope line: details", "envLine", "Food", DetailsCol, "Transfer to Rent");
        row("envelope line: payment", "envLine", "Food", PaymentCol, "15.00");
        row("envelope line: no deposit", "envLine", "Food", DepositCol, "0.00", "");
    }

    void cellTexts()
    {
        QFETCH(QString, record);
        QFETCH(QString, ledger);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, edit);
        LedgerBudget& b = *budget;
        const QDate day(2024, 5, 1);
        QMap<QString, qint32> xids;
        XTemplate payment;
        payment.type = Simple;
        payment.account = b.checking;
        payment.envelope = b.rent;
        payment.date = day;
        payment.amount = -123456;
        payment.code = "101";
        payment.memo = "May";
        payment.pyto = "Landlord";
        payment.actCleared = Cleared;
        payment.envCleared = Pending;
        // Each record is stored under a key that the data rows name. The counterparts of transfers
        // are read from the stored data, and the lines of the multiples from linesOf.
        xids["payment"] = b.store(payment);
        xids["deposit"] = b.simple(b.checking, b.food, day, 50000, "Salary");
        xids["zero"] = b.simple(b.checking, b.food, day, 0);
        xids["undated"] = b.simple(b.checking, b.food, QDate(), -100);
        xids["2051"] = b.simple(b.checking, b.food, QDate(2051, 3, 1), -100);
        xids["1949"] = b.simple(b.checking, b.food, QDate(1949, 12, 31), 100);
        xids["transfer"] = b.transfer(b.checking, b.savings, -1, -1, day, 2500);
        xids["transfer2"] = b.data(xids["transfer"]).counterpart;
        xids["both"] = b.transfer(b.checking, b.savings, b.rent, b.food, day, 1000);
        xids["both2"] = b.data(xids["both"]).counterpart;
        xids["actMult"] = b.accountMultiple(
            b.checking, day, {{ActMultKid, b.groceries, -3000}, {ActMultKidXfer, b.savings, -500}}, "Market");
        // linesOf returns the lines in xid order, so lines[0] is the groceries line and lines[1]
        // is the transfer line, in the order they were given.
        const QList<qint32> actLines = linesOf(xids["actMult"]);
        xids["actLine"] = actLines[0];
        xids["actXferLine"] = actLines[1];
        xids["envMult"] = b.envelopeMultiple(b.rent, day, {{b.food, 1500}, {b.groceries, 500}});
        xids["envLine"] = linesOf(xids["envMult"])[0];

        // Every record exists in every row of the data. Only the ledger opened and the cell read
        // change, and the record must be shown there.
        openNamed(ledger);
        const qint32 xid = xids.value(record);
        QVERIFY(rowOf(xid) >= 0);
        QCOMPARE(cell(xid, column).toString(), text);
        QCOMPARE(cell(xid, column, Qt::EditRole).toString(), edit);
    }

    void colours_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("column");
        QTest::addColumn<QColor>("colour");
        // Expected foreground colours: black for past and present rows, grey for future rows, and
        // for a negative balance red, or magenta when the row is in the future.
        const QColor black(0, 0, 0), grey(153, 153, 153), red(255, 0, 0), magenta(255, 0, 255);
        QTest::newRow("positive balance") << 0 << int(BalanceCol) << black;
        QTest::newRow("past, other column") << 1 << int(PytoCol) << black;
        QTest::newRow("negative balance") << 1 << int(BalanceCol) << red;
        // A row dated today is not treated as future, so its negative balance is red rather than
        // magenta.
        QTest::newRow("today is not future") << 2 << int(BalanceCol) << red;
        QTest::newRow("today, other column") << 2 << int(DateCol) << black;
        QTest::newRow("future, negative balance") << 3 << int(BalanceCol) << magenta;
        QTest::newRow("future, other column") << 3 << int(PaymentCol) << grey;
        QTest::newRow("future, positive balance") << 4 << int(BalanceCol) << grey;
    }

    void colours()
    {
        QFETCH(int, record);
        QFETCH(int, column);
        QFETCH(QColor, colour);
        LedgerBudget& b = *budget;
        // The balances in the comments build up from the 100.00 deposit: 100 - 500 = -400, an
        // unchanged -400 for the zero record, -400 + 200 = -200, and -200 + 300 = 100.
        const QList<qint32> xids = {
            b.simple(b.checking, b.rent, QDate(2024, 5, 1), 10000),  // balance 100.00
            b.simple(b.checking, b.rent, QDate(2024, 6, 1), -50000), // -400.00
            b.simple(b.checking, b.rent, LedgerBudget::today(), 0),  // -400.00
            b.simple(b.checking, b.rent, QDate(2024, 6, 20), 20000), // -200.00
            b.simple(b.checking, b.rent, QDate(2024, 6, 25), 30000), // 100.00
        };
        // The records are dated in date order, so the running balance of each row is the
        // cumulative sum listed beside it.
        open(0, b.checking);
        QCOMPARE(cell(xids[record], column, Qt::ForegroundRole).value<QColor>(), colour);
    }

    void balances_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<XViewFilterMode>("mode");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("payees");
        QTest::addColumn<QList<qint64>>("balances");
        const auto all = XViewFilterMode::ViewAll;
        const auto pending = XViewFilterMode::ViewPending;
        const int asc = Qt::AscendingOrder;
        const int desc = Qt::DescendingOrder;
        // Amounts are in cents. Descending shows the newest first: c carries the total 1000 - 300
        // - 200 = 500, then b carries 700, and a carries 1000.
        QTest::newRow("amount, descending")
            << 0 << all << desc << QStringList{"c", "b", "a"} << QList<qint64>{500, 700, 1000};
        QTest::newRow("amount, ascending")
            << 0 << all << asc << QStringList{"a", "b", "c"} << QList<qint64>{1000, 700, 500};
        // The row where accumulation ends shows the account's cleared balance (a + c).
        QTest::newRow("account cleared, descending")
            << 0 << pending << desc << QStringList{"c", "b"} << QList<qint64>{800, 1000};
        QTest::newRow("account cleared, ascending")
            << 0 << pending << asc << QStringList{"b", "c"} << QList<qint64>{1000, 800};
        // Food's cleared balance (b + c, the envelope side) includes Produce's record.
        QTest::newRow("envelope cleared, descending")
            << 1 << pending << desc << QStringList{"c", "a"} << QList<qint64>{-500, -300};
        QTest::newRow("envelope amount, ascending")
            << 1 << all << asc << QStringList{"a", "b", "c"} << QList<qint64>{1000, 700, 500};
    }

    void balances()
    {
        QFETCH(int, side);
        QFETCH(XViewFilterMode, mode);
        QFETCH(int, order);
        QFETCH(QStringList, payees);
        QFETCH(QList<qint64>, balances);
        LedgerBudget& b = *budget;
        // The helper stores a Simple record in Checking with its own cleared states on each side,
        // so each case decides which rows the pending filter keeps.
        const auto add = [&](const char* pyto, int day, qint64 amount, qint32 act, qint32 env,
                             qint32 envelope) {
            XTemplate t;
            t.type = Simple;
            t.account = b.checking;
            t.envelope = envelope;
            t.date = QDate(2024, 5, day);
            t.amount = amount;
            t.pyto = pyto;
            t.actCleared = act;
            t.envCleared = env;
            b.store(t);
        };
        add("a", 1, 1000, Cleared, NotCleared, b.food);
        add("b", 2, -300, NotCleared, Cleared, b.food);
        add("c", 3, -200, Pending, Pending, b.produce);
        // The sort direction is set before open() so that the ledger reads it as it opens.
        // Flipping it afterwards would need a sort of its own.
        b.doc.settings.setValue(SettingsScope::Application, "XModel.sortXTableAsc",
                                order == Qt::AscendingOrder);
        open(side, side == 0 ? b.checking : b.food, mode);

        QStringList shownPayees;
        QList<qint64> shownBalances;
        for (int row = 0; row < transactions(); ++row) {
            shownPayees << model->index(row, PytoCol).data().toString();
            shownBalances << model->runningBalance(row);
        }
        QCOMPARE(shownPayees, payees);
        QCOMPARE(shownBalances, balances);
        // The top row's Balance cell shows the first running balance, formatted with separators as
        // the money format gives it.
        QCOMPARE(model->index(0, BalanceCol).data().toString(),
                 OvMoney(balances.first()).formatMoney(Separators));
    }

    void alignmentAndToolTips_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("alignment");
        // Alignments are compared as int QVariants, which is how the model returns them. The
        // amount column has no alignment at all.
        const QVariant centre = int(Qt::AlignHCenter | Qt::AlignVCenter);
        const QVariant right = int(Qt::AlignRight | Qt::AlignVCenter);
        const QVariant left = int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("code") << int(CodeCol) << left;
        QTest::newRow("date") << int(DateCol) << centre;
        QTest::newRow("type") << int(TypeCol) << centre;
        QTest::newRow("cleared") << int(EnvClearedCol) << centre;
        QTest::newRow("details") << int(DetailsCol) << left;
        QTest::newRow("payment") << int(PaymentCol) << right;
        QTest::newRow("balance") << int(BalanceCol) << right;
        QTest::newRow("amount") << int(AmountCol) << QVariant();
    }

    void alignmentAndToolTips()
    {
        QFETCH(int, column);
        QFETCH(QVariant, alignment);
        LedgerBudget& b = *budget;
        const qint32 withMemo =
            b.simple(b.checking, b.rent, QDate(2024, 5, 1), -100, "Landlord", "", "Deposit back");
        const qint32 without = b.simple(b.checking, b.rent, QDate(2024, 5, 2), -100, "Landlord");
        open(0, b.checking);
        QCOMPARE(cell(withMemo, column, Qt::TextAlignmentRole), alignment);
        // A date cell's tooltip is the long date. Every other column shows the memo as its
        // tooltip, and a record without a memo gives no tooltip.
        if (column == DateCol) {
            QCOMPARE(cell(withMemo, column, Qt::ToolTipRole).toString(), QString("Wednesday, May 1, 2024"));
        } else {
            QCOMPARE(cell(withMemo, column, Qt::ToolTipRole).toString(), QString("Deposit back"));
            QVERIFY(!cell(without, column, Qt::ToolTipRole).isValid());
        }
    }

    // The lock setting is read at every call; a cell is editable where the record's kind
    // allows the field.
    void flagsFollowLockAndKind()
    {
        LedgerBudget& b = *budget;
        // A transfer's account column is read-only while its payee column stays editable. The type
        // and balance columns are never editable.
        const qint32 plain = b.simple(b.checking, b.rent, QDate(2024, 5, 1), -100);
        const qint32 transfer = b.transfer(b.checking, b.savings, -1, -1, QDate(2024, 5, 2), 100);
        open(0, b.checking);
        const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
        const Qt::ItemFlags readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        QCOMPARE(model->flags(model->index(rowOf(plain), AccountCol)), editable);
        QCOMPARE(model->flags(model->index(rowOf(plain), TypeCol)), readOnly);
        QCOMPARE(model->flags(model->index(rowOf(plain), BalanceCol)), readOnly);
        QCOMPARE(model->flags(model->index(rowOf(transfer), AccountCol)), readOnly);
        QCOMPARE(model->flags(model->index(rowOf(transfer), PytoCol)), editable);

        // The lock setting is changed after the model is open and the flags change at once, so
        // flags() reads the setting on each call.
        b.doc.settings.setValue(SettingsScope::Application, "XModel.locked", true);
        QCOMPARE(model->flags(model->index(rowOf(plain), AccountCol)), readOnly);
        QCOMPARE(model->flags(model->index(rowOf(transfer), PytoCol)), readOnly);
        b.doc.settings.setValue(SettingsScope::Application, "XModel.locked", false);
        QCOMPARE(model->flags(model->index(rowOf(plain), AccountCol)), editable);
    }

    void setData_data()
    {
        QTest::addColumn<QString>("ledger");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<XDataField>("field");
        // An invalid stored value means the edit is refused and no field may change. An empty box
        // means the refusal carries no message.
        QTest::addColumn<QVariant>("stored"); // invalid: refused, nothing changes
        QTest::addColumn<QString>("box");     // the message of a refusal that is told
        const auto row = [](const char* name, const char* ledger, int column, const QVariant& value,
                            XDataField field, const QVariant& stored, const QString& box = QString()) {
            QTest::newRow(name) << ledger << column << value << field << stored << box;
        };
        const QVariant refused;
        row("payee", "Checking", PytoCol, "Corner Shop", XDataField::Pyto, "Corner Shop");
        row("code", "Checking", CodeCol, "2001", XDataField::Code, "2001");
        row("memo", "Checking", MemoCol, "weekly", XDataField::Memo, "weekly");
        // A formula typed in the payment column is stored negated, so =2*3 is stored as -6. Typed
        // deposits keep their sign, and a plain number is taken as well as text.
        row("payment formula", "Checking", PaymentCol, "=2*3", XDataField::Amount, -6.0);
        row("deposit with separators", "Checking", DepositCol, "$1,200.50", XDataField::Amount, 1200.5);
        row("payment as number", "Checking", PaymentCol, 12.25, XDataField::Amount, -12.25);
        // Inside a formula a comma separates arguments and is accepted. Outside one, as in 12,50,
        // it is refused with the misplaced-comma message.
        row("payment with a comma between arguments", "Checking", PaymentCol, "=max(1,2)", XDataField::Amount,
            -2.0);
        // An amount cell refuses text that reads as no amount, and says why.
        row("payment not a formula", "Checking", PaymentCol, "abc", XDataField::Amount, refused,
            notAnAmountMessage("abc"));
        row("deposit not a number", "Checking", DepositCol, "=0/0", XDataField::Amount, refused,
            notAnAmountMessage("=0/0"));
        row("payment with a decimal comma", "Checking", PaymentCol, "12,50", XDataField::Amount, refused,
            misplacedCommaMessage("12,50"));
        // An empty money cell stores a zero amount, but an empty date cell is refused.
        row("empty deposit", "Checking", DepositCol, "", XDataField::Amount, 0.0);
        row("typed date", "Checking", DateCol, "5/9/24", XDataField::Date, QDate(2024, 5, 9));
        row("date value", "Checking", DateCol, QDate(2024, 1, 2), XDataField::Date, QDate(2024, 1, 2));
        // A date cell refuses text that reads as no date, and says why.
        row("text that is no date", "Checking", DateCol, "soon", XDataField::Date, refused,
            // Its example is today as the fixture's clock gives it.
            [] {
                // The clock is set only while the expected message is built and then passed a null
                // date again. This makes the message's example date the same as the one setData
                // gives under the fixture's clock.
                setOvToday(QDate(2024, 6, 15));
                const QString message = notADateMessage("soon");
                setOvToday(QDate());
                return message;
            }());
        row("empty date", "Checking", DateCol, "", XDataField::Date, refused,
            "A transaction needs a date. Type one, or press Escape to keep the date it has.");
        row("account", "Checking", AccountCol, "Savings", XDataField::Account, "Savings");
        // Surrounding blanks are trimmed before the name is looked up.
        row("account with blanks", "Checking", AccountCol, "  Savings ", XDataField::Account, "Savings");
        // A name of no account that can hold transactions is refused with the reason, as in
        // every place that takes one.
        const auto noAccount = [](const char* name) {
            return QStringLiteral("\"%1\" is not an account that can hold transactions. Pick one from the "
                                  "list, or press Escape to keep the account it has.")
                .arg(QLatin1String(name));
        };
        const auto noEnvelope = [](const char* name) {
            return QStringLiteral(
                       "\"%1\" is not an envelope. Pick one from the list, or press Escape to keep "
                       "the envelope it has.")
                .arg(QLatin1String(name));
        };
        row("unknown account", "Checking", AccountCol, "Nowhere", XDataField::Account, refused,
            noAccount("Nowhere"));
        // Group names, the root of the account tree included, are refused as accounts, while the
        // root envelope is accepted as an envelope.
        row("group", "Checking", AccountCol, "Banks", XDataField::Account, refused, noAccount("Banks"));
        row("root group", "Checking", AccountCol, "Accounts", XDataField::Account, refused,
            noAccount("Accounts"));
        row("account in a group", "Checking", AccountCol, "Card", XDataField::Account, "Card");
        row("envelope", "Checking", EnvelopeCol, "Groceries", XDataField::Envelope, "Groceries");
        row("root envelope", "Checking", EnvelopeCol, "Envelopes", XDataField::Envelope, "Envelopes");
        row("unknown envelope", "Checking", EnvelopeCol, "Nothing", XDataField::Envelope, refused,
            noEnvelope("Nothing"));
        // The details column edits the other side: the envelope in an account ledger and the
        // account in an envelope ledger.
        row("details in account ledger", "Checking", DetailsCol, "Produce", XDataField::Envelope, "Produce");
        row("details in envelope ledger", "Rent", DetailsCol, "Savings", XDataField::Account, "Savings");
        row("group as details", "Rent", DetailsCol, "Banks", XDataField::Account, refused,
            noAccount("Banks"));
        row("type letter", "Checking", TypeCol, "X", XDataField::Type, refused);
        row("balance", "Checking", BalanceCol, "5", XDataField::Amount, refused);
    }

    void setData()
    {
        QFETCH(QString, ledger);
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(XDataField, field);
        QFETCH(QVariant, stored);
        QFETCH(QString, box);
        LedgerBudget& b = *budget;
        // The record starts with a payee, a code and a memo of its own, so every edit in the data
        // is a real change.
        const qint32 xid = b.simple(b.checking, b.rent, QDate(2024, 5, 1), -100, "Landlord", "7", "rent");
        openNamed(ledger);
        QList<QVariant> before;
        // Takes a snapshot of fields 1 through 12 so that a refused edit can be checked to leave
        // every one of them as it was.
        for (int f = 1; f <= 12; ++f)
            before << b.item(xid)->getField(XDataField(f));
        int changes = 0;
        // The model is the connection's context, so the counting lambda is disconnected when
        // cleanup destroys the model.
        connect(&b.doc.manager, &XManager::xItemChanged, model.get(),
                [&changes](XItem&, XData) { ++changes; });

        bool accepted = false;
        {
            const testsupport::MessageBoxLog boxes;
            // setData runs while MessageBoxLog is alive, so any message box it opened would be
            // recorded and fail the check below.
            accepted = model->setData(model->index(rowOf(xid), column), value);
            // The model keeps its refusal for the view that asked, and shows none itself.
            QCOMPARE(boxes.boxes(), QStringList());
            QCOMPARE(testsupport::keptRefusal(*model),
                     box.isEmpty() ? QStringList() : QStringList{"Transaction Error: " + box});
        }
        // accepted must match whether the data gave a stored value, and a stored edit must send
        // exactly one change signal.
        QCOMPARE(accepted, stored.isValid());
        if (accepted) {
            // Accounts and envelopes are named in the table, stored by id.
            const QVariant now = b.item(xid)->getField(field);
            // Accounts and envelopes are stored as ids, so the name is looked up by id before
            // comparing with the typed text.
            if (field == XDataField::Account)
                QCOMPARE(b.doc.accounts.accountById(now.toInt())->name, stored.toString());
            else if (field == XDataField::Envelope)
                QCOMPARE(b.doc.envelopes.envelopeById(now.toInt())->name, stored.toString());
            else
                QCOMPARE(now, stored);
            QCOMPARE(changes, 1);
        } else {
            QCOMPARE(changes, 0);
            for (int f = 1; f <= 12; ++f)
                QCOMPARE(b.item(xid)->getField(XDataField(f)), before[f - 1]);
        }
        // Only the edit role edits.
        QVERIFY(!model->setData(model->index(rowOf(xid), PytoCol), "Other", Qt::DisplayRole));
    }

    void shownDatesReadBack_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shown");
        // Each case shows the date in the locale's short format and must parse back to the same
        // date, including Germany's two-digit year.
        QTest::newRow("en_GB, day first")
            << QLocale(QLocale::English, QLocale::UnitedKingdom) << QDate(2026, 12, 5) << "05/12/2026";
        QTest::newRow("de_DE, two-digit year")
            << QLocale(QLocale::German, QLocale::Germany) << QDate(2024, 3, 9) << "09.03.24";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2024, 11, 3)
                               << "11/3/24";
    }

    // What a date cell shows is what typing it back stores.
    void shownDatesReadBack()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        QLocale::setDefault(locale);
        LedgerBudget& b = *budget;
        const qint32 xid = b.simple(b.checking, b.rent, date, -100);
        open(0, b.checking);
        QCOMPARE(cell(xid, DateCol).toString(), shown);
        // A different date is stored first, so storing the shown text back is a real change and
        // proves it parses to the original date.
        QVERIFY(model->setData(model->index(rowOf(xid), DateCol), QString("1/1/2000")));
        QCOMPARE(b.data(xid).date, QDate(2000, 1, 1));
        QVERIFY(model->setData(model->index(rowOf(xid), DateCol), shown));
        QCOMPARE(b.data(xid).date, date);
    }

    // A message thrown while the store takes the edit is kept for the view to show, the
    // edit answers false and the row shows what the store holds.
    void setDataShowsThrownMessage()
    {
        LedgerBudget& b = *budget;
        const qint32 xid = b.simple(b.checking, b.rent, QDate(2024, 5, 1), -100, "Landlord");
        open(0, b.checking);
        // The receiver throws from inside the store's change signal. setData must catch it, keep
        // its message and return false.
        const QMetaObject::Connection refusal =
            connect(&b.doc.manager, &XManager::xItemChanged,
                    [](XItem&, XData) { throw ovRefused(QString("Store refused.")); });
        QVERIFY(!model->setData(model->index(rowOf(xid), PytoCol), "Corner Shop"));
        // Disconnected before the checks so that no later change, in this test or in cleanup,
        // meets the throwing receiver.
        disconnect(refusal);
        QCOMPARE(testsupport::keptRefusal(*model), QStringList{"Transaction Error: Store refused."});
        // The row is compared with whatever the store now holds, so the check holds whether or not
        // the new payee was kept.
        QCOMPARE(cell(xid, PytoCol).toString(), XData::text(b.data(xid).pyto));
        verifyRows();
    }

    void sortByHeader_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<XDataField>("key");
        QTest::addColumn<QStringList>("payees");
        // The records open in date-descending order: small (5/3), deposit (5/2), large (5/1). By
        // payment, deposit counts as 0, below small at 100 and large at 9000.
        QTest::newRow("payment, ascending")
            << int(PaymentCol) << int(Qt::AscendingOrder) << XDataField::Payment
            << QStringList{"deposit", "small", "large"};
        QTest::newRow("payee, descending") << int(PytoCol) << int(Qt::DescendingOrder) << XDataField::Pyto
                                           << QStringList{"small", "large", "deposit"};
        // Columns that do not sort (the type letter, the balance and a column outside the table)
        // leave that date order, and the expected key stays Date.
        QTest::newRow("type letter does not sort")
            << int(TypeCol) << int(Qt::AscendingOrder) << XDataField::Date
            << QStringList{"small", "deposit", "large"};
        QTest::newRow("balance does not sort")
            << int(BalanceCol) << int(Qt::AscendingOrder) << XDataField::Date
            << QStringList{"small", "deposit", "large"};
        QTest::newRow("outside the table")
            << 20 << int(Qt::AscendingOrder) << XDataField::Date << QStringList{"small", "deposit", "large"};
    }

    // A header click re-orders the rows it has, without a query; the indicator goes to the
    // column that orders the rows.
    void sortByHeader()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(XDataField, key);
        QFETCH(QStringList, payees);
        LedgerBudget& b = *budget;
        b.simple(b.checking, b.rent, QDate(2024, 5, 1), -9000, "large");
        b.simple(b.checking, b.rent, QDate(2024, 5, 2), 500, "deposit");
        b.simple(b.checking, b.rent, QDate(2024, 5, 3), -100, "small");
        open(0, b.checking);
        // A record written behind the store's signals: a sort that queried would find it.
        const qint32 hidden = b.doc.manager.newXid();
        XData& record = b.doc.manager.mutableData(XItem::dataKey(), hidden);
        record.type = Simple;
        record.account = b.checking;
        record.envelope = b.rent;
        record.date = QDate(2024, 5, 4);

        QSignalSpy before(model.get(), &XModel::beforeSort);
        QSignalSpy after(model.get(), &XModel::afterSort);
        QSignalSpy resort(model.get(), &XModel::resort);
        // A sort asked for while one runs is ignored.
        connect(model.get(), &XModel::beforeSort, model.get(), [this]() { model->sort(CodeCol); });
        model->sort(column, Qt::SortOrder(order));

        const bool sorts = key != XDataField::Date;
        QCOMPARE(before.count(), sorts ? 1 : 0);
        QCOMPARE(after.count(), sorts ? 1 : 0);
        // resort is sent once in every case, with the column and order of the sort in effect, so
        // the header indicator goes back to Date when the click does not sort.
        QCOMPARE(resort.count(), 1);
        QCOMPARE(resort.first().at(0).toInt(), XModel::fieldColumn(key));
        QCOMPARE(resort.first().at(1).value<Qt::SortOrder>(), Qt::SortOrder(config->getSort().order));
        QCOMPARE(XDataField(config->getSort().key), key);
        QStringList shown;
        for (int row = 0; row < transactions(); ++row)
            shown << model->index(row, PytoCol).data().toString();
        QCOMPARE(shown, payees);
        QCOMPARE(rowOf(hidden), -1);
        QVERIFY(!model->sorting);
        // Overwrites the hidden record with an empty XData of its id so that no record left
        // half-made stays in the store.
        b.doc.manager.mutableData(XItem::dataKey(), hidden) = XData(hidden);
    }

    void headerClicksOrderLikeFreshLedgers_data()
    {
        QTest::addColumn<QString>("ledger");
        QTest::newRow("account ledger") << "Checking";
        QTest::newRow("envelope ledger") << "Food";
    }

    // Header clicks over a ledger of over a thousand rows of every kind, on few days, with
    // codes, payees and amounts that tie, leave the rows, their totals and balances as a
    // ledger opened afresh in that order has them.
    void headerClicksOrderLikeFreshLedgers()
    {
        QFETCH(QString, ledger);
        LedgerBudget& b = *budget;
        // A fixed seed makes the 1200 records the same on every run, so a failure can be repeated.
        std::mt19937 random(52);
        const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
        const QStringList codes{"", "", "101", "102", "ATM", "atm2"};
        const QStringList payees{"", "Shop", "SHOP", "Bakery", "Landlord"};
        const QList<qint32> envelopes{b.food, b.groceries, b.produce, b.rent};
        for (int i = 0; i < 1200; ++i) {
            // Dates fall within the last four days, and codes and payees repeat (including empty
            // ones and case variants), so every sort meets many ties.
            const QDate date = LedgerBudget::today().addDays(-pick(4));
            // About one amount in four is positive. Sizes run from 1 to 50 or from 1 to 100000, so
            // both small ties and large values occur.
            const qint64 amount = (pick(4) == 0 ? 1 : -1) * qint64(1 + pick(pick(2) ? 50 : 100000));
            const QString payee = payees[pick(int(payees.size()))];
            // Cases 0 to 2 make an account transfer, an envelope transfer out of Food into one of
            // the other three envelopes, and an account multiple. Cases 3 to 5 make a simple
            // record.
            switch (pick(6)) {
            case 0:
                b.transfer(b.checking, b.savings, -1, -1, date, amount, payee);
                break;
            case 1:
                b.transfer(-1, -1, b.food, envelopes[pick(3) + 1], date, amount, payee);
                break;
            case 2:
                b.accountMultiple(b.checking, date,
                                  {{ActMultKid, b.food, amount},
                                   {ActMultKid, b.produce, -amount / 3},
                                   {ActMultKidXfer, b.savings, amount / 2}},
                                  payee);
                break;
            default: {
                const qint32 xid =
                    b.simple(pick(3) ? b.checking : b.savings, envelopes[pick(4)], date, amount, payee,
                             codes[pick(int(codes.size()))], payees[pick(int(payees.size()))]);
                // One simple record in three gets a Pending state on one side, so the cleared
                // columns also have values to sort by.
                if (pick(3) == 0)
                    b.item(xid)->setField(pick(2) ? XDataField::EnvClr : XDataField::ActClr, Pending);
                break;
            }
            }
        }
        openNamed(ledger);
        // Every sortable column is tried in both directions. After each click the rows, totals and
        // balances must equal those of a freshly opened ledger.
        for (const int column : {CodeCol, DateCol, PytoCol, MemoCol, AccountCol, EnvelopeCol, DetailsCol,
                                 ActClearedCol, EnvClearedCol, PaymentCol, DepositCol}) {
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                model->sort(column, order);
                verifyLikeFreshLedger();
            }
        }
    }

    void followsEveryKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ledger");
        for (const char* ledger : {"Checking", "Food"}) {
            for (const char* kind : {"simple", "account transfer", "envelope transfer", "account multiple",
                                     "envelope multiple", "two-sided transfer"})
                QTest::newRow(qPrintable(QString("%1 in %2").arg(kind, ledger))) << kind << ledger;
        }
    }

    // Create, change and delete of every kind of transaction, with the tester checking
    // every announcement and the rows checked against a fresh query after every step.
    void followsEveryKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ledger);
        LedgerBudget& b = *budget;
        XManager& manager = b.doc.manager;
        // Two records made before the ledger opens: one in Checking with Food, and one in Savings
        // with Produce. The final row counts rely on them.
        b.simple(b.checking, b.food, QDate(2024, 4, 1), -700, "earlier");
        b.simple(b.savings, b.produce, QDate(2024, 4, 2), -800, "elsewhere");
        const qint32 awayEnvelope = b.addEnvelope("Away", 0);
        openNamed(ledger);
        const QDate day(2024, 5, 1);

        qint32 xid = -1;
        // Each kind makes a record that reaches both Checking and Food through its sides or lines,
        // all with the payee "made".
        if (kind == "simple")
            xid = b.simple(b.checking, b.groceries, day, -100, "made");
        else if (kind == "account transfer")
            xid = b.transfer(b.checking, b.savings, -1, -1, day, 100, "made");
        else if (kind == "envelope transfer")
            xid = b.transfer(-1, -1, b.groceries, b.produce, day, 100, "made");
        else if (kind == "two-sided transfer")
            xid = b.transfer(b.checking, b.savings, b.food, b.rent, day, 100, "made");
        else if (kind == "account multiple")
            xid = b.accountMultiple(b.checking, day,
                                    {{ActMultKid, b.groceries, -100},
                                     {ActMultKid, b.produce, -50},
                                     {ActMultKidXfer, b.savings, -25}},
                                    "made");
        else
            xid = b.envelopeMultiple(b.rent, day, {{b.groceries, 100}, {b.produce, 50}}, "made");
        verifyRows();

        // A change that keeps the transaction where it is.
        XTemplate t(*b.item(xid));
        t.pyto = "changed";
        t.memo = "edited";
        // Moving both dates three days along keeps the record inside both ledgers, so the model
        // has to update rows rather than add or remove them.
        t.date = t.date2 = day.addDays(3);
        manager.updateFromTemplate(t);
        verifyRows();

        // In-place edits of the shown rows.
        for (int row = 0; row < transactions(); ++row) {
            const QModelIndex date = model->index(row, DateCol);
            if (model->flags(date) & Qt::ItemIsEditable)
                model->setData(date, QDate(2024, 5, 20 - row));
            verifyRows();
        }

        // A change that takes the first side and the lines out of both ledgers.
        XTemplate moved(*b.item(xid));
        // Moves any side that is in Checking to Card, and any envelope inside Food's subtree to
        // Away, so the record and all of its lines leave both ledgers.
        const auto away = [&](XTemplate& side) {
            if (side.account == b.checking)
                side.account = b.card;
            if (side.account2 == b.checking)
                side.account2 = b.card;
            if (b.doc.envelopes.envelopeById(b.food)->contains(side.envelope))
                side.envelope = awayEnvelope;
        };
        away(moved);
        for (XTemplate& line : moved.actKidList)
            away(line);
        for (XTemplate& line : moved.envKidList)
            away(line);
        manager.updateFromTemplate(moved);
        verifyRows();

        // Putting the earlier template back brings the record into the ledger again before it is
        // deleted.
        manager.updateFromTemplate(t);
        verifyRows();
        manager.deleteItem(b.item(xid));
        verifyRows();
        // After the delete only the setup records are left: Food shows both of them and Checking
        // only the first.
        QCOMPARE(transactions(), ledger == "Food" ? 2 : 1);
    }

    // More rows coming or going than one item's signal announces is a reset.
    void severalRowsAtOnceReset_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("envelope transfer inside the subtree") << "transfer";
        QTest::newRow("envelope multiple with lines inside the subtree") << "multiple";
    }

    void severalRowsAtOnceReset()
    {
        QFETCH(QString, kind);
        LedgerBudget& b = *budget;
        b.simple(b.checking, b.food, QDate(2024, 4, 1), -700, "earlier");
        open(1, b.food);
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(model.get(), &QAbstractItemModel::rowsInserted);
        // Both kinds make records whose sides or lines each fall inside Food's subtree, so one
        // item adds two rows at once.
        const qint32 xid =
            kind == "transfer"
                ? b.transfer(-1, -1, b.groceries, b.produce, QDate(2024, 5, 1), 100)
                : b.envelopeMultiple(b.rent, QDate(2024, 5, 1), {{b.groceries, 100}, {b.produce, 50}});
        // Two new rows next to "earlier" arrive through at least one reset and no rowsInserted.
        QCOMPARE(transactions(), 3);
        QCOMPARE(inserts.count(), 0);
        QVERIFY(resets.count() >= 1);
        verifyRows();
        // Deleting takes the records away one signal at a time.
        b.doc.manager.deleteItem(b.item(xid));
        QCOMPARE(transactions(), 1);
        verifyRows();
    }

    // One row in, one row out: announced as such, not as a reset.
    void singleRowsAnnounced()
    {
        LedgerBudget& b = *budget;
        b.simple(b.checking, b.food, QDate(2024, 4, 1), -700, "earlier");
        b.simple(b.checking, b.food, QDate(2024, 6, 1), -700, "later");
        open(0, b.checking);
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(model.get(), &QAbstractItemModel::rowsRemoved);
        // The ledger opens date-descending with "later" (6/1) at row 0 and "earlier" (4/1) at row
        // 1. The new 5/1 record is inserted between them at row 1.
        const qint32 xid = b.simple(b.checking, b.rent, QDate(2024, 5, 1), -100, "middle");
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(inserts.first().at(1).toInt(), 1);
        QCOMPARE(rowOf(xid), 1);
        QCOMPARE(model->index(1, PytoCol).data().toString(), QString("middle"));

        // A date edit keeps the row in place until the next sort.
        QVERIFY(model->setData(model->index(1, DateCol), QDate(2024, 7, 1)));
        QCOMPARE(rowOf(xid), 1);
        model->sort(DateCol, Qt::DescendingOrder);
        QCOMPARE(rowOf(xid), 0);

        // An edit that takes it out of the ledger removes its row at once.
        QVERIFY(model->setData(model->index(0, AccountCol), "Savings"));
        QCOMPARE(removes.count(), 1);
        QCOMPARE(removes.first().at(1).toInt(), 0);
        QCOMPARE(rowOf(xid), -1);
        QCOMPARE(resets.count(), 0);
        verifyRows();
    }

    void renamesAndTreeChanges()
    {
        LedgerBudget& b = *budget;
        open(0, b.checking);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        // Savings is renamed while the ledger is empty, so no row names it and no dataChanged is
        // sent.
        b.doc.accounts.accountById(b.savings)->setData(0, "Reserve");
        QCOMPARE(changed.count(), 0); // nothing to repaint

        b.simple(b.checking, b.rent, QDate(2024, 5, 1), -100);
        b.simple(b.checking, b.rent, QDate(2024, 5, 2), -100);
        changed.clear();
        // Renaming an envelope that the rows show repaints them all in a single dataChanged from
        // (0,0) to (1,12).
        b.doc.envelopes.envelopeById(b.rent)->setData(0, "Housing");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model->index(0, 0));
        QCOMPARE(changed.first().at(1).toModelIndex(), model->index(1, 12));
        QCOMPARE(model->index(0, EnvelopeCol).data().toString(), QString("Housing"));
        b.doc.accounts.accountById(b.checking)->setData(0, "Main");
        QCOMPARE(changed.count(), 2);
        QCOMPARE(resets.count(), 0);

        // Adding an envelope under Rent changes the tree, and the ledger answers with a reset
        // rather than repainting.
        b.addEnvelope("Utilities", b.rent);
        QCOMPARE(resets.count(), 1);
        verifyRows();
    }

    void bulkReplace_data()
    {
        QTest::addColumn<bool>("payeeFilter");
        QTest::addColumn<int>("throwAt");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("resets");
        QTest::addColumn<int>("repaints");
        // Each row gives the payee filter flag, which receiver call throws (0 for none), the
        // records left shown, and the expected resets and dataChanged counts.
        QTest::newRow("every row stays") << false << 0 << 3 << 0 << 1;
        QTest::newRow("rows leave the payee filter") << true << 0 << 0 << 1 << 0;
        // The rows are handled in shown date-descending order: bakery, corner, then shop one. When
        // the first change throws, only "bakery store" has left the filter.
        QTest::newRow("one row leaves the payee filter, then a receiver throws") << true << 1 << 2 << 0 << 0;
        QTest::newRow("a receiver throws on the second change") << false << 2 << 3 << 0 << 1;
    }

    // A search and replace over an open ledger: every change is announced, but the ledger
    // brings itself up to date once at the end, also when a receiver's message ends the
    // replace early, and then shows what a ledger opened afresh shows.
    void bulkReplace()
    {
        QFETCH(bool, payeeFilter);
        QFETCH(int, throwAt);
        QFETCH(int, shown);
        QFETCH(int, resets);
        QFETCH(int, repaints);
        LedgerBudget& b = *budget;
        b.simple(b.checking, b.rent, QDate(2024, 5, 1), -300, "shop one");
        b.simple(b.checking, b.food, QDate(2024, 5, 2), 800, "corner shop");
        b.simple(b.checking, b.rent, QDate(2024, 5, 3), -100, "bakery shop");
        open(0, b.checking);
        if (payeeFilter) {
            // The filter keeps only payees matching "shop", so after the replace gives "store" the
            // rows fall out of the ledger.
            config->filter.anyPyto = false;
            config->filter.pytoText = true;
            config->filter.pytoPattern = "shop";
            model->refresh(true);
        }
        // The other ledger open beside it.
        XViewConfig foodConfig(LedgerSide::Envelope, b.food, XViewFilterMode::ViewAll);
        XModel foodLedger(&foodConfig, nullptr);
        foodLedger.refresh(true);

        XManager& manager = b.doc.manager;
        int changes = 0;
        bool flagSeen = true;
        connect(&manager, &XManager::xItemChanged, model.get(), [&]() {
            // flagSeen stays true only if every change signal arrives while manager.inBulkChange
            // is set.
            flagSeen = flagSeen && manager.inBulkChange;
            if (++changes == throwAt)
                throw ovRefused(QString("receiver failed"));
        });
        QSignalSpy ended(&manager, &XManager::bulkChangeEnded);
        QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy repainted(model.get(), &QAbstractItemModel::dataChanged);

        XSearchReplaceInfo info;
        info.inPyto = true;
        info.find = "shop";
        info.replace = "store";
        // The rows are copied first, so the replace works over a fixed list while the model's own
        // rows change under it.
        const XIndex rows = model->rows;
        const QString message = testsupport::thrown([&]() { manager.replaceAll(rows, info); });

        QCOMPARE(message, throwAt ? QString("receiver failed") : QString());
        QVERIFY(flagSeen);
        QVERIFY(!manager.inBulkChange);
        // bulkChangeEnded is sent exactly once and the bulk flag is cleared, even when a
        // receiver's exception ends the replace early.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(changes, throwAt ? throwAt : 3);
        QCOMPARE(transactions(), shown);
        QCOMPARE(reset.count(), resets);
        QCOMPARE(inserted.count(), 0);
        // When the payee filter is on and no reset happens, the single row that left is announced
        // as one removal.
        QCOMPARE(removed.count(), payeeFilter && !resets ? 1 : 0);
        QCOMPARE(repainted.count(), repaints);
        verifyLikeFreshLedger();
        QCOMPARE(foodLedger.index(0, PytoCol).data().toString(),
                 throwAt == 1 ? QString("corner shop") : QString("corner store"));
    }

    // Asking twice for one sort, as the table does for each, gives the rows once; a change
    // in between is sorted in.
    void repeatedSortFollowsChanges()
    {
        LedgerBudget& b = *budget;
        const qint32 first = b.simple(b.checking, b.rent, QDate(2024, 5, 1), -300, "b");
        const qint32 second = b.simple(b.checking, b.rent, QDate(2024, 5, 2), -100, "c");
        open(0, b.checking);
        // Asked twice, the sort gives the same order as asked once: "b" at row 0.
        model->sort(PytoCol, Qt::AscendingOrder);
        model->sort(PytoCol, Qt::AscendingOrder);
        QCOMPARE(rowOf(first), 0);
        // Renaming the record to "d" leaves it at row 0 until the next sort moves it below "c".
        b.item(first)->setField(XDataField::Pyto, QString("d"));
        QCOMPARE(rowOf(first), 0);
        model->sort(PytoCol, Qt::AscendingOrder);
        QCOMPARE(rowOf(second), 0);
        QCOMPARE(rowOf(first), 1);
        // The second ask still tells the table, which keeps its selection through it.
        QSignalSpy after(model.get(), &XModel::afterSort);
        // Repeating a sort that changes nothing still sends afterSort once, with the rows
        // unchanged.
        model->sort(PytoCol, Qt::AscendingOrder);
        QCOMPARE(after.count(), 1);
        QCOMPARE(rowOf(second), 0);
        verifyLikeFreshLedger();
    }

    void accountDeletion()
    {
        LedgerBudget& b = *budget;
        b.simple(b.checking, b.rent, QDate(2024, 5, 1), -100);
        // Checking opens with the simple record and the transfer's side, while the Savings-only
        // record is not shown.
        b.transfer(b.checking, b.savings, -1, -1, QDate(2024, 5, 2), 100);
        b.simple(b.savings, b.rent, QDate(2024, 5, 3), -100);
        open(0, b.checking);
        QCOMPARE(transactions(), 2);
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(model.get(), &QAbstractItemModel::rowsRemoved);
        b.doc.accounts.deleteAccount(b.savings);
        // The transfer's side in Checking stays as a plain payment; the ledger follows with
        // one refresh, not one query per record.
        QCOMPARE(transactions(), 2);
        QCOMPARE(resets.count(), 1);
        // Deleting Savings leads to one reset and to no row-level insert or remove signals.
        QCOMPARE(inserts.count() + removes.count(), 0);
        verifyRows();
    }

    // The envelope chosen in an account ledger's filter is deleted: the choice follows the
    // records to the envelope that takes them, and later queries still work.
    void deletedChosenEnvelope()
    {
        LedgerBudget& b = *budget;
        b.simple(b.checking, b.produce, QDate(2024, 5, 1), -100);
        b.simple(b.checking, b.rent, QDate(2024, 5, 2), -100);
        open(0, b.checking);
        // The filter is narrowed to records whose envelope is Produce, which leaves one of the two
        // rows.
        config->filter.anyType = false;
        config->filter.envAct = true;
        config->filter.envActId = b.produce;
        model->refresh(true);
        QCOMPARE(transactions(), 1);
        // Deleting Produce hands its records to Rent. The filter id follows to Rent, so both
        // records now match.
        b.doc.envelopes.deleteEnvelope(b.produce, b.rent);
        QCOMPARE(config->filter.envActId, b.rent);
        QCOMPARE(transactions(), 2);
        // A record made later in Rent enters the filtered ledger, so the updated filter id is used
        // by later checks as well.
        b.simple(b.checking, b.rent, QDate(2024, 5, 3), -100);
        QCOMPARE(transactions(), 3);
        verifyRows();
    }

    // An envelope ledger whose envelope is deleted shows nothing more, and the commands
    // that follow do not fail in it.
    void deletedLedgerEnvelope()
    {
        LedgerBudget& b = *budget;
        b.simple(b.checking, b.produce, QDate(2024, 5, 1), -100);
        open(1, b.groceries);
        QCOMPARE(transactions(), 1);
        // Once Groceries is deleted its ledger empties, and later records or envelopes in Produce
        // do not bring rows back.
        b.doc.envelopes.deleteEnvelope(b.groceries, b.rent);
        QCOMPARE(transactions(), 0);
        b.simple(b.checking, b.produce, QDate(2024, 5, 3), -100);
        b.addEnvelope("Fresh", b.produce);
        QCOMPARE(transactions(), 0);
    }

    // A multiple that becomes a plain transaction cannot be tested as it was (its lines are
    // gone); the ledger queries again instead.
    void typeChangeUnderEnvelopeChoice()
    {
        LedgerBudget& b = *budget;
        // A multiple with one line in Groceries, shown under a filter that chooses Groceries.
        const qint32 xid =
            b.accountMultiple(b.checking, QDate(2024, 5, 1), {{ActMultKid, b.groceries, -100}});
        open(0, b.checking);
        config->filter.anyType = false;
        config->filter.envAct = true;
        config->filter.envActId = b.groceries;
        model->refresh(true);
        QCOMPARE(transactions(), 1);
        // Turning it into a Simple record in Produce drops its lines. The row stays and shows the
        // type S.
        XTemplate t(*b.item(xid));
        t.type = Simple;
        t.envelope = b.produce;
        t.actKidList.clear();
        b.doc.manager.updateFromTemplate(t);
        QCOMPARE(transactions(), 1);
        QCOMPARE(cell(xid, TypeCol).toString(), QString("S"));
        verifyRows();
    }

    void newTemplate_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("groupFirst");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("envelope");
        // The expected defaults for a new row: Savings' ledger gets the root envelope, and
        // Groceries' ledger gets Groceries with the first account.
        QTest::newRow("account ledger") << 0 << false << "Savings"
                                        << "Envelopes";
        QTest::newRow("envelope ledger") << 1 << false << "Checking"
                                         << "Groceries";
        QTest::newRow("envelope ledger, group first") << 1 << true << "Card"
                                                      << "Groceries";
    }

    void newTemplate()
    {
        QFETCH(int, side);
        QFETCH(bool, groupFirst);
        QFETCH(QString, account);
        QFETCH(QString, envelope);
        LedgerBudget& b = *budget;
        // Moving the Banks group to the front changes which account comes first, and the envelope
        // ledger's default becomes Card.
        if (groupFirst)
            b.doc.accounts.moveAccount(b.banks, 0, 0);
        open(side, side == 0 ? b.savings : b.groceries);
        // newTemplate is filled as the ledger opens: a Simple record dated today.
        const XTemplate& t = model->newTemplate;
        QCOMPARE(t.type, qint32(Simple));
        QCOMPARE(b.doc.accounts.accountById(t.account)->name, account);
        QCOMPARE(b.doc.envelopes.envelopeById(t.envelope)->name, envelope);
        QCOMPARE(t.date, LedgerBudget::today());
    }

    void newTemplateWithoutAccounts()
    {
        // With a bare shell the envelope ledger has no account to offer, so the template's account
        // is -1 and its envelope id 0.
        testsupport::TestShell bare;
        XViewConfig envelopeConfig(LedgerSide::Envelope, 0, XViewFilterMode::ViewAll);
        XModel envelopeLedger(&envelopeConfig, nullptr);
        QCOMPARE(envelopeLedger.newTemplate.account, -1);
        QCOMPARE(envelopeLedger.newTemplate.envelope, 0);
        // Points gMainWindow back at the fixture's shell before bare is destroyed when the scope
        // ends.
        gMainWindow = &budget->shell;
    }

    void refreshWithoutReset()
    {
        LedgerBudget& b = *budget;
        open(0, b.checking);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        // refresh(false) on an empty ledger sends no dataChanged.
        model->refresh(false);
        QCOMPARE(changed.count(), 0);
        b.simple(b.checking, b.rent, QDate(2024, 5, 1), -100);
        b.simple(b.checking, b.rent, QDate(2024, 5, 2), -100);
        b.simple(b.checking, b.rent, QDate(2024, 5, 3), -100);
        changed.clear();
        model->refresh(false);
        // With three records it sends one dataChanged spanning rows 0 to 2 and columns 0 to 12,
        // instead of a reset.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), model->index(0, 0));
        QCOMPARE(changed.first().at(1).toModelIndex(), model->index(2, 12));
    }
};

QTEST_MAIN(TestXModel)
#include "tst_xmodel.moc"
