// The transaction editor opened from a ledger: opening through the ledger table, stepping
// with Prev and Next and the save question on the way, Save & New, Revert after a store,
// Clone, Delete, the template menu with Save as Template, and auto-fill from a picked payee.
#include "ledger/xitemdialog.h"
#include "ledger/xtemplatescale.h"

#include "foundation/ovdatefield.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "ledger/xviewconfig.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "tests/ledger/ledgerbudget.h"
#include "tests/ledger/scalecases.h"
#include "tests/support/fixedclock.h"
#include "tests/support/localesample.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::whenModal;

// Types text into a line edit as a user would, for checks that need the field's own end-of-edit
// handling, such as "5" reading back as "5.00".
void type(QLineEdit* field, const QString& text)
{
    // Selecting first makes the typed keys replace the field's text instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, text);
    // Key clicks alone do not finish the edit, so the signal is emitted here to run what is
    // connected to it, as when focus leaves the field.
    emit field->editingFinished();
}

// Lets a short-lived answerer give up.
XTemplate stored(LedgerBudget& b, qint32 xid)
{
    // Builds a template from the record the budget holds for xid, so checks compare what was
    // stored rather than what the form shows; the pointer is dereferenced, so xid must name a
    // record b has.
    return XTemplate(*b.item(xid));
}

// An account multiple of Checking whose account side and lines are cleared.
qint32 clearedMultiple(LedgerBudget& b)
{
    // Builds and stores an account multiple in Checking with a Food line of -4000 and a Rent line
    // of -2000, so its total is -6000, the amount later checks expect.
    XTemplate t;
    t.type = ActMult;
    t.account = b.checking;
    t.date = QDate(2024, 6, 3);
    t.pyto = QStringLiteral("Market");
    t.memo = QStringLiteral("original");
    // The parent's account side is marked cleared, so clone and amount-change checks can see that
    // mark dropped or kept.
    t.actCleared = Cleared;
    // Each pair adds one line and adds its amount to the parent's total: -4000 plus -2000 gives
    // -6000.
    for (const auto& [envelope, amount] :
         {std::pair{b.food, qint64(-4000)}, std::pair{b.rent, qint64(-2000)}}) {
        XTemplate line;
        line.type = ActMultKid;
        line.envelope = envelope;
        line.amount = amount;
        // An envelope line keeps its cleared state on its envelope side.
        line.envCleared = Cleared;
        t.actKidList << line;
        t.amount += amount;
    }
    // Returns the xid of the stored parent, which the tests open in the editor.
    return b.store(t);
}

// Runs the action on the next popup menu once it is shown.
void whenPopup(std::function<void(QMenu*)> action, int tries = 1000)
{
    // A zero-delay shot runs once the event loop turns, which happens while the call that shows
    // the menu waits, so the scheduled action meets the open popup.
    QTimer::singleShot(0, [action, tries]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // No popup yet: tries again on a later turn until tries reaches zero, then gives up
        // without running the action.
        if (!menu) {
            if (tries > 0)
                whenPopup(action, tries - 1);
            return;
        }
        // The action is expected to close the menu, as templateMenuOrder does, so the call that
        // showed it can return.
        action(menu);
    });
}

} // namespace

// Data-driven Qt test of the transaction editor driven from an account or envelope ledger; each
// slot builds its own LedgerBudget and Ledger, and modal boxes are answered through answerBoxes or
// whenModal.
class TestXItemDialogLedger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensFromLedger_data();
    void opensFromLedger();
    void focusByKind_data();
    void focusByKind();
    void unchangedStoresNothing();
    void nextAnswers_data();
    void nextAnswers();
    void stepping();
    void saveAndNew();
    void revertAfterStore();
    void splitCellReturn();
    void cloneClearedMultiple();
    void cloneRefusedKeepsShown();
    void deleteOnly();
    void deleteMoves_data();
    void deleteMoves();
    void deleteTakesShownPartner();
    void deleteStops_data();
    void deleteStops();
    void deleteAfterShownLineRemoved_data();
    void deleteAfterShownLineRemoved();
    void deleteTakesWholeSplit_data();
    void deleteTakesWholeSplit();
    void templateMenuOrder();
    void applyTemplate_data();
    void applyTemplate();
    void saveAsTemplate_data();
    void saveAsTemplate();
    void badNameKeepsForm_data();
    void badNameKeepsForm();
    void autoFillTextOnly();
    void autoFillScales_data();
    void autoFillScales();
    void amountWarningUnclears_data();
    void amountWarningUnclears();
    void newDayAfterMidnight_data();
    void newDayAfterMidnight();
    void datesInEveryLocale_data();
    void datesInEveryLocale();
};

void TestXItemDialogLedger::initTestCase()
{
    // Registers the resource bundle linked into the test binary, so resources the dialog loads are
    // found.
    Q_INIT_RESOURCE(velmora);
}

void TestXItemDialogLedger::init()
{
    // Each test starts in US English so money and dates read like "0.00" and "900.00";
    // datesInEveryLocale changes the default, and this resets it for the test after.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestXItemDialogLedger::cleanup()
{
    // No answerer of this test may meet the boxes of the next one.
    drainEvents();
}

void TestXItemDialogLedger::opensFromLedger_data()
{
    // A row opens either the second existing row or a new transaction of the given kind, with a
    // cell hint, and names the title and focused widget the dialog must show.
    QTest::addColumn<bool>("existing");
    QTest::addColumn<XDataField>("hint");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("focus");
    QTest::newRow("existing, payee") << true << XDataField::Pyto << int(Simple) << "Edit Simple"
                                     << "pyto";
    QTest::newRow("existing, deposit") << true << XDataField::Deposit << int(Simple) << "Edit Simple"
                                       << "deposit";
    QTest::newRow("existing, envelope") << true << XDataField::Envelope << int(Simple) << "Edit Simple"
                                        << "simpleEnvelope";
    // A new transfer with no hint: the kind picks the form, and the focus lands on Code.
    QTest::newRow("new transfer") << false << XDataField::None << int(Xfer) << "New Transfer"
                                  << "code";
}

// The ledger table opens the editor on the transaction asked for, with the focus on the
// hinted field, and Save & Close stores the edit.
void TestXItemDialogLedger::opensFromLedger()
{
    QFETCH(bool, existing);
    QFETCH(XDataField, hint);
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, focus);
    LedgerBudget b;
    b.simple(b.checking, b.food, QDate(2024, 6, 1), -500, "First");
    b.simple(b.checking, b.food, QDate(2024, 6, 2), -700, "Second");
    // First argument 0 makes an account ledger, here Checking's; the second of its two rows is the
    // June 2 transaction.
    Ledger ledger(0, b.checking);
    const qint32 second = ledger.xidAt(1);
    // -1 asks the view for a new transaction instead of an existing row.
    const qint32 asked = existing ? second : -1;

    QString seenTitle;
    QString seenFocus;
    bool deleteEnabled = false;
    bool prevEnabled = false;
    qint32 seenXid = 0;
    // The answerer reads the dialog's state once it is shown modally, before acting, since after
    // editXItem returns the dialog is closed.
    whenModal<XItemDialog>([&](XItemDialog* d) {
        seenTitle = d->labelTitle->text();
        seenFocus = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        deleteEnabled = d->buttonDelete->isEnabled();
        prevEnabled = d->buttonPrev->isEnabled();
        seenXid = d->xid;
        // A new transaction is rejected, so nothing is stored and the row count stays at two.
        if (d->xid == -1) {
            d->reject();
            return;
        }
        d->memo->setText(QStringLiteral("from the ledger"));
        // Save & Close on the existing row stores the memo edit, checked below through the budget.
        d->onClose();
    });
    // Blocks until the answerer closes the dialog; only then are the captured values checked.
    ledger.view.editXItem(asked, hint, XTemplateType(kind));
    QCOMPARE(seenTitle, title);
    QCOMPARE(seenFocus, focus);
    QCOMPARE(seenXid, asked);
    QCOMPARE(deleteEnabled, existing);
    // Prev is enabled only for the existing row because it has a row before it; a new transaction
    // has none.
    QCOMPARE(prevEnabled, existing); // the second of two rows
    QCOMPARE(ledger.count(), 2);
    if (existing)
        QCOMPARE(stored(b, second).memo, QStringLiteral("from the ledger"));
}

