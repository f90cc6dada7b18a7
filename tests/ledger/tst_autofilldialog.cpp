/*
 * Tests the dialog that asks how a picked transaction's details are copied: which option it
 * preselects from the stored setting, what ask returns for each way of leaving it, what it writes
 * back to the settings, and that it answers without showing once display is switched off.
 * askAnswering registers a handler through whenModal before it calls AutoFillDialog::ask, so the
 * handler reads and answers the dialog once that dialog is modal. init gives each test a fresh
 * TestShell with empty application settings, and cleanup drops it. partOfATransaction builds its
 * own LedgerBudget and ledger table, then checks that picking a payee on part of a transaction
 * changes only that record's payee, or is refused with a message.
 */
#include "ledger/autofilldialog.h"

#include "foundation/ovlineedit.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "model/xmanager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "tests/ledger/celledit.h"
#include "tests/ledger/ledgerbudget.h"
#include "tests/support/modalanswers.h"
#include "tests/support/ownbalances.h"
#include "tests/support/testshell.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::ModalAnswers;
using testsupport::ownBalances;
using testsupport::whenModal;

// The tests read and write both keys in scope 0.
const QString optionKey = QStringLiteral("AutoFillDialog.option");
const QString displayKey = QStringLiteral("AutoFillDialog.display");

// The dialog as the user found it.
struct Seen
{
    // Each default is the opposite of what the tests expect, so a handler that never ran, or
    // stopped early, fails the checks instead of passing by default.
    bool shown = false;
    QString title;
    // The object name of the checked radio button; it stays empty when none is checked, which the
    // out-of-range rows expect.
    QString checked;
    bool noDisplayTicked = true;
    bool fixedSize = false;
    bool helpButton = true;
    // Collected in order: the group box title, then copy all, text only and scale, then the check
    // box.
    QStringList texts;
};

template <typename T>
T* child(QWidget* dialog, const QString& name)
{
    // A missing control stops the whole run with its name rather than handing back null.
    T* widget = dialog->findChild<T*>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// The current index is put in this column, so that typing a letter there opens the payee editor
// with its name list.
const int payeeColumn = 2;

} // namespace

class TestAutoFillDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void switchedOff_data();
    void switchedOff();
    void alwaysDoThis();
    void partOfATransaction_data();
    void partOfATransaction();

private:
    // This is only usable while shell is set; partOfATransaction resets it and uses its budget's
    // own settings.
    VelmoraSettings& settings() { return shell->document.settings; }
    // Asks, answering the dialog by choosing a button (unless empty), ticking the box and
    // leaving it with "ok", "cancel", "escape" or "close".
    int askAnswering(const QString& choose, bool tick, const QString& leave, Seen& seen);

    std::unique_ptr<testsupport::TestShell> shell;
};

void TestAutoFillDialog::initTestCase()
{
    Q_INIT_RESOURCE(velmora);
}

void TestAutoFillDialog::init()
{
    shell = std::make_unique<testsupport::TestShell>();
    // With nothing stored, every test starts as a first use.
    settings().appSettings.clear();
}

void TestAutoFillDialog::cleanup()
{
    shell.reset();
}

