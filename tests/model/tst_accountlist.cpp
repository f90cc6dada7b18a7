// The account tree: ids, names, structure, balances that follow the transactions, and the
// accounts section of the data file.

#include <QBuffer>
#include <QDataStream>
#include <QtTest>

#include <functional>
#include <limits>

#include "foundation/ovrefusal.h"
#include "model/accountlist.h"
#include "model/xitem.h"
#include "model/xmanager.h"
#include "treelisttests.h"

namespace {

// How the shared tree cases reach the account tree, and the texts it throws.
struct AccountTree
{
    using List = AccountList;
    using Node = AccountNode;
    // The column that names an account; add() below also names accounts through setData on this
    // column.
    static constexpr int nameColumn = AccountColumn::Name;
    // Set because AccountList offers indexOf, which the adapter's indexOf forwards to.
    static constexpr bool hasIndexOf = true;

    // The exact texts the account list throws for each refusal; a thrown message is compared as a
    // string, so any change of wording in AccountList must be repeated here.
    static TreeMessages messages()
    {
        TreeMessages m;
        m.badId = "Bad Account id";
        m.badIndex = "Bad Account index";
        m.badName = "Bad Account name";
        m.badParentId = "Error: Bad Parent Account id";
        m.badChildIndex = "Error: Bad Child Account index";
        // Differs from badId only in the lower-case "account"; this is the text deleteAccount
        // throws for an unknown id, as refusedDelete checks.
        m.badNodeId = "Bad account id";
        m.moveOntoChild = "Attempt to move parent account onto child";
        m.moveRoot = "Attempt to move root account";
        m.badMoveParent = "Bad parent account id";
        return m;
    }
    static QString rootName() { return "Accounts"; }

    static Node* byId(List& list, qint32 id) { return list.accountById(id); }
    static Node* at(List& list, int index) { return list.accountAt(index); }
    static Node* byName(List& list, const QString& name) { return list.accountByName(name); }
    static Node* child(List& list, qint32 parent, int row) { return list.childAccount(parent, row); }
    // count(true) takes in every node, the root and groups included; count(false) counts only the
    // non-group accounts, so a new list gives 1 and 0.
    static int count(List& list) { return list.count(true); }
    // The first flag sorts by name and the second keeps the root and groups; with (false, true)
    // the result is every node in tree order, root first.
    static QStringList names(List& list) { return list.names(false, true); }
    static int indexOf(List& list, qint32 id) { return list.indexOf(id); }
    static qint32 insertLeaf(List& list, qint32 parent, int row)
    {
        // Checking stands for any plain account: a node that cannot hold children.
        return list.insertAccount(parent, Checking, row);
    }
    static qint32 insertBranch(List& list, qint32 parent, int row)
    {
        // Group is the only type that may take children.
        return list.insertAccount(parent, Group, row);
    }
    static void move(List& list, qint32 id, qint32 parent, int row) { list.moveAccount(id, parent, row); }
    static void remove(List& list, qint32 id) { list.deleteAccount(id); }

    // Logs each signal as text; the AccountChange goes in as its integer, so the expected logs
    // below show 3 after inserts, moves and deletes under a parent, 2 after balance changes, 4
    // after sorting and 0 after edits of a node's own fields. The lambdas keep a reference to log,
    // which must outlive every later emit of the list.
    static void record(List& list, QStringList& log)
    {
        QObject::connect(&list, &AccountList::reloaded, [&log] { log << "reloaded"; });
        QObject::connect(&list, &AccountList::accountChanged, [&log](int id, AccountChange c) {
            log << QString("changed %1 %2").arg(id).arg(int(c));
        });
        QObject::connect(&list, &AccountList::accountDeleted,
                         [&log](int id) { log << QString("deleted %1").arg(id); });
    }

    // f takes no arguments, so Qt drops the arguments each signal carries and f runs once per emit
    // of any of the three signals.
    static void onEverySignal(List& list, const std::function<void()>& f)
    {
        QObject::connect(&list, &AccountList::reloaded, f);
        QObject::connect(&list, &AccountList::accountChanged, f);
        QObject::connect(&list, &AccountList::accountDeleted, f);
    }

