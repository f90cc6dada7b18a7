/*
 * Exercises the account list pane through its widget, view and model, and through the properties
 * and account-select dialogs, against a small tree of groups and accounts that init adds to the
 * global document before each test. Each test gets a new pane handed to a test shell, and the
 * tests read back what the shell collected: helpTopics, configPages, reportsRun and the tabs'
 * accountViews. Menus, message boxes and dialogs are answered by handlers armed with whenMenu,
 * whenBox and whenModal before the call that opens them, since those calls block until the modal
 * closes. Data-driven tests take their rows from the matching _data slot, and the deletion tests
 * also save and reload the document to check what persists.
 */
#include "panes/accountlistmodel.h"
#include "panes/accountlistview.h"
#include "panes/accountlistwidget.h"
#include "panes/accountpropertiesdialog.h"
#include "panes/accountselectdialog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "model/xitem.h"
#include "model/xmanager.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/ownbalances.h"
#include "tests/support/testshell.h"
#include "tests/support/urlrecorder.h"
#include "tests/support/whenmenu.h"
#include "tests/support/whenmodal.h"

using testsupport::BudgetFixture;
using testsupport::MenuSeen;
using testsupport::ownBalances;
using testsupport::whenMenu;
using testsupport::whenModal;

namespace {

// Short name for the global document that init fills and every test reads and changes.
VelmoraData& doc()
{
    return document();
}

// The document's account tree, where the tests look nodes up by name or id.
AccountList& accounts()
{
    return document().accounts;
}

// The id of a name; "" is the root group.
qint32 idNamed(const QString& name)
{
    // The lookup result is dereferenced directly, so a non-empty name must belong to an existing
    // node; the empty name maps to 0 without a lookup, e.g. idNamed("") is 0 and at("") is the
    // root's row.
    return name.isEmpty() ? 0 : accounts().accountByName(name)->id;
}

// Only direct children are listed, in the order the document stores them, so a sort's effect on
// each level can be compared separately; e.g. childNames("Banks") after init is B, A, Sub.
QStringList childNames(const QString& parent)
{
    QStringList names;
    for (const AccountNode* node : accounts().accountById(idNamed(parent))->children)
        names << node->name;
    return names;
}

// The five application settings the view reads; init removes them, and the tests use their
// presence to tell whether the view stored anything.
const QStringList viewKeys = {"AccountListView.displayBalance", "AccountListView.displayRecBalance",
                              "AccountListView.colWidthLabel", "AccountListView.colWidthMoney",
                              "AccountListView.alternateColors"};

// The stored keys among the view's five.
QStringList storedViewKeys()
{
    // The result keeps the order of viewKeys, so a list equal to viewKeys means all five are
    // stored and an empty list means none is.
    QStringList stored;
    for (const QString& key : viewKeys)
        if (doc().settings.appSettings.contains(key))
            stored << key;
    return stored;
}

// Answers the next message box with the button and records what it said.
struct BoxSeen
{
    QString title;
    QString text;
    // The box's parent widget, compared with the view or the shell in deletion.
    QWidget* parent = nullptr;
    // The box's text format, checked to be plain so that names are shown literally.
    Qt::TextFormat format = Qt::AutoText;
};

// Arms a handler for the next QMessageBox only; it must be called before the call that opens the
// box, which blocks until the handler clicks. The box has to offer the answer button, since
// button() is clicked without a check.
void whenBox(BoxSeen* seen, QMessageBox::StandardButton answer)
{
    whenModal<QMessageBox>([seen, answer](QMessageBox* box) {
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->parent = box->parentWidget();
        seen->format = box->textFormat();
        box->button(answer)->click();
    });
}

// Texts the pane's refusals must show word for word; the tests compare them exactly, so any change
// of wording in the pane must be matched here.
const QString rootText = "You cannot delete the Root Account Group.";
// A template name holding HTML tags and an entity character, used to check that the deletion
// question shows names as typed rather than as rich text.
const QString markupName = "<b>Pay</b> & <a href=\"file:///etc/passwd\">here</a>";
const QString groupText =
    "You cannot delete an Account Group that contains other items. Delete or move the items first.";
const QString lastText =
    "You cannot delete all of the Accounts. You need at least one. If you want to delete "
    "all the existing Accounts, first create a new one, then delete the rest.";
// Builds the deletion question; callers pass "s?" or "?", and the deletion rows show that the
// ending follows the number of accounts selected, not of selected rows.
QString questionText(const QString& ending)
{
    return "Are you sure you want to delete the selected Account" + ending
           + "\n\nWhen you delete an Account the balances of all of the Envelopes associated with that "
             "Account are affected. You may also lose valuable information about your spending history. You "
             "might consider creating an Account Group for old, unused Accounts and moving this Account to "
             "that Group.";
}

// The live records of the store, each as "type account envelope amount actCleared
// envCleared date payee", in slot order.
QStringList records(VelmoraData& d)
{
    // Each live record becomes one space-separated line, with its date in ISO form and its payee
    // text last.
    QStringList all;
    // Walks every slot below slotCount, freed ones included, which are skipped below.
    for (qint32 xid = 0; xid < d.manager.slotCount(); ++xid) {
        const XData& r = d.manager.data(xid);
        if (r.isFree())
            continue;
        all << QString("%1 %2 %3 %4 %5 %6 %7 %8")
                   .arg(r.type)
                   .arg(r.account)
                   .arg(r.envelope)
                   .arg(r.amount)
                   .arg(r.actCleared)
                   .arg(r.envCleared)
                   .arg(r.date.toString(Qt::ISODate), XData::text(r.pyto));
    }
    // Sorting makes the result independent of which slots the records occupy, so the store before
    // a save and after a reload compare equal whenever they hold the same records.
    std::sort(all.begin(), all.end());
    return all;
}

// Whether an in-place editor is open in the view.
bool renaming(const QTreeView* view)
{
    // An open in-place editor is a visible QLineEdit under the viewport; hidden leftover editors
    // are not counted.
    for (const QLineEdit* edit : view->viewport()->findChildren<QLineEdit*>())
        if (edit->isVisible())
            return true;
    return false;
}

} // namespace

// Each private slot is a test case that QTest runs between init and cleanup; a slot with a _data
// twin runs once per row added there.
class TestAccountPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void viewSetUp();
    void buttons();
    // Each _data slot fills the table that its test reads with QFETCH, one run per newRow.
    void widths_data();
    void widths();
    void handResize_data();
    void handResize();
    void menuEntries_data();
    void menuEntries();
    void sortDepth_data();
    void sortDepth();
    void insert_data();
    void insert();
    void deletion_data();
    void deletion();
    void deletionKeepsOtherAccounts_data();
    void deletionKeepsOtherAccounts();
    void deletionNamesTemplates_data();
    void deletionNamesTemplates();
    void editProperties_data();
    void editProperties();
    void doubleClickAndEnter();
    void website_data();
    void website();
    void selectDialog();
    void selectAccount_data();
    void selectAccount();

