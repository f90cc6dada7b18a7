// The envelope tree: ids, names, structure, deletion into a replacement, watchdogs,
// balances that follow the transactions, and the envelopes section of the data file.

#include <QBuffer>
#include <QDataStream>
#include <QtTest>

#include <functional>
#include <set>

#include "foundation/ovrefusal.h"
#include "model/envelopelist.h"
#include "model/xitem.h"
#include "model/xmanager.h"
#include "treelisttests.h"

namespace {

// How the shared tree cases reach the envelope tree, and the texts it throws.
struct EnvelopeTree
{
    using List = EnvelopeList;
    using Node = EnvelopeNode;
    static constexpr int nameColumn = EnvelopeColumn::Name;
    static constexpr bool hasIndexOf = false;

    // Each text must match, character for character, what the envelope list puts in its refusal;
    // the cases in this file compare thrown text the same way, as in the move and delete refusals
    // below.
    static TreeMessages messages()
    {
        TreeMessages m;
        m.badId = "Error: Bad Envelope id";
        m.badIndex = "Error: Bad Envelope index";
        m.badName = "Error: Bad Envelope name";
        m.badParentId = "Error: Bad Parent Envelope id";
        m.badChildIndex = "Error: Bad Child Envelope index";
        // badNodeId and badMoveParent differ only in the case of the E; refusedDelete expects both
        // spellings, "Bad envelope id" for an unknown envelope and "Bad Envelope id" for an
        // unknown replacement.
        m.badNodeId = "Bad envelope id";
        m.moveOntoChild = "Attempt to move parent envelope onto child";
        m.moveRoot = "Attempt to move root envelope";
        m.badMoveParent = "Bad Envelope id";
        return m;
    }
    static QString rootName() { return "Envelopes"; }

    static Node* byId(List& list, qint32 id) { return list.envelopeById(id); }
    static Node* at(List& list, int index) { return list.envelopeAt(index); }
    static Node* byName(List& list, const QString& name) { return list.envelopeByName(name); }
    static Node* child(List& list, qint32 parent, int row) { return list.childEnvelope(parent, row); }
    static int count(List& list) { return list.count(); }
    static QStringList names(List& list) { return list.names(); }
    static qint32 insertLeaf(List& list, qint32 parent, int row) { return list.insertEnvelope(parent, row); }
    // Both inserts call the same method because any envelope can take children and still hold
    // transactions of its own, so no separate leaf kind exists.
    static qint32 insertBranch(List& list, qint32 parent, int row)
    {
        return list.insertEnvelope(parent, row);
    }
    static void move(List& list, qint32 id, qint32 parent, int row) { list.moveEnvelope(id, parent, row); }
    // The root takes the deleted envelope's children and transactions.
    static void remove(List& list, qint32 id) { list.deleteEnvelope(id, 0); }

    // Each signal becomes one log line; the change code is logged as its integer. Across this file
    // 0 follows an edit of one node's data, 1 a clear, 2 a balance change, 3 a change of a node's
    // children and 4 a sort. The log is captured by reference, so it must outlive every emission
    // from the list.
    static void record(List& list, QStringList& log)
    {
        QObject::connect(&list, &EnvelopeList::reloaded, [&log] { log << "reloaded"; });
        QObject::connect(&list, &EnvelopeList::envelopeChanged, [&log](int id, EnvelopeChange c) {
            // The id is read as the node whose children or data changed, so "changed 0 3" means
            // the root's children changed.
            log << QString("changed %1 %2").arg(id).arg(int(c));
        });
        QObject::connect(&list, &EnvelopeList::envelopeDeleted,
                         [&log](int id, int newId) { log << QString("deleted %1 %2").arg(id).arg(newId); });
    }

    // Qt lets a functor with no arguments take signals that carry arguments; the arguments are
    // dropped, so f runs once per emission of any of the three.
    static void onEverySignal(List& list, const std::function<void()>& f)
    {
        QObject::connect(&list, &EnvelopeList::reloaded, f);
        QObject::connect(&list, &EnvelopeList::envelopeChanged, f);
        QObject::connect(&list, &EnvelopeList::envelopeDeleted, f);
    }

