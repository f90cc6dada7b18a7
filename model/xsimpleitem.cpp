/*
 * Implements the item for a simple transaction: it has no linked records to sync, is valid only
 * when its record is of type Simple with both an account and an envelope, and has twelve editable
 * fields.
 */
#include "model/xsimpleitem.h"

#include "model/xdata.h"

XSimpleItem::XSimpleItem(qint32 xid, XManager* manager)
    : XItem(xid, manager)
{}

void XSimpleItem::erase()
{
    // While erasing is set, a repeated call returns without emptying the record again.
    if (erasing)
        return;
    FlagGuard guard(erasing);
    emptyRecord();
}

void XSimpleItem::syncLinked() {}

bool XSimpleItem::isValid() const
{
    const XData& d = data();
    return d.type == Simple && d.account != -1 && d.envelope != -1;
}

qint32 XSimpleItem::type() const
{
    return Simple;
}

bool XSimpleItem::isFieldChangeable(XDataField field) const
{
    constexpr quint32 changeable =
        fieldMask({XDataField::Account, XDataField::Envelope, XDataField::Date, XDataField::ActClr,
                   XDataField::EnvClr, XDataField::Amount, XDataField::Payment, XDataField::Deposit,
                   XDataField::Code, XDataField::Memo, XDataField::Pyto, XDataField::OtherSide});
    // Pins the mask, so changing the field list or the field numbering stops the build.
    static_assert(changeable == 0x5FFC);
    return fieldInMask(field, changeable);
}
