// The whole program through its real main window, as a user meets it: the first start on an
// empty home, the allocation plan, the ledgers, statement imports, reports, the zero-out,
// and a later start with the saved budget and with a statement file. Every step is driven
// through the window's menus, buttons and keys; the dialogs are answered as they open.

#include "app/commandblock.h"
#include "app/mainwindow.h"
#include "app/startwizarddialog.h"
#include "foundation/ovdatefield.h"
#include "import/ximportdialog.h"
#include "ledger/xaccountview.h"
#include "ledger/xenvelopeview.h"
#include "ledger/xitemdialog.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "panes/accountlistview.h"
#include "panes/accountlistwidget.h"
#include "panes/accountpropertiesdialog.h"
#include "panes/envelopelistview.h"
#include "panes/envelopelistwidget.h"
#include "panes/envelopeselectdialog.h"
#include "reports/accountbalancedialog.h"
#include "reports/envelopeactivitydialog.h"
#include "shell/maintabviewface.h"
#include "shell/selectdatedialog.h"
#include "templates/aplandialog.h"
#include "templates/aplanmodel.h"
#include "templates/aplanview.h"
#include "templates/xtemplatelistview.h"
#include "templates/xtemplatelistwidget.h"
#include "templates/xtemplatenewdialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QCompleter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

#include "tests/import/importanswerer.h"
#include "tests/support/answerdialogs.h"
#include "tests/support/fixedclock.h"
#include "tests/support/part.h"
#include "tests/support/pdfpages.h"
#include "tests/support/testfiles.h"
#include "tests/support/whenmenu.h"
#include "tests/support/whenmodal.h"

using testsupport::answerFileDialog;
using testsupport::answerPrintDialog;
using testsupport::contentsOf;
using testsupport::MenuSeen;
using testsupport::part;
using testsupport::whenMenu;
using testsupport::whenModal;

namespace {

// The day the whole story happens on, in both starts; the statements are older.
const QDate storyDay(2019, 1, 20);

// How long the story waits for what comes by itself (a tick's alert, a ledger that opens, a
// row that goes), and how long a dialog may stay open before it counts as unanswered: long
// past what a loaded machine takes, so that only a hang reaches it.
constexpr int slowWait = 30000;

// One of the story's own statements, under data/.
QString statementPath(const QString& name)
{
    return QStringLiteral(VELMORA_TEST_DATA_DIR "/") + name;
}

// A cell's text as the view shows it.
QString cellText(const QAbstractItemModel* model, int row, int column,
                 const QModelIndex& parent = QModelIndex())
{
    return model->data(model->index(row, column, parent), Qt::DisplayRole).toString();
}

// Every row of a tree or table model, its cells joined by "|", children after their parent
// and indented by their depth.
void collectRows(const QAbstractItemModel* model, const QModelIndex& parent, int depth, QStringList* rows)
{
    for (int r = 0; r < model->rowCount(parent); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(parent); ++c)
            cells << cellText(model, r, c, parent);
        rows->append(QString(depth, QLatin1Char(' ')) + cells.join(QLatin1Char('|')));
        const QModelIndex child = model->index(r, 0, parent);
        if (model->hasChildren(child))
            collectRows(model, child, depth + 1, rows);
    }
}

QStringList rowsOf(const QAbstractItemModel* model)
{
    QStringList rows;
    collectRows(model, QModelIndex(), 0, &rows);
    return rows;
}

// The index of the first row whose first column shows the text, searched through the tree.
QModelIndex findRow(const QAbstractItemModel* model, const QString& text)
{
    const QModelIndexList found =
        model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
}

// The row's cell in another column.
QString cellOf(const QAbstractItemModel* model, const QString& rowText, int column)
{
    const QModelIndex row = findRow(model, rowText);
    return row.isValid() ? model->data(row.siblingAtColumn(column), Qt::DisplayRole).toString()
                         : QStringLiteral("<no row %1>").arg(rowText);
}

void clickRow(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

void doubleClickRow(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The editor open in a table's cell, if any.
QLineEdit* cellEditor(QAbstractItemView* view)
{
    for (QLineEdit* edit : view->viewport()->findChildren<QLineEdit*>()) {
        if (edit->isVisible())
            return edit;
    }
    return nullptr;
}

// Replaces a field's text by typing, as a user would after selecting it all.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    // A completer's list would take the next click or key.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->hide();
    // What a Tab out of the field would finish, without moving on.
    emit field->editingFinished();
}

// What the user sees of the budget: the three panes' rows, every cell as shown.
QStringList figuresOf(MainWindow& window)
{
    QStringList lines;
    for (const QString& row : rowsOf(window.accountListWidget()->listView->model()))
        lines << QStringLiteral("account ") + row;
    for (const QString& row : rowsOf(window.envelopeListWidget()->view->model()))
        lines << QStringLiteral("envelope ") + row;
    for (const QString& row : rowsOf(window.templateListWidget()->view->model()))
        lines << QStringLiteral("template ") + row;
    return lines;
}

XAccountView* currentAccountLedger(MainWindow& window)
{
    return qobject_cast<XAccountView*>(window.tabView()->currentWidget());
}

// The rows of a ledger page, as its table shows them.
QStringList ledgerRows(const XAccountView* page)
{
    return page ? rowsOf(static_cast<QTableView*>(page->tableView)->model())
                : QStringList{QStringLiteral("<no ledger>")};
}

// A label's rich text as the user reads it.
QString plainText(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().replace(QChar::Nbsp, QLatin1Char(' '));
}

// Answers every watchdog alert the idle tick raises, whenever it comes, and keeps its text.
class AlertWatch : public QObject
{
public:
    AlertWatch()
    {
        connect(&timer, &QTimer::timeout, this, [this]() {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog != waiting) {
                waiting = dialog;
                since.start();
            }
            if (!dialog)
                return;
            if (dialog->windowTitle() != QLatin1String("Watchdog Alert")) {
                // A dialog nobody answers would hang the story; it is told and closed. One
                // that is being answered may stay a while: printing under it takes time.
                if (since.elapsed() > slowWait) {
                    auto* box = qobject_cast<QMessageBox*>(dialog);
                    stray << dialog->windowTitle() + QStringLiteral(": ") + (box ? box->text() : QString());
                    qWarning("unanswered dialog: %s", qPrintable(stray.last()));
                    dialog->reject();
                }
                return;
            }
            const auto* label = dialog->findChild<QLabel*>(QStringLiteral("label"));
            texts << plainText(label ? label->text() : QString());
            dialog->accept();
        });
        timer.start(10);
    }
    // Whether an alert named the envelope.
    bool named(const QString& envelope) const
    {
        return !texts.filter(envelope + QStringLiteral(" has triggered a watchdog")).isEmpty();
    }
    QStringList texts;
    // Dialogs that stayed unanswered, which the watch closed.
    QStringList stray;

private:
    QTimer timer;
    QPointer<QDialog> waiting;
    QElapsedTimer since;
};

