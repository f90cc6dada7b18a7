// The transaction editor opened from a ready template, without a ledger: each kind entered
// with formulas and stored, the mirrored second side and its arrows, the date rule of a
// transfer, the next check number, split lines and their totals, the save question, the
// refusal of groups and unknown names, and dates read back in the user's locale.
#include "ledger/xitemdialog.h"

#include "foundation/ovdatefield.h"
#include "foundation/ovformula.h"
#include "ledger/xtemplatemultview.h"

#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "tests/ledger/ledgerbudget.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/whenmodal.h"

namespace {

// Types into the field as the user would (which marks it modified) and leaves it.
void type(QLineEdit* field, const QString& text)
{
    // Selecting everything first makes the typed text replace the field's content instead of being
    // inserted into it.
    field->selectAll();
    QTest::keyClicks(field, text);
    // keyClicks alone never leaves the field, so the signal is sent by hand; the dialog's
    // handlers, such as formula evaluation and mirroring, then run as they would after Tab.
    emit field->editingFinished();
}

// What the intercepted message box showed, filled in by the callback of answerBox.
struct Box
{
    QString title;
    QString text;
    // True when Return did not close the box, meaning Enter did not answer the question.
    bool stayedOpenOnEnter = false;
};

// Answers the next message box with the button and records what it said.
void answerBox(Box* box, QMessageBox::StandardButton button, bool pressEnterFirst = false)
{
    // whenModal runs the callback on the next QMessageBox shown, so answerBox has to be called
    // before the code that opens the box.
    testsupport::whenModal<QMessageBox>([box, button, pressEnterFirst](QMessageBox* modal) {
        box->title = modal->windowTitle();
        box->text = modal->text();
        if (pressEnterFirst) {
            // Return is pressed before the chosen button so that a box closed by Enter shows up in
            // stayedOpenOnEnter.
            QTest::keyClick(modal, Qt::Key_Return);
            box->stayedOpenOnEnter = modal->isVisible();
        }
        modal->button(button)->click();
    });
}

// Reads the stored record with that xid back as a template, so the tests can compare its fields.
XTemplate stored(LedgerBudget& b, qint32 xid)
{
    return XTemplate(*b.item(xid));
}

} // namespace

class TestXItemDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void withoutLedger();
    void escapeStoresNothing();
    void enterSavesAndCloses();
    void simpleAmounts_data();
    void simpleAmounts();
    void storesTransfer_data();
    void storesTransfer();
    void storesMultiples_data();
    void storesMultiples();
    void mirror_data();
    void mirror();
    void untouchedAmountStays();
    void payeeCopy();
    void dateRule_data();
    void dateRule();
    void loadPreparesTransfer();
    void switchKeepsFrames();
    void nextCheck();
    void addItemSplitsWanted();
    void addItemRefusesWhatCannotBeHeld_data();
    void addItemRefusesWhatCannotBeHeld();
    void totalLabel_data();
    void totalLabel();
    void addButtonsBySetting_data();
    void addButtonsBySetting();
    void saveQuestion_data();
    void saveQuestion();
    void refusals_data();
    void refusals();
    void revert();
    void help();
    void dateRoundTrip_data();
    void dateRoundTrip();
    void closeButtonRejects();
    void tabOrder();
};

void TestXItemDialog::initTestCase()
{
    Q_INIT_RESOURCE(velmora);
}