    // Every property is set to the opposite of a freshly inserted node's defaults (limit 0, no
    // description, all four flags on), so each field afterwards shows whether the whole set was
    // applied or none of it. The node must still hold those defaults when this is called, and
    // result is the name expected after any trimming.
    static void setPropertiesChecked(Node& node, const QString& name, bool accepted, const QString& result)
    {
        EnvelopeProperties p = node.properties();
        p.name = name;
        p.limit = -1000;
        p.description = "d";
        p.inPlan = false;
        p.watchdog = false;
        p.displayBalance = false;
        p.displayCleared = false;
        node.setProperties(p);
        QCOMPARE(node.name, result);
        QCOMPARE(node.limit, accepted ? -1000 : 0);
        QCOMPARE(node.description, accepted ? QString("d") : QString());
        QCOMPARE(node.inPlan, !accepted);
        QCOMPARE(node.watchdog, !accepted);
        QCOMPARE(node.displayBalance, !accepted);
        QCOMPARE(node.displayCleared, !accepted);
    }
};

// Appends at the end of the parent's children, since the row is the current child count; a refused
// name throws so the case stops at once instead of working on an unnamed envelope that stays in
// the tree.
qint32 add(EnvelopeList& list, qint32 parent, const QString& name)
{
    const qint32 id = list.insertEnvelope(parent, list.envelopeById(parent)->childCount());
    if (!list.envelopeById(id)->setData(EnvelopeColumn::Name, name))
        throw ovRefused(QString("could not name %1").arg(name));
    return id;
}

// Writes the record straight into the store and emits nothing, so the list's balances do not see
// it until xItemCreated is emitted; book does both.
qint32 addRecord(XManager& store, qint32 envelope, qint64 amount, qint32 cleared = NotCleared)
{
    const qint32 xid = store.newXid();
    XData& d = store.mutableData(XItem::dataKey(), xid);
    d.type = Simple;
    d.account = 1;
    d.envelope = envelope;
    d.mom = -1;
    d.counterpart = -1;
    d.date = QDate(2024, 5, 1);
    // Only the envelope's cleared mark varies; the account's mark stays NotCleared.
    d.actCleared = NotCleared;
    d.envCleared = cleared;
    // Amounts are in hundredths of a currency unit: 6000 here reads back as 60.0 through the
    // envelope's data columns.
    d.amount = amount;
    return xid;
}

// A store wired to a list as the document wires them.
struct Wired
{
    // The three item signals keep the list's balances in step with the store, and the list's
    // deletion signal goes back to the store so transactions follow a deleted envelope. These
    // connections are made before any Recorder, so for envelopeDeleted the store's slot runs
    // before the recorder's.
    Wired()
    {
        QObject::connect(&store, &XManager::xItemCreated, &list, &EnvelopeList::xItemCreated);
        QObject::connect(&store, &XManager::xItemChanged, &list, &EnvelopeList::xItemChanged);
        QObject::connect(&store, &XManager::xItemDeleted, &list, &EnvelopeList::xItemDeleted);
        QObject::connect(&list, &EnvelopeList::envelopeDeleted, &store, &XManager::envelopeDeleted);
    }
    // Emits xItemCreated by hand because addRecord bypasses the store's own announcements; the
    // returned id lets a case change or delete the record later.
    qint32 book(qint32 envelope, qint64 amount, qint32 cleared = NotCleared)
    {
        const qint32 xid = addRecord(store, envelope, amount, cleared);
        emit store.xItemCreated(*store.item(xid));
        return xid;
    }
    // The store is declared first, so it is constructed before the list and destroyed after it.
    XManager store;
    EnvelopeList list;
};

// Writes one node record in the reader's order up to and including its child count; the records of
// the children and then writeNodeTail must follow. The balance is read back as the node's own
// balance: 100, 300 and -50 in readsOlderNodes sum to the root's watchdog reference of 350.
void writeNodeHead(QDataStream& out, qint32 version, qint32 id, const QString& name, qint32 children,
                   qint64 balance = 0)
{
    out << version << id << name << qint64(-2500) << QString("desc") << true << true << qint32(0) << balance
        << qint64(0) << false << children;
}

void writeNodeTail(QDataStream& out, qint32 version)
{
    // Version-1 nodes end at the child count; later versions add the two display flags, balance
    // off and cleared on.
    if (version > 1)
        out << false << true;
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class TestEnvelopeList : public QObject
{
    Q_OBJECT

private slots:
    void newList();
    void insertGivesFreshIds();
    void refusedInsert_data();
    void refusedInsert();
    void lookups();
    void refusedLookup_data();
    void refusedLookup();
    void renaming_data();
    void renaming();
    void dataColumns();
    void limitText_data();
    void limitText();
    void moveSignalsNewParentThenOld();
    void refusedMove_data();
    void refusedMove();
    void walkByPositionFollowsEveryChange();
    void deleteMovesChildrenThenTransactions();
    void refusedDelete_data();
    void refusedDelete();
    void expandCollapse();
    void sorting();
    void balancesFollowItems();
    void watchdog_data();
    void watchdog();
    void roundTrip();
    void readsOlderNodes();
    void refusesNewerList();
    void corruptInput_data();
    void corruptInput();
};

void TestEnvelopeList::newList()
{
    EnvelopeList list;
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.root.name, QString("Envelopes"));
    QCOMPARE(list.root.id, 0);
    QVERIFY(list.root.isExpanded());
    QVERIFY(!list.root.inPlan);
    QVERIFY(!list.root.watchdog);
    QVERIFY(list.root.displayBalance);
    QVERIFY(list.root.displayCleared);
    // The counter of ids to hand out starts past the root's 0.
    QCOMPARE(list.nextId, 1);

    Recorder<EnvelopeTree> rec(list);
    // The first insert takes id 1 and announces the root's new child before the reload.
    const qint32 id = list.insertEnvelope(0, 0);
    QCOMPARE(id, 1);
    QCOMPARE(rec.log, QStringList({"changed 0 3", "reloaded"}));
    const EnvelopeNode* node = list.envelopeById(id);
    QVERIFY(node->inPlan);
    QVERIFY(node->watchdog);
    QVERIFY(node->displayBalance);
    QVERIFY(node->displayCleared);
    QVERIFY(node->isExpanded());
    QCOMPARE(node->limit, 0);
    QCOMPARE(node->name, QString());
    QCOMPARE(node->depth(), 1);

    rec.log.clear();
    // The description is set by hand so the next checks show that clear resets the root's fields,
    // not only its children.
    list.root.description = "x";
    list.clear();
    // Clearing keeps the root, drops every other node, and sets the id counter back to 1.
    QCOMPARE(rec.log, QStringList({"changed 0 1", "reloaded"}));
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.root.description, QString());
    QCOMPARE(list.nextId, 1);
}

void TestEnvelopeList::insertGivesFreshIds()
{
    Wired w;
    const qint32 a = add(w.list, 0, "A");
    const qint32 b = add(w.list, 0, "B");
    // A gets id 1 and B id 2; B is deleted into A, leaving the root with one child.
    w.list.deleteEnvelope(b, a);
    // Row 5 lies beyond the root's single child, so the insert is refused.
    QVERIFY(!thrown([&] { w.list.insertEnvelope(0, 5); }).isEmpty());
    // The new envelope gets 3, not the freed 2: deleted ids are not reused, and the refused insert
    // did not consume one, as the counter of 4 shows.
    QCOMPARE(w.list.insertEnvelope(a, 0), 3);
    QCOMPARE(w.list.nextId, 4);
}

