// Every place that writes a template or a record, driven as a user drives it in the real
// main window with amounts at the bound and past it, alone and summed into a template's or
// a split's total or into a balance: each place stores amounts the budget can hold, or
// refuses with one box saying why and leaves the budget byte for byte as it was. Whatever
// it stores is saved and opens again with the same bytes.
#include "app/mainwindow.h"
#include "app/maintabview.h"
#include "app/startwizarddialog.h"
#include "ledger/xaccountview.h"
#include "ledger/xitemdialog.h"
#include "ledger/xsearchreplacedialog.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "model/xmanager.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"
#include "templates/aplandialog.h"
#include "templates/aplanmodel.h"
#include "templates/aplanview.h"
#include "templates/xtemplatedialog.h"
#include "templates/xtemplatelistview.h"
#include "templates/xtemplatelistwidget.h"
#include "templates/xtemplatenewdialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "tests/app/fieldentry.h"
#include "tests/app/freshmainwindow.h"
#include "tests/import/importanswerer.h"
#include "tests/panes/zeroouthelpers.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/fixedclock.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/part.h"
#include "tests/support/whenmodal.h"

using testsupport::BudgetFixture;
using testsupport::part;
using testsupport::whenModal;

using apptest::clickButton;
using apptest::runDialog;
using apptest::typeInto;
using apptest::typeIntoCell;

namespace {

// The places that write, and how their amount meets the others.
enum Place {
    TemplateEditor,    // the template editor's Payment, or a split template's line, OK
    StartWizard,       // the start wizard's income, and the plan it opens with it
    TransactionEditor, // the editor's Payment of a new transaction, or a split's line
    Import,            // a statement imported into an account
    ZeroOut,           // Zero Out of envelopes, saved in the editor it opens
    SearchReplace,     // search and replace over a ledger of records at the bound
    Plan,              // a share typed into the allocation plan, Return, then the plan's OK
};

enum Shape {
    Alone,     // the amount on its own
    InTotal,   // beside another line of the same template or split
    OnBalance, // into an account or envelope that holds money already
};

const qint64 bound = maxStorableHundredths;

QString amountText(qint64 hundredths)
{
    return OvMoney::fromRaw(hundredths).formatMoney(Separators);
}

// Every record of the budget and every template, as what they hold, one line each: what an
// import leaves when it refuses a statement, where the options its dialog remembers may
// have changed the budget's settings.
QStringList moneyOf(VelmoraData& document)
{
    QStringList money;
    const XManager& manager = document.manager;
    for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
        const XData& record = manager.data(xid);
        if (!record.isFree())
            money << QStringLiteral("%1|%2|%3|%4|%5|%6")
                         .arg(record.type)
                         .arg(record.account)
                         .arg(record.envelope)
                         .arg(record.amount)
                         .arg(record.date.toString(Qt::ISODate), XData::text(record.pyto));
    }
    for (const XTemplate& t : std::as_const(document.templates.templates))
        money << QStringLiteral("%1|%2").arg(t.name).arg(t.amount);
    return money;
}

// The row of a split's or split template's lines that goes to the envelope.
int lineOf(const QList<XTemplate>& lines, qint32 envelope)
{
    for (int row = 0; row < lines.size(); ++row) {
        if (lines.at(row).envelope == envelope)
            return row;
    }
    return -1;
}

} // namespace

// A budget of the accounts "Checking" and "Savings" and the envelopes "Food", "Rent",
// "Spare" and "Extra", with the simple template "Lunch" (10.00 from Checking to Food) and
// the split template "Groceries" (30.00 Food and 12.50 Rent from Checking), and no records;
// the start wizard's rows begin from a budget of one account and no envelope, as a new
// budget does. A case adds the records it needs before the budget is measured.
class TestBoundedWrites : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testsupport::FixedClock> clock;
    std::unique_ptr<MainWindow> window;
    qint32 checking = -1;
    qint32 savings = -1;
    qint32 food = -1;
    qint32 rent = -1;
    qint32 spare = -1;
    qint32 extra = -1;
    qint32 splitXid = -1;
    qint32 slotsBefore = 0;
    // The boxes an import showed, answered by the import's own answerer.
    QStringList importBoxes;

    VelmoraData& doc() { return window->document; }

    void makeBudget(Place place);
    void prepare(Place place, Shape shape, qint64 amount);
    XTableView* ledgerOf(qint32 account);
    qint32 envelopeTransfer(qint32 counter, qint32 envelope, qint64 amount);
    void write(Place place, Shape shape, qint64 amount);
    // What the case's place holds after it wrote, for the amount it was given.
    void checkStored(Place place, Shape shape, qint64 amount);

