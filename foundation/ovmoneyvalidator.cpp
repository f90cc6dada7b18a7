#include "foundation/ovmoneyvalidator.h"

#include "foundation/ovvalidatorframe.h"
#include "foundation/ovformula.h"
#include "foundation/ovmoney.h"

#include <QLineEdit>

OvMoneyValidator::OvMoneyValidator(QLineEdit* lineEdit, int formatFlags)
    : QObject(lineEdit)
    , m_lineEdit(lineEdit)
    , m_formatFlags(formatFlags)
{
    // The field's present text is in canonical form from the start.
    onEdit();
    connect(lineEdit, SIGNAL(editingFinished()), this, SLOT(onEdit()));
}

OvMoneyValidator::~OvMoneyValidator() = default;

void OvMoneyValidator::onEdit()
{
    if (!m_lineEdit)
        return;
    // Text that reads as no amount, or as one the budget cannot hold, stays as typed:
    // written as money it could only read 0.00, and the place that commits the field
    // refuses it with the reason.
    const std::optional<OvMoney> amount = variantToStorableMoney(m_lineEdit->text());
    if (amount)
        rewriteLineEdit(m_lineEdit, amount->formatMoney(m_formatFlags));
}
