#include "ledger/xtemplatescale.h"

#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "model/xtemplate.h"

void scaleTemplateToAmount(XTemplate& tmpl, qint64 amount)
{
    if (amount == 0) {
        return;
    }
    const double factor = tmpl.amount == 0 ? 0.0 : double(amount) / double(tmpl.amount);
    // Worked out on a copy: a line that cannot be stored leaves the template untouched.
    XTemplate scaled = tmpl;
    scaled.amount = amount;

    OvExactSum sum;
    for (QList<XTemplate>* lines : {&scaled.actKidList, &scaled.envKidList}) {
        for (XTemplate& line : *lines) {
            // A line beyond the bound, or beyond what a double can round to hundredths, is
            // no line a record may hold; rounding it to 0 would give its share to another.
            const std::optional<OvMoney> share = toStorableMoney(double(line.amount) / 100.0 * factor);
            if (!share)
                throw ovRefused(scaledPastTheBoundMessage(amount));
            line.amount = share->raw();
            sum.add(line.amount);
        }
    }
    for (QList<XTemplate>* lines : {&scaled.actKidList, &scaled.envKidList}) {
        if (!lines->isEmpty()) {
            OvExactSum first;
            first.add(lines->first().amount);
            first.add(amount);
            first.subtract(sum.result());
            if (!sum.fits() || !first.storable())
                throw ovRefused(scaledPastTheBoundMessage(amount));
            lines->first().amount = first.result();
            break;
        }
    }
    tmpl = scaled;
}

QString scaledPastTheBoundMessage(qint64 amount)
{
    return QString(
               "The lines of the picked transaction cannot be scaled to %1: a line would hold more than %2 "
               "either way, the most Velmora can hold. Nothing was filled in.")
        .arg(OvMoney::fromRaw(qint64(magnitudeOf(amount))).formatMoney(Separators), boundText());
}
