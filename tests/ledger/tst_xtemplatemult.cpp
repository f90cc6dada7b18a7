/*
 * Exercises the multiple-line template table through Qt Test: the model that shows a list of
 * XTemplate lines as a type column, a description, an envelope or account name, and two money
 * columns; the view that lays those columns out by stored weights; and the delegate that edits
 * them in place. Each test gets a fresh shell and budget from init, fills the member list lines,
 * which the model reads and writes through its address, and then drives either the model directly
 * or a view shown in its own window. A refusal from a direct setData call is kept on the model for
 * the caller, while an unknown name typed into a view's editor raises a message box, which
 * MessageBoxLog records. TotalLog catches the totals the model announces, in hundredths. cleanup
 * tears down the window, the model and the shell, in that order.
 */
#include "ledger/xtemplatemultdelegate.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"

#include "foundation/ovformula.h"
#include "foundation/ovlineedit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDataStream>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include <memory>

#include "tests/ledger/celledit.h"
#include "ledger/xcelldelegate.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/templatelines.h"
#include "tests/support/testshell.h"
#include "tests/support/keptrefusal.h"
#include "tests/support/messageboxlog.h"

using testsupport::BudgetFixture;
using testsupport::lineOf;

// Lets QTest::addColumn and QFETCH carry QList<qint64> columns, the lists of amounts in hundredths
// used by the totals and addLines rows.
Q_DECLARE_METATYPE(QList<qint64>)

namespace {

// Collects each line's description in list order, so the effect of a sort can be compared as one
// string list.
QStringList pytos(const QList<XTemplate>& lines)
{
    QStringList texts;
    for (const XTemplate& t : lines)
        texts << t.pyto;
    return texts;
}

// Reads the horizontal DisplayRole header of every column, left to right; the headers slot calls
// it as ::headers, because the slot's own name would otherwise hide it.
QStringList headers(const QAbstractItemModel& model)
{
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c)
        texts << model.headerData(c, Qt::Horizontal).toString();
    return texts;
}

// Every total the model announced, in hundredths, with the view type it came with.
struct TotalLog
{
    // The connection is made at construction, so only totals announced after the log exists are
    // recorded; the two lists grow in step, one entry per announcement.
    explicit TotalLog(XTemplateMultModel& model)
    {
        QObject::connect(&model, &XTemplateMultModel::updateMultTotal,
                         [this](XTemplateType viewType, OvMoney amount) {
                             types << int(viewType);
                             // raw() is the amount in hundredths, so a total of 100.00 is logged
                             // as 10000.
                             totals << amount.raw();
                         });
    }
    QList<int> types;
    QList<qint64> totals;
};

// The cell editors on show; a closed editor is hidden at once and deleted later.
int openEditors(const QAbstractItemView* view)
{
    int open = 0;
    // The search covers the viewport recursively and so finds every line edit the delegate made
    // there; the visibility test is what lets a closed but not yet deleted editor count as zero.
    for (const QLineEdit* editor : view->viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible())
            ++open;
    }
    return open;
}

// Application-scope setting read by the model's header; headers checks that it renames the account
// view's name column to Env/Act and leaves the envelope view's headers alone.
const QString enableActXfer = QStringLiteral("AccountSettings.enableMultActXfer");

// Every line, byte for byte as the lines are stored.
QByteArray linesBytes(const QList<XTemplate>& lines)
{
    QByteArray bytes;
    // The stream writes into bytes as the loop runs, so two calls over unchanged lines give equal
    // arrays, and a change to any stored field of any line gives a difference.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const XTemplate& t : lines)
        out << t;
    return bytes;
}

} // namespace

// Qt Test runs every slot on one instance, so the members persist between test functions; init and
// cleanup, not the constructor, give each test its own shell, ids, lines, model and window.
class TestXTemplateMult : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Model tests: they call the model directly and show no window.
    void headers_data();
    void headers();
    void shownValues();
    void totals_data();
    void totals();
    void moneyEntries_data();
    void moneyEntries();
    void names_data();
    void names();
    void description();
    void sortKeys_data();
    void sortKeys();
    void storedSortOnRefresh_data();
    void storedSortOnRefresh();

    // View tests: each shows a window, so key and mouse events need that window to be active.
    void viewSetUp_data();
    void viewSetUp();
    void addLines_data();
    void addLines();
    void addTransferLine();
    void deleteLines_data();
    void deleteLines();
    void columnWidths_data();
    void columnWidths();
    void editorsStartAndTab();
    void nameEditors_data();
    void nameEditors();
    void unchangedEditWritesNothing_data();
    void unchangedEditWritesNothing();
    void typedEditIsStored_data();
    void typedEditIsStored();
    void unknownNameKeepsTheText_data();
    void unknownNameKeepsTheText();

private:
    // The budget that the fixtures add accounts and envelopes to and whose settings the tests set;
    // it lives only as long as the current shell.
    VelmoraData& document() { return shell->document; }
    // The view shown in a window of its own, with the keyboard focus elsewhere.
    XTemplateMultView* showView(int viewType);
    // The lines the in-place edit cases start from, each known by its description, in a
    // view shown over them; rowOf finds a line's row by that description.
    XTemplateMultView* showEditCases(int viewType);
    int rowOf(const QString& name) const;

    std::unique_ptr<testsupport::TestShell> shell;
    // The model is given this list's address, so a test can change lines in place and the model
    // sees it at once, and the model's edits land here.
    QList<XTemplate> lines;
    // Made by each test only once lines is filled; shownValues changes lines[0].type after
    // construction and the shown cells follow, so the model reads the live list.
    std::unique_ptr<XTemplateMultModel> model;
    // Top-level window that owns the view made by showView; resetting it destroys the view with
    // it.
    std::unique_ptr<QWidget> window;
    // Ids the fixture returns for the accounts and envelopes init adds; zero until init runs.
    qint32 banks = 0, savings = 0, checking = 0;
    qint32 food = 0, rent = 0;
};

void TestXTemplateMult::init()
{
    // A new shell per test gives a new document, so accounts and envelopes added by an earlier
    // test never reach a later test's name lists.
    shell = std::make_unique<testsupport::TestShell>();
    // Application settings outlive a shell; each test starts from the defaults.
    document().settings.appSettings.clear();
    // Tree order: Accounts, Banks, Savings, Checking; the first plain account is Savings.
    banks = BudgetFixture::addAccount(document(), QStringLiteral("Banks"), Group);
    // Savings is placed under the Banks group, which makes it the first account in tree order that
    // is not a group, as addTransferLine relies on.
    savings = BudgetFixture::addAccount(document(), QStringLiteral("Savings"), Savings, banks);
    checking = BudgetFixture::addAccount(document(), QStringLiteral("Checking"));
    food = BudgetFixture::addEnvelope(document(), QStringLiteral("Food"));
    rent = BudgetFixture::addEnvelope(document(), QStringLiteral("Rent"));
    // The list member survives from the previous test function, so it is emptied here.
    lines.clear();
}

void TestXTemplateMult::cleanup()
{
    // The view was handed the raw model pointer, so the window that owns the view goes first; then
    // the model, which holds the address of lines; the shell and its document go last.
    window.reset();
    model.reset();
    shell.reset();
}

XTemplateMultView* TestXTemplateMult::showView(int viewType)
{
    // A fresh window on each call; assigning it destroys any window, and its view, left from an
    // earlier call in the same test.
    window = std::make_unique<QWidget>();
    window->resize(640, 300);
    // Parented to the window, so the window owns and deletes it.
    auto* view = new XTemplateMultView(model.get(), viewType, window.get());
    view->setGeometry(0, 0, 600, 300);
    window->show();
    window->activateWindow();
    // Keyboard and mouse tests need an active window; a failure here only warns, so the later
    // checks are the ones that fail.
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("window not active");
    return view;
}

