// The template list pane over the test shell: its rows, sorts and stored keys, and the
// commands add, delete, edit, clone, create a transaction and help, with what each leaves
// selected.
#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "ledger/xitemdialog.h"
#include "templates/xtemplatedialog.h"
#include "templates/xtemplatelistmodel.h"
#include "templates/xtemplatelistview.h"
#include "templates/xtemplatelistwidget.h"

#include <QComboBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

#include "tests/support/budgetfixture.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::BudgetFixture;
using testsupport::whenModal;

// The sort keys the model reads when a pane is built; sorts writes them before makePane, and
// headerSortIsStoredAndKept reads them back after a header change. The field is a column id, and a
// value such as 7 names no column.
const QString sortFieldKey = QStringLiteral("XTemplateListModel.sortField");
const QString sortOrderKey = QStringLiteral("XTemplateListModel.sortOrder");

// A box as the user saw it.
struct Box
{
    // Stays false until the answer actually fires, so a test can tell "no box opened" from a box
    // with empty texts.
    bool shown = false;
    QString title;
    QString text;
    QWidget* parent = nullptr;
};

// Answers the next message box, if one opens, with the given button.
void answerBox(Box& box, QMessageBox::StandardButton answer)
{
    // The box is captured by reference, so it must outlive the answer; each test keeps its Box on
    // the stack past drain(). The title, text and parent are copied before the click because the
    // click closes the box.
    whenModal<QMessageBox>(
        [&box, answer](QMessageBox* shown) {
            box = {true, shown->windowTitle(), shown->text(), shown->parentWidget()};
            shown->button(answer)->click();
        },
        30);
}

// Lets every pending answer run or give up, so none is left for the next test.
void drain()
{
    // A fixed number of event rounds with no sleeping between them, so it only gets as far as the
    // queued events reach.
    for (int i = 0; i < 40; ++i)
        QCoreApplication::processEvents();
}

// Runs action on the template editor when it opens and records the name it opened with;
// an action that leaves the editor open cancels it.
void inEditor(QString& openedWith, std::function<void(XTemplateDialog*)> action)
{
    // The name is read before action runs, so openedWith records what the editor opened with and
    // not what the action typed. An empty name is what a new template shows. Tests preset
    // openedWith to "not opened" to tell an empty name from no editor at all.
    whenModal<XTemplateDialog>(
        [&openedWith, action](XTemplateDialog* dialog) {
            openedWith = dialog->findChild<QLineEdit*>("name")->text();
            if (action)
                action(dialog);
            // pressOk on an accepted edit closes the dialog. A refused OK, such as a taken name,
            // leaves it open, and this reject closes it so the test goes on.
            if (dialog->isVisible())
                dialog->reject();
        },
        30);
}

void pressOk(XTemplateDialog* dialog)
{
    // Clicks the button box's Ok button rather than calling accept(), so the dialog's own checks
    // on OK run as a user would meet them.
    dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
}

} // namespace

// Each test gets a fresh shell from init and loses it in cleanup. Templates are usually added
// before makePane builds the pane, so the pane starts from a filled store.
class TestXTemplateList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sorts_data();
    void sorts();
    void headerSortIsStoredAndKept();
    void cells();
    void columnWeights();
    void deleteSelects_data();
    void deleteSelects();
    void nothingSelected();
    void clones_data();
    void clones();
    void add_data();
    void add();
    void edit_data();
    void edit();
    void okWithoutEditStoresNothing_data();
    void okWithoutEditStoresNothing();
    void create_data();
    void create();
    void doubleClick_data();
    void doubleClick();
    void typingFindsNothing();
    void buttons();

