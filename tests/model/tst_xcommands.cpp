/*
 * Tests of XManager's commands for creating, updating, deleting and search-and-replace on
 * transactions, run against an XCommandsFixture that supplies accounts, envelopes, a manager and a
 * log of the manager's announcements. The helpers at the top build XTemplates for simple, transfer
 * and account-multiple transactions and read text fields back through XData::text. A test usually
 * adds accounts and envelopes, creates records, drains the log with takeLog, then runs one command
 * and checks slot numbers, log entries such as "C0", "X0" and "D3", balances, the free-slot list,
 * rootsEqual and validateAll. Refusals are caught as OvRefusal texts, after which the store, the
 * free list and the log must be as they were.
 */
#include <QtTest>

#include "foundation/ovrefusal.h"
#include "model/xfilter.h"
#include "model/xindex.h"
#include "tests/support/templatelines.h"
#include "tests/support/thrown.h"
#include "xcommandsfixture.h"

using testsupport::lineOf;

namespace {

// Default date of every helper template; march12 gives a later date for bank matches and
// out-of-order transfer sides.
const QDate march10(2024, 3, 10);
const QDate march12(2024, 3, 12);

// Besides the given fields, every simple template carries code "101" and memo "weekly"; replaceAll
// relies on that memo never matching its searches, and createSimple overrides both to test
// truncation.
XTemplate simpleTemplate(qint32 account, qint32 envelope, qint64 amount, const QString& pyto = "Shop")
{
    XTemplate t;
    t.type = Simple;
    t.account = account;
    t.envelope = envelope;
    t.amount = amount;
    t.date = march10;
    t.code = "101";
    t.memo = "weekly";
    t.pyto = pyto;
    return t;
}

// The amount is that of the first account's side; createTransfer shows the far side stored with
// the opposite sign (-2500 becomes 2500) and with pyto2 as its payee.
XTemplate transferTemplate(qint32 from, qint32 to, qint64 amount)
{
    XTemplate t;
    t.type = Xfer;
    t.account = from;
    t.account2 = to;
    t.amount = amount;
    t.date = march10;
    t.date2 = march10;
    t.pyto = "Move";
    t.pyto2 = "Move back";
    return t;
}

// The multiple's amount is the sum of all line amounts added to the template's starting amount, so
// a test that includes a line the multiple will not take, as createAccountMultiple does, must set
// the total itself.
XTemplate actMultTemplate(qint32 account, const QList<XTemplate>& lines)
{
    XTemplate t;
    t.type = ActMult;
    t.account = account;
    t.date = march10;
    t.pyto = "Rent";
    t.actKidList = lines;
    for (const XTemplate& l : lines)
        t.amount += l.amount;
    return t;
}

// Reads the stored memo of a slot as text, so tests see it after any truncation or rewriting by
// the store.
QString memoOf(XManager& m, qint32 xid)
{
    return XData::text(m.data(xid).memo);
}

// Whether the wanted entries occur in the log in this order, others between them.
bool inOrder(const QStringList& log, const QStringList& wanted)
{
    // Each wanted entry is searched for from just past the previous hit. Example: log
    // {"X0","C4","D2"} with wanted {"X0","D2"} finds X0 at 0, then D2 at 2, giving true; wanted
    // {"D2","X0"} finds D2 at 2, then finds no X0 from 3, giving false.
    qsizetype from = 0;
    for (const QString& entry : wanted) {
        from = log.indexOf(entry, from);
        if (from < 0)
            return false;
        // Moving past the hit stops one log entry from satisfying two wanted entries, so a name
        // listed twice must occur twice.
        ++from;
    }
    return true;
}

QString codeOf(XManager& m, qint32 xid)
{
    return XData::text(m.data(xid).code);
}

// Every slot's marks the data file does not keep, found by looking at each slot: what the
// store's own list of marked slots must give.
QList<QList<qint32>> everyMarkedSlot(XManager& m)
{
    // Rows come out in ascending xid order, one per non-free slot, as {xid, account side, envelope
    // side, imported as 0 or 1}; listedMarks must produce the same rows in the same order for the
    // comparison to pass.
    QList<QList<qint32>> marks;
    for (qint32 xid = 0; xid < m.slotCount(); ++xid) {
        const XData& r = m.data(xid);
        // Free slots are skipped even if their fields still hold a mark, so a deleted marked
        // record must leave the store's list.
        if (!r.isFree() && (r.actCleared == Pending || r.envCleared == Pending || r.imported))
            marks << QList<qint32>{xid, r.actCleared, r.envCleared, r.imported ? 1 : 0};
    }
    return marks;
}

// Converts the store's own list into the row shape of everyMarkedSlot; comparing whole lists
// checks order and duplicates as well as content.
QList<QList<qint32>> listedMarks(XManager& m)
{
    QList<QList<qint32>> marks;
    for (const XRecordMarks& mark : m.unstoredMarks())
        marks << QList<qint32>{mark.xid, mark.actCleared, mark.envCleared, mark.imported ? 1 : 0};
    return marks;
}

// The steps of a row: the budget, and a check to run between them.
using MarkSteps =
    std::function<void(XCommandsFixture&, qint32 bank, qint32 food, const std::function<void()>& check)>;

} // namespace

// Registers the step function type so QTest::addColumn and QFETCH can carry it in a data row.
Q_DECLARE_METATYPE(MarkSteps)

class TestXCommands : public QObject
{
    Q_OBJECT

private slots:
    void unstoredMarksFollowEveryWrite_data();
    void unstoredMarksFollowEveryWrite();
    void createSimple();
    void createRefusesBadType_data();
    void createRefusesBadType();
    void createTransfer();
    void createAccountMultiple();
    void createEnvelopeMultiple();
    void refusesAccountGroups_data();
    void refusesAccountGroups();
    void updateSimpleToTransferAndBack();
    void updateMultipleLines();
    void updateMultipleTypeChanges();
    void updateSkipsForeignLines();
    void updateRefusesBadTemplates();
    void deleteOrderAndSlotReuse();
    void deleteRefusesDeletingAndFreed();
    void replaceAll_data();
    void replaceAll();
    void replaceOverMultipleLines();
    void replaceAllRefuses_data();
    void replaceAllRefuses();
    void accountDeletionKeepsRootsEqual_data();
    void accountDeletionKeepsRootsEqual();
};

