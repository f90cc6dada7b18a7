/*
 * Drives the envelope properties dialog through QTest against an EnvelopeProperties record and
 * checks what it writes back. Each test builds a fresh TestShell in init, whose document then
 * holds envelopes named Food, Rent and Café, so the name checks have existing names to collide
 * with. A test constructs the dialog on the record, edits or clicks its widgets, then presses Ok,
 * Cancel or Help on its button box, and the record shows whether anything was saved. Message boxes
 * raised on a refusal are answered by a handler registered with whenModal before the click that
 * opens them.
 */
#include "panes/envelopepropertiesdialog.h"

#include "foundation/ovformula.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

using testsupport::whenModal;

namespace {

// Returns the current document's envelope list by reference; the names added through it in init
// are the ones the name tests expect to be taken.
EnvelopeList& envelopes()
{
    return document().envelopes;
}

// Builds the record the dialog edits. The limit is in hundredths (2500 shows as 25.00), and the
// description is a known text, so a test can tell whether Ok wrote the record back or a refusal
// left it alone.
EnvelopeProperties record(const QString& name, bool watchdog, qint64 limit)
{
    EnvelopeProperties p;
    p.name = name;
    p.watchdog = watchdog;
    p.limit = limit;
    p.description = "as it was";
    return p;
}

// Presses a standard button of the dialog's box, which runs the same path as a user click,
// including the checks made on Ok.
void click(EnvelopePropertiesDialog& dialog, QDialogButtonBox::StandardButton button)
{
    dialog.buttonBox->button(button)->click();
}

// Masks out the vertical flags so the comparison looks only at left, right or centre, whatever
// vertical alignment the field also carries.
Qt::Alignment horizontal(const QLineEdit* field)
{
    return field->alignment() & Qt::AlignHorizontal_Mask;
}

} // namespace

class TestEnvelopePropertiesDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void watchdogOffShown();
    void typedLimitSurvivesOffAndOn();
    void limit_data();
    void limit();
    void limitRefused_data();
    void limitRefused();
    void names_data();
    void names();
    void checkBoxes_data();
    void checkBoxes();
    void cancelAndHelp();

private:
    // Recreated in init and destroyed in cleanup, so each test starts with its own shell.
    std::unique_ptr<testsupport::TestShell> shell;
};

void TestEnvelopePropertiesDialog::init()
{
    shell = std::make_unique<testsupport::TestShell>();
    // Café uses the precomposed é, so the name tests can type the decomposed form and still expect
    // it to collide.
    for (const QString& name :
         {QStringLiteral("Food"), QStringLiteral("Rent"), QStringLiteral("Caf\u00e9")}) {
        const qint32 id = envelopes().insertEnvelope(0, 0);
        envelopes().envelopeById(id)->setData(0, name);
    }
}

void TestEnvelopePropertiesDialog::cleanup()
{
    shell.reset();
}

void TestEnvelopePropertiesDialog::watchdogOffShown()
{
    // 123450 hundredths must appear as 1,234.50, with a thousands separator, once the watchdog is
    // on. While it is off, the field is disabled, centred and shows a placeholder instead of the
    // amount.
    EnvelopeProperties p = record("Food", false, 123450);
    EnvelopePropertiesDialog dialog(&p, false, shell.get());
    QCOMPARE(dialog.windowTitle(), QString("Envelope Properties"));
    QVERIFY(!dialog.windowIcon().isNull());
    // The name arrives fully selected, so typing replaces it.
    QCOMPARE(dialog.name->selectedText(), QString("Food"));
    QVERIFY(!dialog.showWatchdog->isChecked());
    QCOMPARE(dialog.limit->text(), QString("Watchdog Off"));
    QVERIFY(!dialog.limit->isEnabled());
    QCOMPARE(dialog.limit->alignment(), Qt::AlignCenter);

    dialog.showWatchdog->click();
    QCOMPARE(dialog.limit->text(), QString("1,234.50"));
    QVERIFY(dialog.limit->isEnabled());
    QCOMPARE(horizontal(dialog.limit), Qt::AlignRight);
}

