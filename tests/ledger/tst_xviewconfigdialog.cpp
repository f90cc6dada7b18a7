/*
 * Qt Test suite that drives XViewConfigDialog against XViewFilterData records built on a
 * LedgerBudget fixture. Each test builds the dialog on a local record and sets widgets directly,
 * by member or by object name. It then calls accept or reject and checks which record fields
 * changed. init builds a fresh budget before each test and cleanup destroys it, so ids such as
 * budget->rent belong to one test only. whenCalendar and whenModal queue work on the event loop so
 * that it runs once a pop-up or modal dialog is up.
 */
#include "ledger/xaccountview.h"
#include "ledger/xmodel.h"
#include "ledger/xviewconfig.h"
#include "ledger/xviewconfigdialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "foundation/ovdatefield.h"
#include "foundation/ovformula.h"
#include "tests/ledger/ledgerbudget.h"
#include "tests/support/messageboxlog.h"
#include "tests/support/whenmodal.h"

using testsupport::whenModal;

namespace {

// Picks a day in the next calendar pop-up as a click would. A pop-up menu is not modal, so
// it is looked for among the pop-ups.
void whenCalendar(const QDate& day, int tries = 1000)
{
    // A zero-delay timer runs on the next pass of whatever event loop is active. If no pop-up
    // holding a calendar exists yet, the lambda queues itself again with one try fewer. Once the
    // tries run out it stops quietly, and the test then fails at its own comparison.
    QTimer::singleShot(0, [day, tries]() {
        QWidget* popup = QApplication::activePopupWidget();
        auto* calendar = popup ? popup->findChild<QCalendarWidget*>() : nullptr;
        if (!calendar) {
            if (tries > 0)
                whenCalendar(day, tries - 1);
            return;
        }
        // Selecting the date only moves the highlight. Emitting activated is what a double-click
        // or Enter on the calendar would send.
        calendar->setSelectedDate(day);
        emit calendar->activated(day);
    });
}

} // namespace

// The view filter dialog: what it shows of a filter record, which option typing selects,
// and what OK and Cancel leave in the record.
class TestXViewConfigDialog : public QObject
{
    Q_OBJECT

private:
    // Recreated by init before every test slot and reset by cleanup after it.
    std::unique_ptr<LedgerBudget> budget;

    // Keeps every checked radio button anywhere below the dialog, in findChildren order.
    static QList<QRadioButton*> checkedRadios(XViewConfigDialog& dialog)
    {
        QList<QRadioButton*> checked;
        for (QRadioButton* r : dialog.findChildren<QRadioButton*>())
            if (r->isChecked())
                checked << r;
        return checked;
    }

    // Sorts the names so comparisons do not depend on the order in which widgets were created.
    static QStringList names(const QList<QRadioButton*>& radios)
    {
        QStringList n;
        for (const QRadioButton* r : radios)
            n << r->objectName();
        n.sort();
        return n;
    }