private:
    // Makes the view's viewport the width, the pane shown.
    void setViewportWidth(int width);
    // Maps a fixture name to the model index of its row in the given column; the empty name gives
    // the root's row.
    QModelIndex at(const QString& name, int column = 0) const
    {
        return model->indexOfId(idNamed(name), column);
    }
    // Selects the rows in the order given, the last one current.
    void select(const QStringList& names, int column = 0);

    // Owns the shell for one test; created in init and destroyed in cleanup after the pane.
    std::unique_ptr<testsupport::TestShell> shell;
    // The pane has no parent, so cleanup deletes it itself; view and model are its members,
    // borrowed and cleared with it.
    AccountListWidget* pane = nullptr;
    AccountListView* view = nullptr;
    AccountListModel* model = nullptr;
};

void TestAccountPane::init()
{
    // A new shell per test, so the lists of help topics, config pages, reports and opened tabs
    // start empty each time.
    shell = std::make_unique<testsupport::TestShell>();
    // Removing the five view keys makes the view start from its default weights and column
    // visibility unless a test stores values.
    for (const QString& key : viewKeys)
        doc().settings.appSettings.remove(key);
    // Accounts: Banks (B, A, Sub (Z, Y)), Cards (empty, closed), C.
    const qint32 banks = BudgetFixture::addAccount(doc(), "Banks", Group);
    BudgetFixture::addAccount(doc(), "B", Checking, banks);
    BudgetFixture::addAccount(doc(), "A", Savings, banks);
    const qint32 sub = BudgetFixture::addAccount(doc(), "Sub", Group, banks);
    BudgetFixture::addAccount(doc(), "Z", Cash, sub);
    BudgetFixture::addAccount(doc(), "Y", Cash, sub);
    BudgetFixture::addAccount(doc(), "Cards", Group);
    // Cards is collapsed in the document before the pane exists, so viewSetUp and selectDialog can
    // check that stored expansion is applied.
    accounts().accountByName("Cards")->collapse();
    BudgetFixture::addAccount(doc(), "C", Checking);
    // A window of its own, so that it can be shown without the shell's tabs.
    pane = new AccountListWidget(nullptr);
    // Only the account pane is given; the other two pane arguments stay null.
    shell->setPanes(pane, nullptr, nullptr);
    // The tests drive the view and model directly through the pane's public members.
    view = pane->listView;
    model = pane->listModel;
}

void TestAccountPane::cleanup()
{
    // The pane goes before the document it shows.
    shell->setPanes(nullptr, nullptr, nullptr);
    // Deleted explicitly because it was created without a parent.
    delete pane;
    shell.reset();
    // Nulling the pointers keeps anything from reaching the deleted widgets before init sets them
    // again.
    pane = nullptr;
    view = nullptr;
    model = nullptr;
}

void TestAccountPane::setViewportWidth(int width)
{
    // The pane must be shown and exposed for the viewport to have a real width.
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane));
    // Grows or shrinks the window by the gap between the wanted and the current viewport width,
    // e.g. a viewport of 380 with 400 wanted adds 20 pixels to the window; the height is fixed at
    // 400.
    pane->resize(pane->width() + width - view->viewport()->width(), 400);
    // Waits until the layout settles, since the new size reaches the viewport through the event
    // loop.
    QTRY_COMPARE(view->viewport()->width(), width);
}

void TestAccountPane::select(const QStringList& names, int column)
{
    // Clearing first makes the selection exactly the names given; an empty list leaves nothing
    // selected but keeps the current index.
    view->clearSelection();
    for (const QString& name : names) {
        // Select with Rows adds each whole row without dropping earlier ones, and the last name
        // becomes current, which is the row whose column the context menu's sort entries follow.
        view->selectionModel()->setCurrentIndex(at(name, column),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void TestAccountPane::viewSetUp()
{
    QCOMPARE(view->objectName(), QString("accountView"));
    QCOMPARE(view->parentWidget(), pane);
    QCOMPARE(view->model(), model);
    // Only a click on an already selected row starts renaming; double clicks and F2 must not, as
    // doubleClickAndEnter checks.
    QCOMPARE(view->editTriggers(), QAbstractItemView::EditTriggers(QAbstractItemView::SelectedClicked));
    // Rows are moved by internal drag and drop, never written over the drop target.
    QCOMPARE(view->dragDropMode(), QAbstractItemView::InternalMove);
    QVERIFY(view->dragEnabled());
    QVERIFY(view->acceptDrops());
    QVERIFY(!view->dragDropOverwriteMode());
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
    // Double clicks are left to the pane, so a group's double click neither opens a ledger nor
    // toggles the group.
    QVERIFY(!view->expandsOnDoubleClick());
    QVERIFY(view->uniformRowHeights());
    QVERIFY(view->allColumnsShowFocus());
    QCOMPARE(view->iconSize(), QSize(25, 25));
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!view->header()->sectionsClickable());
    QVERIFY(!view->header()->sectionsMovable());
    QVERIFY(!view->header()->stretchLastSection());
    QCOMPARE(view->header()->minimumSectionSize(), 31);
    // The groups open as stored.
    QVERIFY(view->isExpanded(at("Banks")));
    QVERIFY(!view->isExpanded(at("Cards")));

    // Settings are read again on the main window's signal, alternating colours included.
    doc().settings.setValue(SettingsScope::Application, "AccountListView.alternateColors", true);
    doc().settings.setValue(SettingsScope::Application, "AccountListView.displayRecBalance", true);
    // The stored alternate-colours value has no effect until the signal below.
    QVERIFY(!view->alternatingRowColors());
    emit shell->updateSettings();
    QVERIFY(view->alternatingRowColors());
    // Column 2 is the cleared column, shown once displayRecBalance is true.
    QVERIFY(!view->isColumnHidden(2));

    // A reset restores the expansion from the document and leaves no sort indicator.
    view->collapse(at("Banks"));
    accounts().accountByName("Banks")->expand();
    // onReloaded resets the model; the view must then take Banks's expansion from the document,
    // not from its own collapse just before.
    model->onReloaded();
    QVERIFY(view->isExpanded(at("Banks")));
    // -1 means no section shows a sort indicator after the reset.
    QCOMPARE(view->header()->sortIndicatorSection(), -1);
}

void TestAccountPane::buttons()
{
    // Add offers its two entries at the button's lower right corner.
    MenuSeen seen;
    // The handler is armed before the click because the menu runs modally.
    whenMenu(seen);
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane));
    pane->buttonAddAccount->click();
    QVERIFY(seen.shown);
    QCOMPARE(seen.entries, (QStringList{"Insert Account", "Insert Account Group"}));
    const QWidget* add = pane->buttonAddAccount;
    // The menu pops up at the button's bottom-right pixel, e.g. a 30 by 24 button opens it at its
    // local point (29, 23).
    QCOMPARE(seen.position, add->mapToGlobal(QPoint(add->width() - 1, add->height() - 1)));

    // Help, configure and print only reach the shell, whose recorded lists these checks read.
    pane->buttonActHelp->click();
    QCOMPARE(shell->helpTopics, QStringList{"Account_List"});
    pane->buttonActConfig->click();
    QCOMPARE(shell->configPages, QList<ConfigPage>{ConfigPage::Accounts});

    // Print asks the shell for the account balance report on the pane's model, over the view.
    pane->buttonActPrintMenu->click();
    QCOMPARE(shell->reportsRun.size(), 1);
    QCOMPARE(shell->reportsRun.first().report, PaneReport::AccountBalance);
    // The casts give both sides of each comparison the same pointer type.
    QCOMPARE(shell->reportsRun.first().tree, static_cast<QAbstractItemModel*>(model));
    QCOMPARE(shell->reportsRun.first().parent, static_cast<QWidget*>(view));

    // Delete and website act on the view's selection.
    select({""});
    BoxSeen box;
    whenBox(&box, QMessageBox::Ok);
    pane->buttonDelAccount->click();
    QCOMPARE(box.text, rootText);

    accounts().accountByName("C")->setData(AccountColumn::Url, "c.example");
    select({"C"});
    // The recorder collects the URLs that the button opens into its urls list.
    testsupport::UrlRecorder recorder;
    pane->buttonWebsite->click();
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl("https://c.example")});
}