void TestXItemDialog::init()
{
    // Each slot starts in en_US so that amounts and dates are read and written in that form;
    // dateRoundTrip changes the locale per row.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestXItemDialog::withoutLedger()
{
    LedgerBudget b;
    // Opened from a template alone, the dialog has no ledger to step through or clone from, so
    // these buttons are disabled.
    XItemDialog d(simpleTemplate(b));
    QVERIFY(!d.buttonPrev->isEnabled());
    QVERIFY(!d.buttonNext->isEnabled());
    QVERIFY(!d.buttonClone->isEnabled());
    QVERIFY(!d.buttonNew->isEnabled());
    QPushButton* ok = d.buttonBox->button(QDialogButtonBox::Ok);
    QPushButton* close = d.buttonBox->button(QDialogButtonBox::Close);
    // Ok stays hidden, and Close, relabelled as Save & Close, is the default button.
    QVERIFY(!ok->isVisibleTo(&d));
    QVERIFY(!ok->isDefault());
    QVERIFY(close->isDefault());
    // The doubled && shows one literal ampersand, and &C marks the mnemonic.
    QCOMPARE(close->text(), QStringLiteral("Save && &Close"));
    QCOMPARE(d.buttonBox->button(QDialogButtonBox::Reset)->text(), QStringLiteral("&Revert"));
    QCOMPARE(d.buttonBox->button(QDialogButtonBox::Reset)->focusPolicy(), Qt::NoFocus);
    // The tool buttons take no focus, so Tab skips them; tabOrder relies on this.
    for (QToolButton* tool : {d.buttonNew, d.buttonDelete, d.buttonClone, d.buttonTemplateMenu, d.buttonPrev,
                              d.buttonNext, d.buttonNextCheck, d.buttonCalendar, d.buttonCalendarXfer})
        QCOMPARE(tool->focusPolicy(), Qt::NoFocus);
    QCOMPARE(d.labelTitle->text(), QStringLiteral("New Simple"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Edit Transaction"));

    // Untouched, the template still becomes a transaction.
    const qint32 before = b.doc.manager.slotCount();
    // onClose stores even an unchanged template, which gives it an xid and at least one new slot.
    d.onClose();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(d.xid != -1);
    QVERIFY(b.doc.manager.slotCount() > before);
    const XTemplate t = stored(b, d.xid);
    // The values of simpleTemplate arrive unchanged in the stored record.
    QCOMPARE(t.amount, qint64(-1000));
    QCOMPARE(t.pyto, QStringLiteral("Grocer"));
    QCOMPARE(t.account, b.checking);
    QCOMPARE(t.envelope, b.food);
}

void TestXItemDialog::escapeStoresNothing()
{
    LedgerBudget b;
    XItemDialog d(simpleTemplate(b));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    type(d.memo, QStringLiteral("changed"));
    const qint32 before = b.doc.manager.slotCount();
    // The typed change is offered for storing first; No drops it.
    QString asked;
    testsupport::whenModal<QMessageBox>([&asked](QMessageBox* box) {
        asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    // Escape on a changed dialog asks before it rejects; the callback above answers No.
    QTest::keyClick(&d, Qt::Key_Escape);
    QCOMPARE(asked, QStringLiteral("Transaction has changed. Would you like to save it?"));
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QVERIFY(!d.isVisible());
    QCOMPARE(b.doc.manager.slotCount(), before);
}

void TestXItemDialog::enterSavesAndCloses()
{
    LedgerBudget b;
    XItemDialog d(simpleTemplate(b));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.memo->setFocus();
    type(d.memo, QStringLiteral("by Enter"));
    // Return in a line edit reaches the default button, Save & Close, which stores the memo and
    // accepts.
    QTest::keyClick(d.memo, Qt::Key_Return);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(stored(b, d.xid).memo, QStringLiteral("by Enter"));
}

void TestXItemDialog::simpleAmounts_data()
{
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("deposit");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("refusal");
    // Amounts are stored in hundredths, so 25.00 becomes 2500.
    QTest::newRow("deposit") << "0.00"
                             << "25.00" << qint64(2500) << QString();
    // The stored amount is the deposit minus the payment: 3.00 - 10 = -7.00, or -700.
    QTest::newRow("both filled: the deposit less the payment") << "10"
                                                               << "3.00" << qint64(-700) << QString();
    // Payment -5 counts as money in: 0 - (-5) = 5.00, or 500.
    QTest::newRow("negative payment is money in") << "-5"
                                                  << "0.00" << qint64(500) << QString();
    // 7.00 - (-5) = 12.00, or 1200.
    QTest::newRow("negative payment and a deposit") << "-5"
                                                    << "7.00" << qint64(1200) << QString();
    QTest::newRow("negative deposit is money out") << "0.00"
                                                   << "-5" << qint64(-500) << QString();
    // 12.50*3 = 37.50 in Payment, stored as -3750.
    QTest::newRow("formula") << "12.50*3"
                             << "0.00" << qint64(-3750) << QString();
    // A leading = marks a formula, and the dollar sign and the thousands comma are read: 1,234.50
    // becomes -123450.
    QTest::newRow("formula text") << "=$1,234.50"
                                  << "0.00" << qint64(-123450) << QString();
    // Inside a function call the comma separates arguments: max(10,20) = 20, stored as -2000.
    QTest::newRow("comma between arguments") << "=max(10,20)"
                                             << "0.00" << qint64(-2000) << QString();
    // Text that is no formula is refused with notAnAmountMessage; the amount column is unused on
    // refusal rows.
    QTest::newRow("no formula") << "abc"
                                << "4.00" << qint64(0) << notAnAmountMessage("abc");
    // 0/0 gives no number and is refused on the Deposit side.
    QTest::newRow("deposit not a number") << "0.00"
                                          << "=0/0" << qint64(0) << notAnAmountMessage("=0/0");
    // Combined, -1 - 9,999,999,999,999.99 = -10,000,000,000,000.99, and that total is refused with
    // amountBeyondBoundMessage.
    QTest::newRow("both past the bound together") << "9,999,999,999,999.99"
                                                  << "-1" << qint64(0) << amountBeyondBoundMessage();
}

// Stores what Payment and Deposit show, or refuses them with the reason and stores nothing.
void TestXItemDialog::simpleAmounts()
{
    QFETCH(QString, payment);
    QFETCH(QString, deposit);
    QFETCH(qint64, amount);
    QFETCH(QString, refusal);
    LedgerBudget b;
    const qint32 slotsBefore = b.doc.manager.slotCount();
    XItemDialog d(simpleTemplate(b));
    // setText sends no editingFinished, so both texts are evaluated only inside onClose.
    d.payment->setText(payment);
    d.deposit->setText(deposit);
    // Records each message box shown while it lives as "title: text".
    const testsupport::MessageBoxLog boxes;
    d.onClose();
    if (!refusal.isEmpty()) {
        QCOMPARE(boxes.boxes(), QStringList{"Transaction Error: " + refusal});
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(b.doc.manager.slotCount(), slotsBefore);
        // A refusal leaves both fields as typed so that the user can correct them.
        QCOMPARE(d.payment->text(), payment);
        QCOMPARE(d.deposit->text(), deposit);
        return;
    }
    QCOMPARE(boxes.boxes(), QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(stored(b, d.xid).amount, amount);
    QCOMPARE(stored(b, d.xid).type, qint32(Simple));
}

void TestXItemDialog::storesTransfer_data()
{
    QTest::addColumn<bool>("accounts");
    QTest::addColumn<bool>("envelopes");
    QTest::newRow("accounts only") << true << false;
    QTest::newRow("envelopes only") << false << true;
    QTest::newRow("both") << true << true;
}

void TestXItemDialog::storesTransfer()
{
    QFETCH(bool, accounts);
    QFETCH(bool, envelopes);
    LedgerBudget b;
    XItemDialog d(simpleTemplate(b));
    // Index 1 of the kind combo is a transfer; its frame replaces the simple one.
    d.xType->setCurrentIndex(1);
    QVERIFY(d.frameXfer->isVisibleTo(&d));
    QVERIFY(!d.frameSimple->isVisibleTo(&d));
    QCOMPARE(d.labelTitle->text(), QStringLiteral("New Transfer"));
    d.cbAccountXfer->setChecked(accounts);
    d.cbEnvelopeXfer->setChecked(envelopes);
    // The To account field is enabled only while the accounts box is ticked.
    QCOMPARE(d.xferAccountTo->isEnabled(), accounts);
    d.xferAccountFrom->setText(QStringLiteral("Checking"));
    d.xferAccountTo->setText(QStringLiteral("Savings"));
    d.xferEnvelopeFrom->setText(QStringLiteral("Food"));
    d.xferEnvelopeTo->setText(QStringLiteral("Rent"));
    type(d.payment, QStringLiteral("12.50*3"));
    // The formula is evaluated when the field is left, and the result is shown as 37.50.
    QCOMPARE(d.payment->text(), QStringLiteral("37.50"));
    type(d.xferPaytoTo, QStringLiteral("Me"));
    d.onClose();
    QCOMPARE(d.result(), int(QDialog::Accepted));

    const XTemplate t = stored(b, d.xid);
    QCOMPARE(t.type, qint32(Xfer));
    QCOMPARE(t.amount, qint64(-3750));
    // A side whose box is unticked is stored with -1 for both of its ids.
    QCOMPARE(t.account, accounts ? b.checking : -1);
    QCOMPARE(t.account2, accounts ? b.savings : -1);
    QCOMPARE(t.envelope, envelopes ? b.food : -1);
    QCOMPARE(t.envelope2, envelopes ? b.rent : -1);
    // The second side keeps its default code "xfer" and takes the payee typed on it.
    QCOMPARE(t.code2, QStringLiteral("xfer"));
    QCOMPARE(t.pyto2, QStringLiteral("Me"));
}

void TestXItemDialog::storesMultiples_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("account multiple") << 2;
    QTest::newRow("envelope multiple") << 3;
}

void TestXItemDialog::storesMultiples()
{
    QFETCH(int, index);
    LedgerBudget b;
    XTemplate base = simpleTemplate(b);
    // The template amount is cleared so the only amount in play is the one typed into Payment.
    base.amount = 0;
    XItemDialog d(base);
    d.xType->setCurrentIndex(index);
    QCOMPARE(d.labelTitle->text(), QStringLiteral("New Multiple"));
    type(d.payment, QStringLiteral("12.50*3"));
    if (index == 2) {
        d.actMultAccount->setText(QStringLiteral("Checking"));
        // onAddMultAct adds one line holding the typed 37.50; the test then sets the line's
        // envelope directly.
        d.onAddMultAct();
        QCOMPARE(d.actKidList.size(), 1);
        d.actKidList[0].envelope = b.food;
    } else {
        d.envMultEnvelope->setText(QStringLiteral("Rent"));
        d.onAddMultEnvXfr();
        QCOMPARE(d.envKidList.size(), 1);
        d.envKidList[0].envelope = b.food;
    }
    // Payment and Deposit only propose a split; the lines make the amount.
    d.deposit->setText(QStringLiteral("999.00"));
    d.onClose();
    QCOMPARE(d.result(), int(QDialog::Accepted));

    const XTemplate t = stored(b, d.xid);
    QCOMPARE(t.type, qint32(index == 2 ? ActMult : EnvMult));
    // The stored amount is the sum of the lines, -3750, not anything derived from the 999.00
    // deposit.
    QCOMPARE(t.amount, qint64(-3750));
    const QList<XTemplate>& lines = index == 2 ? t.actKidList : t.envKidList;
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].amount, qint64(-3750));
    // The line is stored with 15 June 2024, the date the test expects from the template.
    QCOMPARE(lines[0].date, QDate(2024, 6, 15));
    if (index == 2)
        QCOMPARE(t.account, b.checking);
    else
        QCOMPARE(t.envelope, b.rent);
}

void TestXItemDialog::mirror_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("after"); // payment, deposit, second payment, second deposit
    QTest::addColumn<QString>("arrow");
    // Typing 40 in Payment mirrors it into the Deposit of the second side and turns both arrows to
    // "->".
    QTest::newRow("payment") << "payment" << QStringList{"40.00", "0.00", "0.00", "40.00"} << "->";
    QTest::newRow("deposit") << "deposit" << QStringList{"0.00", "40.00", "40.00", "0.00"} << "<-";
    // A payment on the second side mirrors into the first side's Deposit, and the arrows turn to
    // "<-".
    QTest::newRow("second payment") << "xferPaymentTo" << QStringList{"0.00", "40.00", "40.00", "0.00"}
                                    << "<-";
    QTest::newRow("second deposit") << "xferDepositTo" << QStringList{"40.00", "0.00", "0.00", "40.00"}
                                    << "->";
}

void TestXItemDialog::mirror()
{
    QFETCH(QString, field);
    QFETCH(QStringList, after);
    QFETCH(QString, arrow);
    LedgerBudget b;
    XTemplate t = simpleTemplate(b);
    t.amount = 1500; // a deposit on display before the edit
    XItemDialog d(t);
    d.xType->setCurrentIndex(1);
    // Fields are found by object name, so each row gives the widget's objectName.
    type(d.findChild<QLineEdit*>(field), QStringLiteral("40"));
    const QStringList texts{d.payment->text(), d.deposit->text(), d.xferPaymentTo->text(),
                            d.xferDepositTo->text()};
    QCOMPARE(texts, after);
    QCOMPARE(d.xferAccountArrow->text(), arrow);
    QCOMPARE(d.xferEnvelopeArrow->text(), arrow);
    // After mirroring, the edited field is no longer marked as modified.
    QVERIFY(!d.findChild<QLineEdit*>(field)->isModified());
}

void TestXItemDialog::untouchedAmountStays()
{
    LedgerBudget b;
    XTemplate t = simpleTemplate(b);
    t.amount = 1500;
    XItemDialog d(t);
    // An amount of 1500 shows as Deposit 15.00 on the first side, Payment 15.00 on the second, and
    // the arrows read "<-".
    QCOMPARE(d.payment->text(), QStringLiteral("0.00"));
    QCOMPARE(d.deposit->text(), QStringLiteral("15.00"));
    QCOMPARE(d.xferPaymentTo->text(), QStringLiteral("15.00"));
    QCOMPARE(d.xferAccountArrow->text(), QStringLiteral("<-"));
    // editingFinished on a field that was never typed into leaves the amounts alone: the 0.00
    // payment does not wipe the deposit.
    emit d.payment->editingFinished();
    QCOMPARE(d.deposit->text(), QStringLiteral("15.00"));
    QCOMPARE(d.xferDepositTo->text(), QStringLiteral("0.00"));
}

void TestXItemDialog::payeeCopy()
{
    LedgerBudget b;
    XItemDialog d(simpleTemplate(b));
    d.pyto->setText(QStringLiteral("Landlord"));
    // The first payee entered is copied to the second side.
    emit d.pyto->editingFinished();
    QCOMPARE(d.xferPaytoTo->text(), QStringLiteral("Landlord"));
    d.pyto->setText(QStringLiteral("Other"));
    emit d.pyto->editingFinished();
    // A second change of the payee leaves the copied payee as it was.
    QCOMPARE(d.xferPaytoTo->text(), QStringLiteral("Landlord"));
}

void TestXItemDialog::dateRule_data()
{
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("second");
    QTest::addColumn<QDate>("expected");
    const QDate early(2024, 3, 10);
    const QDate late(2024, 3, 12);
    // With a positive amount the first side receives, so the second date is pulled back to the
    // first when it is later: 12 March becomes 10 March.
    QTest::newRow("deposit side before payment side") << qint64(10000) << early << late << early;
    // The second date, 10 March, is already earlier than the first, so it stays.
    QTest::newRow("deposit side after payment side") << qint64(10000) << late << early << early;
    // With a negative amount the second side receives, so its date is kept no earlier than the
    // first; 12 March stays.
    QTest::newRow("second side deposits later") << qint64(-10000) << early << late << late;
    // The second date, 10 March, moves up to the first date, 12 March.
    QTest::newRow("second side deposits earlier") << qint64(-10000) << late << early << late;
    // With no amount the second date is left as it was.
    QTest::newRow("no amount") << qint64(0) << early << late << late;
}

void TestXItemDialog::dateRule()
{
    QFETCH(qint64, amount);
    QFETCH(QDate, first);
    QFETCH(QDate, second);
    QFETCH(QDate, expected);
    LedgerBudget b;
    XTemplate t;
    t.type = Xfer;
    t.account = b.checking;
    t.account2 = b.savings;
    // This date is replaced by typing; only date2 and the amount set up the case.
    t.date = QDate(2024, 1, 1);
    t.date2 = second;
    t.amount = amount;
    XItemDialog d(t);
    // writeDateField and readDateField convert in the current locale, so the row does not depend
    // on a date format.
    type(d.date, writeDateField(first));
    QCOMPARE(readDateField(d.xferDateTo->text()), expected);
}

void TestXItemDialog::loadPreparesTransfer()
{
    LedgerBudget b;
    XItemDialog d(simpleTemplate(b));
    // Even for a simple template the transfer side is prepared: code "xfer", the same date, and an
    // empty payee and memo.
    QCOMPARE(d.xferCodeTo->text(), QStringLiteral("xfer"));
    QCOMPARE(d.xferDateTo->text(), d.date->text());
    QVERIFY(d.xferPaytoTo->text().isEmpty());
    QVERIFY(d.xferMemoTo->text().isEmpty());
}

void TestXItemDialog::switchKeepsFrames()
{
    LedgerBudget b;
    XTemplate t = simpleTemplate(b);
    t.account = b.savings;
    t.envelope = b.rent;
    XItemDialog d(t);
    QCOMPARE(d.simpleAccount->text(), QStringLiteral("Savings"));
    // Switching kind carries the account and the envelope across the frames, the multiple's
    // account included, and back again.
    d.xType->setCurrentIndex(1);
    QCOMPARE(d.xferAccountFrom->text(), QStringLiteral("Savings"));
    QCOMPARE(d.xferEnvelopeFrom->text(), QStringLiteral("Rent"));
    QCOMPARE(d.actMultAccount->text(), QStringLiteral("Savings"));
    d.xType->setCurrentIndex(0);
    QCOMPARE(d.simpleEnvelope->text(), QStringLiteral("Rent"));
}

void TestXItemDialog::nextCheck()
{
    LedgerBudget b;
    // Checks 101 in checking and 300 in savings; only the template's account, checking, is
    // counted, so the next number is 102.
    b.simple(b.checking, b.food, QDate(2024, 6, 1), -500, "A", "101");
    b.simple(b.savings, b.food, QDate(2024, 6, 1), -500, "B", "300");
    XItemDialog d(simpleTemplate(b));
    d.onNextCheck();
    QCOMPARE(d.code->text(), QStringLiteral("102"));

    // A transfer without its account box ticked has no account to count in.
    d.code->setText(QStringLiteral("x"));
    d.xType->setCurrentIndex(1);
    d.cbAccountXfer->setChecked(false);
    d.onNextCheck();
    // Without an account to count in, the code keeps its "x".
    QCOMPARE(d.code->text(), QStringLiteral("x"));
}

void TestXItemDialog::addItemSplitsWanted()
{
    LedgerBudget b;
    XTemplate t;
    t.type = ActMult;
    t.account = b.checking;
    t.date = QDate(2024, 6, 15);
    XTemplate line;
    line.type = ActMultKid;
    line.envelope = b.food;
    line.amount = -3000;
    t.actKidList << line;
    t.amount = -3000;
    XItemDialog d(t);
    QCOMPARE(d.actKidList.size(), 1);
    // The pending edit of Payment is applied before the split.
    d.payment->selectAll();
    QTest::keyClicks(d.payment, QStringLiteral("100"));
    // Payment 100 against one line of -30.00 leaves -70.00 for the new line: -10000 - (-3000) =
    // -7000.
    d.onAddMultAct();
    QCOMPARE(d.actKidList.size(), 2);
    QCOMPARE(d.actKidList[1].amount, qint64(-7000));
    // Payment keeps the typed text without reformatting, and Deposit reads 0.00.
    QCOMPARE(d.payment->text(), QStringLiteral("100"));
    QCOMPARE(d.deposit->text(), QStringLiteral("0.00"));
}

// The whole amount typed in Payment or Deposit, when the budget cannot hold it or it reads
// as no amount, adds no line; the field keeps what was typed and the user is told why. On a
// transfer the same amount moves no date.
void TestXItemDialog::addItemRefusesWhatCannotBeHeld_data()
{
    QTest::addColumn<bool>("inPayment");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // 1e20 does not fit a 64-bit count of hundredths.
    QTest::newRow("payment beyond 64 bits") << true << "=1e20" << amountBeyondBoundMessage();
    // 1e14 fits 64 bits as hundredths but lies past the amount bound.
    QTest::newRow("payment past the bound") << true << "=1e14" << amountBeyondBoundMessage();
    // 1/0 is infinite and reads as no amount.
    QTest::newRow("deposit of infinity") << false << "=1/0" << notAnAmountMessage("=1/0");
    // Without =, a comma inside the digits is refused as a misplaced decimal comma.
    QTest::newRow("payment with a decimal comma") << true << "12,50" << misplacedCommaMessage("12,50");
}

void TestXItemDialog::addItemRefusesWhatCannotBeHeld()
{
    QFETCH(bool, inPayment);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    LedgerBudget b;
    XTemplate t;
    t.type = ActMult;
    t.account = b.checking;
    t.date = QDate(2024, 6, 15);
    XItemDialog d(t);
    QLineEdit* field = inPayment ? d.payment : d.deposit;
    // Leaving the field does not replace the refused text with a formatted amount.
    type(field, typed);
    QCOMPARE(field->text(), typed);

    {
        const testsupport::MessageBoxLog boxes;
        // The log is scoped so that it holds only the box raised by adding the line.
        d.onAddMultAct();
        QCOMPARE(boxes.boxes(), QStringList{"Transaction Error: " + message});
    }
    QVERIFY(d.actKidList.isEmpty());
    QCOMPARE(field->text(), typed);

    // As a transfer with the same refused amount, onDateChange leaves the second date at 20 June.
    d.xType->setCurrentIndex(1);
    d.xferDateTo->setText(writeDateField(QDate(2024, 6, 20)));
    d.onDateChange();
    QCOMPARE(readDateField(d.xferDateTo->text()), QDate(2024, 6, 20));
}

void TestXItemDialog::totalLabel_data()
{
    QTest::addColumn<int>("viewType");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("act");
    QTest::addColumn<QString>("env");
    // A negative total on an account multiple fills the account label in red, with grouping:
    // -123456 becomes -1,234.56. The envelope label keeps 0.00.
    QTest::newRow("negative") << int(ActMult) << qint64(-123456) << "<font color='red'>-1,234.56</font>"
                              << "0.00";
    QTest::newRow("positive") << int(EnvMult) << qint64(123456) << "0.00"
                              << "<font color='black'>1,234.56</font>";
    // Zero is not negative and shows in black.
    QTest::newRow("zero") << int(EnvMult) << qint64(0) << "0.00"
                          << "<font color='black'>0.00</font>";
    // A view type that is neither multiple leaves both labels as they were.
    QTest::newRow("other view type") << int(Simple) << qint64(5) << "0.00"
                                     << "0.00";
}

void TestXItemDialog::totalLabel()
{
    QFETCH(int, viewType);
    QFETCH(qint64, amount);
    QFETCH(QString, act);
    QFETCH(QString, env);
    LedgerBudget b;
    XItemDialog d(simpleTemplate(b));
    // Both labels start at 0.00, so a label that updateMultTotal leaves alone can be told from one
    // it rewrote.
    d.actMultTotal->setText(QStringLiteral("0.00"));
    d.envMultTotal->setText(QStringLiteral("0.00"));
    d.updateMultTotal(XTemplateType(viewType), OvMoney::fromRaw(amount));
    QCOMPARE(d.actMultTotal->text(), act);
    QCOMPARE(d.envMultTotal->text(), env);
}

void TestXItemDialog::addButtonsBySetting_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("envelope lines only") << false;
    QTest::newRow("account transfer lines too") << true;
}

void TestXItemDialog::addButtonsBySetting()
{
    QFETCH(bool, enabled);
    LedgerBudget b;
    if (enabled)
        b.doc.settings.setValue(0, QStringLiteral("AccountSettings.enableMultActXfer"), true);
    XItemDialog d(simpleTemplate(b));
    // Visibility is checked against the frame, so the dialog does not need to be shown.
    QCOMPARE(d.btnAddActMultItem->isVisibleTo(d.frameActMom), !enabled);
    QCOMPARE(d.btnAddActMultEnvItem->isVisibleTo(d.frameActMom), enabled);
    QCOMPARE(d.btnAddActMultActItem->isVisibleTo(d.frameActMom), enabled);
    QVERIFY(d.btnDelActMultItem->isVisibleTo(d.frameActMom));
}

void TestXItemDialog::saveQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("stores");
    // Yes and No both let the caller go on with true, and only Yes stores; Cancel returns false
    // and stores nothing.
    QTest::newRow("yes") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("no") << int(QMessageBox::No) << true << false;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
}