    // Sets name, type, description and url in one call; result is the name expected afterwards,
    // given apart from name since the two need not match. When refused, every field stays as it
    // was, so a bad name also blocks the other three; the node is assumed to start with an empty
    // description and url.
    static void setPropertiesChecked(Node& node, const QString& name, bool accepted, const QString& result)
    {
        const AccountProperties before = node.properties();
        AccountProperties p = before;
        p.name = name;
        p.type = CreditCard;
        p.description = "card";
        p.url = "http://127.0.0.1/card";
        node.setProperties(p);
        QCOMPARE(node.name, result);
        QCOMPARE(node.type, accepted ? qint32(CreditCard) : before.type);
        QCOMPARE(node.description, accepted ? QString("card") : QString());
        QCOMPARE(node.url, accepted ? QString("http://127.0.0.1/card") : QString());
    }
};

// A negative row appends: it becomes the parent's child count, the only row past the last child.
// The parent id must exist, since its node is used unchecked.
qint32 add(AccountList& list, qint32 parent, qint32 type, const QString& name, int row = -1)
{
    const int at = row < 0 ? list.accountById(parent)->childCount() : row;
    const qint32 id = list.insertAccount(parent, type, at);
    // A refused name throws ovRefused carrying the name, so no test goes on with an unnamed
    // account.
    if (!list.accountById(id)->setData(AccountColumn::Name, name))
        throw ovRefused(QString("could not name %1").arg(name));
    return id;
}

// Only writes a Simple record into the store and returns its xid; nothing reaches the account list
// until the caller emits xItemCreated, which lets groupRefusedBeforeAnyBooking hold a record in a
// group that was never booked.
qint32 addRecord(XManager& store, qint32 account, qint64 amount, qint32 cleared = NotCleared)
{
    const qint32 xid = store.newXid();
    XData& d = store.mutableData(XItem::dataKey(), xid);
    d.type = Simple;
    d.account = account;
    d.envelope = 0;
    // -1 in mom and counterpart leaves the record standing alone.
    d.mom = -1;
    d.counterpart = -1;
    d.date = QDate(2024, 5, 1);
    d.actCleared = cleared;
    d.envCleared = NotCleared;
    // Amounts are in hundredths: balancesFollowItems books -500 and reads -5.0 from the Balance
    // column.
    d.amount = amount;
    return xid;
}

// Writes one node's fields in the order the reader takes them; children is only a count, and the
// caller must write that many nodes next, and after the whole tree the list's next id.
void writeNodeHead(QDataStream& out, qint32 version, qint32 id, qint32 flags, const QString& name,
                   qint32 type, qint32 children, qint64 balance = 0)
{
    // The zero qint32 and zero qint64 fill their slots with zeros; balance goes in as the node's
    // own balance, as readsOlderNodes reads 700 back.
    out << version << id << flags << name << type << QString("desc") << qint32(0) << balance << qint64(0)
        << children;
    // Only nodes of version 2 and up carry the url; a version-1 node ends at the child count.
    if (version > 1)
        out << QString("http://127.0.0.1/");
}

} // namespace

// Each slot is one test; a slot ending in _data fills the rows for the slot of the same name,
// which QtTest runs once per row.
class TestAccountList : public QObject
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
    void propertiesAndData();
    void moveSignalsOldParentThenNew();
    void refusedMove_data();
    void refusedMove();
    void walkByPositionFollowsEveryChange();
    void deleting();
    void refusedDelete_data();
    void refusedDelete();
    void expandCollapse();
    void sorting();
    void balancesFollowItems();
    void groupRefusedBeforeAnyBooking_data();
    void groupRefusedBeforeAnyBooking();
    void roundTrip();
    void readsOlderNodes();
    void refusesNewerList();
    void sumsOutOfRangeWrap();
    void corruptInput_data();
    void corruptInput();
};

void TestAccountList::newList()
{
    AccountList list;
    QCOMPARE(list.count(true), 1);
    QCOMPARE(list.count(false), 0);
    QCOMPARE(list.root.name, QString("Accounts"));
    QVERIFY(list.root.isGroup());
    QVERIFY(list.root.isExpanded());
    // The root always has id 0, and the counter starts one above it, so the first insert gets 1.
    QCOMPARE(list.root.id, 0);
    QCOMPARE(list.nextId, 1);
    QVERIFY(list.isGroup(0));
    // An unknown id reads as not a group instead of throwing.
    QVERIFY(!list.isGroup(5));

    // Made after the setup, so its log holds only what follows.
    Recorder<AccountTree> rec(list);
    const qint32 id = list.insertAccount(0, Checking, 0);
    QCOMPARE(id, 1);
    // An insert announces a structure change on the parent (id 0 here) and then a reload, in that
    // order.
    QCOMPARE(rec.log, QStringList({"changed 0 3", "reloaded"}));
    const AccountNode* node = list.accountById(id);
    QCOMPARE(node->name, QString());
    QCOMPARE(node->flags, 0);
    QCOMPARE(node->balance(), 0);
    QCOMPARE(list.insertAccount(0, Group, 0), 2);
    // A new group starts with flags 2, the expanded state the root also has; a new account has 0.
    QCOMPARE(list.accountById(2)->flags, 2);
    QVERIFY(list.isGroup(2));
    QVERIFY(!list.isGroup(1));
}

void TestAccountList::insertGivesFreshIds()
{
    AccountList list;
    add(list, 0, Checking, "A");
    const qint32 b = add(list, 0, Checking, "B");
    list.deleteAccount(b);
    // A deleted account's id is never handed out again, also not after a failed insert.
    QVERIFY(!thrown([&] { list.insertAccount(0, Checking, 7); }).isEmpty());
    // A got 1, B got 2 and was deleted; the refused insert at row 7 (the root has one child) took
    // no id, so the next is 3 and the counter moves to 4.
    QCOMPARE(list.insertAccount(0, Checking, 0), 3);
    QCOMPARE(list.nextId, 4);
    Recorder<AccountTree> rec(list);
    // Set directly so that clear() can be seen to reset it.
    list.root.description = "x";
    list.clear();
    // clear() announces a change of kind 1 and one of kind 0 on the root, then a reload.
    QCOMPARE(rec.log, QStringList({"changed 0 1", "changed 0 0", "reloaded"}));
    QCOMPARE(list.count(true), 1);
    QCOMPARE(list.root.description, QString());
    QVERIFY(list.root.isExpanded());
    // After clear() the counter starts over, so ids are reused only after a full reset.
    QCOMPARE(list.insertAccount(0, Checking, 0), 1);
}