int TestAutoFillDialog::askAnswering(const QString& choose, bool tick, const QString& leave, Seen& seen)
{
    // The handler has to be registered before ask, because ask blocks until the dialog closes. The
    // captures by reference hold because askAnswering returns only after ask does.
    whenModal<QDialog>([&](QDialog* dialog) {
        seen.shown = true;
        seen.title = dialog->windowTitle();
        for (const char* name : {"rdoScale", "rdoCopyAll", "rdoTextOnly"}) {
            if (child<QRadioButton>(dialog, name)->isChecked())
                seen.checked = name;
        }
        seen.noDisplayTicked = child<QCheckBox>(dialog, "cbNoDisplay")->isChecked();
        seen.fixedSize = dialog->layout()->sizeConstraint() == QLayout::SetFixedSize
                         && dialog->minimumSize() == dialog->maximumSize();
        seen.helpButton = dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        seen.texts << child<QGroupBox>(dialog, "groupBox")->title();
        for (const char* name : {"rdoCopyAll", "rdoTextOnly", "rdoScale"})
            seen.texts << child<QRadioButton>(dialog, name)->text();
        seen.texts << child<QCheckBox>(dialog, "cbNoDisplay")->text();

        // The choice is clicked before the tick. Clicking the check box toggles it, and the
        // answers test shows that it starts unticked.
        if (!choose.isEmpty())
            child<QRadioButton>(dialog, choose)->click();
        if (tick)
            child<QCheckBox>(dialog, "cbNoDisplay")->click();
        auto* buttons = child<QDialogButtonBox>(dialog, "buttonBox");
        // Any other leave string, such as "close", closes the window.
        if (leave == "ok")
            buttons->button(QDialogButtonBox::Ok)->click();
        else if (leave == "cancel")
            buttons->button(QDialogButtonBox::Cancel)->click();
        else if (leave == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    return int(AutoFillDialog::ask(shell.get()));
}

// The results pair with the radio buttons as the rows show: 1 for scale, 2 for copy all, 3 for
// text only.
void TestAutoFillDialog::answers_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("leave");
    QTest::addColumn<int>("result");
    // Invalid: nothing stored.
    QTest::addColumn<QVariant>("option");
    QTest::addColumn<QVariant>("display");

    // Nothing stored preselects copy all, and OK returns 2 and stores option 2 with display true.
    QTest::newRow("first use, OK") << QVariant() << "rdoCopyAll"
                                   << "" << false << "ok" << 2 << QVariant(2) << QVariant(true);
    QTest::newRow("text only") << QVariant() << "rdoCopyAll"
                               << "rdoTextOnly" << false << "ok" << 3 << QVariant(3) << QVariant(true);
    // Ticking the box is what stores display false.
    QTest::newRow("scale, always") << QVariant() << "rdoCopyAll"
                                   << "rdoScale" << true << "ok" << 1 << QVariant(1) << QVariant(false);
    QTest::newRow("stored scale preselected") << QVariant(1) << "rdoScale"
                                              << "" << false << "ok" << 1 << QVariant(1) << QVariant(true);
    QTest::newRow("stored text only preselected")
        << QVariant(3) << "rdoTextOnly"
        << "rdoCopyAll" << false << "ok" << 2 << QVariant(2) << QVariant(true);
    // Stored values 7 and 0 preselect nothing, and OK with nothing chosen returns 3 and stores 3.
    QTest::newRow("stored value out of range, OK with nothing chosen")
        << QVariant(7) << ""
        << "" << false << "ok" << 3 << QVariant(3) << QVariant(true);
    QTest::newRow("stored value out of range, scale chosen")
        << QVariant(0) << ""
        << "rdoScale" << false << "ok" << 1 << QVariant(1) << QVariant(true);
    // Cancel returns 3 and writes nothing, even with scale chosen and the box ticked.
    QTest::newRow("cancel with scale chosen and the box ticked")
        << QVariant() << "rdoCopyAll"
        << "rdoScale" << true << "cancel" << 3 << QVariant() << QVariant();
    // Escape also returns 3, leaving the stored 1 as it was and display unwritten.
    QTest::newRow("escape") << QVariant(1) << "rdoScale"
                            << "rdoCopyAll" << false << "escape" << 3 << QVariant(1) << QVariant();
    QTest::newRow("window closed") << QVariant() << "rdoCopyAll"
                                   << "" << true << "close" << 3 << QVariant() << QVariant();
}

void TestAutoFillDialog::answers()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, preselected);
    QFETCH(QString, choose);
    QFETCH(bool, tick);
    QFETCH(QString, leave);
    QFETCH(int, result);
    QFETCH(QVariant, option);
    QFETCH(QVariant, display);

    // Only a valid value is written, so the rows with nothing stored start from empty settings.
    if (stored.isValid())
        settings().setValue(0, optionKey, stored);
    Seen seen;
    QCOMPARE(askAnswering(choose, tick, leave, seen), result);
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QString());
    QCOMPARE(seen.checked, preselected);
    QVERIFY(!seen.noDisplayTicked);
    QVERIFY(seen.fixedSize);
    QVERIFY(!seen.helpButton);
    QCOMPARE(seen.texts, (QStringList{"What would you like to do?", "Copy all details",
                                      "Copy the field text only", "Copy all details and scale the amounts",
                                      "Always do this. (Can be reset under Help menu)"}));
    // An invalid expected QVariant means the key was never written.
    QCOMPARE(settings().value(0, optionKey), option);
    QCOMPARE(settings().value(0, displayKey), display);
}

void TestAutoFillDialog::switchedOff_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("result");

    // With display off and nothing stored, ask answers 2.
    QTest::newRow("nothing stored") << QVariant() << 2;
    QTest::newRow("scale") << QVariant(1) << 1;
    QTest::newRow("text only") << QVariant(3) << 3;
    // A stored 9 is returned as it stands, not brought into range.
    QTest::newRow("out of range, unchanged") << QVariant(9) << 9;
}

