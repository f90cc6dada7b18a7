#ifndef ACCOUNTLISTMODEL_H
#define ACCOUNTLISTMODEL_H

#include <QIcon>

#include "model/accountlist.h"
#include "panes/treelistmodel.h"

// The item model over the document's account tree, with the root group "Accounts" as its
// only top-level row and three columns: the name with the type icon, the balance and the
// cleared balance, each with the node's descendants and red below zero. It renames, moves
// by drag and drop, sorts, inserts new accounts after the properties dialog and keeps the
// groups' expanded flags in the document. The program has one, made by the account pane.
class AccountListModel : public TreeListModel
{
    Q_OBJECT

public:
    explicit AccountListModel(QObject* parent = nullptr);
    ~AccountListModel() override;

    // The icon of the account's type, for its row and its ledger tab; throws
    // "Bad Account id" for an id that names no account.
    const QIcon& accountIcon(qint32 accountId) const;

    // Runs the properties dialog for a new account of the type (a group for Group) under
    // the group parentId and inserts it as the group's first child when the dialog is
    // accepted; a starting balance becomes the account's first transaction. False when
    // the dialog was cancelled or parentId names no group. An opening transaction the
    // budget cannot hold is left out, the account kept, and the refusal kept for the view.
    bool newAccount(qint32 parentId, qint32 type);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    // Any change of any node repaints every view of the model.
    void accountChanged(int id, AccountChange change);
    // The pane's view stores its groups' open state in the document through these.
    void expanded(QModelIndex index);
    void collapsed(QModelIndex index);

protected:
    QList<TreeRow> treeRows() const override;
    bool hasNode(qint32 id) const override;
    int childCountOf(qint32 id) const override;
    qint32 childIdOf(qint32 parentId, int row) const override;
    qint32 parentIdOf(qint32 id) const override;
    int rowOf(qint32 id) const override;
    bool takesChildren(qint32 id) const override;
    bool liesWithin(qint32 id, qint32 ancestorId) const override;
    void moveNode(qint32 id, qint32 parentId, int row) override;
    void sortChildrenOf(qint32 id, int column, Qt::SortOrder order, bool recursive) override;
    bool renameNode(qint32 id, const QVariant& value) override;
    QString nameOf(qint32 id) const override;
    OvRefusal renameRefusal() const override;

private:
    const QIcon& typeIcon(int type) const;
    // The node of an id, null when the tree has none.
    AccountNode* find(qint32 id) const;

    QIcon cashIcon;
    QIcon groupIcon;
    QIcon ecashIcon;
    QIcon checkIcon;
    QIcon investIcon;
    QIcon creditIcon;
    QIcon savingsIcon;
};

#endif // ACCOUNTLISTMODEL_H
