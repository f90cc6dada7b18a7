// The transaction editor asks before it changes what the user does not see: auto-fill fills
// the form and nothing else, a store that would remove or change records of other accounts
// or cleared records names them first, a change of kind asks before split lines are dropped,
// and Escape, Cancel and the close box ask before typed changes are thrown away. Each case
// runs through the real editor over a ledger, and the budget is saved and read again.
#include "ledger/xitemdialog.h"

#include "foundation/ovdatefield.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xtemplatemultmodel.h"
#include "ledger/xtemplatemultview.h"
#include "ledger/xviewconfig.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

#include "tests/ledger/ledgerbudget.h"
#include "tests/support/whenmodal.h"

namespace {

using testsupport::whenModal;

void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    emit field->editingFinished();
}

// The data file's bytes, but for the count of sessions in its header, which every reading
// raises.
QByteArray withoutSessions(QByteArray bytes)
{
    if (bytes.size() >= 20)
        bytes.replace(16, 4, QByteArray(4, '\0'));
    return bytes;
}

// The budget as its data file holds it.
QByteArray fileBytes(LedgerBudget& b)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("budget.vmq"));
    b.doc.save(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return withoutSessions(file.readAll());
}

// Saves the budget and reads it again; saved once more, it gives the same bytes.
void saveAndReopen(LedgerBudget& b)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("budget.vmq"));
    b.doc.save(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = withoutSessions(file.readAll());
    b.doc.load(path);
    QCOMPARE(fileBytes(b), saved);
}

// Balance and cleared balance of Checking, Savings and Card, in hundredths.
QList<qint64> balances(LedgerBudget& b)
{
    QList<qint64> out;
    for (const qint32 id : {b.checking, b.savings, b.card}) {
        const AccountNode* node = b.doc.accounts.accountById(id);
        out << node->balance() << node->clearedBalance();
    }
    return out;
}

std::map<qint32, XData> liveRecords(LedgerBudget& b)
{
    std::map<qint32, XData> records;
    for (qint32 xid = 0; xid < b.doc.manager.slotCount(); ++xid) {
        const XData& d = b.doc.manager.data(xid);
        if (d.type >= Xfer && d.type <= EnvMultKidXfer)
            records.emplace(xid, d);
    }
    return records;
}

// Every cleared or pending mark kept belongs to a record that was there before with the
// same account, amount and date: what a statement showed of it.
QString staleMarks(const std::map<qint32, XData>& before, const std::map<qint32, XData>& after)
{
    QStringList stale;
    for (const auto& [xid, d] : after) {
        if (d.actCleared == NotCleared && d.envCleared == NotCleared)
            continue;
        const auto was = before.find(xid);
        const bool same = was != before.end() && was->second.account == d.account
                          && was->second.amount == d.amount && was->second.date == d.date;
        if (!same)
            stale << QStringLiteral("record %1 (%2)").arg(xid).arg(d.amount);
    }
    return stale.join(QLatin1String(", "));
}

// "Split Mart" of Checking, pending: Food -50.00, Rent -30.25 and 20.00 to Savings, whose
// Savings side is cleared.
qint32 splitMart(LedgerBudget& b)
{
    XTemplate t;
    t.type = ActMult;
    t.account = b.checking;
    t.date = QDate(2024, 6, 3);
    t.pyto = QStringLiteral("Split Mart");
    t.actCleared = Pending;
    const auto add = [&t](qint32 type, qint32 node, qint64 amount) {
        XTemplate line;
        line.type = type;
        (type == ActMultKid ? line.envelope : line.account) = node;
        line.amount = amount;
        if (type == ActMultKidXfer)
            line.actCleared = Cleared;
        t.actKidList << line;
        t.amount += amount;
    };
    add(ActMultKid, b.food, -5000);
    add(ActMultKid, b.rent, -3025);
    add(ActMultKidXfer, b.savings, -2000);
    return b.store(t);
}

// 500.00 from Checking to Savings, the Savings side cleared.
qint32 moveToSavings(LedgerBudget& b)
{
    const qint32 xid = b.transfer(b.checking, b.savings, -1, -1, QDate(2024, 6, 4), 50000, "Move");
    XTemplate t(*b.item(xid));
    t.actCleared2 = Cleared;
    b.doc.manager.updateFromTemplate(t);
    return xid;
}

// A not cleared payment of Checking.
qint32 shopping(LedgerBudget& b)
{
    return b.simple(b.checking, b.food, QDate(2024, 6, 5), -2000, "Shop");
}

