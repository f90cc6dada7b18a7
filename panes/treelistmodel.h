#ifndef TREELISTMODEL_H
#define TREELISTMODEL_H

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QString>

#include "foundation/ovrefusal.h"

class QTreeView;

// One node as the shared model code walks the tree: its id, its row among its parent's
// children, and whether a view may expand it and should.
struct TreeRow
{
    qint32 id = 0;
    int row = 0;
    bool expandable = false;
    bool expanded = false;
};

// Every node of a tree below and with the given one, in pre-order, with the row each has
// under its parent. Walks the children lists once; asking the tree for each position or
// id in turn would cost a search per node.
template <typename Node, typename Expandable>
void appendTreeRows(const Node* node, int row, QList<TreeRow>& rows, Expandable expandable)
{
    rows.append(TreeRow{node->id, row, bool(expandable(node)), node->isExpanded()});
    for (int i = 0; i < node->childCount(); ++i)
        appendTreeRows(node->children.at(i), i, rows, expandable);
}

// What the account and envelope tree models do alike. The root node (id 0) is the one
// top-level row; every index carries its node's id as internal id, and the invalid index
// stands for the root. Nothing of the tree is cached: each answer is read from the tree
// when it is asked, through the few operations each model supplies. Drops and sorts go
// through one layout change that keeps persistent indexes on their nodes; a model that
// inserts or deletes nodes itself sets `updating` so that the tree's reload signal does
// not reset it in the middle.
class TreeListModel : public QAbstractItemModel, public OvRefusalKeeper
{
    Q_OBJECT

public:
    ~TreeListModel() override;

    // The id an index carries; the invalid index stands for the root, id 0.
    static qint32 idOf(const QModelIndex& index);
    // The index of a node in a column; the invalid index when the tree has no such node.
    QModelIndex indexOfId(qint32 id, int column = 0) const;

    // Expands and collapses the rows of a view on this model as the tree's stored flags say.
    void restoreExpanded(QTreeView* view);

    // Sorts the children of a node (and below it, when recursive) by the view column's
    // value, inside one layout change; a column the model does not sort by still emits it.
    void sortGroup(qint32 id, int column, Qt::SortOrder order, bool recursive);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    // The whole tree.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // True while the model changes the tree itself; reloads are then not followed.
    bool updating = false;

public slots:
    // A model reset, unless the model is updating the tree itself.
    void onReloaded();

protected:
    TreeListModel(const QString& mimeType, QObject* parent);

    // Sets `updating` for its lifetime and puts the old value back, also when the tree
    // throws.
    class UpdateGuard
    {
    public:
        explicit UpdateGuard(TreeListModel& model);
        ~UpdateGuard();
        UpdateGuard(const UpdateGuard&) = delete;
        UpdateGuard& operator=(const UpdateGuard&) = delete;

    private:
        TreeListModel& model;
        bool before;
    };

    // The row of every node, by id, before a layout change.
    QHash<qint32, int> snapshotRows() const;
    // Moves the persistent indexes of every node and column from the old rows to the
    // current ones and emits layoutChanged.
    void finishLayoutChange(const QHash<qint32, int>& oldRows);

    // What each tree supplies. Ids passed in name existing nodes unless said otherwise.
    // Every node in pre-order, the root first.
    virtual QList<TreeRow> treeRows() const = 0;
    // Whether any node has the id; any id may be asked.
    virtual bool hasNode(qint32 id) const = 0;
    virtual int childCountOf(qint32 id) const = 0;
    virtual qint32 childIdOf(qint32 parentId, int row) const = 0;
    virtual qint32 parentIdOf(qint32 id) const = 0;
    virtual int rowOf(qint32 id) const = 0;
    // Whether nodes may be moved under the node.
    virtual bool takesChildren(qint32 id) const = 0;
    // Whether id is ancestorId itself or lies below it.
    virtual bool liesWithin(qint32 id, qint32 ancestorId) const = 0;
    virtual void moveNode(qint32 id, qint32 parentId, int row) = 0;
    // Orders the children as sortGroup asks, without any model signal.
    virtual void sortChildrenOf(qint32 id, int column, Qt::SortOrder order, bool recursive) = 0;
    // The tree's own rename: the text trimmed, refused when empty or taken.
    virtual bool renameNode(qint32 id, const QVariant& value) = 0;
    virtual QString nameOf(qint32 id) const = 0;
    // Why a rename was refused, for the view that asked to show.
    virtual OvRefusal renameRefusal() const = 0;

private:
    // The ids of a payload, each once, in order; false when the bytes are no payload.
    static bool readPayload(const QByteArray& bytes, QList<qint32>* ids);
    // Whether moving the ids under the target at the row can be done as a whole.
    bool canDrop(const QList<qint32>& ids, qint32 target, int row) const;

    QString mime;
};

#endif // TREELISTMODEL_H
