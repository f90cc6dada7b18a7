// The envelope pane: its column layout and settings, the context menu, the commands on the
// selection, the watchdog alerts of the idle tick and the zero-out up to the transaction it
// prepares.
#include "panes/envelopelistmodel.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"
#include "panes/envelopepropertiesdialog.h"
#include "panes/envelopeselectdialog.h"

#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "model/xfilter.h"
#include "model/xtemplate.h"
#include "shell/messageboxdialog.h"
#include "shell/selectdatedialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include <memory>

#include "tests/model/budgetwriter.h"
#include "tests/support/budgetfixture.h"
#include "tests/support/testshell.h"
#include "tests/panes/zeroouthelpers.h"
#include "tests/support/whenmodal.h"

using panestest::answerZeroOut;
using panestest::book;
using panestest::idNamed;
using panestest::sumUpTo;
using testsupport::BudgetFixture;
using testsupport::whenModal;

namespace {

VelmoraData& doc()
{
    // Every helper and test reaches the budget through this accessor, so they all read and change
    // the one object that document() returns.
    return document();
}

// Adds an envelope under the envelope named parent and returns its id; the tests pass an empty
// parent for the top level. The limit is in hundredths (10000 is shown as 100.00), and the
// watchdog is on unless asked otherwise, so a new envelope can alert at once.
qint32 addEnvelope(const QString& parent, const QString& name, qint64 limit = 0, bool watchdog = true)
{
    EnvelopeProperties p;
    p.name = name;
    p.limit = limit;
    p.watchdog = watchdog;
    return BudgetFixture::addEnvelope(doc(), p, idNamed(parent));
}

// Lets an answerer that found no dialog give up before the next test.
void drain()
{
    // Sixty passes give a pending whenModal answerer, its timers and any deferred deletes time to
    // run out while the shell still exists.
    for (int i = 0; i < 60; ++i)
        QCoreApplication::processEvents();
}

// Answers every watchdog alert of one tick: records its text and presses OK or Cancel as
// the answers say (OK once they run out); `during` runs inside the first alert.
struct AlertAnswers
{
    // One entry per alert answered, in the order the alerts opened.
    QStringList texts;
    // Indexed by alert number: true presses Cancel on that alert, and a missing entry means OK.
    QList<bool> cancel;
    // When set, every alert has its do-not-display box checked before it is answered, which turns
    // the watchdog-warnings setting off.
    bool tick = false;
    // Runs once, while the first alert is still open, so a test can change the document under an
    // open alert.
    std::function<void()> during;

    // Registers one answerer for the next MessageBoxDialog; each answered alert registers the next
    // one, so a whole tick's chain of alerts is covered.
    void arm()
    {
        whenModal<MessageBoxDialog>(
            [this](MessageBoxDialog* box) {
                texts << box->label->text();
                QCOMPARE(box->windowTitle(), QStringLiteral("Watchdog Alert"));
                if (tick)
                    box->doNotDisplay->setChecked(true);
                if (during) {
                    // The callback is copied and cleared before it runs, so it fires only for the
                    // first alert even if running it opens further dialogs.
                    auto run = during;
                    during = nullptr;
                    run();
                }
                // The text was appended just above, so texts.size() - 1 is this alert's position
                // in the cancel list.
                const bool no = cancel.value(texts.size() - 1, false);
                // The next answerer is registered before the click, so it is already waiting if
                // the view opens the next alert as this one closes. After Cancel none is
                // registered, because Cancel ends the tick's alerts.
                if (!no)
                    arm();
                box->buttonBox->button(no ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)->click();
            },
            30);
    }
};

QString alertText(const QString& name, const QString& balance)
{
    // The exact alert wording; balance is passed already formatted, as in "-1,234.56".
    return QStringLiteral("%1 has triggered a watchdog. The new balance is %2.").arg(name, balance);
}

} // namespace

// init gives every slot a fresh shell, pane and fixed date. cleanup drains pending answerers
// before the shell and its pane are destroyed.
class TestEnvelopePane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void columnWidths_data();
    void columnWidths();
    void dragOnColumns_data();
    void dragOnColumns();
    void contextMenu_data();
    void contextMenu();
    void commands();
    void watchdogSequences_data();
    void watchdogSequences();
    void twoAlertsInOneTick();
    void nameShownAsText();
    void alertsWaitAndFollow();
    void noAlertAfterFileRead();
    void treeReplacedDuringAlert();
    void zeroOutDate_data();
    void zeroOutDate();
    void zeroOutTemplate();
    void zeroOutThroughEditor();
    void zeroOutRefused_data();
    void zeroOutRefused();
    void zeroOutNothingToMove_data();
    void zeroOutNothingToMove();