qint32 shapeNamed(LedgerBudget& b, const QString& shape)
{
    if (shape == QLatin1String("split"))
        return splitMart(b);
    if (shape == QLatin1String("transfer"))
        return moveToSavings(b);
    return shopping(b);
}

const QString askFirst =
    QStringLiteral("Saving this transaction changes these records:\n\n%1\n\nSave it anyway?");
const QString savingsLineRemoved = QStringLiteral("Savings: the cleared split line of 20.00 is removed.");

} // namespace

class TestXItemDialogGuards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void autoFillAsksBeforeOtherRecords_data();
    void autoFillAsksBeforeOtherRecords();
    void kindChangeAsksBeforeLines_data();
    void kindChangeAsksBeforeLines();
    void typedChangesOfMarkedRecords_data();
    void typedChangesOfMarkedRecords();
    void discardAsks_data();
    void discardAsks();
    void splitCellThenEscape();
};

void TestXItemDialogGuards::initTestCase()
{
    Q_INIT_RESOURCE(velmora);
}

void TestXItemDialogGuards::autoFillAsksBeforeOtherRecords_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("side");       // 0 the Checking ledger, 1 the Food ledger
    QTest::addColumn<QString>("picked"); // "rent": Landlord of Checking; "card": Landlord of Card
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<qint64>>("after"); // Checking, Savings, Card: balance, cleared

    const QStringList cleared{QStringLiteral("Transaction Cleared.")};
    const QString splitMoves = QStringLiteral("Checking: the pending split of -100.25 becomes a simple "
                                              "transaction of -100.25 in Card. It is no longer pending.");
    const QString transferRemoved = QStringLiteral("Savings: the cleared transfer of 500.00 is removed.");
    // Every figure holds the picked Landlord payment too: -700.00 in Checking, or -650.00 in
    // Card, neither cleared. Split Mart alone: Checking -100.25 (all of it pending), Savings
    // 20.00 cleared; the transfer alone: Checking -500.00, Savings 500.00 cleared. Scaled to
    // the split's own amount, the Checking side keeps its account, amount and date, and so
    // its mark.
    QTest::newRow("split, scaled, No")
        << "split" << 0 << "rent" << 1 << false << cleared << QStringList{savingsLineRemoved}
        << QList<qint64>{-80025, -10025, 2000, 2000, 0, 0};
    QTest::newRow("split, scaled, Yes")
        << "split" << 0 << "rent" << 1 << true << cleared << QStringList{savingsLineRemoved}
        << QList<qint64>{-80025, -10025, 0, 0, 0, 0};
    QTest::newRow("split, copied, Yes")
        << "split" << 0 << "rent" << 2 << true << cleared
        << QStringList{QStringLiteral(
                           "Checking: the pending split of -100.25 becomes a simple transaction of "
                           "-700.00. It is no longer pending."),
                       savingsLineRemoved}
        << QList<qint64>{-140000, 0, 0, 0, 0, 0};
    QTest::newRow("transfer, copied, No")
        << "transfer" << 0 << "rent" << 2 << false << cleared << QStringList{transferRemoved}
        << QList<qint64>{-120000, 0, 50000, 50000, 0, 0};
    QTest::newRow("transfer, scaled, Yes")
        << "transfer" << 0 << "rent" << 1 << true << cleared << QStringList{transferRemoved}
        << QList<qint64>{-120000, 0, 0, 0, 0, 0};
    // From the Food ledger the envelope stays; the picked payment's account would move the
    // record out of Checking, which the question names.
    QTest::newRow("split in an envelope ledger, scaled, No")
        << "split" << 1 << "card" << 1 << false << cleared << QStringList{splitMoves, savingsLineRemoved}
        << QList<qint64>{-10025, -10025, 2000, 2000, -65000, 0};
    QTest::newRow("split in an envelope ledger, scaled, Yes")
        << "split" << 1 << "card" << 1 << true << cleared << QStringList{splitMoves, savingsLineRemoved}
        << QList<qint64>{0, 0, 0, 0, -75025, 0};
    QTest::newRow("simple in an envelope ledger, copied, Yes")
        << "simple" << 1 << "card" << 2 << true << QStringList{QStringLiteral("Other Accounts Change")}
        << QStringList{QStringLiteral(
               "Checking: the simple transaction of -20.00 becomes a simple transaction "
               "of -650.00 in Card.")}
        << QList<qint64>{0, 0, 0, 0, -130000, 0};
    // Nothing beyond the shown account and nothing cleared: stored without a question.
    QTest::newRow("simple in its account ledger, copied")
        << "simple" << 0 << "rent" << 2 << true << QStringList() << QStringList()
        << QList<qint64>{-140000, 0, 0, 0, 0, 0};
}

