/*
 * Maps a tree supplied by the derived model onto Qt's item model. Each index carries its node's id
 * as internal id, and rows, parents and children are looked up afresh through the pure virtual
 * operations. A drag writes the dragged ids into a QDataStream payload as a count followed by the
 * ids. A drop reads that payload, checks it whole and moves the nodes. Sorts and drops each
 * snapshot every node's row before the change, and finishLayoutChange carries the persistent
 * indexes from the old rows to the new ones. UpdateGuard and onReloaded keep a reload caused by
 * the model's own edit from resetting the views.
 */
#include "panes/treelistmodel.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <QSet>
#include <QTreeView>

TreeListModel::TreeListModel(const QString& mimeType, QObject* parent)
    : QAbstractItemModel(parent)
    , mime(mimeType)
{}

TreeListModel::~TreeListModel() = default;

TreeListModel::UpdateGuard::UpdateGuard(TreeListModel& m)
    : model(m)
    , before(m.updating)
{
    model.updating = true;
}

TreeListModel::UpdateGuard::~UpdateGuard()
{
    model.updating = before;
}

qint32 TreeListModel::idOf(const QModelIndex& index)
{
    // The id was stored as quintptr by createIndex and is narrowed back to qint32.
    return index.isValid() ? qint32(index.internalId()) : 0;
}

QModelIndex TreeListModel::indexOfId(qint32 id, int column) const
{
    if (!hasNode(id))
        return QModelIndex();
    return createIndex(rowOf(id), column, quintptr(id));
}

void TreeListModel::restoreExpanded(QTreeView* view)
{
    for (const TreeRow& node : treeRows()) {
        if (!node.expandable)
            continue;
        const QModelIndex at = createIndex(node.row, 0, quintptr(node.id));
        if (node.expanded)
            view->expand(at);
        else
            view->collapse(at);
    }
}

void TreeListModel::sortGroup(qint32 id, int column, Qt::SortOrder order, bool recursive)
{
    // The rows must be snapshotted before sortChildrenOf moves anything, or old and new rows would
    // be the same.
    emit layoutAboutToBeChanged();
    const QHash<qint32, int> oldRows = snapshotRows();
    try {
        sortChildrenOf(id, column, order, recursive);
    } catch (...) {
        // The views wait for the end of the change whatever the tree threw.
        finishLayoutChange(oldRows);
        throw;
    }
    finishLayoutChange(oldRows);
}

void TreeListModel::sort(int column, Qt::SortOrder order)
{
    sortGroup(0, column, order, true);
}

QModelIndex TreeListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    // rowCount of the invalid parent is 1, so hasIndex has already limited row to 0 here: the root
    // row, id 0.
    if (!parent.isValid())
        return createIndex(0, column, quintptr(0));
    return createIndex(row, column, quintptr(childIdOf(idOf(parent), row)));
}

QModelIndex TreeListModel::parent(const QModelIndex& index) const
{
    const qint32 id = idOf(index);
    // The root is the one top-level row, and a stale index of a vanished node has no parent
    // either.
    if (id == 0 || !hasNode(id))
        return QModelIndex();
    const qint32 up = parentIdOf(id);
    // A parent index is always in column 0, the only column with children.
    return createIndex(rowOf(up), 0, quintptr(up));
}

int TreeListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 1;
    // Only the first column has children: an index of another column would give children
    // whose parent() is not that index.
    if (parent.column() != 0)
        return 0;
    const qint32 id = idOf(parent);
    return hasNode(id) ? childCountOf(id) : 0;
}

bool TreeListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the name column is editable.
    if (role != Qt::EditRole || !index.isValid() || index.row() < 0 || index.column() != 0)
        return false;
    const qint32 id = idOf(index);
    const bool ok = renameNode(id, value);
    // A failure whose value equals the current name just returns false; any other failure is
    // handed to refuse with the tree's reason.
    if (!ok && value.toString() != nameOf(id))
        return refuse(renameRefusal());
    return ok;
}

QStringList TreeListModel::mimeTypes() const
{
    return QStringList{mime};
}