private:
    // These accessors reach into the shell and are valid only between init and cleanup.
    VelmoraData& document() { return shell->document; }
    XTemplateList& store() { return shell->document.templates; }
    void addTemplate(const QString& name, bool inPlan = false);
    void makePane();
    QStringList column(int section) const;
    QString selected() const;
    void select(const QString& name) { pane->view->selectItem(name, 0); }

    // Rebuilt for every test; the pane is released before it in cleanup.
    std::unique_ptr<testsupport::TestShell> shell;
    std::unique_ptr<XTemplateListWidget> pane;
    // Id of the "Checking" account made in init. Every template from addTemplate points at it, and
    // clones checks that the copy keeps it. It is -1 before init runs.
    qint32 account = -1;
};

void TestXTemplateList::initTestCase()
{
    // Loads the application's compiled resources into the test binary.
    Q_INIT_RESOURCE(velmora);
    // Names sort in the user's collation; the test's user reads English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestXTemplateList::init()
{
    shell = std::make_unique<testsupport::TestShell>();
    // Cleared so that sort keys or column widths saved by an earlier test do not leak into this
    // one.
    document().settings.appSettings.clear();
    account = document().accounts.insertAccount(0, Checking, 0);
    document().accounts.accountById(account)->setName("Checking");
    // The account setup above should not count as an edit of the document.
    document().setModified(false);
}

void TestXTemplateList::cleanup()
{
    // Undoes the fixed today that create sets.
    setOvToday(QDate());
    // The pane follows the document's store, so it goes first.
    pane.reset();
    shell.reset();
}

// Planned templates get ActMult, envelope -1 and count 2, while plain ones get Simple with
// envelope 0 and count 1. clones checks that these values survive a copy.
void TestXTemplateList::addTemplate(const QString& name, bool inPlan)
{
    XTemplate t;
    t.name = name;
    t.type = inPlan ? ActMult : Simple;
    t.account = account;
    t.envelope = inPlan ? -1 : 0;
    t.inPlan = inPlan;
    t.count = inPlan ? 2 : 1;
    // Straight into the map: add would make "Pay (2)" plain "Pay".
    store().templates.insert(name, t);
    // Since add is bypassed, this emit is what lets an already built pane take in the new entry;
    // headerSortIsStoredAndKept adds "aardvark" this way.
    emit store().changed();
}

void TestXTemplateList::makePane()
{
    // Built with no parent and handed to the shell's last pane slot. The fixed size gives the
    // header real widths to share in columnWeights.
    pane = std::make_unique<XTemplateListWidget>(nullptr);
    shell->setPanes(nullptr, nullptr, pane.get());
    pane->resize(480, 300);
}

// Reads the display text of one section for every model row, in row order, so sorts can compare it
// against an expected list.
QStringList TestXTemplateList::column(int section) const
{
    QStringList texts;
    for (int row = 0; row < pane->model->rowCount(); ++row)
        texts << pane->model->index(row, section).data().toString();
    return texts;
}

// Returns an empty string when no row is selected, so tests write "" for "nothing selected".
QString TestXTemplateList::selected() const
{
    const OvTableView::Selection selection = pane->view->getSelection();
    return selection.key.isValid() ? selection.key.toString() : QString();
}

// The store holds cherry (No), Banana (Yes), apple (No) and Date (Yes). Name ascending gives
// apple, Banana, cherry, Date, so case is ignored under the English collation.
void TestXTemplateList::sorts_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("names"); // empty where equal flags leave the order open
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<int>("indicator");

    QTest::newRow("name ascending") << 0 << 0 << QStringList{"apple", "Banana", "cherry", "Date"}
                                    << QStringList{"No", "Yes", "No", "Yes"} << 0;
    QTest::newRow("name descending") << 0 << 1 << QStringList{"Date", "cherry", "Banana", "apple"}
                                     << QStringList{"Yes", "No", "Yes", "No"} << 0;
    QTest::newRow("in plan ascending")
        << 1 << 0 << QStringList() << QStringList{"No", "No", "Yes", "Yes"} << 1;
    QTest::newRow("in plan descending")
        << 1 << 1 << QStringList() << QStringList{"Yes", "Yes", "No", "No"} << 1;
    // No column of that id: the store's order, no indicator.
    QTest::newRow("unknown column") << 7 << 0 << QStringList{"Banana", "Date", "apple", "cherry"}
                                    << QStringList{"Yes", "Yes", "No", "No"} << -1;
}

