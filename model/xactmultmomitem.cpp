#include "model/xactmultmomitem.h"

#include "model/xdata.h"
#include "model/xindex.h"
#include "model/xmanager.h"

XActMultMomItem::XActMultMomItem(qint32 xid, XManager* manager)
    : XItem(xid, manager)
{}

void XActMultMomItem::erase()
{
    eraseLines();
}

void XActMultMomItem::syncLinked()
{
    if (syncing)
        return;
    FlagGuard guard(syncing);
    const qint64 before = data().amount;
    const QDate date = data().date;
    const QString payee = XData::text(data().pyto);

    qint64 sum = 0;
    const XIndex lines = kids();
    for (const XIndexItem& row : lines) {
        XItem* line = manager->item(row.xid);
        const XData& d = line->data();
        if (d.type == ActMultKidXfer) {
            // An account-transfer line is the other side of a transfer: it keeps its own
            // date unless its deposit would then come before the payment, or it is dated
            // while the split is not, or the other way round.
            sum -= d.amount;
            if (date.isNull() != d.date.isNull() || (d.amount < 0 && dateBefore(date, d.date))
                || (d.amount > 0 && dateBefore(d.date, date)))
                line->changeField(XDataField::Date, date);
        } else {
            sum += d.amount;
            line->changeField(XDataField::Date, date);
        }
        line->changeField(XDataField::Memo, payee);
    }
    // The total is written last, and only when it changed.
    if (sum != before)
        changeField(XDataField::Amount, double(sum) / 100.0);
}

bool XActMultMomItem::isValid() const
{
    const XData& d = data();
    bool valid = d.type == ActMult && d.account != -1 && d.envelope == -1;
    qint64 sum = 0;
    if (valid) {
        const XIndex lines = kids();
        for (const XIndexItem& row : lines) {
            XItem* line = manager->item(row.xid);
            const XData& l = line->data();
            if (l.type != ActMultKid && l.type != ActMultKidXfer) {
                valid = false;
                break;
            }
            line->isValid();
            const qint64 share = roundedAmount(l.amount);
            sum += l.type == ActMultKid ? share : -share;
        }
    }
    if (!valid || sum != d.amount)
        throw QString("XActMultMomItem is invalid.");
    return true;
}

qint32 XActMultMomItem::type() const
{
    return ActMult;
}

bool XActMultMomItem::isFieldChangeable(XDataField field) const
{
    constexpr quint32 changeable = fieldMask({XDataField::Account, XDataField::Date, XDataField::ActClr,
                                              XDataField::Code, XDataField::Memo, XDataField::Pyto});
    static_assert(changeable == 0x1C34);
    return fieldInMask(field, changeable);
}

void XActMultMomItem::prepareAccountDelete()
{
    // Each line's preparation rewrites the multiple and may retire this object from the
    // store's cache, so the loop touches nothing of it after the first line.
    XManager* store = manager;
    const XIndex lines = kids();
    for (const XIndexItem& row : lines) {
        if (store->data(row.xid).type == 0)
            continue;
        store->item(row.xid)->prepareAccountDelete();
    }
}
