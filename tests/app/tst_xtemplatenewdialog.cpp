/*
 * Tests the dialog that creates an income template. It covers the dialog's initial state, the
 * singular and plural words that follow count and period, how those two fields are clamped, the
 * template built on OK, the refusal of empty or taken names, and the account the template books
 * to. Every dialog is parented to a main window made once in initTestCase, and init resets that
 * window's document to two accounts before each test. The helpers find controls by object name,
 * type into fields as a user would and end editing with Return, and answer message boxes from a
 * timer once they are modal.
 */
#include "app/mainwindow.h"
#include "templates/xtemplatenewdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

#include "tests/support/urlrecorder.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::whenModal;

// A message box as the user saw it.
struct Seen
{
    QString title;
    QString text;
};

// Answers the next message box with OK and records it.
void answerMessage(Seen& seen, int tries = 1000)
{
    // The answer is posted to the event loop so it runs once the box's own loop has started; if no
    // box is up yet, it posts itself again, up to tries times, then gives up without a word.
    QTimer::singleShot(0, [&seen, tries]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (tries > 0)
                answerMessage(seen, tries - 1);
            return;
        }
        seen.title = box->windowTitle();
        seen.text = box->text();
        // Clicking OK ends the box's loop, so the code that raised the box carries on.
        box->button(QMessageBox::Ok)->click();
    });
}

template <typename T>
T* child(QDialog& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QLatin1String(name));
    // qFatal aborts the run at once, so a renamed control fails by name rather than through a null
    // pointer later on.
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Types into a field and ends the editing as Return does.
void type(QLineEdit* field, const QString& text)
{
    // Selecting everything first makes the typed text replace the old contents.
    field->selectAll();
    // Typing an empty text would change nothing, so Backspace clears the selection instead.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    // Return ends the editing, which is when the dialog rewrites count and period and updates the
    // words beside them.
    QTest::keyClick(field, Qt::Key_Return);
}

void pressOk(QDialog& dialog)
{
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

QStringList spanTexts(QDialog& dialog)
{
    auto* span = child<QComboBox>(dialog, "cbSpan");
    QStringList texts;
    for (int i = 0; i < span->count(); ++i)
        texts << span->itemText(i);
    return texts;
}

} // namespace

class TestXTemplateNewDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void initialState_data();
    void initialState();
    void frequencyWords_data();
    void frequencyWords();
    void countAndPeriodClamped_data();
    void countAndPeriodClamped();
    void okAtOnce();
    void builtTemplate_data();
    void builtTemplate();
    void refusals_data();
    void refusals();
    void accountOfFirstNode_data();
    void accountOfFirstNode();
    void cancel();
    void help();

private:
    // The window is made once for all tests; the dialogs are parented to it and read its
    // document's accounts.
    std::unique_ptr<MainWindow> window;
    qint32 firstAccount = -1;
};

void TestXTemplateNewDialog::initTestCase()
{
    window = std::make_unique<MainWindow>();
}

void TestXTemplateNewDialog::init()
{
    AccountList& accounts = window->document.accounts;
    accounts.clear();
    // The first account's id is kept because the template is expected to book to it.
    firstAccount = accounts.insertAccount(0, Checking, 0);
    accounts.accountById(firstAccount)->setData(0, QStringLiteral("Checking"));
    const qint32 second = accounts.insertAccount(0, Savings, 1);
    accounts.accountById(second)->setData(0, QStringLiteral("Savings"));
}

void TestXTemplateNewDialog::initialState_data()
{
    QTest::addColumn<bool>("showAmount");
    QTest::newRow("amount shown") << true;
    QTest::newRow("amount hidden") << false;
}