void TestXTemplateList::sorts()
{
    QFETCH(int, field);
    QFETCH(int, order);
    QFETCH(QStringList, names);
    QFETCH(QStringList, flags);
    QFETCH(int, indicator);

    for (const QString& name : {"cherry", "Banana", "apple", "Date"})
        addTemplate(name, name == QLatin1String("Banana") || name == QLatin1String("Date"));
    // Written before makePane, because the pane reads the sort only when it is built.
    document().settings.setValue(SettingsScope::Application, sortFieldKey, field);
    document().settings.setValue(SettingsScope::Application, sortOrderKey, order);
    makePane();

    // With two Yes and two No rows, the order within each group is open, so only the flag column
    // is checked.
    if (!names.isEmpty())
        QCOMPARE(column(0), names);
    QCOMPARE(column(1), flags);
    QCOMPARE(pane->view->horizontalHeader()->sortIndicatorSection(), indicator);
    // An order is only meaningful when a section carries the indicator.
    if (indicator != -1)
        QCOMPARE(int(pane->view->horizontalHeader()->sortIndicatorOrder()), order);
}

void TestXTemplateList::headerSortIsStoredAndKept()
{
    for (const QString& name : {"apple", "Banana", "cherry"})
        addTemplate(name, name == QLatin1String("Banana"));
    makePane();
    QCOMPARE(column(0), QStringList({"apple", "Banana", "cherry"}));

    // What a click on the In Plan header does, twice.
    pane->view->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    pane->view->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    QCOMPARE(column(1), QStringList({"Yes", "No", "No"}));
    QCOMPARE(document().settings.value(SettingsScope::Application, sortFieldKey, -1).toInt(), 1);
    QCOMPARE(document().settings.value(SettingsScope::Application, sortOrderKey, -1).toInt(), 1);

    // A rebuild keeps the sort: the new planned template joins the top.
    addTemplate("aardvark", true);
    QCOMPARE(column(1), QStringList({"Yes", "Yes", "No", "No"}));
    QVERIFY(column(0).indexOf("aardvark") < 2);
    QCOMPARE(pane->view->horizontalHeader()->sortIndicatorSection(), 1);

    // A new pane opens in the stored sort.
    pane.reset();
    makePane();
    QCOMPARE(column(1), QStringList({"Yes", "Yes", "No", "No"}));
}