    // Keeps the combo's order, so the tests also check the order in which entries are listed.
    static QStringList comboItems(const QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

private slots:
    void initTestCase()
    {
        // Registers the velmora resource bundle before any dialog is built.
        Q_INIT_RESOURCE(velmora);
        // A fixed US English locale makes texts such as "3/14/2024" and "-1,234.50" format and
        // parse the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init() { budget = std::make_unique<LedgerBudget>(); }
    void cleanup() { budget.reset(); }

    void freshFilterShowsTheAnyChoices_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("otherSide");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("account ledger")
            << 0 << "Envelope" << QStringList{"Envelopes", "Food", "Groceries", "Produce", "Rent"};
        QTest::newRow("envelope ledger") << 1 << "Account" << QStringList{"Checking", "Savings", "Card"};
    }
    void freshFilterShowsTheAnyChoices()
    {
        QFETCH(int, side);
        QFETCH(QString, otherSide);
        QFETCH(QStringList, entries);
        // The int column is cast back to a LedgerSide: 0 is the account ledger and 1 the envelope
        // ledger.
        XViewFilterData data{LedgerSide(side)};
        XViewConfigDialog dialog(&data, nullptr);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Transaction View Filter and Settings"));
        // A default record checks exactly these eight "any" options and nothing else.
        QCOMPARE(names(checkedRadios(dialog)),
                 (QStringList{"rbAnyAmount", "rbAnyCleared", "rbAnyCode", "rbAnyDate", "rbAnyImport",
                              "rbAnyMemo", "rbAnyPyto", "rbAnyType"}));
        // Unset dates show today as written by writeDateField, and unset amounts show zero in the
        // locale's two-decimal form.
        const QString today = writeDateField(LedgerBudget::today());
        QCOMPARE(dialog.editDay->text(), today);
        QCOMPARE(dialog.editDateFrom->text(), today);
        QCOMPARE(dialog.editDateTo->text(), today);
        QCOMPARE(dialog.editAmount->text(), QStringLiteral("0.00"));
        QCOMPARE(dialog.editAmountTo->text(), QStringLiteral("0.00"));
        QVERIFY(dialog.cbDescendants->isChecked());
        QCOMPARE(dialog.rbEnvAct->text(), otherSide);
        QCOMPARE(comboItems(dialog.comboEnvAct), entries);
        QCOMPARE(dialog.comboEnvAct->currentIndex(), 0);
        // The title bar carries no context-help button.
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    }

    // Typing into a field, picking a day or choosing an entry selects the option the value
    // belongs to; loading the values selected nothing.
    void enteringAValueSelectsItsOption_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("radio");
        QTest::newRow("payee") << "editPytoText"
                               << "rbPytoText";
        QTest::newRow("code") << "editCodeText"
                              << "rbCodeText";
        QTest::newRow("memo") << "editMemoText"
                              << "rbMemoText";
        QTest::newRow("day") << "editDay"
                             << "rbSpecificDay";
        QTest::newRow("from") << "editDateFrom"
                              << "rbDateRange";
        QTest::newRow("to") << "editDateTo"
                            << "rbDateRange";
        QTest::newRow("amount") << "editAmount"
                                << "rbAmountSpecific";
        QTest::newRow("amount from") << "editAmountFrom"
                                     << "rbAmountRange";
        QTest::newRow("amount to") << "editAmountTo"
                                   << "rbAmountRange";
    }
    void enteringAValueSelectsItsOption()
    {
        QFETCH(QString, field);
        QFETCH(QString, radio);
        // Payee, memo and amount start filled in, so the test also proves that loading values does
        // not check their options.
        XViewFilterData data(LedgerSide::Account);
        data.pytoPattern = QStringLiteral("Shop");
        data.memoPattern = QStringLiteral("note");
        data.amount = toMoney(12.5);
        XViewConfigDialog dialog(&data, nullptr);
        auto* edit = dialog.findChild<QLineEdit*>(field);
        auto* option = dialog.findChild<QRadioButton*>(radio);
        QVERIFY(edit && option);
        QVERIFY(!option->isChecked());
        // keyClicks sends real key events, which is how user typing is told apart from the text
        // the dialog loaded itself.
        QTest::keyClicks(edit, QStringLiteral("1"));
        QVERIFY(option->isChecked());
    }

    void pickingADayOrAnEntrySelectsItsOption()
    {
        XViewFilterData data(LedgerSide::Account);
        XViewConfigDialog dialog(&data, nullptr);
        // The pick is queued before the click, so it is waiting when the calendar pop-up opens.
        whenCalendar(QDate(2024, 7, 4));
        dialog.buttonCalendarDateTo->click();
        QCOMPARE(dialog.editDateTo->text(), writeDateField(QDate(2024, 7, 4)));
        QVERIFY(dialog.rbDateRange->isChecked());

        QVERIFY(!dialog.rbEnvAct->isChecked());
        // setCurrentIndex alone never emits activated, which is a user-only signal, so it is
        // emitted by hand. Index 2 on the account side is "Groceries".
        dialog.comboEnvAct->setCurrentIndex(2);
        emit dialog.comboEnvAct->activated(2);
        QVERIFY(dialog.rbEnvAct->isChecked());
    }