void TestAccountList::refusedInsert_data()
{
    refusedInsertRows<AccountTree>();
    // Appended after the shared rows, so it fills the same columns; this refusal is one the
    // account tree has because only groups may hold children.
    QTest::newRow("parent not a group") << 2 << 0 << "Attempt to insert account to non group parent";
}

void TestAccountList::refusedInsert()
{
    refusedInsertCase<AccountTree>();
}

// The tree built here, in order: root 0, G 1 holding b 3, A 4 and E 5, then C 2; the ids come from
// the order of the add calls.
void TestAccountList::lookups()
{
    AccountList list;
    const qint32 g = add(list, 0, Group, "G");
    const qint32 c = add(list, 0, Savings, "C");
    const qint32 b = add(list, g, Checking, "b");
    const qint32 a = add(list, g, Cash, "A");
    const qint32 e = add(list, g, Group, "E");

    QCOMPARE(list.count(false), 3);
    QCOMPARE(list.count(true), 6);
    // Without the first flag the plain accounts come in tree order: b, A inside G, then C.
    QCOMPARE(list.names(false, false), QStringList({"b", "A", "C"}));
    // Sorting is case-sensitive: capital A and C sort ahead of lower-case b.
    QCOMPARE(list.names(true, false), QStringList({"A", "C", "b"}));
    QCOMPARE(list.names(false, true), QStringList({"Accounts", "G", "b", "A", "E", "C"}));
    QCOMPARE(list.indexOf(0), 0);
    // indexOf counts nodes in tree order with the root at 0: G 1, b 2, A 3, E 4, C 5.
    QCOMPARE(list.indexOf(e), 4);
    QCOMPARE(list.indexOf(c), 5);
    QCOMPARE(list.indexOf(99), -1);
    QCOMPARE(list.accountAt(3)->id, a);
    // Lookup by name ignores surrounding spaces but not case, as hasName below shows with " C"
    // found and "c" not.
    QCOMPARE(list.accountByName("  A ")->id, a);
    QCOMPARE(list.childAccount(g, 0)->id, b);
    QCOMPARE(list.accountById(b)->row(), 0);
    QCOMPARE(list.accountById(a)->row(), 1);
    QCOMPARE(list.accountById(a)->parentId(), g);
    QCOMPARE(list.root.parentId(), -1);
    QVERIFY(list.hasName(" C"));
    QVERIFY(!list.hasName("c"));
    QVERIFY(list.hasId(e));
    QVERIFY(!list.hasId(-1));
    QVERIFY(list.accountById(g)->contains(a));
    QVERIFY(!list.accountById(g)->contains(c));

    std::set<int> ids;
    list.root.collectDescendantIds(ids);
    // The node itself is never collected: the root's set holds the five others, G's set only its
    // three children.
    QCOMPARE(ids, std::set<int>({g, c, b, a, e}));
    ids.clear();
    list.accountById(g)->collectDescendantIds(ids);
    QCOMPARE(ids, std::set<int>({b, a, e}));

    QMap<qint32, QString> map{{77, "stale"}};
    // fillNameMap drops what the map held before (77 goes) and adds every node, root and groups
    // too, which gives 6 entries.
    list.fillNameMap(map);
    QCOMPARE(map.size(), 6);
    QCOMPARE(map.value(0), QString("Accounts"));
    QCOMPARE(map.value(g), QString("G"));
    QVERIFY(!map.contains(77));
}

void TestAccountList::refusedLookup_data()
{
    refusedLookupRows<AccountTree>();
}

void TestAccountList::refusedLookup()
{
    refusedLookupCase<AccountTree>();
}

void TestAccountList::renaming_data()
{
    renamingRows<AccountTree>();
}

void TestAccountList::renaming()
{
    renamingCase<AccountTree>();
}

void TestAccountList::propertiesAndData()
{
    AccountList list;
    const qint32 a = add(list, 0, Checking, "A");
    AccountNode* node = list.accountById(a);
    Recorder<AccountTree> rec(list);
    QVERIFY(node->setData(AccountColumn::Type, int(Investment)));
    QVERIFY(node->setData(AccountColumn::Description, "notes"));
    QVERIFY(node->setData(AccountColumn::Url, "http://127.0.0.1/a"));
    // The balance cannot be set through data; it only follows the records, and a refused setData
    // emits nothing.
    QVERIFY(!node->setData(AccountColumn::Balance, 12.0));
    // Column 7 is past the last column, so it is refused like any unknown column.
    QVERIFY(!node->setData(7, "x"));
    // Only the three accepted edits announced, one each, all as kind 0.
    QCOMPARE(rec.log, QStringList({QString("changed %1 0").arg(a), QString("changed %1 0").arg(a),
                                   QString("changed %1 0").arg(a)}));
    QCOMPARE(node->data(AccountColumn::Name), QVariant("A"));
    QCOMPARE(node->data(AccountColumn::Type), QVariant(int(Investment)));
    QCOMPARE(node->data(AccountColumn::Description), QVariant("notes"));
    QCOMPARE(node->data(AccountColumn::Url), QVariant("http://127.0.0.1/a"));
    // Columns out of range on either side give an empty QVariant instead of throwing.
    QVERIFY(!node->data(7).isValid());
    QVERIFY(!node->data(-1).isValid());
}

