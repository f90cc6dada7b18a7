#ifndef ACCOUNTLISTMODEL_H
#define ACCOUNTLISTMODEL_H

#include <QAbstractItemModel>
#include <QIcon>

#include "model/accountlist.h"

class QTreeView;

// The item model over the document's account tree, with the root "Accounts" as its only
// top-level row. Each index carries its account's id as internal id; every answer is read from
// the tree at the moment it is asked.
class AccountListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit AccountListModel(QObject* parent = nullptr);
    ~AccountListModel() override;

    // The icon of the account's type, for its ledger tab and its row.
    const QIcon& accountIcon(qint32 accountId);
    // Expands and collapses the rows of a view as the tree's stored flags say.
    void restoreExpanded(QTreeView* view);
    QModelIndex indexOfId(qint32 id) const;
    static qint32 idOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // True while the model changes the tree itself; reloads are then not followed.
    bool updating = false;

public slots:
    void onReloaded();
    void onAccountChanged(int id, AccountChange change);
    void onAccountDeleted();

private:
    AccountNode* nodeOf(const QModelIndex& index) const;
    QIcon cashIcon;
    QIcon groupIcon;
    QIcon ecashIcon;
    QIcon checkIcon;
    QIcon investIcon;
    QIcon creditIcon;
    QIcon savingsIcon;
};

#endif // ACCOUNTLISTMODEL_H
