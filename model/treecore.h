#ifndef TREECORE_H
#define TREECORE_H

#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/ovtextfold.h"
#include "model/balanceroom.h"
#include "model/treenode.h"
#include "model/xdata.h"

// Reading and writing a tree's nodes. A Record is the tree's own node record: it reads the
// fields that stand before the children (readHead, with id and childCount), tells whether
// they make sense (sound), gives them to the node (applyTo), reads what follows the
// children (readTail), writes both parts (writeHead, writeTail), and knows the smallest
// record (minBytes), against which a stored child count is checked before any child is read.
// For a whole list it also tells whether a node read as the root may be one (fitsRoot) and
// puts a damaged root back in shape (shapeRoot).
namespace TreeStream {

// Real trees are a few levels deep; a deeper one in a file is damage, and reading it
// recursively would exhaust the stack.
const int maxDepth = 256;

inline qint64 bytesLeft(QDataStream& stream)
{
    QIODevice* device = stream.device();
    if (!device || device->isSequential())
        return std::numeric_limits<qint64>::max();
    return device->bytesAvailable();
}

// Reads the node and its descendants; every id read goes into ids, so that duplicates are
// refused and the caller can set the id counter past them. False on damage, with the
// stream's status set; what was read so far stays a sound subtree.
template <typename Record, typename Node>
bool read(QDataStream& stream, Node& node, std::set<qint32>& ids, int depth)
{
    node.clear();
    Record record;
    record.readHead(stream);
    if (stream.status() != QDataStream::Ok)
        return false;
    const bool fresh = record.id >= 0 && ids.insert(record.id).second;
    if (!record.sound() || !fresh || record.childCount < 0 || depth > maxDepth
        || qint64(record.childCount) * Record::minBytes > bytesLeft(stream)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    record.applyTo(node);
    // The children are appended directly: node.clear() has already told the list that its
    // flat order changed, and nothing asks for it while the tree is read.
    for (qint32 i = 0; i < record.childCount; ++i) {
        auto* child = new Node(node.list, -1, &node);
        if (!read<Record>(stream, *child, ids, depth + 1)) {
            delete child;
            return false;
        }
        node.children.append(child);
    }
    return record.readTail(stream, node);
}

template <typename Record, typename Node>
void write(QDataStream& stream, const Node& node)
{
    Record::writeHead(stream, node);
    for (const Node* child : node.children)
        write<Record>(stream, *child);
    Record::writeTail(stream, node);
}

} // namespace TreeStream

// What the account list and the envelope list do alike: lookups by id, flat index, name
// and row, inserting, moving and deleting nodes, booking the transactions on them, and
// reading the tree back from a data file. List derives from it and keeps the root, the id
// counter, the signals and the tree's own rules; Node derives from TreeNode<Node, List>.
//
// The flat order (every node in pre-order, the root first) and an index of it by id are
// kept here and rebuilt on first use after any change of the tree's shape, so a walk by
// position costs one rebuild per change rather than one per step.
template <typename Node, typename List>
class TreeCore
{
public:
    // What booking records on the tree would do to its balances, followed without booking
    // them: records taken away count with sign -1, records added with sign 1.
    class Room
    {
    public:
        explicit Room(const TreeCore& tree)
            : tree(tree)
        {}
        void book(const XData& record, int sign)
        {
            if (record.isFree())
                return;
            if (const Node* node = tree.lookup(record.*rules().bookedId))
                balances.move(node, record.amount, isCleared(record) ? record.amount : 0, sign);
        }
        QString beyond() const { return balances.beyond(); }
        void commit() { balances.commit(); }

    private:
        const TreeCore& tree;
        BalanceRoom<Node> balances;
    };

    // Throws when putting the added records in place of the removed ones would take a
    // balance of the tree beyond what the budget may hold.
    void checkRoom(const std::vector<XData>& removed, const std::vector<XData>& added) const
    {
        Room room(*this);
        for (const XData& record : removed)
            room.book(record, -1);
        for (const XData& record : added)
            room.book(record, 1);
        const QString what = room.beyond();
        if (!what.isEmpty())
            throw ovRefused(balanceBeyondBoundMessage(what));
    }

    // Whether every live record of the store names a node of the tree or none (-1), and each
    // node holds the sums and count of the records that name it, as booking them one by one
    // made them. Store gives slotCount() and data(xid).
    template <typename Store>
    bool holdsBookingsOf(const Store& store) const;

protected:
    TreeCore() = default;
    ~TreeCore() = default;

    TreeCore(const TreeCore&) = delete;
    TreeCore& operator=(const TreeCore&) = delete;