void TestAccountList::moveSignalsOldParentThenNew()
{
    AccountList list;
    const qint32 g = add(list, 0, Group, "G");
    const qint32 h = add(list, 0, Group, "H");
    const qint32 a = add(list, g, Checking, "A");
    const qint32 b = add(list, g, Checking, "B");
    const qint32 c = add(list, g, Checking, "C");

    Recorder<AccountTree> rec(list);
    list.moveAccount(a, h, 0);
    // A move between parents announces the old parent first and the new one second, both as
    // structure changes.
    QCOMPARE(rec.log, QStringList({QString("changed %1 3").arg(g), QString("changed %1 3").arg(h)}));
    QCOMPARE(list.accountById(a)->parentId(), h);
    QCOMPARE(list.accountById(g)->childCount(), 2);

    // Within one parent the row counts the children without the moved node: the last row
    // is one less than the child count.
    list.moveAccount(b, g, 1);
    QCOMPARE(list.childAccount(g, 0)->id, c);
    QCOMPARE(list.childAccount(g, 1)->id, b);
    // G holds B and C; with B set aside only C remains, so rows 0 and 1 are valid and 2 is
    // refused.
    QCOMPARE(thrown([&] { list.moveAccount(b, g, 2); }), QString("Bad Account index"));
}

void TestAccountList::refusedMove_data()
{
    refusedMoveRows<AccountTree>();
    // The destination parent 2 is an account in the shared case's tree, and a move may only land
    // in a group.
    QTest::newRow("onto an account") << 3 << 2 << 0 << "Attempt to move account onto non group";
}

void TestAccountList::refusedMove()
{
    refusedMoveCase<AccountTree>();
}

void TestAccountList::walkByPositionFollowsEveryChange()
{
    walkByPositionCase<AccountTree>();
}

void TestAccountList::deleting()
{
    AccountList list;
    const qint32 g = add(list, 0, Group, "G");
    const qint32 a = add(list, g, Checking, "A");
    add(list, 0, Checking, "B");

    Recorder<AccountTree> rec(list);
    bool presentWhenAnnounced = false;
    // Runs before the recorder's handler and proves the account is still in the list while its
    // deletion is announced.
    connect(&list, &AccountList::accountDeleted, [&](int id) { presentWhenAnnounced = list.hasId(id); });
    list.deleteAccount(a);
    QVERIFY(presentWhenAnnounced);
    // The deletion is announced first, then the structure change on the former parent.
    QCOMPARE(rec.log, QStringList({QString("deleted %1").arg(a), QString("changed %1 3").arg(g)}));
    QVERIFY(!list.hasId(a));
    // An empty group may go even though only one account is left.
    list.deleteAccount(g);
    // Left are the root and B.
    QCOMPARE(list.count(true), 2);
}

void TestAccountList::refusedDelete_data()
{
    // The tree: root 0 -> G 1 -> E 3 (an empty group), A 2.
    QTest::addColumn<qint32>("id");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such account") << 9 << "Bad account id";
    // E holds nothing, yet G counts as non-empty because it holds a node at all.
    QTest::newRow("group holding an empty group") << 1 << "Attempt to delete non-empty group";
    QTest::newRow("root with children") << 0 << "Attempt to delete non-empty group";
    // A is the only plain account; the groups beside it do not count, so A may not go.
    QTest::newRow("last account beside empty groups") << 2 << "Attempt to delete last account";
}

void TestAccountList::refusedDelete()
{
    QFETCH(qint32, id);
    QFETCH(QString, message);
    AccountList list;
    add(list, 0, Group, "G");
    add(list, 0, Checking, "A");
    add(list, 1, Group, "E");
    // A text picture of the whole tree, used to show that a refusal changes nothing.
    const QString before = shape<AccountTree>(list);
    Recorder<AccountTree> rec(list);
    QCOMPARE(thrown([&] { list.deleteAccount(id); }), message);
    QCOMPARE(shape<AccountTree>(list), before);
    // A refusal also announces nothing.
    QVERIFY(rec.log.isEmpty());

    AccountList empty;
    // With no children the root meets its own refusal; with children, as in the row above, it is
    // refused as a non-empty group first.
    QCOMPARE(thrown([&] { empty.deleteAccount(0); }), QString("Attempt to delete root account"));
}

void TestAccountList::expandCollapse()
{
    AccountList list;
    const qint32 g = add(list, 0, Group, "G");
    const qint32 a = add(list, 0, Checking, "A");
    AccountNode* group = list.accountById(g);
    Recorder<AccountTree> rec(list);
    group->expand(); // already expanded: announced all the same
    group->collapse();
    QVERIFY(!group->isExpanded());
    group->collapse();
    // Expand, collapse and the second collapse each announce once, three in all, even when the
    // state does not change.
    QCOMPARE(rec.log.size(), 3);
    QCOMPARE(rec.log.first(), QString("changed %1 0").arg(g));
    QCOMPARE(thrown([&] { list.accountById(a)->expand(); }), QString("Attempt to expand non group"));
    QCOMPARE(thrown([&] { list.accountById(a)->collapse(); }), QString("Attempt to collapse non group"));
    // A bare node belonging to no list; it is only needed as an argument, since the call throws
    // before using it.
    AccountNode orphan;
    QCOMPARE(thrown([&] { list.accountById(a)->insertChild(&orphan, 0); }),
             QString("Attempt to insert child account on non group"));
}

