#ifndef XTEMPLATELISTMODEL_H
#define XTEMPLATELISTMODEL_H

#include <QList>
#include <QString>

#include "foundation/ovtableviewmodel.h"

// The rows of the template pane: every template of the document with its in-plan flag,
// rebuilt whenever the template store changes. A row's key is the template's name; the
// cells are read from the store itself, the flag kept in a row only sorts.
class XTemplateListModel : public OvTableViewModel
{
    Q_OBJECT

public:
    explicit XTemplateListModel(QObject* parent = nullptr);
    ~XTemplateListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant rowKey(int row) const override;
    int rowOfKey(const QVariant& key) const override;
    void doSort(int id, Qt::SortOrder order) override;

    // The stored sort, which the view opens with.
    int sortId() const { return m_sortId; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

public slots:
    void onUpdate();

private:
    struct Row
    {
        QString name;
        bool inPlan = false;
    };
    QList<Row> rows;
};

#endif // XTEMPLATELISTMODEL_H
