#ifndef XINDEX_H
#define XINDEX_H

#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include "model/xdatafield.h"

// Which running total the rows of a query carry.
enum class XTotalKind : qint32 {
    NoTotal = 0,
    Amount = 1,     // every amount
    ActCleared = 2, // amounts whose account side is not "not cleared"
    EnvCleared = 3  // amounts whose envelope side is not "not cleared"
};

// A sort request: key is a field number (None or Balance: no sorting), order a
// Qt::SortOrder (0 ascending, 1 descending).
struct XSortSpec
{
    XSortSpec(qint32 sortKey = 0, qint32 sortOrder = 0)
        : key(sortKey)
        , order(sortOrder)
    {}
    XSortSpec(XDataField sortKey, qint32 sortOrder)
        : XSortSpec(qint32(sortKey), sortOrder)
    {}
    qint32 key = 0;
    qint32 order = 0;
};

// Which ledger a view shows: an account's or an envelope's.
enum class LedgerSide { Account = 0, Envelope = 1 };

// Names for the orderings by name, prepared once by the caller. side is read by the details
// ordering only.
struct XNameMaps
{
    LedgerSide side = LedgerSide::Account;
    QMap<qint32, QString> accountNames;
    QMap<qint32, QString> envelopeNames;
};

// One row of a query result: the record's xid and the running total after it.
struct XIndexItem
{
    XIndexItem(qint32 rowXid = 0, qint64 rowTotal = 0)
        : xid(rowXid)
        , total(rowTotal)
    {}
    qint32 xid = 0;
    qint64 total = 0;

    bool operator==(const XIndexItem& other) const { return xid == other.xid && total == other.total; }
};

// The result of a query of the store: rows in order. It names records by xid, so after
// any change of the store its holder refreshes it.
class XIndex : public QList<XIndexItem>
{
public:
    // The row of an xid, searched from the last row backwards; false and row 0 when absent.
    bool find(qint32 xid, qint64& row) const;
};

#endif // XINDEX_H