void TestXTemplateList::cells()
{
    addTemplate("Rent");
    makePane();
    QAbstractItemModel* model = pane->model;

    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Template"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("In Plan"));
    QCOMPARE(model->index(0, 0).data(Qt::EditRole).toString(), QStringLiteral("Rent"));
    QCOMPARE(model->index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("No"));
    QCOMPARE(model->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(model->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QVERIFY(!model->index(0, 0).data(Qt::ToolTipRole).isValid());
    // Row 1 does not exist with one template, and column 2 does not exist with two columns; both
    // must give an invalid value rather than fail.
    QVERIFY(!model->index(1, 0).data().isValid());
    QVERIFY(!model->index(0, 2).data().isValid());
    QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(model->flags(model->index(0, 1)) & Qt::ItemIsSelectable);

    // The cells read the store itself, not what the rows were built from.
    store().templates["Rent"].inPlan = true;
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Yes"));
}

void TestXTemplateList::columnWeights()
{
    addTemplate("Rent");
    makePane();
    // Shown and exposed so the header has laid out real section sizes.
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
    QHeaderView* header = pane->view->horizontalHeader();
    // The default weights 100 and 20 give the name five sixths of the width.
    const double share = double(header->sectionSize(0)) / (header->sectionSize(0) + header->sectionSize(1));
    QVERIFY2(qAbs(share - 5.0 / 6) < 0.02, qPrintable(QString::number(share)));

    // Doubling the In Plan column from about a sixth of the width would weigh it near 40 against
    // the name's 100. The check only asks for more than 30, which the default 20 cannot pass.
    header->resizeSection(1, header->sectionSize(1) * 2);
    pane->view->saveSettings();
    VelmoraSettings& settings = document().settings;
    const QVariant name =
        settings.value(SettingsScope::Application, "XTemplateListView.colWidthName", QVariant());
    const QVariant inPlan =
        settings.value(SettingsScope::Application, "XTemplateListView.colWidthInPlan", QVariant());
    QCOMPARE(name.toDouble(), 100.0);
    QVERIFY(inPlan.toDouble() > 30);

    // The next pane reads them back.
    pane.reset();
    makePane();
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
    header = pane->view->horizontalHeader();
    // The ratio In Plan to name must be above 0.30, so the reloaded pane used the stored weight
    // and not the default 0.2.
    QVERIFY(header->sectionSize(1) * 100 > header->sectionSize(0) * 30);
}

// After a delete, the selection moves to the next row, or to the previous one when the last row
// went. With the only row gone nothing is selected, and a No leaves the store and the selection
// untouched.
void TestXTemplateList::deleteSelects_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("selectedAfter");
    QTest::addColumn<QStringList>("left");

    const QStringList three = {"Alpha", "Beta", "Gamma"};
    QTest::newRow("middle row") << three << "Beta" << true << "Gamma" << QStringList{"Alpha", "Gamma"};
    QTest::newRow("first row") << three << "Alpha" << true << "Beta" << QStringList{"Beta", "Gamma"};
    QTest::newRow("last row") << three << "Gamma" << true << "Beta" << QStringList{"Alpha", "Beta"};
    QTest::newRow("only row") << QStringList{"Alpha"} << "Alpha" << true << "" << QStringList();
    QTest::newRow("answered No") << three << "Beta" << false << "Beta" << three;
}

void TestXTemplateList::deleteSelects()
{
    QFETCH(QStringList, names);
    QFETCH(QString, chosen);
    QFETCH(bool, yes);
    QFETCH(QString, selectedAfter);
    QFETCH(QStringList, left);

    for (const QString& name : names)
        addTemplate(name);
    makePane();
    select(chosen);
    QCOMPARE(selected(), chosen);

    Box box;
    // Registered before onDelItem, because the confirmation is modal and would block the call
    // until it is answered.
    answerBox(box, yes ? QMessageBox::Yes : QMessageBox::No);
    pane->view->onDelItem();
    drain();

    QVERIFY(box.shown);
    QCOMPARE(box.title, QStringLiteral("Delete Template"));
    QCOMPARE(box.text, QStringLiteral("Are you sure you want to delete the selected Template?"));
    // The confirmation is expected to open without a parent widget.
    QVERIFY(!box.parent);
    QCOMPARE(store().names(false), left);
    // Both the store and the rows are checked, so the pane must have rebuilt after the delete.
    QCOMPARE(column(0), left);
    QCOMPARE(selected(), selectedAfter);
}

// All three watchers are set before the calls. Any editor, box or transaction dialog that opened
// would be recorded and closed instead of blocking.
void TestXTemplateList::nothingSelected()
{
    makePane();
    // An empty store: the commands on a selection do nothing at all.
    Box box;
    answerBox(box, QMessageBox::Yes);
    QString opened;
    inEditor(opened, nullptr);
    bool created = false;
    whenModal<XItemDialog>(
        [&created](XItemDialog* dialog) {
            created = true;
            dialog->reject();
        },
        30);
    pane->view->onDelItem();
    pane->view->onEditItem();
    pane->view->onCloneItem();
    pane->view->onCreateXItem();
    drain();
    QVERIFY(!box.shown);
    QVERIFY(opened.isEmpty());
    QVERIFY(!created);
    QVERIFY(store().names(false).isEmpty());

    // Rows without a selection: the same.
    addTemplate("Rent");
    // The row was added after the pane was built, and the selection is cleared so that none of the
    // commands has a row to act on.
    pane->view->clearSelection();
    QVERIFY(selected().isEmpty());
    // The same box and opened variables are reused; the first half left them unset, so any change
    // now comes from this half.
    answerBox(box, QMessageBox::Yes);
    inEditor(opened, nullptr);
    whenModal<XItemDialog>(
        [&created](XItemDialog* dialog) {
            created = true;
            dialog->reject();
        },
        30);
    pane->view->onDelItem();
    pane->view->onEditItem();
    pane->view->onCloneItem();
    pane->view->onCreateXItem();
    drain();
    QVERIFY(!box.shown);
    QVERIFY(opened.isEmpty());
    QVERIFY(!created);
    QCOMPARE(store().names(false), QStringList{"Rent"});
}

void TestXTemplateList::clones_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("clone");

    // "Rent" and "Rent (2)" both exist, so the clone takes the next free number, 3.
    QTest::newRow("next free number") << QStringList{"Rent", "Rent (2)"} << "Rent"
                                      << "Rent (3)";
    QTest::newRow("first copy") << QStringList{"Rent"} << "Rent"
                                << "Rent (2)";
    // With "Pay (2)" alone, the base name "Pay" is free and the clone takes it. This is why
    // addTemplate must bypass add.
    QTest::newRow("number dropped when free") << QStringList{"Pay (2)"} << "Pay (2)"
                                              << "Pay";
}

