// The template editor over the test shell: what each kind of template shows when loaded
// and what OK builds from the form, the amount mirroring, the frequency wording, the kind
// switch, split lines and their totals, filling from a past payee, and OK's refusals.
#include "templates/xtemplatedialog.h"

#include "foundation/ovdate.h"
#include "foundation/ovformula.h"
#include "foundation/ovlineedit.h"
#include "foundation/ovmoney.h"
#include "ledger/xcompleter.h"
#include "ledger/xtemplatemultview.h"
#include "model/xitem.h"
#include "model/xtemplatelist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "tests/support/templatelines.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::lineOf;
using testsupport::whenModal;

// The form's fields by object name, each followed by the text to put there; "ticked" and
// "unticked" set a check box, a number selects an index of xType.
using Edits = QList<QPair<QString, QString>>;
// Object names with what they must show (see describe).
using Shown = QList<QPair<QString, QString>>;

// The budget every test starts from, in the order the ids are handed out.
namespace Act {
// Cards is the group that holds Visa, so Checking and Savings are the only top-level plain
// accounts; init asserts that insertion hands out exactly these values, which lets the data tables
// name accounts before any budget exists.
enum : qint32 { Cards = 1, Visa = 2, Checking = 3, Savings = 4 };
}
namespace Env {
// Food, Rent and Fun sit side by side under the root envelope; init checks that their ids come out
// as these values.
enum : qint32 { Food = 1, Rent = 2, Fun = 3 };
}

// The application setting that decides which add buttons the account multiple offers; addButtons
// and newLine set it per row, and init clears every application setting so each test starts
// without it.
const QString enableActXfer = QStringLiteral("AccountSettings.enableMultActXfer");

// Amounts are raw cents, negative for a payment: -1234 loads as 12.34 in Payment and 123456 as
// 1,234.56 in Deposit. Code, payee and memo are filled so that the loads and stores rows can check
// that they survive.
XTemplate simple(qint32 account, qint32 envelope, qint64 amount)
{
    XTemplate t;
    t.name = QStringLiteral("Groceries");
    t.type = Simple;
    t.account = account;
    t.envelope = envelope;
    t.amount = amount;
    t.code = QStringLiteral("101");
    t.pyto = QStringLiteral("Market");
    t.memo = QStringLiteral("weekly");
    return t;
}

// Both the account pair and the envelope pair are set, so both transfer boxes load ticked. The
// amount -5000 shows as a 50.00 payment on this side and a 50.00 deposit on the other side, and
// the second code, payee and memo fill the other side's fields.
XTemplate transfer()
{
    XTemplate t;
    t.name = QStringLiteral("Saving");
    t.type = Xfer;
    t.account = Act::Checking;
    t.account2 = Act::Savings;
    t.envelope = Env::Food;
    t.envelope2 = Env::Fun;
    t.amount = -5000;
    t.pyto = QStringLiteral("Bank");
    t.code2 = QStringLiteral("c2");
    t.pyto2 = QStringLiteral("p2");
    t.memo2 = QStringLiteral("m2");
    return t;
}

// The two lines, -3000 and -2000, add up to the amount -5000, as a loaded multiple must. The plan
// is ticked with 2 times every 3 weeks, which gives the plural wording "times, every" and the unit
// "Weeks".
XTemplate accountMultiple()
{
    XTemplate t;
    t.name = QStringLiteral("Pay");
    t.type = ActMult;
    t.account = Act::Checking;
    t.inPlan = true;
    t.count = 2;
    t.period = 3;
    t.span = SpanWeek;
    t.pyto = QStringLiteral("Employer");
    t.actKidList = {lineOf(ActMultKid, Env::Food, -3000, "food"),
                    lineOf(ActMultKid, Env::Rent, -2000, "rent")};
    t.amount = -5000;
    return t;
}

// The lines, 1000 and 2500, add up to 3500. The template's own envelope Fun differs from both line
// envelopes; the refusals row that moves it to Food depends on that.
XTemplate envelopeMultiple()
{
    XTemplate t;
    t.name = QStringLiteral("Share");
    t.type = EnvMult;
    t.envelope = Env::Fun;
    t.envKidList = {lineOf(EnvMultKidXfer, Env::Food, 1000), lineOf(EnvMultKidXfer, Env::Rent, 2500)};
    t.amount = 3500;
    return t;
}

// qFatal stops the whole run instead of returning null, so a renamed widget fails at once with its
// name rather than crashing later on a null pointer. The default QWidget is enough for the enabled
// and visible checks.
template <typename T = QWidget>
T* part(QWidget& dialog, const QString& name)
{
    T* found = dialog.findChild<T*>(name);
    if (!found)
        qFatal("no widget %s", qPrintable(name));
    return found;
}

// What a widget shows: a line edit's or label's text, a check box's tick, a combo box's
// current text; "name:enabled" and "name:visible" tell whether it is enabled or shown.
QString describe(QWidget& dialog, const QString& key)
{
    // section(':', 0, 0) keeps only the object name before the colon. Visibility is judged with
    // isVisibleTo(&dialog) rather than isVisible, because several tests never show the dialog, and
    // then every widget would report hidden.
    if (key.endsWith(QLatin1String(":enabled")))
        return part(dialog, key.section(':', 0, 0))->isEnabled() ? "yes" : "no";
    if (key.endsWith(QLatin1String(":visible")))
        return part(dialog, key.section(':', 0, 0))->isVisibleTo(&dialog) ? "yes" : "no";
    // Any widget of another kind yields an empty string, which the comparisons then report as a
    // mismatch.
    QWidget* widget = part(dialog, key);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        return box->isChecked() ? "ticked" : "unticked";
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    return QString();
}

// Account and envelope fields complete what is typed into a name of their list; the texts
// go in as they stand, so that OK meets names that no list holds, as it does in a budget
// whose lists are empty.
void applyEdits(QWidget& dialog, const Edits& edits)
{
    // Edits are applied strictly in list order, so a row can set one field twice, and the last
    // value wins; changedBackKeepsBytes relies on this.
    for (const auto& [name, value] : edits) {
        QWidget* widget = part(dialog, name);
        // The OvLineEdit branch is tried before the plain QLineEdit branch. The blocker lives only
        // to the end of this block, so only this one setText is silent.
        if (auto* names = qobject_cast<OvLineEdit*>(widget)) {
            const QSignalBlocker asTyped(names);
            names->setText(value);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->setText(value);
        else if (auto* box = qobject_cast<QCheckBox*>(widget))
            box->setChecked(value == "ticked");
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            combo->setCurrentIndex(value.toInt());
    }
}

// The user types into a field and leaves it: the field is marked changed and reports
// that editing finished.
void typeInto(QWidget& dialog, const QString& name, const QString& text, bool changed = true)
{
    // The modified flag is set before the signal because the dialog's handlers read it. The "left
    // unchanged" mirroring row passes false and expects no mirroring to happen.
    auto* edit = part<QLineEdit>(dialog, name);
    edit->setText(text);
    edit->setModified(changed);
    // Emitting the signal directly does what leaving the field does, without needing focus or a
    // shown window.
    emit edit->editingFinished();
}

// A warning box as the user saw it.
struct Box
{
    // Stays false when no box appears, which is what the accepting tests assert.
    bool shown = false;
    QString title;
    QString text;
    // Kept so that refusals can check which widget the warning box belonged to.
    QWidget* parent = nullptr;
};

// Presses OK and answers the warning box that may follow; waits long enough that no
// answer is left over for the next test.
Box pressOk(QDialog& dialog)
{
    Box box;
    // The handler is set up before the click, so that it is already waiting when the box opens
    // during the click. It copies the box's title, text and parent, then closes the box with its
    // OK.
    whenModal<QMessageBox>(
        [&box](QMessageBox* shown) {
            box = {true, shown->windowTitle(), shown->text(), shown->parentWidget()};
            shown->button(QMessageBox::Ok)->click();
        },
        30);
    // The button box's OK is clicked, not accept(), so the dialog's own check runs exactly as it
    // does for the user.
    part<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    // Draining the event queue lets a late box reach the handler here rather than in the next
    // test.
    for (int i = 0; i < 40; ++i)
        QCoreApplication::processEvents();
    return box;
}

// Each line becomes type:account:envelope:amount, the same format newLine's "added" column uses,
// and lines are joined by single spaces.
QString describeLines(const QList<XTemplate>& lines)
{
    QStringList parts;
    for (const XTemplate& l : lines)
        parts << QStringLiteral("%1:%2:%3:%4").arg(l.type).arg(l.account).arg(l.envelope).arg(l.amount);
    return parts.join(' ');
}

// Every field the editor writes, so a template compares as one text.
QString describeTemplate(const XTemplate& t)
{
    // Copying every field into one string lets a single QCOMPARE show the whole difference. The
    // multi-argument arg call fills %11 through %16 in order, since the lower markers are already
    // replaced. The transaction date is not part of it; the byte comparison in
    // changedBackKeepsBytes covers the full record.
    return QStringLiteral("%1 type %2 plan %3 every %4/%5/%6 ids %7 %8 %9 %10 texts %11|%12|%13|%14|%15|%16 "
                          "amount %17 act [%18] env [%19]")
        .arg(t.name)
        .arg(t.type)
        .arg(t.inPlan)
        .arg(t.count)
        .arg(t.period)
        .arg(t.span)
        .arg(t.account)
        .arg(t.envelope)
        .arg(t.account2)
        .arg(t.envelope2)
        .arg(t.code, t.pyto, t.memo, t.code2, t.pyto2, t.memo2)
        .arg(t.amount)
        .arg(describeLines(t.actKidList), describeLines(t.envKidList));
}

} // namespace

