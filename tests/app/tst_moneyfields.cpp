// Every field and cell that takes an amount, typed into with keys and committed as a user
// commits it, in the real main window: text that reads as no amount, or as one the budget
// cannot hold, is refused there with one box saying why, and the budget stays byte for
// byte as it was; an amount it can hold is stored exactly.
#include "app/mainwindow.h"
#include "app/maintabview.h"
#include "app/startwizarddialog.h"
#include "foundation/ovformula.h"
#include "ledger/xaccountview.h"
#include "ledger/xenvelopeview.h"
#include "ledger/xitemdialog.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultdelegate.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "ledger/xviewconfigdialog.h"
#include "model/balanceroom.h"
#include "panes/accountlistview.h"
#include "panes/accountlistwidget.h"
#include "panes/accountpropertiesdialog.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"
#include "panes/envelopepropertiesdialog.h"
#include "templates/aplandialog.h"
#include "templates/aplanmodel.h"
#include "templates/aplanview.h"
#include "templates/xtemplatedialog.h"
#include "templates/xtemplatelistview.h"
#include "templates/xtemplatelistwidget.h"
#include "templates/xtemplatenewdialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

#include "tests/app/fieldentry.h"
#include "tests/app/freshmainwindow.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/part.h"
#include "tests/support/whenmodal.h"

using testsupport::BudgetFixture;
using testsupport::part;
using testsupport::whenModal;

using apptest::clickButton;
using apptest::rowOf;
using apptest::runDialog;
using apptest::typeInto;
using apptest::typeIntoCell;

namespace {

// The places where an amount is typed, and where the user commits it.
enum Place {
    EditorAmount,    // an existing transaction's Payment in the editor, Save & Close
    EditorNew,       // a new transaction's Payment in the editor, Save & New
    SplitLine,       // a split line's Payment cell in the editor, Return, then Save & Close
    TemplateAmount,  // a template's Payment in the template editor, OK
    PlanCell,        // a plan cell, Return, then the plan's OK
    EnvelopeLimit,   // an envelope's watchdog limit, OK
    StartingBalance, // a new account's starting balance, Return in the field
    IncomeTemplate,  // the start wizard's income template amount, OK
    LedgerPayment,   // a payment's Payment cell in the account's ledger, Return
    LedgerDeposit,   // a deposit's Deposit cell in the account's ledger, Return
    EnvelopeLine,    // a split line's Payment cell in its envelope's ledger, Return
    EditorTransfer,  // a transfer's Payment in the editor, Save & Close
    EditorClone,     // an existing transaction's Payment in the editor, Clone Transaction
    EditorNextCheck, // the same, Next Check Number, then Save & Close where it was taken
    LedgerFilter,    // the ledger filter's amount, OK
};

struct PlaceInfo
{
    Place place;
    const char* name;
    const char* title; // of the refusal's box
    qint64 base;       // what the place stores for an empty field
    int sign;          // of the typed amount as stored: payments are negative
    const char* kept;  // what a cell shows after a refusal; a field shows what was typed
};

const PlaceInfo places[] = {
    {EditorAmount, "editor amount", "Transaction Error", 0, -1, nullptr},
    {EditorNew, "editor new transaction", "Transaction Error", 0, -1, nullptr},
    // The split's total: the other line's -12.50 and the typed payment.
    {SplitLine, "split line", "Transaction Error", -1250, -1, "30.00"},
    {TemplateAmount, "template amount", "Template Error", 0, -1, nullptr},
    {PlanCell, "plan cell", "Bad Amount", 0, 1, "400.00"},
    {EnvelopeLimit, "envelope limit", "Bad Watchdog Limit", 0, 1, nullptr},
    {StartingBalance, "starting balance", "Bad Starting Balance", 0, 1, nullptr},
    {IncomeTemplate, "income template", "Template Error", 0, 1, nullptr},
    {LedgerPayment, "ledger payment", "Transaction Error", 0, -1, "10.00"},
    {LedgerDeposit, "ledger deposit", "Transaction Error", 0, 1, "5.00"},
    {EnvelopeLine, "envelope ledger split line", "Transaction Error", -1250, -1, "30.00"},
    {EditorTransfer, "editor transfer", "Transaction Error", 0, -1, nullptr},
    {EditorClone, "editor clone", "Transaction Error", 0, -1, nullptr},
    {EditorNextCheck, "editor next check", "Transaction Error", 0, -1, nullptr},
    {LedgerFilter, "ledger filter", "Bad Amount", 0, 1, nullptr},
};

} // namespace

