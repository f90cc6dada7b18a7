// Every field and cell that takes a date, typed into with keys and committed as a user
// commits it, in the real main window: a text that reads as no date, or as a date outside
// what a budget holds, is refused there with one box saying why, and nothing is stored; a
// date is stored as typed. Report ranges that are empty, reversed or unreadable show no
// figures. A ledger cell holding a refused text stops every command that meets it.
#include "app/mainwindow.h"
#include "app/maintabview.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovformula.h"
#include "ledger/xaccountview.h"
#include "ledger/xitemdialog.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfigdialog.h"
#include "panes/accountlistview.h"
#include "panes/accountlistwidget.h"
#include "panes/accountpropertiesdialog.h"
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"
#include "panes/envelopeselectdialog.h"
#include "reports/accountbalancedialog.h"
#include "reports/envelopeactivitydialog.h"
#include "shell/selectdatedialog.h"
#include "templates/xtemplatelistview.h"
#include "templates/xtemplatelistwidget.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

#include "tests/app/fieldentry.h"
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

using apptest::clickButton;
using apptest::rowOf;
using apptest::runDialog;
using apptest::typeInto;

namespace {

enum Place {
    EditorSimple,  // an existing simple transaction's Date in the editor, Save & Close
    EditorSplit,   // an existing split's Date in the editor, Save & Close
    EditorNew,     // a new transaction's Date in the editor, Save & New
    LedgerCell,    // the Date cell of a ledger row, Return
    LedgerFilter,  // the ledger filter's From date, OK
    BalanceReport, // the account balance report's custom date, Copy
    ActivityTo,    // the envelope activity report's To, Copy
    WizardAccount, // the start date of a new account, as the start wizard adds it, OK
    ZeroOutDate,   // the date dialog of Zero Out, OK
    QuickFilter,   // the quick filter of the ledger, as typed
};

// Every place a date is typed, by name, for the tables that run through them all.
const std::pair<Place, const char*> datePlaces[] = {
    {EditorSimple, "editor simple"}, {EditorSplit, "editor split"},     {EditorNew, "editor new"},
    {LedgerCell, "ledger cell"},     {LedgerFilter, "ledger filter"},   {BalanceReport, "balance report"},
    {ActivityTo, "activity report"}, {WizardAccount, "wizard account"}, {ZeroOutDate, "zero out"},
    {QuickFilter, "quick filter"},
};

struct PlaceInfo
{
    Place place;
    const char* name;
    const char* title;     // of the refusal's box
    const char* emptyText; // the refusal of an emptied field; null where empty is no date
    bool keepsText;        // a field keeps the refused text; a cell shows its stored date
};

const PlaceInfo places[] = {
    {EditorSimple, "editor simple", "Transaction Error", nullptr, true},
    {EditorSplit, "editor split", "Transaction Error", nullptr, true},
    {EditorNew, "editor new", "Transaction Error", nullptr, true},
    {LedgerCell, "ledger cell", "Transaction Error",
     "A transaction needs a date. Type one, or press Escape to keep the date it has.", false},
    {LedgerFilter, "ledger filter", "Bad Date", nullptr, true},
    {BalanceReport, "balance report", "Account Balance",
     "The date is empty. Type the date the balances are to be taken on, or choose Everything.", true},
    {ActivityTo, "activity report", "Envelope Activity",
     "To is empty. Type the last day of the range, as in 6/15/2024.", true},
    {WizardAccount, "wizard account", "Bad Starting Balance", nullptr, true},
};

} // namespace

// A budget of the account "Checking" and the envelope "Food": a simple payment of 10.00 on
// 6/1/2024 and a split of 30.00 on 6/2/2024. Today is 6/15/2024, in the en_US locale.
class TestDateFields : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<testsupport::FixedClock> clock;
    qint32 checking = -1;
    qint32 food = -1;
    qint32 simpleXid = -1;
    qint32 splitXid = -1;
    qint32 slotsBefore = 0;
    bool refocused = false;
    // Commit each place with the date it proposes, typing nothing.
    bool keepProposed = false;

    VelmoraData& doc() { return window->document; }

    XAccountView* checkingPage() { return apptest::accountPage(*window, checking); }

    QModelIndex dateCell(XAccountView* page, qint32 xid)
    {
        return page->model->index(rowOf(page->model, xid), XModel::fieldColumn(XDataField::Date));
    }

    QLineEdit* openDateCell(XAccountView* page, qint32 xid, const QString& text);
    void commit(Place place, const QString& typed, bool* stayedOpen, QString* shown);
    QDate stored(Place place);
    QDate zeroOutDate;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedWhereCommitted_data();
    void refusedWhereCommitted();
    void reportRanges_data();
    void reportRanges();
    void refusedCellStopsCommand_data();
    void refusedCellStopsCommand();
    void readInLocaleOrder_data();
    void readInLocaleOrder();
    void quickFilterFindsShownDate_data();
    void quickFilterFindsShownDate();
    void proposedDatesRead_data();
    void proposedDatesRead();
    void zeroOutAsProposed_data();
    void zeroOutAsProposed();
    void calendarLeftKeepsText_data();
    void calendarLeftKeepsText();
};

