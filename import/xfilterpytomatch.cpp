/*
 * Passes the chosen account's records that are not free, dated on or after the cutoff, whose bank
 * payee scores above the threshold against the payee.
 */
#include "import/xfilterpytomatch.h"

// pytoSplit is built from the member pyto, so pyto must stay declared before it.
XFilterPytoMatch::XFilterPytoMatch(const QString& payee, qint32 accountId, const QDate& cutoff,
                                   qint32 threshold)
    : pyto(payee)
    , pytoSplit(pytoWords(pyto))
    , account(accountId)
    , cutoff(cutoff)
    , threshold(threshold)
{}

bool XFilterPytoMatch::test(const XData& data)
{
    if (data.isFree() || data.account != account || data.date < cutoff)
        return false;
    const QStringView bankPyto = recordText(data.bankPyto);
    return pytoSimilarity(pyto, pytoSplit, bankPyto, pytoWords(bankPyto)) > threshold;
}
