#ifndef TREENODE_H
#define TREENODE_H

#include <QList>
#include <QString>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "foundation/ovrefusal.h"
#include "foundation/ovtextfold.h"
#include "model/wrappingsum.h"
#include "model/xdata.h"

template <typename Node, typename List>
class TreeCore;

// What the account tree and the envelope tree word and book differently: the messages
// they throw, and which side of a transaction record names their nodes.
struct TreeRules
{
    const char* badId;         // lookup by id, insert under a missing parent
    const char* badIndex;      // flat index, and the rows of insert and move
    const char* badName;       // lookup by name
    const char* badParentId;   // the parent of a child lookup
    const char* badChildIndex; // the row of a child lookup
    const char* badNodeId;     // the node to move, delete or sort
    const char* moveOntoChild;
    const char* moveRoot;
    const char* badMoveParent;
    const char* versionTooBig;
    const char* itemRefused;      // a record booked on a node that may hold none
    qint32 XData::*bookedId;      // the record's account or envelope
    qint32 XData::*bookedCleared; // the cleared state of that side
};

// The kinds of change both trees announce, numbered as AccountChange and EnvelopeChange.
enum TreeChange : int {
    TreeDataChanged = 0,
    TreeNameChanged = 1,
    TreeBalanceChanged = 2,
    TreeChildrenChanged = 3,
    TreeChildrenSorted = 4
};

// What every node of the account and envelope trees is and does: an id, a name unique in
// its tree, the sums of the transactions booked on it, and its place among its parent's
// children. Node is the tree's own node class, which adds its properties and columns;
// List is the list that owns the tree, through which the node announces its changes and
// which keeps the flat order of the tree current.
//
// The children are owned. Change them only through insertChild and takeChild (or the
// tree's own operations), which tell the list that its flat order has changed.
template <typename Node, typename List>
class TreeNode
{
public:
    TreeNode(List* owner, qint32 nodeId, Node* parentNode)
        : id(nodeId)
        , parent(parentNode)
        , list(owner)
    {}
    ~TreeNode() { qDeleteAll(children); }

    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    // Takes the trimmed name when it is not empty and no other node of the tree carries
    // it; emits nothing.
    bool setName(const QString& newName);

    // Own value plus that of every descendant.
    qint64 balance() const { return total(&TreeNode::ownBalance); }
    qint64 clearedBalance() const { return total(&TreeNode::ownClearedBalance); }
    int itemCount(bool withDescendants = true) const
    {
        return withDescendants ? total(&TreeNode::ownItemCount) : ownItemCount;
    }

    int childCount() const { return int(children.size()); }
    int row() const { return parent ? int(parent->children.indexOf(const_cast<Node*>(self()))) : 0; }
    qint32 parentId() const { return parent ? parent->id : -1; }
    int depth() const;
    // Whether a transaction may name the node. A tree with nodes that may not hides this.
    bool holdsItems() const { return true; }

    bool contains(qint32 nodeId) const { return find(nodeId) != nullptr; }
    Node* find(qint32 nodeId) { return const_cast<Node*>(std::as_const(*this).find(nodeId)); }
    const Node* find(qint32 nodeId) const;
    // Takes a child out of the list without announcing it; the caller announces the change.
    void takeChild(Node* child);
    void collectDescendantIds(std::set<int>& ids) const;

    qint32 id = -1;
    QString name;
    QString description;
    qint32 ownItemCount = 0;
    qint64 ownBalance = 0;
    qint64 ownClearedBalance = 0;
    Node* parent = nullptr;
    List* list = nullptr;
    QList<Node*> children;

protected:
    // Puts a child at the row (which must lie between 0 and the child count) and
    // announces the parent's children changed.
    void adopt(Node* child, int childRow);
    // The name column sorts by name, the two balance columns by the sums with
    // descendants; any other column reorders nothing and announces nothing.
    void sortChildrenBy(int column, Qt::SortOrder order, bool recursive, int nameColumn, int balanceColumn,
                        int clearedColumn);
    // Deletes the children and empties name, description, sums and count.
    void clearShared();
    void announce(int change) const;
    void orderChanged() const;

private:
    template <typename T>
    T total(T TreeNode::*own) const;
    const Node* self() const { return static_cast<const Node*>(this); }
    Node* self() { return static_cast<Node*>(this); }
};