private slots:
    void init();
    void cleanup();

    void withinTheBoundOrRefused_data();
    void withinTheBoundOrRefused();
};

void TestBoundedWrites::init()
{
    clock = std::make_unique<testsupport::FixedClock>(QDate(2024, 6, 15));
    window = apptest::freshMainWindow({{QStringLiteral("AppSettings.autoUpdate"), false}});
}

void TestBoundedWrites::cleanup()
{
    window.reset();
    clock.reset();
}

void TestBoundedWrites::makeBudget(Place place)
{
    checking = BudgetFixture::addAccount(doc(), QStringLiteral("Checking"));
    if (place == StartWizard)
        return;
    savings = BudgetFixture::addAccount(doc(), QStringLiteral("Savings"));
    food = BudgetFixture::addEnvelope(doc(), QStringLiteral("Food"));
    rent = BudgetFixture::addEnvelope(doc(), QStringLiteral("Rent"));
    spare = BudgetFixture::addEnvelope(doc(), QStringLiteral("Spare"));
    extra = BudgetFixture::addEnvelope(doc(), QStringLiteral("Extra"));

    XTemplate lunch;
    lunch.type = Simple;
    lunch.name = QStringLiteral("Lunch");
    lunch.account = checking;
    lunch.envelope = food;
    lunch.pyto = QStringLiteral("Lunch");
    lunch.amount = -1000;
    doc().templates.add(lunch);

    XTemplate groceries;
    groceries.type = ActMult;
    groceries.name = QStringLiteral("Groceries");
    groceries.account = checking;
    groceries.pyto = QStringLiteral("Market");
    for (const auto& [envelope, amount] : {std::pair<qint32, qint64>{food, -3000}, {rent, -1250}}) {
        XTemplate line;
        line.type = ActMultKid;
        line.envelope = envelope;
        line.amount = amount;
        groceries.actKidList.append(line);
        groceries.amount += amount;
    }
    doc().templates.add(groceries);

    if (place != Plan)
        return;
    // The income "Pay" in the plan; with the shape InTotal it holds a share for Food already.
    for (const qint32 envelope : {food, rent})
        doc().envelopes.envelopeById(envelope)->setData(EnvelopeColumn::InPlan, true);
    XTemplate pay;
    pay.type = ActMult;
    pay.name = QStringLiteral("Pay");
    pay.pyto = QStringLiteral("Pay");
    pay.account = checking;
    pay.inPlan = true;
    doc().templates.add(pay);
}

XTableView* TestBoundedWrites::ledgerOf(qint32 account)
{
    XAccountView* page = apptest::accountPage(*window, account);
    return page ? page->tableView : nullptr;
}

// Moves the amount into the envelope out of the counter envelope, no account involved.
qint32 TestBoundedWrites::envelopeTransfer(qint32 counter, qint32 envelope, qint64 amount)
{
    XTemplate t;
    t.type = EnvMult;
    t.envelope = counter;
    t.date = QDate(2024, 5, 3);
    t.pyto = QStringLiteral("Move");
    XTemplate line;
    line.type = EnvMultKidXfer;
    line.envelope = envelope;
    line.amount = -amount;
    t.envKidList.append(line);
    t.amount = line.amount;
    return doc().manager.createItem(t)->xid();
}