// ---------------------------------------------------------------------------------------
// Model

void TestXTemplateMult::headers_data()
{
    // Rows pair a view type with the transfer setting: 3 gives the account view's Payment and
    // Deposit headers, 4 the envelope view's Out and In, and only the account view renames its
    // name column when transfers are on.
    QTest::addColumn<int>("viewType");
    QTest::addColumn<bool>("actXfer");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("account multiple")
        << 3 << false << QStringList{"T", "Description", "Envelope", "Payment", "Deposit"};
    QTest::newRow("account multiple, transfers on")
        << 3 << true << QStringList{"T", "Description", "Env/Act", "Payment", "Deposit"};
    QTest::newRow("envelope multiple")
        << 4 << false << QStringList{"T", "Description", "Envelope", "Out", "In"};
    QTest::newRow("envelope multiple, transfers on")
        << 4 << true << QStringList{"T", "Description", "Envelope", "Out", "In"};
}

void TestXTemplateMult::headers()
{
    QFETCH(int, viewType);
    QFETCH(bool, actXfer);
    QFETCH(QStringList, expected);

    model = std::make_unique<XTemplateMultModel>(viewType, &lines);
    // Set after the model exists: the header reads it on every request.
    document().settings.setValue(SettingsScope::Application, enableActXfer, actXfer);
    QCOMPARE(::headers(*model), expected);
    // The vertical header carries no text for any row.
    QVERIFY(!model->headerData(1, Qt::Vertical).isValid());

    // Clicking a new column sorts it first in the order last used.
    QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::InitialSortOrderRole).toInt(),
             int(Qt::DescendingOrder));
    model->sort(1, Qt::AscendingOrder);
    // Asked with the vertical orientation and section 3, the role still follows the last sort, so
    // neither the orientation nor the section changes its answer.
    QCOMPARE(model->headerData(3, Qt::Vertical, Qt::InitialSortOrderRole).toInt(), int(Qt::AscendingOrder));
}