// Auto-fill changes the form only; Save & Close then names every record of another account
// and every cleared record that the store would remove or change. No stores nothing and keeps
// the editor open; Yes stores, and no cleared mark stays on a record that changed.
void TestXItemDialogGuards::autoFillAsksBeforeOtherRecords()
{
    QFETCH(QString, shape);
    QFETCH(int, side);
    QFETCH(QString, picked);
    QFETCH(int, choice);
    QFETCH(bool, yes);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, lines);
    QFETCH(QList<qint64>, after);

    LedgerBudget b;
    setAutoFill(b, choice);
    const qint32 past = picked == QLatin1String("card")
                            ? b.simple(b.card, b.rent, QDate(2024, 5, 1), -65000, "Landlord")
                            : b.simple(b.checking, b.rent, QDate(2024, 5, 1), -70000, "Landlord");
    const qint32 xid = shapeNamed(b, shape);
    const QByteArray bytesBefore = fileBytes(b);
    const std::map<qint32, XData> recordsBefore = liveRecords(b);

    Ledger ledger(side, side == 0 ? b.checking : b.food);
    XItemDialog d(xid, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto seen = std::make_shared<Boxes>();
    // Filling the form asks nothing and stores nothing.
    answerBoxes(seen, {}, 5);
    d.onCompleterSelected(past);
    drainEvents();
    QCOMPARE(seen->titles, QStringList());
    QCOMPARE(fileBytes(b), bytesBefore);
    if (side == 1)
        QCOMPARE(d.simpleEnvelope->text(), QStringLiteral("Food"));
    else
        QCOMPARE(d.simpleAccount->text(), QStringLiteral("Checking"));

    answerBoxes(seen, {yes ? QMessageBox::Yes : QMessageBox::No}, titles.isEmpty() ? 5 : 1000);
    d.buttonBox->button(QDialogButtonBox::Close)->click();
    drainEvents();
    QCOMPARE(seen->titles, titles);
    if (!lines.isEmpty())
        QCOMPARE(seen->texts.value(0), askFirst.arg(lines.join(QLatin1Char('\n'))));
    QCOMPARE(d.isVisible(), !yes);
    if (!yes)
        QCOMPARE(fileBytes(b), bytesBefore);
    QCOMPARE(staleMarks(recordsBefore, liveRecords(b)), QString());

    saveAndReopen(b);
    QCOMPARE(balances(b), after);
}

void TestXItemDialogGuards::kindChangeAsksBeforeLines_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("kind");  // the xType index switched to
    QTest::addColumn<bool>("back"); // switched back to the split before saving
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("storedType");
    QTest::addColumn<qint64>("storedAmount");
    QTest::addColumn<int>("records");

    const QStringList dropped{QStringLiteral("Split Lines Dropped")};
    const QString simpleText =
        QStringLiteral("Saved as a simple transaction, this transaction keeps none of its split lines:\n\n"
                       "Food: -10.00\nRent: -20.00\n\nSave it without them?");
    QTest::newRow("existing split to simple, No")
        << true << 0 << false << false << dropped << simpleText << qint32(ActMult) << qint64(-3000) << 3;
    QTest::newRow("existing split to simple, Yes")
        << true << 0 << false << true << dropped << simpleText << qint32(Simple) << qint64(-3000) << 1;
    QTest::newRow("existing split to transfer, No")
        << true << 1 << false << false << dropped
        << QStringLiteral("Saved as a transfer, this transaction keeps none of its split lines:\n\n"
                          "Food: -10.00\nRent: -20.00\n\nSave it without them?")
        << qint32(ActMult) << qint64(-3000) << 3;
    QTest::newRow("existing split to simple and back")
        << true << 0 << true << true << QStringList() << QString() << qint32(ActMult) << qint64(-3000) << 3;
    QTest::newRow("new split to simple, No")
        << false << 0 << false << false << dropped << simpleText << qint32(NoType) << qint64(0) << 0;
    QTest::newRow("new split to simple, Yes")
        << false << 0 << false << true << dropped << simpleText << qint32(Simple) << qint64(-3000) << 1;
}