void TestAccountPane::widths_data()
{
    QTest::addColumn<bool>("balance");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QString>("label"); // a stored label weight; null: none
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<QList<bool>>("hidden");

    // With the default weights, 600 for the name and 250 for each amount as handResize shows, the
    // shown columns share the 400-pixel viewport: 400*600/850 = 282.4 and 400*250/850 = 117.6
    // truncate to 282 and 117.
    QTest::newRow("defaults") << true << false << QString() << QList<int>{282, 117, 117}
                              << QList<bool>{false, false, true};
    // Three shown columns: 400*600/1100 = 218.2 and 400*250/1100 = 90.9 give 218 and 90.
    QTest::newRow("both amounts") << true << true << QString() << QList<int>{218, 90, 90}
                                  << QList<bool>{false, false, false};
    QTest::newRow("cleared only") << false << true << QString() << QList<int>{282, 117, 117}
                                  << QList<bool>{false, true, false};
    // The name column alone takes all 400; widths listed for hidden columns are not compared.
    QTest::newRow("no amounts") << false << false << QString() << QList<int>{400, 166, 166}
                                << QList<bool>{false, true, true};
    // A stored name weight of 150 against 250 sums to 400, so the viewport splits exactly into 150
    // and 250.
    QTest::newRow("stored label weight")
        << true << false << "150" << QList<int>{150, 250, 250} << QList<bool>{false, false, true};
    // Zero, negative, infinite and NaN weights all give the default layout, as if nothing were
    // stored.
    QTest::newRow("zero weight") << true << false << "0" << QList<int>{282, 117, 117}
                                 << QList<bool>{false, false, true};
    QTest::newRow("negative weight") << true << false << "-5" << QList<int>{282, 117, 117}
                                     << QList<bool>{false, false, true};
    QTest::newRow("infinite weight") << true << false << "inf" << QList<int>{282, 117, 117}
                                     << QList<bool>{false, false, true};
    QTest::newRow("no number") << true << false << "nan" << QList<int>{282, 117, 117}
                               << QList<bool>{false, false, true};
}

// The shown columns fill the viewport in the ratio of the weights; reading and applying the
// settings stores nothing.
void TestAccountPane::widths()
{
    QFETCH(bool, balance);
    QFETCH(bool, cleared);
    QFETCH(QString, label);
    QFETCH(QList<int>, expected);
    QFETCH(QList<bool>, hidden);

    // The expected widths are all computed for a viewport of exactly 400 pixels.
    setViewportWidth(400);
    auto& settings = doc().settings.appSettings;
    settings["AccountListView.displayBalance"] = balance;
    settings["AccountListView.displayRecBalance"] = cleared;
    if (!label.isNull())
        settings["AccountListView.colWidthLabel"] = label == "inf"   ? qInf()
                                                    : label == "nan" ? qQNaN()
                                                                     : label.toDouble();
    // The view reads these settings only on this signal.
    emit shell->updateSettings();
    for (int column = 0; column < 3; ++column) {
        QCOMPARE(view->isColumnHidden(column), hidden.at(column));
        // Widths of hidden columns are not compared.
        if (!hidden.at(column))
            QCOMPARE(view->columnWidth(column), expected.at(column));
    }
    // Removing just the keys written here must leave none of the five, which shows the view stored
    // nothing while reading and applying them.
    settings.remove("AccountListView.displayBalance");
    settings.remove("AccountListView.displayRecBalance");
    settings.remove("AccountListView.colWidthLabel");
    QCOMPARE(storedViewKeys(), QStringList());
}

void TestAccountPane::handResize_data()
{
    QTest::addColumn<bool>("balance");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("newSize");
    QTest::addColumn<double>("label");
    QTest::addColumn<double>("money");

    // Default widths in a 400 viewport: the name column of 282 halved to 141 scales the weight 600
    // to 600*141/282 = 300, and money stays 250.
    QTest::newRow("name column") << true << 0 << 141 << 300.0 << 250.0;
    // The balance column of 117 doubled to 234 scales 250 to 250*234/117 = 500, and the name
    // weight stays 600.
    QTest::newRow("balance column") << true << 1 << 234 << 600.0 << 500.0;
    // With no amount shown the name column is 400 and is halved to 200, yet the stored weights
    // stay 600 and 250.
    QTest::newRow("no amounts shown") << false << 0 << 200 << 600.0 << 250.0;
}

// A hand resize scales the column's weight by new over old size, lays the columns out
// again and stores all five keys.
void TestAccountPane::handResize()
{
    QFETCH(bool, balance);
    QFETCH(int, column);
    QFETCH(int, newSize);
    QFETCH(double, label);
    QFETCH(double, money);

    // Applying the setting sets the layout; removing the key and checking for none shows that
    // applying stored nothing, so every key found later comes from the resize.
    setViewportWidth(400);
    doc().settings.appSettings["AccountListView.displayBalance"] = balance;
    emit shell->updateSettings();
    doc().settings.appSettings.remove("AccountListView.displayBalance");
    QCOMPARE(storedViewKeys(), QStringList());

    const int oldSize = view->columnWidth(column);
    // Halving the name column or doubling the balance column is a resize by hand, as a header drag
    // would make.
    view->header()->resizeSection(column, column == 0 ? oldSize / 2 : oldSize * 2);
    Q_UNUSED(newSize);
    const auto value = [](const char* key) {
        return doc().settings.value(SettingsScope::Application, QString::fromLatin1(key));
    };
    // A hand resize stores all five keys, with the visibility flags as they stood and alternate
    // colours false.
    QCOMPARE(storedViewKeys(), viewKeys);
    QCOMPARE(value("AccountListView.displayBalance").toBool(), balance);
    QCOMPARE(value("AccountListView.displayRecBalance").toBool(), false);
    QCOMPARE(value("AccountListView.alternateColors").toBool(), false);
    // oldSize / 2 is integer division, matching the width the header really got, e.g. 282 / 2 =
    // 141.
    if (column == 0 && balance)
        QCOMPARE(value("AccountListView.colWidthLabel").toDouble(), 600.0 * (oldSize / 2) / oldSize);
    else
        QCOMPARE(value("AccountListView.colWidthLabel").toDouble(), label);
    if (column == 1)
        QCOMPARE(value("AccountListView.colWidthMoney").toDouble(), 250.0 * (oldSize * 2) / oldSize);
    else
        QCOMPARE(value("AccountListView.colWidthMoney").toDouble(), money);
    // The columns are set again from the weights, so they still fill the viewport.
    const int shownMoney = balance ? view->columnWidth(1) : 0;
    // Truncating the shares can leave one pixel over or short, hence the tolerance of 1.
    QVERIFY(qAbs(view->columnWidth(0) + shownMoney - 400) <= 1);
}

