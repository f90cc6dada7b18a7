/*
 * Gives the envelope tree its columns, properties, watchdog and stored form on top of the shared
 * tree code of TreeNode and TreeCore. EnvelopeNode turns columns into values, with amounts held in
 * hundredths and shown in currency units, and announces each edit through its list, which re-emits
 * it as envelopeChanged. EnvelopeList hands inserts, moves and deletes to TreeCore, and its item
 * slots book each transaction's amounts. Reading a file first resets the list as clear does, then
 * reads the tree through EnvelopeRecord, then sets every watchdog reference to the loaded balance.
 */
#include "model/envelopelist.h"

#include "foundation/ovformula.h"
#include "foundation/ovrefusal.h"
#include "model/xitem.h"

// announce takes the change as an int and casts it back to EnvelopeChange, so the two enums must
// agree number for number or the wrong change would be announced.
static_assert(int(EnvelopeDataChanged) == TreeDataChanged && int(EnvelopeNameChanged) == TreeNameChanged
                  && int(EnvelopeBalanceChanged) == TreeBalanceChanged
                  && int(EnvelopeChildrenChanged) == TreeChildrenChanged
                  && int(EnvelopeChildrenSorted) == TreeChildrenSorted,
              "the shared tree code announces envelope changes by number");

// The shared code takes these by position, so their order must match TreeRules; the two member
// pointers name the fields of a transaction that book it on an envelope and its cleared balance.
const TreeRules EnvelopeList::rules = {
    "Error: Bad Envelope id",
    "Error: Bad Envelope index",
    "Error: Bad Envelope name",
    "Error: Bad Parent Envelope id",
    "Error: Bad Child Envelope index",
    "Bad envelope id",
    "Attempt to move parent envelope onto child",
    "Attempt to move root envelope",
    "Bad Envelope id",
    "Envelope version too big",
    nullptr, // every envelope holds transactions
    &XData::envelope,
    &XData::envCleared,
};

namespace {

// A version above these is refused on reading; version 2 adds the display flags after the
// children's records.
const qint32 listVersion = 2;
const qint32 nodeVersion = 2;

// The stored form of one envelope node. The display flags follow the children's records;
// version 1 has none. The watchdog reference is not stored: it starts at the balance.
struct EnvelopeRecord
{
    // Version 1, empty texts, no children.
    static constexpr qint64 minBytes = 4 + 4 + 4 + 8 + 4 + 1 + 1 + 4 + 8 + 8 + 1 + 4;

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

    // The order of these fields must match writeHead exactly, as version 1 and version 2 share
    // this head.
    void readHead(QDataStream& stream)
    {
        stream >> version >> id >> name >> limit >> description >> inPlan >> watchdog >> itemCount >> balance
            >> cleared >> expanded >> childCount;
    }

    // No combination of stored fields is refused at this stage.
    bool sound() const { return true; }

    // The watchdog reference is set to the envelope's own stored balance here; resetWatchdogs
    // later replaces it with the balance that includes descendants.
    void applyTo(EnvelopeNode& node) const
    {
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
    }

    // A version 1 record leaves both display flags at the node's defaults; a failed read returns
    // false and changes no flag.
    bool readTail(QDataStream& stream, EnvelopeNode& node) const
    {
        if (version < 2)
            return true;
        bool displayBalance = true;
        bool displayCleared = true;
        stream >> displayBalance >> displayCleared;
        if (stream.status() != QDataStream::Ok)
            return false;
        node.displayBalance = displayBalance;
        node.displayCleared = displayCleared;
        return true;
    }

    static void writeHead(QDataStream& stream, const EnvelopeNode& node)
    {
        stream << nodeVersion << node.id << node.name << node.limit << node.description << node.inPlan
               << node.watchdog << node.ownItemCount << node.ownBalance << node.ownClearedBalance
               << node.expanded << qint32(node.childCount());
    }

    static void writeTail(QDataStream& stream, const EnvelopeNode& node)
    {
        stream << node.displayBalance << node.displayCleared;
    }

