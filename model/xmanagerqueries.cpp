// The sums and selections of the store: what passes a filter, with its running totals. A
// selection that is to be ordered is taken in xmanagerorderings.cpp.

#include "model/xmanager.h"

#include <algorithm>
#include <typeinfo>

#include "foundation/ovstepwatch.h"
#include "model/wrappingsum.h"
#include "model/xfilter.h"

// Adds the amount of each record that is not being deleted and passes the filter, through
// WrappingSum::plus; with no match the result is 0.
qint64 XManager::sum(XFilter& filter) const
{
    qint64 total = 0;
    const size_t count = records.size();
    for (size_t xid = 0; xid < count; ++xid) {
        const XData& record = records[xid];
        if (record.deleting)
            continue;
        if (filter.test(record))
            total = WrappingSum::plus(total, record.amount);
    }
    return total;
}

XIndex XManager::query(XTotalKind kind, XFilter& filter, const XSortSpec& spec, const XNameMaps& names) const
{
    XIndex index;
    queryInto(index, kind, filter, spec, names);
    return index;
}

// Always starts from an empty index. A filter whose dynamic type is exactly XFilterMultKids, not a
// subclass of it, lists its parent's kids and sorts them; a sort key hands selection and totals to
// selectSorted; otherwise rows come in ascending xid order.
void XManager::queryInto(XIndex& index, XTotalKind kind, XFilter& filter, const XSortSpec& spec,
                         const XNameMaps& names) const
{
    ovNoteStep(OvStep::StoreQuery);
    index.clear();
    if (typeid(filter) == typeid(XFilterMultKids)) {
        kidsInto(index, static_cast<const XFilterMultKids&>(filter).parentXid());
        sortIndex(index, kind, spec, names);
        return;
    }
    if (isSortKey(spec.key)) {
        selectSorted(index, kind, filter, spec, names);
        return;
    }
    const size_t count = records.size();
    for (size_t xid = 0; xid < count; ++xid) {
        const XData& record = records[xid];
        // Deleted records are dropped before the filter sees them; each row starts with a total of
        // 0, which runningTotals may overwrite.
        if (!record.deleting && filter.test(record))
            index.append(XIndexItem(qint32(xid), 0));
    }
    runningTotals(index, kind, spec);
}

// Each row gets its own counted amount plus those of the rows before it, walking from the first
// row when ascending and from the last when descending: amounts 5, 3, 2 give 5, 8, 10 ascending
// and 10, 5, 2 descending. A row whose record does not count keeps the running total reached so
// far.
void XManager::runningTotals(XIndex& index, XTotalKind kind, const XSortSpec& spec) const
{
    if (kind != XTotalKind::Amount && kind != XTotalKind::ActCleared && kind != XTotalKind::EnvCleared)
        return;
    const auto counts = [&](const XData& record) {
        switch (kind) {
        case XTotalKind::ActCleared:
            return record.actCleared != NotCleared;
        case XTotalKind::EnvCleared:
            return record.envCleared != NotCleared;
        default:
            return true;
        }
    };
    qint64 total = 0;
    const auto step = [&](XIndexItem& row) {
        const XData& record = data(row.xid);
        if (counts(record))
            total = WrappingSum::plus(total, record.amount);
        row.total = total;
    };
    if (spec.order == Qt::AscendingOrder) {
        for (qsizetype i = 0; i < index.size(); ++i)
            step(index[i]);
    } else {
        for (qsizetype i = index.size() - 1; i >= 0; --i)
            step(index[i]);
    }
}

// Looks at the account's records newest first and keeps the largest of the first ten codes that
// read as a number above zero; text codes read as 0 and are passed over. Codes 101, ATM and 99
// give 102, and no numeric code gives 1.
QString XManager::nextCheckNumber(qint32 account) const
{
    XFilterAccount filter(account);
    const XIndex rows =
        query(XTotalKind::NoTotal, filter, XSortSpec(XDataField::Date, Qt::DescendingOrder), XNameMaps());
    qint64 largest = 0;
    int found = 0;
    for (const XIndexItem& row : rows) {
        const qint64 value = XData::text(records[size_t(row.xid)].code).toLongLong();
        if (value > 0) {
            largest = std::max(largest, value);
            if (++found == 10)
                break;
        }
    }
    // A code holds at most 15 digits, so the sum cannot overflow.
    return QString("%1").arg(largest + 1);
}
