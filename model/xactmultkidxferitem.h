#pragma once

#include "model/xitem.h"

// An account-transfer line of an account multiple: the other side of a transfer out of or into the multiple's account.
class XActMultKidXferItem : public XItem
{
    Q_OBJECT

public:
    XActMultKidXferItem(qint32 xid, XManager* manager);

    void erase() override;
    void syncLinked() override;
    bool isValid() const override;
    qint32 type() const override;
    bool isFieldChangeable(XDataField field) const override;
    void prepareAccountDelete() override;
};
