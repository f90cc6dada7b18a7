#ifndef TREELISTTESTS_H
#define TREELISTTESTS_H

// The cases that the account tree and the envelope tree share: the same operations with the
// same rules, each tree throwing its own words. A test file describes its tree in a small
// struct (Tree below) and runs these tables and bodies against it:
//
//   List, Node, nameColumn  the list and node classes, the column of the name
//   messages(), rootName()  the tree's texts, written out in the test file
//   byId, at, byName, child, count, names, insertLeaf, insertBranch, move, remove,
//   record, onEverySignal   the tree's operations and signals under one set of names
//   setPropertiesChecked    renames through setProperties and checks what it changed:
//                           every property when the name is taken, none when it is refused
//   hasIndexOf, indexOf     whether the list answers flat indexes by id, and how

#include <QByteArray>
#include <QDataStream>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <vector>

#include "foundation/ovrefusal.h"
#include "tests/support/thrown.h"

using testsupport::thrown;

// The texts a tree throws for the failures both trees check.
struct TreeMessages
{
    QString badId;
    QString badIndex;
    QString badName;
    QString badParentId;
    QString badChildIndex;
    QString badNodeId;
    QString moveOntoChild;
    QString moveRoot;
    QString badMoveParent;
};

// Records every signal of a list in one log, so that their order can be checked.
template <typename Tree>
struct Recorder
{
    explicit Recorder(typename Tree::List& list) { Tree::record(list, log); }
    QStringList log;
};

// The tree in flat-index order as "id:name(parent)", read through the walk by position, so
// that a failed operation can be shown to leave it unchanged.
template <typename Tree>
QString shape(typename Tree::List& list)
{
    QStringList parts;
    for (int i = 0; i < Tree::count(list); ++i) {
        const auto* n = Tree::at(list, i);
        parts << QString("%1:%2(%3)").arg(n->id).arg(n->name).arg(n->parentId());
    }
    return parts.join(' ');
}

template <typename Tree>
qint32 addNamed(typename Tree::List& list, qint32 parent, const QString& name, bool branch = false)
{
    const int row = Tree::byId(list, parent)->childCount();
    const qint32 id = branch ? Tree::insertBranch(list, parent, row) : Tree::insertLeaf(list, parent, row);
    if (!Tree::byId(list, id)->setData(Tree::nameColumn, name))
        throw ovRefused(QString("could not name %1").arg(name));
    return id;
}

// ---------------------------------------------------------------------------------------
// Refused lookups: the tree holds A and B below the root.

enum LookupOp { ById, At, ByName, Child, Sort };

template <typename Tree>
void refusedLookupRows()
{
    const TreeMessages m = Tree::messages();
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("arg");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QTest::newRow("by id") << int(ById) << 9 << 0 << m.badId;
    QTest::newRow("at -1") << int(At) << -1 << 0 << m.badIndex;
    QTest::newRow("at count") << int(At) << 3 << 0 << m.badIndex;
    QTest::newRow("by name") << int(ByName) << 0 << 0 << m.badName;
    QTest::newRow("child of missing") << int(Child) << 9 << 0 << m.badParentId;
    QTest::newRow("child row = count") << int(Child) << 0 << 2 << m.badChildIndex;
    QTest::newRow("child row negative") << int(Child) << 0 << -1 << m.badChildIndex;
    QTest::newRow("sort missing") << int(Sort) << 9 << 0 << m.badNodeId;
}

template <typename Tree>
void refusedLookupCase()
{
    QFETCH(int, op);
    QFETCH(int, arg);
    QFETCH(int, row);
    QFETCH(QString, message);
    typename Tree::List list;
    addNamed<Tree>(list, 0, "A");
    addNamed<Tree>(list, 0, "B");
    const QString got = thrown([&] {
        switch (op) {
        case ById:
            Tree::byId(list, arg);
            break;
        case At:
            Tree::at(list, arg);
            break;
        case ByName:
            Tree::byName(list, "a");
            break;
        case Child:
            Tree::child(list, arg, row);
            break;
        default:
            list.sortChildren(arg, 0, Qt::AscendingOrder, false);
            break;
        }
    });
    QCOMPARE(got, message);
}

// ---------------------------------------------------------------------------------------
// Refused inserts: the tree holds G (1, a group where the tree has groups) with A (2).

template <typename Tree>
void refusedInsertRows()
{
    const TreeMessages m = Tree::messages();
    QTest::addColumn<qint32>("parent");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such parent") << 42 << 0 << m.badId;
    QTest::newRow("negative row") << 1 << -1 << m.badIndex;
    QTest::newRow("row past the end") << 1 << 2 << m.badIndex;
    QTest::newRow("row past the end of the root") << 0 << 2 << m.badIndex;
    QTest::newRow("row far past the end") << 0 << 1000 << m.badIndex;
    QTest::newRow("row very far past the end") << 1 << 100000 << m.badIndex;
}

