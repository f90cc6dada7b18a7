// Every field and cell that takes an amount, typed into with keys and committed as a user
// commits it, in the real main window: an amount the budget cannot hold is refused there,
// with the bound's message, and the budget stays byte for byte as it was; an amount it can
// hold is stored.
#include "app/mainwindow.h"
#include "app/maintabview.h"
#include "app/startwizarddialog.h"
#include "ledger/xaccountview.h"
#include "ledger/xitemdialog.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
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

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>

#include "tests/app/freshmainwindow.h"
#include "tests/ledger/celledit.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/part.h"
#include "tests/support/whenmodal.h"

using testsupport::BudgetFixture;
using testsupport::part;
using testsupport::whenModal;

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
};

struct PlaceInfo
{
    Place place;
    const char* name;
    const char* title; // of the refusal's box
    qint64 stored;     // what "=2*60.25" stores there
    const char* kept;  // what a cell shows after a refusal; a field shows what was typed
};

const PlaceInfo places[] = {
    {EditorAmount, "editor amount", "Transaction Error", -12050, nullptr},
    {EditorNew, "editor new transaction", "Transaction Error", -12050, nullptr},
    // The split's total: the other line's -12.50 and the typed payment.
    {SplitLine, "split line", "Transaction Error", -13300, "30.00"},
    {TemplateAmount, "template amount", "Template Error", -12050, nullptr},
    {PlanCell, "plan cell", "Bad Amount", 12050, "400.00"},
    {EnvelopeLimit, "envelope limit", "Bad Watchdog Limit", 12050, nullptr},
    {StartingBalance, "starting balance", "Bad Starting Balance", 12050, nullptr},
    {IncomeTemplate, "income template", "Template Error", 12050, nullptr},
};

void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    QTest::keyClicks(field, text);
}

// A click on a button of the dialog's box, which takes the focus from the field as it does.
void clickButton(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(part<QDialogButtonBox>(dialog, "buttonBox")->button(which), Qt::LeftButton);
}

// Types into the current cell of a table, the first key opening its editor, and leaves it
// by Return.
void typeIntoCell(QAbstractItemView* view, const QModelIndex& cell, const QString& text)
{
    view->setFocus(Qt::OtherFocusReason);
    view->setCurrentIndex(cell);
    QTest::keyClick(view, text.at(0).toLatin1());
    QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
    celledit::leaveEditor(view, QModelIndex(), celledit::ByReturn);
}

// Runs command, which opens a modal dialog of class T, in which act types and commits.
// Answers whether the dialog was still open afterwards; it is closed then, also after a
// failed check inside act.
template <typename T>
bool runDialog(const std::function<void()>& command, const std::function<void(T*)>& act)
{
    bool active = false;
    bool stayedOpen = false;
    whenModal<T>([&](T* dialog) {
        // Keys and focus reach a window once it is active.
        active = QTest::qWaitForWindowActive(dialog);
        if (active)
            act(dialog);
        stayedOpen = dialog->isVisible();
        if (stayedOpen)
            dialog->reject();
    });
    command();
    if (!active)
        QTest::qFail("the dialog did not open and become active", __FILE__, __LINE__);
    return stayedOpen;
}

} // namespace

// A budget of one account, "Checking", and two envelopes, "Food" (in the plan, watchdog on
// at 50.00) and "Rent"; a simple payment of 10.00, a split of 30.00 Food and 12.50 Rent, the
// simple template "Lunch" and the monthly plan template "Pay" of 400.00 to Food, written as
// the plan writes it.
class TestMoneyFields : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<testsupport::FixedClock> clock;
    qint32 checking = -1;
    qint32 food = -1;
    qint32 rent = -1;
    qint32 simpleXid = -1;
    qint32 splitXid = -1;

    VelmoraData& doc() { return window->document; }

    XTableView* checkingLedger()
    {
        MainTabView* tabs = window->mainTabView();
        tabs->openAccountView(checking, XViewFilterMode::ViewAll);
        auto* page = qobject_cast<XAccountView*>(tabs->currentWidget());
        return page ? page->tableView : nullptr;
    }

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

    XTemplate split;
    split.type = ActMult;
    split.account = checking;
    split.date = QDate(2024, 6, 2);
    split.pyto = QStringLiteral("Store");
    for (const auto& [envelope, amount] : {std::pair<qint32, qint64>{food, -3000}, {rent, -1250}}) {
        XTemplate line;
        line.type = ActMultKid;
        line.envelope = envelope;
        line.amount = amount;
        line.date = split.date;
        split.actKidList.append(line);
        split.amount += amount;
    }
    splitXid = doc().manager.createItem(split)->xid();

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
            // not be stored at all.
            if (place == EditorNew)
                typeInto(editor->pyto, QStringLiteral("Bakery"));
            typeInto(editor->payment, typed);
            clickButton(editor, place == EditorNew ? QDialogButtonBox::Ok : QDialogButtonBox::Close);
            *shown = editor->payment->text();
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
            typeIntoCell(lines, payment, typed);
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
        };
        *stayedOpen = runDialog<XTemplateDialog>([&]() { list->onEditItem(); }, act);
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
        return manager.data(simpleXid).amount;
    case SplitLine:
        return manager.data(splitXid).amount;
    case EditorNew:
    case StartingBalance:
        // The new transaction, or the new account's opening one, takes a new slot.
        return manager.data(manager.slotCount() - 1).amount;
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

void TestMoneyFields::refusedWhereCommitted_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    struct Typed
    {
        const char* text;
        bool refused;
    };
    // Beyond the 64-bit range of hundredths, an infinity, between the bound and that range,
    // and a formula of an amount the budget holds.
    const Typed typedValues[] = {{"=1e20", true}, {"=1/0", true}, {"=1e14", true}, {"=2*60.25", false}};
    for (const PlaceInfo& info : places) {
        for (const Typed& value : typedValues)
            QTest::addRow("%s, %s", info.name, value.text)
                << int(info.place) << QString::fromLatin1(value.text) << value.refused;
    }
}

void TestMoneyFields::refusedWhereCommitted()
{
    QFETCH(int, place);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    const PlaceInfo& info = places[place];
    const QByteArray before = doc().payload();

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
        QCOMPARE(stored(Place(place)), info.stored);
        return;
    }
    QCOMPARE(boxes, QStringList{QString::fromLatin1(info.title) + QStringLiteral(": ")
                                + amountBeyondBoundMessage()});
    QVERIFY(doc().payload() == before);
    // A field's dialog stays open with what was typed; a refused cell keeps its amount, and
    // the editor or the plan closes as usual.
    QCOMPARE(shown, info.kept ? QString::fromLatin1(info.kept) : typed);
    if (!info.kept)
        QVERIFY(stayedOpen);
}

QTEST_MAIN(TestMoneyFields)
#include "tst_moneyfields.moc"