// Each test function runs against a fresh shell that init builds and cleanup destroys, so
// settings, templates and the modified flag never carry over from one test to the next.
class TestXTemplateDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newTemplate();
    void loads_data();
    void loads();
    void stores_data();
    void stores();
    void mirroring_data();
    void mirroring();
    void secondPayee_data();
    void secondPayee();
    void frequencyWording_data();
    void frequencyWording();
    void typeFrames_data();
    void typeFrames();
    void typeSwitchKeepsEntries();
    void splitTotals_data();
    void splitTotals();
    void addButtons_data();
    void addButtons();
    void newLine_data();
    void newLine();
    void pickedPayee_data();
    void pickedPayee();
    void refusals_data();
    void refusals();
    void budgetWithoutAccounts();
    void names_data();
    void names();
    void cancelKeepsTemplate();
    void changedBackKeepsBytes_data();
    void changedBackKeepsBytes();
    void help();

private:
    // All budget state the tests inspect (accounts, envelopes, templates, settings, modified flag)
    // lives in the shell's document.
    VelmoraData& document() { return shell->document; }

    // Owned here and rebuilt in init; budgetWithoutAccounts swaps in a shell of its own, without
    // the standard budget.
    std::unique_ptr<testsupport::TestShell> shell;
};

void TestXTemplateDialog::initTestCase()
{
    // Registers the compiled resources, without which newTemplate's window and button icons would
    // load as null pixmaps.
    Q_INIT_RESOURCE(velmora);
}

void TestXTemplateDialog::init()
{
    // A new shell per test means a new document, so the account and envelope ids start over and
    // match the Act and Env values.
    shell = std::make_unique<testsupport::TestShell>();
    document().settings.appSettings.clear();
    // A fixed today, so that pickedPayee's record, dated today, is found and nothing depends on
    // the real clock.
    setOvToday(QDate(2026, 5, 20));

    AccountList& accounts = document().accounts;
    // Creating Cards first and Visa inside it is what makes Cards the group that the refusal rows
    // name.
    const qint32 cards = accounts.insertAccount(0, Group, 0);
    accounts.accountById(cards)->setName("Cards");
    const qint32 visa = accounts.insertAccount(cards, CreditCard, 0);
    accounts.accountById(visa)->setName("Visa");
    const qint32 checking = accounts.insertAccount(0, Checking, 1);
    accounts.accountById(checking)->setName("Checking");
    const qint32 savings = accounts.insertAccount(0, Savings, 2);
    accounts.accountById(savings)->setName("Savings");
    EnvelopeList& envelopes = document().envelopes;
    const qint32 food = envelopes.insertEnvelope(0, 0);
    envelopes.envelopeById(food)->setName("Food");
    const qint32 rent = envelopes.insertEnvelope(0, 1);
    envelopes.envelopeById(rent)->setName("Rent");
    const qint32 fun = envelopes.insertEnvelope(0, 2);
    envelopes.envelopeById(fun)->setName("Fun");
    // The data tables name the budget by these ids.
    QCOMPARE(QList<qint32>({cards, visa, checking, savings}),
             QList<qint32>({Act::Cards, Act::Visa, Act::Checking, Act::Savings}));
    QCOMPARE(QList<qint32>({food, rent, fun}), QList<qint32>({Env::Food, Env::Rent, Env::Fun}));
    // Clearing the flag after building the budget means any later change to it comes from the
    // dialog under test; stores, refusals, names and cancelKeepsTemplate all read it.
    document().setModified(false);
}

void TestXTemplateDialog::cleanup()
{
    // Destroying the shell before today is reset keeps the old document from outliving the test.
    shell.reset();
    // An invalid QDate, so that no later code sees this file's fixed date.
    setOvToday(QDate());
}

// What the pane's Add opens: a blank template made simple.
void TestXTemplateDialog::newTemplate()
{
    // A blank template with no account or envelope id. The expected values show what the dialog
    // falls back to: Visa rather than the group Cards, the envelope root name "Envelopes", and
    // once every one month.
    XTemplate t;
    t.type = Simple;
    XTemplateDialog dialog(&t, shell.get());

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit Transaction Template"));
    // Both icons checked here load through the resources registered in initTestCase.
    QVERIFY(!dialog.windowIcon().pixmap(16).isNull());
    QVERIFY(!part<QToolButton>(dialog, "btnAddActMultEnvItem")->icon().pixmap(16).isNull());
    QCOMPARE(part<QComboBox>(dialog, "xType")->currentIndex(), 0);
    const Shown expected = {{"labelTitle", "Simple"},
                            {"simpleAccount", "Visa"},
                            {"simpleEnvelope", "Envelopes"},
                            {"payment", "0.00"},
                            {"deposit", "0.00"},
                            {"editCount", "1"},
                            {"editPeriod", "1"},
                            {"cbSpan", "Month"},
                            {"labelFrequency", "time, every"},
                            {"cbAllocationPlan", "unticked"},
                            {"cbAllocationPlan:enabled", "no"},
                            {"editCount:enabled", "no"},
                            {"editPeriod:enabled", "no"},
                            {"cbSpan:enabled", "no"},
                            {"frameSimple:visible", "yes"},
                            {"frameXfer:visible", "no"},
                            {"frameActMom:visible", "no"},
                            {"frameEnvMom:visible", "no"}};
    for (const auto& [key, value] : expected)
        QCOMPARE(describe(dialog, key), value);
    // Indexing the combo with span values checks that item order matches the SpanDay to SpanYear
    // values, which applyEdits and changedBackKeepsBytes rely on when they pick cbSpan entries by
    // number.
    QCOMPARE(part<QComboBox>(dialog, "cbSpan")->itemText(SpanDay), QStringLiteral("Day"));
    QCOMPARE(part<QComboBox>(dialog, "cbSpan")->itemText(SpanYear), QStringLiteral("Year"));
}