void TestEnvelopePropertiesDialog::typedLimitSurvivesOffAndOn()
{
    // Typed text survives the watchdog going off and on. Ok then evaluates it as a formula: 50*3
    // is 150.00, stored as 15000 hundredths.
    EnvelopeProperties p = record("Food", true, 2500);
    EnvelopePropertiesDialog dialog(&p, false, shell.get());
    // Shown and activated so that focus and key clicks reach the field as they would in real use.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.limit->text(), QString("25.00"));
    // The user types a limit and, still in the field, switches the watchdog off: the field
    // loses its focus as it is disabled.
    dialog.limit->setFocus();
    dialog.limit->selectAll();
    QTest::keyClicks(dialog.limit, "50*3");
    QVERIFY(dialog.limit->hasFocus());
    dialog.showWatchdog->click();
    QCOMPARE(dialog.limit->text(), QString("Watchdog Off"));
    QVERIFY(!dialog.limit->isEnabled());
    dialog.showWatchdog->click();
    QCOMPARE(dialog.limit->text(), QString("50*3"));
    click(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(p.watchdog);
    QCOMPARE(p.limit, qint64(15000));
}

void TestEnvelopePropertiesDialog::limit_data()
{
    QTest::addColumn<bool>("watchdogAtOk");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("stored");

    QTest::newRow("formula") << true << "50*3" << qint64(15000);
    // A leading = and thousands commas are accepted: =1,000.5 is 1000.50, stored as 100050.
    QTest::newRow("separators") << true << "=1,000.5" << qint64(100050);
    // With the watchdog off at Ok, the typed 99 is ignored and the old limit of 2500 stays.
    QTest::newRow("off keeps the old limit") << false << "99" << qint64(2500);
}

void TestEnvelopePropertiesDialog::limit()
{
    QFETCH(bool, watchdogAtOk);
    QFETCH(QString, typed);
    QFETCH(qint64, stored);

    EnvelopeProperties p = record("Food", true, 2500);
    EnvelopePropertiesDialog dialog(&p, false, shell.get());
    dialog.limit->setText(typed);
    // Switching off after typing checks that Ok does not take an amount from a field that shows
    // the watchdog as off.
    if (!watchdogAtOk)
        dialog.showWatchdog->click();
    click(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(p.watchdog, watchdogAtOk);
    QCOMPARE(p.limit, stored);
}

// Text that reads as no amount is refused with the reason; the dialog stays open and the
// envelope keeps its limit.
void TestEnvelopePropertiesDialog::limitRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "plenty" << notAnAmountMessage("plenty");
    // =0/0 is written as a formula but yields no number, so it is refused like letters.
    QTest::newRow("not a number") << "=0/0" << notAnAmountMessage("=0/0");
    // 12,50 is refused as a misplaced comma rather than being read as 12.50.
    QTest::newRow("decimal comma") << "12,50" << misplacedCommaMessage("12,50");
}

void TestEnvelopePropertiesDialog::limitRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);

    EnvelopeProperties p = record("Food", true, 2500);
    EnvelopePropertiesDialog dialog(&p, false, shell.get());
    dialog.limit->setText(typed);
    QStringList seen;
    // Registered before the click, because Ok opens the box modally and the click does not return
    // until the box is closed.
    whenModal<QMessageBox>([&seen](QMessageBox* box) {
        seen << box->windowTitle() << box->text();
        box->button(QMessageBox::Ok)->click();
    });
    click(dialog, QDialogButtonBox::Ok);
    QCOMPARE(seen, (QStringList{"Bad Watchdog Limit", message}));
    // After a refusal the result stays Rejected, the typed text is untouched and the record keeps
    // 2500.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.limit->text(), typed);
    QCOMPARE(p.limit, qint64(2500));
}

void TestEnvelopePropertiesDialog::names_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("stored");

    // Rows hold: whether the envelope is new, its current name, the typed name, the expected
    // refusal (empty when accepted) and the name the record ends with.
    const QString empty = "Each Envelope must have a name. Please provide a name.";
    const QString taken = "There is already an Envelope with that name. Please enter a unique name.";
    QTest::newRow("empty") << false << "Food"
                           << "" << empty << "Food";
    QTest::newRow("blanks") << false << "Food"
                            << "  " << empty << "Food";
    QTest::newRow("another's") << false << "Food"
                               << "Rent" << taken << "Food";
    // Envelopes is refused as already taken, though init never added it; the dialog treats it as
    // the root's name.
    QTest::newRow("the root's") << false << "Food"
                                << "Envelopes" << taken << "Food";
    // The uniqueness check is case-sensitive, so rent is accepted beside Rent.
    QTest::newRow("other case") << false << "Food"
                                << "rent"
                                << ""
                                << "rent";
    // The typed name is trimmed and then matches the envelope's own name, which does not count as
    // a clash.
    QTest::newRow("own name with blanks") << false << "Food"
                                          << " Food "
                                          << ""
                                          << "Food";
    // "Café" with "e" and a combining accent is the envelope "Café" (one character).
    QTest::newRow("another's in another Unicode form")
        << false << "Food" << QStringLiteral("Cafe\u0301") << taken << "Food";
    QTest::newRow("new at a taken name in another form")
        << true << "New Envelope" << QStringLiteral("Cafe\u0301") << taken << "New Envelope";
    // An accepted decomposed name is stored in its precomposed form.
    QTest::newRow("a name is kept in one form")
        << false << "Food" << QStringLiteral("Re\u0301serve") << "" << QStringLiteral("R\u00e9serve");
    // A new envelope has no name of its own to exclude, so its current name Rent still collides
    // with the existing Rent.
    QTest::newRow("new at a taken name") << true << "Rent"
                                         << "Rent" << taken << "Rent";
    QTest::newRow("new at a free name") << true << "New Envelope"
                                        << "New Envelope"
                                        << ""
                                        << "New Envelope";
}