void TestXCommands::unstoredMarksFollowEveryWrite_data()
{
    // Each row gives steps to run and the number of marked slots expected once they finish.
    QTest::addColumn<MarkSteps>("steps");
    QTest::addColumn<int>("marked");
    // Takes the template by value and marks only its account side Pending, leaving the envelope
    // side and imported flag as the template has them.
    const auto pending = [](XTemplate t) {
        t.actCleared = Pending;
        return t;
    };
    // Only the first record is marked, so one mark is expected.
    QTest::newRow("created pending, and plain")
        << MarkSteps([=](XCommandsFixture& f, qint32 bank, qint32 food, const auto&) {
               f.manager.createItem(pending(simpleTemplate(bank, food, -100)));
               f.manager.createItem(simpleTemplate(bank, food, -200));
           })
        << 1;
    // Setting Pending through setField must add the slot to the list, and setting NotCleared again
    // must take it off, leaving only the imported record.
    QTest::newRow("imported, then pending and cleared again through a field")
        << MarkSteps([=](XCommandsFixture& f, qint32 bank, qint32 food, const auto& check) {
               f.manager.createItem(simpleTemplate(bank, food, -100))->markImported();
               XItem* other = f.manager.createItem(simpleTemplate(bank, food, -200));
               check();
               other->setField(XDataField::ActClr, qint32(Pending));
               check();
               other->setField(XDataField::ActClr, qint32(NotCleared));
           })
        << 1;
    // The pending mark sits on the transfer's far side, created by the store rather than passed in
    // directly, and on the second line of the split; both must be listed, giving 2.
    QTest::newRow("a transfer's far side and a multiple's line")
        << MarkSteps([=](XCommandsFixture& f, qint32 bank, qint32 food, const auto&) {
               const qint32 savings = f.addAccount("Savings");
               XTemplate move = transferTemplate(bank, savings, -300);
               move.actCleared2 = Pending;
               f.manager.createItem(move);
               XTemplate split = actMultTemplate(
                   bank, {lineOf(ActMultKid, food, -40, "Food"), lineOf(ActMultKid, 0, -60, "Rest")});
               split.actKidList[1].envCleared = Pending;
               f.manager.createItem(split);
           })
        << 2;
    // Record 0 is freed, and the next create takes slot 0 again because the latest freed slot is
    // reused first, so the slot's old mark must go and the imported mark must take its place: one
    // mark in all.
    QTest::newRow("deleted while marked, its slot taken again by a marked record")
        << MarkSteps([=](XCommandsFixture& f, qint32 bank, qint32 food, const auto& check) {
               XItem* first = f.manager.createItem(pending(simpleTemplate(bank, food, -100)));
               f.manager.createItem(simpleTemplate(bank, food, -200));
               check();
               f.manager.deleteItem(first);
               check();
               f.manager.createItem(simpleTemplate(bank, food, -300))->markImported();
           })
        << 1;
    // An update that writes Pending through a template must add the existing slot to the list.
    QTest::newRow("updated from a template")
        << MarkSteps([=](XCommandsFixture& f, qint32 bank, qint32 food, const auto& check) {
               XItem* item = f.manager.createItem(simpleTemplate(bank, food, -100));
               check();
               XTemplate t = pending(simpleTemplate(bank, food, -100));
               t.memo = QStringLiteral("monthly");
               t.xid = item->xid();
               f.manager.updateFromTemplate(t);
           })
        << 1;
    // The trial's Pending write is undone, so no mark may remain listed afterwards.
    QTest::newRow("a trial's writes put back")
        << MarkSteps([=](XCommandsFixture& f, qint32 bank, qint32 food, const auto&) {
               XItem* item = f.manager.createItem(simpleTemplate(bank, food, -100));
               f.manager.unstoredMarks();
               f.manager.trialWrites([&] { item->setField(XDataField::ActClr, qint32(Pending)); });
           })
        << 0;
    // Marks are saved before streaming because reading the stream back leaves only what the file
    // holds; restoreMarks then puts back the two saved marks, which with the hand-set pending side
    // make 3.
    QTest::newRow("read from a stream, then marks put back")
        << MarkSteps([=](XCommandsFixture& f, qint32 bank, qint32 food, const auto& check) {
               f.manager.createItem(pending(simpleTemplate(bank, food, -100)));
               f.manager.createItem(simpleTemplate(bank, food, -200))->markImported();
               const std::vector<XRecordMarks> marks = f.manager.unstoredMarks();
               f.manager.createItem(simpleTemplate(bank, food, -300));
               QByteArray bytes;
               {
                   QDataStream out(&bytes, QIODevice::WriteOnly);
                   out << f.manager;
               }
               // The file keeps no pending side, but one written so by hand reads as one: the
               // third record's account side (after the section's version and count, two records
               // and the third's five links and two dates).
               const qsizetype stored = 8 + 2 * (bytes.size() - 8 - 4) / 3 + 20 + 16;
               // Checking the old value first confirms the offset lands on a NotCleared field
               // before it is overwritten.
               QCOMPARE(qFromBigEndian<qint32>(bytes.constData() + stored), qint32(NotCleared));
               // Written big-endian because the value is read back through QDataStream, whose
               // default byte order is big-endian.
               qToBigEndian<qint32>(Pending, bytes.data() + stored);
               QDataStream in(bytes);
               in >> f.manager;
               QCOMPARE(f.manager.data(2).actCleared, qint32(Pending));
               check();
               f.manager.restoreMarks(marks);
           })
        << 3;
}

// The store lists the slots that may hold a mark as they are written or appended; whatever
// path writes or takes a mark, the marks it gives are those a look at every slot finds.
void TestXCommands::unstoredMarksFollowEveryWrite()
{
    // The check lambda runs the same comparison at points inside the steps, so a list that is
    // wrong only between writes is still caught.
    QFETCH(MarkSteps, steps);
    QFETCH(int, marked);
    XCommandsFixture f;
    const qint32 bank = f.addAccount("Bank");
    const qint32 food = f.addEnvelope("Food");
    const auto check = [&] { QCOMPARE(listedMarks(f.manager), everyMarkedSlot(f.manager)); };
    steps(f, bank, food, check);
    // After the steps the lists must match again, and the count guards against both lists being
    // wrong in the same way.
    QCOMPARE(listedMarks(f.manager), everyMarkedSlot(f.manager));
    QCOMPARE(listedMarks(f.manager).size(), marked);
}

void TestXCommands::createSimple()
{
    XCommandsFixture f;
    const qint32 bank = f.addAccount("Bank");
    const qint32 food = f.addEnvelope("Food");
    // The code and memo are longer than the store holds: 20 and 70 characters, which the record
    // keeps as 15 and 63.
    XTemplate t = simpleTemplate(bank, food, -1250);
    t.bankDate = march12;
    t.bankPyto = "SHOP 123";
    t.code = QString(20, 'c');
    t.memo = QString(70, 'm');

    XItem* made = f.manager.createItem(t);
    // With an empty store the first record takes slot 0, and exactly one creation is logged.
    QCOMPARE(made->xid(), 0);
    QCOMPARE(f.takeLog(), QStringList{"C0"});
    const XData& r = f.manager.data(0);
    QCOMPARE(r.type, qint32(Simple));
    QCOMPARE(r.account, bank);
    QCOMPARE(r.envelope, food);
    // A stand-alone record has no mom and no counterpart, both shown as -1.
    QCOMPARE(r.mom, -1);
    QCOMPARE(r.counterpart, -1);
    QCOMPARE(r.amount, qint64(-1250));
    QCOMPARE(r.date, march10);
    // A new record carries no bank match, whatever the template says.
    QVERIFY(r.bankDate.isNull());
    // The bank payee is likewise left empty despite "SHOP 123" in the template.
    QCOMPARE(XData::text(r.bankPyto), QString());
    // Text is cut to the field's capacity, not refused: 20 'c' become 15, 70 'm' become 63.
    QCOMPARE(codeOf(f.manager, 0), QString(15, 'c'));
    QCOMPARE(memoOf(f.manager, 0), QString(63, 'm'));
    QCOMPARE(f.accountBalance(bank), qint64(-1250));
    QVERIFY(f.rootsEqual());
}