void TestXItemDialogLedger::focusByKind_data()
{
    // Each row pairs a kind with a cell hint; where the kind's form has no field for the hint,
    // such as an envelope on an account multiple, Code takes the focus.
    QTest::addColumn<int>("kind");
    QTest::addColumn<XDataField>("hint");
    QTest::addColumn<QString>("focus");
    QTest::newRow("transfer, account") << int(Xfer) << XDataField::Account << "xferAccountFrom";
    QTest::newRow("transfer, payment") << int(Xfer) << XDataField::Payment << "payment";
    QTest::newRow("transfer, date") << int(Xfer) << XDataField::Date << "date";
    QTest::newRow("account multiple, account") << int(ActMult) << XDataField::Account << "actMultAccount";
    QTest::newRow("account multiple, envelope") << int(ActMult) << XDataField::Envelope << "code";
    QTest::newRow("account multiple, deposit") << int(ActMult) << XDataField::Deposit << "code";
    QTest::newRow("account multiple, memo") << int(ActMult) << XDataField::Memo << "memo";
    QTest::newRow("envelope multiple, envelope") << int(EnvMult) << XDataField::Envelope << "envMultEnvelope";
    QTest::newRow("envelope multiple, account") << int(EnvMult) << XDataField::Account << "code";
    QTest::newRow("envelope multiple, payee") << int(EnvMult) << XDataField::Pyto << "pyto";
}

// The field a ledger cell names gets the focus where the kind has it, else Code.
void TestXItemDialogLedger::focusByKind()
{
    QFETCH(int, kind);
    QFETCH(XDataField, hint);
    QFETCH(QString, focus);
    LedgerBudget b;
    qint32 xid = -1;
    // Each branch stores one transaction of the row's kind to open.
    if (kind == Xfer)
        xid = b.transfer(b.checking, b.savings, -1, -1, QDate(2024, 6, 1), 500, "Move");
    else if (kind == ActMult)
        xid = clearedMultiple(b);
    else
        xid = b.envelopeMultiple(b.food, QDate(2024, 6, 1), {{b.rent, 300}}, "Shift");
    // The envelope multiple is opened from Food's envelope ledger, the other kinds from Checking's
    // account ledger.
    Ledger ledger(kind == EnvMult ? 1 : 0, kind == EnvMult ? b.food : b.checking);
    // Built directly rather than through the view, so no modal loop runs and the focus can be read
    // after the window is shown.
    XItemDialog d(xid, ledger.model.newTemplate, &ledger.view, hint, &ledger.view);
    d.show();
    // The focus widget is only settled once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(d.focusWidget());
    QCOMPARE(d.focusWidget()->objectName(), focus);
}

// Save & Close on an untouched form must accept the dialog while storing nothing and showing no
// box.
void TestXItemDialogLedger::unchangedStoresNothing()
{
    LedgerBudget b;
    const qint32 xid = b.simple(b.checking, b.food, QDate(2024, 6, 1), -500, "First", "101", "memo");
    Ledger ledger(0, b.checking);
    XItemDialog d(xid, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    int changed = 0;
    int created = 0;
    // Any store of a change or a new record would emit one of these manager signals and raise a
    // count.
    connect(&b.doc.manager, &XManager::xItemChanged, this, [&changed]() { ++changed; });
    connect(&b.doc.manager, &XManager::xItemCreated, this, [&created]() { ++created; });
    auto boxes = std::make_shared<Boxes>();
    // An answerer with no answers records any box that shows, so an empty titles list proves none
    // did.
    answerBoxes(boxes, {}, 5);
    d.onClose();
    // Lets pending events, the answerer's included, run out before the checks.
    drainEvents();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(boxes->titles, QStringList());
    QCOMPARE(changed, 0);
    QCOMPARE(created, 0);
}

void TestXItemDialogLedger::nextAnswers_data()
{
    // Yes stores the edit and moves on; No moves on without storing; Cancel keeps the dialog on
    // the first row with the typed memo.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<bool>("stores");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("no") << int(QMessageBox::No) << true << false;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
}

void TestXItemDialogLedger::nextAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, moves);
    QFETCH(bool, stores);
    LedgerBudget b;
    b.simple(b.checking, b.food, QDate(2024, 6, 1), -500, "First", QString(), "old");
    b.simple(b.checking, b.food, QDate(2024, 6, 2), -700, "Second", QString(), "old");
    Ledger ledger(0, b.checking);
    const qint32 first = ledger.xidAt(0);
    const qint32 second = ledger.xidAt(1);
    const QString firstPayee = stored(b, first).pyto;
    const QString secondPayee = stored(b, second).pyto;
    XItemDialog d(first, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    // The memo edit makes the form differ from what was stored, so Next must ask before leaving.
    type(d.memo, QStringLiteral("changed"));
    auto boxes = std::make_shared<Boxes>();
    answerBoxes(boxes, {QMessageBox::StandardButton(answer)});
    d.onNext();
    QCOMPARE(boxes->titles, QStringList{QStringLiteral("Transaction Changed")});
    QCOMPARE(boxes->texts,
             QStringList{QStringLiteral("Transaction has changed. Would you like to save it?")});
    // Both rows were stored with memo "old", so "changed" in the store proves only that Yes saved.
    QCOMPARE(stored(b, first).memo, stores ? QStringLiteral("changed") : QStringLiteral("old"));
    QCOMPARE(d.xid, moves ? second : first);
    // After a move the form shows the second row's stored memo; after Cancel it still shows the
    // typed one.
    QCOMPARE(d.memo->text(), moves ? QStringLiteral("old") : QStringLiteral("changed"));
    // The payee confirms the whole form was reloaded from the row moved to, not just the memo.
    QCOMPARE(d.pyto->text(), moves ? secondPayee : firstPayee);
}