void TestXTemplateList::clones()
{
    QFETCH(QStringList, names);
    QFETCH(QString, chosen);
    QFETCH(QString, clone);

    // Planned templates, so the copy's inPlan, count 2 and ActMult type show whether the fields
    // are carried over.
    for (const QString& name : names)
        addTemplate(name, true);
    makePane();
    select(chosen);
    // Clone opens no dialog; the copy and the selection move are checked right away without
    // drain().
    pane->view->onCloneItem();

    QCOMPARE(store().names(false).size(), names.size() + 1);
    QVERIFY(store().contains(clone));
    QCOMPARE(selected(), clone);
    const XTemplate copy = store().get(clone);
    QVERIFY(copy.inPlan);
    QCOMPARE(copy.count, 2);
    QCOMPARE(copy.type, qint32(ActMult));
    QCOMPARE(copy.account, account);
}

void TestXTemplateList::add_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("selectedAfter");

    // Typing "Gas (4)" with "Gas" free stores plain "Gas", and the selection follows the stored
    // name rather than the typed one.
    QTest::newRow("store's name selected") << "Gas (4)" << true << "" << QStringList{"Gas", "Rent"} << "Gas";
    QTest::newRow("cancelled") << "Gas" << false << "" << QStringList{"Rent"} << "Rent";
    // The taken name brings up the refusal box, the editor stays open until inEditor rejects it,
    // and the store and selection are unchanged.
    QTest::newRow("taken name refused")
        << "Rent" << true << "The Template must have a unique name." << QStringList{"Rent"} << "Rent";
}

void TestXTemplateList::add()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, refusal);
    QFETCH(QStringList, names);
    QFETCH(QString, selectedAfter);

    addTemplate("Rent");
    makePane();
    select("Rent");

    // The preset value tells "editor opened with an empty name" apart from "editor never opened".
    QString opened = QStringLiteral("not opened");
    int openedType = -1;
    Box box;
    inEditor(opened, [&](XTemplateDialog* dialog) {
        openedType = dialog->findChild<QComboBox*>("xType")->currentIndex();
        dialog->findChild<QLineEdit*>("name")->setText(typed);
        if (ok) {
            // Set inside the action, before OK, because the refusal box opens from within the OK
            // click.
            answerBox(box, QMessageBox::Ok);
            pressOk(dialog);
        }
    });
    pane->view->onAddItem();
    drain();

    QCOMPARE(opened, QString());
    QCOMPARE(openedType, 0);
    QCOMPARE(box.shown, !refusal.isEmpty());
    QCOMPARE(box.text, refusal);
    QCOMPARE(store().names(false), names);
    QCOMPARE(selected(), selectedAfter);
    // Only the "store's name selected" row creates Gas; a new template is expected to keep the
    // editor's first type, Simple.
    if (store().contains("Gas"))
        QCOMPARE(store().get("Gas").type, qint32(Simple));
}