    static bool fitsRoot(const EnvelopeNode& root) { return root.id == 0; }
    static void shapeRoot(EnvelopeNode& root) { root.id = 0; }
};

// After loading, a watchdog triggers only on a drop below the balance the file held, not on the
// loaded balance itself.
void resetWatchdogs(EnvelopeNode& node)
{
    node.watchdogBalance = node.balance();
    for (EnvelopeNode* child : node.children)
        resetWatchdogs(*child);
}

} // namespace

// ---------------------------------------------------------------------------------------
// EnvelopeNode

QVariant EnvelopeNode::data(int column) const
{
    // Amounts are stored in hundredths: a limit of 12345 is shown as 123.45. BelowLimit compares
    // the balance with descendants against this envelope's own limit.
    switch (column) {
    case EnvelopeColumn::Name:
        return name;
    case EnvelopeColumn::Limit:
        return double(limit) / 100.0;
    case EnvelopeColumn::Description:
        return description;
    case EnvelopeColumn::InPlan:
        return inPlan;
    case EnvelopeColumn::Watchdog:
        return watchdog;
    case EnvelopeColumn::ItemCount:
        return itemCount(true);
    case EnvelopeColumn::Balance:
        return double(balance()) / 100.0;
    case EnvelopeColumn::ClearedBalance:
        return double(clearedBalance()) / 100.0;
    case EnvelopeColumn::BelowLimit:
        return balance() < limit;
    default:
        return QVariant();
    }
}

// A name is announced as a name change, the other editable columns as a data change; an unknown
// column or a refused value changes nothing and announces nothing.
bool EnvelopeNode::setData(int column, const QVariant& value)
{
    switch (column) {
    case EnvelopeColumn::Name:
        if (!setName(value.toString().trimmed()))
            return false;
        announce(EnvelopeNameChanged);
        return true;
    case EnvelopeColumn::Limit: {
        // An empty result means the value cannot be stored as money, so the old limit stays.
        const std::optional<OvMoney> typed = variantToStorableMoney(value);
        if (!typed)
            return false;
        limit = typed->raw();
        break;
    }
    case EnvelopeColumn::Description:
        description = value.toString();
        break;
    case EnvelopeColumn::InPlan:
        inPlan = value.toBool();
        break;
    case EnvelopeColumn::Watchdog:
        watchdog = value.toBool();
        break;
    default:
        return false;
    }
    announce(EnvelopeDataChanged);
    return true;
}

EnvelopeProperties EnvelopeNode::properties() const
{
    return {name, limit, description, inPlan, watchdog, displayBalance, displayCleared};
}

void EnvelopeNode::setProperties(const EnvelopeProperties& p)
{
    // A properties dialog closed with OK and nothing changed hands back what the envelope
    // holds; announcing it would mark the budget modified for nothing.
    const EnvelopeProperties held = properties();
    if (p.name == held.name && p.limit == held.limit && p.description == held.description
        && p.inPlan == held.inPlan && p.watchdog == held.watchdog && p.displayBalance == held.displayBalance
        && p.displayCleared == held.displayCleared)
        return;
    // setName is tried before any other field is written, so a refused name leaves every property
    // as it was.
    if (!setName(p.name))
        return;
    limit = p.limit;
    inPlan = p.inPlan;
    watchdog = p.watchdog;
    displayBalance = p.displayBalance;
    displayCleared = p.displayCleared;
    description = p.description;
    announce(EnvelopeNameChanged);
}

// Any envelope may be expanded; only a real change is announced.
void EnvelopeNode::expand()
{
    if (expanded)
        return;
    expanded = true;
    announce(EnvelopeDataChanged);
}

void EnvelopeNode::collapse()
{
    if (!expanded)
        return;
    expanded = false;
    announce(EnvelopeDataChanged);
}

void EnvelopeNode::sortChildren(int column, Qt::SortOrder order, bool recursive)
{
    sortChildrenBy(column, order, recursive, EnvelopeColumn::Name, EnvelopeColumn::Balance,
                   EnvelopeColumn::ClearedBalance);
}

// Example: with a limit of 10000 and a reference of 5000, a balance of 4000 triggers and 6000 does
// not. Without update the reference stays, so later checks keep triggering at the same balance.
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
    clearShared();
    inPlan = false;
    watchdog = false;
    expanded = true;
    limit = 0;
}

