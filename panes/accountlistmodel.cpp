/*
 * Adapts the document's account tree to TreeListModel. The protected hooks translate the base
 * class's id-based questions and moves into AccountList calls, and data supplies the three columns
 * from each AccountNode. The model keeps no copy of the tree: every call reaches
 * document().accounts, and AccountList's signals drive reloads and repaints. Its own state is
 * limited to the seven type icons loaded at construction. newAccount joins the properties dialog,
 * the row insertion and an optional opening transaction, in that order.
 */
#include "panes/accountlistmodel.h"

#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "model/xtemplate.h"
#include "panes/accountpropertiesdialog.h"
#include "shell/mainwindowface.h"

#include <QColor>

#include <algorithm>

namespace {

AccountList& accounts()
{
    return document().accounts;
}

// The tree's own sort compares names as the locale does; the account list orders them by
// UTF-16 code units, capitals before small letters. Puts each sorted group's children in
// that order, moving only those out of place.
void orderByCodeUnits(AccountNode* group, Qt::SortOrder order, bool recursive)
{
    // For example, with "apple" and "Banana" the locale puts "apple" first, while code units put
    // "Banana" first, because 'B' is 0x42 and 'a' is 0x61.
    QList<AccountNode*> wanted = group->children;
    std::sort(wanted.begin(), wanted.end(), [order](const AccountNode* a, const AccountNode* b) {
        return order == Qt::AscendingOrder ? a->name < b->name : b->name < a->name;
    });
    // Rows are handled in order, and each mismatch moves the wanted node into its row, so the
    // children already in place are never moved.
    for (int row = 0; row < int(wanted.size()); ++row)
        if (group->children.at(row) != wanted.at(row))
            accounts().moveAccount(wanted.at(row)->id, group->id, row);
    if (recursive)
        for (AccountNode* child : wanted)
            orderByCodeUnits(child, order, true);
}

} // namespace

AccountListModel::AccountListModel(QObject* parent)
    : TreeListModel(QStringLiteral("velmora_mime_accounts"), parent)
    , cashIcon(QStringLiteral(":/Images/cash.png"))
    , groupIcon(QStringLiteral(":/Images/actgrp.png"))
    , ecashIcon(QStringLiteral(":/Images/ecash.png"))
    , checkIcon(QStringLiteral(":/Images/check.png"))
    , investIcon(QStringLiteral(":/Images/invest.png"))
    , creditIcon(QStringLiteral(":/Images/credit.png"))
    , savingsIcon(QStringLiteral(":/Images/savings.png"))
{
    // Both come from the document's account list: a reload resets the model, and any single change
    // repaints.
    connect(&accounts(), &AccountList::reloaded, this, &AccountListModel::onReloaded);
    connect(&accounts(), &AccountList::accountChanged, this, &AccountListModel::accountChanged);
}

AccountListModel::~AccountListModel() = default;

// Turns accountById's OvRefusal into null, for ids that may no longer name a node.
AccountNode* AccountListModel::find(qint32 id) const
{
    try {
        return accounts().accountById(id);
    } catch (const OvRefusal&) {
        return nullptr;
    }
}

const QIcon& AccountListModel::typeIcon(int type) const
{
    switch (type) {
    case Checking:
        return checkIcon;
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
    // Group and any type not listed get the group icon.
    default:
        return groupIcon;
    }
}

const QIcon& AccountListModel::accountIcon(qint32 accountId) const
{
    // Goes through accountById rather than find, so an unknown id throws instead of yielding a
    // null node.
    return typeIcon(accounts().accountById(accountId)->data(1).toInt());
}

bool AccountListModel::newAccount(qint32 parentId, qint32 type)
{
    // The tree refuses a parent that is no group only after the rows are announced; ask
    // before anything opens.
    const AccountNode* parentNode = find(parentId);
    if (!parentNode || !parentNode->isGroup())
        return false;

    AccountProperties properties;
    // The default name follows the requested type, though the dialog may change the type before
    // insertion.
    properties.name = type == Group ? tr("New Account Group") : tr("New Account");
    properties.type = type;
    AccountPropertiesDialog dialog(&properties, true, gMainWindow);
    if (dialog.exec() != QDialog::Accepted)
        return false;

    qint32 id = -1;
    {
        UpdateGuard guard(*this);
        // Row 0 of the parent matches the position 0 passed to insertAccount. The properties are
        // set before endInsertRows, so views first see the final name and type.
        beginInsertRows(indexOfId(parentId), 0, 0);
        id = accounts().insertAccount(parentId, properties.type, 0);
        accounts().accountById(id)->setProperties(properties);
        endInsertRows();
    }

    const StartBalance& start = dialog.startBalance;
    // A zero starting balance creates no transaction.
    if (start.amount.raw() != 0) {
        // A Simple transaction into the new account and envelope id 0, coded "start" and dated
        // from the dialog.
        XTemplate opening;
        opening.type = Simple;
        opening.account = id;
        opening.envelope = 0;
        opening.code = tr("start");
        opening.pyto = start.note;
        opening.date = start.date;
        opening.amount = start.amount.raw();
        try {
            document().manager.createItem(opening);
        } catch (const OvRefusal& refusal) {
            // The account stays; its opening transaction would take a balance past what the
            // budget may hold.
            refuse({tr("Starting Balance"), refusal.text});
        }
    }
    // True once the account exists, even when the opening transaction was refused.
    return true;
}

