#include "foundation/ovcommitteddate.h"

#include "foundation/ovdatefield.h"

#include <QLineEdit>
#include <QMessageBox>

std::optional<QDate> ovCommittedFieldDate(QLineEdit* field, const QString& title, const QString& emptyRefusal)
{
    QString refusal;
    std::optional<QDate> date = readStorableDate(field->text(), &refusal);
    if (date && date->isNull() && !emptyRefusal.isEmpty()) {
        refusal = emptyRefusal;
        date.reset();
    }
    if (!date) {
        QMessageBox::warning(field->window(), title, refusal, QMessageBox::Ok);
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
    return date;
}