void TestAccountList::sorting()
{
    XManager store;
    AccountList list;
    connect(&store, &XManager::xItemCreated, &list, &AccountList::xItemCreated);
    const qint32 g = add(list, 0, Group, "g");
    const qint32 b = add(list, 0, Checking, "b");
    const qint32 a = add(list, 0, Checking, "A");
    const qint32 y = add(list, g, Checking, "y");
    const qint32 x = add(list, g, Checking, "x");
    const auto book = [&](qint32 account, qint64 amount, qint32 cleared) {
        emit store.xItemCreated(*store.item(addRecord(store, account, amount, cleared)));
    };
    book(b, 500, Cleared);
    book(a, -100, NotCleared);
    book(y, 300, Cleared);
    book(x, 100, Cleared); // g: balance 400, cleared 400

    const auto order = [&](qint32 parent) {
        QList<qint32> ids;
        for (const AccountNode* n : list.accountById(parent)->children)
            ids << n->id;
        return ids;
    };

    Recorder<AccountTree> rec(list);
    // The order already fits, with b staying ahead of A as equal types; no list changes and
    // nothing is announced.
    list.sortChildren(0, AccountColumn::Type, Qt::AscendingOrder, true);
    QCOMPARE(order(0), QList<qint32>({g, b, a}));
    QVERIFY(rec.log.isEmpty());

    // Not recursive, so only the root's children move: capital A sorts first, and G's y, x stay as
    // they are.
    list.sortChildren(0, AccountColumn::Name, Qt::AscendingOrder, false);
    QCOMPARE(order(0), QList<qint32>({a, b, g}));
    QCOMPARE(order(g), QList<qint32>({y, x}));
    // One announcement, on the root alone.
    QCOMPARE(rec.log, QStringList({"changed 0 4"}));

    rec.log.clear();
    list.sortChildren(0, AccountColumn::Balance, Qt::DescendingOrder, true);
    // Descending by balance: b 500, G 400 (y 300 plus x 100), A -100; inside G y 300 already leads
    // x 100.
    QCOMPARE(order(0), QList<qint32>({b, g, a}));
    QCOMPARE(order(g), QList<qint32>({y, x}));
    // Every node sorts its own children in turn, depth first, and each announces it.
    QStringList expected{"changed 0 4"};
    for (qint32 id : {b, g, y, x, a})
        expected << QString("changed %1 4").arg(id);
    QCOMPARE(rec.log, expected);

    list.sortChildren(0, AccountColumn::ClearedBalance, Qt::AscendingOrder, true);
    // By cleared balance, ascending: A has 0 as its record is not cleared, G 400, b 500; inside G
    // x 100 comes before y 300.
    QCOMPARE(order(0), QList<qint32>({a, g, b}));
    QCOMPARE(order(g), QList<qint32>({x, y}));
}

void TestAccountList::balancesFollowItems()
{
    XManager store;
    AccountList list;
    connect(&store, &XManager::xItemCreated, &list, &AccountList::xItemCreated);
    connect(&store, &XManager::xItemChanged, &list, &AccountList::xItemChanged);
    connect(&store, &XManager::xItemDeleted, &list, &AccountList::xItemDeleted);
    const qint32 g = add(list, 0, Group, "G");
    const qint32 a = add(list, g, Checking, "A");
    const qint32 b = add(list, g, Savings, "B");
    AccountNode* na = list.accountById(a);
    AccountNode* nb = list.accountById(b);

    Recorder<AccountTree> rec(list);
    const qint32 xid = addRecord(store, a, -500);
    XItem* item = store.item(xid);
    // The list books the record only now, when the signal arrives; a balance change is announced
    // as kind 2.
    emit store.xItemCreated(*item);
    QCOMPARE(rec.log, QStringList({QString("changed %1 2").arg(a)}));
    QCOMPARE(na->balance(), -500);
    QCOMPARE(na->clearedBalance(), 0);
    QCOMPARE(na->itemCount(), 1);
    // The column shows the stored hundredths as units: -500 reads -5.0.
    QCOMPARE(na->data(AccountColumn::Balance).toDouble(), -5.0);

    // Not cleared to pending counts as cleared; pending to cleared changes nothing.
    rec.log.clear();
    item->setField(XDataField::ActClr, int(Pending));
    QCOMPARE(na->clearedBalance(), -500);
    QCOMPARE(na->balance(), -500);
    QCOMPARE(rec.log, QStringList({QString("changed %1 2").arg(a)}));
    rec.log.clear();
    item->setField(XDataField::ActClr, int(Cleared));
    // The store itself keeps Pending after the set, so the list sees no change.
    QCOMPARE(store.data(xid).actCleared, qint32(Pending));
    QCOMPARE(na->clearedBalance(), -500);
    QVERIFY(rec.log.isEmpty());

    // A new amount is one no statement showed: the mark goes with it.
    item->setField(XDataField::Amount, -12.5);
    // -12.5 in units is stored as -1250 hundredths; the count stays 1 since it is the same record.
    QCOMPARE(na->balance(), -1250);
    QCOMPARE(na->clearedBalance(), 0);
    QCOMPARE(na->itemCount(), 1);
    item->setField(XDataField::ActClr, int(Pending));
    QCOMPARE(na->clearedBalance(), -1250);

    // Another account: the old one first, then the new one, which gets no mark.
    rec.log.clear();
    // Moving a record between accounts announces the account it leaves first, then the one it
    // joins.
    item->setField(XDataField::Account, b);
    QCOMPARE(rec.log, QStringList({QString("changed %1 2").arg(a), QString("changed %1 2").arg(b)}));
    QCOMPARE(na->balance(), 0);
    QCOMPARE(na->clearedBalance(), 0);
    QCOMPARE(na->itemCount(), 0);
    // The whole amount goes over to B, while the cleared mark stays behind as the comment above
    // says, so B's cleared balance is 0 until the record is marked again.
    QCOMPARE(nb->balance(), -1250);
    QCOMPARE(nb->clearedBalance(), 0);
    item->setField(XDataField::ActClr, int(Pending));
    QCOMPARE(nb->clearedBalance(), -1250);
    QCOMPARE(nb->itemCount(), 1);

    const qint32 second = addRecord(store, a, 2000);
    emit store.xItemCreated(*store.item(second));
    AccountNode* group = list.accountById(g);
    // A group sums its children: A +2000 plus B -1250 gives 750; cleared -1250 comes from B alone
    // since A's new record is not cleared.
    QCOMPARE(group->balance(), 750);
    QCOMPARE(group->clearedBalance(), -1250);
    QCOMPARE(group->itemCount(), 2);
    QCOMPARE(group->data(AccountColumn::ItemCount).toInt(), 2);
    QCOMPARE(list.root.balance(), 750);

    // Back to not cleared takes the amount out of the cleared balance.
    item->setField(XDataField::ActClr, int(NotCleared));
    QCOMPARE(nb->clearedBalance(), 0);

    // The record is flagged as going in the store before the deletion is emitted, and the list
    // then drops it from B.
    store.mutableData(XItem::dataKey(), xid).deleting = true;
    emit store.xItemDeleted(*item);
    QCOMPARE(nb->balance(), 0);
    QCOMPARE(nb->itemCount(), 0);

    // Accounts outside the tree and free slots are ignored.
    rec.log.clear();
    // Account 77 is not in the tree and -1 is no account; neither is booked nor announced, so the
    // root keeps A's 2000.
    emit store.xItemCreated(*store.item(addRecord(store, 77, 100)));
    emit store.xItemCreated(*store.item(addRecord(store, -1, 100)));
    QVERIFY(rec.log.isEmpty());
    QCOMPARE(list.root.balance(), 2000);
}