void TestEnvelopeList::refusedInsert_data()
{
    refusedInsertRows<EnvelopeTree>();
}

void TestEnvelopeList::refusedInsert()
{
    refusedInsertCase<EnvelopeTree>();
}

void TestEnvelopeList::lookups()
{
    EnvelopeList list;
    const qint32 food = add(list, 0, "Food");
    const qint32 rent = add(list, 0, "Rent");
    const qint32 out = add(list, food, "out");
    const qint32 in = add(list, food, "In");

    QCOMPARE(list.count(), 5);
    // Names come in depth-first order: a parent, then its whole subtree, then its next sibling.
    QCOMPARE(list.names(), QStringList({"Envelopes", "Food", "out", "In", "Rent"}));
    // Sorted by case: the uppercase initials come before "out".
    QCOMPARE(list.names(true), QStringList({"Envelopes", "Food", "In", "Rent", "out"}));
    // Indexes walk the same depth-first order: 0 the root, 1 Food, 2 out, 3 In, 4 Rent.
    QCOMPARE(list.envelopeAt(3)->id, in);
    QCOMPARE(list.envelopeAt(4)->id, rent);
    // Lookup by name ignores surrounding spaces, as hasName does below, but not case.
    QCOMPARE(list.envelopeByName(" out ")->id, out);
    QCOMPARE(list.childEnvelope(food, 1)->id, in);
    QCOMPARE(list.envelopeById(in)->row(), 1);
    QCOMPARE(list.envelopeById(in)->depth(), 2);
    QCOMPARE(list.envelopeById(in)->parentId(), food);
    QCOMPARE(list.root.parentId(), -1);
    QCOMPARE(list.root.depth(), 0);
    QVERIFY(list.hasName("Rent "));
    QVERIFY(!list.hasName("rent"));
    QVERIFY(list.hasId(0));
    QVERIFY(!list.hasId(9));
    // contains looks at all descendants, not only direct children, as the root holding the
    // grandchild "out" shows.
    QVERIFY(list.envelopeById(food)->contains(out));
    QVERIFY(!list.envelopeById(food)->contains(rent));
    QVERIFY(list.root.contains(out));

    // The stale entry is dropped: the map ends with exactly one entry per envelope.
    QMap<qint32, QString> map{{55, "stale"}};
    list.fillNameMap(map);
    QCOMPARE(map.size(), 5);
    QCOMPARE(map.value(0), QString("Envelopes"));
    QCOMPARE(map.value(in), QString("In"));
}

void TestEnvelopeList::refusedLookup_data()
{
    refusedLookupRows<EnvelopeTree>();
}

void TestEnvelopeList::refusedLookup()
{
    refusedLookupCase<EnvelopeTree>();
}

void TestEnvelopeList::renaming_data()
{
    renamingRows<EnvelopeTree>();
}

void TestEnvelopeList::renaming()
{
    renamingCase<EnvelopeTree>();
}

void TestEnvelopeList::dataColumns()
{
    Wired w;
    const qint32 a = add(w.list, 0, "A");
    EnvelopeNode* node = w.list.envelopeById(a);
    Recorder<EnvelopeTree> rec(w.list);
    // A limit may be a formula: "2*50" is 100 currency units, stored as 10000 hundredths and shown
    // as 100.0.
    QVERIFY(node->setData(EnvelopeColumn::Limit, "2*50"));
    QCOMPARE(node->limit, 10000);
    QVERIFY(node->setData(EnvelopeColumn::Description, "groceries"));
    QVERIFY(node->setData(EnvelopeColumn::InPlan, false));
    QVERIFY(node->setData(EnvelopeColumn::Watchdog, false));
    // Item count and below-limit are read-only columns; refusing them returns false and announces
    // nothing.
    QVERIFY(!node->setData(EnvelopeColumn::ItemCount, 3));
    QVERIFY(!node->setData(EnvelopeColumn::BelowLimit, true));
    // Only the four accepted edits are logged, each as a data change of the node.
    QCOMPARE(rec.log.size(), 4);
    QVERIFY(rec.log.filter(QString("changed %1 0").arg(a)).size() == 4);
    QCOMPARE(node->data(EnvelopeColumn::Limit), QVariant(100.0));
    QCOMPARE(node->data(EnvelopeColumn::Description), QVariant("groceries"));
    QCOMPARE(node->data(EnvelopeColumn::InPlan), QVariant(false));
    QCOMPARE(node->data(EnvelopeColumn::Watchdog), QVariant(false));
    // A column outside the known ones yields an invalid QVariant.
    QVERIFY(!node->data(9).isValid());

    // Below the limit: is the balance with descendants below the limit?
    QCOMPARE(node->data(EnvelopeColumn::BelowLimit), QVariant(true));
    const qint32 child = add(w.list, a, "child");
    w.book(a, 6000);
    // 60.00 against a limit of 100.00 is still below it.
    QCOMPARE(node->data(EnvelopeColumn::BelowLimit), QVariant(true));
    w.book(child, 4000);
    QCOMPARE(node->data(EnvelopeColumn::Balance), QVariant(100.0));
    // With the child's 40.00 the balance with descendants reaches exactly 100.00, and equal does
    // not count as below.
    QCOMPARE(node->data(EnvelopeColumn::BelowLimit), QVariant(false));
    // The count includes the child's transaction beside the envelope's own.
    QCOMPARE(node->data(EnvelopeColumn::ItemCount), QVariant(2));
}

