/*
 * Implements the envelope line of an account multiple: erasing and syncing go through eraseLine
 * and syncMom of the base item, and validity and editable fields are checked here.
 */
#include "model/xactmultkiditem.h"

#include "foundation/ovrefusal.h"
#include "model/xdata.h"

XActMultKidItem::XActMultKidItem(qint32 xid, XManager* manager)
    : XItem(xid, manager)
{}

void XActMultKidItem::erase()
{
    eraseLine();
}

void XActMultKidItem::syncLinked()
{
    syncMom();
}

bool XActMultKidItem::isValid() const
{
    const XData& d = data();
    // An envelope line has no account of its own (-1) but must name an envelope; any other mix
    // throws instead of returning false.
    if (d.type != ActMultKid || d.account != -1 || d.envelope == -1)
        throw ovRefused(QString("XActMultKidItem is invalid."));
    return true;
}

qint32 XActMultKidItem::type() const
{
    return ActMultKid;
}

bool XActMultKidItem::isFieldChangeable(XDataField field) const
{
    // Date is left out, since the multiple's sync writes its own date onto each envelope line.
    constexpr quint32 changeable =
        fieldMask({XDataField::Envelope, XDataField::EnvClr, XDataField::Amount, XDataField::Payment,
                   XDataField::Deposit, XDataField::Pyto, XDataField::OtherSide});
    static_assert(changeable == 0x53C8);
    return fieldInMask(field, changeable);
}