void TestXItemDialog::saveQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(bool, stores);
    LedgerBudget b;
    XItemDialog d(simpleTemplate(b));
    type(d.memo, QStringLiteral("asked"));
    const qint32 before = b.doc.manager.slotCount();
    Box box;
    // Registered before saveChanges opens the box; Return is pressed first to show that Enter does
    // not answer.
    answerBox(&box, QMessageBox::StandardButton(answer), true);
    QCOMPARE(d.saveChanges(false, false), result);
    QCOMPARE(box.title, QStringLiteral("Transaction Changed"));
    QCOMPARE(box.text, QStringLiteral("Transaction has changed. Would you like to save it?"));
    QVERIFY2(box.stayedOpenOnEnter, "Enter answered the question");
    QCOMPARE(b.doc.manager.slotCount() > before, stores);
    // The xid is set only when Yes stored the record.
    QCOMPARE(d.xid != -1, stores);
    // The memo keeps the typed text whatever the answer.
    QCOMPARE(d.memo->text(), QStringLiteral("asked"));
}

void TestXItemDialog::refusals_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("envelope");
    QTest::addColumn<QString>("message");
    // Every field that takes a name refuses one of no account that can hold transactions,
    // or of no envelope, as the ledger cells and the split lines do.
    const QString noAccount = QStringLiteral("\"%1\" is not an account that can hold transactions. Pick one "
                                             "from the list, or press Escape to keep the account it has.");
    // The rows use Banks as a group and Accounts as the root; both give the account message.
    QTest::newRow("group") << 0 << "Banks"
                           << "Food" << noAccount.arg("Banks");
    QTest::newRow("root") << 0 << "Accounts"
                          << "Food" << noAccount.arg("Accounts");
    QTest::newRow("transfer to a group") << 1 << "Banks"
                                         << "Food" << noAccount.arg("Banks");
    QTest::newRow("multiple in a group") << 2 << "Banks"
                                         << "Food" << noAccount.arg("Banks");
    QTest::newRow("unknown account") << 0 << "Nowhere"
                                     << "Food" << noAccount.arg("Nowhere");
    // An unknown envelope gets a message of its own, naming envelopes.
    QTest::newRow("unknown envelope")
        << 0 << "Checking"
        << "Nowhere"
        << QStringLiteral(
               "\"Nowhere\" is not an envelope. Pick one from the list, or press Escape to keep the "
               "envelope it has.");
    // A transfer line aimed at a group is refused with a different, shorter message.
    QTest::newRow("line to a group") << 3 << "Checking"
                                     << "Food"
                                     << "Bad Account specified.";
}

