#include "model/xxferitem.h"

#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "model/xdata.h"
#include "model/xmanager.h"

XXferItem::XXferItem(qint32 xid, XManager* manager)
    : XItem(xid, manager)
{}

void XXferItem::erase()
{
    if (erasing)
        return;
    FlagGuard guard(erasing);
    // The other side's own erase sees this side erasing and does not come back.
    const qint32 other = data().counterpart;
    if (other >= 0 && other < manager->slotCount() && !manager->data(other).isFree()) {
        XItem* otherItem = manager->item(other);
        if (!otherItem->isErasing())
            manager->deleteItem(otherItem);
    }
    emptyRecord();
}

void XXferItem::syncLinked()
{
    if (syncing)
        return;
    FlagGuard guard(syncing);
    const XData mine = data();
    XItem* other = counterpart();
    const XData theirs = other->data();

    // Opposite amounts. A change here runs the other side's sync with the roles swapped,
    // which may move this side's date.
    other->changeField(XDataField::Amount, double(negatedHundredths(mine.amount)) / 100.0);

    // The deposit side is never dated before the payment side, and the two sides are dated
    // or undated together: the side that was not edited takes the edited side's date.
    const QDate& d = mine.date;
    const QDate& e = theirs.date;
    if (d.isNull() != e.isNull() || (mine.amount < 0 && dateBefore(e, d))
        || (theirs.amount < 0 && dateBefore(d, e)))
        other->changeField(XDataField::Date, d);
}

bool XXferItem::isValid() const
{
    const XData& d = data();
    bool valid = d.type == Xfer && !(d.account == -1 && d.envelope == -1);
    if (valid) {
        const qint32 other = d.counterpart;
        valid = other >= 0 && other < manager->slotCount() && manager->data(other).amount == -d.amount;
    }
    if (!valid)
        throw ovRefused(QString("XXferItem is invalid."));
    return true;
}

qint32 XXferItem::type() const
{
    return Xfer;
}

bool XXferItem::isFieldChangeable(XDataField field) const
{
    constexpr quint32 changeable = fieldMask({XDataField::Date, XDataField::ActClr, XDataField::EnvClr,
                                              XDataField::Amount, XDataField::Payment, XDataField::Deposit,
                                              XDataField::Code, XDataField::Memo, XDataField::Pyto});
    static_assert(changeable == 0x1FF0);
    return fieldInMask(field, changeable);
}

void XXferItem::prepareAccountDelete()
{
    const XData& d = data();
    if (d.account == -1)
        return;
    const XData& c = manager->data(d.counterpart);
    // When both sides lie in the account going away, or the other side names no account,
    // nothing stays behind to keep.
    if (c.account == -1 || c.account == d.account)
        return;
    // The other account keeps its balance; the root envelope takes the amount.
    keepInRootEnvelope(c, XData::text(c.code));
}
