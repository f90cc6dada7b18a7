#include "foundation/ovcommittedmoney.h"

#include "foundation/ovformula.h"

#include <QLineEdit>
#include <QMessageBox>

void ovWarnBeyondBound(QWidget* parent, const QString& title)
{
    QMessageBox::warning(parent, title, amountBeyondBoundMessage(), QMessageBox::Ok);
}

std::optional<OvMoney> ovCommittedMoney(const QString& text, QWidget* parent, const QString& title)
{
    QString refusal;
    const std::optional<OvMoney> amount = variantToStorableMoney(text, &refusal);
    if (!amount)
        QMessageBox::warning(parent, title, refusal, QMessageBox::Ok);
    return amount;
}

std::optional<OvMoney> ovCommittedFieldMoney(QLineEdit* field, const QString& title)
{
    const std::optional<OvMoney> amount = ovCommittedMoney(field->text(), field->window(), title);
    if (!amount) {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    }
    return amount;
}