template <typename Node, typename List>
bool TreeNode<Node, List>::setName(const QString& newName)
{
    // Names are kept in one Unicode form, and two that differ only in it are one name; a
    // pasted tab or line break is a space, as in a record's texts.
    const QString trimmed = ovNameForm(XData::oneLine(newName).trimmed());
    if (trimmed == name)
        return true;
    if (trimmed.isEmpty())
        return false;
    const Node* top = self();
    while (top->parent)
        top = top->parent;
    std::vector<const Node*> pending{top};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        if (node != self() && ovNameForm(node->name) == trimmed)
            return false;
        for (const Node* child : node->children)
            pending.push_back(child);
    }
    name = trimmed;
    return true;
}

template <typename Node, typename List>
template <typename T>
T TreeNode<Node, List>::total(T TreeNode::*own) const
{
    T sum = this->*own;
    for (const TreeNode* child : children)
        sum = WrappingSum::plus(sum, child->total(own));
    return sum;
}

template <typename Node, typename List>
int TreeNode<Node, List>::depth() const
{
    int ancestors = 0;
    for (const Node* up = parent; up; up = up->parent)
        ++ancestors;
    return ancestors;
}

template <typename Node, typename List>
const Node* TreeNode<Node, List>::find(qint32 nodeId) const
{
    if (id == nodeId)
        return self();
    for (const Node* child : children)
        if (const Node* found = child->find(nodeId))
            return found;
    return nullptr;
}

template <typename Node, typename List>
void TreeNode<Node, List>::takeChild(Node* child)
{
    const qsizetype at = children.indexOf(child);
    if (at < 0)
        return;
    orderChanged();
    children.removeAt(at);
    child->parent = nullptr;
}

template <typename Node, typename List>
void TreeNode<Node, List>::collectDescendantIds(std::set<int>& ids) const
{
    for (const Node* child : children) {
        ids.insert(child->id);
        child->collectDescendantIds(ids);
    }
}

template <typename Node, typename List>
void TreeNode<Node, List>::adopt(Node* child, int childRow)
{
    if (childRow < 0 || childRow > childCount())
        throw ovRefused(QString(TreeCore<Node, List>::rules().badIndex));
    orderChanged();
    child->parent = self();
    child->list = list;
    children.insert(childRow, child);
    announce(TreeChildrenChanged);
}

template <typename Node, typename List>
void TreeNode<Node, List>::sortChildrenBy(int column, Qt::SortOrder order, bool recursive, int nameColumn,
                                          int balanceColumn, int clearedColumn)
{
    if (column == nameColumn || column == balanceColumn || column == clearedColumn) {
        // The balances with descendants are summed once per child, not once per comparison.
        std::vector<std::pair<qint64, Node*>> keyed;
        keyed.reserve(size_t(children.size()));
        for (Node* child : children)
            keyed.emplace_back(column == balanceColumn   ? child->balance()
                               : column == clearedColumn ? child->clearedBalance()
                                                         : 0,
                               child);
        const bool ascending = order == Qt::AscendingOrder;
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            if (column == nameColumn) {
                const int c = QString::localeAwareCompare(a.second->name, b.second->name);
                return ascending ? c < 0 : c > 0;
            }
            return ascending ? a.first < b.first : a.first > b.first;
        });
        orderChanged();
        for (size_t i = 0; i < keyed.size(); ++i)
            children[qsizetype(i)] = keyed[i].second;
        announce(TreeChildrenSorted);
    }
    if (recursive)
        for (Node* child : children)
            static_cast<TreeNode*>(child)->sortChildrenBy(column, order, true, nameColumn, balanceColumn,
                                                          clearedColumn);
}

template <typename Node, typename List>
void TreeNode<Node, List>::clearShared()
{
    orderChanged();
    qDeleteAll(children);
    children.clear();
    name.clear();
    description.clear();
    ownItemCount = 0;
    ownBalance = 0;
    ownClearedBalance = 0;
}

template <typename Node, typename List>
void TreeNode<Node, List>::announce(int change) const
{
    if (list)
        list->nodeChanged(id, change);
}

template <typename Node, typename List>
void TreeNode<Node, List>::orderChanged() const
{
    if (list)
        list->orderChanged();
}

#endif // TREENODE_H