void TestXCommands::createRefusesBadType_data()
{
    // Types 0, 5, 7 and 9 are each refused by createItem.
    QTest::addColumn<int>("type");
    QTest::newRow("none") << 0;
    QTest::newRow("envelope line") << 5;
    QTest::newRow("envelope transfer line") << 7;
    QTest::newRow("unknown") << 9;
}

void TestXCommands::createRefusesBadType()
{
    QFETCH(int, type);
    XCommandsFixture f;
    const qint32 bank = f.addAccount("Bank");
    XTemplate t = simpleTemplate(bank, 0, -100);
    t.type = type;
    try {
        f.manager.createItem(t);
        QFAIL("no message thrown");
    } catch (const OvRefusal& refusal) {
        QCOMPARE(refusal.text, QString("Attempt to create invalid XItem type from template."));
    }
    // No slot is taken and nothing is announced, so the refusal comes before any write.
    QCOMPARE(f.manager.slotCount(), 0);
    QVERIFY(f.log.isEmpty());
}

void TestXCommands::createTransfer()
{
    XCommandsFixture f;
    const qint32 a = f.addAccount("A");
    const qint32 b = f.addAccount("B");
    // Occupies slot 0 so the transfer's sides must land on 1 and 2.
    f.manager.createItem(simpleTemplate(a, 0, -1));

    XItem* first = f.manager.createItem(transferTemplate(a, b, -2500));
    f.takeLog();
    QCOMPARE(first->xid(), 1);
    QCOMPARE(f.manager.data(1).amount, qint64(-2500));
    QCOMPARE(f.manager.data(2).amount, qint64(2500));
    // Each side's counterpart names the other, linking both ways.
    QCOMPARE(f.manager.data(1).counterpart, 2);
    QCOMPARE(f.manager.data(2).counterpart, 1);
    QCOMPARE(XData::text(f.manager.data(2).pyto), QString("Move back"));
    QCOMPARE(f.accountBalance(b), qint64(2500));
    QVERIFY(f.rootsEqual());

    // The deposit side may not be dated before the payment side: the sync moves it.
    XTemplate late = transferTemplate(a, b, -100);
    // Payment dated later than the deposit side.
    late.date = march12;
    late.date2 = march10;
    f.manager.createItem(late);
    // Both sides are created first; later log entries come from the sync that moves the deposit
    // date.
    QCOMPARE(f.takeLog().mid(0, 2), (QStringList{"C3", "C4"}));
    // The deposit side ends up on the payment side's date, not on date2.
    QCOMPARE(f.manager.data(4).date, march12);
}

void TestXCommands::createAccountMultiple()
{
    XCommandsFixture f;
    const qint32 bank = f.addAccount("Bank");
    const qint32 savings = f.addAccount("Savings");
    const qint32 rent = f.addEnvelope("Rent");
    const qint32 fun = f.addEnvelope("Fun");

    // What the receivers of xItemCreated see, before the sync has run.
    QStringList seenMemos;
    // Records the memo each created item carries at the moment of announcement.
    QObject::connect(&f.manager, &XManager::xItemCreated,
                     [&](XItem& item) { seenMemos << XData::text(item.data().memo); });

    XTemplate t = actMultTemplate(bank, {lineOf(ActMultKid, rent, -1000, "rent share"),
                                         lineOf(EnvMultKidXfer, fun, -700, "foreign"),
                                         lineOf(ActMultKidXfer, savings, -300, "to savings"),
                                         lineOf(ActMultKid, fun, -1500, "fun share")});
    // -1000 + -300 + -1500 = -2800, leaving out the -700 EnvMultKidXfer line, which an account
    // multiple does not take.
    t.amount = -2800; // the foreign line is not counted
    t.code = "55";
    t.memo = "monthly";

    XItem* mom = f.manager.createItem(t);
    QCOMPARE(mom->xid(), 0);
    // Mom plus three lines: the foreign line gets no slot.
    QCOMPARE(f.manager.slotCount(), 4);
    const QStringList log = f.takeLog();
    QCOMPARE(log.mid(0, 4), (QStringList{"C0", "C1", "C2", "C3"}));
    // Everything after the four creations is a change announcement, from the sync.
    for (const QString& entry : log.mid(4))
        QVERIFY2(entry.startsWith('X'), qPrintable(log.join(' ')));
    // One memo per slot created, before the sync rewrites the line memos: the mom keeps "monthly"
    // while each line shows a placeholder.
    QCOMPARE(seenMemos, (QStringList{"monthly", "(Rent)", "Transfer", "(Rent)"}));

    QCOMPARE(f.manager.data(1).type, qint32(ActMultKid));
    QCOMPARE(f.manager.data(2).type, qint32(ActMultKidXfer));
    QCOMPARE(codeOf(f.manager, 1), QString("mult"));
    QCOMPARE(codeOf(f.manager, 2), QString("mxfr"));
    QCOMPARE(f.manager.data(2).account, savings);
    // The transfer line's -300 appears as +300 in Savings, matching the Savings balance below.
    QCOMPARE(f.manager.data(2).amount, qint64(300));
    QCOMPARE(f.manager.data(3).mom, 0);
    for (qint32 xid = 1; xid <= 3; ++xid)
        QCOMPARE(memoOf(f.manager, xid), QString("Rent"));
    QCOMPARE(f.manager.data(0).amount, qint64(-2800));
    QCOMPARE(f.accountBalance(bank), qint64(-2800));
    QCOMPARE(f.accountBalance(savings), qint64(300));
    // Fun holds only the -1500 line; the foreign -700 line was never applied.
    QCOMPARE(f.envelopeBalance(fun), qint64(-1500));
    QVERIFY(f.rootsEqual());
    QVERIFY(f.manager.validateAll());
}