// Switching the kind of a transaction with split lines keeps the lines in the form; saving it
// as a kind without lines asks first, naming them. No stores nothing.
void TestXItemDialogGuards::kindChangeAsksBeforeLines()
{
    QFETCH(bool, existing);
    QFETCH(int, kind);
    QFETCH(bool, back);
    QFETCH(bool, yes);
    QFETCH(QStringList, titles);
    QFETCH(QString, text);
    QFETCH(qint32, storedType);
    QFETCH(qint64, storedAmount);
    QFETCH(int, records);

    LedgerBudget b;
    const QList<LedgerBudget::Line> split{{ActMultKid, b.food, -1000}, {ActMultKid, b.rent, -2000}};
    qint32 xid = -1;
    if (existing)
        xid = b.accountMultiple(b.checking, QDate(2024, 6, 3), split, "Market");
    const QByteArray bytesBefore = fileBytes(b);
    Ledger ledger(0, b.checking);
    XTemplate base = ledger.model.newTemplate;
    if (!existing) {
        // Typed into a new split: the same lines through the editor's own list.
        base.type = ActMult;
        base.account = b.checking;
    }
    XItemDialog d(xid, base, &ledger.view, XDataField::None, &ledger.view);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    if (!existing) {
        type(d.pyto, QStringLiteral("Market"));
        type(d.payment, QStringLiteral("30"));
        for (const LedgerBudget::Line& l : split) {
            XTemplate line;
            line.type = l.type;
            line.envelope = l.node;
            line.amount = l.amount;
            d.actKidList << line;
        }
        d.actMultView->model->refresh(true, true);
    }
    auto seen = std::make_shared<Boxes>();
    answerBoxes(seen, {}, 5);
    d.xType->setCurrentIndex(kind);
    drainEvents();
    QCOMPARE(seen->titles, QStringList());
    if (kind == 1) {
        // A transfer from Checking to Savings.
        d.cbAccountXfer->setChecked(true);
        const QSignalBlocker asTyped(d.xferAccountTo);
        d.xferAccountTo->setText(QStringLiteral("Savings"));
    }
    if (back)
        d.xType->setCurrentIndex(2);
    if (!existing || back)
        type(d.memo, QStringLiteral("typed"));

    answerBoxes(seen, {yes ? QMessageBox::Yes : QMessageBox::No}, titles.isEmpty() ? 5 : 1000);
    d.buttonBox->button(QDialogButtonBox::Close)->click();
    drainEvents();
    QCOMPARE(seen->titles, titles);
    if (!text.isEmpty())
        QCOMPARE(seen->texts.value(0), text);
    if (!yes && !titles.isEmpty()) {
        QVERIFY(d.isVisible());
        QCOMPARE(fileBytes(b), bytesBefore);
        // The lines are still there to switch back to.
        QCOMPARE(d.actKidList.size(), 2);
    }
    saveAndReopen(b);
    QCOMPARE(int(liveRecords(b).size()), records);
    if (records > 0) {
        const XData& stored = b.data(liveRecords(b).begin()->first);
        QCOMPARE(stored.type, storedType);
        QCOMPARE(stored.amount, storedAmount);
        QCOMPARE(b.doc.accounts.accountById(b.checking)->balance(), storedAmount);
    }
}

void TestXItemDialogGuards::typedChangesOfMarkedRecords_data()
{
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("asked"); // the record's line of the question, empty: none
    QTest::addColumn<int>("state");

    QTest::newRow("cleared, memo") << true << "memo"
                                   << "note" << QString() << int(Cleared);
    QTest::newRow("cleared, amount") << true << "payment"
                                     << "25"
                                     << "Checking: the cleared simple transaction of -20.00 becomes a simple "
                                        "transaction of -25.00. It is no longer cleared."
                                     << int(NotCleared);
    QTest::newRow("cleared, date")
        << true << "date" << writeDateField(QDate(2024, 6, 7))
        << QStringLiteral(
               "Checking: the cleared simple transaction of -20.00 becomes a simple transaction of "
               "-20.00, dated %1. It is no longer cleared.")
               .arg(writeDateField(QDate(2024, 6, 7)))
        << int(NotCleared);
    QTest::newRow("not cleared, amount") << false << "payment"
                                         << "25" << QString() << int(NotCleared);
}

// What the user types into a cleared transaction is asked about as well when it changes the
// amount or the date, since the mark then goes; a memo keeps it without a question.
void TestXItemDialogGuards::typedChangesOfMarkedRecords()
{
    QFETCH(bool, cleared);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, asked);
    QFETCH(int, state);

    LedgerBudget b;
    const qint32 xid = shopping(b);
    if (cleared) {
        XTemplate t(*b.item(xid));
        t.actCleared = Cleared;
        b.doc.manager.updateFromTemplate(t);
    }
    Ledger ledger(0, b.checking);
    XItemDialog d(xid, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    type(d.findChild<QLineEdit*>(field), text);
    auto seen = std::make_shared<Boxes>();
    answerBoxes(seen, {QMessageBox::Yes}, asked.isEmpty() ? 5 : 1000);
    d.buttonBox->button(QDialogButtonBox::Close)->click();
    drainEvents();
    QCOMPARE(seen->texts, asked.isEmpty() ? QStringList() : QStringList{askFirst.arg(asked)});
    QVERIFY(!d.isVisible());
    saveAndReopen(b);
    QCOMPARE(b.data(xid).actCleared, qint32(state));
    QCOMPARE(b.doc.accounts.accountById(b.checking)->clearedBalance(),
             state == Cleared ? b.data(xid).amount : qint64(0));
}