void TestXTemplateMult::shownValues()
{
    // Four lines: an envelope payment, an account-transfer deposit, a line with envelope id -1,
    // and an envelope-transfer line on id 0 with a payment of one hundredth; amounts are
    // hundredths, so -123456 shows as 1,234.56 in the payment column.
    lines << lineOf(ActMultKid, food, -123456, "Groceries")
          << lineOf(ActMultKidXfer, checking, 2500, "To checking") << lineOf(ActMultKid, -1, 0, "Nowhere")
          << lineOf(EnvMultKidXfer, 0, -1, "From root");
    model = std::make_unique<XTemplateMultModel>(ActMult, &lines);
    // Twenty-five blank rows follow the lines, so four lines give 29 rows.
    QCOMPARE(model->rowCount(), 4 + 25);
    QCOMPARE(model->columnCount(), 5);

    // A negative amount shows as a payment and a positive one as a deposit; id -1 shows None and
    // id 0 the root Envelopes; both kinds of transfer line show T in the type column, envelope
    // lines E.
    const QList<QStringList> expected{{"E", "Groceries", "Food", "1,234.56", "0.00"},
                                      {"T", "To checking", "Checking", "0.00", "25.00"},
                                      {"E", "Nowhere", "None", "0.00", "0.00"},
                                      {"T", "From root", "Envelopes", "0.01", "0.00"}};
    // The money column that does not hold the line's amount edits as empty.
    const QList<QStringList> edited{{"E", "Groceries", "Food", "1,234.56", ""},
                                    {"T", "To checking", "Checking", "", "25.00"},
                                    {"E", "Nowhere", "None", "0.00", "0.00"},
                                    {"T", "From root", "Envelopes", "0.01", ""}};
    for (int r = 0; r < expected.size(); ++r) {
        for (int c = 0; c < 5; ++c) {
            const QModelIndex cell = model->index(r, c);
            QCOMPARE(cell.data(Qt::DisplayRole).toString(), expected[r][c]);
            QCOMPARE(cell.data(Qt::EditRole).toString(), edited[r][c]);
            QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        }
        // The type column can be selected but not edited; columns 1 to 4 take edits.
        QCOMPARE(model->flags(model->index(r, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        for (int c = 1; c < 5; ++c)
            QCOMPARE(model->flags(model->index(r, c)),
                     Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    }
    // The type is centred, names are left-aligned and amounts right-aligned, each vertically
    // centred.
    QCOMPARE(model->index(0, 0).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignHCenter | Qt::AlignVCenter));
    QCOMPARE(model->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(model->index(0, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

    // A line of no line type shows its amount only.
    lines[0].type = Simple;
    QVERIFY(!model->index(0, 0).data().isValid());
    QVERIFY(!model->index(0, 1).data().isValid());
    QVERIFY(!model->index(0, 2).data().isValid());
    QCOMPARE(model->index(0, 3).data().toString(), QString("1,234.56"));

    // Blank rows carry nothing and take nothing.
    const QModelIndex blank = model->index(4, 1);
    QVERIFY(!blank.data().isValid());
    QVERIFY(!blank.data(Qt::TextAlignmentRole).isValid());
    QCOMPARE(model->flags(blank), Qt::NoItemFlags);
    QVERIFY(!model->setData(blank, "x"));
    // A parent index does not change the count: asking with a cell of row 0 still gives the 29
    // rows of the flat table.
    QCOMPARE(model->rowCount(model->index(0, 0)), 29);
}

void TestXTemplateMult::totals_data()
{
    QTest::addColumn<int>("viewType");
    QTest::addColumn<QList<qint64>>("amounts");
    QTest::addColumn<qint64>("total");

    // Each row expects the sum of its amounts: -1000 + 250 - 5 = -755 and 700 + 300 = 1000; an
    // empty list sums to 0 and is still announced.
    QTest::newRow("no lines") << 3 << QList<qint64>{} << qint64(0);
    QTest::newRow("payments and deposits") << 3 << QList<qint64>{-1000, 250, -5} << qint64(-755);
    QTest::newRow("envelope lines") << 4 << QList<qint64>{700, 300} << qint64(1000);
}

void TestXTemplateMult::totals()
{
    QFETCH(int, viewType);
    QFETCH(QList<qint64>, amounts);
    QFETCH(qint64, total);

    for (qint64 amount : amounts) {
        // Account-transfer lines count with their own sign like the others.
        const qint32 type = viewType == EnvMult ? EnvMultKidXfer : (amount > 0 ? ActMultKidXfer : ActMultKid);
        // Transfer lines point at Checking and the others at Food; only the amounts enter the
        // total.
        lines << lineOf(type, type == ActMultKidXfer ? checking : food, amount, "x");
    }
    model = std::make_unique<XTemplateMultModel>(viewType, &lines);
    TotalLog log(*model);

    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);
    // With both flags true the refresh resets the model once and emits no dataChanged; with both
    // false it does not reset but emits one dataChanged, and each call announces the total.
    model->refresh(true, true);
    QCOMPARE(resets.size(), 1);
    model->refresh(false, false);
    QCOMPARE(resets.size(), 1);
    // With no lines there is no range to mark, so no dataChanged is sent at all.
    QCOMPARE(changes.size(), amounts.isEmpty() ? 0 : 1);
    if (!amounts.isEmpty()) {
        // The changed range runs from the first cell to the last line's deposit column and leaves
        // the blank rows out; three lines give (0,0) to (2,4).
        QCOMPARE(changes.at(0).at(0).toModelIndex(), model->index(0, 0));
        QCOMPARE(changes.at(0).at(1).toModelIndex(), model->index(int(amounts.size()) - 1, 4));
    }
    // Both refreshes announce the same total, each with the model's view type.
    QCOMPARE(log.totals, (QList<qint64>{total, total}));
    QCOMPARE(log.types, (QList<int>{viewType, viewType}));

    // Sorting moves lines but announces no total.
    model->sort(4, Qt::AscendingOrder);
    QCOMPARE(log.totals.size(), 2);
}

void TestXTemplateMult::moneyEntries_data()
{
    // Column 3 is the payment side and stores the typed amount negated, column 4 the deposit side
    // and stores it as typed; e.g. 12.5*2 in the payment column stores -2500. A false result means
    // nothing was stored, either because the amount did not change or because it was refused.
    QTest::addColumn<qint64>("before");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("after");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("box"); // the refusal's message, when refused

    QTest::newRow("formula into payment") << qint64(0) << 3 << "12.5*2" << qint64(-2500) << true << QString();
    QTest::newRow("negative payment is a deposit")
        << qint64(0) << 3 << "-5" << qint64(500) << true << QString();
    QTest::newRow("deposit with separators")
        << qint64(0) << 4 << "1,234.56" << qint64(123456) << true << QString();
    QTest::newRow("deposit with = and $") << qint64(0) << 4 << "=$10/4" << qint64(250) << true << QString();
    // 0.01/2 is half a hundredth; it rounds up to one hundredth, which the payment side stores as
    // -1.
    QTest::newRow("half a cent rounds away from zero")
        << qint64(0) << 3 << "=0.01/2" << qint64(-1) << true << QString();
    // A zero typed on either side stores 0, so the line then shows 0.00 in both money cells.
    QTest::newRow("zero deposit on a payment line")
        << qint64(-2500) << 4 << "0" << qint64(0) << true << QString();
    QTest::newRow("payment cell of a deposit line committed as shown")
        << qint64(500) << 3 << "0.00" << qint64(0) << true << QString();
    // The comma inside max(10,20) separates arguments and is not read as a thousands separator, so
    // 20.00 is taken as the payment.
    QTest::newRow("comma between arguments")
        << qint64(0) << 3 << "=max(10,20)" << qint64(-2000) << true << QString();
    // 25 in the payment column of a -2500 line is the same amount, so setData returns false and no
    // total is announced.
    QTest::newRow("same amount again") << qint64(-2500) << 3 << "25" << qint64(-2500) << false << QString();
    QTest::newRow("same deposit again")
        << qint64(123456) << 4 << "1234.56" << qint64(123456) << false << QString();
    // The largest storable amount, negated because it goes in as a payment.
    QTest::newRow("payment at the bound")
        << qint64(100) << 3 << "9,999,999,999,999.99" << -maxStorableHundredths << true << QString();
    // Beyond the bound the line keeps its amount, and the user is told why.
    const QString bound = amountBeyondBoundMessage();
    QTest::newRow("one hundredth past the bound")
        << qint64(100) << 4 << "10,000,000,000,000.00" << qint64(100) << false << bound;
    QTest::newRow("payment past the bound") << qint64(100) << 3 << "=1e14" << qint64(100) << false << bound;
    // 1e30 is beyond what a qint64 of hundredths holds; it gets the same bound message and the
    // amount stays 100.
    QTest::newRow("beyond the 64-bit range") << qint64(100) << 4 << "1e30" << qint64(100) << false << bound;
    // So is text that reads as no amount.
    QTest::newRow("infinity") << qint64(100) << 3 << "1/0" << qint64(100) << false
                              << notAnAmountMessage("1/0");
    QTest::newRow("text that does not evaluate")
        << qint64(-2500) << 3 << "abc" << qint64(-2500) << false << notAnAmountMessage("abc");
    QTest::newRow("not a number") << qint64(-2500) << 4 << "=sqrt(-1)" << qint64(-2500) << false
                                  << notAnAmountMessage("=sqrt(-1)");
    // 12,50 puts a comma where a thousands separator does not fit, so it gets its own refusal
    // instead of being read as 12.50.
    QTest::newRow("decimal comma") << qint64(-2500) << 3 << "12,50" << qint64(-2500) << false
                                   << misplacedCommaMessage("12,50");
}

void TestXTemplateMult::moneyEntries()
{
    QFETCH(qint64, before);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(qint64, after);
    QFETCH(bool, result);
    QFETCH(QString, box);

    lines << lineOf(ActMultKid, food, 1000, "other") << lineOf(ActMultKid, food, before, "edited");
    model = std::make_unique<XTemplateMultModel>(ActMult, &lines);
    TotalLog log(*model);

    // Only the edit role writes: the same text sent with DisplayRole is refused and the amount is
    // left alone.
    QVERIFY(!model->setData(model->index(1, column), text, Qt::DisplayRole));
    QCOMPARE(lines[1].amount, before);
    // A direct setData call shows no message box; a refusal is kept on the model instead, prefixed
    // with Transaction Error.
    const testsupport::MessageBoxLog boxes;
    QCOMPARE(model->setData(model->index(1, column), text), result);
    QCOMPARE(boxes.boxes(), QStringList());
    QCOMPARE(testsupport::keptRefusal(*model),
             box.isEmpty() ? QStringList() : QStringList{"Transaction Error: " + box});
    QCOMPARE(lines[1].amount, after);
    // A stored change announces the total once; an unchanged or refused amount announces nothing.
    QCOMPARE(log.totals, result ? QList<qint64>{1000 + after} : QList<qint64>{});
    // A zero amount is on neither side, so both money cells show 0.00, as the zero line in
    // shownValues does.
    if (after == 0) {
        QCOMPARE(model->index(1, 3).data().toString(), QString("0.00"));
        QCOMPARE(model->index(1, 4).data().toString(), QString("0.00"));
    }
}

void TestXTemplateMult::names_data()
{
    QTest::addColumn<int>("viewType");
    QTest::addColumn<int>("lineType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");

    // Matching is exact after trimming: " Rent " is taken but "rent" is not. Envelope lines accept
    // any envelope, the root included; transfer lines accept only accounts that are not groups; a
    // refused name leaves Food or Checking shown.
    QTest::newRow("envelope") << 3 << int(ActMultKid) << "Rent" << true << "Rent";
    QTest::newRow("root envelope") << 3 << int(ActMultKid) << "Envelopes" << true << "Envelopes";
    QTest::newRow("envelope with spaces around") << 3 << int(ActMultKid) << " Rent " << true << "Rent";
    QTest::newRow("unknown envelope") << 3 << int(ActMultKid) << "Fun" << false << "Food";
    QTest::newRow("envelope in other case") << 3 << int(ActMultKid) << "rent" << false << "Food";
    QTest::newRow("account name on an envelope line")
        << 3 << int(ActMultKid) << "Checking" << false << "Food";
    QTest::newRow("envelope-transfer line") << 4 << int(EnvMultKidXfer) << "Rent" << true << "Rent";
    QTest::newRow("account") << 3 << int(ActMultKidXfer) << "Checking" << true << "Checking";
    QTest::newRow("account in a group") << 3 << int(ActMultKidXfer) << "Savings" << true << "Savings";
    QTest::newRow("group") << 3 << int(ActMultKidXfer) << "Banks" << false << "Checking";
    QTest::newRow("root group") << 3 << int(ActMultKidXfer) << "Accounts" << false << "Checking";
    QTest::newRow("envelope name on a transfer line")
        << 3 << int(ActMultKidXfer) << "Rent" << false << "Checking";
}

void TestXTemplateMult::names()
{
    QFETCH(int, viewType);
    QFETCH(int, lineType);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);

    // Transfer lines start on Checking and the others on Food, the names a refused entry leaves in
    // place.
    lines << lineOf(lineType, lineType == ActMultKidXfer ? checking : food, -100, "x");
    model = std::make_unique<XTemplateMultModel>(viewType, &lines);
    TotalLog log(*model);
    // Both ids are read before the edit, so the check at the end shows the field the edit must not
    // touch kept its value.
    const qint32 envelopeBefore = lines[0].envelope;
    const qint32 accountBefore = lines[0].account;

    {
        // A refused name says why, in the words of every place that takes a name, kept for
        // the view that asked.
        const testsupport::MessageBoxLog boxes;
        QCOMPARE(model->setData(model->index(0, 2), text), accepted);
        // The refusal quotes the trimmed text; e.g. refusing Fun on an envelope line keeps
        // "Transaction Error: \"Fun\" is not an envelope..." on the model.
        const QString refusal =
            lineType == ActMultKidXfer
                ? QStringLiteral("\"%1\" is not an account that can hold transactions. Pick one from the "
                                 "list, or press Escape to keep the account it has.")
                : QStringLiteral("\"%1\" is not an envelope. Pick one from the list, or press Escape to keep "
                                 "the envelope it has.");
        QCOMPARE(boxes.boxes(), QStringList());
        QCOMPARE(testsupport::keptRefusal(*model),
                 accepted ? QStringList() : QStringList{"Transaction Error: " + refusal.arg(text.trimmed())});
    }
    QCOMPARE(model->index(0, 2).data().toString(), shown);
    // An accepted name announces the total once; a refused one announces nothing.
    QCOMPARE(log.totals.size(), accepted ? 1 : 0);
    // A transfer line names an account only; the other lines an envelope only.
    if (lineType == ActMultKidXfer)
        QCOMPARE(lines[0].envelope, envelopeBefore);
    else
        QCOMPARE(lines[0].account, accountBefore);
}

void TestXTemplateMult::description()
{
    lines << lineOf(ActMultKid, food, -100, "old");
    lines[0].memo = "old memo";
    model = std::make_unique<XTemplateMultModel>(ActMult, &lines);
    TotalLog log(*model);

    // One description edit writes both the description and the memo.
    QVERIFY(model->setData(model->index(0, 1), "Lunch"));
    QCOMPARE(lines[0].pyto, QString("Lunch"));
    QCOMPARE(lines[0].memo, QString("Lunch"));
    // Writing the same description again still returns true and announces the total again, unlike
    // an unchanged amount, which returns false.
    QVERIFY(model->setData(model->index(0, 1), "Lunch"));
    QCOMPARE(log.totals, (QList<qint64>{-100, -100}));
    // The type column is not edited.
    QVERIFY(!model->setData(model->index(0, 0), "T"));
    QCOMPARE(lines[0].type, qint32(ActMultKid));
}

void TestXTemplateMult::sortKeys_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("storedField");

    // A: Food, payment 10; B: Rent, payment 500; C: transfer, deposit 20; D: Food, deposit 3.
    QTest::newRow("type leaves the order") << 0 << 0 << QStringList{"b A", "a B", "C", "d D"} << 0;
    // Code-unit order puts the capital C before the lowercase a, b and d.
    QTest::newRow("description ascending, by code units")
        << 1 << 0 << QStringList{"C", "a B", "b A", "d D"} << 3;
    QTest::newRow("description descending") << 1 << 1 << QStringList{"d D", "b A", "a B", "C"} << 3;
    // The transfer line C comes before the envelope lines, and among those Food comes before Rent.
    QTest::newRow("names ascending, transfers first") << 2 << 0 << QStringList{"C", "d D", "b A", "a B"} << 5;
    QTest::newRow("names descending") << 2 << 1 << QStringList{"a B", "b A", "d D", "C"} << 5;
    // The payment key is the negated amount, so C's deposit of 20.00 counts as the smallest
    // payment and comes first, and a B's payment of 500.00 comes last.
    QTest::newRow("payment ascending, smallest payment first")
        << 3 << 0 << QStringList{"C", "d D", "b A", "a B"} << 6;
    QTest::newRow("payment descending") << 3 << 1 << QStringList{"a B", "b A", "d D", "C"} << 6;
    // The deposit key is the signed amount, so a B's 500.00 payment sorts lowest and C's 20.00
    // deposit highest.
    QTest::newRow("deposit ascending") << 4 << 0 << QStringList{"a B", "b A", "d D", "C"} << 7;
    QTest::newRow("deposit descending") << 4 << 1 << QStringList{"C", "d D", "b A", "a B"} << 7;
}

void TestXTemplateMult::sortKeys()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    QFETCH(int, storedField);

    lines << lineOf(ActMultKid, food, -1000, "b A") << lineOf(ActMultKid, rent, -50000, "a B")
          << lineOf(ActMultKidXfer, checking, 2000, "C") << lineOf(ActMultKid, food, 300, "d D");
    model = std::make_unique<XTemplateMultModel>(ActMult, &lines);
    // The sort rewrites lines in place and resets the model exactly once.
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);

    model->sort(column, Qt::SortOrder(order));
    QCOMPARE(pytos(lines), expected);
    QCOMPARE(resets.size(), 1);
    // inSort is cleared again by the time sort returns.
    QVERIFY(!model->inSort);
    QCOMPARE(model->sortField, storedField);
    const VelmoraSettings& settings = document().settings;
    // The field and order are stored under the account model's key prefix only; the envelope
    // model's key stays unset.
    QCOMPARE(settings.value(0, "XTemplateMultModelAct.sortField").toInt(), storedField);
    QCOMPARE(settings.value(0, "XTemplateMultModelAct.sortOrder").toInt(), order);
    QVERIFY(!settings.value(0, "XTemplateMultModelEnv.sortField").isValid());
}

void TestXTemplateMult::storedSortOnRefresh_data()
{
    QTest::addColumn<int>("viewType");
    QTest::addColumn<QVariant>("field");
    QTest::addColumn<QVariant>("order");
    QTest::addColumn<QStringList>("expected");

    // Amounts are C -10.00, A -500.00, D 20.00 and B 3.00. With nothing stored the deposit column
    // sorts descending, giving D, B, C, A; field 3 ascending sorts by description.
    QTest::newRow("default: deposit, descending")
        << 3 << QVariant() << QVariant() << QStringList{"D", "B", "C", "A"};
    QTest::newRow("stored: description, ascending")
        << 3 << QVariant(3) << QVariant(0) << QStringList{"A", "B", "C", "D"};
    // An order value of 5 is read as ascending, so field 7 gives the deposit order A, C, B, D.
    QTest::newRow("stored order out of range: ascending")
        << 3 << QVariant(7) << QVariant(5) << QStringList{"A", "C", "B", "D"};
    // The envelope model's keys hold field 7 ascending while the account keys hold field 3, and
    // the envelope model follows its own keys.
    QTest::newRow("stored for the other view type")
        << 4 << QVariant(7) << QVariant(0) << QStringList{"A", "C", "B", "D"};
}

void TestXTemplateMult::storedSortOnRefresh()
{
    QFETCH(int, viewType);
    QFETCH(QVariant, field);
    QFETCH(QVariant, order);
    QFETCH(QStringList, expected);

    // In these rows 3 is the account view type; every other type uses the Env prefix.
    const QString prefix = viewType == 3 ? "XTemplateMultModelAct." : "XTemplateMultModelEnv.";
    if (field.isValid()) {
        document().settings.setValue(0, prefix + "sortField", field);
        document().settings.setValue(0, prefix + "sortOrder", order);
        // The other view type keeps its own order.
        document().settings.setValue(
            0, QString(viewType == 3 ? "XTemplateMultModelEnv." : "XTemplateMultModelAct.") + "sortField", 3);
    }
    const qint32 type = viewType == 3 ? ActMultKid : EnvMultKidXfer;
    lines << lineOf(type, food, -1000, "C") << lineOf(type, rent, -50000, "A")
          << lineOf(type, food, 2000, "D") << lineOf(type, food, 300, "B");
    model = std::make_unique<XTemplateMultModel>(viewType, &lines);

    model->refresh(true, false);
    // Neither a reset alone nor the second flag alone reorders the lines; of the three calls only
    // the one with both flags true applies the stored sort.
    QCOMPARE(pytos(lines), (QStringList{"C", "A", "D", "B"}));
    model->refresh(false, true);
    QCOMPARE(pytos(lines), (QStringList{"C", "A", "D", "B"}));
    model->refresh(true, true);
    QCOMPARE(pytos(lines), expected);
}

// ---------------------------------------------------------------------------------------
// View

void TestXTemplateMult::viewSetUp_data()
{
    QTest::addColumn<int>("viewType");
    QTest::addColumn<QVariant>("storedField");
    QTest::addColumn<int>("indicator");
    QTest::addColumn<QColor>("alternate");

    // The sort indicator sits on the column of the stored field: column 4 for the default deposit
    // sort, column 2 for field 5, and -1 for field 1, which no column sorts by. The alternate row
    // colour depends only on the view type.
    QTest::newRow("account lines, default sort") << 3 << QVariant() << 4 << QColor(255, 255, 164);
    QTest::newRow("envelope lines, sorted by names") << 4 << QVariant(5) << 2 << QColor(128, 255, 128);
    QTest::newRow("sorted by a key no column has") << 3 << QVariant(1) << -1 << QColor(255, 255, 164);
}

void TestXTemplateMult::viewSetUp()
{
    QFETCH(int, viewType);
    QFETCH(QVariant, storedField);
    QFETCH(int, indicator);
    QFETCH(QColor, alternate);

    if (storedField.isValid())
        document().settings.setValue(
            0, QString(viewType == 3 ? "XTemplateMultModelAct." : "XTemplateMultModelEnv.") + "sortField",
            storedField);
    const qint32 type = viewType == 3 ? ActMultKid : EnvMultKidXfer;
    lines << lineOf(type, food, -1000, "A") << lineOf(type, rent, 2000, "B");
    model = std::make_unique<XTemplateMultModel>(viewType, &lines);
    XTemplateMultView* view = showView(viewType);

    // Showing the stored sort does not run it: the owner's refresh does.
    QCOMPARE(pytos(lines), (QStringList{"A", "B"}));
    QHeaderView* header = view->horizontalHeader();
    // The indicator order is descending in every row, including those that store a field but no
    // order.
    QCOMPARE(header->sortIndicatorSection(), indicator);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QVERIFY(view->isSortingEnabled());
    // The type column is hidden, which is why the column weights in columnWidths leave it out of
    // the shares.
    QVERIFY(view->isColumnHidden(0));
    QVERIFY(!view->verticalHeader()->isVisible());
    QVERIFY(!header->stretchLastSection());
    QCOMPARE(view->palette().color(QPalette::Active, QPalette::AlternateBase), alternate);
    QCOMPARE(view->palette().color(QPalette::Inactive, QPalette::Base), QColor(Qt::white));
    QVERIFY(view->alternatingRowColors());
    QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectItems);
    // Editing starts on a double-click or any key, not on a single click, as editorsStartAndTab
    // also checks.
    QCOMPARE(view->editTriggers(), QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(dynamic_cast<XTemplateMultDelegate*>(view->itemDelegate()));
    // On show the current cell is row 0's description, not the hidden type column.
    QCOMPARE(view->currentIndex(), model->index(0, 1));

    // A click on a header sorts by it; a refresh that resets shows row 0 again.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QCOMPARE(model->sortField, int(TemplatePyto));
    // The current cell is moved away first, so the next check shows the resetting refresh put it
    // back on row 0, column 1.
    view->setCurrentIndex(model->index(1, 3));
    model->refresh(true, false);
    QCOMPARE(view->currentIndex(), model->index(0, 1));

    // With no lines nothing can be current.
    lines.clear();
    model->refresh(true, false);
    QVERIFY(!view->currentIndex().isValid());
}

void TestXTemplateMult::addLines_data()
{
    QTest::addColumn<int>("viewType");
    QTest::addColumn<QList<qint64>>("existing");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("added");

    // The new line takes the total minus the sum of the existing lines: 10000 - 3000 = 7000, 10000
    // - 10000 = 0, -2500 - 0 = -2500, and 1000 - (-1000 + 5000) = -3000.
    QTest::newRow("envelope line into 100.00 with 30.00 split")
        << 3 << QList<qint64>{3000} << qint64(10000) << qint64(7000);
    QTest::newRow("lines already add up") << 3 << QList<qint64>{3000, 7000} << qint64(10000) << qint64(0);
    QTest::newRow("first line of a payment") << 3 << QList<qint64>{} << qint64(-2500) << qint64(-2500);
    QTest::newRow("lines above the total")
        << 4 << QList<qint64>{-1000, 5000} << qint64(1000) << qint64(-3000);
}

void TestXTemplateMult::addLines()
{
    QFETCH(int, viewType);
    QFETCH(QList<qint64>, existing);
    QFETCH(qint64, total);
    QFETCH(qint64, added);

    // The lines are shown sorted by deposit, descending; the new line still goes last.
    const qint32 type = viewType == 3 ? ActMultKid : EnvMultKidXfer;
    for (qint64 amount : existing)
        lines << lineOf(type, food, amount, "x");
    model = std::make_unique<XTemplateMultModel>(viewType, &lines);
    model->refresh(true, true);
    XTemplateMultView* view = showView(viewType);
    TotalLog log(*model);

    // The total passed in is announced as given, not recomputed from the lines.
    view->addMultItem(OvMoney::fromRaw(total));
    QCOMPARE(lines.size(), existing.size() + 1);
    const XTemplate& made = lines.last();
    QCOMPARE(made.type, type);
    // A new line starts on the root envelope id 0 with no account (-1), and its name cell shows
    // Envelopes.
    QCOMPARE(made.envelope, qint32(0));
    QCOMPARE(made.account, qint32(-1));
    QCOMPARE(made.amount, added);
    QCOMPARE(model->index(int(lines.size()) - 1, 2).data().toString(), QString("Envelopes"));
    QCOMPARE(log.totals, QList<qint64>{total});
    QCOMPARE(log.types, QList<int>{viewType});
    // The new line's description becomes current, with the focus on the view and no editor open.
    QCOMPARE(view->currentIndex(), model->index(int(lines.size()) - 1, 1));
    QCOMPARE(QApplication::focusWidget(), view);
    QCOMPARE(openEditors(view), 0);

    // The next line makes up nothing more.
    view->addMultItem(OvMoney::fromRaw(total));
    // The lines now add up to the total, so the second added line takes 0.
    QCOMPARE(lines.last().amount, qint64(0));
}

void TestXTemplateMult::addTransferLine()
{
    lines << lineOf(ActMultKid, food, -4000, "x");
    model = std::make_unique<XTemplateMultModel>(ActMult, &lines);
    XTemplateMultView* view = showView(ActMult);
    TotalLog log(*model);

    // -10000 minus the existing -4000 leaves -6000 for the transfer line.
    view->addMultActXfrItem(OvMoney::fromRaw(-10000));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1].type, qint32(ActMultKidXfer));
    // The first account in tree order that is not a group.
    QCOMPARE(lines[1].account, savings);
    QCOMPARE(lines[1].amount, qint64(-6000));
    QCOMPARE(model->index(1, 0).data().toString(), QString("T"));
    QCOMPARE(model->index(1, 2).data().toString(), QString("Savings"));
    QCOMPARE(log.totals, QList<qint64>{-10000});
    QCOMPARE(view->currentIndex(), model->index(1, 1));

    // A budget of groups alone has no account to name: nothing is added.
    document().accounts.clear();
    // With no account left to name, nothing is appended and no total is announced.
    view->addMultActXfrItem(OvMoney::fromRaw(-10000));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(log.totals.size(), 1);
}