template <typename Tree>
void refusedInsertCase()
{
    QFETCH(qint32, parent);
    QFETCH(int, row);
    QFETCH(QString, message);
    typename Tree::List list;
    addNamed<Tree>(list, 0, "G", true);
    addNamed<Tree>(list, 1, "A");
    const QString before = shape<Tree>(list);
    Recorder<Tree> rec(list);
    QCOMPARE(thrown([&] { Tree::insertLeaf(list, parent, row); }), message);
    QCOMPARE(shape<Tree>(list), before);
    QCOMPARE(list.nextId, 3);
    QVERIFY(rec.log.isEmpty());
}

// ---------------------------------------------------------------------------------------
// Renaming A: the tree holds A with C below it, B, and G; A and G are groups where the
// tree has groups.

template <typename Tree>
void renamingRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("result");
    QTest::newRow("new name") << " Bank  " << true << "Bank";
    QTest::newRow("same name") << "A" << true << "A";
    QTest::newRow("same with spaces") << "  A " << true << "A";
    QTest::newRow("other node") << " B " << false << "A";
    QTest::newRow("group") << "G" << false << "A";
    QTest::newRow("own child") << "C " << false << "A";
    QTest::newRow("root") << Tree::rootName() << false << "A";
    QTest::newRow("spaces only") << "   " << false << "A";
    QTest::newRow("empty") << "" << false << "A";
    QTest::newRow("case differs") << "b" << true << "b";
    // The tree also holds "Café" with "e" and a combining accent, as an older file may.
    QTest::newRow("other node in another Unicode form") << QStringLiteral("Caf\u00e9") << false << "A";
    QTest::newRow("a name is kept in one form")
        << QStringLiteral("Re\u0301serve") << true << QStringLiteral("R\u00e9serve");
    // Pasted from another program: each break a space, as in a record's texts.
    QTest::newRow("a pasted tab and line breaks")
        << QStringLiteral("Bank\tof\nthe\r\nWest\n") << true << QStringLiteral("Bank of the  West");
    QTest::newRow("pasted line and paragraph separators")
        << QStringLiteral("Bank\u2028of\u2029West") << true << QStringLiteral("Bank of West");
    QTest::newRow("breaks alone") << QStringLiteral("\t\n\u2028") << false << "A";
    QTest::newRow("another node's name and a break") << QStringLiteral("B\n") << false << "A";
}

template <typename Tree>
void renamingCase()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QFETCH(QString, result);
    typename Tree::List list;
    const qint32 a = addNamed<Tree>(list, 0, "A", true);
    addNamed<Tree>(list, 0, "B");
    addNamed<Tree>(list, 0, "G", true);
    addNamed<Tree>(list, a, "C");
    // Set past the rename rule, as a name read from a file is.
    Tree::byId(list, addNamed<Tree>(list, 0, "Cafe"))->name = QStringLiteral("Cafe\u0301");
    auto* node = Tree::byId(list, a);
    // Found by either form.
    QVERIFY(list.hasName(QStringLiteral("Caf\u00e9")));

    Recorder<Tree> rec(list);
    QCOMPARE(node->setData(Tree::nameColumn, name), accepted);
    QCOMPARE(node->name, result);
    const QStringList announced = accepted ? QStringList({QString("changed %1 1").arg(a)}) : QStringList();
    QCOMPARE(rec.log, announced);

    // The same rule holds through setProperties, which then leaves every property alone.
    rec.log.clear();
    Tree::setPropertiesChecked(*node, name, accepted, result);
    QCOMPARE(rec.log, announced);
}

// ---------------------------------------------------------------------------------------
// Refused moves: the tree is root 0 -> G 1 -> (A 3, S 4), B 2; G and S are groups where
// the tree has groups, and S is empty.

template <typename Tree>
void refusedMoveRows()
{
    const TreeMessages m = Tree::messages();
    QTest::addColumn<qint32>("id");
    QTest::addColumn<qint32>("parent");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such node") << 9 << 0 << 0 << m.badNodeId;
    QTest::newRow("onto itself") << 1 << 1 << 0 << m.moveOntoChild;
    QTest::newRow("onto own child") << 1 << 4 << 0 << m.moveOntoChild;
    QTest::newRow("root onto a node") << 0 << 2 << 0 << m.moveOntoChild;
    QTest::newRow("root onto missing") << 0 << 9 << 0 << m.moveRoot;
    QTest::newRow("missing parent") << 3 << 9 << 0 << m.badMoveParent;
    QTest::newRow("negative row") << 3 << 0 << -1 << m.badIndex;
    QTest::newRow("row past the end") << 3 << 0 << 3 << m.badIndex;
    QTest::newRow("row past the end of an empty parent") << 3 << 4 << 1 << m.badIndex;
}

template <typename Tree>
void refusedMoveCase()
{
    QFETCH(qint32, id);
    QFETCH(qint32, parent);
    QFETCH(int, row);
    QFETCH(QString, message);
    typename Tree::List list;
    addNamed<Tree>(list, 0, "G", true);
    addNamed<Tree>(list, 0, "B");
    addNamed<Tree>(list, 1, "A");
    addNamed<Tree>(list, 1, "S", true);
    const QString before = shape<Tree>(list);
    Recorder<Tree> rec(list);
    QCOMPARE(thrown([&] { Tree::move(list, id, parent, row); }), message);
    QCOMPARE(shape<Tree>(list), before);
    QVERIFY(rec.log.isEmpty());
}

