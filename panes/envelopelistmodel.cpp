#include "panes/envelopelistmodel.h"

#include "shell/mainwindowface.h"

#include <QTreeView>

#include <functional>

namespace {
EnvelopeList& tree()
{
    return gMainWindow->document.envelopes;
}
} // namespace

EnvelopeListModel::EnvelopeListModel(QObject* parent)
    : QAbstractItemModel(parent)
{
    connect(&tree(), &EnvelopeList::reloaded, this, &EnvelopeListModel::onReloaded);
    connect(&tree(), &EnvelopeList::envelopeChanged, this, &EnvelopeListModel::onEnvelopeChanged);
    connect(&tree(), &EnvelopeList::envelopeDeleted, this, &EnvelopeListModel::onEnvelopeDeleted);
}

EnvelopeListModel::~EnvelopeListModel() = default;

qint32 EnvelopeListModel::idOf(const QModelIndex& index)
{
    return index.isValid() ? qint32(index.internalId()) : -1;
}

EnvelopeNode* EnvelopeListModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? tree().root.find(qint32(index.internalId())) : nullptr;
}

QModelIndex EnvelopeListModel::indexOfId(qint32 id) const
{
    const EnvelopeNode* node = tree().root.find(id);
    if (!node)
        return QModelIndex();
    return createIndex(node->parent ? node->row() : 0, 0, quintptr(node->id));
}

QModelIndex EnvelopeListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount(parent))
        return QModelIndex();
    if (!parent.isValid())
        return row == 0 ? createIndex(0, column, quintptr(tree().root.id)) : QModelIndex();
    const EnvelopeNode* node = nodeOf(parent);
    if (!node || row >= node->childCount())
        return QModelIndex();
    return createIndex(row, column, quintptr(node->children.at(row)->id));
}

QModelIndex EnvelopeListModel::parent(const QModelIndex& index) const
{
    const EnvelopeNode* node = nodeOf(index);
    if (!node || !node->parent)
        return QModelIndex();
    const EnvelopeNode* up = node->parent;
    return createIndex(up->parent ? up->row() : 0, 0, quintptr(up->id));
}

int EnvelopeListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 1;
    if (parent.column() != 0)
        return 0;
    const EnvelopeNode* node = nodeOf(parent);
    return node ? node->childCount() : 0;
}

int EnvelopeListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant EnvelopeListModel::data(const QModelIndex& index, int role) const
{
    const EnvelopeNode* node = nodeOf(index);
    if (!node)
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return node->name;
    return QVariant();
}

QVariant EnvelopeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
        return tr("Envelope");
    return QVariant();
}

void EnvelopeListModel::restoreExpanded(QTreeView* view)
{
    std::function<void(const QModelIndex&)> apply = [&](const QModelIndex& at) {
        const EnvelopeNode* node = nodeOf(at);
        if (!node)
            return;
        if (node->childCount() > 0)
            view->setExpanded(at, node->isExpanded());
        for (int row = 0; row < node->childCount(); ++row)
            apply(index(row, 0, at));
    };
    apply(index(0, 0));
}

void EnvelopeListModel::onReloaded()
{
    if (updating)
        return;
    beginResetModel();
    endResetModel();
}

void EnvelopeListModel::onEnvelopeChanged(int id, EnvelopeChange change)
{
    if (updating)
        return;
    if (change == EnvelopeChildrenChanged || change == EnvelopeChildrenSorted) {
        beginResetModel();
        endResetModel();
        return;
    }
    const QModelIndex at = indexOfId(id);
    if (at.isValid())
        emit dataChanged(at, at);
}

void EnvelopeListModel::onEnvelopeDeleted()
{
    if (updating)
        return;
    beginResetModel();
    endResetModel();
}
