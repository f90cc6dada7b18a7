#ifndef ACCOUNTLIST_H
#define ACCOUNTLIST_H

#include <QDataStream>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "model/treecore.h"
#include "model/treenode.h"
#include "model/xdata.h"

class AccountList;
class XItem;

// The kinds of account; only a group may have children and no transaction may name one.
enum AccountType : qint32 {
    Checking = 0,
    Savings = 1,
    CreditCard = 2,
    Cash = 3,
    ECash = 4,
    Investment = 5,
    Group = 6
};

// What changed in one node, the second argument of AccountList::accountChanged.
enum AccountChange {
    AccountDataChanged = 0,     // type, description, web address, expanded state
    AccountNameChanged = 1,     // the name, and every setProperties that changes something
    AccountBalanceChanged = 2,  // sums and count, from the item slots
    AccountChildrenChanged = 3, // children inserted or removed
    AccountChildrenSorted = 4
};

// The editable properties of an account, as the properties dialog edits them.
struct AccountProperties
{
    QString name;
    qint32 type = Checking;
    QString description;
    QString url;
};

// The columns of AccountNode::data and setData.
namespace AccountColumn {
enum Column : int {
    Name = 0,
    Type = 1,
    Description = 2,
    Balance = 3,        // with descendants, in currency units
    ClearedBalance = 4, // with descendants, in currency units
    ItemCount = 5,      // with descendants
    Url = 6
};
}

// One account or group of the account tree. The node owns its children and announces its
// changes through the list it belongs to; what it shares with the envelope tree's nodes
// (id, name, sums, place in the tree) is TreeNode's.
class AccountNode : public TreeNode<AccountNode, AccountList>
{
public:
    explicit AccountNode(AccountList* owner = nullptr, qint32 nodeId = -1, AccountNode* parentNode = nullptr)
        : TreeNode(owner, nodeId, parentNode)
    {}

    QVariant data(int column) const;
    bool setData(int column, const QVariant& value);
    AccountProperties properties() const;
    void setProperties(const AccountProperties& p);

    bool isGroup() const { return type == Group; }
    // No transaction may name a group.
    bool holdsItems() const { return !isGroup(); }
    bool isExpanded() const { return (flags & 2) != 0; }
    void expand();
    void collapse();

    void insertChild(AccountNode* child, int childRow);
    void removeChild(AccountNode* child);
    // By name, balance or cleared balance; other columns reorder nothing.
    void sortChildren(int column, Qt::SortOrder order, bool recursive);
    // Deletes the children and empties texts, sums and count; type, id and flags stay.
    void clear();

    qint32 flags = 0;
    qint32 type = Checking;
    QString url;
};

// The document's tree of accounts below the root group "Accounts": hands out ids that are
// never reused, keeps names unique, keeps each account's balance, cleared balance and count
// in step with the transactions and announces every change.
class AccountList : public QObject, public TreeCore<AccountNode, AccountList>
{
    Q_OBJECT

public:
    AccountList();
    ~AccountList() override;

    void clear();

    AccountNode* accountById(qint32 id) { return nodeById(id); }
    const AccountNode* accountById(qint32 id) const { return nodeById(id); }
    AccountNode* accountAt(int index) { return nodeAt(index); }
    AccountNode* accountByName(const QString& name) { return nodeByName(name); }
    AccountNode* childAccount(qint32 parentId, int row) { return childNode(parentId, row); }
    int indexOf(qint32 id) const { return flatIndexOf(id); }
    QStringList names(bool sorted = false, bool includeGroups = false) const;
    int count(bool includeGroups = false) const;
    bool hasName(const QString& name) const { return hasNodeName(name); }
    bool hasId(qint32 id) const { return lookup(id) != nullptr; }
    // Whether the id names a group (the root included): no transaction may be booked there.
    bool isGroup(qint32 id) const;
    // The first node in tree order that is an account, not a group; -1 when there is none.
    qint32 firstAccountId() const;

    qint32 insertAccount(qint32 parentId, qint32 type, int row);
    void moveAccount(qint32 id, qint32 parentId, int row);
    void deleteAccount(qint32 id);
    void sortChildren(qint32 id, int column, Qt::SortOrder order, bool recursive);
    void fillNameMap(QMap<qint32, QString>& map) const { fillNodeNames(map); }

    AccountNode root;
    qint32 nextId = 1;

signals:
    void reloaded();
    void accountChanged(int id, AccountChange change);
    void accountDeleted(int id);

public slots:
    void xItemChanged(XItem& item, XData before);
    void xItemDeleted(XItem& item);
    void xItemCreated(XItem& item);

private:
    friend class TreeCore<AccountNode, AccountList>;
    friend QDataStream& operator>>(QDataStream& stream, AccountList& list);
    static const TreeRules rules;
    void announce(qint32 id, int change) { emit accountChanged(id, AccountChange(change)); }
};

// The accounts section of the data file.
QDataStream& operator<<(QDataStream& stream, const AccountNode& node);
QDataStream& operator>>(QDataStream& stream, AccountNode& node);
QDataStream& operator<<(QDataStream& stream, const AccountList& list);
QDataStream& operator>>(QDataStream& stream, AccountList& list);

#endif // ACCOUNTLIST_H
