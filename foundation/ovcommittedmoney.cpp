#include "foundation/ovcommittedmoney.h"

#include "foundation/ovformula.h"
#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"

#include <QLineEdit>

void ovWarnBeyondBound(QWidget* parent, const QString& title)
{
    ovShowRefusal(parent, {title, amountBeyondBoundMessage()});
}

std::optional<OvMoney> ovCommittedMoney(const QString& text, QWidget* parent, const QString& title)
{
    QString refusal;
    const std::optional<OvMoney> amount = variantToStorableMoney(text, &refusal);
    if (!amount)
        ovShowRefusal(parent, {title, refusal});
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