void TestXTemplateMult::deleteLines_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<int>("currentRow");

    // Line i has description Li and amount 100 * (i + 1). After a delete the current row keeps its
    // index, or moves up one when the last line went; deleting the only line leaves no current
    // cell; with nothing selected nothing is deleted.
    QTest::newRow("middle line") << 3 << 1 << QStringList{"L0", "L2"} << 1;
    QTest::newRow("first line") << 3 << 0 << QStringList{"L1", "L2"} << 0;
    QTest::newRow("last line") << 3 << 2 << QStringList{"L0", "L1"} << 1;
    QTest::newRow("only line") << 1 << 0 << QStringList{} << -1;
    QTest::newRow("nothing selected") << 2 << -1 << QStringList{"L0", "L1"} << -1;
}

void TestXTemplateMult::deleteLines()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(QStringList, remaining);
    QFETCH(int, currentRow);

    for (int i = 0; i < count; ++i)
        lines << lineOf(ActMultKid, food, 100 * (i + 1), QString("L%1").arg(i));
    model = std::make_unique<XTemplateMultModel>(ActMult, &lines);
    XTemplateMultView* view = showView(ActMult);
    // The current cell is put on the payment column; after the delete it is checked on the
    // description column.
    if (selected >= 0)
        view->setCurrentIndex(model->index(selected, 3));
    else
        view->clearSelection();
    // The focus is moved to the window, so the last check shows the delete hands it back to the
    // view.
    window->setFocus();
    TotalLog log(*model);

    view->onDelMultItem();
    QCOMPARE(pytos(lines), remaining);
    qint64 sum = 0;
    for (const XTemplate& t : lines)
        sum += t.amount;
    // A delete announces the sum of the remaining amounts; e.g. removing L1 from 100, 200 and 300
    // announces 400. With nothing deleted nothing is announced.
    QCOMPARE(log.totals, selected >= 0 ? QList<qint64>{sum} : QList<qint64>{});
    if (currentRow >= 0)
        QCOMPARE(view->currentIndex(), model->index(currentRow, 1));
    else if (selected >= 0)
        QVERIFY(!view->currentIndex().isValid());
    QCOMPARE(QApplication::focusWidget(), view);
}