void TestXTemplateList::edit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("selectedAfter");

    // After a rename, the test expects no row selected. Keeping the same name keeps the selection,
    // as does cancelling.
    QTest::newRow("same name") << "Rent" << true << QStringList{"Gas", "Rent"} << "Rent";
    QTest::newRow("renamed") << "Lease" << true << QStringList{"Gas", "Lease"} << "";
    QTest::newRow("cancelled") << "Lease" << false << QStringList{"Gas", "Rent"} << "Rent";
}

void TestXTemplateList::edit()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QStringList, names);
    QFETCH(QString, selectedAfter);

    addTemplate("Gas");
    addTemplate("Rent");
    makePane();
    select("Rent");

    QString opened;
    inEditor(opened, [&](XTemplateDialog* dialog) {
        dialog->findChild<QLineEdit*>("name")->setText(typed);
        // The memo is typed in every case; only an OK stores it.
        dialog->findChild<QLineEdit*>("memo")->setText("edited");
        if (ok)
            pressOk(dialog);
    });
    pane->view->onEditItem();
    drain();

    QCOMPARE(opened, QStringLiteral("Rent"));
    QCOMPARE(store().names(false), names);
    // names.last() is the edited template in each row: Rent, or Lease after the rename.
    QCOMPARE(store().get(names.last()).memo, ok ? QStringLiteral("edited") : QString());
    QCOMPARE(selected(), selectedAfter);
}

void TestXTemplateList::okWithoutEditStoresNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("memo");

    // Texts never set, and split lines in another order than the editor's table shows them.
    QTest::newRow("simple") << int(Simple) << QString();
    QTest::newRow("transfer") << int(Xfer) << QString();
    QTest::newRow("account multiple in the plan") << int(ActMult) << QString();
    QTest::newRow("envelope multiple") << int(EnvMult) << QString();
    QTest::newRow("simple, memo typed") << int(Simple) << "edited";
    QTest::newRow("account multiple, memo typed") << int(ActMult) << "edited";
}

