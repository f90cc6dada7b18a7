#ifndef XCOMPLETERFILTER_H
#define XCOMPLETERFILTER_H

#include <QDate>
#include <QtGlobal>

#include "model/xfilter.h"

// The records whose payees the payee completion offers: dated on or after the cutoff, not
// a line of a multiple (a multiple counts with its own payee), and of one account (mode 0),
// one envelope (mode 1) or of any (every other mode).
class XCompleterFilter : public XFilter
{
public:
    XCompleterFilter(const QDate& cutoff, int mode, qint32 id);

    bool test(const XData& record) override;

    QDate cutoff;
    int mode;
    qint32 id;
};

#endif // XCOMPLETERFILTER_H