// What an import's answerer saw, without the alerts that happened to come while it ran;
// those go to the watch, as if it had answered them.
QStringList withoutAlerts(QStringList seen, AlertWatch* watch = nullptr)
{
    for (int i = seen.indexOf(QStringLiteral("Watchdog Alert")); i >= 0;
         i = seen.indexOf(QStringLiteral("Watchdog Alert"))) {
        seen.removeAt(i);
        if (i < seen.size()) {
            if (watch)
                watch->texts << plainText(seen.at(i));
            seen.removeAt(i);
        }
    }
    return seen;
}

} // namespace

// The first start and everything after it in one window, step by step; each step relies on
// those before it, so a failed step skips the rest.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void firstStartWizard();
    void allocationPlanAndPay();
    void importStatements();
    void reportsAndZeroOut();
    void ledgerEntries();
    void saveAndStartAgain();

private:
    // Root account and root envelope, as the panes show them, stay equal.
    void checkRoots();
    QAction* action(const char* name) { return part<QAction>(window.get(), name); }
    QAbstractItemModel* accountModel() { return window->accountListWidget()->listView->model(); }
    QAbstractItemModel* envelopeModel() { return window->envelopeListWidget()->view->model(); }
    QString accountBalance(const QString& name) { return cellOf(accountModel(), name, 1); }
    QString envelopeBalance(const QString& name) { return cellOf(envelopeModel(), name, 2); }
    void openAccountLedger(const QString& name);
    // Brings a list pane forward by a click on its tab.
    void showList(const QString& title);
    // The step before this one failed: this one is skipped.
    bool broken = false;
    std::unique_ptr<testsupport::FixedClock> clock;
    std::unique_ptr<MainWindow> window;
    QTemporaryDir files;
    QElapsedTimer storyTime;
    // What the steps before the save left on the panes, to be seen again after the next
    // start.
    QStringList figures;
    std::unique_ptr<AlertWatch> alerts;
};

#define STEP_BEGINS()                                                                                        \
    do {                                                                                                     \
        if (broken)                                                                                          \
            QSKIP("an earlier step failed");                                                                 \
        broken = true;                                                                                       \
    } while (false)
#define STEP_ENDS()                                                                                          \
    do {                                                                                                     \
        QVERIFY2(alerts->stray.isEmpty(), qPrintable(alerts->stray.join(QLatin1Char('\n'))));                \
        broken = false;                                                                                      \
    } while (false)

void TestEndToEnd::initTestCase()
{
    storyTime.start();
    clock = std::make_unique<testsupport::FixedClock>(storyDay);
    alerts = std::make_unique<AlertWatch>();
    QVERIFY(files.isValid());
}

void TestEndToEnd::cleanupTestCase()
{
    if (window) {
        // Whatever a failed step left: nothing is saved.
        whenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Discard)->click(); }, 50);
        window->close();
        window.reset();
    }
    qInfo("story ran %lld ms", storyTime.elapsed());
}

void TestEndToEnd::checkRoots()
{
    const QString accounts = cellText(accountModel(), 0, 1);
    const QString envelopes = cellText(envelopeModel(), 0, 2);
    QVERIFY2(!accounts.isEmpty(), "the root account shows no balance");
    QCOMPARE(accounts, envelopes);
}

void TestEndToEnd::showList(const QString& title)
{
    auto* tabs = part<QTabWidget>(window.get(), "listTabs");
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i) == title)
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
    }
    QCOMPARE(tabs->tabText(tabs->currentIndex()), title);
}

void TestEndToEnd::openAccountLedger(const QString& name)
{
    showList(QStringLiteral("Accounts"));
    AccountListView* view = window->accountListWidget()->listView;
    doubleClickRow(view, findRow(view->model(), name));
    QTRY_VERIFY_WITH_TIMEOUT(currentAccountLedger(*window), slowWait);
    QCOMPARE(currentAccountLedger(*window)->labelAccountName->text(), name);
}

