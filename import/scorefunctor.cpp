#include "import/scorefunctor.h"

#include "import/pytosimilarity.h"
#include "model/xmanager.h"

#include <algorithm>

ScoreFunctor::ScoreFunctor(const XManager& manager, bool uniqueChecks, qint32 dayLimit, qint64 maxCheck)
    : manager(manager)
    , uniqueChecks(uniqueChecks)
    , dayLimit(dayLimit)
    , maxCheck(maxCheck)
{}

qint64 ScoreFunctor::checkNumber(QStringView code, qint64 maxCheck)
{
    const qint64 number = code.toLongLong();
    return maxCheck > 0 && number > maxCheck ? 0 : number;
}

int ScoreFunctor::operator()(const XIndexItem& existing, const XImportItem& imported) const
{
    const XData& record = manager.data(existing.xid);
    if (record.amount != imported.amount)
        return 0;

    // A transaction that an import booked or paired already stands for one bank line: it
    // pairs with that line again, never with another of the same amount (the next day's
    // coffee), whatever its check number or date.
    // The record holds the bank payee cut to its width; the statement's is compared as cut.
    const bool samePyto = recordText(record.bankPyto) == keptText(imported.pyto);
    if (record.bankDate.isValid())
        return imported.date == record.bankDate && samePyto ? 100 : 0;

    const qint64 days = std::abs(record.date.toJulianDay() - imported.date.toJulianDay());
    return fit(record, imported, days, samePyto);
}

int ScoreFunctor::movedLineScore(const XIndexItem& existing, const XImportItem& imported) const
{
    const XData& record = manager.data(existing.xid);
    if (record.amount != imported.amount)
        return 0;
    const bool samePyto = recordText(record.bankPyto) == keptText(imported.pyto);
    qint64 days = std::abs(record.date.toJulianDay() - imported.date.toJulianDay());
    if (record.bankDate.isValid())
        days = std::min(days, qint64(std::abs(record.bankDate.toJulianDay() - imported.date.toJulianDay())));
    return fit(record, imported, days, samePyto);
}

int ScoreFunctor::fit(const XData& record, const XImportItem& imported, qint64 days, bool samePyto) const
{
    if (uniqueChecks) {
        const qint64 importedCheck = checkNumber(imported.code, maxCheck);
        const qint64 existingCheck = checkNumber(recordText(record.code), maxCheck);
        if (existingCheck > 0)
            return importedCheck == existingCheck ? 100 : 0;
        if (importedCheck != existingCheck)
            return 0;
    }
    if (days > dayLimit)
        return 0;
    return int(94 - days) + (samePyto ? 5 : 0);
}