// A limit is read as every stored amount is: what reads as no amount, or as one beyond what
// a budget may hold, is refused and leaves the limit as it was, announcing nothing.
void TestEnvelopeList::limitText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("limit");

    QTest::newRow("number") << QVariant("125.50") << true << qint64(12550);
    // A leading "=", a currency sign and a thousands comma are all accepted: 1000 / 8 is 125.00,
    // stored as 12500.
    QTest::newRow("formula") << QVariant("=$1,000/8") << true << qint64(12500);
    QTest::newRow("negative") << QVariant("-25") << true << qint64(-2500);
    QTest::newRow("empty") << QVariant("") << true << qint64(0);
    // A number, rather than text, is taken as currency units: 19.99 becomes 1999.
    QTest::newRow("currency units") << QVariant(19.99) << true << qint64(1999);
    QTest::newRow("letters") << QVariant("abc") << false << qint64(4200);
    QTest::newRow("broken formula") << QVariant("not a formula (") << false << qint64(4200);
    // A comma is not read as a decimal point, so "12,50" is refused.
    QTest::newRow("decimal comma") << QVariant("12,50") << false << qint64(4200);
    QTest::newRow("infinity") << QVariant("1/0") << false << qint64(4200);
    QTest::newRow("beyond the bound") << QVariant("1e17") << false << qint64(4200);
}

void TestEnvelopeList::limitText()
{
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(qint64, limit);

    Wired w;
    const qint32 a = add(w.list, 0, "A");
    EnvelopeNode* node = w.list.envelopeById(a);
    // The limit is set to 42 first so a refusal, which keeps 4200, can be told from a reset to
    // zero.
    QVERIFY(node->setData(EnvelopeColumn::Limit, "42"));
    // Recording starts after the setup, so only this row's own edit can reach the log.
    Recorder<EnvelopeTree> rec(w.list);
    QCOMPARE(node->setData(EnvelopeColumn::Limit, value), accepted);
    QCOMPARE(node->limit, limit);
    QCOMPARE(rec.log.size(), accepted ? 1 : 0);
}

void TestEnvelopeList::moveSignalsNewParentThenOld()
{
    EnvelopeList list;
    const qint32 a = add(list, 0, "A");
    const qint32 b = add(list, 0, "B");
    const qint32 c = add(list, 0, "C");
    const qint32 d = add(list, a, "D");

    Recorder<EnvelopeTree> rec(list);
    // The tree is root: A(D), B, C. C moves to A's front; A's change is announced first, then the
    // root's.
    list.moveEnvelope(c, a, 0);
    QCOMPARE(rec.log, QStringList({QString("changed %1 3").arg(a), "changed 0 3"}));
    QCOMPARE(list.childEnvelope(a, 0)->id, c);
    QCOMPARE(list.childEnvelope(a, 1)->id, d);
    QCOMPARE(list.envelopeById(c)->depth(), 1 + 1);

    // Within one parent the row counts the children without the moved node.
    list.moveEnvelope(c, a, 1);
    QCOMPARE(list.childEnvelope(a, 1)->id, c);
    // Without C, A has one child, so only rows 0 and 1 are valid and 2 is refused.
    QCOMPARE(thrown([&] { list.moveEnvelope(c, a, 2); }), QString("Error: Bad Envelope index"));
    // Row 2 is A's end here because B comes from another parent and A counts both its children.
    list.moveEnvelope(b, a, 2);
    QCOMPARE(list.root.childCount(), 1);
}

void TestEnvelopeList::refusedMove_data()
{
    refusedMoveRows<EnvelopeTree>();
}

void TestEnvelopeList::refusedMove()
{
    refusedMoveCase<EnvelopeTree>();
}

void TestEnvelopeList::walkByPositionFollowsEveryChange()
{
    walkByPositionCase<EnvelopeTree>();
}

void TestEnvelopeList::deleteMovesChildrenThenTransactions()
{
    Wired w;
    EnvelopeList& list = w.list;
    const qint32 x = add(list, 0, "X");
    const qint32 old = add(list, 0, "Old");
    const qint32 a = add(list, old, "A");
    const qint32 b = add(list, old, "B");
    const qint32 k = add(list, x, "K");
    w.book(x, 100);
    const qint32 r1 = w.book(old, -700, Cleared);
    const qint32 r2 = w.book(old, 250);
    w.book(a, 40);
    // -310, the sum of all four records; deleting Old must leave it unchanged.
    const qint64 rootBalance = list.root.balance();

    Recorder<EnvelopeTree> rec(list);
    int childrenWhenAnnounced = -1;
    bool presentWhenAnnounced = false;
    // Connected after the Recorder, so it runs after both the store's slot and the recorder's and
    // sees the list as it stands once the store has moved the transactions.
    connect(&list, &EnvelopeList::envelopeDeleted, [&](int id, int) {
        presentWhenAnnounced = list.hasId(id);
        childrenWhenAnnounced = list.envelopeById(id)->childCount();
    });
    // Old's children and its two transactions go to X; Old leaves the tree after the announcement.
    list.deleteEnvelope(old, x);

    QVERIFY(presentWhenAnnounced);
    QCOMPARE(childrenWhenAnnounced, 0);
    QVERIFY(!list.hasId(old));
    // The children stand first among X's children, in reverse order.
    EnvelopeNode* nx = list.envelopeById(x);
    QCOMPARE(nx->childCount(), 3);
    // Each child is inserted at row 0 in turn, A then B, so they end up reversed ahead of K.
    QCOMPARE(nx->children[0]->id, b);
    QCOMPARE(nx->children[1]->id, a);
    QCOMPARE(nx->children[2]->id, k);
    QCOMPARE(list.envelopeById(a)->parentId(), x);

    // Then the transactions follow, and the sums with them.
    QCOMPARE(w.store.data(r1).envelope, x);
    QCOMPARE(w.store.data(r2).envelope, x);
    // 100 + (-700) + 250 = -350 of X's own; the cleared part holds only the record booked as
    // Cleared.
    QCOMPARE(nx->ownBalance, 100 - 700 + 250);
    QCOMPARE(nx->ownClearedBalance, -700);
    QCOMPARE(nx->ownItemCount, 3);
    // -350 + 40 = -310, A's record counting through the balance with descendants.
    QCOMPARE(nx->balance(), 100 - 700 + 250 + 40);
    QCOMPARE(list.root.balance(), rootBalance);

    // For each moved child, X gains it before Old loses it; then for each of the two moved records
    // Old loses and X gains a balance; the deletion comes next and the root's loss of Old last.
    const QString cx = QString("changed %1 3").arg(x);
    const QString co = QString("changed %1 3").arg(old);
    const QString bal = QString("changed %1 2").arg(old);
    const QString balx = QString("changed %1 2").arg(x);
    // The store heard of the deletion before the recorder, which was connected after it.
    QCOMPARE(rec.log, QStringList({cx, co, cx, co, bal, balx, bal, balx,
                                   QString("deleted %1 %2").arg(old).arg(x), "changed 0 3"}));
}