void TestXItemDialog::refusals()
{
    QFETCH(int, index);
    QFETCH(QString, account);
    QFETCH(QString, envelope);
    QFETCH(QString, message);
    LedgerBudget b;
    XItemDialog d(simpleTemplate(b));
    // Completion turns a typed text into a known name; the texts here are those it lets
    // through once switched off, or that arrive from elsewhere.
    for (OvLineEdit* field : {d.simpleAccount, d.simpleEnvelope, d.xferAccountTo, d.actMultAccount})
        field->setAutoComplete(false);
    // The index picks the kind, and every name field is filled below so that whichever kind is
    // chosen reads the row's names.
    d.xType->setCurrentIndex(index);
    d.simpleAccount->setText(account);
    d.simpleEnvelope->setText(envelope);
    d.cbAccountXfer->setChecked(true);
    d.xferAccountFrom->setText(QStringLiteral("Checking"));
    d.xferAccountTo->setText(account);
    d.actMultAccount->setText(account);
    // For a multiple, one line is added and given an envelope so that the refusal comes from the
    // account name alone.
    if (index == 2) {
        d.onAddMultAct();
        d.actKidList[0].envelope = b.food;
    }
    if (index == 3) {
        // An account multiple whose transfer line goes to a group.
        d.xType->setCurrentIndex(2);
        d.onAddMultActXfr();
        // The group's id is put on the transfer line directly, skipping the name fields.
        d.actKidList[0].account = b.banks;
    }
    const qint32 before = b.doc.manager.slotCount();
    Box box;
    answerBox(&box, QMessageBox::Ok);
    d.onClose();
    QCOMPARE(box.title, QStringLiteral("Transaction Error"));
    QCOMPARE(box.text, message);
    // Nothing is accepted or stored, and the typed account stays in place for correction.
    QVERIFY(d.result() != int(QDialog::Accepted));
    QCOMPARE(d.xid, -1);
    QCOMPARE(b.doc.manager.slotCount(), before);
    QCOMPARE(d.simpleAccount->text(), account);
}