void TestXTemplateMult::columnWidths_data()
{
    QTest::addColumn<int>("viewType");
    QTest::addColumn<QString>("prefix");

    // Each view type keeps its weights under its own key prefix.
    QTest::newRow("account lines") << 3 << "XTemplateMultViewAct.";
    QTest::newRow("envelope lines") << 4 << "XTemplateMultViewEnv.";
}

void TestXTemplateMult::columnWidths()
{
    QFETCH(int, viewType);
    QFETCH(QString, prefix);

    VelmoraSettings& settings = document().settings;
    // 100 is a positive number, so it is used as the Money weight as stored.
    settings.setValue(0, prefix + "colWidthMoney", 100.0);
    // Weights read back that are no positive number give way to the defaults.
    settings.setValue(0, prefix + "colWidthDesc", -3.0);
    settings.setValue(0, prefix + "colWidthType", "wide");
    model = std::make_unique<XTemplateMultModel>(viewType, &lines);
    XTemplateMultView* view = showView(viewType);
    // The defaults are Type 50, Description 450 and label 200; Money's default is 150, as the
    // other view type shows at the end.
    QCOMPARE(view->widthType, 50.0);
    QCOMPARE(view->widthDesc, 450.0);
    QCOMPARE(view->widthLabel, 200.0);
    QCOMPARE(view->widthMoney, 100.0);
    // Laying out stores nothing.
    QCOMPARE(settings.value(0, prefix + "colWidthDesc").toDouble(), -3.0);
    QVERIFY(!settings.value(0, prefix + "colWidthLabel").isValid());

    // Money counts twice; Description takes the rest.
    const int width = view->viewport()->width();
    const int label = int(width * 200.0 / 850.0);
    const int money = int(width * 100.0 / 850.0);
    QCOMPARE(view->columnWidth(2), label);
    QCOMPARE(view->columnWidth(3), money);
    QCOMPARE(view->columnWidth(4), money);
    // Description gets what is left after the other widths are truncated, so the columns fill the
    // viewport exactly.
    QCOMPARE(view->columnWidth(1), width - label - 2 * money);

    // Resizes at size 0 and while the view lays out are not the user's.
    view->sectionResized(2, 0, 100);
    view->resizing = true;
    view->sectionResized(2, 100, 150);
    view->resizing = false;
    QCOMPARE(view->widthLabel, 200.0);
    QVERIFY(!settings.value(0, prefix + "colWidthLabel").isValid());

    // A hand resize of the Envelope column scales its weight; Description absorbs it.
    const int before = view->columnWidth(2);
    view->horizontalHeader()->resizeSection(2, before * 3 / 2);
    // The weight scales by new over old pixel width, and the pixel widths are integers: a
    // 101-pixel column resized to 151 gives 200 * 151 / 101, about 299.0.
    const double weight = 200.0 * (before * 3 / 2) / before;
    QCOMPARE(view->widthLabel, weight);
    // A user resize writes every weight, so the defaults that replaced the bad Desc and Type
    // values are now stored as well.
    QCOMPARE(settings.value(0, prefix + "colWidthLabel").toDouble(), weight);
    QCOMPARE(settings.value(0, prefix + "colWidthType").toDouble(), 50.0);
    QCOMPARE(settings.value(0, prefix + "colWidthDesc").toDouble(), 450.0);
    QCOMPARE(settings.value(0, prefix + "colWidthMoney").toDouble(), 100.0);
    // The label share is now the new weight over 450 + weight + 200, the 200 being the two money
    // columns at 100 each.
    const int newLabel = int(width * weight / (450.0 + weight + 200.0));
    const int newMoney = int(width * 100.0 / (450.0 + weight + 200.0));
    QCOMPARE(view->columnWidth(2), newLabel);
    QCOMPARE(view->columnWidth(3), newMoney);
    QCOMPARE(view->columnWidth(1), width - newLabel - 2 * newMoney);

    // Widening a money column scales the one money weight.
    view->horizontalHeader()->resizeSection(4, view->columnWidth(4) * 2);
    // Doubling column 4 doubles the single money weight from 100 to 200, and column 3, which
    // shares it, widens to match.
    QCOMPARE(view->widthMoney, 200.0);
    QCOMPARE(view->columnWidth(3), view->columnWidth(4));

    // The weights come back in a new view; the other view type keeps its own.
    XTemplateMultView again(model.get(), viewType, nullptr);
    QCOMPARE(again.widthLabel, weight);
    XTemplateMultView other(model.get(), viewType == 3 ? 4 : 3, nullptr);
    // The other view type has stored nothing here, so it has the defaults, 150 for Money included.
    QCOMPARE(other.widthLabel, 200.0);
    QCOMPARE(other.widthMoney, 150.0);
}