void TestEnvelopeList::refusedDelete_data()
{
    // The tree: root 0 -> A 1 -> C 3; B 2.
    QTest::addColumn<qint32>("id");
    QTest::addColumn<qint32>("newId");
    QTest::addColumn<QString>("message");
    // Unknown ids are refused first, before any check on the replacement.
    QTest::newRow("no such envelope") << 9 << 0 << "Bad envelope id";
    // An envelope counts among its own descendants, so deleting into itself is refused like
    // deleting into its child C.
    QTest::newRow("into itself") << 1 << 1 << "Attempt to use child in delete";
    QTest::newRow("into own child") << 1 << 3 << "Attempt to use child in delete";
    // The descendant check runs before the root check: every node lies under the root, so the root
    // into B gives the child message.
    QTest::newRow("root into a node") << 0 << 2 << "Attempt to use child in delete";
    // With the replacement missing, the root check comes first, while a node into a missing
    // envelope gives the bad-id message.
    QTest::newRow("root into missing") << 0 << 9 << "Attempt to delete root envelope";
    QTest::newRow("into missing") << 3 << 9 << "Bad Envelope id";
}

void TestEnvelopeList::refusedDelete()
{
    QFETCH(qint32, id);
    QFETCH(qint32, newId);
    QFETCH(QString, message);
    Wired w;
    add(w.list, 0, "A");
    add(w.list, 0, "B");
    add(w.list, 1, "C");
    w.book(1, 500);
    // The tree's shape is snapshotted before the attempt so a refused delete can be shown to leave
    // it and A's balance as they were, with no signal.
    const QString before = shape<EnvelopeTree>(w.list);
    Recorder<EnvelopeTree> rec(w.list);
    QCOMPARE(thrown([&] { w.list.deleteEnvelope(id, newId); }), message);
    QCOMPARE(shape<EnvelopeTree>(w.list), before);
    QCOMPARE(w.list.envelopeById(1)->ownBalance, 500);
    QVERIFY(rec.log.isEmpty());
}

void TestEnvelopeList::expandCollapse()
{
    EnvelopeList list;
    const qint32 a = add(list, 0, "A");
    EnvelopeNode* node = list.envelopeById(a);
    Recorder<EnvelopeTree> rec(list);
    // A new envelope is already expanded, so expanding it changes nothing and announces nothing.
    node->expand();
    QVERIFY(rec.log.isEmpty());
    // The second collapse finds it collapsed and is silent: two data changes are logged for three
    // calls.
    node->collapse();
    node->collapse();
    QVERIFY(!node->isExpanded());
    node->expand();
    QCOMPARE(rec.log, QStringList({QString("changed %1 0").arg(a), QString("changed %1 0").arg(a)}));
}

void TestEnvelopeList::sorting()
{
    Wired w;
    EnvelopeList& list = w.list;
    const qint32 b = add(list, 0, "b");
    const qint32 a = add(list, 0, "A");
    const qint32 c = add(list, 0, "c");
    const qint32 y = add(list, c, "y");
    const qint32 x = add(list, c, "x");
    w.book(b, 500, Cleared);
    w.book(a, -100);
    w.book(c, 50, Cleared);
    w.book(y, 300);
    // Cleared parts: b 500, a 0, c 50 + 100 = 150; whole balances: b 500, a -100, c 450 with its
    // children.
    w.book(x, 100, Cleared); // c: balance 450, cleared 150

    const auto order = [&](qint32 parent) {
        QList<qint32> ids;
        for (const EnvelopeNode* n : list.envelopeById(parent)->children)
            ids << n->id;
        return ids;
    };
    Recorder<EnvelopeTree> rec(list);
    // Every envelope is in the plan, so all keys tie; the order stays as it was and nothing is
    // announced.
    list.sortChildren(0, EnvelopeColumn::InPlan, Qt::AscendingOrder, true);
    QCOMPARE(order(0), QList<qint32>({b, a, c}));
    QVERIFY(rec.log.isEmpty());

    // The last argument sorts descendants too: c's children go from y, x to x, y.
    list.sortChildren(0, EnvelopeColumn::Name, Qt::AscendingOrder, true);
    QCOMPARE(order(0), QList<qint32>({a, b, c}));
    QCOMPARE(order(c), QList<qint32>({x, y}));
    // One sort change per node, root first and then depth-first in the new order, leaves included.
    QCOMPARE(rec.log, QStringList({"changed 0 4", QString("changed %1 4").arg(a),
                                   QString("changed %1 4").arg(b), QString("changed %1 4").arg(c),
                                   QString("changed %1 4").arg(x), QString("changed %1 4").arg(y)}));

    // Sorted on the balance with descendants: b 500, c 450, a -100. Only the root's children are
    // sorted here.
    list.sortChildren(0, EnvelopeColumn::Balance, Qt::DescendingOrder, false);
    QCOMPARE(order(0), QList<qint32>({b, c, a}));
    // By cleared part: b 500, c 150, a 0; c's children x (100) and y (0) keep their order.
    list.sortChildren(0, EnvelopeColumn::ClearedBalance, Qt::DescendingOrder, true);
    QCOMPARE(order(0), QList<qint32>({b, c, a}));
    QCOMPARE(order(c), QList<qint32>({x, y}));
}