private:
    // Selects the rows of the named envelopes. An empty name reaches the root, as the delete
    // refusal in commands shows.
    void select(const QStringList& names);

    // The pane is created with the shell as parent and goes with shell.reset(); pane and view are
    // plain pointers into it.
    std::unique_ptr<testsupport::TestShell> shell;
    EnvelopeListWidget* pane = nullptr;
    EnvelopeListView* view = nullptr;
};

void TestEnvelopePane::init()
{
    // Today is fixed at 2024-03-15, so the zero-out date the tests expect is 2024-02-29, the last
    // day of the previous month.
    setOvToday(QDate(2024, 3, 15));
    shell = std::make_unique<testsupport::TestShell>();
    // The balance column, watchdog column and watchdog warnings start on, and the reconciled
    // balance starts off. The stored column weights are 600 and 250, which the column tests take
    // as their defaults.
    VelmoraSettings& settings = doc().settings;
    for (const char* key : {"EnvelopeListView.displayBalance", "EnvelopeListView.displayWatchdogs",
                            "EnvelopeListView.watchdogWarnings"})
        settings.setValue(SettingsScope::Application, QString::fromLatin1(key), true);
    settings.setValue(SettingsScope::Application, QStringLiteral("EnvelopeListView.displayRecBalance"),
                      false);
    settings.setValue(SettingsScope::Application, QStringLiteral("EnvelopeListView.colWidthLabel"), 600.0);
    settings.setValue(SettingsScope::Application, QStringLiteral("EnvelopeListView.colWidthMoney"), 250.0);
    // A single checking account named Bank is added to the document before the pane is built.
    const qint32 bank = doc().accounts.insertAccount(0, Checking, 0);
    doc().accounts.accountById(bank)->setData(0, "Bank");
    pane = new EnvelopeListWidget(shell.get());
    shell->setPanes(nullptr, pane, nullptr);
    view = pane->view;
}

void TestEnvelopePane::cleanup()
{
    // Drained first, so an answerer left waiting by the test gives up while the pane it might
    // touch still exists.
    drain();
    shell.reset();
    pane = nullptr;
    view = nullptr;
    // A null date clears the fixed today set in init.
    setOvToday(QDate());
}