void TestXItemDialog::revert()
{
    LedgerBudget b;
    XTemplate t;
    t.type = ActMult;
    t.account = b.checking;
    t.date = QDate(2024, 6, 15);
    t.memo = QStringLiteral("split");
    XTemplate line;
    line.type = ActMultKid;
    line.envelope = b.food;
    line.amount = -3000;
    t.actKidList << line;
    t.amount = -3000;
    XItemDialog d(t);
    // Edits the memo, adds a second line and switches the kind, all of which onReset then undoes.
    type(d.memo, QStringLiteral("edited"));
    d.onAddMultAct();
    d.xType->setCurrentIndex(0);
    d.onReset();
    QCOMPARE(d.memo->text(), QStringLiteral("split"));
    // Revert restores the template's kind (index 2, the account multiple), its single line and the
    // red total of -30.00.
    QCOMPARE(d.xType->currentIndex(), 2);
    QCOMPARE(d.actKidList.size(), 1);
    QCOMPARE(d.actMultTotal->text(), QStringLiteral("<font color='red'>-30.00</font>"));
}

void TestXItemDialog::help()
{
    LedgerBudget b;
    XItemDialog d(simpleTemplate(b));
    // The test shell records each help topic asked for, so the request shows up in helpTopics.
    d.onHelpRequested();
    QCOMPARE(b.shell.helpTopics, QStringList{QStringLiteral("Edit_Transaction")});
}