void TestAccountPane::menuEntries_data()
{
    QTest::addColumn<QStringList>("selected"); // null: a current row without a selection
    QTest::addColumn<QString>("current");      // null: no current index
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("entries");

    // Entries come back as the menu's texts with their & marks, and "-" for a separator.
    const QStringList head = {"&Insert Account", "&Insert Account Group", "&Delete"};
    const QStringList tail = {"-", "&Edit Properties"};
    // Sort entries are named after the header of the current index's column.
    const auto sorts = [](const QString& header) {
        return QStringList{"-", "Sort by " + header + " &Ascending", "Sort by " + header + " &Descending"};
    };
    // Without a current index no menu opens, though the event is still accepted.
    QTest::newRow("no current index") << QStringList() << QString() << 0 << QStringList();
    QTest::newRow("groups, balance column")
        << QStringList{"Banks", "Cards"} << "Cards" << 1 << head + sorts("Balance") + tail;
    QTest::newRow("the root, name column") << QStringList{""} << "" << 0 << head + sorts("Account") + tail;
    QTest::newRow("cleared column") << QStringList{"Sub"} << "Sub" << 2 << head + sorts("Cleared") + tail;
    // A selection mixing a group with an account, or an account alone, offers no sorting.
    QTest::newRow("a group and an account") << QStringList{"Banks", "C"} << "C" << 0 << head + tail;
    QTest::newRow("an account") << QStringList{"C"} << "C" << 0 << head + tail;
    // With no selection but an account current, sorting is still offered.
    QTest::newRow("current without selection") << QStringList() << "C" << 0 << head + sorts("Account") + tail;
}

void TestAccountPane::menuEntries()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, current);
    QFETCH(int, column);
    QFETCH(QStringList, entries);

    // Showing the cleared column gives column 2 a header, so the Cleared entries can be tested;
    // the key is removed again after being applied.
    doc().settings.appSettings["AccountListView.displayRecBalance"] = true;
    emit shell->updateSettings();
    doc().settings.appSettings.remove("AccountListView.displayRecBalance");
    setViewportWidth(400);
    select(selected, column);
    // NoUpdate moves the current index to the asked column without changing the selection; a null
    // name clears it instead.
    if (!current.isNull())
        view->selectionModel()->setCurrentIndex(at(current, column), QItemSelectionModel::NoUpdate);
    else
        view->selectionModel()->clearCurrentIndex();

    MenuSeen seen;
    whenMenu(seen);
    // A mouse context menu event at viewport point (5, 5), sent straight to the viewport rather
    // than made by a click.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            view->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view->viewport(), &event);
    // A short wait lets a menu opened through the event loop reach the handler.
    QTest::qWait(20);
    QVERIFY(event.isAccepted());
    QCOMPARE(seen.shown, !entries.isEmpty());
    QCOMPARE(seen.entries, entries);
    // The menu opens at the event's global position.
    if (seen.shown)
        QCOMPARE(seen.position, view->viewport()->mapToGlobal(QPoint(5, 5)));
}

void TestAccountPane::sortDepth_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("root");
    QTest::addColumn<QStringList>("banks");
    QTest::addColumn<QStringList>("sub");

    // Sorting the root sorts every level beneath it: C comes before Cards, and Sub's Z, Y become
    // Y, Z.
    QTest::newRow("the root, ascending") << "" << true << QStringList{"Banks", "C", "Cards"}
                                         << QStringList{"A", "B", "Sub"} << QStringList{"Y", "Z"};
    // Descending reverses each level.
    QTest::newRow("the root, descending") << "" << false << QStringList{"Cards", "C", "Banks"}
                                          << QStringList{"Sub", "B", "A"} << QStringList{"Z", "Y"};
    // Sorting Banks orders only its direct children; the root keeps the order init built and Sub
    // keeps Z, Y.
    QTest::newRow("a group sorts its own children") << "Banks" << true << QStringList{"Banks", "Cards", "C"}
                                                    << QStringList{"A", "B", "Sub"} << QStringList{"Z", "Y"};
}

void TestAccountPane::sortDepth()
{
    QFETCH(QString, group);
    QFETCH(bool, ascending);
    QFETCH(QStringList, root);
    QFETCH(QStringList, banks);
    QFETCH(QStringList, sub);

    // The sort acts on the selected group; the empty name selects the root.
    select({group});
    if (ascending)
        view->doSortAscending();
    else
        view->doSortDescending();
    QCOMPARE(childNames(""), root);
    QCOMPARE(childNames("Banks"), banks);
    QCOMPARE(childNames("Sub"), sub);
}

void TestAccountPane::insert_data()
{
    QTest::addColumn<QString>("selected"); // null: nothing selected
    QTest::addColumn<bool>("group");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("current"); // the current row afterwards

    // With nothing selected the node goes into the root, and the root's row is current afterwards.
    QTest::newRow("nothing selected") << QString() << false << true << ""
                                      << "";
    // An account's own group takes the node, and that group becomes current.
    QTest::newRow("an account") << "A" << false << true << "Banks"
                                << "Banks";
    QTest::newRow("a closed group") << "Cards" << false << true << "Cards"
                                    << "Cards";
    // Cancelling adds nothing and leaves the selected row current.
    QTest::newRow("cancelled") << "A" << false << false << QString() << "A";
    QTest::newRow("a group into a closed group") << "Cards" << true << true << "Cards"
                                                 << "Cards";
    // A group inserted with the account C selected goes into C's group, the root, while C stays
    // current.
    QTest::newRow("a group beside an account") << "C" << true << true << ""
                                               << "C";
    // Cancelling a group insert on closed Cards still expects Cards open afterwards.
    QTest::newRow("a group cancelled") << "Cards" << true << false << QString() << "Cards";
}