void TestDateFields::initTestCase()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

void TestDateFields::init()
{
    clock = std::make_unique<testsupport::FixedClock>(QDate(2024, 6, 15));
    window = apptest::freshMainWindow();
    checking = BudgetFixture::addAccount(doc(), QStringLiteral("Checking"));
    food = BudgetFixture::addEnvelope(doc(), QStringLiteral("Food"));

    XTemplate simple;
    simple.type = Simple;
    simple.account = checking;
    simple.envelope = food;
    simple.date = QDate(2024, 6, 1);
    simple.pyto = QStringLiteral("Market");
    simple.amount = -1000;
    simpleXid = doc().manager.createItem(simple)->xid();

    splitXid =
        BudgetFixture::addSplit(doc(), checking, QDate(2024, 6, 2), QStringLiteral("Store"), {{food, -3000}});
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestDateFields::cleanup()
{
    window.reset();
    clock.reset();
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

QLineEdit* TestDateFields::openDateCell(XAccountView* page, qint32 xid, const QString& text)
{
    XTableView* view = page->tableView;
    const QModelIndex cell = dateCell(page, xid);
    view->setFocus(Qt::OtherFocusReason);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!editor)
        return nullptr;
    // A null text leaves the editor with the text it was given.
    if (text.isNull())
        return editor;
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    return editor;
}

void TestDateFields::commit(Place place, const QString& typed, bool* stayedOpen, QString* shown)
{
    switch (place) {
    case EditorSimple:
    case EditorSplit:
    case EditorNew: {
        XAccountView* page = checkingPage();
        QVERIFY(page);
        auto act = [&](XItemDialog* editor) {
            if (place == EditorNew)
                editor->pyto->setText(QStringLiteral("Bakery"));
            if (!keepProposed)
                typeInto(editor->date, typed);
            clickButton(editor, place == EditorNew ? QDialogButtonBox::Ok : QDialogButtonBox::Close);
            *shown = editor->date->text();
            refocused = editor->focusWidget() == editor->date;
        };
        const qint32 xid = place == EditorNew ? -1 : place == EditorSplit ? splitXid : simpleXid;
        const XTemplateType type = place == EditorSplit ? ActMult : Simple;
        *stayedOpen =
            runDialog<XItemDialog>([&]() { page->tableView->editXItem(xid, XDataField::Code, type); }, act);
        break;
    }
    case LedgerCell: {
        XAccountView* page = checkingPage();
        QVERIFY(page);
        QVERIFY(openDateCell(page, simpleXid, keepProposed ? QString() : typed));
        celledit::leaveEditor(page->tableView, QModelIndex(), celledit::ByReturn);
        *shown = dateCell(page, simpleXid).data().toString();
        break;
    }
    case LedgerFilter: {
        XAccountView* page = checkingPage();
        QVERIFY(page);
        auto act = [&](XViewConfigDialog* dialog) {
            dialog->rbDateRange->setChecked(true);
            typeInto(dialog->editDateFrom, typed);
            clickButton(dialog, QDialogButtonBox::Ok);
            *shown = dialog->editDateFrom->text();
            refocused = dialog->focusWidget() == dialog->editDateFrom;
        };
        *stayedOpen = runDialog<XViewConfigDialog>([&]() { page->onViewConfig(); }, act);
        break;
    }
    case BalanceReport: {
        AccountListView* pane = window->accountListWidget()->listView;
        auto act = [&](AccountBalanceDialog* dialog) {
            dialog->onSelectAll();
            dialog->cmbDates->setCurrentIndex(11);
            if (!keepProposed)
                typeInto(dialog->editDate, typed);
            QTest::mouseClick(dialog->btnCopy, Qt::LeftButton);
            *shown = dialog->editDate->text();
            refocused = dialog->focusWidget() == dialog->editDate;
        };
        *stayedOpen = runDialog<AccountBalanceDialog>([&]() { pane->onPrint(); }, act);
        break;
    }
    case ActivityTo: {
        EnvelopeListWidget* pane = window->envelopeListWidget();
        auto act = [&](EnvelopeActivityDialog* dialog) {
            dialog->onSelectAll();
            if (keepProposed) {
                dialog->cmbRange->setCurrentIndex(4); // This Month
            } else {
                // 1 January in every order, before every To of the tables.
                typeInto(dialog->editFrom, QStringLiteral("1/1/2000"));
                typeInto(dialog->editTo, typed);
            }
            QTest::mouseClick(dialog->btnCopy, Qt::LeftButton);
            *shown = dialog->editTo->text();
            refocused = dialog->focusWidget() == dialog->editTo;
        };
        *stayedOpen = runDialog<EnvelopeActivityDialog>(
            [&]() { window->runPaneReport(PaneReport::EnvelopeActivity, pane->model, pane->view); }, act);
        break;
    }
    case WizardAccount: {
        // The start wizard's "Add Account" runs the account pane's own command.
        AccountListView* pane = window->accountListWidget()->listView;
        auto act = [&](AccountPropertiesDialog* dialog) {
            dialog->name->setText(QStringLiteral("Wallet"));
            dialog->startBal->setText(QStringLiteral("10.00"));
            if (!keepProposed)
                typeInto(dialog->startDate, typed);
            QTest::keyClick(dialog->startDate, Qt::Key_Return);
            *shown = dialog->startDate->text();
            refocused = dialog->focusWidget() == dialog->startDate;
        };
        *stayedOpen = runDialog<AccountPropertiesDialog>([&]() { pane->onInsertAccount(); }, act);
        break;
    }
    case ZeroOutDate: {
        zeroOutDate = QDate(1, 1, 1);
        // Whether the dialog still runs: a watcher left from an accepted date must not take
        // the dialog of a later row.
        auto running = std::make_shared<bool>(true);
        auto act = [&](SelectDateDialog* dialog) {
            if (!keepProposed)
                typeInto(dialog->date, typed);
            clickButton(dialog, QDialogButtonBox::Ok);
            *shown = dialog->date->text();
            // A refused date is asked for again, with the text kept; that asking is left.
            whenModal<SelectDateDialog>([shown, running, this](SelectDateDialog* again) {
                if (!*running)
                    return;
                *shown = again->date->text();
                refocused = true;
                again->done(QDialog::Rejected);
            });
        };
        refocused = false;
        *stayedOpen = runDialog<SelectDateDialog>(
            [&]() { zeroOutDate = SelectDateDialog::getDate(window.get(), QDate(2024, 5, 31), "As of:"); },
            act);
        *running = false;
        *stayedOpen = *stayedOpen || refocused;
        break;
    }
    case QuickFilter: {
        XAccountView* page = checkingPage();
        QVERIFY(page);
        typeInto(page->editQuickFilter, typed);
        *shown = page->editQuickFilter->toolTip();
        break;
    }
    }
}

QDate TestDateFields::stored(Place place)
{
    XManager& manager = doc().manager;
    switch (place) {
    case EditorSimple:
    case LedgerCell:
        return manager.data(simpleXid).date;
    case EditorSplit:
        return manager.data(splitXid).date;
    case EditorNew:
    case WizardAccount:
        return manager.slotCount() > slotsBefore ? manager.data(slotsBefore).date : QDate(1, 1, 1);
    case LedgerFilter: {
        XAccountView* page = checkingPage();
        return page ? page->config.filter.dateFrom : QDate(1, 1, 1);
    }
    case BalanceReport:
    case ActivityTo:
        // What the copy put on the clipboard: a report of the typed date, or nothing.
        return QApplication::clipboard()->text().isEmpty() ? QDate(1, 1, 1) : QDate(2024, 1, 5);
    case ZeroOutDate:
        return zeroOutDate;
    case QuickFilter: {
        XAccountView* page = checkingPage();
        return page ? page->config.filter.quickDay : QDate(1, 1, 1);
    }
    }
    return QDate();
}

void TestDateFields::refusedWhereCommitted_data()
{
    // The messages name examples of today.
    const testsupport::FixedClock today(QDate(2024, 6, 15));
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: stored as 2024-01-05

    const char* const notDates[] = {"2/29/2023", "6/31/2024", "2/30/2024", "June 10, 2024", "13/13/2024"};
    const char* const oddYears[] = {"1/5/202", "1/5/150", "1/5/12345"};
    for (const PlaceInfo& info : places) {
        for (const char* text : notDates)
            QTest::addRow("%s, %s", info.name, text)
                << int(info.place) << QString::fromLatin1(text) << notADateMessage(QString::fromLatin1(text));
        for (const char* text : oddYears)
            QTest::addRow("%s, %s", info.name, text) << int(info.place) << QString::fromLatin1(text)
                                                     << dateYearDigitsMessage(QString::fromLatin1(text));
        // Read day first, it would be a date: refused, naming the order the place reads.
        QTest::addRow("%s, 13/1/2024", info.name)
            << int(info.place) << "13/1/2024"
            << dateOrderMessage(QStringLiteral("13/1/2024"), QDate(2024, 1, 13));
        QTest::addRow("%s, 12/31/9999", info.name)
            << int(info.place) << "12/31/9999" << dateOutOfRangeMessage(QStringLiteral("12/31/9999"));
        QTest::addRow("%s, 1/5/24", info.name) << int(info.place) << "1/5/24" << QString();
        QTest::addRow("%s, 1/5/2024", info.name) << int(info.place) << "1/5/2024" << QString();
        if (info.emptyText)
            QTest::addRow("%s, empty", info.name)
                << int(info.place) << "" << QString::fromLatin1(info.emptyText);
    }
}

void TestDateFields::refusedWhereCommitted()
{
    QFETCH(int, place);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const PlaceInfo& info = places[place];
    slotsBefore = doc().manager.slotCount();
    QApplication::clipboard()->clear();
    const QByteArray before = doc().payload();
    const QDate storedBefore = stored(Place(place));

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

    if (message.isEmpty()) {
        QCOMPARE(boxes, QStringList());
        QCOMPARE(stored(Place(place)), QDate(2024, 1, 5));
        return;
    }
    QCOMPARE(boxes, QStringList{QString::fromLatin1(info.title) + QStringLiteral(": ") + message});
    QVERIFY(doc().payload() == before);
    QCOMPARE(stored(Place(place)), storedBefore);
    if (info.keepsText) {
        QCOMPARE(shown, typed);
        QVERIFY(stayedOpen);
        QVERIFY(refocused);
    } else {
        QCOMPARE(shown, storedBefore.toString(QLocale().dateFormat(QLocale::ShortFormat)));
    }
}

// The envelope activity report shows figures only for the range on screen: an empty end, a
// range that ends before it starts, or an end that is no date is refused before anything is
// put on the clipboard; the account balance report refuses an unreadable custom date.
void TestDateFields::reportRanges_data()
{
    // The messages name examples of today.
    const testsupport::FixedClock today(QDate(2024, 6, 15));
    QTest::addColumn<bool>("activity");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("box"); // empty: the report is copied

    const QString activity = QStringLiteral("Envelope Activity: ");
    QTest::newRow("activity, empty To")
        << true << "6/1/2024"
        << "" << activity + "To is empty. Type the last day of the range, as in 6/15/2024.";
    QTest::newRow("activity, empty From")
        << true << ""
        << "6/30/2024" << activity + "From is empty. Type the first day of the range, as in 6/15/2024.";
    QTest::newRow("activity, reversed")
        << true << "6/30/2024"
        << "6/1/2024"
        << activity
               + "The range ends before it starts: To, 6/1/2024, is before From, 6/30/2024. Type a To on or "
                 "after From.";
    QTest::newRow("activity, unreadable From")
        << true << "2/30/2024"
        << "6/30/2024" << activity + notADateMessage(QStringLiteral("2/30/2024"));
    QTest::newRow("activity, one day") << true << "6/1/2024"
                                       << "6/1/2024" << QString();
    QTest::newRow("balance, unreadable")
        << false << QString() << "2/30/2024"
        << "Account Balance: " + notADateMessage(QStringLiteral("2/30/2024"));
    QTest::newRow("balance, year 202")
        << false << QString() << "1/5/202"
        << "Account Balance: " + dateYearDigitsMessage(QStringLiteral("1/5/202"));
    QTest::newRow("balance, a date") << false << QString() << "6/1/2024" << QString();
}

void TestDateFields::reportRanges()
{
    QFETCH(bool, activity);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, box);
    QApplication::clipboard()->clear();
    QStringList boxes;
    {
        const testsupport::MessageBoxLog log;
        if (activity) {
            EnvelopeListWidget* pane = window->envelopeListWidget();
            runDialog<EnvelopeActivityDialog>(
                [&]() { window->runPaneReport(PaneReport::EnvelopeActivity, pane->model, pane->view); },
                [&](EnvelopeActivityDialog* dialog) {
                    dialog->onSelectAll();
                    typeInto(dialog->editFrom, from);
                    typeInto(dialog->editTo, to);
                    QTest::mouseClick(dialog->btnCopy, Qt::LeftButton);
                });
        } else {
            AccountListView* pane = window->accountListWidget()->listView;
            runDialog<AccountBalanceDialog>([&]() { pane->onPrint(); },
                                            [&](AccountBalanceDialog* dialog) {
                                                dialog->onSelectAll();
                                                dialog->cmbDates->setCurrentIndex(11);
                                                typeInto(dialog->editDate, to);
                                                QTest::mouseClick(dialog->btnCopy, Qt::LeftButton);
                                            });
        }
        boxes = log.boxes();
    }
    const QString copied = QApplication::clipboard()->text();
    if (!box.isEmpty()) {
        QCOMPARE(boxes, QStringList{box});
        QCOMPARE(copied, QString());
        return;
    }
    QCOMPARE(boxes, QStringList());
    // The payment of 6/1 is in the range, the split of 6/2 beyond it.
    QVERIFY2(
        copied.contains(activity ? QStringLiteral("Food\t0.00\t10.00") : QStringLiteral("Checking\t-10.00")),
        qPrintable(copied));
}