void TestXCommands::createEnvelopeMultiple()
{
    XCommandsFixture f;
    f.addAccount("Bank");
    const qint32 pay = f.addEnvelope("Pay");
    const qint32 rent = f.addEnvelope("Rent");
    const qint32 fun = f.addEnvelope("Fun");
    f.envelopes.root.find(pay)->setName("Pay");

    XTemplate t;
    // An envelope multiple: the mom is on an envelope and has no account, as data(0).account == -1
    // shows.
    t.type = EnvMult;
    t.envelope = pay;
    t.date = march10;
    t.pyto = "Allocation";
    t.amount = -5000;
    t.envKidList = {lineOf(EnvMultKidXfer, rent, -3000, "a"), lineOf(EnvMultKidXfer, fun, -2000, "b")};

    f.manager.createItem(t);
    // Mom in slot 0 and its two lines in 1 and 2.
    QCOMPARE(f.takeLog().mid(0, 3), (QStringList{"C0", "C1", "C2"}));
    QCOMPARE(f.manager.data(0).account, -1);
    QCOMPARE(f.manager.data(1).type, qint32(EnvMultKidXfer));
    // The line's -3000 is stored as +3000 on the receiving envelope.
    QCOMPARE(f.manager.data(1).amount, qint64(3000));
    QCOMPARE(codeOf(f.manager, 1), QString("mxfr"));
    QCOMPARE(f.envelopeBalance(pay), qint64(-5000));
    QCOMPARE(f.envelopeBalance(rent), qint64(3000));
    // Pay -5000, Rent +3000 and Fun +2000 net to zero across all envelopes.
    QCOMPARE(f.envelopes.root.balance(), qint64(0));
    QVERIFY(f.manager.validateAll());
}

void TestXCommands::refusesAccountGroups_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("update");
    // Each shape is run once through createItem and once through updateFromTemplate of record 0,
    // giving eight rows.
    const char* names[] = {"simple in group", "simple in root", "transfer side B in group",
                           "account-transfer line in group"};
    for (int i = 0; i < 4; ++i) {
        QTest::newRow(qPrintable(QString("create %1").arg(names[i]))) << i << false;
        QTest::newRow(qPrintable(QString("update %1").arg(names[i]))) << i << true;
    }
}

void TestXCommands::refusesAccountGroups()
{
    QFETCH(int, which);
    QFETCH(bool, update);
    XCommandsFixture f;
    const qint32 group = f.addAccount("Group", Group);
    const qint32 bank = f.addAccount("Bank");
    const qint32 food = f.addEnvelope("Food");
    // Record 0 is the target of the update rows and must stay untouched in every row.
    f.manager.createItem(simpleTemplate(bank, food, -500));
    f.takeLog();

    XTemplate t;
    switch (which) {
    case 0:
        t = simpleTemplate(group, food, -100);
        break;
    case 1:
        // Account 0 is the root, which the row name counts among the places a transaction may not
        // go.
        t = simpleTemplate(0, food, -100);
        break;
    case 2:
        t = transferTemplate(bank, group, -100);
        break;
    default:
        // Only the transfer line points at the group; the other line is valid, so the whole
        // multiple must still be refused.
        t = actMultTemplate(bank,
                            {lineOf(ActMultKid, food, -50, "x"), lineOf(ActMultKidXfer, group, -50, "y")});
        break;
    }
    if (update)
        t.xid = 0;
    // Copy taken before the attempt so the record can be compared after the refusal.
    const XData before = f.manager.data(0);
    try {
        if (update)
            f.manager.updateFromTemplate(t);
        else
            f.manager.createItem(t);
        QFAIL("no message thrown");
    } catch (const OvRefusal& refusal) {
        QCOMPARE(refusal.text, QString("XItem cannot be in Account Group"));
    }
    // No slot is added or freed and no announcement is made, whether the refusal came from create
    // or update.
    QCOMPARE(f.manager.slotCount(), 1);
    QVERIFY(f.manager.freeXidList().isEmpty());
    QCOMPARE(f.manager.data(0).amount, before.amount);
    QCOMPARE(f.manager.data(0).type, before.type);
    QVERIFY(f.log.isEmpty());
    QCOMPARE(f.accountBalance(bank), qint64(-500));
    QVERIFY(f.rootsEqual());
}

void TestXCommands::updateSimpleToTransferAndBack()
{
    XCommandsFixture f;
    const qint32 a = f.addAccount("A");
    const qint32 b = f.addAccount("B");
    const qint32 food = f.addEnvelope("Food");
    // Slots 0, 1 and 2; deleting 1 leaves the free list {1}.
    f.manager.createItem(simpleTemplate(a, food, -100)); // 0
    f.manager.createItem(simpleTemplate(a, food, -200)); // 1
    f.manager.createItem(simpleTemplate(a, food, -300)); // 2
    f.manager.deleteItem(f.manager.item(1));
    XItem* old = f.manager.item(0);
    f.takeLog();

    XTemplate t = transferTemplate(a, b, -4000);
    // Updating record 0 in place; unlike creation, the update keeps the template's bank date and
    // bank payee.
    t.xid = 0;
    t.bankDate = march12;
    t.bankPyto = "BANK";
    XItem* first = f.manager.updateFromTemplate(t);
    QCOMPARE(first->xid(), 0);
    // The new far side takes the freed slot 1 rather than a new slot 3.
    QCOMPARE(f.manager.data(0).counterpart, 1); // the freed slot is used again
    QCOMPARE(f.manager.data(0).bankDate, march12);
    QCOMPARE(XData::text(f.manager.data(0).bankPyto), QString("BANK"));
    // The record is announced as changed before its new far side is announced as created.
    QCOMPARE(f.log.mid(0, 2), (QStringList{"X0", "C1"}));
    // The fixture records each changed record's data as it was before the change.
    QCOMPARE(f.befores.first().type, qint32(Simple));
    QCOMPARE(f.befores.first().amount, qint64(-100));
    // The store hands out an object of the record's new class.
    QVERIFY(first != old);
    QCOMPARE(first->type(), qint32(Xfer));
    QCOMPARE(f.accountBalance(b), qint64(4000));
    QVERIFY(f.rootsEqual());
    f.takeLog();

    // And back: the other side is deleted and freed, then the record is announced.
    XTemplate s = simpleTemplate(a, food, -700);
    // Back to a simple transaction in account a.
    s.xid = 0;
    XItem* again = f.manager.updateFromTemplate(s);
    // The far side is deleted before the record is announced as changed.
    QCOMPARE(f.log, (QStringList{"D1", "X0"}));
    QCOMPARE(f.befores.last().type, qint32(Xfer));
    QCOMPARE(f.befores.last().amount, qint64(-4000));
    QCOMPARE(again->type(), qint32(Simple));
    // Slot 1 returns to the free list.
    QCOMPARE(f.manager.freeXidList(), QList<qint32>{1});
    QCOMPARE(f.accountBalance(b), qint64(0));
    // -700 plus the untouched -300 in slot 2 gives -1000.
    QCOMPARE(f.accountBalance(a), qint64(-1000));
    QVERIFY(f.rootsEqual());
    QVERIFY(f.manager.validateAll());
}