void TestEnvelopePane::select(const QStringList& names)
{
    // Select | Rows adds each envelope's whole row to the selection instead of replacing the
    // previous one.
    view->clearSelection();
    for (const QString& name : names)
        view->selectionModel()->select(pane->model->indexOfId(idNamed(name)),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TestEnvelopePane::columnWidths_data()
{
    QTest::addColumn<QVariant>("label");
    QTest::addColumn<QVariant>("money");
    QTest::addColumn<bool>("recBalance");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<bool>>("hidden");
    // With one money column shown, m = 800 * 250 / 850 = 235.3, truncated to 235, and column 0
    // takes 800 - 31 - 235 = 534. Column 3 is hidden, so its listed width is never compared.
    QTest::newRow("defaults") << QVariant(600.0) << QVariant(250.0) << false << QList<int>{534, 31, 235, 235}
                              << QList<bool>{false, false, false, true};
    // Integer variants are read as the same weights as their doubles.
    QTest::newRow("stored as whole numbers")
        << QVariant(600) << QVariant(250) << false << QList<int>{534, 31, 235, 235}
        << QList<bool>{false, false, false, true};
    // m = 800 * 250 / 1100 = 181.8, truncated before column 0 takes the rest.
    QTest::newRow("both money columns")
        << QVariant(600.0) << QVariant(250.0) << true << QList<int>{407, 31, 181, 181}
        << QList<bool>{false, false, false, false};
    // A stored weight that is no finite positive number counts as its default.
    const QList<int> defaults{534, 31, 235, 235};
    // Only the reconciled-balance column is hidden when displayRecBalance is off.
    const QList<bool> balanceShown{false, false, false, true};
    QTest::newRow("zero label") << QVariant(0.0) << QVariant(250.0) << false << defaults << balanceShown;
    QTest::newRow("zero money") << QVariant(600.0) << QVariant(0) << false << defaults << balanceShown;
    QTest::newRow("negative label") << QVariant(-600.0) << QVariant(250.0) << false << defaults
                                    << balanceShown;
    QTest::newRow("negative money") << QVariant(600.0) << QVariant(-5.0) << false << defaults << balanceShown;
    // A string that is no number falls back to the default weight, like zero, negative and NaN
    // values.
    QTest::newRow("text money") << QVariant(600.0) << QVariant("wide") << false << defaults << balanceShown;
    QTest::newRow("NaN label") << QVariant(qQNaN()) << QVariant(250.0) << false << defaults << balanceShown;
    // The infinite money weight counts as 250, so the result matches the both-columns row exactly.
    QTest::newRow("infinite money") << QVariant(600.0) << QVariant(qInf()) << true
                                    << QList<int>{407, 31, 181, 181}
                                    << QList<bool>{false, false, false, false};
}

void TestEnvelopePane::columnWidths()
{
    QFETCH(QVariant, label);
    QFETCH(QVariant, money);
    QFETCH(bool, recBalance);
    QFETCH(QList<int>, widths);
    QFETCH(QList<bool>, hidden);
    VelmoraSettings& settings = doc().settings;
    settings.setValue(SettingsScope::Application, QStringLiteral("EnvelopeListView.colWidthLabel"), label);
    settings.setValue(SettingsScope::Application, QStringLiteral("EnvelopeListView.colWidthMoney"), money);
    settings.setValue(SettingsScope::Application, QStringLiteral("EnvelopeListView.displayRecBalance"),
                      recBalance);
    // The shell's signal runs first; the viewport is then set to 800 before the view recomputes,
    // because the widths are shares of the viewport width.
    emit shell->updateSettings();
    view->viewport()->resize(800, 300);
    view->updateSettings();
    // The expected widths assume exactly 800 pixels, so the test checks the viewport really has
    // that width.
    QCOMPARE(view->viewport()->width(), 800);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(view->isColumnHidden(c), hidden.at(c));
        // A hidden column is expected at size 0 whatever its listed width.
        QCOMPARE(view->header()->sectionSize(c), view->isColumnHidden(c) ? 0 : widths.at(c));
    }
    QCOMPARE(view->objectName(), QStringLiteral("envelopeView"));
    QCOMPARE(view->editTriggers(), QAbstractItemView::SelectedClicked);
    QCOMPARE(view->dragDropMode(), QAbstractItemView::InternalMove);
    QVERIFY(!view->isAnimated());
    QVERIFY(!view->expandsOnDoubleClick());
    // 31 is also the fixed width the watchdog column keeps in every layout above.
    QCOMPARE(view->header()->minimumSectionSize(), 31);
}

void TestEnvelopePane::dragOnColumns_data()
{
    QTest::addColumn<bool>("balance");
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("label");
    QTest::addColumn<double>("money");
    // A drag from 100 to 200 doubles the weight of the dragged column. The view scales its own
    // weights, read at updateSettings, not the stored ones, and then saves both weights.
    QTest::newRow("name column doubled") << true << 0 << 1200.0 << 250.0;
    QTest::newRow("balance column doubled") << true << 2 << 600.0 << 500.0;
    // Dragging the watchdog column changes no weight, but both weights are still saved over the
    // marks.
    QTest::newRow("watchdog column") << true << 1 << 600.0 << 250.0;
    // With the balance column off, the name column's drag leaves the weights as read.
    QTest::newRow("no money column shown") << false << 0 << 600.0 << 250.0;
}

void TestEnvelopePane::dragOnColumns()
{
    QFETCH(bool, balance);
    QFETCH(int, column);
    QFETCH(double, label);
    QFETCH(double, money);
    VelmoraSettings& settings = doc().settings;
    const int app = SettingsScope::Application;
    const QString labelKey = QStringLiteral("EnvelopeListView.colWidthLabel");
    const QString moneyKey = QStringLiteral("EnvelopeListView.colWidthMoney");
    settings.setValue(app, QStringLiteral("EnvelopeListView.displayBalance"), balance);
    view->viewport()->resize(800, 300);
    view->updateSettings();
    const int before = view->header()->sectionSize(0);
    // Marks the stored widths, so that the save of every drag is seen.
    settings.setValue(app, labelKey, 7.0);
    settings.setValue(app, moneyKey, 7.0);
    // The slot is called directly with old size 100 and new size 200 instead of a real mouse drag.
    view->sectionResized(column, 100, 200);
    QCOMPARE(settings.value(app, labelKey).toDouble(), label);
    QCOMPARE(settings.value(app, moneyKey).toDouble(), money);
    // When the weights come back unchanged, the name column keeps its width.
    if (label == 600.0 && money == 250.0)
        QCOMPARE(view->header()->sectionSize(0), before);
    // A size of 0 changes and saves nothing.
    settings.setValue(app, labelKey, 7.0);
    view->sectionResized(0, 0, 200);
    QCOMPARE(settings.value(app, labelKey).toDouble(), 7.0);
}

void TestEnvelopePane::contextMenu_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("sortName");
    QTest::newRow("name column") << 0 << QString();
    // On the watchdog column the sort entries name Balance rather than that column's header.
    QTest::newRow("watchdog column") << 1 << QStringLiteral("Balance");
}