void TestAccountList::groupRefusedBeforeAnyBooking_data()
{
    // Each number picks one branch of the switch in the test below; the last row lands in default.
    QTest::addColumn<int>("change");
    QTest::newRow("created in a group") << 0;
    QTest::newRow("moved into a group") << 1;
    QTest::newRow("moved out of a group") << 2;
    QTest::newRow("amount in a group") << 3;
    QTest::newRow("created in the root") << 4;
    QTest::newRow("deleted from a group") << 5;
}

void TestAccountList::groupRefusedBeforeAnyBooking()
{
    QFETCH(int, change);
    XManager store;
    AccountList list;
    connect(&store, &XManager::xItemCreated, &list, &AccountList::xItemCreated);
    connect(&store, &XManager::xItemChanged, &list, &AccountList::xItemChanged);
    connect(&store, &XManager::xItemDeleted, &list, &AccountList::xItemDeleted);
    const qint32 g = add(list, 0, Group, "G");
    const qint32 a = add(list, 0, Checking, "A");
    // A cleared record of 300 in A, fully booked, the state each case must leave untouched.
    const qint32 inA = addRecord(store, a, 300, Cleared);
    emit store.xItemCreated(*store.item(inA));
    // A record that already names a group, as a damaged file could hold it.
    const qint32 inG = addRecord(store, g, 400);

    const QString groupMessage("XItem cannot be in Account Group");
    switch (change) {
    case 0:
        QCOMPARE(thrown([&] { emit store.xItemCreated(*store.item(inG)); }), groupMessage);
        break;
    case 1:
        // Moving A's record into G is refused, and A still holds its 300 afterwards.
        QCOMPARE(thrown([&] { store.item(inA)->changeField(XDataField::Account, g); }), groupMessage);
        break;
    case 2:
        // Moving out of a group is refused too, since the record's old account is a group.
        QCOMPARE(thrown([&] { store.item(inG)->changeField(XDataField::Account, a); }), groupMessage);
        break;
    case 3:
        QCOMPARE(thrown([&] { store.item(inG)->changeField(XDataField::Amount, 9.0); }), groupMessage);
        break;
    case 4:
        // The root is a group as well, so a record naming id 0 is refused.
        QCOMPARE(thrown([&] { emit store.xItemCreated(*store.item(addRecord(store, 0, 50))); }),
                 groupMessage);
        break;
    default:
        QCOMPARE(thrown([&] { emit store.xItemDeleted(*store.item(inG)); }), groupMessage);
        break;
    }
    // Nothing was booked anywhere: a refused change leaves no half booking behind.
    const AccountNode* na = list.accountById(a);
    QCOMPARE(na->balance(), 300);
    QCOMPARE(na->clearedBalance(), 300);
    QCOMPARE(na->itemCount(), 1);
    QCOMPARE(list.accountById(g)->balance(), 0);
    QCOMPARE(list.accountById(g)->itemCount(), 0);
    // The root's own balance stays 0, so case 4 booked nothing on the root.
    QCOMPARE(list.root.ownBalance, 0);
}