// A refused text in a ledger cell, then a command: one box says why, the text stays in the
// cell with the focus, and the command does not run.
void TestDateFields::refusedCellStopsCommand_data()
{
    // The messages name examples of today.
    const testsupport::FixedClock today(QDate(2024, 6, 15));
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("box");

    const QString error = QStringLiteral("Transaction Error: ");
    const char* const commands[] = {"Ctrl+W",  "F5", "Settings", "plan", "pane report", "Create Transaction",
                                    "Zero Out"};
    for (const char* command : commands) {
        QTest::addRow("%s, amount", command) << command << "abc" << error + notAnAmountMessage("abc");
        QTest::addRow("%s, date", command) << command << "2/30/2024" << error + notADateMessage("2/30/2024");
    }
}

void TestDateFields::refusedCellStopsCommand()
{
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(QString, box);
    XAccountView* page = checkingPage();
    QVERIFY(page);
    XTableView* view = page->tableView;
    const bool amount = typed == QLatin1String("abc");
    const QModelIndex cell =
        amount ? page->model->index(rowOf(page->model, simpleXid), XModel::fieldColumn(XDataField::Payment))
               : dateCell(page, simpleXid);
    view->setFocus(Qt::OtherFocusReason);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    XTemplate lunch;
    lunch.type = Simple;
    lunch.name = QStringLiteral("Lunch");
    lunch.account = checking;
    lunch.envelope = food;
    lunch.amount = -1000;
    doc().templates.add(lunch);
    const QByteArray before = doc().payload();
    const int tabsBefore = window->mainTabView()->count();

    // Any dialog the command opened is recorded and closed.
    QStringList opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&opened]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !qobject_cast<QMessageBox*>(modal)) {
            opened << QString::fromLatin1(modal->metaObject()->className());
            QMetaObject::invokeMethod(modal, "reject");
        }
    });
    closer.start(0);
    QStringList boxes;
    {
        const testsupport::MessageBoxLog log;
        if (command == QLatin1String("Ctrl+W")) {
            QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier);
        } else if (command == QLatin1String("F5")) {
            QTest::keyClick(editor, Qt::Key_F5);
        } else if (command == QLatin1String("Settings")) {
            window->runConfigDialog(ConfigPage::Application);
        } else if (command == QLatin1String("plan")) {
            window->templateListWidget()->view->onEditAPlan();
        } else if (command == QLatin1String("pane report")) {
            window->accountListWidget()->listView->onPrint();
        } else if (command == QLatin1String("Create Transaction")) {
            XTemplateListView* list = window->templateListWidget()->view;
            list->selectItem(QStringLiteral("Lunch"), 0);
            // The list's selection must not end the edit: the focus stays in the cell.
            editor->setFocus(Qt::OtherFocusReason);
            list->onCreateXItem();
        } else {
            EnvelopeListWidget* pane = window->envelopeListWidget();
            pane->view->selectionModel()->select(pane->model->indexOfId(food),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
            editor->setFocus(Qt::OtherFocusReason);
            pane->view->onZeroEnvelopes();
        }
        QCoreApplication::processEvents();
        boxes = log.boxes();
    }
    closer.stop();

    QCOMPARE(boxes, QStringList{box});
    QCOMPARE(opened, QStringList());
    QCOMPARE(window->mainTabView()->count(), tabsBefore);
    QVERIFY(doc().payload() == before);
    // The editor is still open on the cell with the text, and has the window's focus.
    auto* still = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    QVERIFY(still);
    QCOMPARE(still->text(), typed);
    QCOMPARE(window->focusWidget(), still);
}