void TestXTemplateNewDialog::initialState()
{
    QFETCH(bool, showAmount);
    const QStringList taken;
    // The dialog takes a pointer to the list of taken names; this list is empty, so no name is
    // taken.
    XTemplateNewDialog dialog(&taken, showAmount, window.get());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Create Income Template"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    auto* name = child<QLineEdit>(dialog, "name");
    QCOMPARE(name->text(), QStringLiteral("New Template"));
    // The whole default name starts selected, so typing replaces it.
    QCOMPARE(name->selectedText(), QStringLiteral("New Template"));
    QCOMPARE(child<QComboBox>(dialog, "xType")->currentIndex(), 0);
    QCOMPARE(child<QLineEdit>(dialog, "editCount")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(dialog, "editPeriod")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLabel>(dialog, "labelFrequency")->text(), QStringLiteral("time, every"));
    // Month is the third of the four units, at index 2.
    QCOMPARE(child<QComboBox>(dialog, "cbSpan")->currentIndex(), 2);
    QCOMPARE(spanTexts(dialog), QStringList({"Day", "Week", "Month", "Year"}));
    QCOMPARE(child<QLineEdit>(dialog, "editAmount")->text(), QStringLiteral("0.00"));
    QCOMPARE(child<QLineEdit>(dialog, "editAmount")->isHidden(), !showAmount);
    QCOMPARE(child<QLabel>(dialog, "labelAmount")->isHidden(), !showAmount);
    // Nothing is built before OK, so type stays 0 and the name stays empty.
    QCOMPARE(dialog.tmpl.type, 0);
    QVERIFY(dialog.tmpl.name.isEmpty());
}

void TestXTemplateNewDialog::frequencyWords_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("units");
    const QStringList singular = {"Day", "Week", "Month", "Year"};
    const QStringList plural = {"Days", "Weeks", "Months", "Years"};
    // The label and the units follow different fields: count 2 gives "times" while period 1 keeps
    // the units singular.
    QTest::newRow("2 every 1") << "2"
                               << "1"
                               << "times, every" << singular;
    QTest::newRow("1 every 3") << "1"
                               << "3"
                               << "time, every" << plural;
    QTest::newRow("5 every 2") << "5"
                               << "2"
                               << "times, every" << plural;
    QTest::newRow("back to 1 every 1") << "1"
                                       << "1"
                                       << "time, every" << singular;
}

void TestXTemplateNewDialog::frequencyWords()
{
    QFETCH(QString, count);
    QFETCH(QString, period);
    QFETCH(QString, label);
    QFETCH(QStringList, units);
    const QStringList taken;
    XTemplateNewDialog dialog(&taken, true, window.get());
    auto* span = child<QComboBox>(dialog, "cbSpan");
    // Week is selected first; the unit texts change, but the selection must stay at index 1.
    span->setCurrentIndex(1);
    // Move away from the initial words first, so that the row's words must come back.
    type(child<QLineEdit>(dialog, "editCount"), "7");
    type(child<QLineEdit>(dialog, "editPeriod"), "7");
    type(child<QLineEdit>(dialog, "editCount"), count);
    type(child<QLineEdit>(dialog, "editPeriod"), period);
    QCOMPARE(child<QLabel>(dialog, "labelFrequency")->text(), label);
    QCOMPARE(spanTexts(dialog), units);
    QCOMPARE(span->currentIndex(), 1);
}

void TestXTemplateNewDialog::countAndPeriodClamped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero") << "0"
                          << "1";
    QTest::newRow("letters") << "often"
                             << "1";
    QTest::newRow("negative") << "-4"
                              << "1";
    // An empty field counts as 0 and is raised to 1.
    QTest::newRow("empty") << ""
                           << "1";
    // A text outside the int range is no integer to the validator, so it counts as 0.
    QTest::newRow("above 32 bits") << "2147483648"
                                   << "1";
    // The largest int is kept as typed.
    QTest::newRow("largest") << "2147483647"
                             << "2147483647";
    QTest::newRow("twelve") << "12"
                            << "12";
}