void TestXTemplateMult::editorsStartAndTab()
{
    lines << lineOf(ActMultKid, food, -100, "one") << lineOf(ActMultKid, rent, -200, "two");
    model = std::make_unique<XTemplateMultModel>(ActMult, &lines);
    XTemplateMultView* view = showView(ActMult);
    // The view takes the focus so the key clicks reach it.
    view->setFocus();

    // Any key starts an editor on the current cell.
    QCOMPARE(view->currentIndex(), model->index(0, 1));
    QTest::keyClick(view, Qt::Key_L);
    QCOMPARE(openEditors(view), 1);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    // setText replaces whatever the opening key put into the editor.
    editor->setText("Lunch");

    // Tab commits and moves on without opening the next editor; column 0 is skipped.
    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(lines[0].pyto, QString("Lunch"));
    QCOMPARE(openEditors(view), 0);
    QCOMPARE(view->currentIndex(), model->index(0, 2));
    QCOMPARE(QApplication::focusWidget(), view);

    // Backtab commits and goes back the same way.
    view->setCurrentIndex(model->index(0, 3));
    // edit() opens the payment cell directly; 7 typed there is stored as -700.
    view->edit(model->index(0, 3));
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->setText("7");
    QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(lines[0].amount, qint64(-700));
    QCOMPARE(openEditors(view), 0);
    QCOMPARE(view->currentIndex(), model->index(0, 2));

    // A double-click starts an editor too; Return just commits.
    const QRect cell = view->visualRect(model->index(1, 3));
    // A single click only makes the cell current; the double-click on the same point opens the
    // editor.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(openEditors(view), 0);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(openEditors(view), 1);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->setText("12.5*2");
    QTest::keyClick(editor, Qt::Key_Return);
    // Waited for, since the commit that follows Return may complete after the key event returns;
    // 12.5*2 in the payment column stores -2500.
    QTRY_COMPARE(lines[1].amount, qint64(-2500));
    QCOMPARE(openEditors(view), 0);
}