void TestAccountList::roundTrip()
{
    XManager store;
    AccountList list;
    connect(&store, &XManager::xItemCreated, &list, &AccountList::xItemCreated);
    const qint32 g = add(list, 0, Group, "Banks");
    const qint32 a = add(list, g, Checking, "Checking");
    const qint32 s = add(list, g, Savings, "Savings");
    const qint32 e = add(list, g, Group, "Empty");
    const qint32 c = add(list, 0, CreditCard, "Card");
    const qint32 gone = add(list, 0, Cash, "Gone");
    // Gone took id 6, so the counter is 7 while the highest id in the tree is 5; reading must keep
    // 7 instead of deriving 6 from the ids.
    list.deleteAccount(gone);
    list.accountById(a)->setData(AccountColumn::Description, "daily");
    list.accountById(a)->setData(AccountColumn::Url, "http://127.0.0.1/bank");
    // Collapsing E gives the reader a node with flags other than a new group's.
    list.accountById(e)->collapse();
    emit store.xItemCreated(*store.item(addRecord(store, a, 12345, Cleared)));
    emit store.xItemCreated(*store.item(addRecord(store, s, -45, NotCleared)));
    emit store.xItemCreated(*store.item(addRecord(store, c, -99999)));

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // A fixed stream version keeps the byte layout checked below the same on every Qt version.
        out.setVersion(12);
        out << list;
    }
    // List version, then the root node (version 2, id 0, expanded, named "Accounts").
    QCOMPARE(bytes.left(16).toHex(), QByteArray("00000002000000020000000000000002"));

    AccountList read;
    // The target already holds an account, so reading must replace what was there.
    read.insertAccount(0, Checking, 0);
    Recorder<AccountTree> rec(read);
    QDataStream in(bytes);
    in.setVersion(12);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    // The reader took exactly the bytes the writer wrote.
    QVERIFY(in.atEnd());
    QCOMPARE(rec.log.last(), QString("reloaded"));
    QCOMPARE(read.nextId, list.nextId);
    QCOMPARE(read.count(true), list.count(true));

    // A std::function so the lambda can call itself for each child pair.
    std::function<void(const AccountNode&, const AccountNode&)> same = [&](const AccountNode& x,
                                                                           const AccountNode& y) {
        QCOMPARE(y.id, x.id);
        QCOMPARE(y.flags, x.flags);
        QCOMPARE(y.name, x.name);
        QCOMPARE(y.type, x.type);
        QCOMPARE(y.description, x.description);
        QCOMPARE(y.url, x.url);
        QCOMPARE(y.ownItemCount, x.ownItemCount);
        QCOMPARE(y.ownBalance, x.ownBalance);
        QCOMPARE(y.ownClearedBalance, x.ownClearedBalance);
        QCOMPARE(y.childCount(), x.childCount());
        // Every node read belongs to the new list, and each child's parent points to the node it
        // was read under.
        QCOMPARE(y.list, &read);
        for (int i = 0; i < x.childCount(); ++i) {
            QCOMPARE(y.children[i]->parent, &y);
            same(*x.children[i], *y.children[i]);
        }
    };
    same(list.root, read.root);
    // Collapsing carries through the flags.
    QVERIFY(!read.accountById(e)->isExpanded());

    // The read tree is a working one: its nodes announce through the new list.
    rec.log.clear();
    read.accountById(a)->setData(AccountColumn::Description, "x");
    QCOMPARE(rec.log, QStringList({QString("changed %1 0").arg(a)}));
}

void TestAccountList::readsOlderNodes()
{
    // Version-1 nodes carry no web address; names are trimmed on reading, and a counter
    // that would hand out an id already in the tree is raised past it.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        out << qint32(1);
        // The list is version 1 while its nodes mix versions: the root and Wallet are version 1, G
        // is version 2.
        writeNodeHead(out, 1, 0, 2, "Accounts", Group, 2);
        writeNodeHead(out, 1, 4, 0, "  Wallet ", Cash, 0, 700);
        // As a version-2 node G carries the url, which the reader takes in.
        writeNodeHead(out, 2, 2, 2, "G", Group, 0);
        // The written counter, 3, lies below Wallet's id 4.
        out << qint32(3);
    }
    AccountList list;
    QDataStream in(bytes);
    in.setVersion(12);
    in >> list;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(list.count(true), 3);
    const AccountNode* wallet = list.accountById(4);
    QCOMPARE(wallet->name, QString("Wallet"));
    QCOMPARE(wallet->url, QString());
    QCOMPARE(wallet->ownBalance, 700);
    QCOMPARE(list.accountById(2)->url, QString("http://127.0.0.1/"));
    // Raised from the written 3 to one past the highest id, 4, so 5.
    QCOMPARE(list.nextId, 5);
    QCOMPARE(list.insertAccount(0, Checking, 0), 5);
}

void TestAccountList::refusesNewerList()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        // Version 3 is above what the reader takes.
        out << qint32(3);
        writeNodeHead(out, 2, 0, 2, "Accounts", Group, 0);
        out << qint32(1);
    }
    AccountList list;
    add(list, 0, Checking, "A");
    QDataStream in(bytes);
    in.setVersion(12);
    // Unlike the damaged inputs below, a newer version is refused by throwing, not by setting the
    // stream status.
    QCOMPARE(thrown([&] { in >> list; }), QString("Account version too big"));
    // The tree was reset before the refusal.
    QCOMPARE(list.count(true), 1);
    QCOMPARE(list.root.name, QString("Accounts"));
}