void TestXCommands::updateMultipleLines()
{
    XCommandsFixture f;
    const qint32 bank = f.addAccount("Bank");
    const qint32 rent = f.addEnvelope("Rent");
    const qint32 fun = f.addEnvelope("Fun");
    const qint32 car = f.addEnvelope("Car");
    f.manager.createItem(
        actMultTemplate(bank, {lineOf(ActMultKid, rent, -1000, "r"), lineOf(ActMultKid, fun, -500, "f"),
                               lineOf(ActMultKid, car, -200, "c")}));
    f.manager.createItem(simpleTemplate(bank, fun, -1)); // 4
    // Frees slot 4 so the new line below has a known slot to take.
    f.manager.deleteItem(f.manager.item(4));
    f.takeLog();

    // Drop the fun line, add a new line, change the rent line.
    XTemplate t(*f.manager.item(0));
    // Built from the item, the template lists the existing lines with their xids, so kept lines
    // are matched to their slots.
    QCOMPARE(t.actKidList.size(), 3);
    t.actKidList.removeAt(1);
    t.actKidList[0].amount = -1200;
    t.actKidList.append(lineOf(ActMultKid, fun, -50, "new"));
    // -1200 + -200 + -50 = -1450.
    t.amount = -1450;
    f.manager.updateFromTemplate(t);

    // The command's own signals come in this order; the re-sum that the dropped line's
    // deletion starts may announce the lines' memos in between.
    const QStringList log = f.takeLog();
    QCOMPARE(log.first(), QString("X0"));
    QVERIFY2(inOrder(log, {"X0", "D2", "C4", "X1", "X3"}), qPrintable(log.join(' ')));
    // Each command step is announced once, though other entries may fall between them.
    QCOMPARE(log.count("C4"), 1);
    QCOMPARE(log.count("D2"), 1);
    QCOMPARE(f.manager.data(4).mom, 0);
    QCOMPARE(codeOf(f.manager, 4), QString("mult"));
    // The dropped line's slot is freed, which shows as type 0.
    QCOMPARE(f.manager.data(2).type, 0);
    QCOMPARE(f.manager.data(0).amount, qint64(-1450));
    // Fun keeps only the new -50 line; the old -500 line is gone.
    QCOMPARE(f.envelopeBalance(fun), qint64(-50));
    QCOMPARE(f.envelopeBalance(rent), qint64(-1200));
    // The new line takes the mom's payee as its memo, as lines created with the mom do.
    QCOMPARE(memoOf(f.manager, 4), QString("Rent"));
    QVERIFY(f.rootsEqual());
    QVERIFY(f.manager.validateAll());
}

void TestXCommands::updateMultipleTypeChanges()
{
    XCommandsFixture f;
    const qint32 bank = f.addAccount("Bank");
    const qint32 other = f.addAccount("Other");
    const qint32 rent = f.addEnvelope("Rent");
    const qint32 fun = f.addEnvelope("Fun");
    // Mom 0 with a rent line in 1 and a transfer line to Other in 2.
    f.manager.createItem(actMultTemplate(
        bank, {lineOf(ActMultKid, rent, -1000, "r"), lineOf(ActMultKidXfer, other, -500, "o")}));
    f.takeLog();

    // An account multiple rewritten as a simple transaction loses its lines.
    XTemplate s = simpleTemplate(bank, fun, -900);
    // Rewriting record 0 as simple.
    s.xid = 0;
    f.manager.updateFromTemplate(s);
    // Both lines are deleted before the mom is announced as changed.
    QCOMPARE(f.takeLog(), (QStringList{"D1", "D2", "X0"}));
    // Lines are freed in the order they are deleted.
    QCOMPARE(f.manager.freeXidList(), (QList<qint32>{1, 2}));
    QCOMPARE(f.accountBalance(other), qint64(0));
    QVERIFY(f.rootsEqual());

    // A simple transaction rewritten as an envelope multiple: new lines take freed slots.
    XTemplate e;
    // Rewriting the simple record as an envelope multiple.
    e.type = EnvMult;
    e.xid = 0;
    e.envelope = fun;
    e.date = march10;
    e.amount = -300;
    e.envKidList = {lineOf(EnvMultKidXfer, rent, -300, "to rent")};
    XItem* mom = f.manager.updateFromTemplate(e);
    // The new line takes slot 2, the most recently freed, not slot 1.
    QCOMPARE(f.takeLog().mid(0, 2), (QStringList{"X0", "C2"}));
    QCOMPARE(mom->type(), qint32(EnvMult));
    QCOMPARE(f.manager.data(2).mom, 0);
    // An envelope multiple has no account, so Bank loses the -900.
    QCOMPARE(f.accountBalance(bank), qint64(0));
    QCOMPARE(f.envelopeBalance(rent), qint64(300));
    QVERIFY(f.rootsEqual());
    QVERIFY(f.manager.validateAll());

    // An envelope multiple rewritten as an account multiple.
    XTemplate a = actMultTemplate(bank, {lineOf(ActMultKid, rent, -100, "x")});
    // Rewriting the envelope multiple as an account multiple.
    a.xid = 0;
    f.manager.updateFromTemplate(a);
    // The envelope line is deleted and freed, then its slot 2 is taken at once by the new account
    // line.
    QCOMPARE(f.takeLog().mid(0, 3), (QStringList{"D2", "X0", "C2"}));
    QCOMPARE(f.manager.item(0)->type(), qint32(ActMult));
    QCOMPARE(f.accountBalance(bank), qint64(-100));
    QVERIFY(f.rootsEqual());
    QVERIFY(f.manager.validateAll());
}

void TestXCommands::updateSkipsForeignLines()
{
    XCommandsFixture f;
    const qint32 bank = f.addAccount("Bank");
    const qint32 rent = f.addEnvelope("Rent");
    f.manager.createItem(actMultTemplate(bank, {lineOf(ActMultKid, rent, -1000, "r")}));
    f.takeLog();

    // A new line of a kind the multiple does not take gets no slot.
    XTemplate t(*f.manager.item(0));
    // An envelope-transfer line put into an account multiple's line list.
    t.actKidList.append(lineOf(EnvMultKidXfer, rent, 0, "foreign"));
    f.manager.updateFromTemplate(t);
    // Only the mom and its one real line occupy slots; nothing was allocated and then left free.
    QCOMPARE(f.manager.slotCount(), 2);
    for (qint32 xid = 0; xid < f.manager.slotCount(); ++xid)
        QVERIFY(!f.manager.data(xid).isFree());
    QVERIFY(f.manager.validateAll());
    QVERIFY(f.rootsEqual());
}