// A budget of two accounts, "Checking" and "Savings", and two envelopes, "Food" (in the
// plan, watchdog on at 50.00) and "Rent"; a simple payment of 10.00, a simple deposit of
// 5.00, a split of 30.00 Food and 12.50 Rent, a transfer of 20.00 to Savings, the simple
// template "Lunch" and the monthly plan template "Pay" of 400.00 to Food, written as the
// plan writes it.
class TestMoneyFields : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<testsupport::FixedClock> clock;
    qint32 checking = -1;
    qint32 savings = -1;
    qint32 food = -1;
    qint32 rent = -1;
    qint32 simpleXid = -1;
    qint32 depositXid = -1;
    qint32 splitXid = -1;
    qint32 transferXid = -1;
    // The store's slots before the commit: records made by it take the slots after.
    qint32 slotsBefore = 0;
    // Whether the amount field was the dialog's focus once the commit was over.
    bool refocused = false;
    // Whether a split line's cell kept a refused amount in its open editor.
    bool refusedCellKept = false;

    VelmoraData& doc() { return window->document; }

    XAccountView* checkingPage() { return apptest::accountPage(*window, checking); }

    XTableView* checkingLedger()
    {
        XAccountView* page = checkingPage();
        return page ? page->tableView : nullptr;
    }

    XEnvelopeView* foodPage()
    {
        MainTabView* tabs = window->mainTabView();
        tabs->openEnvelopeView(food, XViewFilterMode::ViewAll);
        return qobject_cast<XEnvelopeView*>(tabs->currentWidget());
    }

    // The editor on the record, with act typing and committing in it.
    bool runEditor(qint32 xid, XTemplateType type, const std::function<void(XItemDialog*)>& act);
    // Types into the cell of the record's row and field in a ledger page's table.
    void typeIntoLedgerCell(XLedgerPageBase* page, qint32 xid, XDataField field, const QString& typed,
                            QString* shown);

    // Types and commits at the place; notes whether its dialog stayed open and what the
    // field or cell showed after the commit.
    void commit(Place place, const QString& typed, bool* stayedOpen, QString* shown);
    qint64 stored(Place place);

private slots:
    void init();
    void cleanup();

    void refusedWhereCommitted_data();
    void refusedWhereCommitted();
};

bool TestMoneyFields::runEditor(qint32 xid, XTemplateType type, const std::function<void(XItemDialog*)>& act)
{
    XTableView* ledger = checkingLedger();
    if (!ledger) {
        QTest::qFail("no ledger of Checking", __FILE__, __LINE__);
        return false;
    }
    return runDialog<XItemDialog>([&]() { ledger->editXItem(xid, XDataField::Code, type); }, act);
}

void TestMoneyFields::typeIntoLedgerCell(XLedgerPageBase* page, qint32 xid, XDataField field,
                                         const QString& typed, QString* shown)
{
    QVERIFY(page);
    // Keys reach a ledger of a window that is active.
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    const int row = rowOf(page->model, xid);
    QVERIFY(row >= 0);
    const QModelIndex cell = page->model->index(row, XModel::fieldColumn(field));
    typeIntoCell(page->tableView, cell, typed);
    *shown = cell.data().toString();
}

