/*
 * Handles an envelope multiple, whose amount is derived from its envelope-transfer lines, found
 * through kids(). Syncing copies the multiple's date and payee onto every line and then stores the
 * negated sum of the lines as the total. Each line's change calls back into this item through
 * syncMom, and the syncing flag turns that call away. Erasing deletes every line before it empties
 * the record, and the validity check throws when the shape or the sum is off.
 */
#include "model/xenvmultmomitem.h"

#include "foundation/ovrefusal.h"
#include "model/xdata.h"
#include "model/xindex.h"
#include "model/xmanager.h"

XEnvMultMomItem::XEnvMultMomItem(qint32 xid, XManager* manager)
    : XItem(xid, manager)
{}

void XEnvMultMomItem::erase()
{
    eraseLines();
}

void XEnvMultMomItem::syncLinked()
{
    if (syncing)
        return;
    FlagGuard guard(syncing);
    const qint64 before = data().amount;
    const QDate date = data().date;
    const QString payee = XData::text(data().pyto);

    // For example, lines of -500 and 200 hundredths give a sum of 300, stored as an amount of
    // 3.00.
    qint64 sum = 0;
    const XIndex lines = kids();
    for (const XIndexItem& row : lines) {
        XItem* line = manager->item(row.xid);
        const XData& d = line->data();
        // An envelope-transfer line carries the negation of its share.
        sum += d.type == EnvMultKidXfer ? -d.amount : d.amount;
        line->changeField(XDataField::Date, date);
        // On purpose, not a mix-up of fields: every line carries the multiple's payee as its memo.
        line->changeField(XDataField::Memo, payee);
    }
    // The total is written last, and only when it changed.
    if (sum != before)
        changeField(XDataField::Amount, double(sum) / 100.0);
}

bool XEnvMultMomItem::isValid() const
{
    const XData& d = data();
    bool valid = d.type == EnvMult && d.account == -1 && d.envelope != -1;
    qint64 sum = 0;
    if (valid) {
        const XIndex lines = kids();
        for (const XIndexItem& row : lines) {
            XItem* line = manager->item(row.xid);
            const XData& l = line->data();
            if (l.type != EnvMultKidXfer) {
                valid = false;
                break;
            }
            // A bad line throws from its own check, so its return value is not needed here.
            line->isValid();
            // Each share is rounded once through the money rounding before it is negated, and the
            // result must equal the stored total exactly.
            sum -= roundedAmount(l.amount);
        }
    }
    if (!valid || sum != d.amount)
        throw ovRefused(QString("XEnvMultMomItem is invalid."));
    return true;
}

qint32 XEnvMultMomItem::type() const
{
    return EnvMult;
}

bool XEnvMultMomItem::isFieldChangeable(XDataField field) const
{
    // Amount is left out: only syncLinked writes it, from the lines.
    constexpr quint32 changeable = fieldMask({XDataField::Envelope, XDataField::Date, XDataField::EnvClr,
                                              XDataField::Code, XDataField::Memo, XDataField::Pyto});
    static_assert(changeable == 0x1C58);
    return fieldInMask(field, changeable);
}