// Each row gives a template, the xType index it must select, and only the widget values worth
// checking for that kind; unlisted widgets are not checked.
void TestXTemplateDialog::loads_data()
{
    QTest::addColumn<XTemplate>("in");
    QTest::addColumn<int>("index");
    QTest::addColumn<Shown>("shown");

    // The amount -1234 fills Payment, and the other side mirrors it as a 12.34 deposit with the
    // arrow "->". With an empty second code the other side shows "xfer", and with no second
    // account it shows Visa.
    QTest::newRow("simple payment")
        << simple(Act::Checking, Env::Food, -1234) << 0
        << Shown{{"labelTitle", "Simple"},
                 {"payment", "12.34"},
                 {"deposit", "0.00"},
                 {"code", "101"},
                 {"pyto", "Market"},
                 {"memo", "weekly"},
                 {"simpleAccount", "Checking"},
                 {"simpleEnvelope", "Food"},
                 // Every frame holds what it has a place for, so switching kinds keeps it.
                 {"xferAccountFrom", "Checking"},
                 {"xferAccountTo", "Visa"},
                 {"xferEnvelopeFrom", "Food"},
                 {"cbAccountXfer", "unticked"},
                 {"xferAccountFrom:enabled", "no"},
                 {"xferCodeTo", "xfer"},
                 {"xferPaymentTo", "0.00"},
                 {"xferDepositTo", "12.34"},
                 {"xferAccountArrow", "->"},
                 {"actMultAccount", "Checking"},
                 {"envMultEnvelope", "Food"},
                 {"actMultTotal", "<font color='black'>0.00</font>"}};
    // A deposit flips the mirrored side to a payment and turns the arrows to "<-"; the separator
    // in "1,234.56" comes from the money formatting.
    QTest::newRow("simple deposit") << simple(Act::Checking, Env::Food, 123456) << 0
                                    << Shown{{"payment", "0.00"},
                                             {"deposit", "1,234.56"},
                                             {"xferPaymentTo", "1,234.56"},
                                             {"xferEnvelopeArrow", "<-"}};
    // With ids of -1 every account field falls back to Visa and the envelope field to its root
    // name.
    QTest::newRow("simple, no ids") << simple(-1, -1, 0) << 0
                                    << Shown{{"payment", "0.00"},
                                             {"deposit", "0.00"},
                                             {"simpleAccount", "Visa"},
                                             {"actMultAccount", "Visa"},
                                             {"simpleEnvelope", "Envelopes"}};
    // The ticked boxes come from the second account and envelope being set, and they enable the
    // "to" fields.
    QTest::newRow("transfer") << transfer() << 1
                              << Shown{{"labelTitle", "Transfer"},
                                       {"payment", "50.00"},
                                       {"xferAccountFrom", "Checking"},
                                       {"xferAccountTo", "Savings"},
                                       {"cbAccountXfer", "ticked"},
                                       {"xferAccountTo:enabled", "yes"},
                                       {"xferEnvelopeFrom", "Food"},
                                       {"xferEnvelopeTo", "Fun"},
                                       {"cbEnvelopeXfer", "ticked"},
                                       {"xferEnvelopeTo:enabled", "yes"},
                                       {"xferCodeTo", "c2"},
                                       {"xferPaytoTo", "p2"},
                                       {"xferMemoTo", "m2"},
                                       {"xferDepositTo", "50.00"},
                                       {"frameXfer:visible", "yes"},
                                       {"frameXferDetails:visible", "yes"},
                                       {"frameSimple:visible", "no"}};
    // The line total -5000 shows red as -50.00 on the account side and black as 50.00 on the
    // envelope side. Count 2 gives "times", period 3 gives "Weeks", and the plan box is enabled
    // only for a multiple.
    QTest::newRow("account multiple") << accountMultiple() << 2
                                      << Shown{{"labelTitle", "Multiple"},
                                               {"payment", "50.00"},
                                               {"actMultAccount", "Checking"},
                                               {"actMultTotal", "<font color='red'>-50.00</font>"},
                                               {"envMultTotal", "<font color='black'>50.00</font>"},
                                               {"cbAllocationPlan", "ticked"},
                                               {"cbAllocationPlan:enabled", "yes"},
                                               {"editCount", "2"},
                                               {"editCount:enabled", "yes"},
                                               {"editPeriod", "3"},
                                               {"labelFrequency", "times, every"},
                                               {"cbSpan", "Weeks"},
                                               {"xferCodeTo", "xfer"},
                                               {"frameActMom:visible", "yes"},
                                               {"frameEnvMom:visible", "no"}};
    // The positive total 3500 fills Deposit; with no account id the account multiple's field falls
    // back to Visa, and with the default span cbSpan shows Month.
    QTest::newRow("envelope multiple") << envelopeMultiple() << 3
                                       << Shown{{"labelTitle", "Multiple"},
                                                {"deposit", "35.00"},
                                                {"envMultEnvelope", "Fun"},
                                                {"envMultTotal", "<font color='black'>35.00</font>"},
                                                {"actMultTotal", "<font color='red'>-35.00</font>"},
                                                {"actMultAccount", "Visa"},
                                                {"cbSpan", "Month"},
                                                {"frameEnvMom:visible", "yes"},
                                                {"frameActMom:visible", "no"}};
}

// The dialog is never shown here, which is why describe judges visibility relative to the dialog.
void TestXTemplateDialog::loads()
{
    QFETCH(XTemplate, in);
    QFETCH(int, index);
    QFETCH(Shown, shown);

    XTemplateDialog dialog(&in, shell.get());
    QCOMPARE(part<QComboBox>(dialog, "xType")->currentIndex(), index);
    QCOMPARE(describe(dialog, "name"), in.name);
    for (const auto& [key, value] : shown)
        QCOMPARE(describe(dialog, key), value);
}