void TestMoneyFields::init()
{
    clock = std::make_unique<testsupport::FixedClock>(QDate(2024, 6, 15));
    window = apptest::freshMainWindow();
    checking = BudgetFixture::addAccount(doc(), QStringLiteral("Checking"));
    food = BudgetFixture::addEnvelope(doc(), QStringLiteral("Food"));
    rent = BudgetFixture::addEnvelope(doc(), QStringLiteral("Rent"));
    EnvelopeNode* foodNode = doc().envelopes.envelopeById(food);
    foodNode->setData(EnvelopeColumn::InPlan, true);
    foodNode->setData(EnvelopeColumn::Watchdog, true);
    foodNode->setData(EnvelopeColumn::Limit, QStringLiteral("50"));
    doc().envelopes.envelopeById(rent)->setData(EnvelopeColumn::InPlan, false);

    XTemplate simple;
    simple.type = Simple;
    simple.account = checking;
    simple.envelope = food;
    simple.date = QDate(2024, 6, 1);
    simple.pyto = QStringLiteral("Market");
    simple.amount = -1000;
    simpleXid = doc().manager.createItem(simple)->xid();

    savings = BudgetFixture::addAccount(doc(), QStringLiteral("Savings"));

    XTemplate refund = simple;
    refund.pyto = QStringLiteral("Refund");
    refund.amount = 500;
    depositXid = doc().manager.createItem(refund)->xid();

    XTemplate transfer;
    transfer.type = Xfer;
    transfer.account = checking;
    transfer.account2 = savings;
    transfer.date = transfer.date2 = QDate(2024, 6, 3);
    transfer.pyto = transfer.pyto2 = QStringLiteral("Move");
    transfer.amount = -2000;
    transferXid = doc().manager.createItem(transfer)->xid();

    splitXid = BudgetFixture::addSplit(doc(), checking, QDate(2024, 6, 2), QStringLiteral("Store"),
                                       {{food, -3000}, {rent, -1250}});

    XTemplate lunch;
    lunch.type = Simple;
    lunch.name = QStringLiteral("Lunch");
    lunch.account = checking;
    lunch.envelope = food;
    lunch.pyto = QStringLiteral("Lunch");
    lunch.amount = -1000;
    doc().templates.add(lunch);

    XTemplate pay;
    pay.type = ActMult;
    pay.name = QStringLiteral("Pay");
    pay.pyto = QStringLiteral("Pay");
    pay.account = checking;
    pay.inPlan = true;
    XTemplate share;
    share.type = ActMultKid;
    share.pyto = QStringLiteral("Allocation");
    share.envelope = food;
    share.amount = 40000;
    pay.actKidList.append(share);
    pay.amount = share.amount;
    doc().templates.add(pay);
}

void TestMoneyFields::cleanup()
{
    window.reset();
    clock.reset();
}

