#pragma once

#include "model/xitem.h"

// An envelope-transfer line of an envelope multiple: the other side of a move out of or into the multiple's envelope.
class XEnvMultKidXferItem : public XItem
{
    Q_OBJECT

public:
    XEnvMultKidXferItem(qint32 xid, XManager* manager);

    void erase() override;
    void syncLinked() override;
    bool isValid() const override;
    qint32 type() const override;
    bool isFieldChangeable(XDataField field) const override;
};