// The numeric forms of a date, with and without a year and with "/", "-" or "." between
// the numbers, typed into every place that takes a date under four locales: each is stored
// as the date in the locale's order, and the field (or the ledger) then shows that date;
// a text that reads only the other way round is refused, naming the order the place
// reads. Today is 15 June 2024.
void TestDateFields::readInLocaleOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");     // null: refused, naming the order
    QTest::addColumn<QList<QDate>>("named"); // the dates a refusal names, where it names two

    // Where the short format writes the year first, a day and month follow the long format:
    // the month first where it writes year, month and day in that order (hu_HU), the day
    // first where it names the day first (sv_SE); a two-digit number first among three is
    // the year, and a one-digit one is no year. Only while that reading lies within a year
    // of today (15 June 2024) or the reading with the year last does not: "31.12.24", 24
    // December 2031 year first, 31 December 2024 year last, is refused there naming both,
    // and one who means 2031 types it with four digits.
    struct Row
    {
        const char* typed;
        QDate monthFirst;
        QDate dayFirst;
        QDate yearMonthFirst;
        QDate yearDayFirst;
        QList<QDate> yearFirstNamed = {}; // what the year-first locales' refusal names
    };
    const Row rows[] = {
        {"5/1", QDate(2024, 5, 1), QDate(2024, 1, 5), QDate(2024, 5, 1), QDate(2024, 1, 5)},
        {"05/01", QDate(2024, 5, 1), QDate(2024, 1, 5), QDate(2024, 5, 1), QDate(2024, 1, 5)},
        {"12/1", QDate(2024, 12, 1), QDate(2024, 1, 12), QDate(2024, 12, 1), QDate(2024, 1, 12)},
        {"5-1-2024", QDate(2024, 5, 1), QDate(2024, 1, 5), QDate(2024, 5, 1), QDate(2024, 1, 5)},
        {"1.5.2024", QDate(2024, 1, 5), QDate(2024, 5, 1), QDate(2024, 1, 5), QDate(2024, 5, 1)},
        {"1.5.", QDate(2024, 1, 5), QDate(2024, 5, 1), QDate(2024, 1, 5), QDate(2024, 5, 1)},
        {"31/12", QDate(), QDate(2024, 12, 31), QDate(), QDate(2024, 12, 31)},
        {"13/1", QDate(), QDate(2024, 1, 13), QDate(), QDate(2024, 1, 13)},
        {"31.12.24",
         QDate(),
         QDate(2024, 12, 31),
         QDate(),
         QDate(),
         {QDate(2031, 12, 24), QDate(2024, 12, 31)}},
        {"24.12.31", QDate(), QDate(2031, 12, 24), QDate(2024, 12, 31), QDate(2024, 12, 31)},
        {"2031.12.24", QDate(2031, 12, 24), QDate(2031, 12, 24), QDate(2031, 12, 24), QDate(2031, 12, 24)},
        {"1/5/7", QDate(2007, 1, 5), QDate(2007, 5, 1), QDate(), QDate()},
        {"12/31/2024", QDate(2024, 12, 31), QDate(), QDate(2024, 12, 31), QDate()},
    };
    enum Order { MonthFirst, DayFirst, YearMonthFirst, YearDayFirst };
    const std::pair<const char*, Order> locales[] = {{"en_US", MonthFirst},   {"en_GB", DayFirst},
                                                     {"fr_FR", DayFirst},     {"de_DE", DayFirst},
                                                     {"sv_SE", YearDayFirst}, {"hu_HU", YearMonthFirst}};
    for (const auto& [locale, order] : locales) {
        for (const auto& [place, name] : datePlaces) {
            for (const Row& row : rows) {
                const QDate expected = order == DayFirst       ? row.dayFirst
                                       : order == MonthFirst   ? row.monthFirst
                                       : order == YearDayFirst ? row.yearDayFirst
                                                               : row.yearMonthFirst;
                const bool yearFirst = order == YearDayFirst || order == YearMonthFirst;
                QTest::addRow("%s, %s, %s", locale, name, row.typed)
                    << QString::fromLatin1(locale) << int(place) << QString::fromLatin1(row.typed) << expected
                    << (yearFirst ? row.yearFirstNamed : QList<QDate>());
            }
        }
    }
}