void TestXItemDialog::dateRoundTrip_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    // Each typed form means 5 December 2024 in its locale: month first in en_US, day first in
    // en_GB and de_DE, with a two-digit year.
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "12/5/24";
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "05/12/24";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "05.12.24";
}

void TestXItemDialog::dateRoundTrip()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    // Set before the budget and the dialog are built so both use the row's locale; init puts en_US
    // back for the next slot.
    QLocale::setDefault(locale);
    LedgerBudget b;
    const QDate day(2024, 12, 5);
    XTemplate t = simpleTemplate(b);
    t.date = day;
    {
        // The template date shows in the locale's form and is stored back unchanged.
        XItemDialog d(t);
        QCOMPARE(d.date->text(), writeDateField(day));
        d.onClose();
        QCOMPARE(stored(b, d.xid).date, day);
    }
    {
        t.date = QDate(2020, 1, 1);
        XItemDialog d(t);
        type(d.date, typed);
        // The typed short form is rewritten as writeDateField shows the day, and 5 December 2024
        // is stored.
        QCOMPARE(d.date->text(), writeDateField(day));
        d.onClose();
        QCOMPARE(stored(b, d.xid).date, day);
    }
}

// The window's close button rejects like Escape: nothing is stored, nothing is asked.
void TestXItemDialog::closeButtonRejects()
{
    LedgerBudget b;
    XItemDialog d(simpleTemplate(b));
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    type(d.memo, QStringLiteral("changed"));
    const qint32 before = b.doc.manager.slotCount();
    QString asked;
    testsupport::whenModal<QMessageBox>([&asked](QMessageBox* box) {
        asked = box->text();
        box->button(QMessageBox::No)->click();
    });
    // close() returns true once the No answer lets the dialog close.
    QVERIFY(d.close());
    QCOMPARE(asked, QStringLiteral("Transaction has changed. Would you like to save it?"));
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(b.doc.manager.slotCount(), before);
}