// Count and period are rewritten when editing ends, and the words follow the new value.
void TestXTemplateNewDialog::countAndPeriodClamped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const QStringList taken;
    XTemplateNewDialog dialog(&taken, true, window.get());
    auto* count = child<QLineEdit>(dialog, "editCount");
    auto* period = child<QLineEdit>(dialog, "editPeriod");
    // Both fields start from 3, so a clamp to 1 is a visible change.
    type(count, "3");
    type(period, "3");
    type(count, typed);
    type(period, typed);
    QCOMPARE(count->text(), shown);
    QCOMPARE(period->text(), shown);
    QCOMPARE(child<QLabel>(dialog, "labelFrequency")->text(),
             shown == "1" ? QStringLiteral("time, every") : QStringLiteral("times, every"));
    pressOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The built template takes the clamped values, not the typed ones.
    QCOMPARE(dialog.tmpl.count, shown.toInt());
    QCOMPARE(dialog.tmpl.period, shown.toInt());
}

void TestXTemplateNewDialog::okAtOnce()
{
    const QStringList taken = {"Rent"};
    XTemplateNewDialog dialog(&taken, true, window.get());
    pressOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const XTemplate& t = dialog.tmpl;
    // Combo index 0 gives type 3 in the built template, and index 1 gives 4, as the builtTemplate
    // rows also show.
    QCOMPARE(t.type, 3);
    QCOMPARE(t.name, QStringLiteral("New Template"));
    // With no name typed, the default name becomes both the name and the pyto.
    QCOMPARE(t.pyto, QStringLiteral("New Template"));
    QVERIFY(t.inPlan);
    QCOMPARE(t.count, 1);
    QCOMPARE(t.period, 1);
    QCOMPARE(t.span, qint32(SpanMonth));
    QCOMPARE(t.amount, qint64(0));
    QCOMPARE(t.account, firstAccount);
    QCOMPARE(t.envelope, -1);
    QCOMPARE(t.xid, -1);
    QVERIFY(t.actKidList.isEmpty());
    QVERIFY(t.envKidList.isEmpty());
    QVERIFY(t.memo.isEmpty());
    QVERIFY(!t.date.isValid());
    QCOMPARE(t.actCleared, 1);
}

void TestXTemplateNewDialog::builtTemplate_data()
{
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("payer");
    QTest::addColumn<QString>("amountTyped");
    QTest::addColumn<QString>("amountShown");
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("expectedType");
    QTest::addColumn<qint64>("expectedAmount");
    // The comma is a thousands separator here, so 1200/12 gives 100.00, stored in hundredths as
    // 10000.
    QTest::newRow("formula") << 0 << "Paycheck"
                             << "=1,200/12"
                             << "100.00" << 2 << 3 << qint64(10000);
    // At index 1 the amount 250.5 shows as 250.50 and is stored negated, as -25050.
    QTest::newRow("envelope transfer") << 1 << "Bonus"
                                       << "250.5"
                                       << "250.50" << 3 << 4 << qint64(-25050);
    // Inside max() the comma separates arguments: max(10,20) gives 20.00, stored as 2000.
    QTest::newRow("comma between arguments") << 0 << "Gift"
                                             << "=max(10,20)"
                                             << "20.00" << 1 << 3 << qint64(2000);
    // 0.25/2 gives 0.125, which rounds away from zero to 0.13, stored as 13.
    QTest::newRow("rounded half away") << 0 << "Tips"
                                       << "=0.25/2"
                                       << "0.13" << 0 << 3 << qint64(13);
    // A dollar sign and a thousands comma are accepted: 2,500 gives 2,500.00, stored as 250000.
    QTest::newRow("thousands") << 0 << "Salary"
                               << "$2,500"
                               << "2,500.00" << 2 << 3 << qint64(250000);
    // Leading and trailing spaces stay in the name, so " Side job " does not clash with the taken
    // "Side job".
    QTest::newRow("spaces kept") << 0 << " Side job "
                                 << "10"
                                 << "10.00" << 1 << 3 << qint64(1000);
}