void TestXTemplateMult::nameEditors_data()
{
    QTest::addColumn<int>("lineType");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("completed");

    // treeOrder is the root envelope followed by the envelopes in the order they were added (Food
    // and Rent by init; Zoo, apple and Bills by the test). The sorted lists compare code units, so
    // every capitalised name comes before apple or cash.
    const QStringList treeOrder{"Envelopes", "Food", "Rent", "Zoo", "apple", "Bills"};
    const QStringList sortedOrder{"Bills", "Envelopes", "Food", "Rent", "Zoo", "apple"};
    QTest::newRow("envelopes in tree order") << int(ActMultKid) << false << treeOrder << "ap"
                                             << "apple";
    QTest::newRow("envelopes sorted") << int(ActMultKid) << true << sortedOrder << "ap"
                                      << "apple";
    QTest::newRow("envelope-transfer line sorted") << int(EnvMultKidXfer) << true << sortedOrder << "fo"
                                                   << "Food";
    // Account lists leave out the groups Banks and Accounts; cash, added by the test, comes last
    // in tree order.
    QTest::newRow("accounts, no groups")
        << int(ActMultKidXfer) << false << QStringList{"Savings", "Checking", "cash"} << "ca"
        << "cash";
    QTest::newRow("accounts sorted") << int(ActMultKidXfer) << true
                                     << QStringList{"Checking", "Savings", "cash"} << "ca"
                                     << "cash";
}

void TestXTemplateMult::nameEditors()
{
    QFETCH(int, lineType);
    QFETCH(bool, sorted);
    QFETCH(QStringList, names);
    QFETCH(QString, typed);
    QFETCH(QString, completed);

    BudgetFixture::addEnvelope(document(), QStringLiteral("Zoo"));
    BudgetFixture::addEnvelope(document(), QStringLiteral("apple"));
    BudgetFixture::addEnvelope(document(), QStringLiteral("Bills"));
    BudgetFixture::addAccount(document(), QStringLiteral("cash"), Cash);
    // Chooses between tree order and sorted order for the name lists.
    document().settings.setValue(0, "AppSettings.sortAutocompletes", sorted);
    lines << lineOf(lineType, lineType == ActMultKidXfer ? checking : food, 0, "x");
    // An envelope-transfer line needs the envelope view; the other line types use the account
    // view.
    model = std::make_unique<XTemplateMultModel>(lineType == EnvMultKidXfer ? EnvMult : ActMult, &lines);
    XTemplateMultView* view = showView(model->viewType);

    XTemplateMultDelegate* delegate = static_cast<XTemplateMultDelegate*>(view->itemDelegate());
    // An amount cell's editor is a plain OvLineEdit with no completer; the unique_ptr owns it,
    // since it was never handed to the view.
    std::unique_ptr<QWidget> plain(delegate->createEditor(view->viewport(), {}, model->index(0, 3)));
    auto* plainEdit = qobject_cast<OvLineEdit*>(plain.get());
    QVERIFY(plainEdit);
    QVERIFY(!plainEdit->completer());

    // A line of no line type gets no name editor, so createEditor returns null; the line type is
    // restored at once.
    lines[0].type = Simple;
    QVERIFY(!delegate->createEditor(view->viewport(), {}, model->index(0, 2)));
    lines[0].type = lineType;

    view->setCurrentIndex(model->index(0, 2));
    view->edit(model->index(0, 2));
    auto* editor = qobject_cast<OvLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QVERIFY(editor->completer());
    // The completer's model holds the names offered, in the order the setting chose.
    auto* list = qobject_cast<QStringListModel*>(editor->completer()->model());
    QVERIFY(list);
    QCOMPARE(list->stringList(), names);

    // Typing completes in place, also past a change of case in a sorted list.
    editor->clear();
    QTest::keyClicks(editor, typed);
    QCOMPARE(editor->text(), completed);
    // Return commits the completed name, which the name cell then shows.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(model->index(0, 2).data().toString(), completed);
}

XTemplateMultView* TestXTemplateMult::showEditCases(int viewType)
{
    // The account view gets an envelope deposit of 1,500.00, an envelope payment, a transfer out,
    // a transfer in and a zero line with envelope id -1; the envelope view gets one transfer in
    // and one transfer out.
    if (viewType == ActMult) {
        lines << lineOf(ActMultKid, food, 150000, "envelope deposit")
              << lineOf(ActMultKid, rent, -5000, "envelope payment")
              << lineOf(ActMultKidXfer, checking, -2500, "transfer out")
              << lineOf(ActMultKidXfer, savings, 700, "transfer in")
              << lineOf(ActMultKid, -1, 0, "no envelope");
    } else {
        lines << lineOf(EnvMultKidXfer, food, 1500, "envelope transfer in")
              << lineOf(EnvMultKidXfer, rent, -300, "envelope transfer out");
    }
    // A memo of its own, which only a typed description replaces.
    for (XTemplate& t : lines)
        t.memo = "memo of " + t.pyto;
    model = std::make_unique<XTemplateMultModel>(viewType, &lines);
    XTemplateMultView* view = showView(viewType);
    // The view takes the focus so that the first key typed reaches it.
    view->setFocus();
    return view;
}

int TestXTemplateMult::rowOf(const QString& name) const
{
    // Searches the list in its current order and returns the first line with that description, or
    // -1; the callers check for a row of 0 or more before using it.
    for (int row = 0; row < lines.size(); ++row) {
        if (lines[row].pyto == name)
            return row;
    }
    return -1;
}

