#ifndef XMODEL_H
#define XMODEL_H

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

#include "foundation/ovrefusal.h"
#include "model/accountlist.h"
#include "model/envelopelist.h"
#include "model/xdata.h"
#include "model/xindex.h"
#include "model/xitem.h"
#include "model/xtemplate.h"

class XViewConfig;

// The table behind every ledger: the transactions of one account or one envelope that the
// page's XViewConfig lets through, in its order, with a running balance. Thirteen columns
// show one transaction field each; a hundred blank rows follow the transactions so that
// the table always shows ruled lines below the last one. Cells are edited in place
// through the store, a header click re-sorts the rows without querying again, and the
// change signals of the document keep every open ledger current.
class XModel : public QAbstractTableModel, public OvRefusalKeeper
{
    Q_OBJECT

public:
    // The blank rows after the last transaction; whatever counts transactions through the
    // model subtracts them.
    static constexpr int blankRows = 100;

    XModel(XViewConfig* config, QObject* parent);
    ~XModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Whether a cell's typed text reads as the field's value one way; else the refusal says why.
    static bool cellTextReads(XDataField field, const QVariant& value, QString* refusal);
    // The id of the account or envelope a typed name names, as every place that takes such
    // a name reads it; none for a name of no account that can hold transactions, or of no
    // envelope, with the refusal saying so.
    static std::optional<qint32> accountIdOfName(const QString& name, QString* refusal = nullptr);
    static std::optional<qint32> envelopeIdOfName(const QString& name, QString* refusal = nullptr);
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // With reset the rows are queried again; without, every transaction row is repainted.
    void refresh(bool reset);
    // The balance shown in a transaction row, in hundredths.
    qint64 runningBalance(int row) const;
    // The other side of the row's transaction, or its kind.
    QString detailsText(int row) const;

    // The field a column shows (0 for a column outside the table), and the first column
    // showing a field (0, the code column, for a field no column shows). Column 13, the
    // amount, lies beyond columnCount for the export.
    static XDataField columnField(int column);
    static int fieldColumn(XDataField field);
    // The title of a field's column in this ledger, on screen (the header) or on printed
    // pages; empty for a field no column shows.
    QString fieldTitle(XDataField field, bool printed = false) const;

    // Where the ledger's new-transaction commands start; set once by the constructor.
    XTemplate newTemplate;
    // True while sort runs.
    bool sorting = false;
    // The page's filter and sort state; the page owns it and outlives the model.
    XViewConfig* config;
    // One row per transaction shown, in display order, with its running total.
    XIndex rows;

signals:
    void resort(int column, Qt::SortOrder order);
    void beforeSort();
    void afterSort();

public slots:
    void xItemChanged(XItem& item, XData before);
    void xItemDeleted(XItem& item);
    void xItemCreated(XItem& item);
    void accountChanged(int id, AccountChange change);
    void accountDeleted(int id);
    void envelopeChanged(int id, EnvelopeChange change);
    void envelopeDeleted(int id, int newId);
    void bulkChangeEnded();

private:
    // What the item signals of the running bulk change touched (XManager::inBulkChange):
    // shown rows only, whose totals follow at its end, or rows coming, going or changing
    // kind, which need a new query.
    bool bulkTotalsStale = false;
    bool bulkRowsStale = false;
    // The rows as the last sort left them, sharing their buffer, so that any write to the
    // rows since shows as another buffer; with the sort's key, order and kind. A sort that
    // asks for the same again over records and names unchanged since (every change slot
    // forgets it) would give the same rows, and the table asks twice for every sort it
    // is told to make.
    XIndex sortedRows;
    XSortSpec sortedBy;
    XTotalKind sortedKind = XTotalKind::NoTotal;
    void forgetSort();
    // The rows before the last query or sort, whose memory the next one fills, and which
    // slots a sort finds listed while it puts the rows in slot order: kept, so that
    // refreshing and sorting a large ledger do not take fresh memory each time.
    XIndex spareRows;
    std::vector<quint8> listedSlots;

    bool cellNameReads(XDataField field, const QVariant& value, QString* refusal) const;
    bool setAccountByName(XItem* item, const QString& name);
    bool setEnvelopeByName(XItem* item, const QString& name);
    bool setFieldFromCell(XItem* item, XDataField field, const QVariant& value);
    QVariant displayValue(int row, XDataField field, const XItem& item) const;
    QString transferText(qint64 ownAmount, const XData& linked) const;
    QString accountName(qint32 id) const;
    QString envelopeName(qint32 id) const;
    // The rows the config lets through now, sorted and totalled, into the given index.
    void queryRows(XIndex& into) const;
    // Replaces the rows with a fresh query result, announcing one inserted or removed row
    // where that is all that changed, and a reset otherwise.
    void applyRows(XIndex& fresh);
    void requery();
    // A record created or deleted: re-query when the ledger shows it, or note it during a
    // bulk change.
    void noteRowChange(XItem& item);
};

#endif // XMODEL_H