void TestXItemDialog::tabOrder()
{
    LedgerBudget b;
    XItemDialog d(simpleTemplate(b));
    // The widgets in the order the test expects Tab to reach them, across every frame.
    const QList<QPair<QWidget*, QString>> wanted{
        {d.xType, "xType"},
        {d.code, "code"},
        {d.date, "date"},
        {d.pyto, "pyto"},
        {d.payment, "payment"},
        {d.deposit, "deposit"},
        {d.memo, "memo"},
        {d.simpleEnvelope, "simpleEnvelope"},
        {d.simpleAccount, "simpleAccount"},
        {d.cbAccountXfer, "cbAccountXfer"},
        {d.xferAccountFrom, "xferAccountFrom"},
        {d.xferAccountTo, "xferAccountTo"},
        {d.cbEnvelopeXfer, "cbEnvelopeXfer"},
        {d.xferEnvelopeFrom, "xferEnvelopeFrom"},
        {d.xferEnvelopeTo, "xferEnvelopeTo"},
        {d.xferCodeTo, "xferCodeTo"},
        {d.xferDateTo, "xferDateTo"},
        {d.xferPaytoTo, "xferPaytoTo"},
        {d.xferPaymentTo, "xferPaymentTo"},
        {d.xferDepositTo, "xferDepositTo"},
        {d.xferMemoTo, "xferMemoTo"},
        {d.actMultAccount, "actMultAccount"},
        {d.actMultView, "actMultView"},
        {d.btnAddActMultEnvItem, "btnAddActMultEnvItem"},
        {d.btnAddActMultActItem, "btnAddActMultActItem"},
        {d.btnAddActMultItem, "btnAddActMultItem"},
        {d.btnDelActMultItem, "btnDelActMultItem"},
        {d.envMultEnvelope, "envMultEnvelope"},
        {d.envMultView, "envMultView"},
        {d.btnAddEnvMultItem, "btnAddEnvMultItem"},
        {d.btnDelEnvMultItem, "btnDelEnvMultItem"},
        {d.buttonBox, "buttonBox"},
    };
    QStringList expected;
    for (const auto& [widget, name] : wanted)
        expected << name;
    // The focus chain from the combo, keeping only the widgets of the list.
    QStringList chain;
    QWidget* w = d.xType;
    // Follows nextInFocusChain from the combo and records only listed widgets. The walk stops
    // after a full circle or once as many names as expected are collected, so unlisted widgets in
    // between are skipped.
    do {
        for (const auto& [widget, name] : wanted)
            if (widget == w)
                chain << name;
        w = w->nextInFocusChain();
    } while (w != d.xType && chain.size() < expected.size());
    QCOMPARE(chain, expected);
}

QTEST_MAIN(TestXItemDialog)
#include "tst_xitemdialog.moc"
