#ifndef XFILTERPYTOMATCH_H
#define XFILTERPYTOMATCH_H

#include <QDate>
#include <QString>

#include "import/pytosimilarity.h"
#include "model/xfilter.h"

// The account's records dated on or after the cutoff whose bank payee is more alike the
// given payee than the threshold: the earlier transactions an envelope is guessed from.
class XFilterPytoMatch : public XFilter
{
public:
    XFilterPytoMatch(const QString& payee, qint32 accountId, const QDate& cutoff, qint32 threshold);
    // The filter keeps views into its own payee text.
    XFilterPytoMatch(const XFilterPytoMatch&) = delete;
    XFilterPytoMatch& operator=(const XFilterPytoMatch&) = delete;

    bool test(const XData& data) override;

private:
    QString pyto;
    PytoWords pytoSplit;
    qint32 account;
    QDate cutoff;
    qint32 threshold;
};

#endif // XFILTERPYTOMATCH_H