// The new node goes first into the selected group or the selected account's group; the
// group is shown open, and the new row is neither selected nor being renamed.
void TestAccountPane::insert()
{
    QFETCH(QString, selected);
    QFETCH(bool, group);
    QFETCH(bool, accept);
    QFETCH(QString, parent);
    QFETCH(QString, current);

    setViewportWidth(400);
    // A null name skips select, so no row is selected at the start.
    if (!selected.isNull())
        select({selected});
    // Comparing count(true) before and after means exactly one node must be added on OK and none
    // on Cancel.
    const int before = accounts().count(true);
    QString dialogName;
    // The handler records the dialog's proposed name, then OK commits it or reject cancels.
    whenModal<AccountPropertiesDialog>([&](AccountPropertiesDialog* dialog) {
        dialogName = dialog->name->text();
        if (accept)
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        else
            dialog->reject();
    });
    // Both insert slots open the properties dialog modally, so the handler above must already be
    // armed.
    if (group)
        view->onInsertAccountGroup();
    else
        view->onInsertAccount();
    QCOMPARE(dialogName, group ? QString("New Account Group") : QString("New Account"));
    QCOMPARE(view->currentIndex(), at(current));
    if (!accept) {
        QCOMPARE(accounts().count(true), before);
        // Only the cancelled group row selects Cards, and it expects Cards open though nothing was
        // added.
        if (selected == "Cards")
            QCOMPARE(view->isExpanded(at("Cards")), group);
        return;
    }
    QCOMPARE(accounts().count(true), before + 1);
    // The new node is expected as the first child of the parent.
    const AccountNode* added = accounts().accountById(idNamed(parent))->children.first();
    QCOMPARE(added->name, dialogName);
    QCOMPARE(added->isGroup(), group);
    // The parent is open both in the view and in the document.
    QVERIFY(view->isExpanded(at(parent)));
    QVERIFY(accounts().accountById(idNamed(parent))->isExpanded());
    // The new row is neither selected nor in an editor, so a following key press neither acts on
    // it nor renames it.
    QVERIFY(!view->selectionModel()->isSelected(model->indexOfId(added->id)));
    QVERIFY(!renaming(view));
}

void TestAccountPane::deletion_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("onView"); // the box's parent: the view, as each of the three refusals
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("deleted");

    const QString cannot = "Cannot Delete Account";
    const QString del = "Delete Account";
    // Whether the root comes first or after an account that passes, the root refusal is shown.
    QTest::newRow("the root and an account")
        << QStringList{"", "A"} << cannot << rootText << true << false << QStringList();
    QTest::newRow("an account, then the root")
        << QStringList{"A", ""} << cannot << rootText << true << false << QStringList();
    // C passes, then Sub, which holds Z and Y, fails with the group refusal.
    QTest::newRow("a group with children")
        << QStringList{"C", "Sub"} << cannot << groupText << true << false << QStringList();
    // Selecting every account is refused under the Delete Account title, not the Cannot one.
    QTest::newRow("every account") << QStringList{"A", "B", "Z", "Y", "C"} << del << lastText << true << false
                                   << QStringList();
    // The root is selected last here, and the last-account refusal is expected, not the root's.
    QTest::newRow("every account and an empty group, then the root")
        << QStringList{"Cards", "A", "B", "Z", "Y", "C", ""} << del << lastText << true << false
        << QStringList();
    // Two accounts give the plural ending.
    QTest::newRow("two accounts, Yes")
        << QStringList{"A", "C"} << del << questionText("s?") << true << true << QStringList{"A", "C"};
    // An account with an empty group still gets the singular ending, since the ending follows the
    // number of accounts.
    QTest::newRow("an account and an empty group, Yes")
        << QStringList{"A", "Cards"} << del << questionText("?") << true << true << QStringList{"A", "Cards"};
    QTest::newRow("an account, No") << QStringList{"A"} << del << questionText("?") << true << false
                                    << QStringList();
    QTest::newRow("only an empty group, Yes")
        << QStringList{"Cards"} << del << questionText("?") << true << true << QStringList{"Cards"};
}

// The checks run in selection order and the first failure stops the deletion; only a Yes
// deletes, every selected id at once.
void TestAccountPane::deletion()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, onView);
    QFETCH(bool, yes);
    QFETCH(QStringList, deleted);

    // select keeps the given order, and selectedIds must return the ids in that same order, which
    // is the order the checks run in.
    select(selected);
    QCOMPARE(view->selectedIds().size(), selected.size());
    QCOMPARE(view->selectedIds().first(), idNamed(selected.first()));
    QCOMPARE(view->selectedIds().last(), idNamed(selected.last()));
    // The tree's names before deletion; the expectation is this list minus the deleted names.
    const QStringList before = accounts().names(true, true);
    int resets = 0;
    // Counts model resets: a deletion must reset the model exactly once, and a refusal or No not
    // at all.
    connect(model, &QAbstractItemModel::modelReset, this, [&resets]() { ++resets; });
    BoxSeen box;
    // Refusals only offer Ok while the question offers Yes and No, so the answer is chosen from
    // the expected text.
    whenBox(&box, text.startsWith("Are you") ? (yes ? QMessageBox::Yes : QMessageBox::No) : QMessageBox::Ok);
    view->onDeleteAccount();
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.parent, onView ? static_cast<QWidget*>(view) : static_cast<QWidget*>(shell.get()));

    QStringList expected = before;
    for (const QString& name : deleted)
        expected.removeOne(name);
    QCOMPARE(accounts().names(true, true), expected);
    QCOMPARE(resets, deleted.isEmpty() ? 0 : 1);
    // Banks's expansion survives the deletion and its reset.
    QCOMPARE(view->isExpanded(at("Banks")), true);
}

void TestAccountPane::deletionKeepsOtherAccounts_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("shape");
    // The root envelope's balance afterwards: what the deleted accounts' transfers left
    // in the accounts that stay.
    QTest::addColumn<qint64>("rootEnvelope");

    // Amounts are in hundredths: B's line of -2000 to A leaves 2000 in A, which the root envelope
    // takes, so it ends at 2000.
    QTest::newRow("split with a transfer line") << QStringList{"B"} << 0 << qint64(2000);
    // Lines to A (2000) and C (3000) sum to 5000.
    QTest::newRow("split with transfer lines to two accounts") << QStringList{"B"} << 1 << qint64(5000);
    // The split's 2000 line and the plain 1000 transfer, both to A, give 3000.
    QTest::newRow("split beside a plain transfer") << QStringList{"B"} << 2 << qint64(3000);
    // B and Z are both deleted: of the lines to A 2000, Z 1500 and Y 1000, only A's and Y's stay,
    // 3000.
    QTest::newRow("two accounts, the split reaching both and a third")
        << QStringList{"B", "Z"} << 3 << qint64(3000);
}