void TestEnvelopePane::contextMenu()
{
    QFETCH(int, column);
    QFETCH(QString, sortName);
    // An empty expected name means the header text of the clicked column.
    if (sortName.isEmpty())
        sortName = pane->model->headerData(column, Qt::Horizontal).toString();
    // The current index's column decides which column the sort entries name.
    view->setCurrentIndex(pane->model->index(0, column));
    QStringList texts;
    // The menu runs its own event loop, so this zero-delay timer fires while it is open. It
    // records the entries and closes the menu, which lets sendEvent return.
    QTimer::singleShot(0, [&]() {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                texts << a->text();
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            view->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view->viewport(), &event);
    QVERIFY(event.isAccepted());
    // Empty strings are the menu's separators.
    QCOMPARE(texts, (QStringList{"&Insert Envelope", "&Delete Envelope", QString(),
                                 QStringLiteral("Sort by %1 &Ascending").arg(sortName),
                                 QStringLiteral("Sort by %1 &Descending").arg(sortName), QString(),
                                 "&Zero Out", QString(), "&Edit Properties"}));
}

// Insert under the root when nothing is selected, the root refused on delete, properties
// stopping at the first Cancel, the print menu's entries and the double click.
void TestEnvelopePane::commands()
{
    addEnvelope(QString(), "Food");
    addEnvelope(QString(), "Fuel");
    // With nothing selected the new envelope goes under the root.
    view->clearSelection();
    whenModal<EnvelopePropertiesDialog>([](EnvelopePropertiesDialog* dialog) {
        dialog->name->setText(QStringLiteral("Travel"));
        dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    pane->buttonAddEnvelope->click();
    QCOMPARE(doc().envelopes.childEnvelope(0, 0)->name, QStringLiteral("Travel"));
    // After the insert the current index is the root (id 0), and the root row is expanded.
    QCOMPARE(TreeListModel::idOf(view->currentIndex()), 0);
    QVERIFY(view->isExpanded(pane->model->index(0, 0)));

    // The root is selected together with Food; the refusal stops the whole delete, so Food is
    // kept.
    select({"Food", ""});
    QString refusal;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        refusal = box->windowTitle() + QLatin1Char('/') + box->text();
        box->accept();
    });
    pane->buttonDelEnvelope->click();
    QCOMPARE(refusal, QStringLiteral("Cannot Delete Envelope/You cannot delete the Root Envelope."));
    QVERIFY(doc().envelopes.envelopeByName("Food"));

    select({"Food", "Fuel"});
    int dialogs = 0;
    // Two envelopes are selected, but one Cancel ends the run, so only one dialog opens.
    whenModal<EnvelopePropertiesDialog>([&](EnvelopePropertiesDialog* dialog) {
        ++dialogs;
        dialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
    });
    view->doEditProperties();
    // Drained so that a second dialog, if one were opened, would be counted before the check.
    drain();
    QCOMPARE(dialogs, 1);

    QStringList entries;
    QTimer::singleShot(0, [&]() {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                entries << a->text() + QLatin1Char('=') + a->data().toString();
            menu->close();
        }
    });
    pane->buttonEnvPrintMenu->click();
    QCOMPARE(entries, (QStringList{"Envelope Activity...=1", "Envelope Summary...=2"}));
    // The entries' data asks the shell for the two reports on the pane's model, over the
    // view; other data asks for nothing.
    for (const int data : {1, 2, 3}) {
        QAction entry;
        entry.setData(data);
        view->doPrintAction(&entry);
    }
    QCOMPARE(shell->reportsRun.size(), 2);
    QCOMPARE(shell->reportsRun.at(0).report, PaneReport::EnvelopeActivity);
    QCOMPARE(shell->reportsRun.at(1).report, PaneReport::EnvelopeSummary);
    for (const testsupport::TestShell::ReportRun& run : shell->reportsRun) {
        QCOMPARE(run.tree, static_cast<QAbstractItemModel*>(pane->model));
        QCOMPARE(run.parent, static_cast<QWidget*>(view));
    }

    // The shell is shown and exposed so that the double click lands on real row geometry.
    pane->resize(400, 300);
    shell->show();
    QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
    select({"Fuel"});
    const QRect cell = view->visualRect(pane->model->indexOfId(idNamed("Fuel")));
    // A double click on a row asks the shell for a tab on that envelope.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(shell->testTabs()->envelopeViews.size(), 1);
    QCOMPARE(shell->testTabs()->envelopeViews.first().first, idNamed("Fuel"));
}

