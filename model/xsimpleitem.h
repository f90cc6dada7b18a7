#pragma once

#include "model/xitem.h"

// A simple transaction: one account, one envelope, one amount.
class XSimpleItem : public XItem
{
    Q_OBJECT

public:
    XSimpleItem(qint32 xid, XManager* manager);

    void erase() override;
    void syncLinked() override;
    bool isValid() const override;
    qint32 type() const override;
    bool isFieldChangeable(XDataField field) const override;
};