// B holds a split of Food -50.00 and transfer lines, cleared on the other side, to A (20.00)
// and, by shape, to C (30.00) or to Z (15.00) and Y (10.00), or a plain transfer of 10.00
// to A beside it; A holds a cleared deposit of 300.00 in Rent.
// Deleting B (Yes) leaves every other account its money and cleared marks; the envelopes
// lose what B booked in them and the root envelope takes what its transfers left behind,
// also after the file is saved and opened again.
void TestAccountPane::deletionKeepsOtherAccounts()
{
    QFETCH(QStringList, selected);
    QFETCH(int, shape);
    QFETCH(qint64, rootEnvelope);

    // Food takes the split's envelope line, Rent the two deposits.
    const qint32 food = BudgetFixture::addEnvelope(doc(), "Food");
    const qint32 rent = BudgetFixture::addEnvelope(doc(), "Rent");
    const QDate day(2024, 5, 2);
    XTemplate deposit;
    deposit.type = Simple;
    deposit.account = idNamed("A");
    deposit.envelope = rent;
    deposit.date = day;
    // A gets 300.00 in Rent, cleared on both sides.
    deposit.amount = 30000;
    deposit.actCleared = Cleared;
    deposit.envCleared = Cleared;
    deposit.pyto = "Salary";
    doc().manager.createItem(deposit);
    // The same template is reused for B's 500.00 deposit, which the deletion takes out of Rent.
    deposit.account = idNamed("B");
    deposit.amount = 50000;
    doc().manager.createItem(deposit);

    XTemplate split;
    split.type = ActMult;
    split.account = idNamed("B");
    split.date = day.addDays(1);
    split.pyto = "Split";
    // Each line adds its share to the split's total, so the split amount always equals the sum of
    // its lines, e.g. -5000 + -2000 = -7000 for shape 0; an envelope line names an envelope, a
    // transfer line an account.
    const auto addLine = [&split](qint32 type, qint32 node, qint64 share) {
        XTemplate line;
        line.type = type;
        (type == ActMultKid ? line.envelope : line.account) = node;
        line.amount = share;
        line.actCleared = Cleared;
        line.pyto = "Line";
        split.actKidList << line;
        split.amount += share;
    };
    addLine(ActMultKid, food, -5000);
    addLine(ActMultKidXfer, idNamed("A"), -2000);
    if (shape == 1)
        addLine(ActMultKidXfer, idNamed("C"), -3000);
    if (shape == 3) {
        addLine(ActMultKidXfer, idNamed("Z"), -1500);
        addLine(ActMultKidXfer, idNamed("Y"), -1000);
    }
    // Checking the split before creating it makes a failure point at the fixture rather than the
    // deletion.
    QVERIFY(split.validate(doc().accounts, doc().envelopes).valid);
    doc().manager.createItem(split);
    if (shape == 2) {
        XTemplate transfer;
        transfer.type = Xfer;
        transfer.account = idNamed("B");
        transfer.account2 = idNamed("A");
        transfer.date = transfer.date2 = day;
        transfer.amount = -1000;
        transfer.pyto = transfer.pyto2 = "Move";
        doc().manager.createItem(transfer);
    }

    // What stays: every account not deleted with the same money and cleared marks; Food
    // and Rent without what B booked there; the root envelope with the kept shares.
    QStringList expected;
    // The expectation is built from the balances before deletion, dropping the deleted accounts
    // and replacing the three envelope lines.
    for (const QString& line : ownBalances(doc())) {
        const QString name = line.section(' ', 0, 0);
        if (selected.contains(name))
            continue;
        // Food held only B's -5000, Rent keeps A's 30000, and the root envelope holds the kept
        // shares with 0 in its second field.
        if (name == "Food")
            expected << "Food 0 0";
        else if (name == "Rent")
            expected << "Rent 30000 30000";
        else if (name == "Envelopes")
            expected << QString("Envelopes %1 0").arg(rootEnvelope);
        else
            expected << line;
    }

    select(selected);
    BoxSeen box;
    whenBox(&box, QMessageBox::Yes);
    view->onDeleteAccount();
    // Only the question is expected; a refusal here would fail the checks that follow.
    QVERIFY(box.text.startsWith("Are you sure"));
    QCOMPARE(ownBalances(doc()), expected);
    // The account and envelope trees must still have equal totals after the deletion.
    QCOMPARE(doc().accounts.root.balance(), doc().envelopes.root.balance());
    QVERIFY(doc().checkIntegrity());

    // The kept shares are simple transactions of the root envelope, dated and cleared as
    // the lines were.
    const QString kept = QString("2 %1 0 2000 3 1 2024-05-03 Line").arg(idNamed("A"));
    QVERIFY2(records(doc()).contains(kept), qPrintable(records(doc()).join('\n')));

    QTemporaryDir dir;
    const QString path = dir.filePath("budget.vmq");
    // Saving and loading into a separate VelmoraData checks that the kept records and balances
    // persist.
    doc().save(path);
    VelmoraData reopened;
    reopened.load(path);
    QCOMPARE(ownBalances(reopened), expected);
    QCOMPARE(records(reopened), records(doc()));
}

void TestAccountPane::deletionNamesTemplates_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("templates"); // "Pay", "Move", "Save", "Bills": which to add
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("addition");       // what the question says beyond the usual text
    QTest::addColumn<QStringList>("kept");       // the template names afterwards
    QTest::addColumn<QStringList>("billsLines"); // the lines of Bills afterwards, "type amount"

    // Two paragraphs can be added: one naming templates deleted with the account, one naming split
    // templates that lose a line.
    const QString deletedOne = "\n\nThese templates use this Account and will be deleted with it: ";
    const QString losingOne = "\n\nThese split templates send a share to this Account; they keep their other "
                              "lines but lose that line, and their total drops by its amount: ";
    // Pay uses B and is deleted on Yes; Keep uses C and stays.
    QTest::newRow("an in-plan income, Yes")
        << QStringList{"B"} << QStringList{"Pay"} << true << deletedOne + "\"Pay\"." << QStringList{"Keep"}
        << QStringList();
    // Move goes from B to C; naming B is enough for it to be listed, and No keeps it.
    QTest::newRow("a transfer template, No")
        << QStringList{"B"} << QStringList{"Move"} << false << deletedOne + "\"Move\"."
        << QStringList{"Keep", "Move"} << QStringList();
    // The question shows a name as the user typed it, never as markup.
    QTest::newRow("a name with markup, No")
        << QStringList{"B"} << QStringList{"Markup"} << false << deletedOne + "\"" + markupName + "\"."
        << QStringList{markupName, "Keep"} << QStringList();
    // Bills is a split on C with a -2000 line to B; it loses that line and keeps its -5000 Rent
    // line, so its total goes from -7000 to -5000.
    QTest::newRow("a split template's transfer line, Yes")
        << QStringList{"B"} << QStringList{"Bills"} << true << losingOne + "\"Bills\"."
        << QStringList{"Bills", "Keep"} << QStringList{"5 -5000"};
    // With two accounts both paragraphs take their plural forms, and the names appear quoted in
    // character order.
    QTest::newRow("two accounts and every kind, Yes")
        << QStringList{"B", "A"} << QStringList{"Pay", "Move", "Save", "Bills"} << true
        << "\n\nThese templates use these Accounts and will be deleted with them: \"Move\", \"Pay\", "
           "\"Save\".\n\nThese split templates send a share to these Accounts; they keep their other "
           "lines but lose those lines, and their total drops by their amounts: \"Bills\"."
        << QStringList{"Bills", "Keep"} << QStringList{"5 -5000"};
}

