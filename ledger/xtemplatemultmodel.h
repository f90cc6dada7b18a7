#ifndef XTEMPLATEMULTMODEL_H
#define XTEMPLATEMULTMODEL_H

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>

#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "model/xdata.h"
#include "model/xtemplate.h"

// The lines of one multiple transaction or template as a table: type, description,
// envelope or account, and the amount split into a money-out and a money-in column. View
// type 3 holds an account multiple's envelope and account-transfer lines, view type 4 an
// envelope multiple's transfer lines. The model edits its owner's list in place and
// announces the lines' total after every change; 25 blank rows follow the lines.
class XTemplateMultModel : public QAbstractTableModel, public OvRefusalKeeper
{
    Q_OBJECT

public:
    // The list belongs to the caller and must outlive the model.
    XTemplateMultModel(int viewType, QList<XTemplate>* lines, QObject* parent = nullptr);
    ~XTemplateMultModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // After the owner replaced or changed the list: with reset the model is reset (and the
    // lines sorted by the stored order first when resort is set), without it every line is
    // reported changed. The total is announced in every case.
    void refresh(bool reset, bool resort);

    // The plain sum of the lines' amounts, each with its own sign.
    OvMoney total() const;

    // The XTemplateField ordering that a column shows and sorts by.
    static int columnKey(int column);
    // The column that shows an ordering, -1 for none.
    static int keyColumn(int key);

    // The settings prefix of the view type: "XTemplateMultModelAct." or "...Env.".
    QString settingsPrefix() const;

    bool inSort = false;
    int sortField = TemplateDeposit;
    int sortOrder = Qt::DescendingOrder;
    int viewType;
    QList<XTemplate>* lines;

signals:
    void resort(int column, Qt::SortOrder order);
    void aboutToSort();
    void updateMultTotal(XTemplateType viewType, OvMoney amount);

private:
    void sortLines(int key, Qt::SortOrder order);
    QString nameOf(const XTemplate& line) const;
    bool setName(XTemplate& line, const QString& text);
};

#endif // XTEMPLATEMULTMODEL_H
