#pragma once

#include "model/xitem.h"

// An envelope line of an account multiple; it carries its share in its own sign.
class XActMultKidItem : public XItem
{
    Q_OBJECT

public:
    XActMultKidItem(qint32 xid, XManager* manager);

    void erase() override;
    void syncLinked() override;
    bool isValid() const override;
    qint32 type() const override;
    bool isFieldChangeable(XDataField field) const override;
};