void TestMoneyFields::commit(Place place, const QString& typed, bool* stayedOpen, QString* shown)
{
    switch (place) {
    case EditorAmount:
    case EditorNew: {
        XTableView* ledger = checkingLedger();
        QVERIFY(ledger);
        auto act = [&](XItemDialog* editor) {
            // A new transaction that differs from the blank one only by a 0.00 amount would
            // not be stored at all. The payee is set rather than typed: typing opens its list
            // of payees, which focus moved by the test, unlike a user's Tab, leaves open.
            if (place == EditorNew)
                editor->pyto->setText(QStringLiteral("Bakery"));
            typeInto(editor->payment, typed);
            clickButton(editor, place == EditorNew ? QDialogButtonBox::Ok : QDialogButtonBox::Close);
            *shown = editor->payment->text();
            refocused = editor->focusWidget() == editor->payment;
        };
        const qint32 xid = place == EditorNew ? -1 : simpleXid;
        *stayedOpen =
            runDialog<XItemDialog>([&]() { ledger->editXItem(xid, XDataField::Code, Simple); }, act);
        break;
    }
    case SplitLine: {
        XTableView* ledger = checkingLedger();
        QVERIFY(ledger);
        auto act = [&](XItemDialog* editor) {
            XTemplateMultView* lines = editor->actMultView;
            int row = 0;
            while (row < editor->actKidList.size() && editor->actKidList.at(row).envelope != food)
                ++row;
            QVERIFY(row < editor->actKidList.size());
            const QModelIndex payment = lines->model->index(row, 3);
            // Return ends the edit; a refused amount stays in its editor, which Escape
            // leaves, as the box advises, before Save & Close.
            lines->setFocus(Qt::OtherFocusReason);
            lines->setCurrentIndex(payment);
            lines->edit(payment);
            auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(cell);
            typeInto(cell, typed);
            QTest::keyClick(cell, Qt::Key_Return);
            const auto* cells = dynamic_cast<const XTemplateMultDelegate*>(lines->itemDelegate());
            QVERIFY(cells);
            QTRY_VERIFY(!celledit::editing(lines) || cells->refused(cell));
            refusedCellKept = celledit::editing(lines) && cell->text() == typed;
            if (refusedCellKept)
                QTest::keyClick(cell, Qt::Key_Escape);
            QTRY_VERIFY(!celledit::editing(lines));
            *shown = payment.data().toString();
            clickButton(editor, QDialogButtonBox::Close);
        };
        runDialog<XItemDialog>([&]() { ledger->editXItem(splitXid, XDataField::Code, ActMult); }, act);
        break;
    }
    case TemplateAmount: {
        XTemplateListView* list = window->templateListWidget()->view;
        list->selectItem(QStringLiteral("Lunch"), 0);
        auto act = [&](XTemplateDialog* editor) {
            QLineEdit* payment = part<QLineEdit>(editor, "payment");
            typeInto(payment, typed);
            clickButton(editor, QDialogButtonBox::Ok);
            *shown = payment->text();
            refocused = editor->focusWidget() == payment;
        };
        *stayedOpen = runDialog<XTemplateDialog>([&]() { list->onEditItem(); }, act);
        break;
    }
    case LedgerPayment:
        typeIntoLedgerCell(checkingPage(), simpleXid, XDataField::Payment, typed, shown);
        break;
    case LedgerDeposit:
        typeIntoLedgerCell(checkingPage(), depositXid, XDataField::Deposit, typed, shown);
        break;
    case EnvelopeLine: {
        XEnvelopeView* page = foodPage();
        QVERIFY(page);
        qint32 line = -1;
        for (const XIndexItem& row : std::as_const(page->model->rows))
            if (doc().manager.data(row.xid).mom == splitXid)
                line = row.xid;
        typeIntoLedgerCell(page, line, XDataField::Payment, typed, shown);
        break;
    }
    case EditorTransfer:
    case EditorClone:
    case EditorNextCheck: {
        auto act = [&](XItemDialog* editor) {
            typeInto(editor->payment, typed);
            if (place == EditorClone) {
                QTest::mouseClick(part<QToolButton>(editor, "buttonClone"), Qt::LeftButton);
            } else if (place == EditorNextCheck) {
                const QString code = editor->code->text();
                QTest::mouseClick(part<QToolButton>(editor, "buttonNextCheck"), Qt::LeftButton);
                // The number is taken only from a form that reads; the amount is stored then.
                if (editor->code->text() != code)
                    clickButton(editor, QDialogButtonBox::Close);
            } else {
                clickButton(editor, QDialogButtonBox::Close);
            }
            *shown = editor->payment->text();
            refocused = editor->focusWidget() == editor->payment;
        };
        const bool transfer = place == EditorTransfer;
        *stayedOpen = runEditor(transfer ? transferXid : simpleXid, transfer ? Xfer : Simple, act);
        // Clone leaves the editor open on the copy.
        if (place == EditorClone)
            *stayedOpen = *stayedOpen && doc().manager.slotCount() == slotsBefore;
        break;
    }
    case LedgerFilter: {
        XAccountView* page = checkingPage();
        QVERIFY(page);
        auto act = [&](XViewConfigDialog* dialog) {
            typeInto(dialog->editAmount, typed);
            clickButton(dialog, QDialogButtonBox::Ok);
            *shown = dialog->editAmount->text();
            refocused = dialog->focusWidget() == dialog->editAmount;
        };
        *stayedOpen = runDialog<XViewConfigDialog>([&]() { page->onViewConfig(); }, act);
        break;
    }
    case PlanCell: {
        XTemplateListView* list = window->templateListWidget()->view;
        auto act = [&](APlanDialog* plan) {
            APlanModel* model = plan->findChild<APlanModel*>();
            int row = 0;
            while (row < model->rows.size() && model->rows.at(row).name != QStringLiteral("Food"))
                ++row;
            QVERIFY(row < model->rows.size());
            // Section 2 is the first template's column, "Pay".
            const QModelIndex cell = model->index(row, 2);
            typeIntoCell(plan->findChild<APlanView*>(), cell, typed);
            *shown = cell.data().toString();
            clickButton(plan, QDialogButtonBox::Ok);
        };
        runDialog<APlanDialog>([&]() { list->onEditAPlan(); }, act);
        break;
    }
    case EnvelopeLimit: {
        EnvelopeListWidget* pane = window->envelopeListWidget();
        pane->view->clearSelection();
        pane->view->selectionModel()->select(pane->model->indexOfId(food),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        auto act = [&](EnvelopePropertiesDialog* dialog) {
            typeInto(dialog->limit, typed);
            clickButton(dialog, QDialogButtonBox::Ok);
            *shown = dialog->limit->text();
            refocused = dialog->focusWidget() == dialog->limit;
        };
        *stayedOpen = runDialog<EnvelopePropertiesDialog>([&]() { pane->view->doEditProperties(); }, act);
        break;
    }
    case StartingBalance: {
        AccountListView* pane = window->accountListWidget()->listView;
        auto act = [&](AccountPropertiesDialog* dialog) {
            typeInto(dialog->startBal, typed);
            QTest::keyClick(dialog->startBal, Qt::Key_Return);
            *shown = dialog->startBal->text();
            refocused = dialog->focusWidget() == dialog->startBal;
        };
        *stayedOpen = runDialog<AccountPropertiesDialog>([&]() { pane->onInsertAccount(); }, act);
        break;
    }
    case IncomeTemplate: {
        StartWizardDialog wizard(window.get());
        auto act = [&](XTemplateNewDialog* dialog) {
            QLineEdit* amount = part<QLineEdit>(dialog, "editAmount");
            typeInto(amount, typed);
            clickButton(dialog, QDialogButtonBox::Ok);
            *shown = amount->text();
            refocused = dialog->focusWidget() == amount;
        };
        *stayedOpen = runDialog<XTemplateNewDialog>([&]() { wizard.onAddIncome(); }, act);
        break;
    }
    }
}

qint64 TestMoneyFields::stored(Place place)
{
    XManager& manager = doc().manager;
    switch (place) {
    case EditorAmount:
    case EditorNextCheck:
    case LedgerPayment:
        return manager.data(simpleXid).amount;
    case LedgerDeposit:
        return manager.data(depositXid).amount;
    case SplitLine:
    case EnvelopeLine:
        return manager.data(splitXid).amount;
    case EditorTransfer:
        return manager.data(transferXid).amount;
    case LedgerFilter: {
        XAccountView* page = checkingPage();
        return page ? page->config.filter.amount.raw() : 0;
    }
    case EditorNew:
    case EditorClone:
    case StartingBalance: {
        // The new transaction, or the new account's opening one, takes a new slot; an
        // account opened with 0.00 has none.
        qint64 made = 0;
        for (qint32 slot = slotsBefore; slot < manager.slotCount(); ++slot)
            made += manager.data(slot).amount;
        return made;
    }
    case TemplateAmount:
        return doc().templates.get(QStringLiteral("Lunch")).amount;
    case PlanCell:
        return doc().templates.get(QStringLiteral("Pay")).actKidList.value(0).amount;
    case EnvelopeLimit:
        return doc().envelopes.envelopeById(food)->limit;
    case IncomeTemplate:
        return doc().templates.get(QStringLiteral("New Template")).amount;
    }
    return 0;
}

// How a typed text is taken: stored, or refused for one of three reasons.
enum Reading {
    Stored,
    NotAnAmount,
    MisplacedComma,
    BeyondBound,
    GroupedArgument,
    Brackets,
    Dollar,
    Decimals
};

void TestMoneyFields::refusedWhereCommitted_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("reading");
    QTest::addColumn<qint64>("amount");
    struct Typed
    {
        const char* text;
        Reading reading;
        qint64 amount; // stored, in hundredths, as typed
    };
    const Typed typedValues[] = {
        // Beyond the 64-bit range of hundredths, between the bound and that range.
        {"=1e20", BeyondBound, 0},
        {"=1e14", BeyondBound, 0},
        // Not-a-number, infinities, letters and a lone sign are no amounts.
        {"=0/0", NotAnAmount, 0},
        {"=sqrt(-1)", NotAnAmount, 0},
        {"=1/0", NotAnAmount, 0},
        {"=log(0)", NotAnAmount, 0},
        {"12.5o", NotAnAmount, 0},
        {"-", NotAnAmount, 0},
        {"abc", NotAnAmount, 0},
        {"=foo(1,2)", NotAnAmount, 0},
        // A comma groups thousands in threes, or separates a function's arguments.
        {"12,50", MisplacedComma, 0},
        {"=max(10,20)", Stored, 2000},
        // Inside a function a comma before three digits could group thousands.
        {"=min(1,000.00,50)", GroupedArgument, 0},
        {"=sum(1,234.56,99.10)", GroupedArgument, 0},
        {"=max(1,000)", GroupedArgument, 0},
        {"=1,234.56+99.10", Stored, 133366},
        // Brackets are no sign; a dollar only starts a number.
        {"(5.00)", Brackets, 0},
        {"-(5.00)", Brackets, 0},
        {"=-(5.00)", Stored, -500},
        {"5$5", Dollar, 0},
        {"$5", Stored, 500},
        {"-$5.00", Stored, -500},
        // A third decimal is refused, never rounded; a formula's result is rounded.
        {"1.005", Decimals, 0},
        {"2.675", Decimals, 0},
        {"0.015", Decimals, 0},
        {"12.345", Decimals, 0},
        {"=100/3", Stored, 3333},
        {"1,234.56", Stored, 123456},
        {"=2*60.25", Stored, 12050},
        {"-5", Stored, -500},
        {"", Stored, 0},
    };
    for (const PlaceInfo& info : places) {
        for (const Typed& value : typedValues)
            QTest::addRow("%s, %s", info.name, *value.text ? value.text : "empty")
                << int(info.place) << QString::fromLatin1(value.text) << int(value.reading) << value.amount;
    }
}