// Each step sets the envelope's balance through a record and runs one tick; an empty
// expected text means no alert.
void TestEnvelopePane::watchdogSequences_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<bool>("throughChild");
    QTest::addColumn<QList<qint64>>("balances");
    QTest::addColumn<QStringList>("alerts");
    // An alert comes on a tick whose balance fell since the last tick and ended below the limit. A
    // still or rising balance stays quiet, even under the limit. Here -500 alerts, the unchanged
    // -500 does not, and -800 alerts again.
    QTest::newRow("new envelope, limit 0") << qint64(0) << false << QList<qint64>{0, -500, -500, -800}
                                           << QStringList{QString(), "-5.00", QString(), "-8.00"};
    // 9000 falls below 10000 and alerts. 9500 rises and is quiet even though it is still below,
    // 12000 is quiet, and 9900 falls below again and alerts.
    QTest::newRow("limit 100.00") << qint64(10000) << false << QList<qint64>{15000, 9000, 9500, 12000, 9900}
                                  << QStringList{QString(), "90.00", QString(), QString(), "99.00"};
    // The record goes to the child, but the alert names the bundle, whose balance includes the
    // child's.
    QTest::newRow("bundle through its child")
        << qint64(0) << true << QList<qint64>{0, -500} << QStringList{QString(), "-5.00"};
    // The alert text groups thousands: -123456 hundredths is shown as -1,234.56.
    QTest::newRow("thousands") << qint64(0) << false << QList<qint64>{0, -123456}
                               << QStringList{QString(), "-1,234.56"};
}

void TestEnvelopePane::watchdogSequences()
{
    QFETCH(qint64, limit);
    QFETCH(bool, throughChild);
    QFETCH(QList<qint64>, balances);
    QFETCH(QStringList, alerts);
    addEnvelope(QString(), "Food", limit);
    // The child's own watchdog stays off, so only the bundle can alert.
    if (throughChild)
        addEnvelope("Food", "Lunch", 0, false);
    const QString booked = throughChild ? "Lunch" : "Food";
    qint64 balance = 0;
    for (int step = 0; step < balances.size(); ++step) {
        // book adds an amount, so only the difference from the previous step is booked.
        if (balances.at(step) != balance)
            book(booked, balances.at(step) - balance);
        balance = balances.at(step);
        // A fresh answerer per tick keeps each step's texts separate.
        AlertAnswers answers;
        answers.arm();
        view->doIdleAction();
        drain();
        const QStringList expected =
            alerts.at(step).isEmpty() ? QStringList() : QStringList{alertText("Food", alerts.at(step))};
        QCOMPARE(answers.texts, expected);
    }
}

void TestEnvelopePane::twoAlertsInOneTick()
{
    addEnvelope(QString(), "Rent");
    addEnvelope(QString(), "Fuel");
    book("Rent", -100);
    book("Fuel", -200);
    AlertAnswers answers;
    // The first alert is cancelled, and that ends the tick.
    answers.cancel = {true};
    answers.arm();
    view->doIdleAction();
    drain();
    // The later envelope first; Cancel ends the tick's alerts.
    QCOMPARE(answers.texts, QStringList{alertText("Fuel", "-2.00")});
    // Rent's fall was skipped along with the cancelled tick, not queued, so the next tick is
    // quiet.
    AlertAnswers later;
    later.arm();
    view->doIdleAction();
    drain();
    QVERIFY(later.texts.isEmpty());
    // Both fall again. Fuel, at -3.00, alerts before Rent, at -2.00, and with OK both alerts show.
    book("Rent", -100);
    book("Fuel", -100);
    AlertAnswers both;
    both.arm();
    view->doIdleAction();
    drain();
    QCOMPARE(both.texts, (QStringList{alertText("Fuel", "-3.00"), alertText("Rent", "-2.00")}));

    // Silenced with OK: nothing shows, the references still follow.
    book("Fuel", -100);
    AlertAnswers silence;
    // The only alert of this tick has its do-not-display box checked, which switches the warnings
    // setting off.
    silence.tick = true;
    silence.arm();
    view->doIdleAction();
    drain();
    QCOMPARE(silence.texts.size(), 1);
    QVERIFY(!MessageBoxDialog::shouldDisplay("EnvelopeListView.watchdogWarnings"));
    // With warnings off, a further fall of Fuel shows nothing.
    book("Fuel", -100);
    AlertAnswers quiet;
    quiet.arm();
    view->doIdleAction();
    drain();
    QVERIFY(quiet.texts.isEmpty());
    // Turning the warnings back on does not replay Fuel's silent fall to -5.00: its reference
    // followed while silenced, so the next tick is quiet.
    doc().settings.setValue(SettingsScope::Application, QStringLiteral("EnvelopeListView.watchdogWarnings"),
                            true);
    AlertAnswers back;
    back.arm();
    view->doIdleAction();
    drain();
    QVERIFY(back.texts.isEmpty());
}

