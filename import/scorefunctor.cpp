#include "import/scorefunctor.h"

#include "import/pytosimilarity.h"
#include "import/ximportdialog.h"
#include "shell/mainwindowface.h"

ScoreFunctor::ScoreFunctor(const XImportDialog& dialog, const QDate& first, qint32 dayLimit, qint64 maxCheck)
    : dialog(dialog)
    , manager(gMainWindow->document.manager)
    , firstDay(first.toJulianDay())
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

    if (dialog.checkboxUniqueChecks->isChecked()) {
        const qint64 importedCheck = checkNumber(imported.code, maxCheck);
        const qint64 existingCheck = checkNumber(recordText(record.code), maxCheck);
        if (existingCheck > 0)
            return importedCheck == existingCheck ? 100 : 0;
        if (importedCheck != existingCheck)
            return 0;
    }

    // Cleared by a statement older than this one allows: not this statement's transaction.
    if (record.actCleared != NotCleared && record.bankDate.isValid()
        && record.bankDate.toJulianDay() < firstDay - dayLimit)
        return 0;

    const bool samePyto = recordText(record.bankPyto) == QStringView(imported.pyto);
    if (imported.date == record.bankDate && samePyto)
        return 100;

    const qint64 days = std::abs(record.date.toJulianDay() - imported.date.toJulianDay());
    if (days > dayLimit)
        return 0;
    return int(94 - days) + (samePyto ? 5 : 0);
}