// An empty home: the idle tick finds no accounts and runs the start wizard, which adds two
// accounts and two incomes; the panes then show them.
void TestEndToEnd::firstStartWizard()
{
    STEP_BEGINS();
    window = std::make_unique<MainWindow>();
    window->init();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    bool finished = false;
    int plansShown = 0;
    QStringList pages;
    whenModal<StartWizardDialog>(
        [&](StartWizardDialog* wizard) {
            QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
            pages << QString::number(wizard->page);

            const auto addAccount = [&](const QString& name, const QString& start) {
                whenModal<AccountPropertiesDialog>([=](AccountPropertiesDialog* dialog) {
                    typeInto(dialog->name, name);
                    typeInto(dialog->startBal, start);
                    QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
                });
                QTest::mouseClick(wizard->btnAddAccount, Qt::LeftButton);
            };
            // Each new account goes to the top; incomes are booked to the first one.
            addAccount(QStringLiteral("Savings"), QStringLiteral("0"));
            addAccount(QStringLiteral("Checking"), QStringLiteral("=1000+2*250.25"));
            QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
            pages << QString::number(wizard->page);

            const auto addIncome = [&](const QString& name, const QString& amount, int span) {
                whenModal<XTemplateNewDialog>([=](XTemplateNewDialog* dialog) {
                    typeInto(part<QLineEdit>(dialog, "name"), name);
                    typeInto(part<QLineEdit>(dialog, "editCount"), QStringLiteral("1"));
                    typeInto(part<QLineEdit>(dialog, "editPeriod"), QStringLiteral("1"));
                    part<QComboBox>(dialog, "cbSpan")->setCurrentIndex(span);
                    // Savings was added first and is offered; the pay goes into Checking.
                    auto* account = part<QComboBox>(dialog, "cbAccount");
                    account->setCurrentIndex(account->findText(QStringLiteral("Checking")));
                    typeInto(part<QLineEdit>(dialog, "editAmount"), amount);
                    QTest::mouseClick(
                        part<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok),
                        Qt::LeftButton);
                });
                QTest::mouseClick(wizard->btnAddIncome, Qt::LeftButton);
            };
            addIncome(QStringLiteral("Paycheck"), QStringLiteral("2,000.00"), SpanMonth);
            addIncome(QStringLiteral("Bonus"), QStringLiteral("=100*12"), SpanYear);

            // Leaving the income page shows the plan it built; it is looked at in the next step.
            whenModal<APlanDialog>([&](APlanDialog* plan) {
                ++plansShown;
                QTest::mouseClick(plan->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            });
            QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
            pages << QString::number(wizard->page);
            finished = wizard->btnNext->text() == QLatin1String("&Finish");
            QTest::mouseClick(wizard->btnNext, Qt::LeftButton);
        },
        1000000);
    // As the program does it at start: the idle timer runs, and its first tick opens the
    // wizard.
    window->startIdleAction();
    QTRY_VERIFY_WITH_TIMEOUT(finished && !QApplication::activeModalWidget(), 20000);
    QCOMPARE(pages, (QStringList{"1", "2", "3"}));
    QCOMPARE(plansShown, 1);

    QCOMPARE(rowsOf(accountModel()),
             (QStringList{"Accounts|1,500.50|0.00", " Checking|1,500.50|0.00", " Savings|0.00|0.00"}));
    const QStringList envelopes = rowsOf(envelopeModel());
    QCOMPARE(envelopes.size(), 12);
    QCOMPARE(cellText(envelopeModel(), 0, 0), QStringLiteral("Envelopes"));
    QCOMPARE(envelopeBalance(QStringLiteral("Envelopes")), QStringLiteral("1,500.50"));
    for (const char* name : {"Charity", "Food", "Housing", "Insurance", "Medical", "Miscellaneous",
                             "Personal", "Recreation", "Savings", "Transportation", "Utilities"})
        QCOMPARE(envelopeBalance(QLatin1String(name)), QStringLiteral("0.00"));
    const QStringList templates = rowsOf(window->templateListWidget()->view->model());
    QCOMPARE(templates.size(), 2);
    QVERIFY2(templates.filter(QStringLiteral("Paycheck")).size() == 1, qPrintable(templates.join('\n')));
    QVERIFY2(templates.filter(QStringLiteral("Bonus")).size() == 1, qPrintable(templates.join('\n')));
    checkRoots();
    STEP_ENDS();
}