void TestAccountList::sumsOutOfRangeWrap()
{
    // A damaged file whose balances add up beyond the 64-bit range still reads, and its
    // sums wrap instead of overflowing, so the integrity check can refuse it.
    const qint64 big = std::numeric_limits<qint64>::max();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        out << qint32(2);
        writeNodeHead(out, 2, 0, 2, "Accounts", Group, 2);
        writeNodeHead(out, 2, 1, 0, "A", Checking, 0, big);
        writeNodeHead(out, 2, 2, 0, "B", Checking, 0, big);
        out << qint32(3);
    }
    AccountList list;
    QDataStream in(bytes);
    in.setVersion(12);
    in >> list;
    QCOMPARE(in.status(), QDataStream::Ok);
    // Twice the largest qint64 is 2^64 - 2, which wraps to -2.
    QCOMPARE(list.root.balance(), qint64(-2));
}

void TestAccountList::corruptInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Every row starts with list version 2; body writes the tree and usually the counter.
    const auto make = [](const std::function<void(QDataStream&)>& body) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        out << qint32(2);
        body(out);
        return bytes;
    };
    // Two children both claim id 1.
    QTest::newRow("duplicate ids") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, 2, "Accounts", Group, 2);
        writeNodeHead(out, 2, 1, 0, "A", Checking, 0);
        writeNodeHead(out, 2, 1, 0, "B", Checking, 0);
        out << qint32(2);
    });
    // A child reuses the root's id 0.
    QTest::newRow("child with the root's id") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, 2, "Accounts", Group, 1);
        writeNodeHead(out, 2, 0, 0, "A", Checking, 0);
        out << qint32(2);
    });
    QTest::newRow("negative id") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, 2, "Accounts", Group, 1);
        writeNodeHead(out, 2, -1, 0, "A", Checking, 0);
        out << qint32(2);
    });
    // The root must have id 0; 3 is refused even though nothing else clashes.
    QTest::newRow("root id not 0") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 3, 2, "Accounts", Group, 0);
        out << qint32(4);
    });
    QTest::newRow("root not a group") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, 2, "Accounts", Checking, 0);
        out << qint32(1);
    });
    QTest::newRow("children under an account") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, 2, "Accounts", Group, 1);
        // A plain account claims a child.
        writeNodeHead(out, 2, 1, 0, "A", Checking, 1);
        writeNodeHead(out, 2, 2, 0, "B", Checking, 0);
        out << qint32(3);
    });
    QTest::newRow("unknown type") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, 2, "Accounts", Group, 1);
        // 9 is not a type the reader accepts.
        writeNodeHead(out, 2, 1, 0, "A", 9, 0);
        out << qint32(2);
    });
    QTest::newRow("negative child count") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, 2, "Accounts", Group, -1);
        out << qint32(1);
    });
    QTest::newRow("child count beyond the data") << make([](QDataStream& out) {
        // Claims far more children than follow, so the reader runs out of data.
        writeNodeHead(out, 2, 0, 2, "Accounts", Group, 0x7fffffff);
        writeNodeHead(out, 2, 1, 0, "A", Checking, 0);
        out << qint32(2);
    });
    QTest::newRow("truncated child") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, 2, "Accounts", Group, 2);
        writeNodeHead(out, 2, 1, 0, "A", Checking, 0);
        // The root claims two children, only A is written; the 2 and 5 are read as the second
        // node's version and id, and the data ends there.
        out << qint32(2) << qint32(5);
    });
    // The stream ends right after the tree, with no counter.
    QTest::newRow("no next id") << make(
        [](QDataStream& out) { writeNodeHead(out, 2, 0, 2, "Accounts", Group, 0); });
    QTest::newRow("next id zero") << make([](QDataStream& out) {
        writeNodeHead(out, 2, 0, 2, "Accounts", Group, 0);
        // A counter of 0 would hand out the root's id on the next insert.
        out << qint32(0);
    });
    // 300 groups, each the only child of the one before, with a leaf at the bottom: 301 levels
    // below the root group, which the reader refuses.
    QByteArray deep = make([](QDataStream& out) {
        for (int i = 0; i < 300; ++i)
            writeNodeHead(out, 2, i, 2, QString::number(i), Group, 1);
        writeNodeHead(out, 2, 300, 0, "leaf", Checking, 0);
        out << qint32(301);
    });
    QTest::newRow("nested too deep") << deep;
}

void TestAccountList::corruptInput()
{
    QFETCH(QByteArray, bytes);
    AccountList list;
    // Read through a QBuffer so that reading stops where the bytes end.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(12);
    in >> list;
    // Each damaged input is reported through the stream status, not by a throw.
    QVERIFY(in.status() != QDataStream::Ok);

    // Whatever was read stays a sound tree: unique ids, a counter past them, a group root.
    QVERIFY(list.root.isGroup());
    QCOMPARE(list.root.id, 0);
    std::set<int> ids;
    list.root.collectDescendantIds(ids);
    // The set drops repeats, so its size equals the node count less the root only when every id is
    // unique.
    QCOMPARE(int(ids.size()), list.count(true) - 1);
    QVERIFY(!ids.count(0));
    // The counter must lie above every id still in the tree.
    if (!ids.empty())
        QVERIFY(list.nextId > *ids.rbegin());
    // An insert after the failed read must not reuse an id.
    const qint32 fresh = list.insertAccount(0, Checking, 0);
    QVERIFY(!ids.count(fresh));
    list.clear();
    QCOMPARE(list.count(true), 1);
}

QTEST_GUILESS_MAIN(TestAccountList)
#include "tst_accountlist.moc"