// The expected template t is changed between rows. Each row keeps the copy it was given when it
// was added, so later changes to t do not reach earlier rows.
void TestXTemplateDialog::stores_data()
{
    QTest::addColumn<XTemplate>("in");
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<XTemplate>("out");

    // Typing 12.34 over the loaded -1000 stores -1234.
    XTemplate t = simple(Act::Checking, Env::Food, 0);
    t.amount = -1234;
    QTest::newRow("simple payment") << simple(Act::Checking, Env::Food, -1000) << Edits{{"payment", "12.34"}}
                                    << t;
    t.amount = 500;
    QTest::newRow("simple deposit") << simple(Act::Checking, Env::Food, 0) << Edits{{"deposit", "5"}} << t;
    t.amount = 1250;
    // The text is evaluated as a formula: 10+2.5 is 12.50, stored as 1250.
    QTest::newRow("deposit formula") << simple(Act::Checking, Env::Food, 0) << Edits{{"deposit", "10+2.5"}}
                                     << t;
    // What Payment and Deposit show is stored: a negative payment is money in, and both
    // filled the deposit less the payment.
    t.amount = 300;
    // -3 in Payment means 3.00 in, and 5 less 2 in the next row gives the same 300.
    QTest::newRow("negative payment") << simple(Act::Checking, Env::Food, 0) << Edits{{"payment", "-3"}} << t;
    QTest::newRow("deposit less payment")
        << simple(Act::Checking, Env::Food, 0) << Edits{{"payment", "2"}, {"deposit", "5"}} << t;
    // max(10,20) is 20 and, in Payment, becomes -2000. The comma between arguments is accepted,
    // unlike the decimal comma the refusal row "12,50" meets.
    t.amount = -2000;
    QTest::newRow("comma between arguments")
        << simple(Act::Checking, Env::Food, 0) << Edits{{"payment", "=max(10,20)"}} << t;
    t = simple(Act::Savings, Env::Rent, -1000);
    // Typed names are looked up and stored as ids, here Savings and Rent.
    QTest::newRow("simple names") << simple(Act::Checking, Env::Food, -1000)
                                  << Edits{{"simpleAccount", "Savings"}, {"simpleEnvelope", "Rent"}} << t;

    t = transfer();
    // No edits means the stored template equals the loaded one, so stores expects the document to
    // stay unmodified.
    QTest::newRow("transfer, both pairs") << transfer() << Edits() << t;
    // Unticking the envelope box drops both envelope ids to -1, and the name typed into
    // xferEnvelopeTo is then ignored rather than refused.
    t.envelope = -1;
    t.envelope2 = -1;
    QTest::newRow("transfer, accounts only")
        << transfer() << Edits{{"cbEnvelopeXfer", "unticked"}, {"xferEnvelopeTo", "no such envelope"}} << t;
    // Likewise with the account box unticked: the group Cards, refused when the box is ticked, is
    // ignored here.
    t = transfer();
    t.account = -1;
    t.account2 = -1;
    QTest::newRow("transfer, envelopes only")
        << transfer() << Edits{{"cbAccountXfer", "unticked"}, {"xferAccountFrom", "Cards"}} << t;

    // A simple template switched to a transfer takes "xfer" as the other side's code.
    t = simple(Act::Checking, Env::Food, -1000);
    // The simple template's envelope was not carried into the transfer because the envelope box
    // stayed unticked, so it becomes -1, while the ticked account box brings Savings as the second
    // account.
    t.type = Xfer;
    t.account2 = Act::Savings;
    t.code2 = QStringLiteral("xfer");
    t.envelope = -1;
    QTest::newRow("simple switched to transfer")
        << simple(Act::Checking, Env::Food, -1000)
        << Edits{{"xType", "1"}, {"cbAccountXfer", "ticked"}, {"xferAccountTo", "Savings"}} << t;

    // A multiple is what its lines add up to, whatever the amount fields show.
    t = accountMultiple();
    // The 999 typed into Payment is ignored: the stored amount stays the line total of -5000.
    QTest::newRow("account multiple") << accountMultiple() << Edits{{"payment", "999"}} << t;
    // cbSpan "3" is SpanYear, and unticking the plan stores inPlan false while the count, period
    // and span typed alongside are still kept.
    t.inPlan = false;
    t.count = 4;
    t.period = 1;
    t.span = SpanYear;
    QTest::newRow("account multiple frequency")
        << accountMultiple()
        << Edits{{"cbAllocationPlan", "unticked"}, {"editCount", "4"}, {"editPeriod", "1"}, {"cbSpan", "3"}}
        << t;

    // Switched to an envelope multiple, the lines derived from its envelope lines count.
    t = accountMultiple();
    // The account lines become envelope-transfer lines with their signs turned, -3000 to 3000 and
    // -2000 to 2000, and keep their memos. The amount becomes their total of 5000, the account id
    // is cleared, and the envelope is stored as 0.
    t.type = EnvMult;
    t.account = -1;
    t.envelope = 0;
    t.actKidList.clear();
    t.envKidList = {lineOf(EnvMultKidXfer, Env::Food, 3000, "food"),
                    lineOf(EnvMultKidXfer, Env::Rent, 2000, "rent")};
    t.amount = 5000;
    QTest::newRow("account multiple as envelope multiple") << accountMultiple() << Edits{{"xType", "3"}} << t;

    // Switched to simple, plan and frequency fall back to the blank values.
    t = XTemplate();
    t.name = QStringLiteral("Pay");
    t.type = Simple;
    t.account = Act::Checking;
    t.envelope = 0;
    t.pyto = QStringLiteral("Employer");
    t.amount = -5000;
    QTest::newRow("account multiple as simple") << accountMultiple() << Edits{{"xType", "0"}} << t;

    t = envelopeMultiple();
    QTest::newRow("envelope multiple") << envelopeMultiple() << Edits() << t;
}

// Each row loads a copy of "in", edits it through the form and presses OK, then compares the
// result field by field with "out".
void TestXTemplateDialog::stores()
{
    QFETCH(XTemplate, in);
    QFETCH(Edits, edits);
    QFETCH(XTemplate, out);

    // The dialog writes into "edited", so "in" stays intact for the modified-flag check below.
    XTemplate edited = in;
    XTemplateDialog dialog(&edited, shell.get());
    // Shown, so that OK runs through a visible dialog and the warning box, if any, has a visible
    // parent.
    dialog.show();
    applyEdits(dialog, edits);
    const Box box = pressOk(dialog);

    // The box's text is the failure message, so an unexpected refusal says why.
    QVERIFY2(!box.shown, qPrintable(box.text));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Line order follows the table's sort, which is not what is checked here.
    auto byEnvelope = [](const XTemplate& a, const XTemplate& b) { return a.envelope < b.envelope; };
    std::sort(edited.actKidList.begin(), edited.actKidList.end(), byEnvelope);
    std::sort(edited.envKidList.begin(), edited.envKidList.end(), byEnvelope);
    QCOMPARE(describeTemplate(edited), describeTemplate(out));
    // An OK that leaves the template as it was marks nothing.
    QCOMPARE(document().modified, !out.equals(in));
    // The dialog only fills the template it was given; it adds nothing to the budget's template
    // list.
    QVERIFY(document().templates.names(false).isEmpty());
}

// Each row types into one of the four amount fields of a transfer loaded with a 5.00 deposit, then
// expects all four amounts and the arrow direction.
void TestXTemplateDialog::mirroring_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("amounts"); // payment, deposit, xferPaymentTo, xferDepositTo
    QTest::addColumn<QString>("arrow");

    QTest::newRow("payment") << "payment"
                             << "25" << true << QStringList{"25.00", "0.00", "0.00", "25.00"} << "->";
    QTest::newRow("deposit") << "deposit"
                             << "7.5" << true << QStringList{"0.00", "7.50", "7.50", "0.00"} << "<-";
    // A payment on the other side is a deposit on this side, so 3 lands in Deposit and the arrows
    // turn to "<-".
    QTest::newRow("other side's payment")
        << "xferPaymentTo"
        << "3" << true << QStringList{"0.00", "3.00", "3.00", "0.00"} << "<-";
    // 1000 shows grouped as "1,000.00" in both Payment and the mirrored field.
    QTest::newRow("other side's deposit")
        << "xferDepositTo"
        << "1000" << true << QStringList{"1,000.00", "0.00", "0.00", "1,000.00"} << "->";
    QTest::newRow("formula") << "payment"
                             << "2*3" << true << QStringList{"6.00", "0.00", "0.00", "6.00"} << "->";
    // Only the field's own validator acts; the loaded deposit of 5.00 stays.
    QTest::newRow("left unchanged") << "payment"
                                    << "25" << false << QStringList{"25.00", "5.00", "5.00", "0.00"} << "<-";
}

void TestXTemplateDialog::mirroring()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, changed);
    QFETCH(QStringList, amounts);
    QFETCH(QString, arrow);

    // A deposit of 500 makes the "left unchanged" row show what loading put there: 5.00 in Deposit
    // and in the mirrored xferPaymentTo.
    XTemplate t = transfer();
    t.amount = 500;
    XTemplateDialog dialog(&t, shell.get());
    // The dialog is not shown, since typeInto drives the fields through signals alone.
    typeInto(dialog, field, typed, changed);

    const QStringList shown = {describe(dialog, "payment"), describe(dialog, "deposit"),
                               describe(dialog, "xferPaymentTo"), describe(dialog, "xferDepositTo")};
    QCOMPARE(shown, amounts);
    QCOMPARE(describe(dialog, "xferAccountArrow"), arrow);
    QCOMPARE(describe(dialog, "xferEnvelopeArrow"), arrow);
    // The edit is taken: leaving the field again does nothing more.
    QVERIFY(!part<QLineEdit>(dialog, field)->isModified());
}