void TestEnvelopeList::balancesFollowItems()
{
    Wired w;
    EnvelopeList& list = w.list;
    const qint32 a = add(list, 0, "A");
    const qint32 b = add(list, a, "B");
    EnvelopeNode* na = list.envelopeById(a);
    EnvelopeNode* nb = list.envelopeById(b);

    Recorder<EnvelopeTree> rec(list);
    const qint32 xid = w.book(a, -500);
    XItem* item = w.store.item(xid);
    // Only A's balance change is announced, not the root's, though the root's balance with
    // descendants changes too.
    QCOMPARE(rec.log, QStringList({QString("changed %1 2").arg(a)}));
    QCOMPARE(na->ownBalance, -500);
    QCOMPARE(na->ownClearedBalance, 0);
    QCOMPARE(na->itemCount(false), 1);

    rec.log.clear();
    // A pending mark counts toward the cleared balance.
    item->setField(XDataField::EnvClr, int(Pending));
    QCOMPARE(na->ownClearedBalance, -500);
    QCOMPARE(rec.log, QStringList({QString("changed %1 2").arg(a)}));
    rec.log.clear();
    // Pending to Cleared leaves the cleared balance as it was, so nothing is announced.
    item->setField(XDataField::EnvClr, int(Cleared));
    QVERIFY(rec.log.isEmpty());

    // A new amount is one no statement showed: the mark goes with it.
    item->setField(XDataField::Amount, 3.25);
    // 3.25 currency units are stored as 325 hundredths; the mark is dropped with the old amount,
    // so the cleared part falls back to 0.
    QCOMPARE(na->ownBalance, 325);
    QCOMPARE(na->ownClearedBalance, 0);
    item->setField(XDataField::EnvClr, int(Pending));
    QCOMPARE(na->ownClearedBalance, 325);

    // The root envelope holds transactions like any other.
    rec.log.clear();
    // A move announces the envelope losing the record before the one gaining it.
    item->setField(XDataField::Envelope, 0);
    QCOMPARE(rec.log, QStringList({QString("changed %1 2").arg(a), "changed 0 2"}));
    QCOMPARE(na->ownBalance, 0);
    QCOMPARE(na->ownItemCount, 0);
    QCOMPARE(list.root.ownBalance, 325);
    QCOMPARE(list.root.ownClearedBalance, 325);
    QCOMPARE(list.root.itemCount(false), 1);

    // An envelope with children holds transactions of its own beside theirs.
    w.book(a, 1000);
    w.book(b, -200, Cleared);
    QCOMPARE(na->balance(), 800);
    QCOMPARE(na->clearedBalance(), -200);
    QCOMPARE(na->itemCount(false), 1);
    QCOMPARE(na->itemCount(true), 2);
    // The root's own 325 plus A's balance with descendants, 1000 - 200 = 800, is 1125.
    QCOMPARE(list.root.balance(), 1125);
    QCOMPARE(nb->data(EnvelopeColumn::ClearedBalance), QVariant(-2.0));

    // The record is marked as being deleted before the signal is emitted, and its 325 leaves the
    // root's own totals.
    w.store.mutableData(XItem::dataKey(), xid).deleting = true;
    emit w.store.xItemDeleted(*item);
    QCOMPARE(list.root.ownBalance, 0);
    QCOMPARE(list.root.ownItemCount, 0);

    // Envelopes outside the tree are ignored.
    rec.log.clear();
    // Neither -1 nor 99 names an envelope in the tree; the records are ignored without a signal or
    // a refusal.
    w.book(-1, 5);
    w.book(99, 5);
    QVERIFY(rec.log.isEmpty());
}

void TestEnvelopeList::watchdog_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QList<qint64>>("balances");
    QTest::addColumn<QList<bool>>("answers");
    // The check answers true only when the balance lies below the limit and below the last
    // reference: -500 from 0 is true, the same -500 again false, -700 true, a rise to -600 false,
    // and -650 true.
    QTest::newRow("falls below zero limit")
        << true << qint64(0) << QList<qint64>({-500, -500, -700, -600, -650})
        << QList<bool>({true, false, true, false, true});
    // -200 is above -1000 and -1000 is not below it, so both give false; -1200 gives true; after
    // 0, -1001 is a fall below the limit again and gives true.
    QTest::newRow("at or above the limit")
        << true << qint64(-1000) << QList<qint64>({-200, -1000, -1200, 0, -1001})
        << QList<bool>({false, false, true, false, true});
    // With the watchdog off every answer is false, whatever the balance.
    QTest::newRow("watchdog off") << false << qint64(0) << QList<qint64>({-500, -900})
                                  << QList<bool>({false, false});
}

