#include "panes/accountlistmodel.h"

#include "shell/mainwindowface.h"

#include <QTreeView>

#include <functional>

namespace {
AccountList& tree()
{
    return gMainWindow->document.accounts;
}
} // namespace

AccountListModel::AccountListModel(QObject* parent)
    : QAbstractItemModel(parent)
    , cashIcon(QStringLiteral(":/Images/cash.png"))
    , groupIcon(QStringLiteral(":/Images/actgrp.png"))
    , ecashIcon(QStringLiteral(":/Images/ecash.png"))
    , checkIcon(QStringLiteral(":/Images/check.png"))
    , investIcon(QStringLiteral(":/Images/invest.png"))
    , creditIcon(QStringLiteral(":/Images/credit.png"))
    , savingsIcon(QStringLiteral(":/Images/savings.png"))
{
    connect(&tree(), &AccountList::reloaded, this, &AccountListModel::onReloaded);
    connect(&tree(), &AccountList::accountChanged, this, &AccountListModel::onAccountChanged);
    connect(&tree(), &AccountList::accountDeleted, this, &AccountListModel::onAccountDeleted);
}

AccountListModel::~AccountListModel() = default;

const QIcon& AccountListModel::accountIcon(qint32 accountId)
{
    switch (gMainWindow->document.accounts.accountById(accountId)->type) {
    case Savings:
        return savingsIcon;
    case CreditCard:
        return creditIcon;
    case Cash:
        return cashIcon;
    case ECash:
        return ecashIcon;
    case Investment:
        return investIcon;
    case Group:
        return groupIcon;
    default:
        return checkIcon;
    }
}

qint32 AccountListModel::idOf(const QModelIndex& index)
{
    return index.isValid() ? qint32(index.internalId()) : -1;
}

AccountNode* AccountListModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? tree().root.find(qint32(index.internalId())) : nullptr;
}

QModelIndex AccountListModel::indexOfId(qint32 id) const
{
    const AccountNode* node = tree().root.find(id);
    if (!node)
        return QModelIndex();
    return createIndex(node->parent ? node->row() : 0, 0, quintptr(node->id));
}

QModelIndex AccountListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount(parent))
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 ? createIndex(0, column, quintptr(tree().root.id)) : QModelIndex();
    const AccountNode* node = nodeOf(parent);
    if (!node || row >= node->childCount())
        return QModelIndex();
    return createIndex(row, column, quintptr(node->children.at(row)->id));
}

QModelIndex AccountListModel::parent(const QModelIndex& index) const
{
    const AccountNode* node = nodeOf(index);
    if (!node || !node->parent)
        return QModelIndex();
    const AccountNode* up = node->parent;
    return createIndex(up->parent ? up->row() : 0, 0, quintptr(up->id));
}

int AccountListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    const AccountNode* node = nodeOf(parent);
    return node ? node->childCount() : 0;
}

int AccountListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant AccountListModel::data(const QModelIndex& index, int role) const
{
    const AccountNode* node = nodeOf(index);
    if (!node)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return node->name;
    if (role == Qt::DecorationRole)
        return const_cast<AccountListModel*>(this)->accountIcon(node->id);
    return QVariant();
}

QVariant AccountListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return tr("Account");
    return QVariant();
}

void AccountListModel::restoreExpanded(QTreeView* view)
{
    std::function<void(const QModelIndex&)> apply = [&](const QModelIndex& at) {
        const AccountNode* node = nodeOf(at);
        if (!node)
            return;
        if (node->isGroup())
            view->setExpanded(at, node->isExpanded());
        for (int row = 0; row < node->childCount(); ++row)
            apply(index(row, 0, at));
    };
    apply(index(0, 0));
}

void AccountListModel::onReloaded()
{
    if (updating)
        return;
    beginResetModel();
    endResetModel();
}

void AccountListModel::onAccountChanged(int id, AccountChange change)
{
    if (updating)
        return;
    if (change == AccountChildrenChanged || change == AccountChildrenSorted) {
        beginResetModel();
        endResetModel();
        return;
    }
    const QModelIndex at = indexOfId(id);
    if (at.isValid())
        emit dataChanged(at, at);
}

void AccountListModel::onAccountDeleted()
{
    if (updating)
        return;
    beginResetModel();
    endResetModel();
}