void TestXCommands::updateRefusesBadTemplates()
{
    XCommandsFixture f;
    const qint32 bank = f.addAccount("Bank");
    const qint32 rent = f.addEnvelope("Rent");
    // Mom in slot 0 with its line in 1; the simple records take 2 and 3, and 3 is freed.
    f.manager.createItem(actMultTemplate(bank, {lineOf(ActMultKid, rent, -1000, "r")})); // 0, 1
    f.manager.createItem(simpleTemplate(bank, rent, -5));                                // 2
    f.manager.createItem(simpleTemplate(bank, rent, -6));                                // 3
    f.manager.deleteItem(f.manager.item(3));
    f.takeLog();

    // Returns the refusal text, or an empty string if the update went through.
    auto thrown = [&](const XTemplate& t) {
        try {
            f.manager.updateFromTemplate(t);
        } catch (const OvRefusal& refusal) {
            return refusal.text;
        }
        return QString();
    };

    XTemplate bad = simpleTemplate(bank, rent, -5);
    bad.xid = 2;
    // Type 6 is not a type updateFromTemplate takes.
    bad.type = 6;
    QCOMPARE(thrown(bad), QString("Attempt to update from invalid template type."));
    bad.type = Simple;
    // No slot 99 exists.
    bad.xid = 99;
    QCOMPARE(thrown(bad), QString("XID out of range"));
    // Rewriting a freed slot would leave it on the free list for the next transaction.
    bad.xid = 3;
    // Slot 3 is on the free list.
    QCOMPARE(thrown(bad), QString("Attempt to access unused XItem."));
    // A kept line must be a line of this multiple, not some other transaction.
    XTemplate t(*f.manager.item(0));
    // The kept line points at slot 2, a stand-alone record rather than a line of mom 0.
    t.actKidList[0].xid = 2;
    QCOMPARE(thrown(t), QString("Attempt to fetch child from wrong mult mom."));
    // Record 2 keeps its type and slot 3 stays free and listed once, so none of the refused
    // updates wrote anything.
    QCOMPARE(f.manager.data(2).type, qint32(Simple));
    QCOMPARE(f.manager.data(3).type, 0);
    QCOMPARE(f.manager.freeXidList(), QList<qint32>{3});
    QVERIFY(f.log.isEmpty());
}

void TestXCommands::deleteOrderAndSlotReuse()
{
    XCommandsFixture f;
    const qint32 a = f.addAccount("A");
    const qint32 b = f.addAccount("B");
    const qint32 rent = f.addEnvelope("Rent");
    const qint32 fun = f.addEnvelope("Fun");
    f.manager.createItem(simpleTemplate(a, rent, -1));  // 0
    f.manager.createItem(transferTemplate(a, b, -100)); // 1, 2
    f.manager.createItem(actMultTemplate(
        a, {lineOf(ActMultKid, rent, -10, "r"), lineOf(ActMultKid, fun, -20, "f")})); // 3, 4, 5
    f.takeLog();

    XItem* mom = f.manager.item(3);
    f.manager.deleteItem(mom);
    // The mom is announced first, then its lines.
    QCOMPARE(f.takeLog(), (QStringList{"D3", "D4", "D5"}));
    // The lines are freed before the mom, so the free list reads 4, 5, 3.
    QCOMPARE(f.manager.freeXidList(), (QList<qint32>{4, 5, 3}));

    // Deleting the deposit side of a transfer announces it, then its other side.
    f.manager.deleteItem(f.manager.item(2));
    // Deleting either side removes the whole transfer; the side asked for is announced first.
    QCOMPARE(f.takeLog(), (QStringList{"D2", "D1"}));
    QCOMPARE(f.accountBalance(b), qint64(0));
    // The payment side is freed too, with type 0.
    QCOMPARE(f.manager.data(1).type, 0);
    QVERIFY(f.rootsEqual());

    // The most recently freed slots come back first.
    QCOMPARE(f.manager.freeXidList(), (QList<qint32>{4, 5, 3, 1, 2}));
    // newXid takes from the end of the free list: 2, 1, 3, 5, 4 in turn.
    QCOMPARE(f.manager.newXid(), 2);
    QCOMPARE(f.manager.newXid(), 1);
    QCOMPARE(f.manager.newXid(), 3);
    QCOMPARE(f.manager.newXid(), 5);
    QCOMPARE(f.manager.newXid(), 4);
}

void TestXCommands::deleteRefusesDeletingAndFreed()
{
    XCommandsFixture f;
    const qint32 a = f.addAccount("A");
    f.manager.createItem(simpleTemplate(a, 0, -100)); // 0
    f.manager.createItem(simpleTemplate(a, 0, -200)); // 1

    // Again from a receiver of its own announcement.
    QString inner;
    // Trying to delete the same item again while its own deletion is being announced.
    auto connection = QObject::connect(&f.manager, &XManager::xItemDeleted, [&](XItem& item) {
        try {
            f.manager.deleteItem(&item);
        } catch (const OvRefusal& refusal) {
            inner = refusal.text;
        }
    });
    XItem* first = f.manager.item(0);
    f.manager.deleteItem(first);
    QObject::disconnect(connection);
    // The nested call is refused, and the slot is freed only once.
    QCOMPARE(inner, QString("Item already deleting."));
    QCOMPARE(f.manager.freeXidList(), QList<qint32>{0});

    // A stale object whose record is already freed must not free the slot a second time.
    try {
        // The object still points at slot 0, which is now free.
        f.manager.deleteItem(first);
        QFAIL("no message thrown");
    } catch (const OvRefusal& refusal) {
        QCOMPARE(refusal.text, QString("Attempt to access unused XItem."));
    }
    // The refused call left the free list unchanged, without slot 0 listed twice.
    QCOMPARE(f.manager.freeXidList(), QList<qint32>{0});
    const qint32 one = f.manager.createItem(simpleTemplate(a, 0, -1))->xid();
    const qint32 two = f.manager.createItem(simpleTemplate(a, 0, -2))->xid();
    // If slot 0 had been listed twice the two creates would share an xid.
    QVERIFY(one != two);
    QVERIFY(f.rootsEqual());
}

