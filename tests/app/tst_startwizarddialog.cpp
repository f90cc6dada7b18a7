/*
 * Exercises the start wizard dialog by driving its Next, Quit, Add and Help buttons and the
 * keyboard, then checking the shared budget document it changes. One MainWindow lives for the
 * whole run and parents every wizard, and an application-wide event filter closes the allocation
 * plan dialog that appears when the income page is left and counts how often it appeared. The
 * document is cleared before each test function and data row, so every case starts from an empty
 * budget. Nested dialogs are answered through whenModal handlers, which must be registered before
 * the click that opens the modal dialog, because that click blocks until the dialog closes. The
 * helpers below seed incomes and read back root account names, root envelope names and split line
 * amounts in a fixed order.
 */
#include "app/mainwindow.h"
#include "app/startwizarddialog.h"
#include "panes/accountpropertiesdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

#include "tests/support/budgetfixture.h"
#include "tests/support/urlrecorder.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::BudgetFixture;
using testsupport::whenModal;

// Short access to the global document that the wizard and the stores under test work on.
VelmoraData& doc()
{
    return document();
}

// Stores an in-plan or out-of-plan income template directly, bypassing the wizard's dialog. It is
// booked to accounts.accountAt(1), so every caller adds an account first.
void addIncome(const QString& name, qint32 type, qint64 amount, bool inPlan = true)
{
    XTemplate t;
    t.name = name;
    t.pyto = name;
    t.type = type;
    t.amount = amount;
    t.inPlan = inPlan;
    t.account = doc().accounts.accountAt(1)->id;
    doc().templates.add(t);
}

// The eleven envelopes the wizard creates at the root when none exist, in the order the tests
// expect them at the root.
const QStringList defaultNames = {"Charity", "Food",           "Housing",  "Insurance",
                                  "Medical", "Miscellaneous",  "Personal", "Recreation",
                                  "Savings", "Transportation", "Utilities"};

// Root children only; nested envelopes are not listed.
QStringList rootEnvelopeNames()
{
    QStringList names;
    for (const EnvelopeNode* node : doc().envelopes.root.children)
        names << node->name;
    return names;
}

QStringList rootAccountNames()
{
    QStringList names;
    for (const AccountNode* node : doc().accounts.root.children)
        names << node->name;
    return names;
}

// The line amounts of a split template in the order of the default envelopes.
QList<qint64> lineAmounts(const QList<XTemplate>& lines)
{
    QList<qint64> amounts;
    for (const QString& name : defaultNames) {
        const EnvelopeNode* envelope = doc().envelopes.envelopeByName(name);
        for (const XTemplate& line : lines) {
            if (envelope && line.envelope == envelope->id)
                amounts << line.amount;
        }
    }
    return amounts;
}

// How the wizard is left before its end.
enum Quit { QuitButton, EscapeKey, CloseWindow, RejectUnshown };

} // namespace

// Needed so Quit can be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(Quit)

class TestStartWizardDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void window();
    void noAccounts_data();
    void noAccounts();
    void finishPath();
    void incomeSkipsGroups();
    void shares_data();
    void shares();
    void onlyInPlanSplit();
    void quit_data();
    void quit();
    void addIncomeCancelled();
    void incomeAccountChosen_data();
    void incomeAccountChosen();
    void help();
    void enterThroughEveryPage();

protected:
    // Leaving the income page opens the allocation plan; the tests close it unchanged as soon
    // as it shows, from its own event loop, and count how often it came.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* plan = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && plan
            && qstrcmp(plan->metaObject()->className(), "APlanDialog") == 0) {
            ++plansShown;
            // Queued so the reject runs once the plan's own exec loop is running; a direct call
            // during the Show event would come before exec starts waiting.
            QMetaObject::invokeMethod(plan, &QDialog::reject, Qt::QueuedConnection);
        }
        // Returning false lets every event, the Show included, reach its target unchanged.
        return false;
    }