void TestXTemplateNewDialog::builtTemplate()
{
    QFETCH(int, typeIndex);
    QFETCH(QString, payer);
    QFETCH(QString, amountTyped);
    QFETCH(QString, amountShown);
    QFETCH(int, span);
    QFETCH(int, expectedType);
    QFETCH(qint64, expectedAmount);
    const QStringList taken = {"Rent", "Side job"};
    XTemplateNewDialog dialog(&taken, true, window.get());
    child<QComboBox>(dialog, "xType")->setCurrentIndex(typeIndex);
    auto* name = child<QLineEdit>(dialog, "name");
    // The payer is typed without Return, replacing the selected default name.
    name->selectAll();
    QTest::keyClicks(name, payer);
    auto* amount = child<QLineEdit>(dialog, "editAmount");
    type(amount, amountTyped);
    QCOMPARE(amount->text(), amountShown);
    child<QComboBox>(dialog, "cbSpan")->setCurrentIndex(span);
    // Only the count changes to 2; the period stays at its default of 1.
    type(child<QLineEdit>(dialog, "editCount"), "2");
    pressOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.tmpl.type, expectedType);
    QCOMPARE(dialog.tmpl.name, payer);
    QCOMPARE(dialog.tmpl.pyto, payer);
    QCOMPARE(dialog.tmpl.amount, expectedAmount);
    QCOMPARE(dialog.tmpl.span, span);
    QCOMPARE(dialog.tmpl.count, 2);
    QCOMPARE(dialog.tmpl.period, 1);
    QCOMPARE(dialog.tmpl.account, firstAccount);
    QVERIFY(dialog.tmpl.inPlan);
    // An envelope transfer gives out of the root: its amount is what the root gives, the
    // income negated, and every envelope it names exists.
    QCOMPARE(dialog.tmpl.envelope, expectedType == EnvMult ? 0 : -1);
    // The template is expected to be valid exactly when the amount is zero, and every row here has
    // a non-zero amount.
    QVERIFY(dialog.tmpl.validate(window->document.accounts, window->document.envelopes).valid
            == (expectedAmount == 0));
}

void TestXTemplateNewDialog::refusals_data()
{
    QTest::addColumn<QString>("payer");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::newRow("empty") << ""
                           << "The Template must have a name.";
    QTest::newRow("taken") << "Paycheck"
                           << "The Template must have a unique name.";
    QTest::newRow("taken second name") << "Rent"
                                       << "The Template must have a unique name.";
    // Names are compared case by case, so "paycheck" is accepted beside "Paycheck".
    QTest::newRow("differs in case") << "paycheck"
                                     << "";
    // The comparison is exact, so a trailing space makes the name new.
    QTest::newRow("differs by a space") << "Paycheck "
                                        << "";
    QTest::newRow("new name") << "Dividends"
                              << "";
}

