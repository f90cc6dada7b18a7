#include "ledger/xtemplatescale.h"

#include "foundation/ovmoney.h"
#include "model/xtemplate.h"

void scaleTemplateToAmount(XTemplate& tmpl, qint64 amount)
{
    if (amount == 0) {
        return;
    }
    const double factor = tmpl.amount == 0 ? 0.0 : double(amount) / double(tmpl.amount);
    tmpl.amount = amount;

    qint64 sum = 0;
    for (QList<XTemplate>* lines : {&tmpl.actKidList, &tmpl.envKidList}) {
        for (XTemplate& line : *lines) {
            line.amount = toMoney(double(line.amount) / 100.0 * factor).raw();
            sum += line.amount;
        }
    }
    for (QList<XTemplate>* lines : {&tmpl.actKidList, &tmpl.envKidList}) {
        if (!lines->isEmpty()) {
            lines->first().amount += amount - sum;
            return;
        }
    }
}