void TestXItemDialogGuards::discardAsks_data()
{
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QString>("how"); // "escape", "cancel" or "close box"
    QTest::addColumn<int>("answer");  // QMessageBox::StandardButton
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("stored");

    const QStringList asked{QStringLiteral("Transaction Changed")};
    const int none = QMessageBox::NoButton;
    for (const char* how : {"escape", "cancel", "close box"}) {
        const QString h = QString::fromLatin1(how);
        QTest::addRow("%s, unchanged", how) << false << h << none << QStringList() << false << false;
        QTest::addRow("%s, typed, No", how) << true << h << int(QMessageBox::No) << asked << false << false;
        QTest::addRow("%s, typed, Cancel", how)
            << true << h << int(QMessageBox::Cancel) << asked << true << false;
        QTest::addRow("%s, typed, Yes", how) << true << h << int(QMessageBox::Yes) << asked << false << true;
    }
}

// Leaving an editor that holds typed changes asks as closing a changed budget does; an
// unchanged editor closes at once.
void TestXItemDialogGuards::discardAsks()
{
    QFETCH(bool, typed);
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(QStringList, titles);
    QFETCH(bool, open);
    QFETCH(bool, stored);

    LedgerBudget b;
    const qint32 xid = shopping(b);
    const QByteArray bytesBefore = fileBytes(b);
    Ledger ledger(0, b.checking);
    XItemDialog d(xid, ledger.model.newTemplate, &ledger.view, XDataField::None, &ledger.view);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    if (typed)
        type(d.memo, QStringLiteral("typed"));
    auto seen = std::make_shared<Boxes>();
    answerBoxes(seen, {QMessageBox::StandardButton(answer)}, titles.isEmpty() ? 5 : 1000);
    if (how == QLatin1String("escape"))
        QTest::keyClick(d.memo, Qt::Key_Escape);
    else if (how == QLatin1String("cancel"))
        d.buttonBox->button(QDialogButtonBox::Cancel)->click();
    else
        d.close();
    drainEvents();
    QCOMPARE(seen->titles, titles);
    if (!titles.isEmpty())
        QCOMPARE(seen->texts.value(0), QStringLiteral("Transaction has changed. Would you like to save it?"));
    QCOMPARE(d.isVisible(), open);
    if (open)
        QCOMPARE(d.memo->text(), QStringLiteral("typed"));
    saveAndReopen(b);
    if (stored)
        QCOMPARE(XData::text(b.data(xid).memo), QStringLiteral("typed"));
    else
        QCOMPARE(fileBytes(b), bytesBefore);
}

// A split typed line by line, the last cell ended by Return: the next Escape asks, and
// Cancel keeps every line.
void TestXItemDialogGuards::splitCellThenEscape()
{
    LedgerBudget b;
    Ledger ledger(0, b.checking);
    XTemplate base = ledger.model.newTemplate;
    base.type = ActMult;
    base.account = b.checking;
    XItemDialog d(-1, base, &ledger.view, XDataField::None, &ledger.view);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    type(d.pyto, QStringLiteral("FreshMart"));
    type(d.payment, QStringLiteral("84.60"));
    d.onAddMultAct();
    QCOMPARE(d.actKidList.size(), 1);
    QTableView* lines = d.actMultView;
    const QModelIndex amount = lines->model()->index(0, 3);
    lines->setFocus();
    lines->setCurrentIndex(amount);
    lines->edit(amount);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("50"));
    QTest::keyClick(editor, Qt::Key_Return);
    drainEvents();

    auto seen = std::make_shared<Boxes>();
    answerBoxes(seen, {QMessageBox::Cancel});
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_Escape);
    drainEvents();
    QCOMPARE(seen->titles, QStringList{QStringLiteral("Transaction Changed")});
    QVERIFY(d.isVisible());
    QCOMPARE(d.actKidList.size(), 1);
    QCOMPARE(d.actKidList.first().amount, qint64(-5000));
    QCOMPARE(b.doc.manager.slotCount(), 0);
}

QTEST_MAIN(TestXItemDialogGuards)
#include "tst_xitemdialogguards.moc"