// A cell opened with a double-click and left without typing writes nothing: the empty
// amount column of a deposit or a payment line, a name, a description beside its memo.
void TestXTemplateMult::unchangedEditWritesNothing_data()
{
    QTest::addColumn<int>("viewType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("ending");
    const QStringList accountLines{"envelope deposit", "envelope payment", "transfer out", "transfer in",
                                   "no envelope"};
    const QStringList envelopeLines{"envelope transfer in", "envelope transfer out"};
    // Every line of each view type, in each editable column 1 to 4, left by Return.
    for (const int viewType : {int(ActMult), int(EnvMult)}) {
        for (const QString& name : viewType == ActMult ? accountLines : envelopeLines) {
            for (int column = 1; column < 5; ++column)
                QTest::addRow("%s, column %d", qPrintable(name), column)
                    << viewType << name << column << int(celledit::ByReturn);
        }
    }
    // The empty amount column of a deposit line (column 3), of a payment line (column 4) and of
    // the envelope view's transfer in, each also left by Tab and by a click elsewhere.
    const struct
    {
        int viewType;
        const char* name;
        int column;
    } shown[] = {{ActMult, "envelope deposit", 3},
                 {ActMult, "envelope payment", 4},
                 {EnvMult, "envelope transfer in", 3}};
    for (const auto& c : shown) {
        QTest::addRow("%s, column %d, left by Tab", c.name, c.column)
            << c.viewType << QString::fromLatin1(c.name) << c.column << int(celledit::ByTab);
        QTest::addRow("%s, column %d, left by a click", c.name, c.column)
            << c.viewType << QString::fromLatin1(c.name) << c.column << int(celledit::ByClickElsewhere);
    }
}

void TestXTemplateMult::unchangedEditWritesNothing()
{
    QFETCH(int, viewType);
    QFETCH(QString, name);
    QFETCH(int, column);
    QFETCH(int, ending);
    XTemplateMultView* view = showEditCases(viewType);
    const int row = rowOf(name);
    QVERIFY(row >= 0);
    // The lines serialised before the edit; a write to any field of any line, even one the later
    // checks do not name, changes these bytes.
    const QByteArray before = linesBytes(lines);
    TotalLog log(*model);
    QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);

    const QPoint at = view->visualRect(model->index(row, column)).center();
    // A click and then a double-click on the cell's centre, the way a user opens a cell.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(openEditors(view), 1);
    // The editor is left towards column 1 of another row, row 1 when editing row 0 and row 0
    // otherwise, so a click away lands on a different cell.
    celledit::leaveEditor(view, model->index(row == 0 ? 1 : 0, 1), celledit::Ending(ending));

    QCOMPARE(linesBytes(lines), before);
    // No write also means no dataChanged and no announced total.
    QCOMPARE(changes.size(), 0);
    QCOMPARE(log.totals, QList<qint64>());
}

// A value typed into a cell is stored; the empty amount column of a line takes a typed
// amount as that side's.
void TestXTemplateMult::typedEditIsStored_data()
{
    QTest::addColumn<int>("viewType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("want"); // description|memo, the shown name, or the amount

    QTest::newRow("description") << int(ActMult) << "envelope deposit" << 1 << "Dinner"
                                 << "Dinner|Dinner";
    QTest::newRow("envelope") << int(ActMult) << "envelope deposit" << 2 << "Rent"
                              << "Rent";
    QTest::newRow("account") << int(ActMult) << "transfer out" << 2 << "Savings"
                             << "Savings";
    // The 1,500.00 deposit line takes a payment of 20 typed into column 3 as -2000, which replaces
    // its deposit.
    QTest::newRow("payment of a deposit line") << int(ActMult) << "envelope deposit" << 3 << "20"
                                               << "-2000";
    QTest::newRow("deposit of a payment line") << int(ActMult) << "envelope payment" << 4 << "20"
                                               << "2000";
    QTest::newRow("payment of a payment line") << int(ActMult) << "envelope payment" << 3 << "12.5*2"
                                               << "-2500";
    // The zero line takes 5 in the deposit column as 500.
    QTest::newRow("deposit of a line of nothing") << int(ActMult) << "no envelope" << 4 << "5"
                                                  << "500";
    QTest::newRow("envelope of a transfer line") << int(EnvMult) << "envelope transfer in" << 2 << "Rent"
                                                 << "Rent";
    // The 15.00 transfer-in line takes 3 in the Out column as -300.
    QTest::newRow("out of an in line") << int(EnvMult) << "envelope transfer in" << 3 << "3"
                                       << "-300";
    QTest::newRow("in of an out line") << int(EnvMult) << "envelope transfer out" << 4 << "4"
                                       << "400";
}

void TestXTemplateMult::typedEditIsStored()
{
    QFETCH(int, viewType);
    QFETCH(QString, name);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, want);
    XTemplateMultView* view = showEditCases(viewType);
    const int row = rowOf(name);
    QVERIFY(row >= 0);
    TotalLog log(*model);

    // The first key opens the editor, as typing into a cell does; the rest go to it.
    view->setCurrentIndex(model->index(row, column));
    // The first character goes to the view as a key, so typed values must be Latin-1; "Dinner"
    // stored whole shows that this opening key is kept as the editor's first character.
    QTest::keyClick(view, typed.at(0).toLatin1());
    QCOMPARE(openEditors(view), 1);
    QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
    // Leaving by Return with no target index commits the editor and moves nowhere.
    celledit::leaveEditor(view, QModelIndex(), celledit::ByReturn);

    const XTemplate& t = lines[row];
    // Column 1 is checked as description|memo, column 2 by the name shown, and the amount columns
    // by the stored hundredths.
    const QString got = column == 1   ? t.pyto + '|' + t.memo
                        : column == 2 ? model->index(row, 2).data().toString()
                                      : QString::number(t.amount);
    QCOMPARE(got, want);
    // Every stored change announces the total once.
    QCOMPARE(log.totals.size(), 1);
}

void TestXTemplateMult::unknownNameKeepsTheText_data()
{
    QTest::addColumn<int>("key");
    // Return and Tab both try to commit the unknown name, and both must be refused the same way.
    QTest::newRow("left by Return") << int(Qt::Key_Return);
    QTest::newRow("left by Tab") << int(Qt::Key_Tab);
}

// A new line's envelope typed as a name that is no envelope: the box says so and the editor
// keeps the text, as a ledger cell keeps its record's envelope; the line does not fall
// back to the top envelope, and a command that ends the edit (Save & Close) does not run.
void TestXTemplateMult::unknownNameKeepsTheText()
{
    QFETCH(int, key);
    // An empty list, so the line added next is the only one.
    model = std::make_unique<XTemplateMultModel>(int(ActMult), &lines);
    XTemplateMultView* view = showView(ActMult);
    // With no lines the new line takes the whole -15.00 and starts on the root envelope.
    view->addMultItem(OvMoney::fromRaw(-1500));
    QCOMPARE(lines.size(), qsizetype(1));
    const QByteArray before = linesBytes(lines);
    view->setCurrentIndex(model->index(0, 2));
    view->setFocus();
    // F opens the editor with F as its text; the od typed next makes Fod, which names no envelope.
    QTest::keyClick(view, 'F');
    QCOMPARE(openEditors(view), 1);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("od"));
    {
        testsupport::MessageBoxLog boxes;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // The box may appear after the key event returns, so the count is waited for.
        QTRY_COMPARE(boxes.boxes().size(), 1);
        QVERIFY2(boxes.boxes().first().startsWith(QStringLiteral("Transaction Error: ")),
                 qPrintable(boxes.boxes().first()));
        // Pending events are processed so that an editor closed by the key would already be hidden
        // when counted.
        QCoreApplication::processEvents();
        QCOMPARE(openEditors(view), 1);
        QCOMPARE(editor->text(), QStringLiteral("Fod"));
        QCOMPARE(linesBytes(lines), before);
        // The focus is the editor's once the box has gone and its window is active again.
        QCOMPARE(window->focusWidget(), editor);
        // The box took the active window, so the window is made active again before the focus
        // check.
        QApplication::setActiveWindow(window.get());
        QTRY_VERIFY(QApplication::focusWidget() == editor);
        // finishEditing on the window returns false while the editor still holds the refused name.
        QVERIFY(!XCellDelegate::finishEditing(window.get()));
    }
    QCOMPARE(editor->text(), QStringLiteral("Fod"));
    // Corrected, it is taken.
    QApplication::setActiveWindow(window.get());
    QTRY_VERIFY(QApplication::focusWidget() == editor);
    editor->setText(QStringLiteral("Food"));
    // With a valid name finishEditing commits and returns true, the Food id is stored and the
    // editor closes.
    QVERIFY(XCellDelegate::finishEditing(window.get()));
    QCOMPARE(lines.first().envelope, food);
    QCOMPARE(openEditors(view), 0);
}

// Runs every private slot under a QApplication, with init before and cleanup after each slot, once
// per data row.
QTEST_MAIN(TestXTemplateMult)
#include "tst_xtemplatemult.moc"