// ---------------------------------------------------------------------------------------
// The walk by position follows every change of the tree's shape, also while the change is
// being announced.

template <typename Node>
void preOrder(Node* node, std::vector<Node*>& out)
{
    out.push_back(node);
    for (Node* child : node->children)
        preOrder(child, out);
}

// Compares every answer by position and by id with a walk of the children lists.
template <typename Tree>
void checkWalk(typename Tree::List& list, const char* when)
{
    std::vector<typename Tree::Node*> nodes;
    preOrder(&list.root, nodes);
    QStringList names;
    for (auto* node : nodes)
        names << node->name;
    QVERIFY2(Tree::count(list) == int(nodes.size()), when);
    QVERIFY2(Tree::names(list) == names, when);
    for (int i = 0; i < int(nodes.size()); ++i) {
        QVERIFY2(Tree::at(list, i) == nodes[size_t(i)], when);
        QVERIFY2(Tree::byId(list, nodes[size_t(i)]->id) == nodes[size_t(i)], when);
        if constexpr (Tree::hasIndexOf)
            QVERIFY2(Tree::indexOf(list, nodes[size_t(i)]->id) == i, when);
    }
    QVERIFY2(!thrown([&] { Tree::at(list, int(nodes.size())); }).isEmpty(), when);
}

template <typename Tree>
void walkByPositionCase()
{
    using Node = typename Tree::Node;
    typename Tree::List list;
    // Every announcement checks the walk against the tree as it stands at that moment.
    int announcements = 0;
    Tree::onEverySignal(list, [&] {
        ++announcements;
        checkWalk<Tree>(list, "while announcing");
    });

    const qint32 g = addNamed<Tree>(list, 0, "G", true);
    const qint32 h = addNamed<Tree>(list, 0, "H", true);
    const qint32 a = addNamed<Tree>(list, g, "A");
    const qint32 b = addNamed<Tree>(list, g, "B");
    // Inserted at the front and in the middle, not only at the end.
    const qint32 c = Tree::insertLeaf(list, g, 0);
    Tree::byId(list, c)->setData(Tree::nameColumn, "C");
    const qint32 d = Tree::insertLeaf(list, 0, 1);
    Tree::byId(list, d)->setData(Tree::nameColumn, "D");
    checkWalk<Tree>(list, "after inserts");
    QCOMPARE(Tree::at(list, 2)->id, c);
    QCOMPARE(Tree::at(list, 5)->id, d);

    // Renaming changes no position, but the names read by position follow it.
    Tree::byId(list, a)->setData(Tree::nameColumn, "Z");
    checkWalk<Tree>(list, "after a rename");

    // A whole subtree moves down the tree, then up again, then within one parent.
    Tree::move(list, g, h, 0);
    checkWalk<Tree>(list, "after moving a subtree down");
    QCOMPARE(Tree::at(list, 1)->id, d);
    Tree::move(list, g, 0, 0);
    checkWalk<Tree>(list, "after moving a subtree up");
    Tree::move(list, c, g, 2);
    checkWalk<Tree>(list, "after a move within one parent");
    QCOMPARE(Tree::at(list, 2)->id, a);

    list.sortChildren(0, 0, Qt::DescendingOrder, true);
    checkWalk<Tree>(list, "after sorting");
    QCOMPARE(Tree::at(list, 1)->id, h);

    Tree::remove(list, b);
    checkWalk<Tree>(list, "after a delete");
    QVERIFY(!list.hasId(b));

    // The node's own operations tell the list as well.
    Node* group = Tree::byId(list, g);
    auto* loose = new Node(nullptr, 77, nullptr);
    group->insertChild(loose, 1);
    checkWalk<Tree>(list, "after a node inserted a child");
    QCOMPARE(Tree::at(list, 4)->id, 77);
    group->takeChild(loose);
    delete loose;
    checkWalk<Tree>(list, "after a node took a child out");
    QVERIFY(!list.hasId(77));

    // A tree read back replaces the walk wholesale, ids included.
    QByteArray bytes;
    {
        typename Tree::List other;
        addNamed<Tree>(other, 0, "X");
        addNamed<Tree>(other, 0, "Y");
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        out << other;
    }
    QDataStream in(bytes);
    in.setVersion(12);
    in >> list;
    QCOMPARE(in.status(), QDataStream::Ok);
    checkWalk<Tree>(list, "after reading");
    QCOMPARE(Tree::at(list, 2)->name, QString("Y"));
    // Id 1 was G before the read and is X now; D's id is gone.
    QCOMPARE(Tree::byId(list, 1)->name, QString("X"));
    QVERIFY(!list.hasId(d));

    list.clear();
    checkWalk<Tree>(list, "after clearing");
    addNamed<Tree>(list, 0, "E");
    checkWalk<Tree>(list, "after an insert into a cleared tree");
    QVERIFY(announcements > 0);
}

#endif // TREELISTTESTS_H