void TestXCommands::replaceAll_data()
{
    QTest::addColumn<QString>("payee");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<bool>("wholeText");
    QTest::addColumn<QString>("expected");

    // Plain search ignores case here, so "STORE" matches "Store" and only the matched part is
    // replaced.
    QTest::newRow("plain, any case") << "STORE #12"
                                     << "Store"
                                     << "Shop" << false << false << false << "Shop #12";
    QTest::newRow("plain, case-sensitive") << "STORE #12"
                                           << "Store"
                                           << "Shop" << true << false << false << "STORE #12";
    // Whole-text search needs the entire field to match; "STORE #12" is more than "Store".
    QTest::newRow("whole text, part only") << "STORE #12"
                                           << "Store"
                                           << "Shop" << false << false << true << "STORE #12";
    QTest::newRow("whole text, any case") << "store"
                                          << "Store"
                                          << "Shop" << false << false << true << "Shop";
    QTest::newRow("whole text, case-sensitive") << "store"
                                                << "Store"
                                                << "Shop" << true << false << true << "store";
    // Backreferences in the replacement use the expression's groups: \2 then \1 swaps the two
    // words.
    QTest::newRow("regex with groups") << "Ann Lee"
                                       << "(\\w+) (\\w+)"
                                       << "\\2, \\1" << false << true << false << "Lee, Ann";
    QTest::newRow("regex, any case") << "abc"
                                     << "B"
                                     << "x" << false << true << false << "axc";
    // In whole-text mode "A.*" must match from the first character, so "xABC" is left alone.
    QTest::newRow("regex whole text adds anchors") << "xABC"
                                                   << "A.*"
                                                   << "Z" << false << true << true << "xABC";
    QTest::newRow("regex whole text matches") << "ABC"
                                              << "A.*"
                                              << "Z" << false << true << true << "Z";
    // Anchors already in the pattern do no harm when whole-text anchoring is added.
    QTest::newRow("regex keeps given anchors") << "ABC"
                                               << "^A.*$"
                                               << "Z" << false << true << true << "Z";
    // The whole pattern is anchored, whatever alternatives, dollar signs or groups it holds.
    QTest::newRow("regex whole text, alternation against a part")
        << "Shopping Mall"
        << "Shop|Mall"
        << "X" << false << true << true << "Shopping Mall";
    // Whole-text anchoring covers every alternative: "mall" matches "Mall" as a whole field
    // ignoring case.
    QTest::newRow("regex whole text, alternation matches") << "mall"
                                                           << "Shop|Mall"
                                                           << "X" << false << true << true << "X";
    // The escaped dollar is literal, so anchoring must still reject trailing text.
    QTest::newRow("regex whole text, escaped dollar against more")
        << "Cost$ extra"
        << "Cost\\$"
        << "X" << false << true << true << "Cost$ extra";
    QTest::newRow("regex whole text, escaped dollar matches") << "Cost$"
                                                              << "Cost\\$"
                                                              << "X" << false << true << true << "X";
    // The group belongs to the first alternative, which cannot match the whole field, so nothing
    // changes.
    QTest::newRow("regex whole text, group of an alternative")
        << "Shopping Mall"
        << "(\\w+)ing|Mall"
        << "\\1" << false << true << true << "Shopping Mall";
    // Anchoring adds no group of its own, so \1 and \2 still name the first and second words.
    QTest::newRow("regex whole text, groups keep their numbers")
        << "Ann Lee"
        << "(\\w+) (\\w+)"
        << "\\2, \\1" << false << true << true << "Lee, Ann";
    // Where the expression matches empty text there is nothing to replace.
    QTest::newRow("regex matching only empty text") << "ABC"
                                                    << "x*"
                                                    << "-" << false << true << false << "ABC";
    // Only the real "o" is replaced; the empty matches at other positions are not.
    QTest::newRow("regex, empty matches beside a real one") << "Shop"
                                                            << "o*"
                                                            << "0" << false << true << false << "Sh0p";
    // An empty field stays empty even though "x*" matches empty text.
    QTest::newRow("regex whole text, empty fields stay empty") << ""
                                                               << "x*"
                                                               << "Z" << false << true << true << "";
    // An empty search text replaces nothing, in any mode.
    QTest::newRow("empty find, plain") << "ABC"
                                       << ""
                                       << "Z" << false << false << false << "ABC";
    QTest::newRow("empty find, regex") << "ABC"
                                       << ""
                                       << "Z" << false << true << false << "ABC";
    QTest::newRow("empty find, whole text") << ""
                                            << ""
                                            << "Z" << false << false << true << "";
}

void TestXCommands::replaceAll()
{
    QFETCH(QString, payee);
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, regex);
    QFETCH(bool, wholeText);
    QFETCH(QString, expected);

    XCommandsFixture f;
    const qint32 a = f.addAccount("A");
    // Record 0 has the row's payee and the memo "weekly", which none of the rows' searches
    // matches.
    f.manager.createItem(simpleTemplate(a, 0, -100, payee));
    XTemplate other = simpleTemplate(a, 0, -100, "unrelated");
    // Record 1 has an empty memo and the payee "unrelated", which must stay as they are.
    other.memo.clear();
    f.manager.createItem(other);
    f.takeLog();

    XSearchReplaceInfo info;
    info.inPyto = true;
    info.inMemo = true;
    info.find = find;
    info.replace = replace;
    info.caseSensitive = caseSensitive;
    info.regex = regex;
    info.wholeText = wholeText;
    XIndex rows;
    rows << XIndexItem(0) << XIndexItem(1);
    // replaceAll returns how many transactions it changed.
    const int changed = f.manager.replaceAll(rows, info);

    QCOMPARE(XData::text(f.manager.data(0).pyto), expected);
    QCOMPARE(memoOf(f.manager, 0), QString("weekly"));
    QCOMPARE(XData::text(f.manager.data(1).pyto), QString("unrelated"));
    QCOMPARE(memoOf(f.manager, 1), QString());
    // A row whose expected payee equals its input expects no change at all.
    QCOMPARE(changed, expected == payee ? 0 : 1);
    // One announcement per changed transaction and none otherwise.
    QCOMPARE(f.log.size(), changed);
}

void TestXCommands::replaceOverMultipleLines()
{
    XCommandsFixture f;
    const qint32 bank = f.addAccount("Bank");
    const qint32 other = f.addAccount("Other");
    const qint32 rent = f.addEnvelope("Rent");
    f.manager.createItem(actMultTemplate(
        bank, {lineOf(ActMultKid, rent, -10, "mult line"), lineOf(ActMultKidXfer, other, -20, "mult xfer")}));

    XSearchReplaceInfo info;
    info.inCode = true;
    info.inMemo = true;
    info.inPyto = true;
    info.find = "m";
    info.replace = "M";
    info.caseSensitive = true;
    XIndex rows;
    // Rows are the two lines, 1 and 2, not the mom.
    rows << XIndexItem(1) << XIndexItem(2);
    // Code and memo of a line are not changeable; its payee is; two transactions changed.
    QCOMPARE(f.manager.replaceAll(rows, info), 2);
    // Code and memo of the lines still hold the store's "mult", "mxfr" and "Rent" though they
    // contain or could contain the search text.
    QCOMPARE(codeOf(f.manager, 1), QString("mult"));
    QCOMPARE(codeOf(f.manager, 2), QString("mxfr"));
    QCOMPARE(memoOf(f.manager, 1), QString("Rent"));
    // Case-sensitive "m" matches only the lowercase m of each payee.
    QCOMPARE(XData::text(f.manager.data(1).pyto), QString("Mult line"));
    QCOMPARE(XData::text(f.manager.data(2).pyto), QString("Mult xfer"));
}