// Next runs past the last row into a new transaction and stays there; Prev is disabled on
// the first row and on a new transaction; stepping asks nothing while nothing changed.
void TestXItemDialogLedger::stepping()
{
    LedgerBudget b;
    b.simple(b.checking, b.food, QDate(2024, 6, 1), -500, "First");
    b.simple(b.checking, b.food, QDate(2024, 6, 2), -700, "Second");
    Ledger ledger(0, b.checking);
    const qint32 first = ledger.xidAt(0);
    const qint32 second = ledger.xidAt(1);
    XItemDialog d(first, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    // On the first row there is no row before, so Prev starts disabled.
    QVERIFY(!d.buttonPrev->isEnabled());
    QVERIFY(d.buttonNext->isEnabled());

    d.onNext();
    QCOMPARE(d.xid, second);
    QCOMPARE(ledger.view.currentXid(), second);
    QVERIFY(d.buttonPrev->isEnabled());
    QCOMPARE(d.labelTitle->text(), QStringLiteral("Edit Simple"));

    // Next past the last row opens a new transaction; the view's current row stays on the last
    // real one, since a new transaction has no row.
    d.onNext();
    QCOMPARE(d.xid, -1);
    QCOMPARE(ledger.view.currentXid(), second);
    QCOMPARE(d.labelTitle->text(), QStringLiteral("New Simple"));
    QVERIFY(!d.buttonPrev->isEnabled());
    QVERIFY(!d.buttonDelete->isEnabled());
    // The new form comes from the ledger's starting template, whose payee is empty.
    QCOMPARE(d.pyto->text(), QString());

    // Next on a new transaction stays on it.
    d.onNext();
    QCOMPARE(d.xid, -1);

    // Prev from the new transaction goes back to the last row, second.
    d.onPrev();
    QCOMPARE(d.xid, second);
    d.onPrev();
    QCOMPARE(d.xid, first);
    QCOMPARE(ledger.view.currentXid(), first);
    QVERIFY(!d.buttonPrev->isEnabled());
    // Prev on the first row does nothing.
    d.onPrev();
    QCOMPARE(d.xid, first);
    // No answerer was installed and the form was never changed, so stepping asked nothing; the
    // count shows nothing was added.
    QCOMPARE(ledger.count(), 2);
}

void TestXItemDialogLedger::saveAndNew()
{
    LedgerBudget b;
    b.simple(b.checking, b.food, QDate(2024, 6, 1), -500, "First");
    Ledger ledger(0, b.checking);
    // A new transaction from the ledger's starting template, filled and then stored with Save &
    // New.
    XItemDialog d(-1, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    QVERIFY(d.buttonBox->button(QDialogButtonBox::Ok)->isVisibleTo(&d));
    d.pyto->setText(QStringLiteral("Baker"));
    // The payment field takes an expression: 12.50 times 3 is 37.50, stored as a payment of -3750
    // in hundredths.
    type(d.payment, QStringLiteral("12.50*3"));
    d.onOk();
    QCOMPARE(ledger.count(), 2);
    // After the store the view's current row is the new record.
    const qint32 made = ledger.view.currentXid();
    QVERIFY(made != -1);
    const XTemplate t = stored(b, made);
    QCOMPARE(t.pyto, QStringLiteral("Baker"));
    QCOMPARE(t.amount, qint64(-3750));
    QCOMPARE(t.account, b.checking);
    // A new transaction from the ledger's starting template.
    QCOMPARE(d.xid, -1);
    QCOMPARE(d.labelTitle->text(), QStringLiteral("New Simple"));
    QCOMPARE(d.pyto->text(), QString());
    QCOMPARE(d.payment->text(), QStringLiteral("0.00"));
    // The form equals its starting template again, so a following step sees no change to ask
    // about.
    QVERIFY(d.itemTemplate.equals(d.baseTemplate));
}

void TestXItemDialogLedger::revertAfterStore()
{
    LedgerBudget b;
    const qint32 xid = clearedMultiple(b);
    Ledger ledger(0, b.checking);
    XItemDialog d(xid, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    type(d.memo, QStringLiteral("stored edit"));
    // Stores the memo edit; the store becomes the point that Revert returns to.
    QVERIFY(d.saveChanges(true, false));
    QCOMPARE(stored(b, xid).memo, QStringLiteral("stored edit"));
    type(d.memo, QStringLiteral("dropped edit"));
    // A third line of -9000 is added to the dialog's working lines only.
    d.actMultView->addMultItem(OvMoney::fromRaw(-9000));
    QCOMPARE(d.actKidList.size(), 3);
    // Revert drops both the memo edit and the added line, going back to the last store rather than
    // to the record as first opened.
    d.onReset();
    QCOMPARE(d.memo->text(), QStringLiteral("stored edit"));
    QCOMPARE(d.actKidList.size(), 2);
    // The total is that of the two stored lines, -40.00 plus -20.00, in the font markup the label
    // uses.
    QCOMPARE(d.actMultTotal->text(), QStringLiteral("<font color='red'>-60.00</font>"));
}

// Return in a split line's cell ends the edit with the amount typed and leaves the dialog
// open; the stored transaction then carries that line.
void TestXItemDialogLedger::splitCellReturn()
{
    LedgerBudget b;
    const qint32 xid = clearedMultiple(b);
    Ledger ledger(0, b.checking);
    XItemDialog d(xid, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTableView* lines = d.actMultView;
    // Row 0 of the line table holds the -2000 line, shown in column 3 as a payment of 20.00.
    const QModelIndex payment = lines->model()->index(0, 3);
    QCOMPARE(payment.data().toString(), QStringLiteral("20.00"));
    lines->setFocus();
    lines->setCurrentIndex(payment);
    // Opening the editor moves the focus into the delegate's line edit, found below through the
    // focus widget.
    lines->edit(payment);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    // Typing 45 over the selected text and pressing Return commits the cell.
    QTest::keyClicks(editor, QStringLiteral("45"));
    QTest::keyClick(editor, Qt::Key_Return);
    drainEvents();

    QVERIFY(d.isVisible());
    QCOMPARE(payment.data().toString(), QStringLiteral("45.00"));
    // The edit lives in the form only; the store still holds -6000 until the form is saved.
    QCOMPARE(stored(b, xid).amount, qint64(-6000));
    // A cleared split that changes its amount loses its mark, and the store says so first.
    auto seen = std::make_shared<Boxes>();
    answerBoxes(seen, {QMessageBox::Yes});
    d.buttonBox->button(QDialogButtonBox::Ok)->click();
    drainEvents();
    QCOMPARE(seen->titles, QStringList{QStringLiteral("Transaction Cleared.")});
    // After the save the lines are -4000 and -4500, so the total is -8500.
    QCOMPARE(stored(b, xid).amount, qint64(-8500));
    QCOMPARE(stored(b, xid).actCleared, qint32(NotCleared));
}

// The clone takes the edits, with lines not cleared; the original keeps what was stored.
void TestXItemDialogLedger::cloneClearedMultiple()
{
    LedgerBudget b;
    const qint32 original = clearedMultiple(b);
    const XTemplate before = stored(b, original);
    Ledger ledger(0, b.checking);
    XItemDialog d(original, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    QVERIFY(d.buttonClone->isEnabled());
    type(d.memo, QStringLiteral("copy"));
    // Clone stores the form, with its typed memo, as a new transaction and turns the editor to it.
    d.onClone();

    QVERIFY(d.xid != -1);
    QVERIFY(d.xid != original);
    QCOMPARE(ledger.count(), 2);
    // The ledger now has the clone as its current row next to the original.
    QCOMPARE(ledger.view.currentXid(), d.xid);
    QCOMPARE(d.labelTitle->text(), QStringLiteral("Edit Multiple"));
    const XTemplate clone = stored(b, d.xid);
    QCOMPARE(clone.memo, QStringLiteral("copy"));
    // The clone keeps the amount of the two lines, -6000.
    QCOMPARE(clone.amount, qint64(-6000));
    QCOMPARE(clone.actCleared, qint32(NotCleared));
    QCOMPARE(clone.actKidList.size(), 2);
    for (const XTemplate& line : clone.actKidList)
        QCOMPARE(line.envCleared, qint32(NotCleared));
    const XTemplate kept = stored(b, original);
    // The original matches its state before the clone in every compared field, its cleared marks
    // included.
    QVERIFY(kept.equals(before));
    QCOMPARE(kept.memo, QStringLiteral("original"));
    QCOMPARE(kept.actCleared, qint32(Cleared));
    for (const XTemplate& line : kept.actKidList)
        QCOMPARE(line.envCleared, qint32(Cleared));
}

void TestXItemDialogLedger::cloneRefusedKeepsShown()
{
    LedgerBudget b;
    const qint32 original = clearedMultiple(b);
    Ledger ledger(0, b.checking);
    XItemDialog d(original, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    const XTemplate before = d.itemTemplate;
    // With auto-complete off, the unknown name stays in the field as typed.
    d.actMultAccount->setAutoComplete(false);
    d.actMultAccount->setText(QStringLiteral("Nowhere"));
    auto boxes = std::make_shared<Boxes>();
    // The error box that the bad account raises is answered with Ok.
    answerBoxes(boxes, {QMessageBox::Ok});
    d.onClone();
    QCOMPARE(boxes->titles, QStringList{QStringLiteral("Transaction Error")});
    QCOMPARE(boxes->texts, QStringList{QStringLiteral(
                               "\"Nowhere\" is not an account that can hold transactions. Pick one from the "
                               "list, or press Escape to keep the account it has.")});
    QCOMPARE(d.xid, original);
    // The refused clone leaves the form's template, its xid included, as it was.
    QVERIFY(d.itemTemplate.equals(before));
    QCOMPARE(d.itemTemplate.xid, before.xid);
    // The typed text stays, so the user can correct it.
    QCOMPARE(d.actMultAccount->text(), QStringLiteral("Nowhere"));
    // No clone was stored.
    QCOMPARE(ledger.count(), 1);
}

void TestXItemDialogLedger::deleteOnly()
{
    LedgerBudget b;
    const qint32 only = b.simple(b.checking, b.food, QDate(2024, 6, 1), -500, "Only");
    Ledger ledger(0, b.checking);
    XItemDialog d(only, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    QVERIFY(d.buttonDelete->isEnabled());
    auto boxes = std::make_shared<Boxes>();
    // Ok confirms the delete question.
    answerBoxes(boxes, {QMessageBox::Ok});
    d.onDelete();
    QCOMPARE(boxes->titles, QStringList{QStringLiteral("Confirm Delete")});
    QCOMPARE(boxes->texts,
             QStringList{QStringLiteral("Are you sure you would like to delete the transaction?")});
    // With the only row gone, the editor turns into a new transaction, where Delete has nothing to
    // act on.
    QCOMPARE(ledger.count(), 0);
    QCOMPARE(d.xid, -1);
    QCOMPARE(d.labelTitle->text(), QStringLiteral("New Simple"));
    QVERIFY(!d.buttonDelete->isEnabled());
}

void TestXItemDialogLedger::deleteMoves_data()
{
    // Of three rows, deleting the middle one shows the one before it; deleting the first shows the
    // one that was second, now row 0.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("shownRow"); // among the rows left
    QTest::newRow("middle shows the previous") << 1 << 0;
    QTest::newRow("first shows the next") << 0 << 0;
}

void TestXItemDialogLedger::deleteMoves()
{
    QFETCH(int, row);
    QFETCH(int, shownRow);
    LedgerBudget b;
    // Three transactions on June 1 to 3 with amounts -100, -200 and -300.
    for (int day = 1; day <= 3; ++day)
        b.simple(b.checking, b.food, QDate(2024, 6, day), -100 * day, QStringLiteral("Day %1").arg(day));
    Ledger ledger(0, b.checking);
    const qint32 doomed = ledger.xidAt(row);
    XItemDialog d(doomed, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    auto boxes = std::make_shared<Boxes>();
    answerBoxes(boxes, {QMessageBox::Ok});
    d.onDelete();
    // Only the delete question is asked, since the form was not changed.
    QCOMPARE(boxes->titles.size(), 1);
    QCOMPARE(ledger.count(), 2);
    QCOMPARE(d.xid, ledger.xidAt(shownRow));
    QCOMPARE(d.pyto->text(), stored(b, d.xid).pyto);
    // Prev is enabled only when the shown row has one before it; in both rows it is row 0, so
    // disabled.
    QCOMPARE(d.buttonPrev->isEnabled(), shownRow > 0);
}

// An envelope transfer inside one envelope's ledger lists both of its sides; deleting one
// side deletes the other, which Prev had put on display.
void TestXItemDialogLedger::deleteTakesShownPartner()
{
    LedgerBudget b;
    // A transfer between Groceries and Produce; Food's ledger lists both sides, so it shows two
    // rows.
    b.transfer(-1, -1, b.groceries, b.produce, QDate(2024, 6, 1), 2500, "Move");
    Ledger ledger(1, b.food);
    QCOMPARE(ledger.count(), 2);
    // Opens the second of the two rows; deleting it must also remove the first.
    XItemDialog d(ledger.xidAt(1), ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    auto boxes = std::make_shared<Boxes>();
    answerBoxes(boxes, {QMessageBox::Ok});
    d.onDelete();
    QCOMPARE(ledger.count(), 0);
    QCOMPARE(d.xid, -1);
    QCOMPARE(d.labelTitle->text(), QStringLiteral("New Simple"));
    QVERIFY(!d.buttonDelete->isEnabled());
}

void TestXItemDialogLedger::deleteStops_data()
{
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<QStringList>("titles");
    // Confirm Delete is answered Ok and the save question Cancel, so nothing is left behind.
    QTest::newRow("save question cancelled")
        << false << QStringList{QStringLiteral("Confirm Delete"), QStringLiteral("Transaction Changed")};
    // An unknown envelope makes leaving the form fail with an error instead of a save question.
    QTest::newRow("form invalid") << true
                                  << QStringList{QStringLiteral("Confirm Delete"),
                                                 QStringLiteral("Transaction Error")};
}

// When the form cannot be left, nothing is deleted and the user is asked once.
void TestXItemDialogLedger::deleteStops()
{
    QFETCH(bool, invalid);
    QFETCH(QStringList, titles);
    LedgerBudget b;
    b.simple(b.checking, b.food, QDate(2024, 6, 1), -100, "Before");
    const qint32 doomed = b.simple(b.checking, b.food, QDate(2024, 6, 2), -200, "Doomed");
    Ledger ledger(0, b.checking);
    XItemDialog d(doomed, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    // The typed memo makes the form changed, so Delete must first get past the save question.
    type(d.memo, QStringLiteral("typed"));
    if (invalid) {
        d.simpleEnvelope->setAutoComplete(false);
        d.simpleEnvelope->setText(QStringLiteral("Nowhere"));
    }
    auto boxes = std::make_shared<Boxes>();
    // Answers are taken in order: Ok to the delete question, then Cancel to the save question or
    // Ok to the error.
    answerBoxes(boxes, {QMessageBox::Ok, invalid ? QMessageBox::Ok : QMessageBox::Cancel});
    d.onDelete();
    drainEvents();
    QCOMPARE(boxes->titles, titles);
    // Both rows remain, the editor still shows the doomed one with its typed memo, and its stored
    // payee is untouched.
    QCOMPARE(ledger.count(), 2);
    QCOMPARE(d.xid, doomed);
    QCOMPARE(d.memo->text(), QStringLiteral("typed"));
    QCOMPARE(stored(b, doomed).pyto, QStringLiteral("Doomed"));
}

void TestXItemDialogLedger::deleteAfterShownLineRemoved_data()
{
    // Rent's ledger lists Before, After and one row per Rent line: two lines give 4 rows and 3
    // after one is removed; one line gives 3 rows and 2 after.
    QTest::addColumn<QList<qint64>>("rentShares"); // the split's lines in Rent; the first is shown
    QTest::addColumn<int>("rowsAfter");            // Rent's rows once the split is stored
    QTest::newRow("another line stays in the ledger") << QList<qint64>{-2000, -1000} << 3;
    QTest::newRow("nothing of it stays in the ledger") << QList<qint64>{-2000} << 2;
}

// The editor shows a split through its line in an envelope ledger. Removing that line and
// storing the split on the way to Delete leaves the shown record gone: the editor deletes
// nothing then and shows what the split left in the ledger, else the row before, as after
// any delete; a second Delete deletes what it shows.
void TestXItemDialogLedger::deleteAfterShownLineRemoved()
{
    QFETCH(QList<qint64>, rentShares);
    QFETCH(int, rowsAfter);
    LedgerBudget b;
    b.simple(b.checking, b.rent, QDate(2024, 6, 1), -100, "Before");
    QList<LedgerBudget::Line> lines;
    for (const qint64 share : rentShares)
        lines << LedgerBudget::Line{ActMultKid, b.rent, share};
    // The Food line keeps the split alive after it loses a Rent line.
    lines << LedgerBudget::Line{ActMultKid, b.food, -4000};
    const qint32 split = b.accountMultiple(b.checking, QDate(2024, 6, 3), lines, "Split");
    b.simple(b.checking, b.rent, QDate(2024, 6, 5), -300, "After");
    const QList<XTemplate> storedLines = stored(b, split).actKidList;
    // The editor is opened through the first stored line, the record the Rent ledger lists.
    const qint32 shownLine = storedLines.at(0).xid;
    Ledger ledger(1, b.rent);
    QCOMPARE(ledger.count(), 2 + int(rentShares.size()));

    XItemDialog d(shownLine, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    d.show();
    // The table shows its own sorted copy of the lines.
    const QList<XTemplate>& shownLines = *d.actMultView->model->lines;
    // Finds the shown line's row in the table's own order, which need not match the stored order.
    const qsizetype shownRow = std::find_if(shownLines.cbegin(), shownLines.cend(),
                                            [shownLine](const XTemplate& l) { return l.xid == shownLine; })
                               - shownLines.cbegin();
    QVERIFY(shownRow < shownLines.size());
    d.actMultView->setCurrentIndex(d.actMultView->model->index(int(shownRow), 1));
    // Removes the shown line from the form only; nothing is stored yet.
    d.btnDelActMultItem->click();
    QCOMPARE(shownLines.size(), storedLines.size() - 1);
    QVERIFY(std::none_of(shownLines.cbegin(), shownLines.cend(),
                         [shownLine](const XTemplate& l) { return l.xid == shownLine; }));
    qint64 ledgerRow = 0;
    // The line's ledger row is looked up now, while the line is still stored and listed.
    QVERIFY(ledger.model.rows.find(shownLine, ledgerRow));
    // As after a delete, the row before comes next when nothing of the split stays.
    const qint32 rowBefore = ledger.xidAt(int(ledgerRow) - 1);

    auto boxes = std::make_shared<Boxes>();
    // Ok confirms the delete and Yes stores the changed split, which removes the shown line from
    // the ledger.
    answerBoxes(boxes, {QMessageBox::Ok, QMessageBox::Yes}, 1000);
    d.onDelete();
    drainEvents();
    QCOMPARE(boxes->titles,
             (QStringList{QStringLiteral("Confirm Delete"), QStringLiteral("Transaction Changed")}));
    // The split was stored but nothing was deleted, so only the removed line's row is gone.
    QCOMPARE(ledger.count(), rowsAfter);
    QCOMPARE(stored(b, split).actKidList.size(), storedLines.size() - 1);
    if (rentShares.size() > 1) {
        // With a second Rent line, the editor shows that line, the split's part still in the
        // ledger.
        QCOMPARE(d.xid, storedLines.at(1).xid);
        QCOMPARE(d.labelTitle->text(), QStringLiteral("Edit Multiple"));
    } else {
        // With no Rent line left, the editor shows the row that was before the removed one.
        QCOMPARE(d.xid, rowBefore);
        QCOMPARE(d.pyto->text(), stored(b, rowBefore).pyto);
    }
    // The form's template tracks the record now shown, so the next Delete acts on it.
    QCOMPARE(d.itemTemplate.xid, stored(b, d.xid).xid);

    // What is shown now is what a second Delete deletes.
    const qint32 shown = d.xid;
    boxes = std::make_shared<Boxes>();
    answerBoxes(boxes, {QMessageBox::Ok}, 1000);
    d.onDelete();
    drainEvents();
    QCOMPARE(boxes->titles, QStringList{QStringLiteral("Confirm Delete")});
    QCOMPARE(ledger.count(), rowsAfter - 1);
    // The record's type reads 0 once the delete has gone through, as the whole-split checks below
    // also rely on.
    QCOMPARE(b.data(shown).type, 0);
    QVERIFY(d.xid != shown);
}

void TestXItemDialogLedger::deleteTakesWholeSplit_data()
{
    QTest::addColumn<int>("kind");
    // Each row names the record type the ledger lists for the split; the ledger used is the one
    // that lists it.
    QTest::newRow("account split, its envelope line in the envelope's ledger") << int(ActMultKid);
    QTest::newRow("account split, its transfer line in the other account's ledger") << int(ActMultKidXfer);
    QTest::newRow("envelope split, its line in the other envelope's ledger") << int(EnvMultKidXfer);
    QTest::newRow("account split, in its own account's ledger") << int(ActMult);
}

// A split opened from a ledger through one of its lines shows the whole split, and Delete
// deletes the whole of it, as its question says: every line goes, the ledgers of both sides
// follow and every balance is as it was before the split. The editor is opened with
// Ctrl+Return on the row, and Delete Transaction is clicked.
void TestXItemDialogLedger::deleteTakesWholeSplit()
{
    QFETCH(int, kind);
    LedgerBudget b;
    // Collects balances of both accounts and the three envelopes, so a delete that leaves any part
    // of the split behind shows up as a difference.
    const auto balances = [&b]() {
        QList<qint64> all;
        for (const qint32 id : {b.checking, b.savings})
            all << b.doc.accounts.accountById(id)->balance();
        for (const qint32 id : {b.food, b.groceries, b.rent})
            all << b.doc.envelopes.envelopeById(id)->balance();
        return all;
    };
    // Rows before and after the split's June 3 date in each node, so every ledger keeps rows after
    // the delete.
    b.simple(b.checking, b.rent, QDate(2024, 6, 1), -100, "Before");
    b.simple(b.savings, b.rent, QDate(2024, 6, 1), -100, "Before");
    b.simple(b.checking, b.groceries, QDate(2024, 6, 1), -100, "Before");
    b.simple(b.savings, b.rent, QDate(2024, 6, 5), -300, "After");
    b.simple(b.checking, b.rent, QDate(2024, 6, 5), -300, "After");
    // Taken before the split is made, so the delete must bring balances back to these exactly.
    const QList<qint64> balancesBefore = balances();

    qint32 split = -1;
    int side = 0;
    qint32 node = b.checking;
    switch (kind) {
    // An envelope multiple from Food to Rent and Groceries, opened from Rent's envelope ledger.
    case EnvMultKidXfer:
        split = b.envelopeMultiple(b.food, QDate(2024, 6, 3), {{b.rent, 2500}, {b.groceries, 1000}}, "Share");
        side = 1;
        node = b.rent;
        break;
    // An account split whose transfer line reaches Savings, opened from Savings' account ledger.
    case ActMultKidXfer:
        split =
            b.accountMultiple(b.checking, QDate(2024, 6, 3),
                              {{ActMultKid, b.food, -10000}, {ActMultKidXfer, b.savings, -5000}}, "Split");
        node = b.savings;
        break;
    default:
        split = b.accountMultiple(b.checking, QDate(2024, 6, 3),
                                  {{ActMultKid, b.rent, -10000}, {ActMultKid, b.food, -5000}}, "Split");
        // An envelope line is opened from Rent's envelope ledger; the split itself from Checking's
        // account ledger.
        side = kind == ActMultKid ? 1 : 0;
        node = kind == ActMultKid ? b.rent : b.checking;
        break;
    }
    const XTemplate whole = stored(b, split);
    // Every record of the split: the parent plus the lines of both kid lists.
    QList<qint32> records{split};
    for (const XTemplate& line : whole.actKidList + whole.envKidList)
        records << line.xid;
    // The row the ledger lists for the split: the line in the ledger's own node.
    qint32 row = split;
    // Picks the record of the row's kind in the ledger's node on the ledger's side; for ActMult
    // the parent itself matches, else the first value stays only if nothing does.
    for (const qint32 record : records) {
        const XData& d = b.data(record);
        if (d.type == kind && (side == 0 ? d.account : d.envelope) == node)
            row = record;
    }
    Ledger ledger(side, node);
    // The ledger of the split's own node, which must drop the split's rows too.
    Ledger home(kind == EnvMultKidXfer ? 1 : 0, kind == EnvMultKidXfer ? b.food : b.checking);
    // What each ledger lists without the split (a parent envelope lists its children's
    // rows too).
    const auto rowsLeft = [&records](const Ledger& l) {
        return int(std::count_if(l.model.rows.cbegin(), l.model.rows.cend(),
                                 [&records](const XIndexItem& r) { return !records.contains(r.xid); }));
    };
    const int rowsAfter = rowsLeft(ledger);
    const int homeRowsAfter = rowsLeft(home);
    // Both ledgers list some part of the split before the delete.
    QVERIFY(rowsAfter < ledger.count());
    QVERIFY(homeRowsAfter < home.count());
    ledger.view.selectXItem(row, XDataField::Pyto, QAbstractItemView::EnsureVisible);
    QCOMPARE(ledger.view.currentXid(), row);

    QString title;
    auto boxes = std::make_shared<Boxes>();
    // Answers the delete question, clicks Delete as a user would, and closes the editor.
    whenModal<XItemDialog>([&](XItemDialog* d) {
        title = d->labelTitle->text();
        answerBoxes(boxes, {QMessageBox::Ok});
        QTest::mouseClick(d->buttonDelete, Qt::LeftButton);
        d->reject();
    });
    // Ctrl+Return on the current row opens the editor on it.
    QTest::keyClick(&ledger.view, Qt::Key_Return, Qt::ControlModifier);
    drainEvents();

    QCOMPARE(title, QStringLiteral("Edit Multiple"));
    QCOMPARE(boxes->titles, QStringList{QStringLiteral("Confirm Delete")});
    for (const qint32 record : records)
        QCOMPARE(b.data(record).type, 0);
    QCOMPARE(balances(), balancesBefore);
    QCOMPARE(ledger.count(), rowsAfter);
    QCOMPARE(home.count(), homeRowsAfter);
}

void TestXItemDialogLedger::templateMenuOrder()
{
    LedgerBudget b;
    // The expected menu order places every capitalised name before every lower-case one, as a
    // case-sensitive comparison does.
    for (const char* name : {"beta", "Zed", "alpha", "Alpha"}) {
        XTemplate t;
        t.type = Simple;
        t.name = QString::fromLatin1(name);
        t.account = b.checking;
        t.envelope = b.food;
        b.doc.templates.add(t);
    }
    Ledger ledger(0, b.checking);
    XItemDialog d(-1, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    QStringList texts;
    QVariant lastData;
    // Scheduled before the menu opens; it records each entry, separators as "--", and closes the
    // menu.
    whenPopup([&](QMenu* menu) {
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
        lastData = menu->actions().last()->data();
        menu->close();
    });
    d.onTemplateMenu();
    QCOMPARE(texts, (QStringList{"Alpha", "Zed", "alpha", "beta", "--", "Save Transaction as Template"}));
    // The last entry carries the same data that saveAsTemplate and badNameKeepsForm set on their
    // own action to reach the save command.
    QCOMPARE(lastData.toInt(), 123);
}

void TestXItemDialogLedger::applyTemplate_data()
{
    QTest::addColumn<QString>("formCode");
    QTest::addColumn<QString>("templateCode");
    QTest::addColumn<QString>("code");
    // The template's number code is dropped when the form has none.
    QTest::newRow("check number of the template dropped") << ""
                                                          << "1234"
                                                          << "";
    // A code already in the form stays.
    QTest::newRow("code on display kept") << "ATM"
                                          << "1234"
                                          << "ATM";
    // A text code from the template fills an empty form code.
    QTest::newRow("text code of the template") << ""
                                               << "web"
                                               << "web";
}

// In an envelope ledger the template lands in the ledger's envelope, on the date and code
// on display; the focus goes to the code.
void TestXItemDialogLedger::applyTemplate()
{
    QFETCH(QString, formCode);
    QFETCH(QString, templateCode);
    QFETCH(QString, code);
    LedgerBudget b;
    const qint32 xid = b.simple(b.checking, b.groceries, QDate(2024, 5, 20), -500, "Shop", formCode);
    XTemplate rent;
    rent.type = Simple;
    rent.name = QStringLiteral("Monthly rent");
    rent.account = b.savings;
    rent.envelope = b.rent;
    // A template date far from the form's shows that the form's date wins.
    rent.date = QDate(2020, 1, 1);
    rent.pyto = QStringLiteral("Landlord");
    rent.code = templateCode;
    rent.amount = -90000;
    b.doc.templates.add(rent);

    Ledger ledger(1, b.groceries);
    XItemDialog d(xid, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // The action is matched by its text, the template's name.
    QAction pick(QStringLiteral("Monthly rent"));
    d.onTemplateMenuAction(&pick);
    QCOMPARE(d.pyto->text(), QStringLiteral("Landlord"));
    // The template's -90000 shows as a payment of 900.00.
    QCOMPARE(d.payment->text(), QStringLiteral("900.00"));
    QCOMPARE(d.simpleAccount->text(), QStringLiteral("Savings"));
    // In an envelope ledger the envelope stays the ledger's own, Groceries, not the template's
    // Rent.
    QCOMPARE(d.simpleEnvelope->text(), QStringLiteral("Groceries"));
    QCOMPARE(readDateField(d.date->text()), QDate(2024, 5, 20));
    QCOMPARE(d.code->text(), code);
    QCOMPARE(QApplication::focusWidget(), d.code);
    // Still the transaction on display, now edited.
    QCOMPARE(d.xid, xid);
    QCOMPARE(d.labelTitle->text(), QStringLiteral("Edit Simple"));
    // The template's account takes the payment out of Checking: the store asks first.
    auto seen = std::make_shared<Boxes>();
    answerBoxes(seen, {QMessageBox::Yes});
    d.onClose();
    drainEvents();
    // Moving the payment to Savings changes Checking's record, so the store asks first.
    QCOMPARE(seen->titles, QStringList{QStringLiteral("Other Accounts Change")});
    QCOMPARE(seen->texts.value(0),
             QStringLiteral(
                 "Saving this transaction changes these records:\n\nChecking: the simple transaction of "
                 "-5.00 becomes a simple transaction of -900.00 in Savings.\n\nSave it anyway?"));
    const XTemplate t = stored(b, xid);
    QCOMPARE(t.pyto, QStringLiteral("Landlord"));
    QCOMPARE(t.envelope, b.groceries);
    QCOMPARE(t.amount, qint64(-90000));
}

void TestXItemDialogLedger::saveAsTemplate_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QStringList>("names");
    // An accepted template whose name, from the payee, is taken gets " (2)" added.
    QTest::newRow("accepted under a taken name") << true << QStringList{"Rent", "Rent (2)"};
    QTest::newRow("cancelled") << false << QStringList{"Rent"};
}

// The template editor gets the form as a pattern named by its payee; only an accepted one
// is stored, and the form stays as it was either way.
void TestXItemDialogLedger::saveAsTemplate()
{
    QFETCH(bool, accept);
    QFETCH(QStringList, names);
    LedgerBudget b;
    XTemplate taken;
    taken.type = Simple;
    taken.name = QStringLiteral("Rent");
    taken.account = b.checking;
    taken.envelope = b.food;
    b.doc.templates.add(taken);
    XTemplate paid;
    paid.type = Simple;
    paid.account = b.checking;
    paid.envelope = b.rent;
    paid.date = QDate(2024, 6, 1);
    paid.code = QStringLiteral("2001");
    paid.pyto = QStringLiteral("Rent");
    paid.actCleared = Cleared;
    paid.amount = -120000;
    const qint32 xid = b.store(paid);
    Ledger ledger(0, b.checking);
    XItemDialog d(xid, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    type(d.memo, QStringLiteral("unsaved"));
    const XTemplate formBefore = d.toTemplate();
    // Stands in for the template editor: the row's accept decides whether the offered template is
    // kept.
    b.shell.templateEditor = [accept](XTemplate&) { return accept; };

    QAction save(QStringLiteral("Save Transaction as Template"));
    // This data selects the save command rather than a template named by the action's text.
    save.setData(123);
    d.onTemplateMenuAction(&save);

    QCOMPARE(b.shell.templatesEdited.size(), 1);
    const XTemplate& offered = b.shell.templatesEdited.first();
    QCOMPARE(offered.name, QStringLiteral("Rent"));
    // The offer takes the unsaved memo from the form, not the stored record.
    QCOMPARE(offered.memo, QStringLiteral("unsaved"));
    QCOMPARE(offered.amount, qint64(-120000));
    QCOMPARE(offered.xid, -1);
    // The offer is a pattern: no record xid, not cleared, and the stored code 2001 is left out.
    QCOMPARE(offered.actCleared, qint32(NotCleared));
    QVERIFY(offered.code.isEmpty());
    QCOMPARE(b.doc.templates.names(false), names);
    if (accept)
        QCOMPARE(b.doc.templates.get(QStringLiteral("Rent (2)")).envelope, b.rent);
    // The form is unchanged whether the template was kept or not.
    QVERIFY(d.toTemplate().equals(formBefore));
    QCOMPARE(d.memo->text(), QStringLiteral("unsaved"));
    QCOMPARE(d.xid, xid);
}

void TestXItemDialogLedger::badNameKeepsForm_data()
{
    QTest::addColumn<int>("command");
    // Command 0 applies the template named Rent, 1 saves the form as a template, 2 auto-fills from
    // the past Landlord transaction.
    QTest::newRow("apply a template") << 0;
    QTest::newRow("save as template") << 1;
    QTest::newRow("auto-fill") << 2;
}

// A name field that names nothing stops the command before anything is filled or stored.
void TestXItemDialogLedger::badNameKeepsForm()
{
    QFETCH(int, command);
    LedgerBudget b;
    setAutoFill(b, 2);
    const qint32 past = b.simple(b.savings, b.rent, QDate(2024, 5, 1), -7000, "Landlord");
    XTemplate rent;
    rent.type = Simple;
    rent.name = QStringLiteral("Rent");
    rent.account = b.savings;
    rent.envelope = b.rent;
    rent.pyto = QStringLiteral("Landlord");
    b.doc.templates.add(rent);
    Ledger ledger(0, b.checking);
    XItemDialog d(-1, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    d.pyto->setText(QStringLiteral("Typed"));
    d.simpleEnvelope->setAutoComplete(false);
    d.simpleEnvelope->setText(QStringLiteral("Nowhere"));
    // The editor would accept, so only the bad envelope can stop saving as a template.
    b.shell.templateEditor = [](XTemplate&) { return true; };
    auto boxes = std::make_shared<Boxes>();
    answerBoxes(boxes, {QMessageBox::Ok});
    QAction action(command == 1 ? QStringLiteral("Save Transaction as Template") : QStringLiteral("Rent"));
    if (command == 1)
        action.setData(123);
    if (command == 2)
        d.onCompleterSelected(past);
    else
        d.onTemplateMenuAction(&action);
    // Each command shows the same envelope error once, and goes no further.
    QCOMPARE(boxes->titles, QStringList{QStringLiteral("Transaction Error")});
    QCOMPARE(boxes->texts,
             QStringList{QStringLiteral("\"Nowhere\" is not an envelope. Pick one from the list, or press "
                                        "Escape to keep the envelope it has.")});
    // No field was filled: payee, envelope and account are still as set.
    QCOMPARE(d.pyto->text(), QStringLiteral("Typed"));
    QCOMPARE(d.simpleEnvelope->text(), QStringLiteral("Nowhere"));
    QCOMPARE(d.simpleAccount->text(), QStringLiteral("Checking"));
    QVERIFY(b.shell.templatesEdited.isEmpty());
    // No template was offered or added.
    QCOMPARE(b.doc.templates.names(false), QStringList{QStringLiteral("Rent")});
}

void TestXItemDialogLedger::autoFillTextOnly()
{
    LedgerBudget b;
    setAutoFill(b, 3);
    const qint32 past = b.simple(b.savings, b.rent, QDate(2024, 5, 1), -7000, "Landlord");
    Ledger ledger(0, b.checking);
    XItemDialog d(-1, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // A partial payee, as typed before the pick.
    d.pyto->setText(QStringLiteral("Land"));
    type(d.deposit, QStringLiteral("5"));
    // The picked transaction is in Savings and Rent for -7000; only its payee is filled in.
    d.onCompleterSelected(past);
    QCOMPARE(d.pyto->text(), QStringLiteral("Landlord"));
    // The focus moves on to the payment.
    QCOMPARE(QApplication::focusWidget(), d.payment);
    // The deposit already typed stays, and the account stays the ledger's Checking.
    QCOMPARE(d.deposit->text(), QStringLiteral("5.00"));
    QCOMPARE(d.simpleAccount->text(), QStringLiteral("Checking"));
}

void TestXItemDialogLedger::autoFillScales_data()
{
    addScaleRows();
}

// Copy all details and scale: the picked multiple's lines are fitted to the amount on
// display by the routine the ledger rows use.
void TestXItemDialogLedger::autoFillScales()
{
    // Each shared scale row gives the amount on display, the picked split's total and lines, the
    // expected result, and whether scaling is refused.
    QFETCH(qint64, current);
    QFETCH(qint64, picked);
    QFETCH(QList<qint64>, lines);
    QFETCH(qint64, wantAmount);
    QFETCH(QList<qint64>, wantLines);
    QFETCH(bool, refused);
    LedgerBudget b;
    setAutoFill(b, 1);
    QList<LedgerBudget::Line> split;
    for (int i = 0; i < lines.size(); ++i)
        split.append({ActMultKid, i % 2 == 0 ? b.food : b.rent, lines.at(i)});
    const qint32 past = b.accountMultiple(b.savings, QDate(2024, 5, 1), split, "Market");
    // The stored split must total the row's picked amount for the case to hold.
    QCOMPARE(b.data(past).amount, picked);

    Ledger ledger(0, b.checking);
    XItemDialog d(-1, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    // A negative amount is typed as a payment of its size, a positive one as a deposit, and zero
    // leaves both fields empty.
    if (current < 0)
        type(d.payment, OvMoney::fromRaw(-current).formatMoney(0));
    else if (current > 0)
        type(d.deposit, OvMoney::fromRaw(current).formatMoney(0));
    auto boxes = std::make_shared<Boxes>();
    answerBoxes(boxes, {}, 5);
    d.onCompleterSelected(past);
    drainEvents();
    if (refused) {
        // The form stays the simple one typed, with its amount.
        QCOMPARE(boxes->titles, QStringList{"Transaction Error"});
        QCOMPARE(boxes->texts, QStringList{scaledPastTheBoundMessage(current)});
        QCOMPARE(d.xType->currentIndex(), 0);
        QCOMPARE(d.toTemplate().amount, current);
        QVERIFY(d.actKidList.isEmpty());
        return;
    }
    QCOMPARE(boxes->titles, QStringList());

    // The form switches from the simple one at index 0 to index 2, whose lines fill actKidList.
    QCOMPARE(d.xType->currentIndex(), 2);
    QList<qint64> shown;
    for (const XTemplate& line : d.actKidList)
        shown << line.amount;
    // The line table shows the lines in its own order.
    std::sort(shown.begin(), shown.end());
    std::sort(wantLines.begin(), wantLines.end());
    QCOMPARE(shown, wantLines);
    const XTemplate form = d.toTemplate();
    QCOMPARE(form.amount, wantAmount);
    // The ledger's account, the form's date.
    QCOMPARE(d.actMultAccount->text(), QStringLiteral("Checking"));
    QCOMPARE(form.date, LedgerBudget::today());
    QCOMPARE(d.pyto->text(), QStringLiteral("Market"));
}

void TestXItemDialogLedger::amountWarningUnclears_data()
{
    // Each row gives whether the shown transaction was cleared, whether Revert follows the
    // auto-fill, the boxes expected on save, and the stored amount and cleared state.
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<bool>("revert");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<int>("state");
    const QStringList warned{QStringLiteral("Transaction Cleared.")};
    QTest::newRow("cleared, stored after the question") << true << false << warned << qint64(-3500) << 1;
    QTest::newRow("cleared, reverted, no question") << true << true << QStringList() << qint64(-2000) << 3;
    QTest::newRow("not cleared, no question") << false << false << QStringList() << qint64(-3500) << 1;
}

// Copying a past transaction of another amount onto a cleared one only fills the form; the
// store asks first, saying the transaction loses its mark, and then writes it uncleared.
// Revert takes the copy back, and nothing is asked.
void TestXItemDialogLedger::amountWarningUnclears()
{
    QFETCH(bool, cleared);
    QFETCH(bool, revert);
    QFETCH(QStringList, boxes);
    QFETCH(qint64, amount);
    QFETCH(int, state);
    LedgerBudget b;
    setAutoFill(b, 2);
    // The past transaction to copy: -3500, in another envelope.
    const qint32 past = b.simple(b.checking, b.rent, QDate(2024, 5, 1), -3500, "Market");
    XTemplate shownT;
    shownT.type = Simple;
    shownT.account = b.checking;
    shownT.envelope = b.food;
    shownT.date = QDate(2024, 6, 10);
    shownT.pyto = QStringLiteral("Shop");
    // The shown transaction of -2000 differs in amount, so a cleared one loses its mark when
    // stored with the copied amount.
    shownT.amount = -2000;
    shownT.actCleared = cleared ? Cleared : NotCleared;
    const qint32 xid = b.store(shownT);
    Ledger ledger(0, b.checking);
    XItemDialog d(xid, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    auto seen = std::make_shared<Boxes>();
    answerBoxes(seen, {}, 5);
    // Auto-fill only fills the form, so no box shows here.
    d.onCompleterSelected(past);
    drainEvents();
    QCOMPARE(seen->titles, QStringList());
    // The copied -3500 shows as a payment of 35.00.
    QCOMPARE(d.payment->text(), QStringLiteral("35.00"));
    if (revert) {
        // Revert takes the copy back; the memo edit then leaves a change that does not touch the
        // amount.
        d.onReset();
        type(d.memo, QStringLiteral("only the memo"));
    }
    answerBoxes(seen, {QMessageBox::Yes}, boxes.isEmpty() ? 5 : 1000);
    d.onClose();
    drainEvents();
    QCOMPARE(seen->titles, boxes);
    if (!boxes.isEmpty())
        QCOMPARE(
            seen->texts.first(),
            QStringLiteral("Saving this transaction changes these records:\n\nChecking: the cleared simple "
                           "transaction of -20.00 becomes a simple transaction of -35.00. It is no longer "
                           "cleared.\n\nSave it anyway?"));
    // Every row ends with the dialog accepted.
    QCOMPARE(d.result(), int(QDialog::Accepted));
    const XTemplate t = stored(b, xid);
    QCOMPARE(t.amount, amount);
    QCOMPARE(t.actCleared, qint32(state));
}

// A ledger opened before midnight and used after it: every new transaction it proposes is
// dated the day it is proposed on, through Ctrl+Insert, Save & New, New and Clone.
void TestXItemDialogLedger::newDayAfterMidnight_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QDate>("eve");
    // Each side meets a month change and a year change at midnight.
    for (const int side : {0, 1}) {
        const char* name = side == 0 ? "account" : "envelope";
        QTest::addRow("%s, 31 March to 1 April", name) << side << QDate(2024, 3, 31);
        QTest::addRow("%s, 31 December to 1 January", name) << side << QDate(2024, 12, 31);
    }
}

void TestXItemDialogLedger::newDayAfterMidnight()
{
    QFETCH(int, side);
    QFETCH(QDate, eve);
    LedgerBudget b;
    b.simple(b.checking, b.food, eve.addDays(-3), -500, "First");
    // The clock reads 23:50 on the eve while the ledger is made.
    testsupport::FixedClock clock(QDateTime(eve, QTime(23, 50)));
    Ledger ledger(side, side == 0 ? b.checking : b.food);
    ledger.view.show();
    const QDate morning = eve.addDays(1);
    // The clock passes midnight before any editor opens, so every proposed date must be read at
    // the time of proposing.
    clock.set(QDateTime(morning, QTime(0, 10)));
    const QString today = writeDateField(morning);

    QStringList proposed;
    QList<QDate> booked;
    // Records the date proposed on opening, after Save & New, and after New a day later, plus the
    // dates Save & New and Clone store.
    whenModal<XItemDialog>([&](XItemDialog* d) {
        proposed << d->date->text();
        d->pyto->setText(QStringLiteral("Baker"));
        type(d->payment, QStringLiteral("5"));
        d->onOk();
        booked << stored(b, ledger.view.currentXid()).date;
        proposed << d->date->text();
        // The next morning again: New, then Clone of what was typed into it.
        clock.set(QDateTime(morning.addDays(1), QTime(0, 5)));
        d->onNew();
        proposed << d->date->text();
        d->pyto->setText(QStringLiteral("Grocer"));
        type(d->payment, QStringLiteral("7"));
        d->onClone();
        booked << stored(b, d->xid).date;
        d->reject();
    });
    // Ctrl+Insert opens the editor on a new transaction.
    QTest::keyClick(&ledger.view, Qt::Key_Insert, Qt::ControlModifier);
    // Opening and Save & New both propose the morning; New after the next midnight proposes the
    // following day.
    QCOMPARE(proposed, QStringList({today, today, writeDateField(morning.addDays(1))}));
    QCOMPARE(booked, QList<QDate>({morning, morning.addDays(1)}));
}

// In every kind of locale: a transaction saved unchanged stores nothing and asks nothing,
// its date cell takes back the text it gives its editor, and a new one is stored on the
// day the form proposes.
void TestXItemDialogLedger::datesInEveryLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    // Named locales with their own digits or date forms, plus the shared locale sample.
    for (const char* name : {"ar_EG", "ar_SA", "fa_IR", "bn_BD", "mr_IN", "ne_NP", "sv_SE", "hu_HU"})
        QTest::newRow(name) << QLocale(QString::fromLatin1(name));
    for (const QLocale& locale : testsupport::localeSample())
        QTest::newRow(qPrintable(locale.name() + QLatin1Char(' ') + locale.bcp47Name())) << locale;
}

void TestXItemDialogLedger::datesInEveryLocale()
{
    QFETCH(QLocale, locale);
    // Applies to the whole test body; init sets US English again for the next one.
    QLocale::setDefault(locale);
    LedgerBudget b;
    const QDate day(2024, 2, 29);
    const qint32 xid = b.simple(b.checking, b.food, day, -500, "First", "101", "memo");
    Ledger ledger(0, b.checking);
    int changed = 0;
    connect(&b.doc.manager, &XManager::xItemChanged, this, [&changed]() { ++changed; });
    auto boxes = std::make_shared<Boxes>();
    answerBoxes(boxes, {}, 5);
    {
        XItemDialog d(xid, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
        d.onClose();
        drainEvents();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }
    QCOMPARE(boxes->titles, QStringList());
    QCOMPARE(changed, 0);

    const QModelIndex cell = ledger.cell(xid, XDataField::Date);
    // Writing back the edit text of the Date cell must succeed and keep the stored day, February
    // 29.
    QVERIFY(ledger.model.setData(cell, ledger.model.data(cell, Qt::EditRole)));
    QCOMPARE(stored(b, xid).date, day);
    // The shown text must parse back to the same day.
    QVERIFY(readStorableDate(ledger.model.data(cell, Qt::DisplayRole).toString())
            == std::optional<QDate>(day));

    XItemDialog d(-1, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    d.pyto->setText(QStringLiteral("Baker"));
    type(d.payment, QStringLiteral("5"));
    answerBoxes(boxes, {}, 5);
    d.onClose();
    drainEvents();
    QCOMPARE(boxes->titles, QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // A new transaction stored unchanged in date is booked on the day the budget takes as today.
    QCOMPARE(stored(b, d.xid).date, LedgerBudget::today());
}

QTEST_MAIN(TestXItemDialogLedger)
#include "tst_xitemdialogledger.moc"