// The second column is what the other side's payee shows after "Landlord" is typed into the first
// payee field.
void TestXTemplateDialog::secondPayee_data()
{
    QTest::addColumn<XTemplate>("in");
    QTest::addColumn<QString>("second");

    // A simple template leaves the other side's payee empty, so it follows the first.
    QTest::newRow("empty second payee") << simple(Act::Checking, Env::Food, 0) << "Landlord";
    // A filled second payee is kept when the first one changes.
    QTest::newRow("second payee kept") << transfer() << "p2";
}

void TestXTemplateDialog::secondPayee()
{
    QFETCH(XTemplate, in);
    QFETCH(QString, second);

    XTemplateDialog dialog(&in, shell.get());
    // typeInto marks the field changed; without that the payee handler would not act.
    typeInto(dialog, "pyto", "Landlord");
    QCOMPARE(describe(dialog, "xferPaytoTo"), second);
}

// The label follows the count (singular for 1) and the unit names follow the period (singular for
// 1). "units" lists all four combo entries in order.
void TestXTemplateDialog::frequencyWording_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("units");

    const QStringList one = {"Day", "Week", "Month", "Year"};
    const QStringList many = {"Days", "Weeks", "Months", "Years"};
    QTest::newRow("once a month") << "1"
                                  << "1"
                                  << "time, every" << one;
    QTest::newRow("twice a month") << "2"
                                   << "1"
                                   << "times, every" << one;
    QTest::newRow("once in three") << "1"
                                   << "3"
                                   << "time, every" << many;
    // The count "x" is read as 1, and a period of 0 also gives the singular units.
    QTest::newRow("no number becomes 1") << "x"
                                         << "0"
                                         << "time, every" << one;
}

void TestXTemplateDialog::frequencyWording()
{
    QFETCH(QString, count);
    QFETCH(QString, period);
    QFETCH(QString, label);
    QFETCH(QStringList, units);

    XTemplate t = accountMultiple();
    // Starting on SpanYear checks that renaming the entries keeps the selected index.
    t.span = SpanYear;
    XTemplateDialog dialog(&t, shell.get());
    typeInto(dialog, "editCount", count);
    typeInto(dialog, "editPeriod", period);

    QCOMPARE(describe(dialog, "labelFrequency"), label);
    auto* span = part<QComboBox>(dialog, "cbSpan");
    QStringList shown;
    for (int i = 0; i < span->count(); ++i)
        shown << span->itemText(i);
    QCOMPARE(shown, units);
    QCOMPARE(span->currentIndex(), int(SpanYear));
}

// planBox is true only for the two multiples, whose plan box and frequency fields are enabled.
void TestXTemplateDialog::typeFrames_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<bool>("planBox");

    QTest::newRow("simple") << 0 << "Simple" << QStringList{"frameSimple"} << false;
    QTest::newRow("transfer") << 1 << "Transfer" << QStringList{"frameXferDetails", "frameXfer"} << false;
    QTest::newRow("regular multiple") << 2 << "Multiple" << QStringList{"frameActMom"} << true;
    QTest::newRow("multiple envelope transfer") << 3 << "Multiple" << QStringList{"frameEnvMom"} << true;
}

void TestXTemplateDialog::typeFrames()
{
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(QStringList, frames);
    QFETCH(bool, planBox);

    // A ticked box, so the frequency fields follow the kind alone.
    XTemplate t = accountMultiple();
    XTemplateDialog dialog(&t, shell.get());
    // The combo is first set to some other multiple, so that the second call always changes the
    // index and fires the switch, even when the wanted kind is the loaded one.
    part<QComboBox>(dialog, "xType")->setCurrentIndex(index == 2 ? 3 : 2);
    part<QComboBox>(dialog, "xType")->setCurrentIndex(index);

    QCOMPARE(describe(dialog, "labelTitle"), title);
    for (const QString& frame : {"frameSimple", "frameXferDetails", "frameXfer", "frameActMom", "frameEnvMom",
                                 "frameCommon", "frame1"}) {
        // These two frames show for every kind.
        const bool always = frame == QLatin1String("frameCommon") || frame == QLatin1String("frame1");
        QCOMPARE(describe(dialog, frame + ":visible"), always || frames.contains(frame) ? "yes" : "no");
    }
    QCOMPARE(part(dialog, "cbAllocationPlan")->isEnabled(), planBox);
    // The tick loaded from accountMultiple survives every switch, also where the box is disabled.
    QCOMPARE(describe(dialog, "cbAllocationPlan"), QStringLiteral("ticked"));
    for (const QString& field : {"editCount", "editPeriod", "cbSpan"})
        QCOMPARE(part(dialog, field)->isEnabled(), planBox);
}

void TestXTemplateDialog::typeSwitchKeepsEntries()
{
    // A blank simple template: its plan box starts unticked, so switching to a multiple enables
    // the box while the frequency fields stay off until it is ticked.
    XTemplate t;
    t.type = Simple;
    XTemplateDialog dialog(&t, shell.get());
    auto* type = part<QComboBox>(dialog, "xType");
    type->setCurrentIndex(2);
    QVERIFY(part(dialog, "cbAllocationPlan")->isEnabled());
    QVERIFY(!part(dialog, "editCount")->isEnabled());
    part<QCheckBox>(dialog, "cbAllocationPlan")->setChecked(true);
    QVERIFY(part(dialog, "editCount")->isEnabled());
    QVERIFY(part(dialog, "cbSpan")->isEnabled());

    // A text is set in three different frames, and each must survive a round through every kind.
    part<QLineEdit>(dialog, "simpleAccount")->setText("Savings");
    part<QLineEdit>(dialog, "xferMemoTo")->setText("kept");
    part<QLineEdit>(dialog, "actMultAccount")->setText("Checking");
    // The sequence visits all four kinds and ends on Simple, which sets up the disabled checks
    // below.
    for (int index : {1, 0, 3, 2, 0}) {
        type->setCurrentIndex(index);
        QCOMPARE(describe(dialog, "simpleAccount"), QStringLiteral("Savings"));
        QCOMPARE(describe(dialog, "xferMemoTo"), QStringLiteral("kept"));
        QCOMPARE(describe(dialog, "actMultAccount"), QStringLiteral("Checking"));
    }
    // Simple disables the box and its fields but leaves the tick.
    QCOMPARE(describe(dialog, "cbAllocationPlan"), QStringLiteral("ticked"));
    QVERIFY(!part(dialog, "cbAllocationPlan")->isEnabled());
    QVERIFY(!part(dialog, "editPeriod")->isEnabled());
}

// viewType 3 updates only the account total and 4 only the envelope total; these are the ActMult
// and EnvMult values newLine also uses. A negative total shows red, zero and positive show black,
// and type 2 leaves both totals at their loaded value.
void TestXTemplateDialog::splitTotals_data()
{
    QTest::addColumn<int>("viewType");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("act");
    QTest::addColumn<QString>("env");

    const QString before = QStringLiteral("<font color='black'>0.00</font>");
    // -123456 raw shows as -1,234.56 with its group separator.
    QTest::newRow("negative") << 3 << qint64(-123456) << "<font color='red'>-1,234.56</font>" << before;
    QTest::newRow("zero") << 4 << qint64(0) << before << "<font color='black'>0.00</font>";
    QTest::newRow("positive") << 4 << qint64(1250) << before << "<font color='black'>12.50</font>";
    QTest::newRow("other view type") << 2 << qint64(-100) << before << before;
}

void TestXTemplateDialog::splitTotals()
{
    QFETCH(int, viewType);
    QFETCH(qint64, amount);
    QFETCH(QString, act);
    QFETCH(QString, env);

    XTemplate t = simple(Act::Checking, Env::Food, 0);
    XTemplateDialog dialog(&t, shell.get());
    // updateMultTotal is called directly, bypassing the lines, so only the label formatting is
    // under test.
    dialog.updateMultTotal(XTemplateType(viewType), OvMoney::fromRaw(amount));
    QCOMPARE(describe(dialog, "actMultTotal"), act);
    QCOMPARE(describe(dialog, "envMultTotal"), env);
}

