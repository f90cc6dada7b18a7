/*
 * Implements the account tree on top of the shared tree code. The rules table supplies the account
 * messages and the transaction fields this tree reads; AccountRecord reads and writes one node of
 * the data file; AccountNode and AccountList add what only accounts have: a type, children for
 * groups only, an expanded bit (value 2) in flags and a web address. The item slots book each
 * created, deleted or changed transaction into the balances, and each change is announced through
 * accountChanged with an AccountChange number that the static_assert ties to the shared tree's
 * numbers. Reading a list clears it first and emits reloaded again only when the tree was read.
 */
#include "model/accountlist.h"

#include <algorithm>

#include "foundation/ovrefusal.h"
#include "model/xitem.h"

// announce passes the shared code's int straight through as an AccountChange, so any drift in
// either numbering stops the build here.
static_assert(int(AccountDataChanged) == TreeDataChanged && int(AccountNameChanged) == TreeNameChanged
                  && int(AccountBalanceChanged) == TreeBalanceChanged
                  && int(AccountChildrenChanged) == TreeChildrenChanged
                  && int(AccountChildrenSorted) == TreeChildrenSorted,
              "the shared tree code announces account changes by number");

// The texts are what the shared tree code reports for accounts; the two member pointers name the
// transaction fields it reads for this tree.
const TreeRules AccountList::rules = {
    "Bad Account id",
    "Bad Account index",
    "Bad Account name",
    "Error: Bad Parent Account id",
    "Error: Bad Child Account index",
    "Bad account id",
    "Attempt to move parent account onto child",
    "Attempt to move root account",
    "Bad parent account id",
    "Account version too big",
    "XItem cannot be in Account Group",
    &XData::account,
    // An account side counts as cleared unless it is plainly not cleared, so pending
    // transactions are in the cleared balance.
    &XData::actCleared,
};

namespace {

// Every save writes these, so a list or node saved again always has the newer form.
const qint32 listVersion = 2;
const qint32 nodeVersion = 2;

// The stored form of one account node; version 1 has no web address.
struct AccountRecord
{
    // Version 1, empty texts, no children.
    static constexpr qint64 minBytes = 4 + 4 + 4 + 4 + 4 + 4 + 4 + 8 + 8 + 4;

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

    void readHead(QDataStream& stream)
    {
        // The order must match writeHead field for field.
        stream >> version >> id >> flags >> name >> type >> description >> itemCount >> balance >> cleared
            >> childCount;
        // A version-1 node leaves url empty.
        if (version > 1)
            stream >> url;
    }

    bool sound() const
    {
        // Types 0 (Checking) to 6 (Group); any other number makes the node unsound.
        const bool known = type >= Checking && type <= Group;
        // A non-group with children is refused: type 3 with childCount 2 fails, type 6 with 2
        // passes.
        return known && (childCount == 0 || type == Group);
    }

    void applyTo(AccountNode& node) const
    {
        node.id = id;
        node.flags = flags;
        // Trimmed as setData trims a name, so a stored name with spaces reads back as the name an
        // edit would give.
        node.name = name.trimmed();
        node.type = type;
        node.description = description;
        node.url = url;
        // These are the node's own sums; balance() and the other totals add the descendants.
        node.ownItemCount = itemCount;
        node.ownBalance = balance;
        node.ownClearedBalance = cleared;
    }

    bool readTail(QDataStream&, AccountNode&) const { return true; }

    static void writeHead(QDataStream& stream, const AccountNode& node)
    {
        // Writes nodeVersion, not the version read, so a version-1 node saved again gains its url
        // field.
        stream << nodeVersion << node.id << node.flags << node.name << node.type << node.description
               << node.ownItemCount << node.ownBalance << node.ownClearedBalance << qint32(node.childCount())
               << node.url;
    }

    static void writeTail(QDataStream&, const AccountNode&) {}

