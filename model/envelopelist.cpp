#include "model/envelopelist.h"

#include <QIODevice>

#include <algorithm>
#include <limits>
#include <type_traits>
#include <set>
#include <utility>
#include <vector>

#include "foundation/ovformula.h"
#include "model/xitem.h"

namespace {

const qint32 listVersion = 2;
const qint32 nodeVersion = 2;

// The smallest envelope node record (version 1, empty texts, no children): what a stored
// child count is checked against before any child is read.
const qint64 minNodeBytes = 4 + 4 + 4 + 8 + 4 + 1 + 1 + 4 + 8 + 8 + 1 + 4;
// Real trees are a few levels deep; a deeper one in a file is damage, and reading it
// recursively would exhaust the stack.
const int maxDepth = 256;

// The envelope side counts as cleared unless it is plainly not cleared.
bool isCleared(const XData& record)
{
    return record.envCleared != NotCleared;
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

bool subtreeHasName(const EnvelopeNode* node, const QString& name)
{
    if (node->name == name)
        return true;
    for (const EnvelopeNode* child : node->children)
        if (subtreeHasName(child, name))
            return true;
    return false;
}

void checkRow(int row, int limit)
{
    if (row < 0 || row > limit)
        throw QString("Error: Bad Envelope index");
}

void resetWatchdogs(EnvelopeNode& node)
{
    node.watchdogBalance = node.balance();
    for (EnvelopeNode* child : node.children)
        resetWatchdogs(*child);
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

bool readNode(QDataStream& stream, EnvelopeNode& node, ReadContext& context, int depth)
{
    node.clear();

    qint32 version = 0;
    qint32 id = -1;
    QString name;
    qint64 limit = 0;
    QString description;
    bool inPlan = false;
    bool watchdog = false;
    qint32 itemCount = 0;
    qint64 balance = 0;
    qint64 cleared = 0;
    bool expanded = true;
    qint32 childCount = 0;
    stream >> version >> id >> name >> limit >> description >> inPlan >> watchdog >> itemCount >> balance
        >> cleared >> expanded >> childCount;
    if (stream.status() != QDataStream::Ok)
        return false;

    const bool fresh = id >= 0 && context.ids.insert(id).second;
    if (!fresh || childCount < 0 || depth > maxDepth
        || qint64(childCount) * minNodeBytes > bytesLeft(stream)) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }

    node.id = id;
    node.name = name.trimmed();
    node.limit = limit;
    node.description = description;
    node.inPlan = inPlan;
    node.watchdog = watchdog;
    node.ownItemCount = itemCount;
    node.ownBalance = balance;
    node.ownClearedBalance = cleared;
    node.expanded = expanded;
    node.watchdogBalance = balance;

    for (qint32 i = 0; i < childCount; ++i) {
        auto* child = new EnvelopeNode(node.list, -1, &node);
        if (!readNode(stream, *child, context, depth + 1)) {
            delete child;
            return false;
        }
        node.children.append(child);
    }

    // The display flags follow the children in the record.
    if (version > 1) {
        bool displayBalance = true;
        bool displayCleared = true;
        stream >> displayBalance >> displayCleared;
        if (stream.status() != QDataStream::Ok)
            return false;
        node.displayBalance = displayBalance;
        node.displayCleared = displayCleared;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// EnvelopeNode

EnvelopeNode::EnvelopeNode(EnvelopeList* owner, qint32 nodeId, EnvelopeNode* parentNode)
    : id(nodeId)
    , parent(parentNode)
    , list(owner)
{}

EnvelopeNode::~EnvelopeNode()
{
    qDeleteAll(children);
}

QVariant EnvelopeNode::data(int column) const
{
    switch (column) {
    case 0:
        return name;
    case 1:
        return double(limit) / 100.0;
    case 2:
        return description;
    case 3:
        return inPlan;
    case 4:
        return watchdog;
    case 5:
        return itemCount(true);
    case 6:
        return double(balance()) / 100.0;
    case 7:
        return double(clearedBalance()) / 100.0;
    case 8:
        return balance() < limit;
    default:
        return QVariant();
    }
}

bool EnvelopeNode::setData(int column, const QVariant& value)
{
    switch (column) {
    case 0:
        if (!setName(value.toString().trimmed()))
            return false;
        notify(EnvelopeNameChanged);
        return true;
    case 1:
        limit = variantToMoney(value).raw();
        break;
    case 2:
        description = value.toString();
        break;
    case 3:
        inPlan = value.toBool();
        break;
    case 4:
        watchdog = value.toBool();
        break;
    default:
        return false;
    }
    notify(EnvelopeDataChanged);
    return true;
}

bool EnvelopeNode::setName(const QString& newName)
{
    const QString trimmed = newName.trimmed();
    if (trimmed == name)
        return true;
    const EnvelopeNode* top = this;
    while (top->parent)
        top = top->parent;
    // Any envelope already carrying the name is another one, since this one's name differs.
    if (trimmed.isEmpty() || subtreeHasName(top, trimmed))
        return false;
    name = trimmed;
    return true;
}

EnvelopeProperties EnvelopeNode::properties() const
{
    EnvelopeProperties p;
    p.name = name;
    p.limit = limit;
    p.description = description;
    p.inPlan = inPlan;
    p.watchdog = watchdog;
    p.displayBalance = displayBalance;
    p.displayCleared = displayCleared;
    return p;
}

void EnvelopeNode::setProperties(const EnvelopeProperties& p)
{
    if (!setName(p.name))
        return;
    limit = p.limit;
    inPlan = p.inPlan;
    watchdog = p.watchdog;
    displayBalance = p.displayBalance;
    displayCleared = p.displayCleared;
    description = p.description;
    notify(EnvelopeNameChanged);
}

qint64 EnvelopeNode::balance() const
{
    qint64 total = ownBalance;
    for (const EnvelopeNode* child : children)
        total = plus(total, child->balance());
    return total;
}

qint64 EnvelopeNode::clearedBalance() const
{
    qint64 total = ownClearedBalance;
    for (const EnvelopeNode* child : children)
        total = plus(total, child->clearedBalance());
    return total;
}

int EnvelopeNode::itemCount(bool withDescendants) const
{
    int total = ownItemCount;
    if (withDescendants)
        for (const EnvelopeNode* child : children)
            total = plus(total, child->itemCount(true));
    return total;
}

int EnvelopeNode::row() const
{
    return parent ? int(parent->children.indexOf(const_cast<EnvelopeNode*>(this))) : 0;
}

qint32 EnvelopeNode::parentId() const
{
    return parent ? parent->id : -1;
}

int EnvelopeNode::depth() const
{
    int ancestors = 0;
    for (const EnvelopeNode* up = parent; up; up = up->parent)
        ++ancestors;
    return ancestors;
}

void EnvelopeNode::expand()
{
    if (expanded)
        return;
    expanded = true;
    notify(EnvelopeDataChanged);
}

void EnvelopeNode::collapse()
{
    if (!expanded)
        return;
    expanded = false;
    notify(EnvelopeDataChanged);
}

bool EnvelopeNode::contains(qint32 nodeId) const
{
    return find(nodeId) != nullptr;
}

EnvelopeNode* EnvelopeNode::find(qint32 nodeId)
{
    return const_cast<EnvelopeNode*>(std::as_const(*this).find(nodeId));
}

const EnvelopeNode* EnvelopeNode::find(qint32 nodeId) const
{
    if (id == nodeId)
        return this;
    for (const EnvelopeNode* child : children)
        if (const EnvelopeNode* found = child->find(nodeId))
            return found;
    return nullptr;
}

void EnvelopeNode::insertChild(EnvelopeNode* child, int childRow)
{
    checkRow(childRow, childCount());
    child->parent = this;
    child->list = list;
    children.insert(childRow, child);
    notify(EnvelopeChildrenChanged);
}

void EnvelopeNode::takeChild(EnvelopeNode* child)
{
    const qsizetype at = children.indexOf(child);
    if (at < 0)
        return;
    children.removeAt(at);
    child->parent = nullptr;
}

void EnvelopeNode::sortChildren(int column, Qt::SortOrder order, bool recursive)
{
    if (column == 0 || column == 6 || column == 7) {
        // The balances with descendants are summed once per child, not once per comparison.
        std::vector<std::pair<qint64, EnvelopeNode*>> keyed;
        keyed.reserve(size_t(children.size()));
        for (EnvelopeNode* child : children)
            keyed.emplace_back(column == 6   ? child->balance()
                               : column == 7 ? child->clearedBalance()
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
        notify(EnvelopeChildrenSorted);
    }
    if (recursive)
        for (EnvelopeNode* child : children)
            child->sortChildren(column, order, true);
}

bool EnvelopeNode::checkWatchdog(bool update)
{
    const qint64 b = balance();
    const bool triggered = watchdog && b < limit && b < watchdogBalance;
    if (update)
        watchdogBalance = b;
    return triggered;
}

void EnvelopeNode::clear()
{
    qDeleteAll(children);
    children.clear();
    name.clear();
    description.clear();
    inPlan = false;
    watchdog = false;
    expanded = true;
    limit = 0;
    ownItemCount = 0;
    ownBalance = 0;
    ownClearedBalance = 0;
}

void EnvelopeNode::notify(EnvelopeChange change)
{
    if (list)
        emit list->envelopeChanged(id, change);
}

// ---------------------------------------------------------------------------------------
// EnvelopeList

EnvelopeList::EnvelopeList()
    : QObject(nullptr)
    , root(this, 0, nullptr)
{
    root.inPlan = false;
    root.watchdog = false;
    root.name = tr("Envelopes");
    emit envelopeChanged(0, EnvelopeNameChanged);
}

EnvelopeList::~EnvelopeList() = default;

void EnvelopeList::clear()
{
    root.clear();
    root.id = 0;
    root.name = tr("Envelopes");
    emit envelopeChanged(0, EnvelopeNameChanged);
    nextId = 1;
    emit reloaded();
}

EnvelopeNode* EnvelopeList::envelopeById(qint32 id)
{
    EnvelopeNode* node = root.find(id);
    if (!node)
        throw QString("Error: Bad Envelope id");
    return node;
}

const EnvelopeNode* EnvelopeList::envelopeById(qint32 id) const
{
    const EnvelopeNode* node = root.find(id);
    if (!node)
        throw QString("Error: Bad Envelope id");
    return node;
}

EnvelopeNode* EnvelopeList::envelopeAt(int index)
{
    std::vector<EnvelopeNode*> nodes;
    collectPreOrder(&root, nodes);
    if (index < 0 || size_t(index) >= nodes.size())
        throw QString("Error: Bad Envelope index");
    return nodes[size_t(index)];
}

EnvelopeNode* EnvelopeList::envelopeByName(const QString& name)
{
    const QString trimmed = name.trimmed();
    std::vector<EnvelopeNode*> nodes;
    collectPreOrder(&root, nodes);
    for (EnvelopeNode* node : nodes)
        if (node->name == trimmed)
            return node;
    throw QString("Error: Bad Envelope name");
}

EnvelopeNode* EnvelopeList::childEnvelope(qint32 parentId, int row)
{
    EnvelopeNode* parent = root.find(parentId);
    if (!parent)
        throw QString("Error: Bad Parent Envelope id");
    if (row < 0 || row >= parent->childCount())
        throw QString("Error: Bad Child Envelope index");
    return parent->children[row];
}

QStringList EnvelopeList::names(bool sorted) const
{
    std::vector<const EnvelopeNode*> nodes;
    collectPreOrder(&root, nodes);
    QStringList result;
    for (const EnvelopeNode* node : nodes)
        result.append(node->name);
    if (sorted)
        result.sort(Qt::CaseSensitive);
    return result;
}

int EnvelopeList::count() const
{
    std::vector<const EnvelopeNode*> nodes;
    collectPreOrder(&root, nodes);
    return int(nodes.size());
}

bool EnvelopeList::hasName(const QString& name) const
{
    return subtreeHasName(&root, name.trimmed());
}

bool EnvelopeList::hasId(qint32 id) const
{
    return root.find(id) != nullptr;
}

qint32 EnvelopeList::insertEnvelope(qint32 parentId, int row)
{
    EnvelopeNode* parent = root.find(parentId);
    if (!parent)
        throw QString("Error: Bad Envelope id");
    checkRow(row, parent->childCount());
    // Ids are never reused, so a counter at its end has no id left to give.
    if (nextId < 1 || nextId == std::numeric_limits<qint32>::max())
        throw QString("Error: Bad Envelope id");

    auto* node = new EnvelopeNode(this, nextId, parent);
    ++nextId;
    parent->insertChild(node, row);
    emit reloaded();
    return node->id;
}

void EnvelopeList::moveEnvelope(qint32 id, qint32 parentId, int row)
{
    EnvelopeNode* node = root.find(id);
    if (!node)
        throw QString("Bad envelope id");
    if (node->contains(parentId))
        throw QString("Attempt to move parent envelope onto child");
    if (node == &root)
        throw QString("Attempt to move root envelope");
    EnvelopeNode* newParent = root.find(parentId);
    if (!newParent)
        throw QString("Bad Envelope id");
    // The row counts the new parent's children without the moved node.
    checkRow(row, newParent->childCount() - (node->parent == newParent ? 1 : 0));

    EnvelopeNode* oldParent = node->parent;
    oldParent->takeChild(node);
    newParent->insertChild(node, row);
    emit envelopeChanged(oldParent->id, EnvelopeChildrenChanged);
}

void EnvelopeList::deleteEnvelope(qint32 id, qint32 newId)
{
    EnvelopeNode* node = root.find(id);
    if (!node)
        throw QString("Bad envelope id");
    if (node->contains(newId))
        throw QString("Attempt to use child in delete");
    if (node == &root)
        throw QString("Attempt to delete root envelope");
    EnvelopeNode* target = root.find(newId);
    if (!target)
        throw QString("Bad Envelope id");

    // Each child goes to the front of the replacement, so they end up there in reverse order.
    while (!node->children.isEmpty()) {
        EnvelopeNode* child = node->children.first();
        node->takeChild(child);
        target->insertChild(child, 0);
        emit envelopeChanged(id, EnvelopeChildrenChanged);
    }

    emit envelopeDeleted(id, newId);

    // The receivers ran arbitrary code; look the node up again rather than trust the pointer.
    node = root.find(id);
    if (!node || !node->parent)
        return;
    EnvelopeNode* parent = node->parent;
    parent->takeChild(node);
    delete node;
    emit envelopeChanged(parent->id, EnvelopeChildrenChanged);
}

void EnvelopeList::sortChildren(qint32 id, int column, Qt::SortOrder order, bool recursive)
{
    EnvelopeNode* node = root.find(id);
    if (!node)
        throw QString("Bad envelope id");
    node->sortChildren(column, order, recursive);
}

void EnvelopeList::fillNameMap(QMap<qint32, QString>& map) const
{
    map.clear();
    std::vector<const EnvelopeNode*> nodes;
    collectPreOrder(&root, nodes);
    for (const EnvelopeNode* node : nodes)
        map.insert(node->id, node->name);
}

void EnvelopeList::book(const XData& record, int sign)
{
    if (record.type == 0)
        return;
    EnvelopeNode* node = root.find(record.envelope);
    if (!node)
        return;
    node->ownBalance =
        sign > 0 ? plus(node->ownBalance, record.amount) : minus(node->ownBalance, record.amount);
    if (isCleared(record))
        node->ownClearedBalance = sign > 0 ? plus(node->ownClearedBalance, record.amount)
                                           : minus(node->ownClearedBalance, record.amount);
    node->ownItemCount = plus(node->ownItemCount, qint32(sign));
    emit envelopeChanged(node->id, EnvelopeBalanceChanged);
}

void EnvelopeList::xItemCreated(XItem& item)
{
    book(item.data(), 1);
}

void EnvelopeList::xItemDeleted(XItem& item)
{
    book(item.data(), -1);
}

void EnvelopeList::xItemChanged(XItem& item, XData before)
{
    const XData& now = item.data();
    if (now.type == 0)
        return;
    EnvelopeNode* newNode = root.find(now.envelope);

    if (before.envelope != now.envelope) {
        if (EnvelopeNode* oldNode = root.find(before.envelope)) {
            oldNode->ownBalance = minus(oldNode->ownBalance, before.amount);
            if (isCleared(before))
                oldNode->ownClearedBalance = minus(oldNode->ownClearedBalance, before.amount);
            oldNode->ownItemCount = minus(oldNode->ownItemCount, qint32(1));
            emit envelopeChanged(oldNode->id, EnvelopeBalanceChanged);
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
        newNode->ownBalance = plus(newNode->ownBalance, minus(now.amount, before.amount));
        if (isCleared(before))
            newNode->ownClearedBalance = minus(newNode->ownClearedBalance, before.amount);
        if (isCleared(now))
            newNode->ownClearedBalance = plus(newNode->ownClearedBalance, now.amount);
    }
    if (newNode)
        emit envelopeChanged(newNode->id, EnvelopeBalanceChanged);
}

// ---------------------------------------------------------------------------------------
// Section B of the data file

QDataStream& operator<<(QDataStream& stream, const EnvelopeNode& node)
{
    stream << nodeVersion << node.id << node.name << node.limit << node.description << node.inPlan
           << node.watchdog << node.ownItemCount << node.ownBalance << node.ownClearedBalance << node.expanded
           << qint32(node.childCount());
    for (const EnvelopeNode* child : node.children)
        stream << *child;
    stream << node.displayBalance << node.displayCleared;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, EnvelopeNode& node)
{
    ReadContext context;
    readNode(stream, node, context, 0);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const EnvelopeList& list)
{
    stream << listVersion << list.root << list.nextId;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, EnvelopeList& list)
{
    // Reset as clear does, but announce the root's name only when it really changes.
    const QString oldName = list.root.name;
    list.root.clear();
    list.root.id = 0;
    list.root.name = EnvelopeList::tr("Envelopes");
    if (list.root.name != oldName)
        emit list.envelopeChanged(0, EnvelopeNameChanged);
    list.nextId = 1;
    emit list.reloaded();

    qint32 version = 0;
    stream >> version;
    if (stream.status() != QDataStream::Ok)
        return stream;
    if (version > listVersion)
        throw QString("Envelope version too big");

    ReadContext context;
    bool ok = readNode(stream, list.root, context, 0);
    if (ok && list.root.id != 0) {
        stream.setStatus(QDataStream::ReadCorruptData);
        ok = false;
    }
    qint32 next = 0;
    if (ok) {
        stream >> next;
        ok = stream.status() == QDataStream::Ok;
    }
    const qint32 maxId = context.ids.empty() ? 0 : *context.ids.rbegin();
    if (ok) {
        // A counter that would hand out an id already in the tree is raised past it, since
        // ids are never reused.
        if (next < 1 || maxId == std::numeric_limits<qint32>::max()) {
            stream.setStatus(QDataStream::ReadCorruptData);
            ok = false;
        } else {
            list.nextId = std::max(next, maxId + 1);
        }
    }
    if (!ok) {
        // Keep the root at id 0 and the counter past every id read, so the partial tree
        // stays usable until it is cleared.
        list.root.id = 0;
        if (maxId < std::numeric_limits<qint32>::max())
            list.nextId = std::max(list.nextId, maxId + 1);
    }
    resetWatchdogs(list.root);
    emit list.reloaded();
    return stream;
}