void TestXCommands::replaceAllRefuses_data()
{
    QTest::addColumn<bool>("inCode");
    QTest::addColumn<bool>("inMemo");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("message");

    // A pattern that does not compile is refused with the regular-expression error in the message.
    QTest::newRow("regex that does not compile")
        << false << false << "("
        << "Z" << true
        << "The search text is not a valid regular expression: missing closing parenthesis. Nothing was "
           "replaced.";
    // The first transaction's payee would change as asked; the second's code would not fit.
    QTest::newRow("code that would be cut")
        << true << false << "1001"
        << "Cheque number 1001" << false
        << "Nothing was replaced: the code \"1001\" would become longer than the 15 characters a code can "
           "hold, and would be cut. Use a shorter replacement.";
    // "weekly" has two e's; each becomes 31, giving 6 - 2 + 62 = 66 characters, over the 63 a memo
    // holds.
    QTest::newRow("memo that would be cut by two matches")
        << false << true << "e" << QString(31, 'e') << true
        << "Nothing was replaced: the memo \"weekly\" would become longer than the 63 characters a memo can "
           "hold, and would be cut. Use a shorter replacement.";
    // "1001 Shop" would become "1001 " plus 60 S, 65 characters, over the 63 a payee holds; this
    // is the first record, so nothing before it can have been written.
    QTest::newRow("payee that would be cut")
        << false << false << "Shop" << QString(60, 'S') << false
        << "Nothing was replaced: the payee \"1001 Shop\" would become longer than the 63 characters a payee "
           "can hold, and would be cut. Use a shorter replacement.";
}

// A run that cannot do what it was asked says why and changes nothing, also in the
// transactions before the one that fails.
void TestXCommands::replaceAllRefuses()
{
    QFETCH(bool, inCode);
    QFETCH(bool, inMemo);
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(bool, regex);
    QFETCH(QString, message);

    XCommandsFixture f;
    const qint32 a = f.addAccount("A");
    // Record 0 has code "7", memo "m" and payee "1001 Shop"; record 1 has code "1001", memo
    // "weekly" and payee "Shop".
    XTemplate first = simpleTemplate(a, 0, -100, "1001 Shop");
    first.code = "7";
    first.memo = "m";
    f.manager.createItem(first);
    XTemplate second = simpleTemplate(a, 0, -200, "Shop");
    second.code = "1001";
    f.manager.createItem(second);
    QByteArray before;
    // A byte copy of every record, compared after the run, so any write, even one put back to the
    // same visible text, would be seen only if the bytes differ.
    for (qint32 xid = 0; xid < f.manager.slotCount(); ++xid)
        before.append(reinterpret_cast<const char*>(&f.manager.data(xid)), sizeof(XData));
    f.takeLog();

    XSearchReplaceInfo info;
    info.inCode = inCode;
    info.inMemo = inMemo;
    info.inPyto = true;
    info.find = find;
    info.replace = replace;
    info.regex = regex;
    XIndex rows;
    rows << XIndexItem(0) << XIndexItem(1);
    // The refusal's text must match the row's message exactly.
    QCOMPARE(testsupport::thrown([&] { f.manager.replaceAll(rows, info); }), message);

    QByteArray after;
    for (qint32 xid = 0; xid < f.manager.slotCount(); ++xid)
        after.append(reinterpret_cast<const char*>(&f.manager.data(xid)), sizeof(XData));
    QCOMPARE(after, before);
    // A refused run announces nothing.
    QCOMPARE(f.takeLog(), QStringList());
}

void TestXCommands::accountDeletionKeepsRootsEqual_data()
{
    QTest::addColumn<int>("shape");
    QTest::newRow("transfer side") << 0;
    QTest::newRow("account-transfer line") << 1;
    QTest::newRow("account multiple") << 2;
}

void TestXCommands::accountDeletionKeepsRootsEqual()
{
    QFETCH(int, shape);
    XCommandsFixture f;
    const qint32 keep = f.addAccount("Keep");
    const qint32 gone = f.addAccount("Gone");
    const qint32 rent = f.addEnvelope("Rent");
    // Record 0 puts 10000 into Keep and Rent, so Keep has a balance to keep.
    f.manager.createItem(simpleTemplate(keep, rent, 10000));

    switch (shape) {
    case 0:
        // Payment from Gone into Keep: slots 1 and 2.
        f.manager.createItem(transferTemplate(gone, keep, -2500));
        break;
    case 1:
        // Mom 1 in Keep with a rent line and a transfer line to Gone.
        f.manager.createItem(actMultTemplate(
            keep, {lineOf(ActMultKid, rent, -1000, "r"), lineOf(ActMultKidXfer, gone, -500, "g")}));
        break;
    default:
        // Mom 1 in Gone with a transfer line to Keep.
        f.manager.createItem(actMultTemplate(
            gone, {lineOf(ActMultKid, rent, -1000, "r"), lineOf(ActMultKidXfer, keep, -500, "k")}));
        break;
    }
    const qint64 keepBefore = f.accountBalance(keep);
    QVERIFY(f.rootsEqual());

    f.accounts.deleteAccount(gone);
    // The manager's account-deletion flag must be cleared once deletion is over.
    QVERIFY(!f.manager.inAccountDelete);
    QVERIFY(f.rootsEqual());
    QVERIFY(f.manager.validateAll());
    XFilterAccount inGone(gone);
    // No transaction is left in the deleted account.
    QCOMPARE(f.manager.sum(inGone), qint64(0));

    switch (shape) {
    case 0: {
        // The deposit stays in Keep as a simple transaction in the root envelope.
        QCOMPARE(f.accountBalance(keep), keepBefore);
        // The 2500 deposit now has no envelope of its own and sits in the root envelope 0.
        XFilterEnvelope inRoot(0);
        QCOMPARE(f.manager.sum(inRoot), qint64(2500));
        break;
    }
    case 1: {
        // The share moved to a line of the root envelope; the multiple's total stays.
        QCOMPARE(f.accountBalance(keep), keepBefore);
        // The multiple still totals -1000 + -500 = -1500.
        QCOMPARE(f.manager.data(1).amount, qint64(-1500));
        XFilterMultKids lines(1);
        // Lists the lines of mom 1, in the order the query gives them, with no totals.
        const XIndex kids = f.manager.query(XTotalKind::NoTotal, lines, XSortSpec(), XNameMaps());
        QCOMPARE(kids.size(), 2);
        // The last line, formerly the transfer to Gone, is now a line of the root envelope with
        // the same -500.
        QCOMPARE(f.manager.data(kids.last().xid).envelope, 0);
        QCOMPARE(f.manager.data(kids.last().xid).amount, qint64(-500));
        break;
    }
    default: {
        // The multiple goes with its lines; Keep keeps the share its transfer line took
        // there, as a simple transaction in the root envelope.
        QCOMPARE(f.accountBalance(keep), keepBefore);
        // Keep's +500 share is in the root envelope.
        XFilterEnvelope inRoot(0);
        QCOMPARE(f.manager.sum(inRoot), qint64(500));
        // Rent holds only record 0's 10000; the multiple's -1000 rent line went with the multiple.
        XFilterEnvelope inRent(rent);
        QCOMPARE(f.manager.sum(inRent), qint64(10000));
        break;
    }
    }
}

// The tests need no GUI, so a core application runs them.
QTEST_GUILESS_MAIN(TestXCommands)
#include "tst_xcommands.moc"
