#include "model/xactmultmomitem.h"

#include <vector>

#include "foundation/ovrefusal.h"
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
        // On purpose, not a mix-up of fields: every line carries the multiple's payee as its memo.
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
        throw ovRefused(QString("XActMultMomItem is invalid."));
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
    // The multiple goes with its account, and its lines with it. A transfer line's share
    // lies in another account, which keeps it as the other side of a plain transfer is
    // kept: a simple transaction of that account in the root envelope, dated, cleared and
    // matched to its bank record as the line was. The line's code only marks it as a line
    // and is not taken over.
    const qint32 own = data().account;
    const XIndex lines = kids();
    std::vector<XData> kept;
    for (const XIndexItem& row : lines) {
        const XData& l = manager->data(row.xid);
        if (l.type == ActMultKidXfer && l.account != -1 && l.account != own)
            kept.push_back(l);
    }
    for (const XData& l : kept)
        keepInRootEnvelope(l, QString());
}