    const std::vector<Node*>& flatOrder() const;
    // The node with the id: null when there is none; or else the tree's message for a
    // bad id (nodeById) or for a bad node to move, delete or sort (existingNode).
    Node* lookup(qint32 id) const;
    Node* nodeById(qint32 id) const;
    Node* existingNode(qint32 id) const;
    Node* nodeAt(int index) const;
    Node* nodeByName(const QString& name) const;
    Node* childNode(qint32 parentId, int row) const;
    int flatIndexOf(qint32 id) const;
    bool hasNodeName(const QString& name) const;
    template <typename Keep>
    QStringList nodeNames(bool sorted, Keep keep) const;
    void fillNodeNames(QMap<qint32, QString>& map) const;

    // A new node with the next id at the row of the parent's children; init sets its
    // properties before it is announced. Then reloaded.
    template <typename Init>
    qint32 insertNode(Node* parent, int row, Init init);
    // The node to move and its new parent, after the checks both trees make in this
    // order: the node exists, the new parent is not the node or below it, the node is
    // not the root, the new parent exists.
    std::pair<Node*, Node*> moveEnds(qint32 id, qint32 parentId) const;
    // Puts the node at the row of the new parent, the row counting the new parent's
    // children without the moved node, and announces both parents' children changed.
    void relocate(Node* node, Node* newParent, int row, bool oldParentFirst);
    // Takes the node out of the tree and deletes it, announcing its parent's children
    // changed before or after the deletion.
    void dropNode(qint32 id, bool announceBeforeDelete);

    // The item slots: book a record's amount on its node, or move it from where the
    // record was before to where it is now.
    void book(const XData& record, int sign);
    void rebook(const XData& before, const XData& now);

    // Reads the tree section into the root, which the caller has reset: the list's
    // version, the nodes and the next id. False when not even the version could be read.
    template <typename Record>
    bool readTree(QDataStream& stream, qint32 newestVersion);

    void orderChanged() { stale = true; }
    void nodeChanged(qint32 id, int change) { self().announce(id, change); }
    static const TreeRules& rules() { return List::rules; }

private:
    friend class TreeNode<Node, List>;

    List& self() { return static_cast<List&>(*this); }
    const List& self() const { return static_cast<const List&>(*this); }
    void collect(Node* node) const;
    static bool isCleared(const XData& record) { return record.*rules().bookedCleared != NotCleared; }
    static void refuseItems(const Node* node);