// With the setting off the account multiple offers one add button; with it on, that button is
// replaced by two, one for envelope lines and one for account transfer lines.
void TestXTemplateDialog::addButtons_data()
{
    QTest::addColumn<bool>("actXfer");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("envelope lines only") << false << QStringList{"btnAddActMultItem"};
    QTest::newRow("with account transfers")
        << true << QStringList{"btnAddActMultEnvItem", "btnAddActMultActItem"};
}

void TestXTemplateDialog::addButtons()
{
    QFETCH(bool, actXfer);
    QFETCH(QStringList, shown);

    // The setting is written before the dialog is built, so the dialog sees it when it lays out
    // its buttons.
    document().settings.setValue(SettingsScope::Application, enableActXfer, actXfer);
    XTemplate t = accountMultiple();
    XTemplateDialog dialog(&t, shell.get());
    for (const QString& button : {"btnAddActMultItem", "btnAddActMultEnvItem", "btnAddActMultActItem"})
        QCOMPARE(describe(dialog, button + ":visible"), shown.contains(button) ? "yes" : "no");
}

// pending marks the last edited amount field as still modified, as if it had not yet been left;
// "lines" are the amounts already in the split; "added" describes the line the button adds.
void TestXTemplateDialog::newLine_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("actXfer");
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<QList<qint64>>("lines");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("added"); // type:account:envelope:amount
    QTest::addColumn<QString>("total");

    // The new line takes what the payment leaves after the existing lines: -10000 less -3000 is
    // -7000, so the split totals -100.00. Added lines have type 5, no account (-1) and envelope 0.
    QTest::newRow("payment less the lines") << 3 << false << Edits{{"payment", "100.00"}, {"deposit", "0.00"}}
                                            << false << QList<qint64>{-3000} << "btnAddActMultItem"
                                            << "5:-1:0:-7000"
                                            << "<font color='red'>-100.00</font>";
    // With no lines the whole 50.00 deposit becomes the new line's 5000.
    QTest::newRow("deposit, no lines") << 3 << false << Edits{{"payment", "0.00"}, {"deposit", "50.00"}}
                                       << false << QList<qint64>() << "btnAddActMultItem"
                                       << "5:-1:0:5000"
                                       << "<font color='black'>50.00</font>";
    // Payment is edited last and left modified, so its "100" is read as -10000 anyway: less the
    // existing 2000, the new line gets -12000. The other side's deposit still shows the
    // unformatted "100", since editing never finished.
    QTest::newRow("payment still being typed") << 3 << false << Edits{{"deposit", "0.00"}, {"payment", "100"}}
                                               << true << QList<qint64>{2000} << "btnAddActMultItem"
                                               << "5:-1:0:-12000"
                                               << "<font color='red'>-100.00</font>";
    // The envelope button of the pair adds the same kind of line as the single add button.
    QTest::newRow("envelope item") << 3 << true << Edits{{"payment", "10"}, {"deposit", "0.00"}} << false
                                   << QList<qint64>() << "btnAddActMultEnvItem"
                                   << "5:-1:0:-1000"
                                   << "<font color='red'>-10.00</font>";
    // The account transfer button adds type 6 with account 2 (Visa) and no envelope; -1000 less
    // the existing -400 gives -600.
    QTest::newRow("account transfer item") << 3 << true << Edits{{"payment", "10"}, {"deposit", "0.00"}}
                                           << false << QList<qint64>{-400} << "btnAddActMultActItem"
                                           << "6:2:-1:-600"
                                           << "<font color='red'>-10.00</font>";
    // For an envelope multiple the new line has type 7: -2000 less the existing 500 is -2500.
    QTest::newRow("envelope multiple") << 4 << false << Edits{{"payment", "20"}, {"deposit", "0.00"}} << false
                                       << QList<qint64>{500} << "btnAddEnvMultItem"
                                       << "7:-1:0:-2500"
                                       << "<font color='red'>-20.00</font>";
}

void TestXTemplateDialog::newLine()
{
    QFETCH(int, type);
    QFETCH(bool, actXfer);
    QFETCH(Edits, edits);
    QFETCH(bool, pending);
    QFETCH(QList<qint64>, lines);
    QFETCH(QString, button);
    QFETCH(QString, added);
    QFETCH(QString, total);

    document().settings.setValue(SettingsScope::Application, enableActXfer, actXfer);
    XTemplate t;
    t.type = type;
    // The lines go into the list that matches the kind, and t.amount is kept equal to their sum,
    // as a loaded multiple must be.
    for (qint64 amount : lines) {
        (type == ActMult ? t.actKidList : t.envKidList)
            .append(lineOf(type == ActMult ? ActMultKid : EnvMultKidXfer, Env::Fun, amount));
        t.amount += amount;
    }
    XTemplateDialog dialog(&t, shell.get());
    applyEdits(dialog, edits);
    // An amount typed but not yet left counts as well.
    part<QLineEdit>(dialog, edits.last().first)->setModified(pending);
    part<QToolButton>(dialog, button)->click();

    // actLines and envLines are the dialog's working copies of the lines; the new line is the last
    // in the list.
    const QList<XTemplate>& now = type == ActMult ? dialog.actLines : dialog.envLines;
    QCOMPARE(now.size(), lines.size() + 1);
    const XTemplate& made = now.last();
    QCOMPARE(
        QStringLiteral("%1:%2:%3:%4").arg(made.type).arg(made.account).arg(made.envelope).arg(made.amount),
        added);
    QCOMPARE(describe(dialog, type == ActMult ? "actMultTotal" : "envMultTotal"), total);
    if (pending)
        QCOMPARE(describe(dialog, "xferDepositTo"), QStringLiteral("100"));
}

// Each row records a past transaction, picks its payee, and checks the kind and fields the dialog
// fills in from it.
void TestXTemplateDialog::pickedPayee_data()
{
    QTest::addColumn<XTemplate>("record");
    QTest::addColumn<int>("index");
    QTest::addColumn<Shown>("shown");

    XTemplate t = simple(Act::Checking, Env::Food, -4500);
    t.pyto = QStringLiteral("Grocer");
    QTest::newRow("simple")
        << t << 0 << Shown{{"pyto", "Grocer"},         {"payment", "45.00"}, {"simpleAccount", "Checking"},
                           {"simpleEnvelope", "Food"}, {"code", "101"},      {"memo", "weekly"}};
    t = accountMultiple();
    t.pyto = QStringLiteral("Landlord");
    // Two lines, -60000 and -1000, total -61000, shown as the red -610.00 and as a 610.00 payment.
    t.actKidList = {lineOf(ActMultKid, Env::Rent, -60000), lineOf(ActMultKid, Env::Fun, -1000)};
    t.amount = -61000;
    QTest::newRow("account multiple") << t << 2
                                      << Shown{{"pyto", "Landlord"},
                                               {"actMultAccount", "Checking"},
                                               {"actMultTotal", "<font color='red'>-610.00</font>"},
                                               {"payment", "610.00"}};
}