void TestXTemplateList::okWithoutEditStoresNothing()
{
    QFETCH(int, type);
    QFETCH(QString, memo);

    const qint32 savings = BudgetFixture::addAccount(document(), "Savings");
    const qint32 rent = BudgetFixture::addEnvelope(document(), "Rent");
    const qint32 food = BudgetFixture::addEnvelope(document(), "Food");
    // Builds one split line of a multiple template from its type, account, envelope and amount.
    auto line = [](qint32 lineType, qint32 account, qint32 envelope, qint64 amount) {
        XTemplate l;
        l.type = lineType;
        l.account = account;
        l.envelope = envelope;
        l.amount = amount;
        return l;
    };

    XTemplate t;
    t.name = "Pay";
    t.type = type;
    switch (type) {
    case Xfer:
        t.account = account;
        t.account2 = savings;
        t.amount = -5000;
        break;
    case ActMult:
        t.account = account;
        t.inPlan = true;
        t.count = 2;
        t.span = SpanWeek;
        t.actKidList = {line(ActMultKid, -1, rent, 5000), line(ActMultKidXfer, savings, -1, 1000),
                        line(ActMultKid, -1, food, 40000)};
        // The total of the lines, 5000 + 1000 + 40000 = 46000.
        t.amount = 46000;
        break;
    case EnvMult:
        t.envelope = 0;
        t.envKidList = {line(EnvMultKidXfer, -1, rent, 300), line(EnvMultKidXfer, -1, food, 200)};
        // The total of the lines, 300 + 200 = 500.
        t.amount = 500;
        break;
    default:
        t.account = account;
        t.envelope = food;
        t.amount = -1234;
        break;
    }
    // A valid template lets the editor's OK pass without a box, which the check on box.shown below
    // relies on.
    QVERIFY(t.validate(document().accounts, document().envelopes).valid);
    store().add(t);
    makePane();
    select("Pay");
    // Reset after the add and the pane build, so only the editor's OK can mark the document
    // modified.
    document().setModified(false);
    // Serialises the stored template, so a byte compare catches a change in any field, including
    // the order of the split lines.
    auto bytes = [this]() {
        QByteArray b;
        QDataStream out(&b, QIODevice::WriteOnly);
        out << store().get("Pay");
        return b;
    };
    const QByteArray before = bytes();
    QSignalSpy changed(&store(), &XTemplateList::changed);

    QString opened;
    Box box;
    bool accepted = false;
    inEditor(opened, [&](XTemplateDialog* dialog) {
        if (!memo.isNull())
            dialog->findChild<QLineEdit*>("memo")->setText(memo);
        answerBox(box, QMessageBox::Ok);
        pressOk(dialog);
        // Read right after the click, while the dialog still reports how it was closed.
        accepted = dialog->result() == QDialog::Accepted;
    });
    pane->view->onEditItem();
    drain();

    QCOMPARE(opened, QStringLiteral("Pay"));
    QVERIFY2(!box.shown, qPrintable(box.text));
    QVERIFY(accepted);
    if (memo.isNull()) {
        QVERIFY(!document().modified);
        QCOMPARE(changed.size(), 0);
        QVERIFY(bytes() == before);
    } else {
        QCOMPARE(store().get("Pay").memo, memo);
        // A real edit gives exactly one changed signal and marks the document modified.
        QCOMPARE(changed.size(), 1);
        QVERIFY(document().modified);
    }
}

void TestXTemplateList::create_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("records");

    QTest::newRow("saved") << true << 2;
    QTest::newRow("cancelled") << false << 0;
}

void TestXTemplateList::create()
{
    QFETCH(bool, save);
    QFETCH(int, records);

    // A fixed today, so the dates the transaction dialog fills in can be compared.
    setOvToday(QDate(2026, 3, 14));
    const qint32 savings = document().accounts.insertAccount(0, Savings, 1);
    document().accounts.accountById(savings)->setName("Savings");
    XTemplate t;
    t.name = QStringLiteral("Saving");
    t.type = Xfer;
    t.account = account;
    t.account2 = savings;
    t.amount = -2500;
    t.pyto = QStringLiteral("Bank");
    store().add(t);
    // Copied before the dialog opens, so equals below can show that creating a transaction left
    // the template untouched.
    const XTemplate before = store().get("Saving");
    makePane();
    select("Saving");

    QList<QDate> dates;
    QString payee;
    whenModal<XItemDialog>(
        [&](XItemDialog* dialog) {
            // Both the date and the transfer's to-date come from today, since the template carries
            // no date.
            dates = {readDateField(dialog->date->text()), readDateField(dialog->xferDateTo->text())};
            payee = dialog->pyto->text();
            if (save)
                dialog->buttonBox->button(QDialogButtonBox::Close)->click();
            else
                dialog->reject();
        },
        30);
    pane->view->onCreateXItem();
    drain();

    QCOMPARE(payee, QStringLiteral("Bank"));
    QCOMPARE(dates, QList<QDate>({QDate(2026, 3, 14), QDate(2026, 3, 14)}));
    // The two sides of the transfer, or nothing.
    QCOMPARE(int(document().manager.slotCount()), records);
    if (save)
        QCOMPARE(document().manager.data(0).date, QDate(2026, 3, 14));
    // The template itself stays as it was, with no date of its own.
    const XTemplate after = store().get("Saving");
    QVERIFY(after.equals(before));
    QVERIFY(after.date.isNull() && after.date2.isNull());
    QCOMPARE(store().names(false), QStringList{"Saving"});
    QCOMPARE(selected(), QStringLiteral("Saving"));
}

