#ifndef XIMPORTFILTER_H
#define XIMPORTFILTER_H

#include <QDate>

#include "model/xfilter.h"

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

#endif // XIMPORTFILTER_H
