#pragma once

#include "model/xitem.h"

// One side of a transfer; the other side (its counterpart) follows every change.
class XXferItem : public XItem
{
    Q_OBJECT

public:
    XXferItem(qint32 xid, XManager* manager);

    void erase() override;
    void syncLinked() override;
    bool isValid() const override;
    qint32 type() const override;
    bool isFieldChangeable(XDataField field) const override;
    void prepareAccountDelete() override;
};