void TestEnvelopePane::nameShownAsText()
{
    // The name carries markup and a link, to check that the alert neither renders nor follows
    // them.
    const QString name = QStringLiteral("Food & <a href=\"file:///etc/passwd\">x</a>");
    addEnvelope(QString(), name);
    book(name, -100);
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    bool opensLinks = true;
    whenModal<MessageBoxDialog>([&](MessageBoxDialog* box) {
        shown = box->label->text();
        format = box->label->textFormat();
        opensLinks = box->label->openExternalLinks();
        box->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    view->doIdleAction();
    // The name appears in the text exactly as typed, markup characters included.
    QCOMPARE(shown, name + QStringLiteral(" has triggered a watchdog. The new balance is -1.00."));
    QCOMPARE(format, Qt::PlainText);
    QVERIFY(!opensLinks);
}

namespace {

// Runs one idle tick, answers every alert with OK, and returns the alert texts in order.
QStringList tickTexts(EnvelopeListView* view)
{
    AlertAnswers answers;
    answers.arm();
    view->doIdleAction();
    drain();
    return answers.texts;
}

} // namespace

// While a modal dialog is open nothing alerts; an envelope whose watchdog is off never
// does, and switched on it alerts only at its next fall.
void TestEnvelopePane::alertsWaitAndFollow()
{
    addEnvelope(QString(), "Food");
    addEnvelope(QString(), "Toys", 0, false);
    // While an application-modal dialog is open, the tick shows no alert.
    QDialog other;
    other.setWindowModality(Qt::ApplicationModal);
    other.show();
    QVERIFY(QApplication::activeModalWidget());
    book("Food", -100);
    book("Food", -100);
    book("Toys", -100);
    QVERIFY(tickTexts(view).isEmpty());
    other.close();
    // After the dialog closes, Food's two falls give one alert at the latest balance, -2.00. Toys
    // stays quiet because its watchdog is off.
    QCOMPARE(tickTexts(view), QStringList{alertText("Food", "-2.00")});
    EnvelopeProperties p = doc().envelopes.envelopeByName("Toys")->properties();
    p.watchdog = true;
    doc().envelopes.envelopeByName("Toys")->setProperties(p);
    // Switching the watchdog on does not alert for the fall to -1.00 that happened while it was
    // off.
    QVERIFY(tickTexts(view).isEmpty());
    book("Toys", -100);
    // Toys' next fall, to -2.00, alerts.
    QCOMPARE(tickTexts(view), QStringList{alertText("Toys", "-2.00")});
}

// A budget read from its file takes the balances it holds as seen.
void TestEnvelopePane::noAlertAfterFileRead()
{
    // Builds a budget file in memory holding one account and one envelope, Food.
    BudgetWriter w;
    BudgetWriter::Account bank;
    bank.id = 1;
    bank.name = QStringLiteral("Bank");
    w.accountRoot.children << bank;
    w.accountNextId = 2;
    BudgetWriter::Envelope food;
    food.id = 1;
    food.name = QStringLiteral("Food");
    w.envelopeRoot.children << food;
    w.envelopeNextId = 2;
    // The one record leaves Food at -500, as the check after loading confirms.
    w.records << BudgetWriter::record(Simple, 1, 1, -500);
    w.computeBalances();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("budget.vmq"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(w.file());
    file.close();
    // The load replaces the document's contents with the written file.
    doc().load(path);
    QCOMPARE(doc().envelopes.envelopeByName("Food")->balance(), qint64(-500));
    // Food is below 0 after the load, but the balance read from the file counts as seen, so
    // nothing alerts.
    QVERIFY(tickTexts(view).isEmpty());
    book("Food", -100);
    // A further fall from -5.00 to -6.00 alerts as usual.
    QCOMPARE(tickTexts(view), QStringList{alertText("Food", "-6.00")});
}

void TestEnvelopePane::treeReplacedDuringAlert()
{
    addEnvelope(QString(), "Rent");
    addEnvelope(QString(), "Fuel");
    book("Rent", -100);
    book("Fuel", -200);
    AlertAnswers answers;
    // A budget read while the alert is open replaces the tree; the new tree's envelopes
    // wait for the next tick.
    answers.during = []() {
        // The tree is replaced while Fuel's alert is open. The three new envelopes each fall by
        // 1.00.
        doc().envelopes.clear();
        for (const char* name : {"New 1", "New 2", "New 3"}) {
            addEnvelope(QString(), QString::fromLatin1(name));
            book(QString::fromLatin1(name), -100);
        }
    };
    answers.arm();
    view->doIdleAction();
    drain();
    // Rent's pending alert is dropped with the old tree; only the open Fuel alert was shown.
    QCOMPARE(answers.texts, QStringList{alertText("Fuel", "-2.00")});
    AlertAnswers next;
    next.arm();
    view->doIdleAction();
    drain();
    // On the next tick each of the three new envelopes alerts.
    QCOMPARE(next.texts.size(), 3);
}

void TestEnvelopePane::zeroOutDate_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("proposed");
    // The proposed date is the last day of the previous month; 2024 is a leap year, so March 15
    // gives February 29.
    QTest::newRow("mid-month") << QDate(2024, 3, 15) << QDate(2024, 2, 29);
    // On the last day of a month, today itself is proposed.
    QTest::newRow("last day") << QDate(2024, 1, 31) << QDate(2024, 1, 31);
}

void TestEnvelopePane::zeroOutDate()
{
    QFETCH(QDate, today);
    QFETCH(QDate, proposed);
    setOvToday(today);
    QString prompt;
    QString field;
    whenModal<SelectDateDialog>([&](SelectDateDialog* dialog) {
        prompt = dialog->label->text();
        field = dialog->date->text();
        // Rejecting the date dialog makes prepareZeroOut return false.
        dialog->reject();
    });
    XTemplate t;
    QVERIFY(!view->prepareZeroOut(&t));
    QCOMPARE(prompt, QStringLiteral("As of:"));
    // The field's text is parsed back into a date for the comparison.
    QCOMPARE(readDateField(field), proposed);
}

void TestEnvelopePane::zeroOutTemplate()
{
    addEnvelope(QString(), "Groceries");
    addEnvelope(QString(), "Fuel");
    addEnvelope(QString(), "Savings");
    addEnvelope(QString(), "Empty");
    // Groceries sums to 15000 - 3000 = 12000 up to February 29; the -1000 on March 1 falls after
    // the date and is left out.
    book("Groceries", 15000, QDate(2024, 2, 1));
    book("Groceries", -3000, QDate(2024, 2, 29));
    book("Groceries", -1000, QDate(2024, 3, 1));
    book("Fuel", -3000);
    // Empty holds nothing, so it gets no line. The two remaining lines follow the selection order.
    select({"Groceries", "Fuel", "Empty"});
    QString label;
    answerZeroOut("Savings", &label);
    XTemplate t;
    QVERIFY(view->prepareZeroOut(&t));
    QCOMPARE(label,
             QStringLiteral("When Zeroing Out Envelopes, you must select an Envelope to Transfer Money "
                            "to or from. Please Select an Envelope."));
    QCOMPARE(t.type, qint32(EnvMult));
    QCOMPARE(t.code, QStringLiteral("xfer"));
    QCOMPARE(t.pyto, QStringLiteral("Zero Out Envelopes"));
    QCOMPARE(t.date, QDate(2024, 2, 29));
    QVERIFY(t.date2.isNull());
    QCOMPARE(t.envelope, idNamed("Savings"));
    // The total on the counter envelope is the sum of the lines, 12000 + (-3000) = 9000.
    QCOMPARE(t.amount, qint64(9000));
    QCOMPARE(t.envKidList.size(), 2);
    QCOMPARE(t.envKidList.at(0).envelope, idNamed("Groceries"));
    QCOMPARE(t.envKidList.at(0).amount, qint64(12000));
    QCOMPARE(t.envKidList.at(1).envelope, idNamed("Fuel"));
    QCOMPARE(t.envKidList.at(1).amount, qint64(-3000));
    for (const XTemplate& line : t.envKidList) {
        QCOMPARE(line.type, qint32(EnvMultKidXfer));
        QCOMPARE(line.pyto, QStringLiteral("Zero Out Envelope"));
        QVERIFY(line.date.isNull());
    }
    QVERIFY(t.validate(doc().accounts, doc().envelopes).valid);

    // Stored as prepared, it empties both up to the date and keeps the later record.
    const qint64 savings = doc().envelopes.envelopeById(idNamed("Savings"))->balance();
    doc().manager.createItem(t);
    QCOMPARE(sumUpTo("Groceries", QDate(2024, 2, 29)), qint64(0));
    QCOMPARE(sumUpTo("Fuel", QDate(2024, 2, 29)), qint64(0));
    // Groceries keeps only the March record: 15000 - 3000 - 1000 - 12000 = -1000.
    QCOMPARE(doc().envelopes.envelopeById(idNamed("Groceries"))->balance(), qint64(-1000));
    QCOMPARE(doc().envelopes.envelopeById(idNamed("Savings"))->balance(), savings + 9000);
}

// The button runs the whole command: the shell's transaction editor is asked for on the
// prepared transfer, over the view; the pane itself stores nothing.
void TestEnvelopePane::zeroOutThroughEditor()
{
    addEnvelope(QString(), "Groceries");
    addEnvelope(QString(), "Fuel");
    addEnvelope(QString(), "Savings");
    // Groceries sums to 12000 up to the date and Fuel to -3000, giving the same 9000 transfer as
    // zeroOutTemplate.
    book("Groceries", 12000, QDate(2024, 2, 29));
    book("Groceries", -1000, QDate(2024, 3, 1));
    book("Fuel", -3000);
    book("Savings", 500);
    select({"Groceries", "Fuel"});
    answerZeroOut("Savings");
    pane->buttonZeroEnvelopes->click();
    drain();
    QCOMPARE(shell->transactionsEdited.size(), 1);
    const XTemplate& received = shell->transactionsEdited.first().first;
    QCOMPARE(shell->transactionsEdited.first().second, static_cast<QWidget*>(view));
    QCOMPARE(received.type, qint32(EnvMult));
    QCOMPARE(received.envelope, idNamed("Savings"));
    QCOMPARE(received.amount, qint64(9000));
    QCOMPARE(received.envKidList.size(), 2);
    QCOMPARE(received.envKidList.at(0).amount, qint64(12000));
    QCOMPARE(received.envKidList.at(1).amount, qint64(-3000));
    // The balances are unchanged, 12000 - 1000 = 11000 and 500, because the prepared transfer only
    // reached the shell's editor.
    QCOMPARE(doc().envelopes.envelopeByName("Groceries")->balance(), qint64(11000));
    QCOMPARE(doc().envelopes.envelopeByName("Savings")->balance(), qint64(500));
}

void TestEnvelopePane::zeroOutRefused_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("counter");
    // The selection includes the root.
    QTest::newRow("the root") << QStringList{"Fuel", ""} << QStringLiteral("Savings");
    // The counter envelope is itself selected.
    QTest::newRow("itself") << QStringList{"Fuel"} << QStringLiteral("Fuel");
    // The counter envelope, Rent, is a child of the selected Bills.
    QTest::newRow("a child of a selected one") << QStringList{"Fuel", "Bills"} << QStringLiteral("Rent");
}

void TestEnvelopePane::zeroOutRefused()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, counter);
    addEnvelope(QString(), "Fuel");
    addEnvelope(QString(), "Savings");
    addEnvelope(QString(), "Bills");
    addEnvelope("Bills", "Rent");
    select(selected);
    answerZeroOut(counter.isEmpty() ? QStringLiteral("Envelopes") : counter);
    QString title;
    QString text;
    // The refusal comes after the two dialogs.
    int tries = 0;
    // Polls every 5 ms, up to 200 times, for the refusal box, and returns quietly if it never
    // appears.
    std::function<void()> find = [&]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++tries < 200)
                QTimer::singleShot(5, find);
            return;
        }
        title = box->windowTitle();
        text = box->text();
        box->accept();
    };
    QTimer::singleShot(0, find);
    XTemplate t;
    // The refusal makes prepareZeroOut return false.
    QVERIFY(!view->prepareZeroOut(&t));
    QCOMPARE(title, QStringLiteral("Zero Out Error"));
    QCOMPARE(text, QStringLiteral("You cannot Zero Out an Envelope against itself or a Descendant."));
}