// View > Allocation Plan: the pay goes to Food, Housing and a new envelope named in a spare
// row; a transaction created from the pay template fills them by those amounts.
void TestEndToEnd::allocationPlanAndPay()
{
    STEP_BEGINS();
    const QMap<QString, QString> plan = {{QStringLiteral("Food"), QStringLiteral("450")},
                                         {QStringLiteral("Housing"), QStringLiteral("=1000+200")},
                                         {QStringLiteral("Fun"), QStringLiteral("350")}};

    QString failure;
    bool applied = false;
    whenModal<APlanDialog>([&](APlanDialog* dialog) {
        auto* model = dialog->findChild<APlanModel*>();
        auto* view = dialog->findChild<APlanView*>();
        if (!model || !view) {
            failure = QStringLiteral("no plan table");
            dialog->reject();
            return;
        }
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        int payColumn = -1;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString().contains(QLatin1String("Paycheck")))
                payColumn = c;
        }
        const auto typeCell = [&](const QModelIndex& cell, const QString& text) {
            doubleClickRow(view, cell);
            QLineEdit* editor = nullptr;
            for (QLineEdit* edit : view->viewport()->findChildren<QLineEdit*>()) {
                if (edit->isVisible())
                    editor = edit;
            }
            if (!editor) {
                failure +=
                    QStringLiteral("no editor at row %1 column %2; ").arg(cell.row()).arg(cell.column());
                return;
            }
            editor->selectAll();
            QTest::keyClicks(editor, text);
            const QPointer<QLineEdit> typed(editor);
            QTest::keyClick(editor, Qt::Key_Return);
            // The view commits and closes the editor once the editor has seen the key, at the
            // next turns of the loop, as it does before a user's next click.
            QTRY_VERIFY_WITH_TIMEOUT(!typed, slowWait);
        };
        const auto rowNamed = [&](const QString& name) {
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->rows.at(r).name == name)
                    return r;
            }
            return -1;
        };
        if (payColumn < 0) {
            failure = QStringLiteral("no Paycheck column");
            dialog->reject();
            return;
        }
        // The spare row below the envelopes becomes the new envelope.
        typeCell(model->index(model->envelopeRowCount(), 0), QStringLiteral("Fun"));
        for (int r = 0; r < model->envelopeRowCount(); ++r) {
            const QString name = model->rows.at(r).name;
            typeCell(model->index(r, payColumn), plan.value(name, QStringLiteral("0")));
        }
        if (rowNamed(QStringLiteral("Fun")) < 0)
            failure += QStringLiteral("the spare row took no name");
        applied = true;
        QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    action("actionViewAllocationPlan")->trigger();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY(applied);

    // The template pane shows the pay's new total.
    QAbstractItemModel* templates = window->templateListWidget()->view->model();
    const QModelIndex pay = findRow(templates, QStringLiteral("Paycheck"));
    QVERIFY(pay.isValid());
    // The pay is now the sum of its three lines.
    VelmoraData& document = window->document;
    const XTemplate written = document.templates.get(QStringLiteral("Paycheck"));
    QCOMPARE(written.amount, qint64(200000));
    QMap<QString, qint64> lines;
    for (const XTemplate& line : written.actKidList)
        lines.insert(document.envelopes.envelopeById(line.envelope)->name, line.amount);
    QCOMPARE(lines, (QMap<QString, qint64>{{"Food", 45000}, {"Housing", 120000}, {"Fun", 35000}}));
    QCOMPARE(document.templates.get(QStringLiteral("Bonus")).actKidList.size(), 11);
    QVERIFY(findRow(envelopeModel(), QStringLiteral("Fun")).isValid());

    // Create Transaction from Template, Save & Close.
    showList(QStringLiteral("Templates"));
    clickRow(window->templateListWidget()->view, pay);
    QString title;
    whenModal<XItemDialog>([&](XItemDialog* editor) {
        title = editor->xType->currentText();
        QTest::mouseClick(editor->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
    });
    QTest::mouseClick(part<QToolButton>(window->templateListWidget(), "buttonCreateXItem"), Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Regular Multiple"));

    QCOMPARE(accountBalance(QStringLiteral("Checking")), QStringLiteral("3,500.50"));
    QCOMPARE(envelopeBalance(QStringLiteral("Food")), QStringLiteral("450.00"));
    QCOMPARE(envelopeBalance(QStringLiteral("Housing")), QStringLiteral("1,200.00"));
    QCOMPARE(envelopeBalance(QStringLiteral("Fun")), QStringLiteral("350.00"));
    QCOMPARE(envelopeBalance(QStringLiteral("Charity")), QStringLiteral("0.00"));
    checkRoots();
    STEP_ENDS();
}

// File > Import Transactions of an OFX and a QIF statement into Checking: the
// transaction entered by hand pairs with its statement line, the rest are created, and the
// ledger opens showing what is still to be cleared.
void TestEndToEnd::importStatements()
{
    STEP_BEGINS();
    openAccountLedger(QStringLiteral("Checking"));
    XAccountView* ledger = currentAccountLedger(*window);

    // The electric bill as the user wrote it down, through the ledger's Add button.
    whenModal<XItemDialog>([&](XItemDialog* editor) {
        typeInto(editor->date, writeDateField(QDate(2011, 4, 5)));
        typeInto(editor->pyto, QStringLiteral("Electric Bill"));
        typeInto(editor->payment, QStringLiteral("34.51"));
        typeInto(editor->simpleEnvelope, QStringLiteral("Utilities"));
        QTest::mouseClick(editor->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
    });
    QTest::mouseClick(ledger->btnAddItem, Qt::LeftButton);
    QCOMPARE(envelopeBalance(QStringLiteral("Utilities")), QStringLiteral("-34.51"));
    // Utilities had nothing in it: the next tick warns.
    QTRY_VERIFY2_WITH_TIMEOUT(alerts->named(QStringLiteral("Utilities")),
                              qPrintable(alerts->texts.join(QLatin1Char('|'))), slowWait);
    QCOMPARE(accountBalance(QStringLiteral("Checking")), QStringLiteral("3,465.99"));
    checkRoots();

    const auto importOne = [&](const QString& path) {
        std::optional<importtest::Answerer> answers;
        bool chosen = false;
        whenModal<QFileDialog>([&](QFileDialog* dialog) {
            dialog->selectFile(path);
            chosen = true;
            answers.emplace([](XImportDialog* options) {
                options->comboAct->setCurrentText(QStringLiteral("Checking"));
                options->comboEnv->setCurrentText(QStringLiteral("Miscellaneous"));
                // Envelopes are guessed from this account's records of the last 10,000
                // days, which reach back to the statements' years.
                options->checkboxSetEnvelopes->setChecked(true);
                typeInto(options->editEnvCutoff, QStringLiteral("10000"));
                options->checkboxDeleteFile->setChecked(false);
            });
            static_cast<QDialog*>(dialog)->accept();
        });
        action("actionFileImport")->trigger();
        QStringList seen = answers ? withoutAlerts(answers->seen(), alerts.get()) : QStringList();
        answers.reset();
        return chosen ? seen : QStringList{QStringLiteral("no file dialog")};
    };

    const QStringList ofx = importOne(statementPath(QStringLiteral("checking-spring-2011.ofx")));
    QCOMPARE(ofx.value(0), QStringLiteral("Options"));
    QVERIFY2(ofx.contains(QStringLiteral("Import Checkpoint")), qPrintable(ofx.join('|')));
    QVERIFY(!window->checkpointPath().isEmpty());

    // The ledger shows uncleared and pending transactions: the paired bill is pending, the
    // interest and the fee are new, in the default envelope.
    ledger = currentAccountLedger(*window);
    QVERIFY(ledger);
    QCOMPARE(ledger->filterMode(), XViewFilterMode::ViewPending);
    XManager& manager = window->document.manager;
    QStringList checking;
    for (qint32 xid = 0; xid < manager.slotCount(); ++xid) {
        const XData& r = manager.data(xid);
        if (r.type == Simple && r.account != -1 && r.date.year() == 2011)
            checking << QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(r.date.toString(Qt::ISODate), XData::text(r.pyto),
                                 window->document.envelopes.envelopeById(r.envelope)->name)
                            .arg(r.amount)
                            .arg(r.actCleared)
                            .arg(XData::text(r.bankPyto));
    }
    checking.sort();
    QCOMPARE(checking,
             (QStringList{
                 "2011-03-31|INTEREST EARNED MARCH|Miscellaneous|1|2|INTEREST EARNED MARCH",
                 "2011-04-05|Electric Bill|Utilities|-3451|2|AUTOMATIC WITHDRAWAL, ELECTRIC BILL",
                 "2011-04-07|RETURNED ITEM FEE, CHECK 319|Miscellaneous|-2500|2|RETURNED ITEM FEE, CHECK 319",
             }));
    QCOMPARE(accountBalance(QStringLiteral("Checking")), QStringLiteral("3,441.00"));
    checkRoots();

    const QStringList qif = importOne(statementPath(QStringLiteral("checking-december-2018.qif")));
    QCOMPARE(qif.value(0), QStringLiteral("Options"));
    // 100.58 + 20.15 + 40.60 out of Checking and of the default envelope.
    QCOMPARE(accountBalance(QStringLiteral("Checking")), QStringLiteral("3,279.67"));
    QCOMPARE(envelopeBalance(QStringLiteral("Miscellaneous")), QStringLiteral("-186.32"));
    // Every statement line is marked pending, and pending counts as cleared.
    QCOMPARE(cellOf(accountModel(), QStringLiteral("Checking"), 2), QStringLiteral("-220.83"));
    QCOMPARE(currentAccountLedger(*window)->filterMode(), XViewFilterMode::ViewPending);
    const QStringList rows = ledgerRows(currentAccountLedger(*window));
    for (const char* payee : {"LUMBER YARD", "FRUIT MARKET", "NOODLE HOUSE", "Electric Bill"})
        QVERIFY2(rows.filter(QLatin1String(payee)).size() == 1, qPrintable(rows.join('\n')));
    checkRoots();
    // The default envelope went further below its limit: the next tick warns again. Waited
    // for here, as a user would close it before going on.
    QTRY_VERIFY2_WITH_TIMEOUT(
        !alerts->texts
             .filter(QStringLiteral("Miscellaneous has triggered a watchdog. The new balance is -186.32."))
             .isEmpty(),
        qPrintable(alerts->texts.join(QLatin1Char('|'))), slowWait);
    STEP_ENDS();
}

// The envelope activity and account balance reports, printed to PDF and exported as CSV;
// then Food's balance is zeroed out into Savings.
void TestEndToEnd::reportsAndZeroOut()
{
    STEP_BEGINS();
    const QString activityPdf = files.filePath(QStringLiteral("activity.pdf"));
    const QString activityCsv = files.filePath(QStringLiteral("activity.csv"));
    MenuSeen menu;
    bool printed = false;
    bool exported = false;
    showList(QStringLiteral("Envelopes"));
    whenMenu(menu, QStringLiteral("Envelope Activity..."), [&]() {
        whenModal<EnvelopeActivityDialog>([&](EnvelopeActivityDialog* dialog) {
            QTest::mouseClick(dialog->btnSelectAll, Qt::LeftButton);
            dialog->cmbRange->setCurrentIndex(0);
            typeInto(dialog->editFrom, writeDateField(QDate(2011, 1, 1)));
            typeInto(dialog->editTo, writeDateField(storyDay));
            answerPrintDialog(activityPdf, &printed);
            QTest::mouseClick(dialog->btnPrint, Qt::LeftButton);
            answerFileDialog(activityCsv, &exported);
            QTest::mouseClick(dialog->btnExport, Qt::LeftButton);
            QTest::mouseClick(dialog->btnClose, Qt::LeftButton);
        });
    });
    QTest::mouseClick(window->envelopeListWidget()->buttonEnvPrintMenu, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(menu.picked && !QApplication::activeModalWidget(), slowWait);
    QVERIFY(printed);
    QVERIFY(exported);
    QCOMPARE(testsupport::pdfPageCount(activityPdf), 1);
    const QByteArray activity = contentsOf(activityCsv);
    for (const char* figure :
         {"\"Food\"", "\"450.00\"", "\"1,200.00\"", "\"Fun\"", "\"350.00\"", "\"Utilities\"", "\"34.51\""})
        QVERIFY2(activity.contains(figure), activity.constData());

    const QString balancePdf = files.filePath(QStringLiteral("balances.pdf"));
    const QString balanceCsv = files.filePath(QStringLiteral("balances.csv"));
    printed = exported = false;
    whenModal<AccountBalanceDialog>([&](AccountBalanceDialog* dialog) {
        QTest::mouseClick(dialog->btnSelectAll, Qt::LeftButton);
        answerPrintDialog(balancePdf, &printed);
        QTest::mouseClick(dialog->btnPrint, Qt::LeftButton);
        answerFileDialog(balanceCsv, &exported);
        QTest::mouseClick(dialog->btnExport, Qt::LeftButton);
        QTest::mouseClick(dialog->btnClose, Qt::LeftButton);
    });
    showList(QStringLiteral("Accounts"));
    QTest::mouseClick(window->accountListWidget()->buttonActPrintMenu, Qt::LeftButton);
    QVERIFY(printed);
    QVERIFY(exported);
    QCOMPARE(testsupport::pdfPageCount(balancePdf), 1);
    const QByteArray balances = contentsOf(balanceCsv);
    for (const char* figure : {"\"Checking\"", "\"3,279.67\"", "\"Savings\""})
        QVERIFY2(balances.contains(figure), balances.constData());

    // Zero Out: Food is selected, the proposed date taken, Savings picked, the prepared
    // transfer saved.
    showList(QStringLiteral("Envelopes"));
    EnvelopeListView* envelopes = window->envelopeListWidget()->view;
    clickRow(envelopes, findRow(envelopeModel(), QStringLiteral("Food")));
    QString editorType;
    whenModal<SelectDateDialog>([&](SelectDateDialog* dateDialog) {
        typeInto(dateDialog->date, writeDateField(storyDay));
        whenModal<EnvelopeSelectDialog>([&](EnvelopeSelectDialog* choice) {
            whenModal<XItemDialog>([&](XItemDialog* editor) {
                editorType = editor->xType->currentText();
                QTest::mouseClick(editor->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
            });
            QVERIFY(QTest::qWaitForWindowExposed(choice));
            clickRow(choice->envelopeView, findRow(choice->envelopeView->model(), QStringLiteral("Savings")));
            QTest::mouseClick(choice->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(dateDialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(window->envelopeListWidget()->buttonZeroEnvelopes, Qt::LeftButton);
    QCOMPARE(editorType, QStringLiteral("Multiple Envelope Transfer"));
    QCOMPARE(envelopeBalance(QStringLiteral("Food")), QStringLiteral("0.00"));
    QCOMPARE(envelopeBalance(QStringLiteral("Savings")), QStringLiteral("450.00"));
    checkRoots();

    if (const QString shots = qEnvironmentVariable("VELMORA_E2E_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        openAccountLedger(QStringLiteral("Checking"));
        QTest::qWait(200);
        window->grab().save(shots + QStringLiteral("/mainwindow.png"));
        window->accountListWidget()->grab().save(shots + QStringLiteral("/accounts.png"));
        window->envelopeListWidget()->grab().save(shots + QStringLiteral("/envelopes.png"));
        window->tabView()->grab().save(shots + QStringLiteral("/ledger.png"));
    }
    STEP_ENDS();
}

// In the Checking ledger: a payment through the editor, a second one whose payee is
// completed from the first while typing in its cell and whose amount is typed in place; the
// quick filter and Toggle Cleared; the envelope ledger and the roots agree after each.
void TestEndToEnd::ledgerEntries()
{
    STEP_BEGINS();
    openAccountLedger(QStringLiteral("Checking"));
    XAccountView* ledger = currentAccountLedger(*window);
    XTableView* table = ledger->tableView;
    QAbstractItemModel* rows = static_cast<QTableView*>(table)->model();
    const auto rowOf = [&](const QString& payee) {
        const int column = XModel::fieldColumn(XDataField::Pyto);
        for (int r = 0; r < rows->rowCount(); ++r) {
            if (cellText(rows, r, column) == payee)
                return r;
        }
        return -1;
    };
    const auto enterPayment = [&](const QString& payee, const QString& amount) {
        whenModal<XItemDialog>([=](XItemDialog* editor) {
            typeInto(editor->date, writeDateField(storyDay));
            typeInto(editor->pyto, payee);
            typeInto(editor->payment, amount);
            typeInto(editor->simpleEnvelope, QStringLiteral("Housing"));
            QTest::mouseClick(editor->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
        });
        QTest::mouseClick(ledger->btnAddItem, Qt::LeftButton);
    };
    enterPayment(QStringLiteral("Corner Grocer"), QStringLiteral("12"));
    QCOMPARE(envelopeBalance(QStringLiteral("Housing")), QStringLiteral("1,188.00"));
    checkRoots();
    enterPayment(QStringLiteral("Weekly shop"), QStringLiteral("30"));
    QCOMPARE(accountBalance(QStringLiteral("Checking")), QStringLiteral("3,237.67"));
    checkRoots();

    // The payee typed before is offered in the cell; only its text is taken.
    const int weekly = rowOf(QStringLiteral("Weekly shop"));
    QVERIFY(weekly >= 0);
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    clickRow(table, rows->index(weekly, XModel::fieldColumn(XDataField::Pyto)));
    table->setFocus();
    QTest::keyClick(table, 'C');
    QLineEdit* editor = cellEditor(table);
    QVERIFY(editor);
    const QPointer<QLineEdit> typedPayee(editor);
    QTest::keyClicks(editor, QStringLiteral("or"));
    QAbstractItemView* popup = editor->completer() ? editor->completer()->popup() : nullptr;
    QVERIFY(popup);
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), slowWait);
    const QModelIndexList offered = popup->model()->match(
        popup->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Corner Grocer"), 1, Qt::MatchExactly);
    QCOMPARE(offered.size(), 1);
    bool asked = false;
    whenModal<QDialog>([&](QDialog* dialog) {
        asked = qstrcmp(dialog->metaObject()->className(), "AutoFillDialog") == 0;
        if (auto* textOnly = dialog->findChild<QRadioButton*>(QStringLiteral("rdoTextOnly")))
            textOnly->setChecked(true);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, Qt::NoModifier,
                      popup->visualRect(offered.first()).center());
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(QStringLiteral("Weekly shop")) < 0, slowWait);
    QVERIFY(asked);
    // The payee's editor closed with the auto-fill and goes at a later turn of the loop.
    QTRY_VERIFY_WITH_TIMEOUT(!typedPayee, slowWait);

    // Two rows of the same payee now; the newer one's amount is typed into its cell.
    int second = -1;
    for (int r = 0; r < rows->rowCount(); ++r) {
        if (cellText(rows, r, XModel::fieldColumn(XDataField::Pyto)) == QLatin1String("Corner Grocer")
            && cellText(rows, r, XModel::fieldColumn(XDataField::Payment)) == QLatin1String("30.00"))
            second = r;
    }
    QVERIFY(second >= 0);
    clickRow(table, rows->index(second, XModel::fieldColumn(XDataField::Payment)));
    table->setFocus();
    QTest::keyClick(table, '=');
    editor = cellEditor(table);
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("35+5"));
    const QPointer<QLineEdit> typedAmount(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!typedAmount, slowWait);
    QTRY_COMPARE_WITH_TIMEOUT(accountBalance(QStringLiteral("Checking")), QStringLiteral("3,227.67"),
                              slowWait);
    QCOMPARE(envelopeBalance(QStringLiteral("Housing")), QStringLiteral("1,148.00"));
    checkRoots();

    // The quick filter narrows the ledger to the grocer's two payments; the table's blank
    // rows below the transactions are not counted.
    const auto shown = [&]() {
        int n = 0;
        for (int r = 0; r < rows->rowCount(); ++r)
            n += cellText(rows, r, XModel::fieldColumn(XDataField::Date)).isEmpty() ? 0 : 1;
        return n;
    };
    const int all = shown();
    QCOMPARE(all, 10);
    QTest::keyClicks(ledger->editQuickFilter, QStringLiteral("Corner"));
    QTRY_COMPARE_WITH_TIMEOUT(shown(), 2, slowWait);
    ledger->editQuickFilter->selectAll();
    QTest::keyClick(ledger->editQuickFilter, Qt::Key_Backspace);
    QTRY_COMPARE_WITH_TIMEOUT(shown(), all, slowWait);

    // Toggle Cleared from the context menu's key on the first grocer payment.
    const QString clearedBefore = cellOf(accountModel(), QStringLiteral("Checking"), 2);
    QCOMPARE(clearedBefore, QStringLiteral("-220.83"));
    int first = -1;
    for (int r = 0; r < rows->rowCount(); ++r) {
        if (cellText(rows, r, XModel::fieldColumn(XDataField::Payment)) == QLatin1String("12.00"))
            first = r;
    }
    QVERIFY(first >= 0);
    clickRow(table, rows->index(first, XModel::fieldColumn(XDataField::Pyto)));
    QTest::keyClick(table, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(cellOf(accountModel(), QStringLiteral("Checking"), 2), QStringLiteral("-232.83"));
    checkRoots();

    // A transfer to Savings, and a payment split over two envelopes, through the editor.
    whenModal<XItemDialog>([&](XItemDialog* editor) {
        editor->xType->setCurrentIndex(1);
        typeInto(editor->date, writeDateField(storyDay));
        editor->cbAccountXfer->setChecked(true);
        editor->cbEnvelopeXfer->setChecked(false);
        typeInto(editor->xferAccountTo, QStringLiteral("Savings"));
        typeInto(editor->payment, QStringLiteral("100"));
        QTest::mouseClick(editor->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
    });
    QTest::mouseClick(ledger->btnAddItem, Qt::LeftButton);
    QCOMPARE(accountBalance(QStringLiteral("Savings")), QStringLiteral("100.00"));
    QCOMPARE(accountBalance(QStringLiteral("Checking")), QStringLiteral("3,127.67"));
    checkRoots();

    QString splitFailure;
    whenModal<XItemDialog>([&](XItemDialog* editor) {
        editor->xType->setCurrentIndex(2);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        typeInto(editor->date, writeDateField(storyDay));
        typeInto(editor->pyto, QStringLiteral("Hardware store"));
        typeInto(editor->payment, QStringLiteral("60"));
        XTemplateMultView* lines = editor->actMultView;
        const auto typeCell = [&](int row, int column, const QString& text) {
            const QModelIndex cell = lines->model->index(row, column);
            clickRow(lines, cell);
            lines->setFocus();
            QTest::keyClick(lines, text.at(0).toLatin1());
            QLineEdit* edit = cellEditor(lines);
            if (!edit) {
                splitFailure += QStringLiteral("no editor at %1,%2; ").arg(row).arg(column);
                return;
            }
            QTest::keyClicks(edit, text.mid(1));
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->hide();
            // Tab commits the cell and moves on.
            const QPointer<QLineEdit> typed(edit);
            QTest::keyClick(edit, Qt::Key_Tab);
            QTRY_VERIFY_WITH_TIMEOUT(!typed, slowWait);
        };
        // Each added line takes what the lines still lack of the payment.
        QTest::mouseClick(editor->btnAddActMultItem, Qt::LeftButton);
        typeCell(0, 2, QStringLiteral("Housing"));
        typeCell(0, 3, QStringLiteral("25"));
        QTest::mouseClick(editor->btnAddActMultItem, Qt::LeftButton);
        typeCell(1, 2, QStringLiteral("Fun"));
        QTest::mouseClick(editor->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
    });
    QTest::mouseClick(ledger->btnAddItem, Qt::LeftButton);
    QVERIFY2(splitFailure.isEmpty(), qPrintable(splitFailure));
    QCOMPARE(accountBalance(QStringLiteral("Checking")), QStringLiteral("3,067.67"));
    QCOMPARE(envelopeBalance(QStringLiteral("Housing")), QStringLiteral("1,123.00"));
    QCOMPARE(envelopeBalance(QStringLiteral("Fun")), QStringLiteral("315.00"));
    checkRoots();

    // The envelope's own ledger shows the balance the pane shows.
    showList(QStringLiteral("Envelopes"));
    doubleClickRow(window->envelopeListWidget()->view, findRow(envelopeModel(), QStringLiteral("Housing")));
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<XEnvelopeView*>(window->tabView()->currentWidget()), slowWait);
    auto* housing = qobject_cast<XEnvelopeView*>(window->tabView()->currentWidget());
    QVERIFY2(housing->balanceAmount->text().contains(QLatin1String("1,123.00")),
             qPrintable(housing->balanceAmount->text()));
    checkRoots();
    STEP_ENDS();
}

// Save As, close, and start again with the budget as the argument: the panes show what they
// showed; a second start with a statement file hands it to that window.
void TestEndToEnd::saveAndStartAgain()
{
    STEP_BEGINS();
    figures = figuresOf(*window);
    const QString budget = files.filePath(QStringLiteral("Household.vmq"));
    bool saved = false;
    answerFileDialog(files.filePath(QStringLiteral("Household")), &saved);
    action("actionFileSaveAs")->trigger();
    QVERIFY(saved);
    QVERIFY(QFile::exists(budget));
    QCOMPARE(window->windowTitle().endsWith(QLatin1String(" - Household")), true);
    QVERIFY(!window->document.modified);
    window->close();
    QVERIFY(!window->isVisible());
    // The settings reach the per-user store when the document goes with its window.
    window.reset();

    const QString expected = files.filePath(QStringLiteral("figures.txt"));
    {
        QFile file(expected);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(figures.join(QLatin1Char('\n')).toUtf8());
    }
    // A statement of our own whose payee the bank wrote as on the imported bill.
    const QString statement = files.filePath(QStringLiteral("may.csv"));
    {
        QFile file(statement);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Date,Description,Amount\n05/05/2011,\"AUTOMATIC WITHDRAWAL, ELECTRIC BILL\",-41.20\n");
    }

    QProcess next;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_E2E_EXPECTED"), expected);
    environment.insert(QStringLiteral("VELMORA_E2E_STATEMENT"), statement);
    next.setProcessEnvironment(environment);
    next.setProcessChannelMode(QProcess::MergedChannels);
    next.start(QCoreApplication::applicationFilePath(), {budget});
    QVERIFY(next.waitForStarted());
    const bool ended = next.waitForFinished(60000);
    const QByteArray output = next.readAll();
    if (!ended)
        next.kill();
    QVERIFY2(ended && next.exitStatus() == QProcess::NormalExit && next.exitCode() == 0, output.constData());
    STEP_ENDS();
}

// The next start of the program, with the saved budget as its argument: the running
// instance that a second start with a statement file hands the file to.
class TestNextStart : public QObject
{
    Q_OBJECT

private slots:
    void budgetAsArgument();
};

void TestNextStart::budgetAsArgument()
{
    testsupport::FixedClock clock(storyDay);
    AlertWatch alerts;
    // As the program's first instance does: it holds the lock and the command block.
    QLockFile instance(CommandBlock::instanceLockPath());
    QVERIFY(instance.tryLock(0));
    QVERIFY(CommandBlock::setUp(nullptr));

    MainWindow window;
    window.init();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY2(window.windowTitle().endsWith(QLatin1String(" - Household")), qPrintable(window.windowTitle()));

    QFile expected(qEnvironmentVariable("VELMORA_E2E_EXPECTED"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    const QStringList figures = QString::fromUtf8(expected.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(figuresOf(window), figures);

    // The second start posts the statement and ends at once, without a window.
    const QString statement = qEnvironmentVariable("VELMORA_E2E_STATEMENT");
    QProcess second;
    second.start(QStringLiteral(VELMORA_PROGRAM), {statement});
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // The window imports what it took from the block as it always does; its dialogs are
    // answered from the moment the import begins.
    std::optional<importtest::Answerer> answers;
    QString taken;
    QString account;
    QString cutoff;
    window.setPostedFileImport([&](const QString& posted) {
        taken = posted;
        answers.emplace([&](XImportDialog* options) {
            // The account is chosen at every import; its options came back with the budget.
            account = options->comboAct->currentText();
            options->comboAct->setCurrentText(QStringLiteral("Checking"));
            cutoff = options->editEnvCutoff->text();
        });
        window.importFileByPath(posted);
    });
    window.startIdleAction();
    QTRY_VERIFY_WITH_TIMEOUT(answers && !withoutAlerts(answers->seen()).isEmpty()
                                 && !QApplication::activeModalWidget()
                                 && qobject_cast<XAccountView*>(window.tabView()->currentWidget()),
                             20000);
    window.idleTimer()->stop();
    QCOMPARE(withoutAlerts(answers->seen()).value(0), QStringLiteral("Options"));
    answers.reset();
    QCOMPARE(taken, statement);
    QCOMPARE(account, QStringLiteral("Select Account"));
    QCOMPARE(cutoff, QStringLiteral("10000"));

    // The bank's payee was seen on the bill in Utilities, so the new payment goes there.
    QCOMPARE(cellOf(window.envelopeListWidget()->view->model(), QStringLiteral("Utilities"), 2),
             QStringLiteral("-75.71"));
    QVERIFY(QFile::exists(statement));

    QVERIFY2(alerts.stray.isEmpty(), qPrintable(alerts.stray.join(QLatin1Char('\n'))));
    whenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Discard)->click(); });
    window.close();
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(velmora);
    if (qEnvironmentVariableIsSet("VELMORA_E2E_EXPECTED")) {
        // The budget on the command line is the program's argument, not a test's name.
        TestNextStart test;
        return QTest::qExec(&test, 1, argv);
    }
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
