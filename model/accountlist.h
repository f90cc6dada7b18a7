#ifndef ACCOUNTLIST_H
#define ACCOUNTLIST_H

#include <QDataStream>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <set>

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
    AccountNameChanged = 1,     // the name, and every setProperties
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

// One account or group of the account tree. The node owns its children and announces its
// changes through the list it belongs to.
class AccountNode
{
public:
    explicit AccountNode(AccountList* owner = nullptr, qint32 nodeId = -1, AccountNode* parentNode = nullptr);
    ~AccountNode();

    AccountNode(const AccountNode&) = delete;
    AccountNode& operator=(const AccountNode&) = delete;

    // 0 name, 1 type, 2 description, 3 balance, 4 cleared balance (both with descendants,
    // in currency units), 5 item count with descendants, 6 web address.
    QVariant data(int column) const;
    bool setData(int column, const QVariant& value);
    // Takes the trimmed name when it is not empty and no other node carries it; emits nothing.
    bool setName(const QString& newName);
    AccountProperties properties() const;
    void setProperties(const AccountProperties& p);

    // Own value plus that of every descendant.
    qint64 balance() const;
    qint64 clearedBalance() const;
    int itemCount() const;

    int childCount() const { return int(children.size()); }
    int row() const;
    qint32 parentId() const;
    bool isGroup() const { return type == Group; }
    bool isExpanded() const { return (flags & 2) != 0; }
    void expand();
    void collapse();

    bool contains(qint32 nodeId) const;
    AccountNode* find(qint32 nodeId);
    const AccountNode* find(qint32 nodeId) const;
    void insertChild(AccountNode* child, int childRow);
    void removeChild(AccountNode* child);
    // Column 0 by name, 3 by balance, 4 by cleared balance; other columns reorder nothing.
    void sortChildren(int column, Qt::SortOrder order, bool recursive);
    void collectDescendantIds(std::set<int>& ids) const;
    // Deletes the children and empties texts, sums and count; type, id and flags stay.
    void clear();

    qint32 id = -1;
    qint32 flags = 0;
    QString name;
    qint32 type = Checking;
    QString description;
    QString url;
    qint32 ownItemCount = 0;
    qint64 ownBalance = 0;
    qint64 ownClearedBalance = 0;
    AccountNode* parent = nullptr;
    AccountList* list = nullptr;
    QList<AccountNode*> children;

private:
    void notify(AccountChange change);
};

// The document's tree of accounts below the root group "Accounts": hands out ids that are
// never reused, keeps names unique, keeps each account's balance, cleared balance and count
// in step with the transactions and announces every change.
class AccountList : public QObject
{
    Q_OBJECT

public:
    AccountList();
    ~AccountList() override;

    AccountList(const AccountList&) = delete;
    AccountList& operator=(const AccountList&) = delete;

    void clear();

    AccountNode* accountById(qint32 id);
    const AccountNode* accountById(qint32 id) const;
    AccountNode* accountAt(int index);
    AccountNode* accountByName(const QString& name);
    AccountNode* childAccount(qint32 parentId, int row);
    int indexOf(qint32 id) const;
    QStringList names(bool sorted = false, bool includeGroups = false) const;
    int count(bool includeGroups = false) const;
    bool hasName(const QString& name) const;
    bool hasId(qint32 id) const;
    // Whether the id names a group (the root included): no transaction may be booked there.
    bool isGroup(qint32 id) const;

    qint32 insertAccount(qint32 parentId, qint32 type, int row);
    void moveAccount(qint32 id, qint32 parentId, int row);
    void deleteAccount(qint32 id);
    void sortChildren(qint32 id, int column, Qt::SortOrder order, bool recursive);
    void fillNameMap(QMap<qint32, QString>& map) const;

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
    void book(const XData& record, int sign);
};

// Section C of the data file: the account tree.
QDataStream& operator<<(QDataStream& stream, const AccountNode& node);
QDataStream& operator>>(QDataStream& stream, AccountNode& node);
QDataStream& operator<<(QDataStream& stream, const AccountList& list);
QDataStream& operator>>(QDataStream& stream, AccountList& list);

#endif // ACCOUNTLIST_H
