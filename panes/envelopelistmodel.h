#ifndef ENVELOPELISTMODEL_H
#define ENVELOPELISTMODEL_H

#include <QIcon>
#include <QList>

#include "model/envelopelist.h"
#include "panes/treelistmodel.h"

// The item model over the document's envelope tree, with the root envelope "Envelopes" as
// its only top-level row and four columns: the name with the envelope or bundle icon, the
// watchdog icon, the balance and the cleared balance, each balance with the envelope's
// descendants and shown only when the envelope's display flags say so. It renames, moves by
// drag and drop, sorts, inserts and deletes envelopes for the pane and keeps the expanded
// flags in the document. The program has one, made by the envelope pane and handed to the
// select and delete dialogs and the reports.
class EnvelopeListModel : public TreeListModel
{
    Q_OBJECT

public:
    explicit EnvelopeListModel(QObject* parent = nullptr);
    ~EnvelopeListModel() override;

    // Runs the properties dialog for a new envelope under parentId and inserts it as the
    // parent's first child when the dialog is accepted; false when it was cancelled or
    // parentId names no envelope.
    bool newEnvelope(qint32 parentId);
    // Deletes the envelopes, in list order, after asking: envelopes that hold records or
    // other envelopes hand them to the envelope chosen in the delete dialog, empty ones go
    // after a question, into the root. One model reset brackets the whole deletion.
    void deleteEnvelopes(const QList<qint32>& ids);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    // Any change of any envelope repaints every view of the model.
    void envelopeChanged(int id, EnvelopeChange change);
    // The pane's view stores its envelopes' open state in the document through these.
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
    // The envelope of an id, null when the tree has none.
    EnvelopeNode* find(qint32 id) const;

    QIcon bundleIcon;
    QIcon bundleWarnIcon;
    QIcon envelopeIcon;
    QIcon watchIcon;
    QIcon woofIcon;
};

#endif // ENVELOPELISTMODEL_H
