#pragma once

#include "model/xitem.h"

// An account multiple: one account whose amount is split over envelope and account-transfer lines.
class XActMultMomItem : public XItem
{
    Q_OBJECT

public:
    XActMultMomItem(qint32 xid, XManager* manager);

    void erase() override;
    void syncLinked() override;
    bool isValid() const override;
    qint32 type() const override;
    bool isFieldChangeable(XDataField field) const override;
    void prepareAccountDelete() override;
};