// Deleting an account that templates name says which in its question, and what it said
// is what becomes of them, also after the file is saved and opened again.
void TestAccountPane::deletionNamesTemplates()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, templates);
    QFETCH(bool, yes);
    QFETCH(QString, addition);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, billsLines);

    const qint32 rent = BudgetFixture::addEnvelope(doc(), "Rent");
    XTemplateList& list = doc().templates;
    XTemplate keep;
    keep.name = "Keep";
    keep.type = Simple;
    keep.account = idNamed("C");
    keep.envelope = rent;
    keep.amount = -1000;
    // Keep names neither B nor A, so every row expects it unchanged.
    list.add(keep);
    if (templates.contains("Pay")) {
        XTemplate pay;
        pay.name = "Pay";
        pay.type = Simple;
        pay.account = idNamed("B");
        pay.envelope = rent;
        pay.amount = 55500;
        pay.inPlan = true;
        list.add(pay);
    }
    if (templates.contains("Markup")) {
        XTemplate named;
        named.name = markupName;
        named.type = Simple;
        named.account = idNamed("B");
        named.envelope = rent;
        named.amount = -300;
        list.add(named);
    }
    if (templates.contains("Move")) {
        XTemplate move;
        move.name = "Move";
        move.type = Xfer;
        move.account = idNamed("B");
        move.account2 = idNamed("C");
        move.amount = -2500;
        list.add(move);
    }
    if (templates.contains("Save")) {
        XTemplate save;
        save.name = "Save";
        save.type = Simple;
        save.account = idNamed("A");
        save.envelope = rent;
        save.amount = -100;
        list.add(save);
    }
    if (templates.contains("Bills")) {
        XTemplate bills;
        bills.name = "Bills";
        bills.type = ActMult;
        bills.account = idNamed("C");
        XTemplate line;
        line.type = ActMultKid;
        line.envelope = rent;
        line.amount = -5000;
        bills.actKidList << line;
        line.type = ActMultKidXfer;
        line.envelope = -1;
        line.account = idNamed("B");
        line.amount = -2000;
        bills.actKidList << line;
        bills.amount = -7000;
        list.add(bills);
    }
    // Every template must validate before the deletion, so a later validateAll failure comes from
    // the deletion.
    for (const QString& name : list.names(false))
        QVERIFY2(list.get(name).validate(doc().accounts, doc().envelopes).valid, qPrintable(name));
    const XTemplate keepBefore = list.get("Keep");

    select(selected);
    BoxSeen box;
    whenBox(&box, yes ? QMessageBox::Yes : QMessageBox::No);
    view->onDeleteAccount();
    // The question is the usual text plus exactly the row's addition, its ending chosen by the
    // selection's size.
    QCOMPARE(box.text, questionText(selected.size() > 1 ? "s?" : "?") + addition);
    // Plain text keeps the markup name from being rendered as rich text.
    QCOMPARE(box.format, Qt::PlainText);

    QCOMPARE(list.names(false), kept);
    // Keep must equal, field by field, its copy taken before.
    QVERIFY(list.get("Keep").equals(keepBefore));
    QStringList lines;
    if (kept.contains("Bills") && yes) {
        const XTemplate bills = list.get("Bills");
        qint64 sum = 0;
        for (const XTemplate& line : bills.actKidList) {
            lines << QString("%1 %2").arg(line.type).arg(line.amount);
            sum += line.amount;
        }
        // The split's total must equal the sum of its remaining lines.
        QCOMPARE(bills.amount, sum);
        QCOMPARE(lines, billsLines);
    }
    QVERIFY(list.validateAll(doc().accounts, doc().envelopes));

    // Nothing is left for the next opening to refuse.
    QTemporaryDir dir;
    const QString path = dir.filePath("budget.vmq");
    doc().save(path);
    VelmoraData reopened;
    reopened.load(path);
    QCOMPARE(reopened.templates.names(false), kept);
    // Each kept template must read back equal to the one in memory.
    for (const QString& name : kept)
        QVERIFY2(reopened.templates.get(name).equals(list.get(name)), qPrintable(name));
}

void TestAccountPane::editProperties_data()
{
    QTest::addColumn<QList<bool>>("answers"); // OK or Cancel for each dialog that opens
    QTest::addColumn<QStringList>("names");   // the two accounts' names afterwards

    // Each accepted dialog appends 2 to the name it shows.
    QTest::newRow("both accepted") << QList<bool>{true, true} << QStringList{"A2", "C2"};
    // Cancelling the first dialog stops before the second opens.
    QTest::newRow("the first cancelled") << QList<bool>{false} << QStringList{"A", "C"};
    QTest::newRow("the second cancelled") << QList<bool>{true, false} << QStringList{"A2", "C"};
}

// One properties dialog per selected account in turn, until a Cancel.
void TestAccountPane::editProperties()
{
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, names);

    const qint32 a = idNamed("A");
    const qint32 c = idNamed("C");
    select({"A", "C"});
    int shown = 0;
    // Each handler arms the next before answering, because the next dialog opens only after this
    // one closes and each whenModal handles one dialog.
    std::function<void()> answerNext = [&]() {
        whenModal<AccountPropertiesDialog>([&](AccountPropertiesDialog* dialog) {
            // value() with a default treats a dialog beyond the listed answers as a Cancel.
            const bool ok = answers.value(shown++, false);
            // The dialogs are parented to the shell, not to the view.
            QVERIFY(dialog->parentWidget() == shell.get());
            if (shown < answers.size())
                answerNext();
            if (ok) {
                dialog->name->setText(dialog->name->text() + "2");
                dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
            } else {
                dialog->reject();
            }
        });
    };
    answerNext();
    view->doEditProperties();
    // shown equal to the number of answers means no dialog opened after a Cancel.
    QCOMPARE(shown, answers.size());
    QCOMPARE(accounts().accountById(a)->name, names.at(0));
    QCOMPARE(accounts().accountById(c)->name, names.at(1));
}

// A double click opens the first selected account's ledger, never a group's, and toggles
// nothing; Enter opens nothing.
void TestAccountPane::doubleClickAndEnter()
{
    setViewportWidth(400);
    // Ledgers the pane opens are recorded as pairs of account id and filter mode.
    auto& opened = shell->testTabs()->accountViews;

    select({"Banks"});
    // Banks is selected before the double click, so the clicks land on a selected row, where
    // SelectedClicked could start an editor.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at("Banks")).center());
    QVERIFY(opened.isEmpty());
    QVERIFY(view->isExpanded(at("Banks")));
    QVERIFY(!renaming(view));

    // A double click on an account row opens its ledger unfiltered.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at("A")).center());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first, idNamed("A"));
    QCOMPARE(opened.first().second, XViewFilterMode::ViewAll);

    select({"C"});
    view->setFocus();
    // Return and Enter must not open C's ledger; the count stays at the one ledger from before.
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Enter);
    QCOMPARE(opened.size(), 1);
    // F2 is not an edit trigger here, so no editor opens.
    QTest::keyClick(view, Qt::Key_F2);
    QVERIFY(!renaming(view));
}

