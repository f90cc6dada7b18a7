/*
 * Implements the account-transfer line of an account multiple: erase and sync go through the base
 * item and its multiple, and deleting its account first moves its share onto an envelope line.
 */
#include "model/xactmultkidxferitem.h"

#include "foundation/ovrefusal.h"
#include "model/xdata.h"
#include "model/xmanager.h"
#include "model/xtemplate.h"

XActMultKidXferItem::XActMultKidXferItem(qint32 xid, XManager* manager)
    : XItem(xid, manager)
{}

void XActMultKidXferItem::erase()
{
    eraseLine();
}

void XActMultKidXferItem::syncLinked()
{
    syncMom();
}

bool XActMultKidXferItem::isValid() const
{
    const XData& d = data();
    // The mirror of an envelope line: an account is required and the envelope must be -1.
    if (d.type != ActMultKidXfer || d.account == -1 || d.envelope != -1)
        throw ovRefused(QString("XActMultKidXferItem is invalid."));
    return true;
}

qint32 XActMultKidXferItem::type() const
{
    return ActMultKidXfer;
}

bool XActMultKidXferItem::isFieldChangeable(XDataField field) const
{
    // Date is editable here, as the multiple keeps a transfer line's own date unless it falls on
    // the wrong side.
    constexpr quint32 changeable = fieldMask({XDataField::Date, XDataField::ActClr, XDataField::Amount,
                                              XDataField::Payment, XDataField::Deposit, XDataField::Pyto});
    static_assert(changeable == 0x13B0);
    return fieldInMask(field, changeable);
}

void XActMultKidXferItem::prepareAccountDelete()
{
    // The share moves to a new envelope line of the root envelope, and this line keeps
    // amount 0 until the account's deletion removes it, so the multiple's total stays.
    const XData& d = data();
    XTemplate t(*this);
    XTemplate share;
    share.type = ActMultKid;
    share.account = -1;
    share.envelope = 0;
    // The multiple adds envelope lines and subtracts transfer lines, so a transfer line of 500
    // (-500) becomes an envelope line of -500 (-500) plus this line at 0.
    share.amount = -d.amount;
    share.pyto = XData::text(d.pyto);
    share.memo = XData::text(d.memo);
    t.actKidList.append(share);
    // The template holds this line too, found by its xid.
    for (XTemplate& line : t.actKidList) {
        if (line.xid == ownXid) {
            line.amount = 0;
            break;
        }
    }
    manager->updateFromTemplate(t);
}