private:
    std::unique_ptr<MainWindow> mainWindow;
    int plansShown = 0;
};

void TestStartWizardDialog::initTestCase()
{
    // Created once and reused as the parent of every wizard in every test.
    mainWindow = std::make_unique<MainWindow>();
    qApp->installEventFilter(this);
}

void TestStartWizardDialog::init()
{
    // QtTest calls init before each test function and each data row, so the document, and the plan
    // counter below, start from nothing every time.
    doc().clear();
    plansShown = 0;
}

// Checks the state of a freshly built wizard without showing it: only the intro frame visible and
// the intro texts in place.
void TestStartWizardDialog::window()
{
    StartWizardDialog wizard(mainWindow.get());
    QCOMPARE(wizard.windowTitle(), QStringLiteral("Start Wizard"));
    QVERIFY(!(wizard.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(wizard.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(wizard.page, int(StartWizardDialog::IntroPage));
    QVERIFY(!wizard.frIntro->isHidden());
    QVERIFY(wizard.frAccount->isHidden());
    QVERIFY(wizard.frIncome->isHidden());
    QVERIFY(wizard.frFinal->isHidden());
    QCOMPARE(wizard.btnNext->text(), QStringLiteral("&Next"));
    QCOMPARE(wizard.btnCancel->text(), QStringLiteral("&Quit Wizard"));
    QVERIFY(wizard.label_2->text().contains(QStringLiteral("Welcome to the Velmora Start Wizard.")));
    QVERIFY(wizard.label_5->text().contains(QStringLiteral(
        "When you press Finish, this Wizard will close and you'll be able to start using Velmora.")));
}

void TestStartWizardDialog::noAccounts_data()
{
    // The "a group only" row checks that a group account does not count as an account for the
    // page.
    QTest::addColumn<bool>("withGroup");
    QTest::newRow("empty tree") << false;
    QTest::newRow("a group only") << true;
}

// Without an account the accounts page keeps the wizard; with one it moves on.
void TestStartWizardDialog::noAccounts()
{
    QFETCH(bool, withGroup);
    if (withGroup)
        BudgetFixture::addAccount(doc(), QStringLiteral("Banks"), Group);
    StartWizardDialog wizard(mainWindow.get());
    wizard.btnNext->click();
    QCOMPARE(wizard.page, int(StartWizardDialog::AccountPage));
    QVERIFY(!wizard.frAccount->isHidden());

    QString title;
    QString text;
    // Registered before the click, since the message box blocks inside btnNext->click() until it
    // is answered.
    whenModal<QMessageBox>([&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    wizard.btnNext->click();
    QCOMPARE(title, QStringLiteral("No Accounts"));
    QCOMPARE(text, QStringLiteral("You must add at least one Account."));
    QCOMPARE(wizard.page, int(StartWizardDialog::AccountPage));
    QVERIFY(!wizard.frAccount->isHidden());

    // The Add Account button hands over to the account pane, which asks for the new
    // account's properties.
    whenModal<AccountPropertiesDialog>([](AccountPropertiesDialog* dialog) {
        dialog->name->setText(QStringLiteral("Checking"));
        dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    wizard.btnAddAccount->click();
    // names(true, false) lists the new account; the row with a group still gives only Checking
    // here.
    QCOMPARE(doc().accounts.names(true, false), QStringList{"Checking"});
    wizard.btnNext->click();
    QCOMPARE(wizard.page, int(StartWizardDialog::IncomePage));
    QVERIFY(!wizard.frIncome->isHidden());
    QVERIFY(wizard.frAccount->isHidden());
}

// The whole way through: an account, an income typed into the template dialog, the plan
// built when the income page is left, and Finish.
void TestStartWizardDialog::finishPath()
{
    const qint32 account = BudgetFixture::addAccount(doc(), QStringLiteral("Checking"));
    StartWizardDialog wizard(mainWindow.get());
    bool finished = false;
    // The whole walk runs inside wizard.exec() so that the Finish click can end a real modal loop
    // and exec() returns Accepted.
    whenModal<StartWizardDialog>([&](StartWizardDialog* w) {
        w->btnNext->click();
        w->btnNext->click();
        QCOMPARE(w->page, int(StartWizardDialog::IncomePage));
        whenModal<QDialog>([](QDialog* income) {
            QCOMPARE(income->windowTitle(), QStringLiteral("Create Income Template"));
            income->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Paycheck"));
            auto* amount = income->findChild<QLineEdit*>(QStringLiteral("editAmount"));
            // The amount field must be visible in the income variant of the template dialog, not
            // only present.
            QVERIFY(amount->isVisibleTo(income));
            // Typed with a thousands separator; it is stored in hundredths, as 100000 below.
            amount->setText(QStringLiteral("1,000.00"));
            income->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        w->btnAddIncome->click();
        QCOMPARE(doc().templates.names(false), QStringList{"Paycheck"});
        // The default envelopes are not made yet; only leaving the income page creates them.
        QCOMPARE(doc().envelopes.count(), 1);
        w->btnNext->click();
        QCOMPARE(w->page, int(StartWizardDialog::FinalPage));
        QVERIFY(!w->frFinal->isHidden());
        // On the final page quitting is no longer offered and Next reads Finish.
        QVERIFY(w->btnCancel->isHidden());
        QCOMPARE(w->btnNext->text(), QStringLiteral("&Finish"));
        finished = true;
        w->btnNext->click();
    });
    QCOMPARE(wizard.exec(), int(QDialog::Accepted));
    QVERIFY(finished);
    // Exactly one plan dialog appeared, for the single time the income page was left.
    QCOMPARE(plansShown, 1);

    QCOMPARE(rootAccountNames(), QStringList{"Checking"});
    QCOMPARE(rootEnvelopeNames(), defaultNames);
    const XTemplate t = doc().templates.get(QStringLiteral("Paycheck"));
    QCOMPARE(t.type, 3);
    QCOMPARE(t.amount, qint64(100000));
    QCOMPARE(t.account, account);
    // One allocation line per default envelope, none on the envelope side for a type 3 income.
    QCOMPARE(t.actKidList.size(), 11);
    QVERIFY(t.envKidList.isEmpty());
    for (const XTemplate& line : t.actKidList) {
        QCOMPARE(line.type, 5);
        QCOMPARE(line.pyto, QStringLiteral("Allocation"));
    }
    // These amounts are 10, 9, 25, 8, 8, 5, 5, 5, 10, 8 and 7 percent of 1,000.00, which add up to
    // the whole income.
    QCOMPARE(lineAmounts(t.actKidList),
             QList<qint64>({10000, 9000, 25000, 8000, 8000, 5000, 5000, 5000, 10000, 8000, 7000}));
}

// An income added in the wizard is paid into the first account of the tree, past a group
// that stands first and cannot hold transactions.
void TestStartWizardDialog::incomeSkipsGroups()
{
    // The group is added first, so the test fails if the wizard books the income into the first
    // node of the tree without checking its type.
    BudgetFixture::addAccount(doc(), QStringLiteral("Old"), Group);
    const qint32 account = BudgetFixture::addAccount(doc(), QStringLiteral("Checking"));
    StartWizardDialog wizard(mainWindow.get());
    whenModal<StartWizardDialog>([](StartWizardDialog* w) {
        w->btnNext->click();
        w->btnNext->click();
        whenModal<QDialog>([](QDialog* income) {
            income->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Paycheck"));
            income->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        w->btnAddIncome->click();
        // Rejected from inside the modal loop so exec() returns; the template was already stored
        // by the income dialog.
        w->reject();
    });
    wizard.exec();
    QCOMPARE(doc().templates.get(QStringLiteral("Paycheck")).account, account);
}

void TestStartWizardDialog::shares_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QList<qint64>>("lines");
    QTest::newRow("1,000.00") << 3 << qint64(100000)
                              << QList<qint64>(
                                     {10000, 9000, 25000, 8000, 8000, 5000, 5000, 5000, 10000, 8000, 7000});
    // Each of the first ten lines is the share of 333 rounded to the nearest hundredth, 33.3 to 33
    // and 29.97 to 30; those ten add up to 311, so the last line is 333 minus 311, 22.
    QTest::newRow("3.33") << 3 << qint64(333) << QList<qint64>({33, 30, 83, 27, 27, 17, 17, 17, 33, 27, 22});
    // Here the first ten round to a sum of 8, one more than the income, so the last line goes to
    // -1 to keep the total at 7.
    QTest::newRow("0.07") << 3 << qint64(7) << QList<qint64>({1, 1, 2, 1, 1, 0, 0, 0, 1, 1, -1});
    QTest::newRow("envelope transfer 3.33")
        << 4 << qint64(333) << QList<qint64>({33, 30, 83, 27, 27, 17, 17, 17, 33, 27, 22});
    // A zero income still gets all eleven lines, each zero.
    QTest::newRow("zero") << 3 << qint64(0) << QList<qint64>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

// Leaving the income page splits every in-plan income over the default envelopes; the
// last envelope takes what rounding left over, so the lines add up to the income.
void TestStartWizardDialog::shares()
{
    QFETCH(int, type);
    QFETCH(qint64, amount);
    QFETCH(QList<qint64>, lines);
    BudgetFixture::addAccount(doc(), QStringLiteral("Checking"));
    addIncome(QStringLiteral("Pay"), type, amount);

    StartWizardDialog wizard(mainWindow.get());
    // Three clicks leave the intro, accounts and income pages without exec(); the plan dialog is
    // closed by the event filter while the third click waits on it.
    for (int i = 0; i < 3; ++i)
        wizard.btnNext->click();
    QCOMPARE(wizard.page, int(StartWizardDialog::FinalPage));

    QCOMPARE(rootEnvelopeNames(), defaultNames);
    const XTemplate t = doc().templates.get(QStringLiteral("Pay"));
    // The split lands in actKidList for type 3 and in envKidList for type 4; the other list must
    // stay empty.
    const QList<XTemplate>& split = type == 3 ? t.actKidList : t.envKidList;
    QCOMPARE((type == 3 ? t.envKidList : t.actKidList).size(), 0);
    QCOMPARE(split.size(), 11);
    QCOMPARE(lineAmounts(split), lines);
    qint64 sum = 0;
    for (const XTemplate& line : split) {
        QCOMPARE(line.type, type == 3 ? 5 : 7);
        QCOMPARE(line.pyto, type == 3 ? QStringLiteral("Allocation") : QStringLiteral("Transfer"));
        sum += line.amount;
    }
    // The lines must add up to the income exactly, which the remainder on the last line ensures.
    QCOMPARE(sum, amount);

    // Quitting is no longer possible from the final page's button, and Escape then adds
    // no second set of envelopes.
    wizard.reject();
    // Twelve, as after the split: rejecting from the final page does not create the defaults a
    // second time.
    QCOMPARE(doc().envelopes.count(), 12);
}

void TestStartWizardDialog::onlyInPlanSplit()
{
    BudgetFixture::addAccount(doc(), QStringLiteral("Checking"));
    addIncome(QStringLiteral("Pay"), 3, 50000, true);
    addIncome(QStringLiteral("Lottery"), 3, 50000, false);
    StartWizardDialog wizard(mainWindow.get());
    // The fourth click is Finish, which accepts the dialog even though exec() was never called.
    for (int i = 0; i < 4; ++i)
        wizard.btnNext->click();
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
    QCOMPARE(doc().templates.get(QStringLiteral("Pay")).actKidList.size(), 11);
    // Only the in-plan income is split; the out-of-plan one keeps no lines.
    QVERIFY(doc().templates.get(QStringLiteral("Lottery")).actKidList.isEmpty());
}

void TestStartWizardDialog::quit_data()
{
    QTest::addColumn<int>("page"); // the page the wizard is left on
    QTest::addColumn<Quit>("how");
    QTest::addColumn<QString>("budget"); // what the budget holds before
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<bool>("defaultEnvelopes");

    // On quit with no real account, the wizard is expected to make one called "New Account" and
    // place it first, ahead of an existing group.
    const QStringList newAccount = {"New Account"};
    QTest::newRow("intro, Quit Wizard, empty") << 0 << QuitButton << "empty" << newAccount << true;
    QTest::newRow("not shown, empty") << 0 << RejectUnshown << "empty" << newAccount << true;
    QTest::newRow("accounts, Escape, group only")
        << 1 << EscapeKey << "group" << QStringList({"New Account", "Banks"}) << true;
    // An envelope of the user's own is kept and the defaults are not added.
    QTest::newRow("accounts, closed, own envelope") << 1 << CloseWindow << "envelope" << newAccount << false;
    QTest::newRow("income, Quit Wizard, account and income")
        << 2 << QuitButton << "income" << QStringList({"Checking"}) << true;
    // Only this row leaves the income page, so only here is the income split before quitting.
    QTest::newRow("final, Escape, account and income")
        << 3 << EscapeKey << "income" << QStringList({"Checking"}) << true;
}

// Quitting leaves a usable budget: an account and the default envelopes where there were
// none, without splitting any income unless the income page was already left.
void TestStartWizardDialog::quit()
{
    QFETCH(int, page);
    QFETCH(Quit, how);
    QFETCH(QString, budget);
    QFETCH(QStringList, accounts);
    QFETCH(bool, defaultEnvelopes);

    // The budget column picks what the document holds before the wizard opens.
    if (budget == "group")
        BudgetFixture::addAccount(doc(), QStringLiteral("Banks"), Group);
    if (budget == "envelope") {
        // Adds one envelope at the root and names it, so the root is no longer empty.
        const qint32 id = doc().envelopes.insertEnvelope(0, 0);
        doc().envelopes.envelopeById(id)->setData(EnvelopeColumn::Name, QStringLiteral("Groceries"));
    }
    if (budget == "income") {
        BudgetFixture::addAccount(doc(), QStringLiteral("Checking"));
        addIncome(QStringLiteral("Pay"), 3, 100000);
    }

    StartWizardDialog wizard(mainWindow.get());
    int result = -1;
    if (how == RejectUnshown) {
        // reject() without exec(), so the dialog never showed; result() must still report
        // Rejected.
        wizard.reject();
        result = wizard.result();
    } else {
        whenModal<StartWizardDialog>([&](StartWizardDialog* w) {
            // Clicks Next as often as the page number to reach the page the row quits on.
            for (int i = 0; i < page; ++i)
                w->btnNext->click();
            QCOMPARE(w->page, page);
            if (how == QuitButton)
                w->btnCancel->click();
            else if (how == EscapeKey)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                w->close();
        });
        result = wizard.exec();
    }
    QCOMPARE(result, int(QDialog::Rejected));

    QCOMPARE(rootAccountNames(), accounts);
    // The created account must be first at the root and of the Checking type.
    if (accounts.contains(QStringLiteral("New Account"))) {
        const AccountNode* created = doc().accounts.root.children.first();
        QCOMPARE(created->name, QStringLiteral("New Account"));
        QCOMPARE(created->type, qint32(Checking));
    }
    QCOMPARE(rootEnvelopeNames(), defaultEnvelopes ? defaultNames : QStringList{"Groceries"});

    if (budget == "income") {
        const XTemplate t = doc().templates.get(QStringLiteral("Pay"));
        // Eleven lines only when the final page was reached; quitting earlier leaves the income
        // unsplit.
        QCOMPARE(t.actKidList.size(), page == 3 ? 11 : 0);
    } else {
        QVERIFY(doc().templates.names(false).isEmpty());
    }
}

void TestStartWizardDialog::addIncomeCancelled()
{
    BudgetFixture::addAccount(doc(), QStringLiteral("Checking"));
    // Puts "Pay" in the template store so the dialog's uniqueness check has a name to refuse.
    addIncome(QStringLiteral("Pay"), 3, 100);
    StartWizardDialog wizard(mainWindow.get());
    wizard.btnNext->click();
    wizard.btnNext->click();
    QStringList seenNames;
    whenModal<QDialog>([&](QDialog* income) {
        // The income dialog must be owned by the wizard, not by the main window.
        QCOMPARE(income->parentWidget(), static_cast<QWidget*>(&wizard));
        // The taken names are those of the store: "Pay" is refused.
        whenModal<QMessageBox>([&](QMessageBox* box) {
            seenNames << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        income->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Pay"));
        income->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // After the refused OK the dialog stays open; Cancel then closes it without storing
        // anything.
        income->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    wizard.btnAddIncome->click();
    QCOMPARE(seenNames, QStringList{"The Template must have a unique name."});
    // The store still holds only the seeded "Pay": neither the refused name nor a cancelled
    // template was added.
    QCOMPARE(doc().templates.names(false), QStringList{"Pay"});
}

void TestStartWizardDialog::incomeAccountChosen_data()
{
    QTest::addColumn<QStringList>("added");
    // The shown column is always the first account added, whatever is chosen afterwards.
    QTest::addColumn<QString>("chosen"); // empty: the dialog's own choice
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("booked");
    const QStringList three{"Checking", "Card", "Cash"};
    QTest::newRow("first added by default") << three << QString() << "Checking"
                                            << "Checking";
    QTest::newRow("the last added, chosen") << three << "Cash"
                                            << "Checking"
                                            << "Cash";
    QTest::newRow("one in between, chosen") << three << "Card"
                                            << "Checking"
                                            << "Card";
    QTest::newRow("one account") << QStringList{"Wallet"} << QString() << "Wallet"
                                 << "Wallet";
}

// The income dialog shows the account the income is paid into, the account added first
// unless the user picks another; the template keeps it, saved and read again too.
void TestStartWizardDialog::incomeAccountChosen()
{
    QFETCH(QStringList, added);
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    QFETCH(QString, booked);
    StartWizardDialog wizard(mainWindow.get());
    wizard.btnNext->click();
    for (const QString& name : added) {
        // The name is captured by copy, as the loop variable changes before a later handler runs.
        whenModal<AccountPropertiesDialog>([name](AccountPropertiesDialog* dialog) {
            dialog->name->setText(name);
            dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        // Each click opens the account properties dialog through the account pane and adds one
        // account.
        wizard.btnAddAccount->click();
    }
    QCOMPARE(doc().accounts.names(true, false).size(), added.size());
    wizard.btnNext->click();
    QCOMPARE(wizard.page, int(StartWizardDialog::IncomePage));
    QString seen;
    whenModal<QDialog>([&](QDialog* income) {
        auto* account = income->findChild<QComboBox*>(QStringLiteral("cbAccount"));
        // Without the combo box the dialog is rejected so the test does not hang; seen then stays
        // empty and the comparison below fails.
        if (!account) {
            income->reject();
            return;
        }
        QVERIFY(account->isVisibleTo(income));
        seen = account->currentText();
        QStringList listed;
        for (int i = 0; i < account->count(); ++i)
            listed << account->itemText(i);
        // Only the set of listed accounts is checked, not the order in which the combo box lists
        // them.
        QStringList sorted = listed;
        sorted.sort();
        QStringList want = added;
        want.sort();
        QCOMPARE(sorted, want);
        if (!chosen.isEmpty())
            account->setCurrentIndex(account->findText(chosen));
        income->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Paycheck"));
        income->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    wizard.btnAddIncome->click();
    QCOMPARE(seen, shown);
    QCOMPARE(doc().templates.names(false), QStringList{"Paycheck"});
    const qint32 want = doc().accounts.accountByName(booked)->id;
    QCOMPARE(doc().templates.get(QStringLiteral("Paycheck")).account, want);

    // The template's account must survive a save and load through a file in a temporary directory
    // that is removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wizard.vmq"));
    doc().save(path);
    doc().load(path);
    QCOMPARE(doc().templates.get(QStringLiteral("Paycheck")).account, want);
    // The stored id still belongs to the same named account after loading.
    QCOMPARE(doc().accounts.accountById(want)->name, booked);
}

void TestStartWizardDialog::help()
{
    testsupport::UrlRecorder recorder;
    StartWizardDialog wizard(mainWindow.get());
    wizard.btnHelp->click();
    // The Help click must record one URL, ending in the Start Wizard wiki page, and leave the
    // wizard on its intro page.
    QCOMPARE(recorder.urls.size(), 1);
    QVERIFY2(recorder.urls.first().toString().endsWith(QStringLiteral("wiki/Start_Wizard")),
             qPrintable(recorder.urls.first().toString()));
    QCOMPARE(wizard.page, int(StartWizardDialog::IntroPage));
}

// With the keyboard alone: each page puts the focus on its first control, Next (Finish on
// the last page) is the default button, and Enter moves on from every page to the end, also
// while the focus is on a page's own button.
void TestStartWizardDialog::enterThroughEveryPage()
{
    testsupport::UrlRecorder recorder;
    BudgetFixture::addAccount(doc(), QStringLiteral("Checking"));
    StartWizardDialog wizard(mainWindow.get());
    QStringList seen;
    bool otherDialog = false;
    whenModal<StartWizardDialog>([&](StartWizardDialog* w) {
        // The wizard must be the active window before key clicks, or the focus widget read below
        // would be null.
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            seen << QStringLiteral("not active");
        // At most four presses, one per page; the loop stops early once Finish hides the wizard.
        for (int press = 0; press < 4 && w->isVisible(); ++press) {
            QWidget* focus = w->focusWidget();
            // Records page number, focused widget name and whether Next is the default button, for
            // the comparison after exec().
            seen << QStringLiteral("%1 %2 %3")
                        .arg(w->page)
                        .arg(focus ? focus->objectName() : QStringLiteral("-"))
                        .arg(w->btnNext->isDefault() ? QStringLiteral("default") : QString());
            // Enter is not for the page's own buttons: a dialog they open is refused here.
            whenModal<QDialog>(
                [&](QDialog* opened) {
                    // The plan dialog is left to the event filter; any other dialog means Enter
                    // pressed a page's own button, so it is rejected and noted.
                    if (qstrcmp(opened->metaObject()->className(), "APlanDialog") != 0) {
                        otherDialog = true;
                        opened->reject();
                    }
                },
                20);
            // Enter goes to the focused control, or to the wizard itself when nothing has focus.
            QTest::keyClick(focus ? focus : w, Qt::Key_Return);
        }
        // If the wizard did not finish within four presses it is rejected so exec() returns and
        // the comparisons below report the failure.
        if (w->isVisible())
            w->reject();
    });
    const int result = wizard.exec();

    // Focus starts on the page's own button on the accounts and income pages, yet Enter still
    // moves on because Next stays the default.
    QCOMPARE(seen, (QStringList{"0 btnNext default", "1 btnAddAccount default", "2 btnAddIncome default",
                                "3 btnNext default"}));
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!otherDialog);
    // No Help URL was recorded, so Enter never triggered the Help button either.
    QVERIFY(recorder.urls.isEmpty());
    QCOMPARE(wizard.btnNext->text(), QStringLiteral("&Finish"));
    QCOMPARE(rootAccountNames(), QStringList{"Checking"});
    QCOMPARE(rootEnvelopeNames(), defaultNames);
}

QTEST_MAIN(TestStartWizardDialog)
#include "tst_startwizarddialog.moc"