int AccountListModel::columnCount(const QModelIndex&) const
{
    return 3;
}

QVariant AccountListModel::data(const QModelIndex& index, int role) const
{
    const int column = index.column();
    const AccountNode* node = index.isValid() ? find(idOf(index)) : nullptr;
    // An invalid index, a vanished id or a column outside 0 to 2 gives an empty value for every
    // role.
    if (!node || column < 0 || column > 2)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == 0)
            return node->data(0);
        // Columns 1 and 2 show the balance and the cleared balance, both with separators.
        return OvMoney(column == 1 ? node->balance() : node->clearedBalance()).formatMoney(Separators);
    case Qt::DecorationRole:
        if (column == 0)
            return typeIcon(node->data(1).toInt());
        return QVariant();
    case Qt::TextAlignmentRole:
        return int(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Only the money columns turn red, and only below zero.
        if (column != 0 && (column == 1 ? node->balance() : node->clearedBalance()) < 0)
            return QColor(Qt::red);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant AccountListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    // Centred alignment is given for every section, including sections beyond 2.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Account");
    case 1:
        return tr("Balance");
    case 2:
        return tr("Cleared");
    default:
        return QVariant();
    }
}

Qt::ItemFlags AccountListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the root group: drops on a view's empty part go there.
    // Qt's item models give it nothing beyond that.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    const qint32 id = idOf(index);
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Node 0, which treeRows starts from as the root, cannot be dragged.
    if (id != 0)
        result |= Qt::ItemIsDragEnabled;
    // Only the name column can be edited.
    if (index.column() == 0)
        result |= Qt::ItemIsEditable;
    const AccountNode* node = find(id);
    if (node && node->isGroup())
        result |= Qt::ItemIsDropEnabled;
    return result;
}

void AccountListModel::accountChanged(int, AccountChange)
{
    // Invalid indices cover no particular range, so every view repaints whatever it shows.
    emit dataChanged(QModelIndex(), QModelIndex());
}

void AccountListModel::expanded(QModelIndex index)
{
    // Restoring a view's rows expands what is already open; that changes nothing and must
    // not mark the document modified.
    AccountNode* node = find(idOf(index));
    if (node && node->isGroup() && !node->isExpanded())
        node->expand();
}

void AccountListModel::collapsed(QModelIndex index)
{
    AccountNode* node = find(idOf(index));
    // Like expanded, this acts only on a real change of state.
    if (node && node->isGroup() && node->isExpanded())
        node->collapse();
}

QList<TreeRow> AccountListModel::treeRows() const
{
    QList<TreeRow> rows;
    rows.reserve(accounts().count(true));
    // Flattens the tree from node 0 at depth 0; the predicate picks out the groups.
    appendTreeRows(accounts().accountById(0), 0, rows,
                   [](const AccountNode* node) { return node->isGroup(); });
    return rows;
}

bool AccountListModel::hasNode(qint32 id) const
{
    return find(id) != nullptr;
}

int AccountListModel::childCountOf(qint32 id) const
{
    return accounts().accountById(id)->childCount();
}

qint32 AccountListModel::childIdOf(qint32 parentId, int row) const
{
    return accounts().childAccount(parentId, row)->id;
}

qint32 AccountListModel::parentIdOf(qint32 id) const
{
    return accounts().accountById(id)->parentId();
}

int AccountListModel::rowOf(qint32 id) const
{
    return accounts().accountById(id)->row();
}

bool AccountListModel::takesChildren(qint32 id) const
{
    return accounts().accountById(id)->isGroup();
}

bool AccountListModel::liesWithin(qint32 id, qint32 ancestorId) const
{
    return accounts().accountById(ancestorId)->contains(id);
}

void AccountListModel::moveNode(qint32 id, qint32 parentId, int row)
{
    accounts().moveAccount(id, parentId, row);
}

void AccountListModel::sortChildrenOf(qint32 id, int column, Qt::SortOrder order, bool recursive)
{
    // View columns 0, 1, 2 are the node's name, balance and cleared balance.
    static const int nodeColumns[] = {0, 3, 4};
    // Columns outside 0 to 2 leave the order unchanged.
    if (column < 0 || column > 2)
        return;
    accounts().sortChildren(id, nodeColumns[column], order, recursive);
    // Only the name column gets the second, code-unit pass; balance sorts keep the tree's own
    // order.
    if (column == 0)
        orderByCodeUnits(accounts().accountById(id), order, recursive);
}

bool AccountListModel::renameNode(qint32 id, const QVariant& value)
{
    return accounts().accountById(id)->setData(0, value);
}

QString AccountListModel::nameOf(qint32 id) const
{
    return accounts().accountById(id)->data(0).toString();
}

OvRefusal AccountListModel::renameRefusal() const
{
    return {tr("Unable to Change Account Name"), tr("You must enter a unique, non-blank Account name.")};
}