    // A filled record shown and accepted unchanged comes back as it was.
    void acceptedUnchangedKeepsTheRecord()
    {
        XViewFilterData data(LedgerSide::Account);
        data.anyDate = false;
        data.dateRange = true;
        data.dateFrom = QDate(2024, 1, 2);
        data.dateTo = QDate(2024, 3, 4);
        data.day = QDate(2023, 12, 31);
        data.anyCode = false;
        data.codeNumber = true;
        data.codePattern = QStringLiteral("10");
        data.codeRegex = true;
        data.anyPyto = false;
        data.pytoText = true;
        data.pytoPattern = QStringLiteral("^Shop");
        data.pytoExact = true;
        data.pytoCaseSens = true;
        data.anyType = false;
        data.envAct = true;
        data.envActId = budget->groceries;
        data.descendants = false;
        data.anyAmount = false;
        data.amountRange = true;
        data.amountFrom = toMoney(-1234.5);
        data.amountTo = toMoney(99);
        data.amount = toMoney(7);
        data.anyCleared = false;
        data.clearedPending = true;
        data.anyMemo = false;
        data.memoText = true;
        data.memoPattern = QStringLiteral("rent, june");
        data.memoCaseSens = true;
        data.anyImport = false;
        data.importsNone = true;

        // The dialog writes into a copy, so data keeps the original values for comparison.
        XViewFilterData shown = data;
        XViewConfigDialog dialog(&shown, nullptr);
        QCOMPARE(dialog.comboEnvAct->currentText(), QStringLiteral("Groceries"));
        // -1234.5 is shown with a group separator and two decimals under the US locale.
        QCOMPARE(dialog.editAmountFrom->text(), QStringLiteral("-1,234.50"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        QCOMPARE(shown.anyDate, false);
        QCOMPARE(shown.dateRange, true);
        // specificDay was never set, yet it comes back false, because OK writes every option from
        // its radio.
        QCOMPARE(shown.specificDay, false);
        QCOMPARE(shown.dateFrom, data.dateFrom);
        QCOMPARE(shown.dateTo, data.dateTo);
        QCOMPARE(shown.day, data.day);
        QCOMPARE(shown.codeNumber, true);
        QCOMPARE(shown.codePattern, data.codePattern);
        QCOMPARE(shown.codeRegex, true);
        QCOMPARE(shown.codeExact, false);
        QCOMPARE(shown.pytoText, true);
        QCOMPARE(shown.pytoPattern, data.pytoPattern);
        QCOMPARE(shown.pytoExact, true);
        QCOMPARE(shown.pytoCaseSens, true);
        QCOMPARE(shown.envAct, true);
        QCOMPARE(shown.envActId, budget->groceries);
        QCOMPARE(shown.descendants, false);
        QCOMPARE(shown.amountRange, true);
        QCOMPARE(shown.amountFrom, data.amountFrom);
        QCOMPARE(shown.amountTo, data.amountTo);
        QCOMPARE(shown.amount, data.amount);
        QCOMPARE(shown.clearedPending, true);
        QCOMPARE(shown.anyCleared, false);
        QCOMPARE(shown.memoText, true);
        QCOMPARE(shown.memoPattern, data.memoPattern);
        QCOMPARE(shown.memoCaseSens, true);
        QCOMPARE(shown.importsNone, true);
        QCOMPARE(shown.anyImport, false);
    }

    // OK writes every field from what the widgets hold: formulas evaluated, an emptied date
    // as none and an emptied amount as 0, the other side looked up though not chosen.
    void acceptWritesTheWidgets_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("entry");
        QTest::newRow("envelope of an account ledger") << 0 << "Rent";
        QTest::newRow("account of an envelope ledger") << 1 << "Card";
    }
    void acceptWritesTheWidgets()
    {
        QFETCH(int, side);
        QFETCH(QString, entry);
        XViewFilterData data{LedgerSide(side)};
        XViewConfigDialog dialog(&data, nullptr);
        // editingFinished evaluates the formula at once and rewrites the field: 12*3 becomes
        // 36.00.
        dialog.editAmount->setText(QStringLiteral("12*3"));
        emit dialog.editAmount->editingFinished();
        QCOMPARE(dialog.editAmount->text(), QStringLiteral("36.00"));
        // No editingFinished is sent here, so accept must evaluate this itself. The "=" prefix,
        // the thousands separator and "$" are all accepted, giving 1,000 + 5 = 1005.
        dialog.editAmountFrom->setText(QStringLiteral("=1,000+$5"));
        // Emptied fields test the fallbacks: an empty amount is written as OvMoney() and an empty
        // day as a null date.
        dialog.editAmountTo->setText(QString());
        dialog.editDay->setText(QString());
        dialog.editDateFrom->setText(QStringLiteral("3/14/2024"));
        dialog.editMemoText->setText(QStringLiteral("rent"));
        dialog.cbMemoExact->setChecked(true);
        // The entry is found by its text because index positions differ between the two sides.
        dialog.comboEnvAct->setCurrentIndex(dialog.comboEnvAct->findText(entry));
        dialog.rbAnyType->setChecked(true);
        dialog.rbImportsNew->setChecked(true);
        dialog.accept();

        QCOMPARE(data.amountSpecific, false); // the last typing was in the range
        QCOMPARE(data.amountRange, true);
        QCOMPARE(data.amount, toMoney(36));
        QCOMPARE(data.amountFrom, toMoney(1005));
        QCOMPARE(data.amountTo, OvMoney());
        QVERIFY(data.day.isNull());
        QCOMPARE(data.dateFrom, QDate(2024, 3, 14));
        QCOMPARE(data.dateRange, true);
        QCOMPARE(data.memoText, true);
        QCOMPARE(data.memoPattern, QStringLiteral("rent"));
        QCOMPARE(data.memoExact, true);
        QCOMPARE(data.anyType, true);
        // The combo was changed without activated, so the option stays unchecked, yet the chosen
        // id is still written below.
        QCOMPARE(data.envAct, false);
        // Rent is the expected envelope on the account side, and Card the expected account on the
        // envelope side.
        const qint32 expected = side == 0 ? budget->rent : budget->card;
        QCOMPARE(data.envActId, expected);
        QCOMPARE(data.importsNew, true);
        QCOMPARE(data.anyImport, false);
    }

    // An amount the budget cannot hold, or text that reads as no amount, keeps the dialog
    // open with what was typed and writes nothing, the fields before it included.
    void refusedAmountWritesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Each row gives the field, the text typed into it and the message expected after the "Bad
        // Amount: " prefix.
        QTest::newRow("amount") << "editAmount"
                                << "=1e20" << amountBeyondBoundMessage();
        QTest::newRow("amount from") << "editAmountFrom"
                                     << "=-1e14" << amountBeyondBoundMessage();
        QTest::newRow("amount to") << "editAmountTo"
                                   << "=1/0" << notAnAmountMessage("=1/0");
        QTest::newRow("letters") << "editAmountTo"
                                 << "no amount" << notAnAmountMessage("no amount");
        QTest::newRow("decimal comma") << "editAmount"
                                       << "12,50" << misplacedCommaMessage("12,50");
    }
    void refusedAmountWritesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        XViewFilterData data(LedgerSide::Account);
        // Preset values that must survive the refused accept unchanged.
        data.amountTo = toMoney(99);
        data.memoPattern = QStringLiteral("kept");
        XViewConfigDialog dialog(&data, nullptr);
        // The memo is edited but must stay "kept", which shows that nothing at all was written,
        // not only the amount.
        dialog.editMemoText->setText(QStringLiteral("changed"));
        auto* edit = dialog.findChild<QLineEdit*>(field);
        edit->setText(typed);
        emit edit->editingFinished();
        // Unlike the formula case above, a refused value is not reformatted on editingFinished;
        // the typed text stays.
        QCOMPARE(edit->text(), typed);

