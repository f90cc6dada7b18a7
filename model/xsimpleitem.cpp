#include "model/xsimpleitem.h"

#include "model/xdata.h"

namespace {
constexpr quint32 changeableFields = 0x5FFC;
}

XSimpleItem::XSimpleItem(qint32 xid, XManager* manager)
    : XItem(xid, manager)
{}

void XSimpleItem::erase()
{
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
    return fieldInMask(field, changeableFields);
}