void TestXTemplateDialog::pickedPayee()
{
    QFETCH(XTemplate, record);
    QFETCH(int, index);
    QFETCH(Shown, shown);

    // Dated on the fixed today from init, then stored as a real item, so the payee completer can
    // offer it.
    record.date = ovToday();
    document().manager.createItem(record);
    // A planned multiple, so that the pick visibly resets plan and frequency.
    XTemplate t = envelopeMultiple();
    t.name = QStringLiteral("Typed name");
    t.inPlan = true;
    t.count = 3;
    t.span = SpanDay;
    XTemplateDialog dialog(&t, shell.get());
    auto* completer = qobject_cast<XCompleter*>(part<QLineEdit>(dialog, "pyto")->completer());
    QVERIFY(completer);
    // The activated signal is emitted directly, as picking the payee from the completer's list
    // does.
    completer->activated(record.pyto);

    QCOMPARE(part<QComboBox>(dialog, "xType")->currentIndex(), index);
    QCOMPARE(describe(dialog, "name"), QStringLiteral("Typed name"));
    QCOMPARE(describe(dialog, "cbAllocationPlan"), QStringLiteral("unticked"));
    QCOMPARE(describe(dialog, "editCount"), QStringLiteral("1"));
    QCOMPARE(describe(dialog, "cbSpan"), QStringLiteral("Month"));
    for (const auto& [key, value] : shown)
        QCOMPARE(describe(dialog, key), value);
    // The account lines copied from the record: none for the simple record, two for the account
    // multiple.
    QCOMPARE(dialog.actLines.size(), record.actKidList.size());
}

// Each row loads a template, applies edits that OK must refuse, and gives the warning's title and
// text and whether the dialog owns the box.
void TestXTemplateDialog::refusals_data()
{
    QTest::addColumn<XTemplate>("in");
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("onDialog");

    const QString templateError = QStringLiteral("Template Error");
    const QString badAccount = QStringLiteral("Bad Account specified.");
    const QString badEnvelope = QStringLiteral("Bad Envelope specified.");
    const XTemplate s = simple(Act::Checking, Env::Food, -100);

    // The empty name is refused; "Rent" clashes with the template that refusals stores first.
    QTest::newRow("no name") << s << Edits{{"name", ""}} << templateError << "The Template must have a name."
                             << true;
    QTest::newRow("another template's name")
        << s << Edits{{"name", "Rent"}} << templateError << "The Template must have a unique name." << true;
    // Unknown names, the group Cards, the root "Accounts" and a name differing only in case all
    // give the same account message.
    QTest::newRow("unknown account") << s << Edits{{"simpleAccount", "Nowhere"}} << templateError
                                     << badAccount << true;
    QTest::newRow("group") << s << Edits{{"simpleAccount", "Cards"}} << templateError << badAccount << true;
    QTest::newRow("root group") << s << Edits{{"simpleAccount", "Accounts"}} << templateError << badAccount
                                << true;
    QTest::newRow("account name in another case")
        << s << Edits{{"simpleAccount", "checking"}} << templateError << badAccount << true;
    QTest::newRow("unknown envelope")
        << s << Edits{{"simpleEnvelope", "Nowhere"}} << templateError << badEnvelope << true;
    QTest::newRow("transfer to an unknown account")
        << transfer() << Edits{{"xferAccountTo", "Nowhere"}} << templateError << badAccount << true;
    QTest::newRow("transfer from a group")
        << transfer() << Edits{{"xferAccountFrom", "Cards"}} << templateError << badAccount << true;
    // An empty name is refused for the envelope the transfer names.
    QTest::newRow("transfer to an unknown envelope")
        << transfer() << Edits{{"xferEnvelopeTo", ""}} << templateError << badEnvelope << true;
    QTest::newRow("multiple of a group")
        << accountMultiple() << Edits{{"actMultAccount", "Cards"}} << templateError << badAccount << true;
    QTest::newRow("multiple of an unknown envelope")
        << envelopeMultiple() << Edits{{"envMultEnvelope", "Nope"}} << templateError << badEnvelope << true;
    // The message names the text that failed; a valid Deposit does not save an invalid Payment.
    QTest::newRow("payment that is no amount") << s << Edits{{"payment", "abc"}, {"deposit", "7"}}
                                               << templateError << notAnAmountMessage("abc") << true;
    // The message for "12,50" comes from the comma that follows the whole number.
    QTest::newRow("deposit with a decimal comma")
        << s << Edits{{"deposit", "12,50"}} << templateError << misplacedCommaMessage("12,50") << true;
    // Lines the budget can each hold, whose total it cannot.
    for (XTemplate t : {accountMultiple(), envelopeMultiple()}) {
        // lines() gives the list of the template's own kind, so the same loop covers both
        // multiples; every line keeps its sign while growing, and the amount becomes their sum.
        QList<XTemplate>& lines = t.lines();
        for (XTemplate& l : lines)
            l.amount = l.amount < 0 ? -600000000000000 : 600000000000000;
        t.amount = t.type == ActMult ? -1200000000000000 : 1200000000000000;
        QTest::newRow(t.type == ActMult ? "account multiple adding up past the bound"
                                        : "envelope multiple adding up past the bound")
            << t << Edits{} << templateError << amountBeyondBoundMessage() << true;
    }

    // The model's own check, under its own title, also over the dialog that asked.
    const QString transactionError = QStringLiteral("Transaction Error");
    // The transfer with neither pair is refused by the model, under "Transaction Error" instead of
    // "Template Error".
    QTest::newRow("transfer without pairs")
        << transfer() << Edits{{"cbAccountXfer", "unticked"}, {"cbEnvelopeXfer", "unticked"}}
        << transactionError << "No Envelope or Account specified." << true;
    // Naming the from account again as the to account.
    QTest::newRow("transfer to itself") << transfer() << Edits{{"xferAccountTo", "Checking"}}
                                        << transactionError << "Accounts must be different." << true;
    // Moving the multiple's envelope to Food puts it in the same envelope as one of its lines.
    QTest::newRow("line in the multiple's own envelope")
        << envelopeMultiple() << Edits{{"envMultEnvelope", "Food"}} << transactionError
        << "Items include transfer to same Envelope as transaction." << true;
}

void TestXTemplateDialog::refusals()
{
    QFETCH(XTemplate, in);
    QFETCH(Edits, edits);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, onDialog);

    // A stored template called "Rent" exists in every row, so the duplicate-name row has something
    // to clash with; the flag is cleared after adding it.
    XTemplate stored = simple(Act::Savings, Env::Rent, -100);
    stored.name = QStringLiteral("Rent");
    document().templates.add(stored);
    document().setModified(false);
    // Captured before the dialog sees "edited", to prove a refusal leaves the template untouched.
    const QString before = describeTemplate(in);

    XTemplate edited = in;
    XTemplateDialog dialog(&edited, shell.get());
    dialog.show();
    applyEdits(dialog, edits);
    const Box box = pressOk(dialog);

    QVERIFY(box.shown);
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    // The comparison uses a QWidget pointer on both sides, so the dialog and the shell compare as
    // widgets.
    QCOMPARE(box.parent, onDialog ? static_cast<QWidget*>(&dialog) : static_cast<QWidget*>(shell.get()));
    // A refused OK leaves the dialog open with its result still Rejected, so the user can correct
    // the form.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // Only line edits are compared, since what describe shows for a check box or combo box is not
    // the text applyEdits gave it.
    for (const auto& [name, value] : edits) {
        if (qobject_cast<QLineEdit*>(part(dialog, name)))
            QCOMPARE(describe(dialog, name), value);
    }
    QCOMPARE(describeTemplate(edited), before);
    QCOMPARE(document().templates.names(false), QStringList{"Rent"});
    QVERIFY(!document().modified);
}

// The pane's Add in a budget that has no account yet: the account field stays empty, and OK
// must refuse it rather than fail on the lookup.
void TestXTemplateDialog::budgetWithoutAccounts()
{
    // A new shell without init's accounts and envelopes; assigning it destroys the one init built.
    shell = std::make_unique<testsupport::TestShell>();
    XTemplate t;
    t.type = Simple;
    XTemplateDialog dialog(&t, shell.get());
    dialog.show();
    // With no account at all, the account field has nothing to fall back to and stays empty.
    QCOMPARE(describe(dialog, "simpleAccount"), QString());
    part<QLineEdit>(dialog, "name")->setText("Rent");
    const Box box = pressOk(dialog);

    QVERIFY(box.shown);
    QCOMPARE(box.title, QStringLiteral("Template Error"));
    QCOMPARE(box.text, QStringLiteral("Bad Account specified."));
    QVERIFY(dialog.isVisible());
    QCOMPARE(describe(dialog, "name"), QStringLiteral("Rent"));
    // The name typed into the form reaches the template only once OK is accepted.
    QVERIFY(t.name.isEmpty());
}

