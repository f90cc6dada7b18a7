#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Base of the flat tables whose columns can be hidden and whose rows are rebuilt as a
// whole: columns are addressed by a stable id apart from their on-screen section, every
// rebuild is one model reset, and each row has a key that survives the rebuild.
class OvTableViewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct ColumnInfo
    {
        int id = -1;
        QString title;
        int widthKey = 0;
        bool visible = false;
    };

    explicit OvTableViewModel(QObject* parent = nullptr);
    ~OvTableViewModel() override;

    virtual void beginUpdate();
    virtual void endUpdate();
    // { section of the sort column, sort order }; the section is -1 before any sort.
    virtual QPair<int, Qt::SortOrder> sortIndicator() const;
    virtual QVariant rowKey(int row) const = 0;
    virtual int rowOfKey(const QVariant& key) const = 0;
    virtual QList<ColumnInfo>& columns();
    virtual int visibleSectionToId(int section) const;
    virtual int idToSection(int id) const;
    virtual ColumnInfo column(int id) const;
    virtual void doSort(int id, Qt::SortOrder order);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int section, Qt::SortOrder order = Qt::AscendingOrder) override;

    // As sort, by column id; -1 sorts again by the stored column and order.
    void sortById(int id, Qt::SortOrder order);

protected:
    QList<ColumnInfo> m_columns;
    int m_sortId = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_inSort = false;
    bool m_updating = false;
};