void TestXTemplateList::doubleClick_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("onRow");
    QTest::addColumn<QString>("opened");

    // A double-click on a row opens that row, here Gas, even with nothing selected.
    QTest::newRow("on a row") << "" << true << "Gas";
    // Below the rows, the editor opens for the selected template; with nothing selected, it does
    // not open and openedWith stays empty.
    QTest::newRow("below the rows") << "Rent" << false << "Rent";
    QTest::newRow("below the rows, nothing selected") << "" << false << "";
}

void TestXTemplateList::doubleClick()
{
    QFETCH(QString, chosen);
    QFETCH(bool, onRow);
    QFETCH(QString, opened);

    addTemplate("Gas");
    addTemplate("Rent");
    makePane();
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
    if (!chosen.isEmpty())
        select(chosen);

    QString openedWith;
    inEditor(openedWith, nullptr);
    const QRect firstRow = pane->view->visualRect(pane->model->index(0, 0));
    // 80 pixels below the first row's bottom, meant to land past both rows in the 300-pixel-high
    // pane.
    const QPoint where = onRow ? firstRow.center() : QPoint(firstRow.center().x(), firstRow.bottom() + 80);
    QTest::mouseDClick(pane->view->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    drain();

    QCOMPARE(openedWith, opened);
}

void TestXTemplateList::typingFindsNothing()
{
    for (const QString& name : {"apple", "Banana", "cherry"})
        addTemplate(name);
    makePane();
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
    select("apple");
    // Typing "ch" would jump a stock item view to "cherry"; here the selection must stay on apple.
    QTest::keyClicks(pane->view, "ch");
    QCOMPARE(selected(), QStringLiteral("apple"));
}

void TestXTemplateList::buttons()
{
    addTemplate("Rent");
    makePane();
    select("Rent");

    // Clone runs first, so "Rent (2)" exists and is selected for the edit and delete buttons that
    // follow.
    pane->findChild<QToolButton*>("buttonCloneTemplate")->click();
    QCOMPARE(selected(), QStringLiteral("Rent (2)"));

    QString opened = QStringLiteral("not opened");
    inEditor(opened, nullptr);
    pane->findChild<QToolButton*>("buttonEditTemplate")->click();
    drain();
    QCOMPARE(opened, QStringLiteral("Rent (2)"));

    opened = QStringLiteral("not opened");
    inEditor(opened, nullptr);
    // The add editor opens with an empty name and is cancelled by inEditor, leaving the selection
    // on "Rent (2)".
    pane->findChild<QToolButton*>("buttonAddTemplate")->click();
    drain();
    QCOMPARE(opened, QString());

    Box box;
    answerBox(box, QMessageBox::Yes);
    // Yes deletes the selected "Rent (2)", leaving only "Rent".
    pane->findChild<QToolButton*>("buttonDelTemplate")->click();
    drain();
    QCOMPARE(store().names(false), QStringList{"Rent"});

    bool created = false;
    whenModal<XItemDialog>(
        [&created](XItemDialog* dialog) {
            created = true;
            dialog->reject();
        },
        30);
    pane->findChild<QToolButton*>("buttonCreateXItem")->click();
    drain();
    QVERIFY(created);

    pane->findChild<QToolButton*>("buttonTemplateHelp")->click();
    // The help button records its topic in the shell rather than opening help.
    QCOMPARE(shell->helpTopics, QStringList{"Templates"});
}

// Builds the test application and runs every private slot, with init and cleanup around each test
// and each data row.
QTEST_MAIN(TestXTemplateList)
#include "tst_xtemplatelist.moc"