void TestEnvelopePane::zeroOutNothingToMove_data()
{
    QTest::addColumn<QStringList>("records"); // "<envelope> <hundredths> <yyyy-MM-dd>"
    QTest::newRow("no records") << QStringList();
    // The two records cancel, so Fuel sums to 0 up to February 29.
    QTest::newRow("records that cancel") << QStringList{"Fuel 2500 2024-02-01", "Fuel -2500 2024-02-20"};
    // Both records fall after February 29, so neither counts toward the zero-out.
    QTest::newRow("only records after the date")
        << QStringList{"Fuel -700 2024-03-01", "Food 100 2024-03-05"};
}

// With nothing to move the command says so and opens no editor; nothing is stored.
void TestEnvelopePane::zeroOutNothingToMove()
{
    QFETCH(QStringList, records);
    addEnvelope(QString(), "Fuel");
    addEnvelope(QString(), "Food");
    addEnvelope(QString(), "Savings");
    for (const QString& record : records) {
        const QStringList parts = record.split(QLatin1Char(' '));
        // Amounts are in hundredths, and dates are parsed from ISO form.
        book(parts.at(0), parts.at(1).toLongLong(), QDate::fromString(parts.at(2), Qt::ISODate));
    }
    // The slot count taken before the command shows afterwards that nothing was stored.
    const qint32 slotsBefore = doc().manager.slotCount();
    select({"Fuel", "Food"});
    QStringList seen;
    // The extra callback registers an answerer for the message box the command shows after the
    // envelope choice.
    answerZeroOut(QStringLiteral("Savings"), nullptr, [&seen]() {
        whenModal<QMessageBox>([&seen](QMessageBox* box) {
            seen << box->windowTitle() << box->text();
            box->accept();
        });
    });
    pane->buttonZeroEnvelopes->click();
    drain();
    // The date in the message is the proposed zero-out date, written in the date field's format.
    QCOMPARE(seen, (QStringList{QStringLiteral("Zero Out"),
                                QStringLiteral("The selected envelopes already hold 0.00 as of %1. There "
                                               "is nothing to move.")
                                    .arg(writeDateField(QDate(2024, 2, 29)))}));
    QCOMPARE(shell->transactionsEdited.size(), 0);
    QCOMPARE(doc().manager.slotCount(), slotsBefore);
}

QTEST_MAIN(TestEnvelopePane)
#include "tst_envelopepane.moc"