    // The root stays the group with id 0 whatever a failed read left behind.
    static bool fitsRoot(const AccountNode& root) { return root.id == 0 && root.type == Group; }
    static void shapeRoot(AccountNode& root)
    {
        root.id = 0;
        root.type = Group;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// AccountNode

QVariant AccountNode::data(int column) const
{
    // Balance and cleared balance are kept in hundredths: 12345 is returned as 123.45.
    switch (column) {
    case AccountColumn::Name:
        return name;
    case AccountColumn::Type:
        return int(type);
    case AccountColumn::Description:
        return description;
    case AccountColumn::Balance:
        return double(balance()) / 100.0;
    case AccountColumn::ClearedBalance:
        return double(clearedBalance()) / 100.0;
    case AccountColumn::ItemCount:
        return itemCount();
    case AccountColumn::Url:
        return url;
    default:
        return QVariant();
    }
}

bool AccountNode::setData(int column, const QVariant& value)
{
    switch (column) {
    case AccountColumn::Name:
        // A refused name changes nothing and announces nothing; an accepted one is announced as a
        // name change only.
        if (!setName(value.toString().trimmed()))
            return false;
        announce(AccountNameChanged);
        return true;
    case AccountColumn::Type:
        type = value.toInt();
        break;
    case AccountColumn::Description:
        description = value.toString();
        break;
    case AccountColumn::Url:
        url = value.toString();
        break;
    default:
        return false;
    }
    announce(AccountDataChanged);
    return true;
}

AccountProperties AccountNode::properties() const
{
    return {name, type, description, url};
}

void AccountNode::setProperties(const AccountProperties& p)
{
    // What an untouched properties dialog hands back changes nothing and is not announced.
    const AccountProperties held = properties();
    // A field-by-field comparison with the current properties.
    if (p.name == held.name && p.type == held.type && p.description == held.description && p.url == held.url)
        return;
    // A refused name also drops the other three changes.
    if (!setName(p.name))
        return;
    type = p.type;
    description = p.description;
    url = p.url;
    // Announced as a name change even when only type, description or url differ.
    announce(AccountNameChanged);
}

// Unlike an envelope, a group announces every expand and collapse, also when its state
// stays as it was.
void AccountNode::expand()
{
    if (!isGroup())
        throw ovRefused(QString("Attempt to expand non group"));
    // Bit value 2 of flags is the expanded state read by isExpanded.
    flags |= 2;
    announce(AccountDataChanged);
}

void AccountNode::collapse()
{
    if (!isGroup())
        throw ovRefused(QString("Attempt to collapse non group"));
    flags &= ~2;
    announce(AccountDataChanged);
}

void AccountNode::insertChild(AccountNode* child, int childRow)
{
    if (!isGroup())
        throw ovRefused(QString("Attempt to insert child account on non group"));
    adopt(child, childRow);
}

void AccountNode::removeChild(AccountNode* child)
{
    // A child this node does not hold is ignored without an announcement.
    if (!children.contains(child))
        return;
    takeChild(child);
    announce(AccountChildrenChanged);
}

void AccountNode::sortChildren(int column, Qt::SortOrder order, bool recursive)
{
    // The three columns after recursive are the ones sortChildrenBy may order by.
    sortChildrenBy(column, order, recursive, AccountColumn::Name, AccountColumn::Balance,
                   AccountColumn::ClearedBalance);
}

void AccountNode::clear()
{
    clearShared();
    // url is the one text the shared clear does not know of.
    url.clear();
}

// ---------------------------------------------------------------------------------------
// AccountList

AccountList::AccountList()
    : QObject(nullptr)
    , root(this, 0, nullptr)
{
    root.type = Group;
    root.flags = 2;
    // clear names and expands the root and sets nextId.
    clear();
}

AccountList::~AccountList() = default;

void AccountList::clear()
{
    root.clear();
    // Puts back id 0 and the group type, which expand below requires.
    AccountRecord::shapeRoot(root);
    root.name = tr("Accounts");
    // The root's name was reset, so it is announced as node 0's name change.
    emit accountChanged(0, AccountNameChanged);
    root.expand();
    // 0 is the root's, so the first account made gets 1.
    nextId = 1;
    emit reloaded();
}

QStringList AccountList::names(bool sorted, bool includeGroups) const
{
    return nodeNames(sorted,
                     [includeGroups](const AccountNode& node) { return includeGroups || !node.isGroup(); });
}

int AccountList::count(bool includeGroups) const
{
    const std::vector<AccountNode*>& nodes = flatOrder();
    if (includeGroups)
        return int(nodes.size());
    // Accounts only; deleteAccount uses this to refuse removing the last one.
    return int(std::count_if(nodes.begin(), nodes.end(), [](const AccountNode* n) { return !n->isGroup(); }));
}

qint32 AccountList::firstAccountId() const
{
    const std::vector<AccountNode*>& nodes = flatOrder();
    const auto first =
        std::find_if(nodes.begin(), nodes.end(), [](const AccountNode* n) { return !n->isGroup(); });
    // A tree of groups only gives -1.
    return first == nodes.end() ? -1 : (*first)->id;
}

bool AccountList::isGroup(qint32 id) const
{
    const AccountNode* node = lookup(id);
    // An unknown id is not a group.
    return node && node->isGroup();
}

void AccountList::xItemCreated(XItem& item)
{
    // +1 adds the transaction's amounts and count to its account; xItemDeleted takes them away
    // with -1.
    book(item.data(), 1);
}

void AccountList::xItemDeleted(XItem& item)
{
    book(item.data(), -1);
}

void AccountList::xItemChanged(XItem& item, XData before)
{
    // Takes the amounts off the account in before and books them into the current one.
    rebook(before, item.data());
}

qint32 AccountList::insertAccount(qint32 parentId, qint32 type, int row)
{
    AccountNode* parent = nodeById(parentId);
    if (!parent->isGroup())
        throw ovRefused(QString("Attempt to insert account to non group parent"));
    return insertNode(parent, row, [type](AccountNode& node) {
        node.type = type;
        // A new group starts expanded; an account has no expanded bit.
        node.flags = type == Group ? 2 : 0;
    });
}

// The old parent hears of the move before the new one.
void AccountList::moveAccount(qint32 id, qint32 parentId, int row)
{
    const auto [node, newParent] = moveEnds(id, parentId);
    if (!newParent->isGroup())
        throw ovRefused(QString("Attempt to move account onto non group"));
    relocate(node, newParent, row, true);
}

void AccountList::deleteAccount(qint32 id)
{
    // Refusals are tried in this order: the root with children gets the non-empty-group message,
    // not the root one.
    const AccountNode* node = existingNode(id);
    if (node->childCount() > 0)
        throw ovRefused(QString("Attempt to delete non-empty group"));
    if (node == &root)
        throw ovRefused(QString("Attempt to delete root account"));
    // A group may go even when only one account is left; only the last account itself is kept.
    if (!node->isGroup() && count(false) == 1)
        throw ovRefused(QString("Attempt to delete last account"));
    // Its transactions leave both roots (the other sides of its transfers stay): the root's
    // balance must stay one the budget can hold.
    BalanceRoom<AccountNode> room;
    // -1 removes the node's balance and cleared balance from its ancestors; beyond names any sum
    // that would leave the budget's bounds.
    room.move(node, node->balance(), node->clearedBalance(), -1);
    const QString what = room.beyond();
    if (!what.isEmpty())
        throw ovRefused(balanceBeyondBoundMessage(what));

    // Emitted while the node still exists.
    emit accountDeleted(id);
    dropNode(id, true);
}

void AccountList::sortChildren(qint32 id, int column, Qt::SortOrder order, bool recursive)
{
    existingNode(id)->sortChildren(column, order, recursive);
}

// ---------------------------------------------------------------------------------------
// The accounts section of the data file

QDataStream& operator<<(QDataStream& stream, const AccountList& list)
{
    // The root writes itself with its whole subtree, and nextId follows it so ids are not reused
    // after loading.
    stream << listVersion << list.root << list.nextId;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, AccountList& list)
{
    // clear itself emits reloaded; a second one follows only when readTree reports success.
    list.clear();
    if (list.readTree<AccountRecord>(stream, listVersion))
        emit list.reloaded();
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const AccountNode& node)
{
    TreeStream::write<AccountRecord>(stream, node);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, AccountNode& node)
{
    // The id set starts empty for each node read on its own.
    std::set<qint32> ids;
    TreeStream::read<AccountRecord>(stream, node, ids, 0);
    return stream;
}