void TestDateFields::readInLocaleOrder()
{
    QFETCH(QString, locale);
    QFETCH(int, place);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    QFETCH(QList<QDate>, named);
    QLocale::setDefault(QLocale(locale));
    slotsBefore = doc().manager.slotCount();
    QApplication::clipboard()->clear();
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

    const bool reportOnly = place == BalanceReport || place == ActivityTo;
    if (expected.isValid()) {
        QCOMPARE(boxes, QStringList());
        if (reportOnly)
            QVERIFY(!QApplication::clipboard()->text().isEmpty());
        else
            QCOMPARE(stored(Place(place)), expected);
        // What the place then shows reads back as the date it took; Save & New shows a new
        // transaction's form.
        if (place != QuickFilter && place != EditorNew)
            QCOMPARE(readDateField(shown), expected);
        return;
    }
    // Refused, naming the order this locale reads where the text reads the other way
    // round, or the two dates it may be, and nothing stored.
    const QString order = !named.isEmpty() || !readsOnlyTheOtherWay(typed) ? typed : dateOrderText();
    const auto namesBoth = [&named](const QString& refusal) {
        return std::all_of(named.cbegin(), named.cend(),
                           [&refusal](const QDate& date) { return refusal.contains(writeDateField(date)); });
    };
    if (place == QuickFilter) {
        QCOMPARE(stored(QuickFilter), QDate());
        if (order == typed && named.isEmpty())
            return;
        QVERIFY2(shown.contains(order) && namesBoth(shown), qPrintable(shown));
        QVERIFY(shown.contains(typed));
        XAccountView* page = checkingPage();
        QCOMPARE(page->model->rows.size(), 0);
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().contains(order) && boxes.first().contains(typed) && namesBoth(boxes.first()),
             qPrintable(boxes.first()));
    QVERIFY(doc().payload() == before);
    if (place == LedgerCell)
        return;
    QVERIFY(stayedOpen);
    QCOMPARE(shown, typed);
}

