#include "foundation/ovcommitteddate.h"

#include "foundation/ovdatefield.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"

#include <QLineEdit>

std::optional<QDate> ovCommittedFieldDate(QLineEdit* field, const QString& title, const QString& emptyRefusal)
{
    QString refusal;
    std::optional<QDate> date = readStorableDate(field->text(), &refusal);
    if (date && date->isNull() && !emptyRefusal.isEmpty()) {
        refusal = emptyRefusal;
        date.reset();
    }
    if (!date) {
        ovShowRefusal(field->window(), {title, refusal});
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
    return date;
}