void TestBoundedWrites::prepare(Place place, Shape shape, qint64 amount)
{
    const QDate day(2024, 6, 1);
    switch (place) {
    case TransactionEditor:
        if (shape == InTotal)
            splitXid = BudgetFixture::addSplit(doc(), checking, QDate(2024, 6, 2), QStringLiteral("Store"),
                                               {{food, -3000}, {rent, -1250}});
        else if (shape == OnBalance)
            BudgetFixture::addSimple(doc(), savings, spare, day, 5000, QStringLiteral("Refund"));
        break;
    case ZeroOut:
        // Spare holds the amount as of the date Zero Out proposes, the end of the last month;
        // with the shape InTotal Food holds it too, taken from Extra. With OnBalance Spare
        // held a dollar more by then, spent since, so that it holds the amount today.
        if (shape == OnBalance)
            BudgetFixture::addSimple(doc(), checking, spare, QDate(2024, 6, 10), -100,
                                     QStringLiteral("Later"));
        BudgetFixture::addSimple(doc(), checking, spare, QDate(2024, 5, 2), amount, QStringLiteral("Pay"));
        if (shape == OnBalance)
            BudgetFixture::addSimple(doc(), checking, spare, QDate(2024, 5, 3), 100, QStringLiteral("Gift"));
        if (shape == InTotal)
            envelopeTransfer(extra, food, amount);
        break;
    case Plan:
        if (shape == InTotal) {
            XTemplate pay = doc().templates.get(QStringLiteral("Pay"));
            XTemplate share;
            share.type = ActMultKid;
            share.pyto = QStringLiteral("Allocation");
            share.envelope = food;
            share.amount = 40000;
            pay.actKidList.append(share);
            pay.amount = share.amount;
            doc().templates.replace(QStringLiteral("Pay"), pay);
        }
        break;
    case SearchReplace:
        // A payment at the bound, and a split whose lines are at the bound either way.
        BudgetFixture::addSimple(doc(), checking, food, day, -amount, QStringLiteral("Shop"));
        splitXid = BudgetFixture::addSplit(doc(), checking, QDate(2024, 6, 2), QStringLiteral("Shop"),
                                           {{spare, amount}, {extra, -amount}});
        break;
    default:
        break;
    }
}