void TestAutoFillDialog::switchedOff()
{
    QFETCH(QVariant, stored);
    QFETCH(int, result);

    settings().setValue(0, displayKey, false);
    if (stored.isValid())
        settings().setValue(0, optionKey, stored);
    bool shown = false;
    // One look at the event loop's first turn; a dialog would be answered and noticed.
    QTimer::singleShot(0, [&shown]() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    QCOMPARE(int(AutoFillDialog::ask(shell.get())), result);
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    // Answering without the dialog leaves the stored option untouched.
    QCOMPARE(settings().value(0, optionKey), stored);
}

void TestAutoFillDialog::alwaysDoThis()
{
    Seen first;
    // Ticking the box here stores display false and option 3, so the asks below take the silent
    // path.
    QCOMPARE(askAnswering("rdoTextOnly", true, "ok", first), 3);
    QVERIFY(first.shown);

    // Until the messages are enabled again, the answer comes without a dialog.
    bool shown = false;
    QTimer::singleShot(0, [&shown]() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    QCOMPARE(int(AutoFillDialog::ask(shell.get())), 3);
    QCOMPARE(int(AutoFillDialog::ask(shell.get())), 3);
    QCoreApplication::processEvents();
    QVERIFY(!shown);

    // Setting display true again brings the dialog back, preselecting the stored text-only choice.
    settings().setValue(0, displayKey, true);
    Seen again;
    QCOMPARE(askAnswering("", false, "ok", again), 3);
    QVERIFY(again.shown);
    QCOMPARE(again.checked, QString("rdoTextOnly"));
}

void TestAutoFillDialog::partOfATransaction_data()
{
    QTest::addColumn<QString>("ledger"); // "Food" or "Savings"
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("fromTheList"); // picked from the payee list, else handed to the view
    // The boxes and dialogs shown; empty: none.
    QTest::addColumn<QStringList>("shown");
    // The payee the row ends with; empty: the store stays as it was.
    QTest::addColumn<QString>("payee");

    // The picked record's payee replaces the row's own. Option 2 rows click the name in the list,
    // and option 1 rows hand the xid to the view.
    QTest::newRow("envelope line of a split, copy all") << "Food"
                                                        << "split's Food line"
                                                        << "Grocer" << 2 << true << QStringList() << "Grocer";
    QTest::newRow("envelope line of a split, scaled copy")
        << "Food"
        << "split's Food line"
        << "Grocer" << 1 << false << QStringList() << "Grocer";
    QTest::newRow("transfer line of a split in the other account")
        << "Savings"
        << "split's Savings line"
        << "Interest" << 2 << true << QStringList() << "Interest";
    QTest::newRow("envelope split's line in the envelope it takes from")
        << "Food"
        << "envelope split's Food line"
        << "Grocer" << 1 << false << QStringList() << "Grocer";
    // Picking the Rent-to-Food multiple for a Savings-and-Food simple shows the dialog and then
    // the error box, and the store stays unchanged.
    QTest::newRow("a copy that would move money from an envelope to itself")
        << "Food"
        << "simple"
        << "Fun night" << 2 << false
        << QStringList{"AutoFillDialog",
                       "Transaction Error|The details of the picked transaction cannot be copied to this "
                       "one: "
                       "Items include transfer to same Envelope as transaction. Nothing was copied."}
        << "";
}

// Picking a payee on a row that is only part of a larger transaction takes over the payee
// alone, without offering to copy the rest; a copy that would not make a valid transaction
// is refused with a message. Every other record, balance and cleared balance stays.
void TestAutoFillDialog::partOfATransaction()
{
    QFETCH(QString, ledger);
    QFETCH(QString, row);
    QFETCH(QString, picked);
    QFETCH(int, option);
    QFETCH(bool, fromTheList);
    QFETCH(QStringList, shown);
    QFETCH(QString, payee);

    // The ledger's budget brings a shell of its own.
    shell.reset();
    LedgerBudget b;
    // With display on, the auto-fill dialog would be offered, and ModalAnswers below answers it
    // with OK.
    b.doc.settings.setValue(0, optionKey, option);
    b.doc.settings.setValue(0, displayKey, true);
    QMap<QString, qint32> xids;
    // Checking pays 50.00 to Food, 20.00 to Savings and 30.00 to Rent; the multiple's amount sums
    // its lines to -100.00.
    const qint32 split = b.accountMultiple(
        b.checking, QDate(2024, 6, 1),
        {{ActMultKid, b.food, -5000}, {ActMultKidXfer, b.savings, -2000}, {ActMultKid, b.rent, -3000}},
        "Split");
    // The kids are told apart by type, and the Food envelope share is told apart from the Rent one
    // by envelope.
    for (const XIndexItem& line : b.item(split)->kids()) {
        const XData& d = b.data(line.xid);
        if (d.type == ActMultKid && d.envelope == b.food)
            xids["split's Food line"] = line.xid;
        if (d.type == ActMultKidXfer)
            xids["split's Savings line"] = line.xid;
    }
    // Rent gains 15.00 from Food, so the multiple's first and only line is the Food one.
    const qint32 shift = b.envelopeMultiple(b.rent, QDate(2024, 6, 2), {{b.food, 1500}}, "Shift");
    xids["envelope split's Food line"] = b.item(shift)->kids().first().xid;
    xids["Grocer"] = b.simple(b.card, b.food, QDate(2024, 6, 5), -1999, "Grocer");
    xids["Interest"] = b.simple(b.savings, b.rent, QDate(2024, 6, 6), 500, "Interest");
    xids["simple"] = b.simple(b.savings, b.food, QDate(2024, 6, 7), -12345, "Party");
    xids["Fun night"] = b.envelopeMultiple(b.rent, QDate(2024, 6, 8), {{b.food, 2000}}, "Fun night");
    // An unknown row name gives 0 from value(), which the check rejects.
    const qint32 current = xids.value(row);
    QVERIFY(current > 0);

    const bool envelopeLedger = ledger == "Food";
    XViewConfig config(envelopeLedger ? LedgerSide::Envelope : LedgerSide::Account,
                       envelopeLedger ? b.food : b.savings, XViewFilterMode::ViewAll);
    // The window is shown and made active, since the key presses and clicks below need focus.
    QWidget window;
    auto* model = new XModel(&config, &window);
    model->refresh(true);
    auto* view = new XTableView(model, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    window.resize(1200, 500);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    qint64 at = 0;
    QVERIFY(model->rows.find(current, at));
    view->setCurrentIndex(model->index(int(at), payeeColumn));
    view->setFocus();

    const QStringList balancesBefore = ownBalances(b.doc);
    // storeBytes lays slots out in xid order, so the current record starts at xid times
    // sizeof(XData); for xid 12 that is 12 × sizeof(XData). Only that slot is swapped for a copy
    // carrying the new payee.
    QByteArray expected = b.storeBytes();
    if (!payee.isEmpty()) {
        XData after = b.data(current);
        XData::setText(after.pyto, payee);
        expected.replace(qsizetype(current) * qsizetype(sizeof(XData)), qsizetype(sizeof(XData)),
                         QByteArray(reinterpret_cast<const char*>(&after), sizeof(XData)));
    }

    // The auto-fill dialog is answered with OK, as a user taking its choice.
    ModalAnswers answers([](QDialog* dialog) {
        // Only the auto-fill dialog is answered here, and false lets any other box pass by, still
        // recorded in answers.list().
        auto* autoFill = qobject_cast<AutoFillDialog*>(dialog);
        if (autoFill)
            autoFill->buttonBox->button(QDialogButtonBox::Ok)->click();
        return autoFill != nullptr;
    });
    if (fromTheList) {
        // The first letter starts the payee editor, and its completer popup is searched for the
        // exact name and clicked.
        QTest::keyClick(view, picked.at(0).toLatin1());
        auto* editor = qobject_cast<OvLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QAbstractItemView* popup = editor->completer()->popup();
        QTRY_VERIFY(popup->isVisible());
        const QModelIndexList found =
            popup->model()->match(popup->model()->index(0, 0), Qt::DisplayRole, picked, 1, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(found.first()).center());
        QTRY_VERIFY(!celledit::editing(view));
    } else {
        // Otherwise the picked record's xid goes to the view as a completer selection, without a
        // list.
        view->onXCompleterSelected(xids.value(picked));
    }
    QCoreApplication::processEvents();

    // Balances and cleared balances stay, the account and envelope totals still agree, and the
    // bytes differ only in the expected payee.
    QCOMPARE(ownBalances(b.doc), balancesBefore);
    QCOMPARE(b.doc.accounts.root.balance(), b.doc.envelopes.root.balance());
    QCOMPARE(b.storeBytes(), expected);
    QCOMPARE(answers.list(), shown);
    QVERIFY(b.doc.manager.validateAll());
}

QTEST_MAIN(TestAutoFillDialog)
#include "tst_autofilldialog.moc"