// The quick filter reads a date as the ledger writes it: the text the Date cell shows
// finds that row, alone and as a bound.
void TestDateFields::quickFilterFindsShownDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("form");
    const char* const locales[] = {"en_US", "en_GB", "fr_FR", "de_DE", "tr_TR"};
    for (const char* locale : locales) {
        QTest::addRow("%s, the day", locale) << locale << "%1";
        QTest::addRow("%s, before", locale) << locale << "before %1";
        QTest::addRow("%s, from to", locale) << locale << "from %1 to %1";
        QTest::addRow("%s, the field's form", locale) << locale << "field";
    }
}

void TestDateFields::quickFilterFindsShownDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, form);
    QLocale::setDefault(QLocale(locale));
    XAccountView* page = checkingPage();
    QVERIFY(page);
    page->model->refresh(true);
    const int row = rowOf(page->model, simpleXid);
    QVERIFY(row >= 0);
    const QString shown = form == QLatin1String("field") ? writeDateField(QDate(2024, 6, 1))
                                                         : dateCell(page, simpleXid).data().toString();
    const QString text = form == QLatin1String("field") ? shown : form.arg(shown);
    typeInto(page->editQuickFilter, text);
    QVERIFY2(rowOf(page->model, simpleXid) >= 0, qPrintable(text));
    // The split of the next day is found only by the bound before it.
    QCOMPARE(rowOf(page->model, splitXid) >= 0, false);
    QCOMPARE(page->editQuickFilter->toolTip(), QStringLiteral("Quick Filter"));
}