void TestBoundedWrites::write(Place place, Shape shape, qint64 amount)
{
    const QString typed = amountText(amount);
    switch (place) {
    case TemplateEditor: {
        XTemplateListView* list = window->templateListWidget()->view;
        list->selectItem(shape == InTotal ? QStringLiteral("Groceries") : QStringLiteral("Lunch"), 0);
        auto act = [&](XTemplateDialog* editor) {
            if (shape == InTotal) {
                const int row = lineOf(editor->actLines, food);
                QVERIFY(row >= 0);
                typeIntoCell(editor->actMultView, editor->actMultView->model->index(row, 3), typed);
            } else {
                typeInto(part<QLineEdit>(editor, "payment"), typed);
            }
            clickButton(editor, QDialogButtonBox::Ok);
        };
        runDialog<XTemplateDialog>([&]() { list->onEditItem(); }, act);
        break;
    }
    case StartWizard: {
        StartWizardDialog wizard(window.get());
        // From the first page to the incomes.
        wizard.btnNext->click();
        wizard.btnNext->click();
        QCOMPARE(wizard.page, int(StartWizardDialog::IncomePage));
        auto act = [&](XTemplateNewDialog* dialog) {
            typeInto(part<QLineEdit>(dialog, "editAmount"), typed);
            clickButton(dialog, QDialogButtonBox::Ok);
        };
        runDialog<XTemplateNewDialog>([&]() { wizard.btnAddIncome->click(); }, act);
        if (shape == InTotal) {
            // Next splits the income among the default envelopes and opens the plan on it.
            runDialog<APlanDialog>([&]() { wizard.btnNext->click(); },
                                   [](APlanDialog* plan) { clickButton(plan, QDialogButtonBox::Ok); });
        }
        break;
    }
    case TransactionEditor: {
        const bool onSavings = shape == OnBalance;
        XTableView* ledger = ledgerOf(onSavings ? savings : checking);
        QVERIFY(ledger);
        auto act = [&](XItemDialog* editor) {
            if (shape == InTotal) {
                const int row = lineOf(editor->actKidList, food);
                QVERIFY(row >= 0);
                typeIntoCell(editor->actMultView, editor->actMultView->model->index(row, 3), typed);
            } else {
                editor->pyto->setText(QStringLiteral("Wire"));
                typeInto(onSavings ? editor->deposit : editor->payment, typed);
            }
            clickButton(editor, QDialogButtonBox::Close);
        };
        const qint32 xid = shape == InTotal ? splitXid : -1;
        const XTemplateType type = shape == InTotal ? ActMult : Simple;
        runDialog<XItemDialog>([&]() { ledger->editXItem(xid, XDataField::Code, type); }, act);
        break;
    }
    case Import: {
        importBoxes.clear();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("wire.csv"));
        QByteArray bytes = "Date,Payee,Amount\n06/03/24,WIRE,\"" + typed.toLatin1() + "\"\n";
        if (shape == OnBalance)
            bytes += "06/04/24,SECOND WIRE,\"" + typed.toLatin1() + "\"\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        auto* import = window->findChild<QAction*>(QStringLiteral("actionFileImport"));
        QVERIFY(import);
        importtest::Answerer answers(
            [](XImportDialog* dialog) { dialog->comboAct->setCurrentText(QStringLiteral("Checking")); });
        answers.chooseFile(path);
        import->trigger();
        // The file dialog and the options, then each box as its title and text; the
        // checkpoint's notice has no text.
        const QStringList seen = answers.seen();
        for (qsizetype i = seen.indexOf(QStringLiteral("Options")) + 1; i + 1 < seen.size(); i += 2) {
            if (seen.at(i) != u"Import Checkpoint")
                importBoxes << seen.at(i) + QStringLiteral(": ") + seen.at(i + 1);
        }
        break;
    }
    case ZeroOut: {
        EnvelopeListWidget* pane = window->envelopeListWidget();
        pane->view->clearSelection();
        for (const qint32 id : shape == InTotal ? QList<qint32>{spare, food} : QList<qint32>{spare})
            pane->view->selectionModel()->select(pane->model->indexOfId(id),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        panestest::answerZeroOut(QStringLiteral("Extra"));
        // The editor opens on the prepared transfer, if it opens; Save & Close stores it.
        bool opened = false;
        whenModal<XItemDialog>([&opened](XItemDialog* editor) {
            opened = true;
            clickButton(editor, QDialogButtonBox::Close);
            if (editor->isVisible())
                editor->done(QDialog::Rejected);
        });
        pane->buttonZeroEnvelopes->click();
        Q_UNUSED(opened);
        break;
    }
    case Plan: {
        XTemplateListView* list = window->templateListWidget()->view;
        const QString envelope = shape == InTotal ? QStringLiteral("Rent") : QStringLiteral("Food");
        auto act = [&](APlanDialog* plan) {
            APlanModel* model = plan->findChild<APlanModel*>();
            int row = 0;
            while (row < model->rows.size() && model->rows.at(row).name != envelope)
                ++row;
            QVERIFY(row < model->rows.size());
            // Section 2 is the first template's column, "Pay".
            typeIntoCell(plan->findChild<APlanView*>(), model->index(row, 2), typed);
            clickButton(plan, QDialogButtonBox::Ok);
        };
        runDialog<APlanDialog>([&]() { list->onEditAPlan(); }, act);
        break;
    }
    case SearchReplace: {
        XTableView* ledger = ledgerOf(checking);
        QVERIFY(ledger);
        whenModal<XSearchReplaceDialog>([](XSearchReplaceDialog* dialog) {
            dialog->edFindText->setText(QStringLiteral("Shop"));
            dialog->edReplaceText->setText(QStringLiteral("Market"));
            dialog->cbPyto->setChecked(true);
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        ledger->onSearchReplace();
        break;
    }
    }
}

void TestBoundedWrites::checkStored(Place place, Shape shape, qint64 amount)
{
    XManager& manager = doc().manager;
    const auto madeAmounts = [&]() {
        QList<qint64> made;
        for (qint32 slot = slotsBefore; slot < manager.slotCount(); ++slot) {
            if (!manager.data(slot).isFree())
                made << manager.data(slot).amount;
        }
        return made;
    };
    switch (place) {
    case TemplateEditor:
        if (shape == InTotal) {
            const XTemplate t = doc().templates.get(QStringLiteral("Groceries"));
            QCOMPARE(t.amount, -amount - 1250);
            QCOMPARE(t.actKidList.at(lineOf(t.actKidList, food)).amount, -amount);
        } else {
            QCOMPARE(doc().templates.get(QStringLiteral("Lunch")).amount, -amount);
        }
        break;
    case StartWizard: {
        const XTemplate t = doc().templates.get(QStringLiteral("New Template"));
        QCOMPARE(t.amount, amount);
        if (shape == InTotal) {
            QCOMPARE(t.actKidList.size(), 11);
            qint64 sum = 0;
            for (const XTemplate& line : t.actKidList) {
                QVERIFY(line.amount > 0 && line.amount < amount);
                sum += line.amount;
            }
            QCOMPARE(sum, amount);
        }
        break;
    }
    case TransactionEditor:
        if (shape == InTotal) {
            QCOMPARE(manager.data(splitXid).amount, -amount - 1250);
        } else {
            const qint64 sign = shape == OnBalance ? 1 : -1;
            QCOMPARE(madeAmounts(), QList<qint64>{sign * amount});
        }
        break;
    case Import:
        QCOMPARE(madeAmounts(), QList<qint64>{amount});
        break;
    case ZeroOut:
        QCOMPARE(doc().envelopes.envelopeById(spare)->balance(), qint64(0));
        QCOMPARE(doc().envelopes.envelopeById(extra)->balance(), amount);
        break;
    case Plan: {
        const XTemplate pay = doc().templates.get(QStringLiteral("Pay"));
        QCOMPARE(pay.amount, amount);
        QCOMPARE(pay.actKidList.size(), 1);
        QCOMPARE(pay.actKidList.at(0).envelope, food);
        break;
    }
    case SearchReplace:
        for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
            const XData& record = manager.data(xid);
            if (record.isFree() || record.type == ActMultKid)
                continue;
            QCOMPARE(XData::text(record.pyto), QStringLiteral("Market"));
            QCOMPARE(magnitudeOf(record.amount), quint64(record.type == Simple ? amount : 0));
        }
        break;
    }
}

void TestBoundedWrites::withinTheBoundOrRefused_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("shape");
    QTest::addColumn<qint64>("amount");
    // The box of the refusal, "title: text"; none where the place stores the amount.
    QTest::addColumn<QStringList>("refusal");

    const QString beyond = amountBeyondBoundMessage();
    const auto box = [](const char* title, const QString& text) {
        return QStringList{QString::fromLatin1(title) + QStringLiteral(": ") + text};
    };

    QTest::newRow("template editor: the bound")
        << int(TemplateEditor) << int(Alone) << bound << QStringList();
    QTest::newRow("template editor: a cent past the bound")
        << int(TemplateEditor) << int(Alone) << bound + 1 << box("Template Error", beyond);
    QTest::newRow("template editor: a line at the bound beside another")
        << int(TemplateEditor) << int(InTotal) << bound << box("Template Error", beyond);
    QTest::newRow("template editor: lines adding up to the bound")
        << int(TemplateEditor) << int(InTotal) << bound - 1250 << QStringList();

    QTest::newRow("start wizard: an income at the bound")
        << int(StartWizard) << int(Alone) << bound << QStringList();
    QTest::newRow("start wizard: an income a cent past the bound")
        << int(StartWizard) << int(Alone) << bound + 1 << box("Template Error", beyond);
    QTest::newRow("start wizard: an income at the bound shared by the plan")
        << int(StartWizard) << int(InTotal) << bound << QStringList();

    QTest::newRow("transaction editor: a payment at the bound")
        << int(TransactionEditor) << int(Alone) << bound << QStringList();
    QTest::newRow("transaction editor: a payment a cent past the bound")
        << int(TransactionEditor) << int(Alone) << bound + 1 << box("Transaction Error", beyond);
    QTest::newRow("transaction editor: a split line at the bound beside another")
        << int(TransactionEditor) << int(InTotal) << bound << box("Transaction Error", beyond);
    QTest::newRow("transaction editor: split lines adding up to the bound")
        << int(TransactionEditor) << int(InTotal) << bound - 1250 << QStringList();
    QTest::newRow("transaction editor: a deposit at the bound onto money held")
        << int(TransactionEditor) << int(OnBalance) << bound
        << box("Transaction Error", balanceBeyondBoundMessage(QStringLiteral("the balance of \"Savings\"")));

    QTest::newRow("import: a line at the bound") << int(Import) << int(Alone) << bound << QStringList();
    QTest::newRow("import: a line a cent past the bound")
        << int(Import) << int(Alone) << bound + 1
        << box("Problem Importing File",
               QStringLiteral(
                   "Line 2 of the statement holds the amount 10,000,000,000,000.00, beyond the largest "
                   "amount Velmora can keep (9,999,999,999,999.99 either way). Nothing was imported."));
    QTest::newRow("import: two lines at the bound")
        << int(Import) << int(OnBalance) << bound
        << box("Problem Importing File",
               QStringLiteral(
                   "The statement cannot be imported: its record of 2024-06-04 for \"SECOND WIRE\" "
                   "(9,999,999,999,999.99) would take the balance of \"Checking\" beyond "
                   "9,999,999,999,999.99 either way, the most Velmora can hold."));

    // Zero Out refuses before its editor opens, where nothing the user typed is to blame.
    const QString zeroOutTooLarge = QStringLiteral(
        "As of 31 May 2024 the selected envelopes hold more than 9,999,999,999,999.99 either way, "
        "more than one transaction can move. Zero Out fewer envelopes at a time, or as of "
        "another date.");
    QTest::newRow("zero out: an envelope at the bound")
        << int(ZeroOut) << int(Alone) << bound << QStringList();
    QTest::newRow("zero out: two envelopes at the bound together")
        << int(ZeroOut) << int(InTotal) << bound << box("Zero Out", zeroOutTooLarge);
    QTest::newRow("zero out: an envelope past the bound as of the date")
        << int(ZeroOut) << int(OnBalance) << bound << box("Zero Out", zeroOutTooLarge);

    QTest::newRow("plan: a share at the bound") << int(Plan) << int(Alone) << bound << QStringList();
    QTest::newRow("plan: a share at the bound beside another")
        << int(Plan) << int(InTotal) << bound
        << box("Allocation Plan",
               QStringLiteral(
                   "The shares of the template \"Pay\" add up to more than %1 either way, the most a "
                   "template can hold. Lower a share, then press OK again.")
                   .arg(boundText()));

    QTest::newRow("search and replace: records at the bound renamed")
        << int(SearchReplace) << int(Alone) << bound
        << QStringList{QStringLiteral("Search and Replace: 2 Transactions Modified.")};
}