void TestEnvelopeList::watchdog()
{
    QFETCH(bool, on);
    QFETCH(qint64, limit);
    QFETCH(QList<qint64>, balances);
    QFETCH(QList<bool>, answers);
    Wired w;
    const qint32 parent = add(w.list, 0, "Parent");
    const qint32 child = add(w.list, parent, "Child");
    EnvelopeNode* node = w.list.envelopeById(parent);
    node->watchdog = on;
    node->limit = limit;
    // A new envelope's watchdog reference starts at 0, so the first row's first change is measured
    // from there.
    QCOMPARE(node->watchdogBalance, 0);
    for (int i = 0; i < balances.size(); ++i) {
        // The balance with descendants counts, so the change is booked on the child.
        w.book(child, balances[i] - node->balance());
        // A check with false only answers: it leaves the reference as it was, so the check with
        // true that follows gives the same answer.
        QCOMPARE(node->checkWatchdog(false), answers[i]);
        QCOMPARE(node->checkWatchdog(true), answers[i]);
        // A check with true then moves the reference to the current balance, so at once repeated
        // it finds no fall.
        QCOMPARE(node->watchdogBalance, balances[i]);
        QCOMPARE(node->checkWatchdog(true), false);
    }
}

void TestEnvelopeList::roundTrip()
{
    Wired w;
    EnvelopeList& list = w.list;
    const qint32 food = add(list, 0, "Food");
    const qint32 out = add(list, food, "Out");
    const qint32 in = add(list, food, "In");
    const qint32 gone = add(list, 0, "Gone");
    const qint32 rent = add(list, 0, "Rent");
    // Gone takes id 4 and is deleted, so ids in the stream are not contiguous and the counter, 6,
    // stays one past Rent's 5.
    list.deleteEnvelope(gone, rent);
    EnvelopeNode* nf = list.envelopeById(food);
    nf->displayBalance = false;
    nf->displayCleared = false;
    nf->setData(EnvelopeColumn::Limit, "-25");
    nf->setData(EnvelopeColumn::Description, "meals");
    nf->setData(EnvelopeColumn::InPlan, false);
    nf->collapse();
    list.root.displayCleared = false;
    w.book(out, -1234, Cleared);
    w.book(in, 5000);
    w.book(food, 77);
    w.book(0, 10);

    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // Writer and reader must use the same stream version; both are set to 12.
        stream.setVersion(12);
        stream << list;
    }

    EnvelopeList read;
    // The target already holds an extra envelope, so a match afterwards shows reading replaces the
    // whole tree.
    read.insertEnvelope(0, 0);
    Recorder<EnvelopeTree> rec(read);
    QDataStream stream(bytes);
    stream.setVersion(12);
    stream >> read;
    // Status Ok with the stream at its end means the reader consumed exactly what the writer
    // produced.
    QCOMPARE(stream.status(), QDataStream::Ok);
    QVERIFY(stream.atEnd());
    QCOMPARE(rec.log.last(), QString("reloaded"));
    QCOMPARE(read.nextId, list.nextId);
    QCOMPARE(read.count(), list.count());

    std::function<void(const EnvelopeNode&, const EnvelopeNode&)> same = [&](const EnvelopeNode& x,
                                                                             const EnvelopeNode& y) {
        QCOMPARE(y.id, x.id);
        QCOMPARE(y.name, x.name);
        QCOMPARE(y.limit, x.limit);
        QCOMPARE(y.description, x.description);
        QCOMPARE(y.inPlan, x.inPlan);
        QCOMPARE(y.watchdog, x.watchdog);
        QCOMPARE(y.displayBalance, x.displayBalance);
        QCOMPARE(y.displayCleared, x.displayCleared);
        QCOMPARE(y.ownItemCount, x.ownItemCount);
        QCOMPARE(y.ownBalance, x.ownBalance);
        QCOMPARE(y.ownClearedBalance, x.ownClearedBalance);
        QCOMPARE(y.expanded, x.expanded);
        // The watchdog reference is not stored: it starts at the balance with descendants.
        QCOMPARE(y.watchdogBalance, x.balance());
        // Each read node points back to the list that read it, and each child to its read parent.
        QCOMPARE(y.list, &read);
        QCOMPARE(y.childCount(), x.childCount());
        for (int i = 0; i < x.childCount(); ++i) {
            QCOMPARE(y.children[i]->parent, &y);
            same(*x.children[i], *y.children[i]);
        }
    };
    same(list.root, read.root);
    // Food's reference is its balance with descendants: 5000 - 1234 + 77 = 3843.
    QCOMPARE(read.envelopeById(food)->watchdogBalance, 5000 - 1234 + 77);

    // A node's display flags come after the records of its children: the last child of
    // Food (no children, both flags on) is followed by Food's flags (both off) and then by
    // the record of Rent; the root's flags follow Rent's, before the next id.
    const QByteArray hex = bytes.toHex();
    // QDataStream writes a qint32 as four big-endian bytes, which this gives as eight hex digits
    // for a non-negative value; each bool is one byte, "01" or "00".
    const auto hexOf = [](qint32 v) { return QByteArray::number(v, 16).rightJustified(8, '0'); };
    // In's child count of 0, In's flags both on, Food's flags both off, then Rent's record opening
    // with its node version 2 and its id.
    QVERIFY(hex.contains("00000000"
                         "0101"
                         "0000"
                         "00000002"
                         + hexOf(rent)));
    // Rent's flags both on, the root's balance on and cleared off, then the id counter.
    QVERIFY(hex.endsWith("0101"
                         "0100"
                         + hexOf(list.nextId)));
}