// Each row types a name over "original" while a template called "Rent" is stored; every row must
// be accepted.
void TestXTemplateDialog::names_data()
{
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("typed");

    // A template keeping its own name is not a clash with the stored one of the same name.
    QTest::newRow("unchanged name the store holds") << "Rent"
                                                    << "Rent";
    // The name check tells "rent" from "Rent", so the case alone makes it unique.
    QTest::newRow("differs only in case") << "Gas"
                                          << "rent";
    // Blanks are accepted and stored as typed, unlike the empty name refused in refusals.
    QTest::newRow("blanks only") << "Gas"
                                 << "   ";
    QTest::newRow("new name") << "Gas"
                              << "Fuel";
}

void TestXTemplateDialog::names()
{
    QFETCH(QString, original);
    QFETCH(QString, typed);

    XTemplate stored = simple(Act::Savings, Env::Rent, -100);
    stored.name = QStringLiteral("Rent");
    document().templates.add(stored);
    document().setModified(false);

    XTemplate edited = simple(Act::Checking, Env::Food, -100);
    edited.name = original;
    XTemplateDialog dialog(&edited, shell.get());
    dialog.show();
    applyEdits(dialog, {{"name", typed}});
    const Box box = pressOk(dialog);

    QVERIFY2(!box.shown, qPrintable(box.text));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(edited.name, typed);
    // Only a changed name marks the document.
    QCOMPARE(document().modified, typed != original);
    // Storing is the caller's business.
    QCOMPARE(document().templates.names(false), QStringList{"Rent"});
    // The stored template keeps its Savings account, showing it was not overwritten.
    QCOMPARE(document().templates.get("Rent").account, qint32(Act::Savings));
}

void TestXTemplateDialog::cancelKeepsTemplate()
{
    XTemplate edited = accountMultiple();
    const QString before = describeTemplate(edited);
    XTemplateDialog dialog(&edited, shell.get());
    dialog.show();
    // Renaming, switching to simple, typing an amount and adding a line touch every part of the
    // template that Cancel must leave alone.
    applyEdits(dialog, {{"name", "Other"}, {"xType", "0"}, {"payment", "1"}});
    // The add button is clicked while its frame is hidden, which click() still allows.
    part<QToolButton>(dialog, "btnAddActMultItem")->click();
    part<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();

    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(describeTemplate(edited), before);
    QVERIFY(!document().modified);
}

// Each row stores a template, changes a field away and back in the dialog, and expects the stored
// bytes unchanged; oneByOne splits the two changes into two dialog sessions.
void TestXTemplateDialog::changedBackKeepsBytes_data()
{
    QTest::addColumn<XTemplate>("in");
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<bool>("oneByOne"); // each edit in an editor of its own, stored by OK

    // The monthly split has count 1, every 1 month, the values newTemplate shows for a blank
    // template.
    XTemplate monthly = accountMultiple();
    monthly.count = 1;
    monthly.period = 1;
    monthly.span = SpanMonth;
    const QList<QPair<QString, XTemplate>> templates{{"monthly split", monthly},
                                                     {"weekly split", accountMultiple()},
                                                     {"envelope multiple", envelopeMultiple()},
                                                     {"simple", simple(Act::Checking, Env::Food, -1234)},
                                                     {"transfer", transfer()}};
    // Each change sets a field to another value, then back to the template's own.
    const QStringList changes{"span", "count", "payee", "memo"};
    // Five templates, four changes each, and both ways of applying them give forty rows, plus the
    // two below.
    for (const auto& [what, t] : templates) {
        for (const QString& change : changes) {
            Edits edits;
            if (change == QLatin1String("span"))
                edits = {{"cbSpan", t.span == SpanWeek ? "2" : "1"}, {"cbSpan", QString::number(t.span)}};
            else if (change == QLatin1String("count"))
                edits = {{"editCount", t.count == 2 ? "3" : "2"}, {"editCount", QString::number(t.count)}};
            else if (change == QLatin1String("payee"))
                edits = {{"pyto", "Other"}, {"pyto", t.pyto}};
            else
                edits = {{"memo", "note"}, {"memo", t.memo}};
            for (const bool oneByOne : {false, true})
                QTest::addRow("%s, %s and back%s", qPrintable(what), qPrintable(change),
                              oneByOne ? ", one by one" : "")
                    << t << edits << oneByOne;
        }
    }
    // The kind goes to Simple and back to account multiple in one session, starting from the
    // monthly split.
    QTest::newRow("kind and back") << monthly << Edits{{"xType", "0"}, {"xType", "2"}} << false;
    // The first OK stores the plan unticked; the second must tick it back to exactly what was
    // stored.
    QTest::newRow("plan off and on, one by one")
        << monthly << Edits{{"cbAllocationPlan", "unticked"}, {"cbAllocationPlan", "ticked"}} << true;
}

// A field changed and changed back leaves the stored template byte for byte as it was, also
// when each change was stored by an OK of its own, and saved and read again.
void TestXTemplateDialog::changedBackKeepsBytes()
{
    QFETCH(XTemplate, in);
    QFETCH(Edits, edits);
    QFETCH(bool, oneByOne);
    XTemplateList& store = document().templates;
    // add returns the name the template was stored under, which every later get and replace uses.
    const QString name = store.add(in);
    document().setModified(false);
    // Streaming the stored template with QDataStream compares every field it writes, including
    // those describeTemplate leaves out, such as the date.
    auto bytesOf = [&store, &name]() {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << store.get(name);
        return bytes;
    };
    const QByteArray before = bytesOf();

    // One session holds both edits, or, one by one, each edit gets a session that ends in an OK of
    // its own.
    const QList<Edits> sessions =
        oneByOne ? QList<Edits>{{edits.first()}, {edits.last()}} : QList<Edits>{edits};
    for (const Edits& session : sessions) {
        XTemplate edited = store.get(name);
        XTemplateDialog dialog(&edited, shell.get());
        dialog.show();
        for (const auto& edit : session) {
            applyEdits(dialog, {edit});
            // Line edits are also marked modified and finished, so their handlers run as they
            // would for typing; check boxes and combo boxes react to the value set by applyEdits
            // alone.
            if (auto* field = qobject_cast<QLineEdit*>(part(dialog, edit.first))) {
                field->setModified(true);
                emit field->editingFinished();
            }
        }
        const Box box = pressOk(dialog);
        QVERIFY2(!box.shown, qPrintable(box.text));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The template goes back to the store only when the dialog reports a change, which is what
        // the caller is expected to do.
        if (dialog.changedTemplate())
            store.replace(name, edited);
    }
    QCOMPARE(bytesOf(), before);
    // One by one, the first OK really changes the template, so the flag is only checked when both
    // edits share a session.
    if (!oneByOne)
        QVERIFY(!document().modified);

    // The temporary directory and its file are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("templates.vmq"));
    // Saving and loading again must give back the same bytes for the template.
    document().save(path);
    document().load(path);
    QCOMPARE(bytesOf(), before);
}

void TestXTemplateDialog::help()
{
    XTemplate t = simple(Act::Checking, Env::Food, 0);
    XTemplateDialog dialog(&t, shell.get());
    // Help should ask the shell for the "Edit_Template" topic, which the test shell records in
    // helpTopics.
    part<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Help)->click();
    QCOMPARE(shell->helpTopics, QStringList{"Edit_Template"});
}

// The file's own moc output is included below because the test class with Q_OBJECT is declared in
// this source file.
QTEST_MAIN(TestXTemplateDialog)
#include "tst_xtemplatedialog.moc"