    mutable std::vector<Node*> flat;
    mutable std::unordered_map<qint32, int> positions;
    mutable bool stale = true;
};

template <typename Node, typename List>
const std::vector<Node*>& TreeCore<Node, List>::flatOrder() const
{
    if (stale) {
        flat.clear();
        positions.clear();
        collect(const_cast<Node*>(&self().root));
        stale = false;
    }
    return flat;
}

template <typename Node, typename List>
void TreeCore<Node, List>::collect(Node* node) const
{
    // The first node in pre-order wins an id, as a depth-first search would find it.
    positions.emplace(node->id, int(flat.size()));
    flat.push_back(node);
    for (Node* child : node->children)
        collect(child);
}

template <typename Node, typename List>
Node* TreeCore<Node, List>::lookup(qint32 id) const
{
    const std::vector<Node*>& order = flatOrder();
    const auto found = positions.find(id);
    return found == positions.end() ? nullptr : order[size_t(found->second)];
}

template <typename Node, typename List>
Node* TreeCore<Node, List>::nodeById(qint32 id) const
{
    if (Node* node = lookup(id))
        return node;
    throw ovRefused(QString(rules().badId));
}

template <typename Node, typename List>
Node* TreeCore<Node, List>::existingNode(qint32 id) const
{
    if (Node* node = lookup(id))
        return node;
    throw ovRefused(QString(rules().badNodeId));
}

template <typename Node, typename List>
Node* TreeCore<Node, List>::nodeAt(int index) const
{
    const std::vector<Node*>& order = flatOrder();
    if (index < 0 || size_t(index) >= order.size())
        throw ovRefused(QString(rules().badIndex));
    return order[size_t(index)];
}

template <typename Node, typename List>
Node* TreeCore<Node, List>::nodeByName(const QString& name) const
{
    // Names that differ only in their Unicode form are one name.
    const QString trimmed = ovNameForm(name.trimmed());
    for (Node* node : flatOrder())
        if (node->name == trimmed || ovNameForm(node->name) == trimmed)
            return node;
    throw ovRefused(QString(rules().badName));
}

template <typename Node, typename List>
Node* TreeCore<Node, List>::childNode(qint32 parentId, int row) const
{
    Node* parent = lookup(parentId);
    if (!parent)
        throw ovRefused(QString(rules().badParentId));
    if (row < 0 || row >= parent->childCount())
        throw ovRefused(QString(rules().badChildIndex));
    return parent->children[row];
}

template <typename Node, typename List>
int TreeCore<Node, List>::flatIndexOf(qint32 id) const
{
    flatOrder();
    const auto found = positions.find(id);
    return found == positions.end() ? -1 : found->second;
}

template <typename Node, typename List>
bool TreeCore<Node, List>::hasNodeName(const QString& name) const
{
    const QString trimmed = ovNameForm(name.trimmed());
    const std::vector<Node*>& order = flatOrder();
    return std::any_of(order.begin(), order.end(), [&](const Node* node) {
        return node->name == trimmed || ovNameForm(node->name) == trimmed;
    });
}

template <typename Node, typename List>
template <typename Keep>
QStringList TreeCore<Node, List>::nodeNames(bool sorted, Keep keep) const
{
    QStringList result;
    for (const Node* node : flatOrder())
        if (keep(*node))
            result.append(node->name);
    if (sorted)
        result.sort(Qt::CaseSensitive);
    return result;
}

template <typename Node, typename List>
void TreeCore<Node, List>::fillNodeNames(QMap<qint32, QString>& map) const
{
    map.clear();
    for (const Node* node : flatOrder())
        map.insert(node->id, node->name);
}

template <typename Node, typename List>
template <typename Init>
qint32 TreeCore<Node, List>::insertNode(Node* parent, int row, Init init)
{
    if (row < 0 || row > parent->childCount())
        throw ovRefused(QString(rules().badIndex));
    // Ids are never reused, so a counter at its end has no id left to give.
    qint32& nextId = self().nextId;
    if (nextId < 1 || nextId == std::numeric_limits<qint32>::max())
        throw ovRefused(QString(rules().badId));

    auto* node = new Node(&self(), nextId, parent);
    init(*node);
    ++nextId;
    parent->insertChild(node, row);
    emit self().reloaded();
    return node->id;
}

template <typename Node, typename List>
std::pair<Node*, Node*> TreeCore<Node, List>::moveEnds(qint32 id, qint32 parentId) const
{
    Node* node = existingNode(id);
    if (node->contains(parentId))
        throw ovRefused(QString(rules().moveOntoChild));
    if (node == &self().root)
        throw ovRefused(QString(rules().moveRoot));
    Node* newParent = lookup(parentId);
    if (!newParent)
        throw ovRefused(QString(rules().badMoveParent));
    return {node, newParent};
}

template <typename Node, typename List>
void TreeCore<Node, List>::relocate(Node* node, Node* newParent, int row, bool oldParentFirst)
{
    const int limit = newParent->childCount() - (node->parent == newParent ? 1 : 0);
    if (row < 0 || row > limit)
        throw ovRefused(QString(rules().badIndex));
    Node* oldParent = node->parent;
    oldParent->takeChild(node);
    if (oldParentFirst)
        nodeChanged(oldParent->id, TreeChildrenChanged);
    newParent->insertChild(node, row);
    if (!oldParentFirst)
        nodeChanged(oldParent->id, TreeChildrenChanged);
}

template <typename Node, typename List>
void TreeCore<Node, List>::dropNode(qint32 id, bool announceBeforeDelete)
{
    // The receivers of the deletion ran arbitrary code; look the node up again rather
    // than trust a pointer taken before.
    Node* node = lookup(id);
    if (!node || !node->parent)
        return;
    Node* parent = node->parent;
    parent->takeChild(node);
    if (announceBeforeDelete)
        nodeChanged(parent->id, TreeChildrenChanged);
    delete node;
    if (!announceBeforeDelete)
        nodeChanged(parent->id, TreeChildrenChanged);
}

template <typename Node, typename List>
void TreeCore<Node, List>::refuseItems(const Node* node)
{
    if (node && !node->holdsItems())
        throw ovRefused(QString(rules().itemRefused));
}

template <typename Node, typename List>
template <typename Store>
bool TreeCore<Node, List>::holdsBookingsOf(const Store& store) const
{
    struct Booked
    {
        qint64 balance = 0;
        qint64 cleared = 0;
        qint32 count = 0;
    };
    using WrappingSum::plus;
    const std::vector<Node*>& nodes = flatOrder();
    std::vector<Booked> booked(nodes.size());
    for (qint32 xid = 0; xid < store.slotCount(); ++xid) {
        const XData& record = store.data(xid);
        const qint32 id = record.*rules().bookedId;
        if (record.isFree() || record.deleting || id == -1)
            continue;
        const int at = flatIndexOf(id);
        if (at < 0)
            return false;
        Booked& sums = booked[size_t(at)];
        sums.balance = plus(sums.balance, record.amount);
        if (isCleared(record))
            sums.cleared = plus(sums.cleared, record.amount);
        sums.count = plus(sums.count, qint32(1));
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = *nodes[i];
        if (node.ownBalance != booked[i].balance || node.ownClearedBalance != booked[i].cleared
            || node.ownItemCount != booked[i].count)
            return false;
    }
    return true;
}

template <typename Node, typename List>
void TreeCore<Node, List>::book(const XData& record, int sign)
{
    if (record.isFree())
        return;
    Node* node = lookup(record.*rules().bookedId);
    if (!node)
        return;
    refuseItems(node);
    using WrappingSum::minus;
    using WrappingSum::plus;
    node->ownBalance =
        sign > 0 ? plus(node->ownBalance, record.amount) : minus(node->ownBalance, record.amount);
    if (isCleared(record))
        node->ownClearedBalance = sign > 0 ? plus(node->ownClearedBalance, record.amount)
                                           : minus(node->ownClearedBalance, record.amount);
    node->ownItemCount = plus(node->ownItemCount, qint32(sign));
    nodeChanged(node->id, TreeBalanceChanged);
}

template <typename Node, typename List>
void TreeCore<Node, List>::rebook(const XData& before, const XData& now)
{
    if (now.isFree())
        return;
    using WrappingSum::minus;
    using WrappingSum::plus;
    const qint32 beforeId = before.*rules().bookedId;
    const qint32 nowId = now.*rules().bookedId;
    Node* oldNode = lookup(beforeId);
    Node* newNode = lookup(nowId);

    if (beforeId != nowId) {
        // Both nodes are checked before either is touched, so a refused change leaves no
        // half booking behind.
        refuseItems(oldNode);
        refuseItems(newNode);
        if (oldNode) {
            oldNode->ownBalance = minus(oldNode->ownBalance, before.amount);
            if (isCleared(before))
                oldNode->ownClearedBalance = minus(oldNode->ownClearedBalance, before.amount);
            oldNode->ownItemCount = minus(oldNode->ownItemCount, qint32(1));
            nodeChanged(oldNode->id, TreeBalanceChanged);
        }
        if (newNode) {
            newNode->ownBalance = plus(newNode->ownBalance, now.amount);
            if (isCleared(now))
                newNode->ownClearedBalance = plus(newNode->ownClearedBalance, now.amount);
            newNode->ownItemCount = plus(newNode->ownItemCount, qint32(1));
        }
    } else {
        if (!newNode)
            return;
        if (before.amount == now.amount && isCleared(before) == isCleared(now))
            return;
        refuseItems(newNode);
        newNode->ownBalance = plus(newNode->ownBalance, minus(now.amount, before.amount));
        if (isCleared(before))
            newNode->ownClearedBalance = minus(newNode->ownClearedBalance, before.amount);
        if (isCleared(now))
            newNode->ownClearedBalance = plus(newNode->ownClearedBalance, now.amount);
    }
    if (newNode)
        nodeChanged(newNode->id, TreeBalanceChanged);
}

template <typename Node, typename List>
template <typename Record>
bool TreeCore<Node, List>::readTree(QDataStream& stream, qint32 newestVersion)
{
    Node& root = self().root;
    qint32& nextId = self().nextId;
    qint32 version = 0;
    stream >> version;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (version > newestVersion)
        throw ovRefused(QString(rules().versionTooBig));

    std::set<qint32> ids;
    bool ok = TreeStream::read<Record>(stream, root, ids, 0);
    if (ok && !Record::fitsRoot(root)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        ok = false;
    }
    qint32 next = 0;
    if (ok) {
        stream >> next;
        ok = stream.status() == QDataStream::Ok;
    }
    const qint32 maxId = ids.empty() ? 0 : *ids.rbegin();
    if (ok) {
        // A counter that would hand out an id already in the tree is raised past it, since
        // ids are never reused.
        if (next < 1 || maxId == std::numeric_limits<qint32>::max()) {
            stream.setStatus(QDataStream::ReadCorruptData);
            ok = false;
        } else {
            nextId = std::max(next, maxId + 1);
        }
    }
    if (!ok) {
        // Keep the root in shape and the counter past every id read, so that the partial
        // tree stays usable until it is cleared.
        Record::shapeRoot(root);
        if (maxId < std::numeric_limits<qint32>::max())
            nextId = std::max(nextId, maxId + 1);
    }
    orderChanged();
    return true;
}

#endif // TREECORE_H
