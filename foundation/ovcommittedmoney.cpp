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
    const std::optional<OvMoney> amount = variantToStorableMoney(text);
    if (!amount)
        ovWarnBeyondBound(parent, title);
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
