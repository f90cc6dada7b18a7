#ifndef XIMPORTFILTER_H
#define XIMPORTFILTER_H

#include <QDate>

#include "model/xfilter.h"
#include "model/xmanager.h"

#include <vector>

// The records an import can pair with: those that name the account (simple transactions,
// either side of a transfer, an account multiple and its transfer lines), dated on or after
// the first date.
class XImportFilter : public XFilter
{
public:
    XImportFilter(qint32 accountId, const QDate& firstDate)
        : account(accountId)
        , first(firstDate)
    {}
    bool test(const XData& data) override
    {
        return !data.isFree() && data.account == account && data.date >= first;
    }

private:
    qint32 account;
    QDate first;
};

// The records XImportFilter passes, in xid order, found through the store's index by
// account and date, so that an import reads the account's records of its days alone.
inline XIndex importableRecords(const XManager& manager, qint32 accountId, const QDate& firstDate)
{
    std::vector<qint32> xids;
    manager.accountRecordsFromInto(xids, accountId, firstDate);
    XImportFilter filter(accountId, firstDate);
    XIndex rows;
    rows.reserve(qsizetype(xids.size()));
    for (const qint32 xid : xids) {
        if (filter.test(manager.data(xid)))
            rows.append(XIndexItem(xid, 0));
    }
    return rows;
}

#endif // XIMPORTFILTER_H