// Where the locale's digits are not 0 to 9: every place, committed with the date it
// proposes (an unchanged transaction, a new one, a new account's start, Zero Out's date,
// a report over the range the dialog proposes), stores that date without a box.
void TestDateFields::proposedDatesRead_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("place");
    QTest::addColumn<QDate>("expected");
    const std::pair<Place, QDate> proposals[] = {
        {EditorSimple, QDate(2024, 6, 1)}, {EditorNew, QDate(2024, 6, 15)},
        {LedgerCell, QDate(2024, 6, 1)},   {BalanceReport, QDate(2024, 1, 5)},
        {ActivityTo, QDate(2024, 1, 5)},   {WizardAccount, QDate(2024, 6, 15)},
        {ZeroOutDate, QDate(2024, 5, 31)},
    };
    for (const char* locale : {"ar_EG", "ar_SA", "fa_IR", "bn_BD", "mr_IN", "ne_NP"}) {
        for (const auto& [place, expected] : proposals) {
            const auto named = std::find_if(std::begin(datePlaces), std::end(datePlaces),
                                            [place = place](const auto& p) { return p.first == place; });
            QTest::addRow("%s, %s", locale, named->second)
                << QString::fromLatin1(locale) << int(place) << expected;
        }
    }
}

void TestDateFields::proposedDatesRead()
{
    QFETCH(QString, locale);
    QFETCH(int, place);
    QFETCH(QDate, expected);
    QLocale::setDefault(QLocale(locale));
    slotsBefore = doc().manager.slotCount();
    QApplication::clipboard()->clear();
    keepProposed = true;
    QStringList boxes;
    bool stayedOpen = false;
    QString shown;
    {
        const testsupport::MessageBoxLog log;
        commit(Place(place), QString(), &stayedOpen, &shown);
        boxes = log.boxes();
    }
    keepProposed = false;
    QCOMPARE(boxes, QStringList());
    QCOMPARE(stored(Place(place)), expected);
    if (place != EditorNew)
        QVERIFY2(readStorableDate(shown).has_value() && !shown.isEmpty(), qPrintable(shown));
}