void TestEnvelopeList::readsOlderNodes()
{
    // Version-1 nodes carry no display flags: new nodes keep both on, the root keeps its own.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        // The list's own version comes first; each node then carries its own version, and they may
        // differ within one file.
        out << qint32(1);
        // The root is version 1 with two children and, being version 1, has no tail.
        writeNodeHead(out, 1, 0, "Envelopes", 2, 100);
        // Fun is version 1: its name is stored with spaces and it has no display flags.
        writeNodeHead(out, 1, 7, "  Fun ", 0, 300);
        // Gas is version 2, so its tail follows its head: balance off, cleared on.
        writeNodeHead(out, 2, 3, "Gas", 0, -50);
        writeNodeTail(out, 2);
        // The stored counter is 4, though the tree holds id 7.
        out << qint32(4);
    }
    EnvelopeList list;
    // A version-1 root reads no flags, so these values set beforehand must survive the read.
    list.root.displayBalance = false;
    list.root.displayCleared = true;
    QDataStream in(bytes);
    in.setVersion(12);
    in >> list;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(!list.root.displayBalance);
    QVERIFY(list.root.displayCleared);
    const EnvelopeNode* fun = list.envelopeById(7);
    // Names are trimmed on reading.
    QCOMPARE(fun->name, QString("Fun"));
    QVERIFY(fun->displayBalance);
    QVERIFY(fun->displayCleared);
    QCOMPARE(fun->limit, -2500);
    QVERIFY(!fun->isExpanded());
    const EnvelopeNode* gas = list.envelopeById(3);
    QVERIFY(!gas->displayBalance);
    QVERIFY(gas->displayCleared);
    // The references start at the balance with descendants: 100 + 300 - 50.
    QCOMPARE(list.root.watchdogBalance, 350);
    // The counter is raised past the ids already in the tree.
    QCOMPARE(list.nextId, 8);
}

void TestEnvelopeList::refusesNewerList()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        // List version 3 is one the reader refuses.
        out << qint32(3);
        writeNodeHead(out, 2, 0, "Envelopes", 0);
        writeNodeTail(out, 2);
        out << qint32(1);
    }
    EnvelopeList list;
    // A is added so the checks below show the refusal leaves a fresh list, not the previous
    // content.
    add(list, 0, "A");
    QDataStream in(bytes);
    in.setVersion(12);
    QCOMPARE(thrown([&] { in >> list; }), QString("Envelope version too big"));
    // After the refusal only the root is left, with its default name, and the counter is back at
    // 1.
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.root.name, QString("Envelopes"));
    QCOMPARE(list.nextId, 1);
}

void TestEnvelopeList::corruptInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const auto make = [](const std::function<void(QDataStream&)>& body) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        // Each row is a version-2 list; the body writes its nodes and the counter.
        out << qint32(2);
        body(out);
        return bytes;
    };
    QTest::newRow("duplicate ids") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, "Envelopes", 2);
        writeNodeHead(out, 2, 1, "A", 0);
        writeNodeTail(out, 2);
        writeNodeHead(out, 2, 1, "B", 0);
        writeNodeTail(out, 2);
        writeNodeTail(out, 2);
        // Both children carry id 1.
        out << qint32(2);
    });
    QTest::newRow("child with the root's id") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, "Envelopes", 1);
        writeNodeHead(out, 2, 0, "A", 0);
        writeNodeTail(out, 2);
        writeNodeTail(out, 2);
        out << qint32(2);
    });
    QTest::newRow("root id not 0") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 5, "Envelopes", 0);
        writeNodeTail(out, 2);
        out << qint32(6);
    });
    QTest::newRow("negative child count") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, "Envelopes", -3);
        writeNodeTail(out, 2);
        out << qint32(1);
    });
    // The count claims far more children than the data holds.
    QTest::newRow("child count beyond the data") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, "Envelopes", 100000000);
        writeNodeTail(out, 2);
        out << qint32(1);
    });
    // The root's tail is cut short after one of its two flags.
    QTest::newRow("truncated display flags") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, "Envelopes", 1);
        writeNodeHead(out, 2, 1, "A", 0);
        writeNodeTail(out, 2);
        out << false;
    });
    QTest::newRow("next id negative") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, "Envelopes", 0);
        writeNodeTail(out, 2);
        out << qint32(-4);
    });
    // 301 nodes, each the single child of the one before, are refused, so the reader sets a limit
    // on nesting.
    QTest::newRow("nested too deep") << make([](QDataStream& out) {
        for (int i = 0; i < 300; ++i)
            writeNodeHead(out, 2, i, QString::number(i), 1);
        writeNodeHead(out, 2, 300, "leaf", 0);
        for (int i = 0; i <= 300; ++i)
            writeNodeTail(out, 2);
        out << qint32(301);
    });
}

void TestEnvelopeList::corruptInput()
{
    QFETCH(QByteArray, bytes);
    EnvelopeList list;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(12);
    in >> list;
    // Every row must end in a failed stream status rather than a thrown refusal.
    QVERIFY(in.status() != QDataStream::Ok);

    QCOMPARE(list.root.id, 0);
    std::set<int> ids;
    // Starting at 1 skips the root at index 0; every other id must be unique and none may repeat
    // the root's 0.
    for (int i = 1; i < list.count(); ++i)
        QVERIFY(ids.insert(list.envelopeAt(i)->id).second);
    QVERIFY(!ids.count(0));
    // The counter must lie past every id that survived, so the insert below cannot collide with
    // one.
    if (!ids.empty())
        QVERIFY(list.nextId > *ids.rbegin());
    const qint32 fresh = list.insertEnvelope(0, 0);
    QVERIFY(!ids.count(fresh));
    // Whatever the failed read left, clearing must still bring the list back to its root alone.
    list.clear();
    QCOMPARE(list.count(), 1);
}

// Runs the tests under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestEnvelopeList)
#include "tst_envelopelist.moc"
