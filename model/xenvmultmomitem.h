#pragma once

#include "model/xitem.h"

// An envelope multiple: one envelope whose amount is moved to or from other envelopes by its lines.
class XEnvMultMomItem : public XItem
{
    Q_OBJECT

public:
    XEnvMultMomItem(qint32 xid, XManager* manager);

    void erase() override;
    void syncLinked() override;
    bool isValid() const override;
    qint32 type() const override;
    bool isFieldChangeable(XDataField field) const override;
};
