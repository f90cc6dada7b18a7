#include "ledger/xcompleterfilter.h"

XCompleterFilter::XCompleterFilter(const QDate& cutoff, int mode, qint32 id)
    : cutoff(cutoff)
    , mode(mode)
    , id(id)
{}

bool XCompleterFilter::test(const XData& record)
{
    // Free slots are walked too; a record without a date is never recent.
    if (record.isFree() || !record.date.isValid() || record.date < cutoff)
        return false;
    if (record.type == ActMultKid || record.type == ActMultKidXfer || record.type == EnvMultKidXfer)
        return false;
    switch (mode) {
    case 0:
        return record.account == id;
    case 1:
        return record.envelope == id;
    default:
        return true;
    }
}
