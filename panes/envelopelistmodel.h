#ifndef ENVELOPELISTMODEL_H
#define ENVELOPELISTMODEL_H

#include <QAbstractItemModel>
#include <QIcon>

#include "model/envelopelist.h"

class QTreeView;

// The item model over the document's envelope tree, with the root "Envelopes" as its only
// top-level row. Each index carries its envelope's id as internal id; every answer is read from
// the tree at the moment it is asked.
class EnvelopeListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit EnvelopeListModel(QObject* parent = nullptr);
    ~EnvelopeListModel() override;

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
    void onEnvelopeChanged(int id, EnvelopeChange change);
    void onEnvelopeDeleted();

private:
    EnvelopeNode* nodeOf(const QModelIndex& index) const;
};

#endif // ENVELOPELISTMODEL_H