QMimeData* TreeListModel::mimeData(const QModelIndexList& indexes) const
{
    QList<qint32> ids;
    QSet<qint32> seen;
    // A view hands over one index for each column of a dragged row.
    for (const QModelIndex& index : indexes) {
        if (!index.isValid())
            continue;
        const qint32 id = idOf(index);
        if (!seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    // No valid index means no drag data at all.
    if (ids.isEmpty())
        return nullptr;

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Each qint32 is 4 bytes in the stream, so 3 ids give 4 + 12 = 16 bytes.
    out << qint32(ids.size());
    for (const qint32 id : ids)
        out << id;
    auto* data = new QMimeData;
    data->setData(mimeTypes().constFirst(), bytes);
    return data;
}

bool TreeListModel::readPayload(const QByteArray& bytes, QList<qint32>* ids)
{
    QDataStream in(bytes);
    qint32 count = 0;
    in >> count;
    // The count is checked against the bytes before anything is allocated for it.
    if (in.status() != QDataStream::Ok || count <= 0 || qint64(bytes.size()) != 4 + 4 * qint64(count))
        return false;
    QSet<qint32> seen;
    for (qint32 i = 0; i < count; ++i) {
        qint32 id = 0;
        in >> id;
        // One repeated id refuses the whole payload.
        if (seen.contains(id))
            return false;
        seen.insert(id);
        ids->append(id);
    }
    return in.status() == QDataStream::Ok;
}

bool TreeListModel::canDrop(const QList<qint32>& ids, qint32 target, int row) const
{
    // Row -1, a drop onto the node itself, passes the row check; a row past the last child does
    // not.
    if (!hasNode(target) || !takesChildren(target) || row > childCountOf(target))
        return false;
    for (const qint32 id : ids)
        if (id == 0 || !hasNode(id) || liesWithin(target, id))
            return false;
    return true;
}

bool TreeListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                 const QModelIndex& parent)
{
    // Only moves carrying this model's own format are taken.
    if (!data || action != Qt::MoveAction || !data->hasFormat(mime))
        return false;
    // The payload comes from outside the model: every id and the target are checked before
    // the views hear of a change, so a refused drop changes and emits nothing.
    QList<qint32> ids;
    if (!readPayload(data->data(mime), &ids))
        return false;
    const qint32 target = idOf(parent);
    if (!canDrop(ids, target, row))
        return false;

    emit layoutAboutToBeChanged();
    const QHash<qint32, int> oldRows = snapshotRows();
    try {
        // Each id goes to the same row, the last first, so that they end up together in
        // payload order; a node taken from above the drop row moves that row up by one.
        for (qsizetype i = ids.size() - 1; i >= 0; --i) {
            const qint32 id = ids.at(i);
            // Example: dropping at row 3 a node that sits at row 2 of the same parent lowers row
            // to 2 before that node moves.
            if (parentIdOf(id) == target && rowOf(id) < row)
                --row;
            // Row -1 becomes 0, so a drop onto a node puts the dragged nodes first among its
            // children.
            moveNode(id, target, row < 0 ? 0 : row);
        }
    } catch (...) {
        finishLayoutChange(oldRows);
        throw;
    }
    finishLayoutChange(oldRows);
    return true;
}

Qt::DropActions TreeListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions TreeListModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

void TreeListModel::onReloaded()
{
    if (updating)
        return;
    // Nothing is cached, so the reset only tells the views to read the tree again.
    beginResetModel();
    endResetModel();
}

QHash<qint32, int> TreeListModel::snapshotRows() const
{
    QHash<qint32, int> rows;
    for (const TreeRow& node : treeRows())
        rows.insert(node.id, node.row);
    return rows;
}

void TreeListModel::finishLayoutChange(const QHash<qint32, int>& oldRows)
{
    const int columns = columnCount();
    QModelIndexList from;
    QModelIndexList to;
    for (const TreeRow& node : treeRows()) {
        // A node absent from the snapshot is treated as having been at row 0.
        const int oldRow = oldRows.value(node.id, 0);
        for (int column = 0; column < columns; ++column) {
            // Every column is carried over, since a view may hold persistent indexes on any of
            // them.
            from.append(createIndex(oldRow, column, quintptr(node.id)));
            to.append(createIndex(node.row, column, quintptr(node.id)));
        }
    }
    changePersistentIndexList(from, to);
    emit layoutChanged();
}