void TestXTemplateNewDialog::refusals()
{
    QFETCH(QString, payer);
    QFETCH(QString, message);
    const QStringList taken = {"Paycheck", "Rent"};
    // The amount is hidden here, since only the name matters to these rows.
    XTemplateNewDialog dialog(&taken, false, window.get());
    auto* name = child<QLineEdit>(dialog, "name");
    name->setText(payer);
    // Count 4 is typed so a refusal can be shown to keep it.
    type(child<QLineEdit>(dialog, "editCount"), "4");

    Seen seen;
    bool done = false;
    // The dialog runs modally, as its callers run it; a refusal keeps it open, so Cancel ends it.
    whenModal([&](QWidget* modal) {
        QCOMPARE(modal, static_cast<QWidget*>(&dialog));
        if (!message.isEmpty())
            answerMessage(seen);
        pressOk(dialog);
        done = true;
        // The dialog is still visible only when OK was refused; Cancel then ends exec with
        // Rejected.
        if (dialog.isVisible())
            child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    const int result = dialog.exec();
    QVERIFY(done);
    if (message.isEmpty()) {
        QCOMPARE(result, int(QDialog::Accepted));
        // An empty title shows that no message box appeared.
        QVERIFY(seen.title.isEmpty());
        QCOMPARE(dialog.tmpl.name, payer);
    } else {
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(seen.title, QStringLiteral("Template Error"));
        QCOMPARE(seen.text, message);
        // Refused, the dialog kept everything as typed and built nothing.
        QCOMPARE(name->text(), payer);
        QCOMPARE(child<QLineEdit>(dialog, "editCount")->text(), QStringLiteral("4"));
        QCOMPARE(dialog.tmpl.type, 0);
        QVERIFY(dialog.tmpl.name.isEmpty());
    }
}

void TestXTemplateNewDialog::accountOfFirstNode_data()
{
    QTest::addColumn<QString>("tree");     // nodes below the root in pre-order; "+" marks a group
    QTest::addColumn<QString>("expected"); // the account booked to; empty: none
    // "+Banks >Card Cash" gives group Banks with child Card, then Cash; Card comes first in
    // pre-order.
    QTest::newRow("group first, its account") << "+Banks >Card Cash"
                                              << "Card";
    QTest::newRow("empty group first") << "+Old Cash"
                                       << "Cash";
    // Credit_Union turns into "Credit Union" and sits two groups down.
    QTest::newRow("nested groups first") << "+Banks >+Local >>Credit_Union Cash"
                                         << "Credit Union";
    // With only groups there is no account, so the template's account is -1.
    QTest::newRow("groups only") << "+Banks >+Local"
                                 << "";
    QTest::newRow("no account") << ""
                                << "";
}

// The pay goes to the first account of the tree in pre-order that is not a group: a group
// cannot hold transactions. Without any, the template has no account instead of failing.
void TestXTemplateNewDialog::accountOfFirstNode()
{
    QFETCH(QString, tree);
    QFETCH(QString, expected);
    AccountList& accounts = window->document.accounts;
    accounts.clear();
    // Each node is its name ("_" for a space) after one ">" per level below the root's
    // children and a "+" for a group; its parent is the last node one level up.
    QList<qint32> parents{0};
    for (const QString& node : tree.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString name = node;
        int depth = 0;
        while (name.startsWith(QLatin1Char('>'))) {
            name.remove(0, 1);
            ++depth;
        }
        const bool group = name.startsWith(QLatin1Char('+'));
        if (group)
            name.remove(0, 1);
        name.replace(QLatin1Char('_'), QLatin1Char(' '));
        // A node may be at most one level deeper than the node before it, so parents always has an
        // entry for its depth.
        const qint32 parent = parents.at(depth);
        const qint32 id = accounts.insertAccount(parent, group ? Group : Checking,
                                                 accounts.accountById(parent)->childCount());
        accounts.accountById(id)->setData(0, name);
        // The path is cut back to this node's depth and the node is pushed, so deeper nodes that
        // follow find it as their parent.
        parents = parents.mid(0, depth + 1) << id;
    }
    const QStringList taken;
    XTemplateNewDialog dialog(&taken, true, window.get());
    child<QComboBox>(dialog, "xType")->setCurrentIndex(1);
    pressOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // An empty expected name means the template has no account, -1.
    QCOMPARE(dialog.tmpl.account, expected.isEmpty() ? -1 : accounts.accountByName(expected)->id);
    QCOMPARE(dialog.tmpl.type, 4);
}

void TestXTemplateNewDialog::cancel()
{
    const QStringList taken;
    XTemplateNewDialog dialog(&taken, true, window.get());
    child<QLineEdit>(dialog, "name")->setText(QStringLiteral("Paycheck"));
    whenModal([&](QWidget*) {
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    // Cancel ends exec with Rejected.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(dialog.tmpl.name.isEmpty());
    QCOMPARE(dialog.tmpl.type, 0);
    // The document still has no templates after the cancel.
    QVERIFY(window->document.templates.names(false).isEmpty());
}

void TestXTemplateNewDialog::help()
{
    testsupport::UrlRecorder recorder;
    const QStringList taken;
    XTemplateNewDialog dialog(&taken, true, window.get());
    // Help is clicked twice, and each click opens one page while the dialog stays open.
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Help)->click();
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Help)->click();
    QCOMPARE(recorder.urls.size(), 2);
    // The first URL must end with the help page's path.
    QVERIFY2(recorder.urls.first().toString().endsWith(QStringLiteral("wiki/New_Allocation_Plan_Template")),
             qPrintable(recorder.urls.first().toString()));
    // Help does not end the dialog, so its result stays 0.
    QCOMPARE(dialog.result(), 0);
}

QTEST_MAIN(TestXTemplateNewDialog)
#include "tst_xtemplatenewdialog.moc"