        // Records the message boxes shown while it is alive, so the accept below is the only
        // source of boxes.
        const testsupport::MessageBoxLog boxes;
        dialog.accept();
        // Exactly one box is shown, and its text starts with "Bad Amount: ".
        QCOMPARE(boxes.boxes(), QStringList{"Bad Amount: " + message});
        QVERIFY(dialog.result() != int(QDialog::Accepted));
        QCOMPARE(edit->text(), typed);
        QCOMPARE(data.memoPattern, QStringLiteral("kept"));
        // The amount options and amount keep the defaults of a fresh record, and amountTo keeps
        // its preset 99.
        QCOMPARE(data.amountSpecific, false);
        QCOMPARE(data.amountRange, false);
        QCOMPARE(data.amount, OvMoney());
        QCOMPARE(data.amountTo, toMoney(99));
    }

    void cancelWritesNothing()
    {
        XViewFilterData data(LedgerSide::Account);
        data.memoPattern = QStringLiteral("kept");
        XViewConfigDialog dialog(&data, nullptr);
        dialog.editMemoText->setText(QStringLiteral("changed"));
        dialog.rbClearedCleared->setChecked(true);
        // Widget changes made before reject must all be dropped; envActId stays at a fresh
        // record's -1.
        dialog.comboEnvAct->setCurrentIndex(3);
        dialog.reject();
        QCOMPARE(data.memoPattern, QStringLiteral("kept"));
        QCOMPARE(data.anyMemo, true);
        QCOMPARE(data.anyCleared, true);
        QCOMPARE(data.envActId, -1);
    }

    // An envelope deleted since it was chosen shows no entry; OK with no entry keeps the id.
    void deletedChoiceShowsNoEntry()
    {
        XViewFilterData data(LedgerSide::Account);
        data.envActId = budget->rent;
        // The id stays in the record after its envelope is deleted.
        budget->doc.envelopes.deleteEnvelope(budget->rent, 0);
        XViewConfigDialog dialog(&data, nullptr);
        // -1 means the combo shows no entry rather than some other envelope.
        QCOMPARE(dialog.comboEnvAct->currentIndex(), -1);
        dialog.accept();
        // With no entry chosen, OK leaves the stored id as it was instead of writing -1.
        QCOMPARE(data.envActId, budget->rent);
    }

    void helpOpensItsTopic()
    {
        XViewFilterData data(LedgerSide::Account);
        XViewConfigDialog dialog(&data, nullptr);
        dialog.buttonBox->button(QDialogButtonBox::Help)->click();
        // The budget's shell records the requested topic, so the test can check which topic Help
        // asked for.
        QCOMPARE(budget->shell.helpTopics, QStringList{QStringLiteral("Transaction_Filter")});
    }

    // The page's Edit Filter button runs the dialog on the page's own filter; an accepted
    // dialog narrows the rows at once, a cancelled one leaves them.
    void pageButtonRunsTheDialog()
    {
        // Two checking transactions; only the first has a memo, "june rent", which the memo filter
        // below can match.
        budget->simple(budget->checking, budget->rent, QDate(2024, 6, 1), -1000, QStringLiteral("Landlord"),
                       {}, QStringLiteral("june rent"));
        budget->simple(budget->checking, budget->food, QDate(2024, 6, 2), -200, QStringLiteral("Market"));
        // ViewAll starts the page with both rows shown.
        XAccountView page(budget->checking, XViewFilterMode::ViewAll, nullptr);
        QCOMPARE(int(page.model->rows.size()), 2);

        // The handler must be queued before the click so it finds the dialog once it runs modally.
        whenModal<XViewConfigDialog>([](XViewConfigDialog* dialog) {
            dialog->editMemoText->setText(QStringLiteral("rent"));
            dialog->reject();
        });
        page.btnViewConfig->click();
        QCOMPARE(int(page.model->rows.size()), 2);
        // After a reject, the page's own filter still has any-memo set and the rows are untouched.
        QCOMPARE(page.config.filter.anyMemo, true);

        bool shown = false;
        whenModal<XViewConfigDialog>([&shown](XViewConfigDialog* dialog) {
            // A page on an account ledger offers envelopes as the other side.
            shown = dialog->rbEnvAct->text() == QStringLiteral("Envelope");
            dialog->editMemoText->setText(QStringLiteral("rent"));
            dialog->accept();
        });
        page.btnViewConfig->click();
        QVERIFY(shown);
        // Only "june rent" contains "rent", so a single row is left and its payee is Landlord.
        QCOMPARE(int(page.model->rows.size()), 1);
        QCOMPARE(page.model->data(page.model->index(0, XModel::fieldColumn(XDataField::Pyto))).toString(),
                 QStringLiteral("Landlord"));
    }
};

// QTEST_MAIN builds the application object the widgets need and runs each private slot, calling
// init and cleanup around every test.
QTEST_MAIN(TestXViewConfigDialog)
#include "tst_xviewconfigdialog.moc"