// ---------------------------------------------------------------------------------------
// EnvelopeList

EnvelopeList::EnvelopeList()
    : QObject(nullptr)
    , root(this, 0, nullptr)
{
    // Unlike a new envelope, the root starts outside the plan and without a watchdog.
    root.inPlan = false;
    root.watchdog = false;
    root.name = tr("Envelopes");
    emit envelopeChanged(0, EnvelopeNameChanged);
}

EnvelopeList::~EnvelopeList() = default;

// The root gets id 0 back and ids start again from 1.
void EnvelopeList::clear()
{
    root.clear();
    EnvelopeRecord::shapeRoot(root);
    root.name = tr("Envelopes");
    emit envelopeChanged(0, EnvelopeNameChanged);
    nextId = 1;
    emit reloaded();
}

qint32 EnvelopeList::insertEnvelope(qint32 parentId, int row)
{
    // The initializer does nothing, so the new envelope keeps the constructor's defaults.
    return insertNode(nodeById(parentId), row, [](EnvelopeNode&) {});
}

// The new parent hears of the move before the old one.
void EnvelopeList::moveEnvelope(qint32 id, qint32 parentId, int row)
{
    const auto [node, newParent] = moveEnds(id, parentId);
    relocate(node, newParent, row, false);
}

void EnvelopeList::deleteEnvelope(qint32 id, qint32 newId)
{
    // The checks run before anything moves, so a refused delete leaves the tree untouched.
    EnvelopeNode* node = existingNode(id);
    if (node->contains(newId))
        throw ovRefused(QString("Attempt to use child in delete"));
    if (node == &root)
        throw ovRefused(QString("Attempt to delete root envelope"));
    EnvelopeNode* target = lookup(newId);
    if (!target)
        throw ovRefused(QString("Bad Envelope id"));

    // Each child goes to the front of the replacement, so they end up there in reverse order.
    while (!node->children.isEmpty()) {
        // Example: children A, B, C arrive as C, B, A at the front of the replacement, ahead of
        // its own children.
        EnvelopeNode* child = node->children.first();
        node->takeChild(child);
        target->insertChild(child, 0);
        // Each child taken away is announced on the deleted envelope, once per child.
        emit envelopeChanged(id, EnvelopeChildrenChanged);
    }

    // The signal goes out while the envelope still exists; dropNode removes it only afterwards.
    emit envelopeDeleted(id, newId);
    dropNode(id, false);
}

void EnvelopeList::xItemCreated(XItem& item)
{
    // Sign 1 adds the transaction's amounts to its envelope; sign -1 in xItemDeleted takes them
    // away.
    book(item.data(), 1);
}

void EnvelopeList::xItemDeleted(XItem& item)
{
    book(item.data(), -1);
}

void EnvelopeList::xItemChanged(XItem& item, XData before)
{
    // The amounts are taken from the envelope the transaction had before and added to the one it
    // has now.
    rebook(before, item.data());
}

// ---------------------------------------------------------------------------------------
// The envelopes section of the data file

QDataStream& operator<<(QDataStream& stream, const EnvelopeNode& node)
{
    TreeStream::write<EnvelopeRecord>(stream, node);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, EnvelopeNode& node)
{
    std::set<qint32> ids;
    TreeStream::read<EnvelopeRecord>(stream, node, ids, 0);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const EnvelopeList& list)
{
    // The order here, version, then the whole tree from the root, then the next id, is what
    // readTree expects.
    stream << listVersion << list.root << list.nextId;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, EnvelopeList& list)
{
    // Reset as clear does, but announce the root's name only when it really changes.
    const QString oldName = list.root.name;
    list.root.clear();
    EnvelopeRecord::shapeRoot(list.root);
    list.root.name = EnvelopeList::tr("Envelopes");
    if (list.root.name != oldName)
        emit list.envelopeChanged(0, EnvelopeNameChanged);
    list.nextId = 1;
    emit list.reloaded();

    // Only a successful read resets the watchdog references and announces the reload a second
    // time.
    if (list.readTree<EnvelopeRecord>(stream, listVersion)) {
        resetWatchdogs(list.root);
        emit list.reloaded();
    }
    return stream;
}
