#include "model/accountlist.h"

#include <QIODevice>

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/xitem.h"

namespace {

const qint32 listVersion = 2;
const qint32 nodeVersion = 2;

// The smallest account node record (version 1, empty texts, no children): what a stored
// child count is checked against before any child is read.
const qint64 minNodeBytes = 4 + 4 + 4 + 4 + 4 + 4 + 4 + 8 + 8 + 4;
// Real trees are a few levels deep; a deeper one in a file is damage, and reading it
// recursively would exhaust the stack.
const int maxDepth = 256;

const char* const groupMessage = "XItem cannot be in Account Group";

// A record's account side counts as cleared unless it is plainly not cleared, so pending
// transactions are in the cleared balance.
bool isCleared(const XData& record)
{
    return record.actCleared != NotCleared;
}

// Sums wrap around instead of overflowing: a damaged file can hold amounts whose sum
// leaves the 64-bit range, and the integrity check must then see a mismatch rather than
// undefined behaviour.
template <typename T>
T plus(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    return T(U(a) + U(b));
}

template <typename T>
T minus(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    return T(U(a) - U(b));
}

template <typename Node>
void collectPreOrder(Node* node, std::vector<Node*>& out)
{
    out.push_back(node);
    for (auto* child : node->children)
        collectPreOrder(static_cast<Node*>(child), out);
}

const AccountNode* topOf(const AccountNode* node)
{
    while (node->parent)
        node = node->parent;
    return node;
}

bool subtreeHasName(const AccountNode* node, const QString& name)
{
    if (node->name == name)
        return true;
    for (const AccountNode* child : node->children)
        if (subtreeHasName(child, name))
            return true;
    return false;
}

void checkRow(int row, int limit)
{
    if (row < 0 || row > limit)
        throw QString("Bad Account index");
}

struct ReadContext
{
    std::set<qint32> ids;
};

qint64 bytesLeft(QDataStream& stream)
{
    QIODevice* device = stream.device();
    if (!device || device->isSequential())
        return std::numeric_limits<qint64>::max();
    return device->bytesAvailable();
}

bool readNode(QDataStream& stream, AccountNode& node, ReadContext& context, int depth)
{
    node.clear();

    qint32 version = 0;
    qint32 id = -1;
    qint32 flags = 0;
    QString name;
    qint32 type = 0;
    QString description;
    qint32 itemCount = 0;
    qint64 balance = 0;
    qint64 cleared = 0;
    qint32 childCount = 0;
    QString url;
    stream >> version >> id >> flags >> name >> type >> description >> itemCount >> balance >> cleared
        >> childCount;
    if (version > 1)
        stream >> url;
    if (stream.status() != QDataStream::Ok)
        return false;

    const bool known = type >= Checking && type <= Group;
    const bool fresh = id >= 0 && context.ids.insert(id).second;
    if (!known || !fresh || childCount < 0 || (childCount > 0 && type != Group) || depth > maxDepth
        || qint64(childCount) * minNodeBytes > bytesLeft(stream)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }

    node.id = id;
    node.flags = flags;
    node.name = name.trimmed();
    node.type = type;
    node.description = description;
    node.url = url;
    node.ownItemCount = itemCount;
    node.ownBalance = balance;
    node.ownClearedBalance = cleared;

    for (qint32 i = 0; i < childCount; ++i) {
        auto* child = new AccountNode(node.list, -1, &node);
        if (!readNode(stream, *child, context, depth + 1)) {
            delete child;
            return false;
        }
        node.children.append(child);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// AccountNode

AccountNode::AccountNode(AccountList* owner, qint32 nodeId, AccountNode* parentNode)
    : id(nodeId)
    , parent(parentNode)
    , list(owner)
{}

AccountNode::~AccountNode()
{
    qDeleteAll(children);
}

QVariant AccountNode::data(int column) const
{
    switch (column) {
    case 0:
        return name;
    case 1:
        return int(type);
    case 2:
        return description;
    case 3:
        return double(balance()) / 100.0;
    case 4:
        return double(clearedBalance()) / 100.0;
    case 5:
        return itemCount();
    case 6:
        return url;
    default:
        return QVariant();
    }
}

bool AccountNode::setData(int column, const QVariant& value)
{
    switch (column) {
    case 0:
        if (!setName(value.toString().trimmed()))
            return false;
        notify(AccountNameChanged);
        return true;
    case 1:
        type = value.toInt();
        break;
    case 2:
        description = value.toString();
        break;
    case 6:
        url = value.toString();
        break;
    default:
        return false;
    }
    notify(AccountDataChanged);
    return true;
}

bool AccountNode::setName(const QString& newName)
{
    const QString trimmed = newName.trimmed();
    if (trimmed == name)
        return true;
    // Any node already carrying the name is another node, since this one's name differs.
    if (trimmed.isEmpty() || subtreeHasName(topOf(this), trimmed))
        return false;
    name = trimmed;
    return true;
}

AccountProperties AccountNode::properties() const
{
    AccountProperties p;
    p.name = name;
    p.type = type;
    p.description = description;
    p.url = url;
    return p;
}

void AccountNode::setProperties(const AccountProperties& p)
{
    if (!setName(p.name))
        return;
    type = p.type;
    description = p.description;
    url = p.url;
    notify(AccountNameChanged);
}

qint64 AccountNode::balance() const
{
    qint64 total = ownBalance;
    for (const AccountNode* child : children)
        total = plus(total, child->balance());
    return total;
}

qint64 AccountNode::clearedBalance() const
{
    qint64 total = ownClearedBalance;
    for (const AccountNode* child : children)
        total = plus(total, child->clearedBalance());
    return total;
}

int AccountNode::itemCount() const
{
    int total = ownItemCount;
    for (const AccountNode* child : children)
        total = plus(total, child->itemCount());
    return total;
}

int AccountNode::row() const
{
    return parent ? int(parent->children.indexOf(const_cast<AccountNode*>(this))) : 0;
}

qint32 AccountNode::parentId() const
{
    return parent ? parent->id : -1;
}

void AccountNode::expand()
{
    if (!isGroup())
        throw QString("Attempt to expand non group");
    flags |= 2;
    notify(AccountDataChanged);
}

void AccountNode::collapse()
{
    if (!isGroup())
        throw QString("Attempt to collapse non group");
    flags &= ~2;
    notify(AccountDataChanged);
}

bool AccountNode::contains(qint32 nodeId) const
{
    return find(nodeId) != nullptr;
}

AccountNode* AccountNode::find(qint32 nodeId)
{
    return const_cast<AccountNode*>(std::as_const(*this).find(nodeId));
}

const AccountNode* AccountNode::find(qint32 nodeId) const
{
    if (id == nodeId)
        return this;
    for (const AccountNode* child : children)
        if (const AccountNode* found = child->find(nodeId))
            return found;
    return nullptr;
}

void AccountNode::insertChild(AccountNode* child, int childRow)
{
    if (!isGroup())
        throw QString("Attempt to insert child account on non group");
    checkRow(childRow, childCount());
    child->parent = this;
    child->list = list;
    children.insert(childRow, child);
    notify(AccountChildrenChanged);
}

void AccountNode::removeChild(AccountNode* child)
{
    const qsizetype at = children.indexOf(child);
    if (at < 0)
        return;
    children.removeAt(at);
    child->parent = nullptr;
    notify(AccountChildrenChanged);
}

void AccountNode::sortChildren(int column, Qt::SortOrder order, bool recursive)
{
    if (column == 0 || column == 3 || column == 4) {
        // The balances with descendants are summed once per child, not once per comparison.
        std::vector<std::pair<qint64, AccountNode*>> keyed;
        keyed.reserve(size_t(children.size()));
        for (AccountNode* child : children)
            keyed.emplace_back(column == 3   ? child->balance()
                               : column == 4 ? child->clearedBalance()
                                             : 0,
                               child);
        const bool ascending = order == Qt::AscendingOrder;
        std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            if (column == 0) {
                const int c = QString::localeAwareCompare(a.second->name, b.second->name);
                return ascending ? c < 0 : c > 0;
            }
            return ascending ? a.first < b.first : a.first > b.first;
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            children[qsizetype(i)] = keyed[i].second;
        notify(AccountChildrenSorted);
    }
    if (recursive)
        for (AccountNode* child : children)
            child->sortChildren(column, order, true);
}

void AccountNode::collectDescendantIds(std::set<int>& ids) const
{
    for (const AccountNode* child : children) {
        ids.insert(child->id);
        child->collectDescendantIds(ids);
    }
}

void AccountNode::clear()
{
    qDeleteAll(children);
    children.clear();
    name.clear();
    description.clear();
    url.clear();
    ownItemCount = 0;
    ownBalance = 0;
    ownClearedBalance = 0;
}

void AccountNode::notify(AccountChange change)
{
    if (list)
        emit list->accountChanged(id, change);
}

// ---------------------------------------------------------------------------------------
// AccountList

AccountList::AccountList()
    : QObject(nullptr)
    , root(this, 0, nullptr)
{
    root.type = Group;
    root.flags = 2;
    clear();
}

AccountList::~AccountList() = default;

void AccountList::clear()
{
    root.clear();
    // The root stays the group with id 0 whatever a failed read left behind.
    root.id = 0;
    root.type = Group;
    root.name = tr("Accounts");
    emit accountChanged(0, AccountNameChanged);
    root.expand();
    nextId = 1;
    emit reloaded();
}

AccountNode* AccountList::accountById(qint32 id)
{
    AccountNode* node = root.find(id);
    if (!node)
        throw QString("Bad Account id");
    return node;
}

const AccountNode* AccountList::accountById(qint32 id) const
{
    const AccountNode* node = root.find(id);
    if (!node)
        throw QString("Bad Account id");
    return node;
}

AccountNode* AccountList::accountAt(int index)
{
    std::vector<AccountNode*> nodes;
    collectPreOrder(&root, nodes);
    if (index < 0 || size_t(index) >= nodes.size())
        throw QString("Bad Account index");
    return nodes[size_t(index)];
}

AccountNode* AccountList::accountByName(const QString& name)
{
    const QString trimmed = name.trimmed();
    std::vector<AccountNode*> nodes;
    collectPreOrder(&root, nodes);
    for (AccountNode* node : nodes)
        if (node->name == trimmed)
            return node;
    throw QString("Bad Account name");
}

AccountNode* AccountList::childAccount(qint32 parentId, int row)
{
    AccountNode* parent = root.find(parentId);
    if (!parent)
        throw QString("Error: Bad Parent Account id");
    if (row < 0 || row >= parent->childCount())
        throw QString("Error: Bad Child Account index");
    return parent->children[row];
}

int AccountList::indexOf(qint32 id) const
{
    std::vector<const AccountNode*> nodes;
    collectPreOrder(&root, nodes);
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i]->id == id)
            return int(i);
    return -1;
}

QStringList AccountList::names(bool sorted, bool includeGroups) const
{
    std::vector<const AccountNode*> nodes;
    collectPreOrder(&root, nodes);
    QStringList result;
    for (const AccountNode* node : nodes)
        if (includeGroups || !node->isGroup())
            result.append(node->name);
    if (sorted)
        result.sort(Qt::CaseSensitive);
    return result;
}

int AccountList::count(bool includeGroups) const
{
    std::vector<const AccountNode*> nodes;
    collectPreOrder(&root, nodes);
    if (includeGroups)
        return int(nodes.size());
    return int(std::count_if(nodes.begin(), nodes.end(), [](const AccountNode* n) { return !n->isGroup(); }));
}

bool AccountList::hasName(const QString& name) const
{
    return subtreeHasName(&root, name.trimmed());
}

bool AccountList::hasId(qint32 id) const
{
    return root.find(id) != nullptr;
}

bool AccountList::isGroup(qint32 id) const
{
    const AccountNode* node = root.find(id);
    return node && node->isGroup();
}

qint32 AccountList::insertAccount(qint32 parentId, qint32 type, int row)
{
    AccountNode* parent = root.find(parentId);
    if (!parent)
        throw QString("Bad Account id");
    if (!parent->isGroup())
        throw QString("Attempt to insert account to non group parent");
    checkRow(row, parent->childCount());
    // Ids are never reused, so a counter at its end has no id left to give.
    if (nextId < 1 || nextId == std::numeric_limits<qint32>::max())
        throw QString("Bad Account id");

    auto* node = new AccountNode(this, nextId, parent);
    node->type = type;
    node->flags = type == Group ? 2 : 0;
    ++nextId;
    parent->insertChild(node, row);
    emit reloaded();
    return node->id;
}

void AccountList::moveAccount(qint32 id, qint32 parentId, int row)
{
    AccountNode* node = root.find(id);
    if (!node)
        throw QString("Bad account id");
    if (node->contains(parentId))
        throw QString("Attempt to move parent account onto child");
    if (node == &root)
        throw QString("Attempt to move root account");
    AccountNode* newParent = root.find(parentId);
    if (!newParent)
        throw QString("Bad parent account id");
    if (!newParent->isGroup())
        throw QString("Attempt to move account onto non group");
    // The row counts the new parent's children without the moved node.
    checkRow(row, newParent->childCount() - (node->parent == newParent ? 1 : 0));

    node->parent->removeChild(node);
    newParent->insertChild(node, row);
}

void AccountList::deleteAccount(qint32 id)
{
    AccountNode* node = root.find(id);
    if (!node)
        throw QString("Bad account id");
    if (node->childCount() > 0)
        throw QString("Attempt to delete non-empty group");
    if (node == &root)
        throw QString("Attempt to delete root account");
    if (!node->isGroup() && count(false) == 1)
        throw QString("Attempt to delete last account");

    emit accountDeleted(id);

    // The receivers ran arbitrary code; look the node up again rather than trust the pointer.
    node = root.find(id);
    if (!node || !node->parent)
        return;
    node->parent->removeChild(node);
    delete node;
}

void AccountList::sortChildren(qint32 id, int column, Qt::SortOrder order, bool recursive)
{
    AccountNode* node = root.find(id);
    if (!node)
        throw QString("Bad account id");
    node->sortChildren(column, order, recursive);
}

void AccountList::fillNameMap(QMap<qint32, QString>& map) const
{
    map.clear();
    std::vector<const AccountNode*> nodes;
    collectPreOrder(&root, nodes);
    for (const AccountNode* node : nodes)
        map.insert(node->id, node->name);
}

void AccountList::book(const XData& record, int sign)
{
    if (record.type == 0)
        return;
    AccountNode* node = root.find(record.account);
    if (!node)
        return;
    if (node->isGroup())
        throw QString(groupMessage);
    node->ownBalance =
        sign > 0 ? plus(node->ownBalance, record.amount) : minus(node->ownBalance, record.amount);
    if (isCleared(record))
        node->ownClearedBalance = sign > 0 ? plus(node->ownClearedBalance, record.amount)
                                           : minus(node->ownClearedBalance, record.amount);
    node->ownItemCount = plus(node->ownItemCount, qint32(sign));
    emit accountChanged(node->id, AccountBalanceChanged);
}

void AccountList::xItemCreated(XItem& item)
{
    book(item.data(), 1);
}

void AccountList::xItemDeleted(XItem& item)
{
    book(item.data(), -1);
}

void AccountList::xItemChanged(XItem& item, XData before)
{
    const XData& now = item.data();
    if (now.type == 0)
        return;
    AccountNode* oldNode = root.find(before.account);
    AccountNode* newNode = root.find(now.account);

    if (before.account != now.account) {
        // Both nodes are checked before either is touched, so a refused change leaves no
        // half booking behind.
        if ((oldNode && oldNode->isGroup()) || (newNode && newNode->isGroup()))
            throw QString(groupMessage);
        if (oldNode) {
            oldNode->ownBalance = minus(oldNode->ownBalance, before.amount);
            if (isCleared(before))
                oldNode->ownClearedBalance = minus(oldNode->ownClearedBalance, before.amount);
            oldNode->ownItemCount = minus(oldNode->ownItemCount, qint32(1));
            emit accountChanged(oldNode->id, AccountBalanceChanged);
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
        const bool clearedChanged = isCleared(before) != isCleared(now);
        if (before.amount == now.amount && !clearedChanged)
            return;
        if (newNode->isGroup())
            throw QString(groupMessage);
        newNode->ownBalance = plus(newNode->ownBalance, minus(now.amount, before.amount));
        if (isCleared(before))
            newNode->ownClearedBalance = minus(newNode->ownClearedBalance, before.amount);
        if (isCleared(now))
            newNode->ownClearedBalance = plus(newNode->ownClearedBalance, now.amount);
    }
    if (newNode)
        emit accountChanged(newNode->id, AccountBalanceChanged);
}

// ---------------------------------------------------------------------------------------
// Section C of the data file

QDataStream& operator<<(QDataStream& stream, const AccountNode& node)
{
    stream << nodeVersion << node.id << node.flags << node.name << node.type << node.description
           << node.ownItemCount << node.ownBalance << node.ownClearedBalance << qint32(node.childCount())
           << node.url;
    for (const AccountNode* child : node.children)
        stream << *child;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, AccountNode& node)
{
    ReadContext context;
    readNode(stream, node, context, 0);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const AccountList& list)
{
    stream << listVersion << list.root << list.nextId;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, AccountList& list)
{
    list.clear();

    qint32 version = 0;
    stream >> version;
    if (stream.status() != QDataStream::Ok)
        return stream;
    if (version > listVersion)
        throw QString("Account version too big");

    ReadContext context;
    bool ok = readNode(stream, list.root, context, 0);
    if (ok && (list.root.id != 0 || list.root.type != Group)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        ok = false;
    }
    qint32 next = 0;
    if (ok) {
        stream >> next;
        ok = stream.status() == QDataStream::Ok;
    }
    if (ok) {
        // A counter that would hand out an id already in the tree is raised past it, since
        // ids are never reused.
        const qint32 maxId = *context.ids.rbegin();
        if (next < 1 || maxId == std::numeric_limits<qint32>::max()) {
            stream.setStatus(QDataStream::ReadCorruptData);
            ok = false;
        } else {
            list.nextId = std::max(next, maxId + 1);
        }
    }
    if (!ok) {
        // Keep the root a group with id 0 so that the tree stays usable until it is cleared.
        list.root.id = 0;
        list.root.type = Group;
        const qint32 maxId = context.ids.empty() ? 0 : *context.ids.rbegin();
        if (maxId < std::numeric_limits<qint32>::max())
            list.nextId = std::max(list.nextId, maxId + 1);
    }
    emit list.reloaded();
    return stream;
}