void TestEnvelopePropertiesDialog::names()
{
    QFETCH(bool, isNew);
    QFETCH(QString, current);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);

    EnvelopeProperties p = record(current, true, 100);
    EnvelopePropertiesDialog dialog(&p, isNew, shell.get());
    dialog.name->setText(typed);
    dialog.description->setPlainText("changed");
    QStringList seen;
    // A handler is registered only when a refusal is expected; for accepted rows no box should
    // open.
    if (!refusal.isEmpty())
        whenModal<QMessageBox>([&seen](QMessageBox* box) {
            seen << box->windowTitle() << box->text();
            box->button(QMessageBox::Ok)->click();
        });
    click(dialog, QDialogButtonBox::Ok);
    // Checked in both cases: a refused name must never reach the record.
    QCOMPARE(p.name, stored);
    if (refusal.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(p.description, QString("changed"));
        return;
    }
    QCOMPARE(seen, (QStringList{"Bad Envelope Name", refusal}));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The untouched description shows that nothing from the dialog reached the record on a
    // refusal.
    QCOMPARE(p.description, QString("as it was"));
}

void TestEnvelopePropertiesDialog::checkBoxes_data()
{
    QTest::addColumn<bool>("inPlan");
    QTest::addColumn<bool>("balance");
    QTest::addColumn<bool>("cleared");

    QTest::newRow("plan only") << true << false << false;
    QTest::newRow("balance only") << false << true << false;
    QTest::newRow("cleared only") << false << false << true;
}

void TestEnvelopePropertiesDialog::checkBoxes()
{
    QFETCH(bool, inPlan);
    QFETCH(bool, balance);
    QFETCH(bool, cleared);

    EnvelopeProperties p = record("Food", true, 0);
    // Each flag starts opposite to the row's value, so one click per box shows that the dialog
    // reads the record on open and writes each box to its own field. Each row sets a different
    // single flag, so a swapped pairing fails.
    p.inPlan = !inPlan;
    p.displayBalance = !balance;
    p.displayCleared = !cleared;
    EnvelopePropertiesDialog dialog(&p, false, shell.get());
    QCOMPARE(dialog.includeInPlan->isChecked(), !inPlan);
    QCOMPARE(dialog.displayBal->isChecked(), !balance);
    QCOMPARE(dialog.displayRec->isChecked(), !cleared);
    dialog.includeInPlan->click();
    dialog.displayBal->click();
    dialog.displayRec->click();
    click(dialog, QDialogButtonBox::Ok);
    QCOMPARE(p.inPlan, inPlan);
    QCOMPARE(p.displayBalance, balance);
    QCOMPARE(p.displayCleared, cleared);
}

void TestEnvelopePropertiesDialog::cancelAndHelp()
{
    EnvelopeProperties p = record("Food", true, 2500);
    EnvelopePropertiesDialog dialog(&p, false, shell.get());
    // Help records its topic on the shell and leaves the dialog open for the edits that follow.
    click(dialog, QDialogButtonBox::Help);
    QCOMPARE(shell->helpTopics, QStringList{"Envelope_Properties"});
    dialog.name->setText("Groceries");
    dialog.limit->setText("1");
    dialog.showWatchdog->click();
    // Cancel discards the name, limit and watchdog edits made above.
    click(dialog, QDialogButtonBox::Cancel);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(p.name, QString("Food"));
    QCOMPARE(p.limit, qint64(2500));
    QVERIFY(p.watchdog);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Registers the compiled velmora resources before any dialog is built, so icons stored there,
    // such as the window icon checked above, can load.
    Q_INIT_RESOURCE(velmora);
    TestEnvelopePropertiesDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_envelopepropertiesdialog.moc"