// Zero Out from the envelope pane, every step taken as proposed: the "As of" date, the
// counter envelope, then the editor's transfer stored with Save & Close, dated as proposed.
void TestDateFields::zeroOutAsProposed_data()
{
    QTest::addColumn<QString>("locale");
    for (const char* locale : {"ar_EG", "ar_SA", "fa_IR", "bn_BD", "mr_IN", "ne_NP", "sv_SE", "hu_HU"})
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

void TestDateFields::zeroOutAsProposed()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    BudgetFixture::addEnvelope(doc(), QStringLiteral("Savings"));
    XTemplate spent;
    spent.type = Simple;
    spent.account = checking;
    spent.envelope = food;
    spent.date = QDate(2024, 5, 10);
    spent.amount = -2500;
    doc().manager.createItem(spent);
    EnvelopeListWidget* pane = window->envelopeListWidget();
    pane->view->clearSelection();
    pane->view->selectionModel()->select(pane->model->indexOfId(food),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    slotsBefore = doc().manager.slotCount();
    QString asOf;
    whenModal<SelectDateDialog>([&asOf](SelectDateDialog* dialog) {
        asOf = dialog->date->text();
        whenModal<EnvelopeSelectDialog>([](EnvelopeSelectDialog* choice) {
            auto* m = choice->envelopeView->model();
            const QModelIndexList found = m->match(m->index(0, 0), Qt::DisplayRole, QStringLiteral("Savings"),
                                                   1, Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty())
                choice->envelopeView->setCurrentIndex(found.first());
            whenModal<XItemDialog>([](XItemDialog* editor) { clickButton(editor, QDialogButtonBox::Close); });
            choice->accept();
        });
        dialog->accept();
    });
    QStringList boxes;
    {
        const testsupport::MessageBoxLog log;
        pane->buttonZeroEnvelopes->click();
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        boxes = log.boxes();
    }
    QCOMPARE(boxes, QStringList());
    // Today is 15 June: the last day of May is proposed.
    QVERIFY2(readStorableDate(asOf) == std::optional<QDate>(QDate(2024, 5, 31)), qPrintable(asOf));
    QVERIFY(doc().manager.slotCount() > slotsBefore);
    QCOMPARE(doc().manager.data(slotsBefore).date, QDate(2024, 5, 31));
}

namespace {

// Once the calendar of a date field has popped up: picks the day, or, for a null day,
// leaves it as Escape does. Records whether the pop-up came.
void onCalendar(const QDate& day, bool* came)
{
    QTimer::singleShot(0, [day, came]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        *came = menu != nullptr;
        if (!menu)
            return;
        auto* calendar = menu->findChild<QCalendarWidget*>();
        if (day.isValid() && calendar) {
            calendar->setSelectedDate(day);
            QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
}

} // namespace

// The calendar button of every date field: a day picked there replaces the text; left
// without a day, the field keeps its text, also one that reads as no date, and the
// editor's Save then refuses that text instead of storing the record without a date.
void TestDateFields::calendarLeftKeepsText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("picked"); // null: left with Escape

    const char* const fields[] = {
        "editor date", "editor transfer date", "filter day", "filter from", "filter to", "zero out"};
    for (const char* field : fields) {
        for (const char* typed : {"2/30/2024", "June 10, 2024", "5/1"})
            QTest::addRow("%s, %s, left", field, typed) << field << typed << QDate();
        QTest::addRow("%s, 2/30/2024, picked", field) << field << "2/30/2024" << QDate(2024, 7, 20);
    }
}

void TestDateFields::calendarLeftKeepsText()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QDate, picked);
    const QString shownAfter = picked.isValid() ? writeDateField(picked) : typed;
    bool came = false;
    QString after;
    QStringList boxes;
    const auto popUp = [&](QLineEdit* edit, QAbstractButton* button) {
        typeInto(edit, typed);
        onCalendar(picked, &came);
        button->click();
        after = edit->text();
    };
    const QDate before = doc().manager.data(simpleXid).date;
    {
        const testsupport::MessageBoxLog log;
        if (field.startsWith(QLatin1String("editor"))) {
            XAccountView* page = checkingPage();
            QVERIFY(page);
            const bool second = field == QLatin1String("editor transfer date");
            runDialog<XItemDialog>([&]() { page->tableView->editXItem(simpleXid, XDataField::Code, Simple); },
                                   [&](XItemDialog* editor) {
                                       popUp(second ? editor->xferDateTo : editor->date,
                                             second ? editor->buttonCalendarXfer : editor->buttonCalendar);
                                       if (!second)
                                           clickButton(editor, QDialogButtonBox::Close);
                                   });
        } else if (field.startsWith(QLatin1String("filter"))) {
            XAccountView* page = checkingPage();
            QVERIFY(page);
            runDialog<XViewConfigDialog>([&]() { page->onViewConfig(); },
                                         [&](XViewConfigDialog* dialog) {
                                             if (field == QLatin1String("filter day"))
                                                 popUp(dialog->editDay, dialog->buttonCalendarDay);
                                             else if (field == QLatin1String("filter from"))
                                                 popUp(dialog->editDateFrom, dialog->buttonCalendarDateFrom);
                                             else
                                                 popUp(dialog->editDateTo, dialog->buttonCalendarDateTo);
                                         });
        } else {
            runDialog<SelectDateDialog>(
                [&]() { SelectDateDialog::getDate(window.get(), QDate(2024, 5, 31), "As of:"); },
                [&](SelectDateDialog* dialog) { popUp(dialog->date, dialog->buttonCalendar); });
        }
        boxes = log.boxes();
    }
    QVERIFY(came);
    // A text that reads may have been written out whole by the field's validator.
    if (!picked.isValid() && readDateField(typed).isValid())
        QCOMPARE(readDateField(after), readDateField(typed));
    else
        QCOMPARE(after, shownAfter);
    if (field != QLatin1String("editor date"))
        return;
    // Save & Close stores the picked day, or what the kept text reads as, or refuses it.
    QString refusal;
    const std::optional<QDate> reads =
        picked.isValid() ? std::optional<QDate>(picked) : readStorableDate(typed, &refusal);
    if (reads) {
        QCOMPARE(boxes, QStringList());
        QCOMPARE(doc().manager.data(simpleXid).date, *reads);
    } else {
        QCOMPARE(boxes, QStringList{QStringLiteral("Transaction Error: ") + refusal});
        QCOMPARE(doc().manager.data(simpleXid).date, before);
    }
}

QTEST_MAIN(TestDateFields)
#include "tst_datefields.moc"