void TestBoundedWrites::withinTheBoundOrRefused()
{
    QFETCH(int, place);
    QFETCH(int, shape);
    QFETCH(qint64, amount);
    QFETCH(QStringList, refusal);

    makeBudget(Place(place));
    prepare(Place(place), Shape(shape), amount);
    QVERIFY2(doc().integrityProblem().isEmpty(), qPrintable(doc().integrityProblem()));
    slotsBefore = doc().manager.slotCount();
    const QByteArray before = doc().payload();
    const QStringList moneyBefore = moneyOf(doc());

    QStringList boxes;
    if (place == Import) {
        write(Place(place), Shape(shape), amount);
        boxes = importBoxes;
    } else {
        const testsupport::MessageBoxLog log;
        write(Place(place), Shape(shape), amount);
        boxes = log.boxes();
    }
    if (QTest::currentTestFailed())
        return;

    const bool informed = place == SearchReplace;
    if (refusal.isEmpty() || informed) {
        QCOMPARE(boxes, refusal);
        checkStored(Place(place), Shape(shape), amount);
    } else {
        QCOMPARE(boxes, refusal);
        if (place == Import)
            QCOMPARE(moneyOf(doc()), moneyBefore);
        else
            QVERIFY(doc().payload() == before);
    }
    if (QTest::currentTestFailed())
        return;

    // Whatever the place left, the budget is saved and opens again with the same bytes.
    QVERIFY2(doc().integrityProblem().isEmpty(), qPrintable(doc().integrityProblem()));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bounded.vmq"));
    doc().save(path);
    VelmoraData reopened;
    reopened.load(path);
    QCOMPARE(reopened.payload(), doc().payload());
}

QTEST_MAIN(TestBoundedWrites)
#include "tst_boundedwrites.moc"