void TestMoneyFields::refusedWhereCommitted()
{
    QFETCH(int, place);
    QFETCH(QString, typed);
    QFETCH(int, reading);
    QFETCH(qint64, amount);
    const PlaceInfo& info = places[place];
    const bool refused = reading != Stored;
    slotsBefore = doc().manager.slotCount();
    const QByteArray before = doc().payload();
    const qint64 filterBefore = stored(Place(place));

    QStringList boxes;
    bool stayedOpen = false;
    QString shown;
    {
        const testsupport::MessageBoxLog log;
        commit(Place(place), typed, &stayedOpen, &shown);
        boxes = log.boxes();
    }
    if (QTest::currentTestFailed())
        return;

    if (!refused) {
        QCOMPARE(boxes, QStringList());
        QCOMPARE(stored(Place(place)), info.base + info.sign * amount);
        return;
    }
    const QString message = reading == BeyondBound       ? amountBeyondBoundMessage()
                            : reading == MisplacedComma  ? misplacedCommaMessage(typed)
                            : reading == GroupedArgument ? groupedArgumentMessage(typed)
                            : reading == Brackets        ? bracketedAmountMessage(typed)
                            : reading == Dollar          ? misplacedDollarMessage(typed)
                            : reading == Decimals        ? tooManyDecimalsMessage(typed)
                            : typed.startsWith(QStringLiteral("=foo"))
                                ? unknownFunctionMessage(typed, QStringLiteral("foo"))
                                : notAnAmountMessage(typed);
    QCOMPARE(boxes, QStringList{QString::fromLatin1(info.title) + QStringLiteral(": ") + message});
    if (place == SplitLine)
        QVERIFY2(refusedCellKept, "the refused cell's editor closed");
    QVERIFY(doc().payload() == before);
    QCOMPARE(stored(Place(place)), filterBefore);
    // A field's dialog stays open with what was typed, the field taking the focus back; a
    // refused cell keeps its amount, and the editor or the plan closes as usual.
    QCOMPARE(shown, info.kept ? QString::fromLatin1(info.kept) : typed);
    if (!info.kept) {
        QVERIFY(stayedOpen);
        QVERIFY(refocused);
    }
}

QTEST_MAIN(TestMoneyFields)
#include "tst_moneyfields.moc"