void TestAccountPane::website_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened"); // null: nothing opens

    // A bare host is given https.
    QTest::newRow("no scheme") << "example.com"
                               << "https://example.com";
    // Surrounding spaces are trimmed and the inner space is percent-encoded.
    QTest::newRow("spaces around") << "  example.com/a b  "
                                   << "https://example.com/a%20b";
    // Scheme and host come out in lower case.
    QTest::newRow("capital scheme") << "HTTP://X.ORG"
                                    << "http://x.org";
    QTest::newRow("https with a path") << "https://bank.example/login?x=1"
                                       << "https://bank.example/login?x=1";
    // Schemes other than http and https open nothing, even with http text after a #.
    QTest::newRow("a local file behind a web address") << "file:///x#http://" << QString();
    QTest::newRow("a script") << "javascript:x" << QString();
    QTest::newRow("another handler") << "mailto://someone@example.com" << QString();
    // Empty and blank addresses open nothing.
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("blank") << "   " << QString();
}

// Only http and https addresses with a host reach the browser; the group's address opens
// like an account's.
void TestAccountPane::website()
{
    QFETCH(QString, address);
    QFETCH(QString, opened);

    accounts().accountByName("Banks")->setData(AccountColumn::Url, address);
    accounts().accountByName("C")->setData(AccountColumn::Url, "c.example");
    // The recorder is given all five schemes, so an address of any of them would be recorded if
    // opened.
    testsupport::UrlRecorder recorder({"http", "https", "file", "javascript", "mailto"});
    // Banks comes first in the selection, so its address, when accepted, comes before C's.
    select({"Banks", "C"});
    view->onOpenWebsite();
    QList<QUrl> expected;
    if (!opened.isNull())
        expected << QUrl(opened);
    expected << QUrl("https://c.example");
    QCOMPARE(recorder.urls, expected);
}

void TestAccountPane::selectDialog()
{
    AccountSelectDialog dialog(model, true, shell.get());
    QCOMPARE(dialog.windowTitle(), QString("Select Account"));
    QCOMPARE(dialog.accountView->model(), model);
    QVERIFY(!dialog.accountView->isColumnHidden(0));
    // Only the name column shows in the picker; both amount columns are hidden.
    QVERIFY(dialog.accountView->isColumnHidden(1));
    QVERIFY(dialog.accountView->isColumnHidden(2));
    // Banks and Sub open as stored, and Cards stays closed.
    QVERIFY(dialog.accountView->isExpanded(at("Banks")));
    QVERIFY(dialog.accountView->isExpanded(at("Sub")));
    QVERIFY(!dialog.accountView->isExpanded(at("Cards")));
    // No context help button in the title bar; help comes from the Help button.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    dialog.buttonBox->button(QDialogButtonBox::Help)->click();
    QCOMPARE(shell->helpTopics, QStringList{"Select_Account"});
}

void TestAccountPane::selectAccount_data()
{
    QTest::addColumn<QString>("chosen"); // null: the selection is cleared
    QTest::addColumn<QString>("how");    // "ok", "cancel" or "double-click"
    QTest::addColumn<bool>("refused");   // OK first shows "Invalid Account"; then Cancel
    QTest::addColumn<QString>("result"); // null: -1

    QTest::newRow("an account") << "A"
                                << "ok" << false << "A";
    QTest::newRow("a double click") << "Y"
                                    << "double-click" << false << "Y";
    // Root and groups are refused with a warning, the dialog stays open, and the handler then
    // cancels it, giving -1.
    QTest::newRow("the root") << ""
                              << "ok" << true << QString();
    QTest::newRow("a group") << "Sub"
                             << "ok" << true << QString();
    QTest::newRow("a group by double click") << "Banks"
                                             << "double-click" << true << QString();
    QTest::newRow("cancelled") << "C"
                               << "cancel" << false << QString();
    // OK with nothing selected returns -1 without a warning.
    QTest::newRow("nothing selected") << QString() << "ok" << false << QString();
}

void TestAccountPane::selectAccount()
{
    QFETCH(QString, chosen);
    QFETCH(QString, how);
    QFETCH(bool, refused);
    QFETCH(QString, result);

    // -2 differs from -1 and from any real id, so a handler that never ran shows up.
    qint32 shownCurrent = -2;
    QString prompt;
    QStringList warnings;
    bool stayedOpen = false;
    whenModal<AccountSelectDialog>([&](AccountSelectDialog* dialog) {
        // The id of the current row when the dialog opens; selectAccount is asked to start on C.
        shownCurrent = TreeListModel::idOf(dialog->accountView->currentIndex());
        prompt = dialog->label->text();
        QTreeView* tree = dialog->accountView;
        // A null choice clears the selection but leaves C current.
        if (chosen.isNull())
            tree->clearSelection();
        else
            tree->setCurrentIndex(at(chosen));
        if (refused) {
            // The warning is a second modal opened from within OK or the double click, so its
            // handler is armed before those.
            whenModal<QMessageBox>([&, dialog](QMessageBox* box) {
                warnings << box->windowTitle() << box->text();
                box->button(QMessageBox::Ok)->click();
                // A zero timer with the dialog as context runs after the warning closes, back in
                // the dialog's loop, to check it is still the active modal before cancelling it.
                QTimer::singleShot(0, dialog, [&, dialog]() {
                    stayedOpen = dialog->isVisible() && QApplication::activeModalWidget() == dialog;
                    dialog->reject();
                });
            });
        }
        // The double click is emitted as the view's signal rather than made with the mouse.
        if (how == "cancel")
            dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
        else if (how == "double-click")
            emit tree->doubleClicked(at(chosen));
        else
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    // The static call runs the dialog modally and returns the chosen id, or -1.
    const qint32 id = AccountSelectDialog::selectAccount(model, idNamed("C"), "Please Select an Account.");
    QCOMPARE(shownCurrent, idNamed("C"));
    QCOMPARE(prompt, QString("Please Select an Account."));
    QCOMPARE(id, result.isNull() ? -1 : idNamed(result));
    if (refused) {
        QCOMPARE(warnings, (QStringList{"Invalid Account",
                                        "You have selected an Account Group. You must select an Account."}));
        QVERIFY(stayedOpen);
    } else {
        QVERIFY(warnings.isEmpty());
    }
}

int main(int argc, char** argv)
{
    // QTest needs a QApplication because the tests create widgets.
    QApplication app(argc, argv);
    // Registers the velmora resources before any pane is built.
    Q_INIT_RESOURCE(velmora);
    TestAccountPane test;
    // qExec runs every private slot, with init and cleanup around each.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accountpane.moc"
