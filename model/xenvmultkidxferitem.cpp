/*
 * Handles one envelope-transfer line of an envelope multiple. Erasing empties the line and, unless
 * the multiple is itself being erased, has it recount its total; syncing hands every change to the
 * live multiple the same way.
 */
#include "model/xenvmultkidxferitem.h"

#include "foundation/ovrefusal.h"
#include "model/xdata.h"

XEnvMultKidXferItem::XEnvMultKidXferItem(qint32 xid, XManager* manager)
    : XItem(xid, manager)
{}

void XEnvMultKidXferItem::erase()
{
    eraseLine();
}

void XEnvMultKidXferItem::syncLinked()
{
    syncMom();
}

bool XEnvMultKidXferItem::isValid() const
{
    const XData& d = data();
    // A line has only an envelope side: it needs an envelope, no account (-1), and a shape that
    // fails throws instead of returning false.
    if (d.type != EnvMultKidXfer || d.account != -1 || d.envelope == -1)
        throw ovRefused(QString("XEnvMultKidXferItem is invalid."));
    return true;
}

qint32 XEnvMultKidXferItem::type() const
{
    return EnvMultKidXfer;
}

bool XEnvMultKidXferItem::isFieldChangeable(XDataField field) const
{
    // The bits are 6, 7, 8, 9, 11 and 12: clear mark, amount in its three forms, memo and payee.
    constexpr quint32 changeable = fieldMask({XDataField::EnvClr, XDataField::Amount, XDataField::Payment,
                                              XDataField::Deposit, XDataField::Memo, XDataField::Pyto});
    static_assert(changeable == 0x1BC0);
    return fieldInMask(field, changeable);
}
