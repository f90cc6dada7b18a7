#include "foundation/ovintvalidator.h"

#include "foundation/ovvalidatorframe.h"

#include <QLineEdit>

OvIntValidator::OvIntValidator(QLineEdit* lineEdit, int min, int max)
    : QObject(lineEdit)
    , m_lineEdit(lineEdit)
    , m_min(min)
    , m_max(max)
{
    // The field's present text is in canonical form from the start.
    onEdit();
    connect(lineEdit, SIGNAL(editingFinished()), this, SLOT(onEdit()));
}

OvIntValidator::~OvIntValidator() = default;

void OvIntValidator::onEdit()
{
    if (!m_lineEdit)
        return;
    bool ok = false;
    int value = m_lineEdit->text().toInt(&ok, 10);
    if (!ok)
        value = 0;
    // Low bound first: when min exceeds max, every value ends as max.
    if (value < m_min)
        value = m_min;
    if (value > m_max)
        value = m_max;
    rewriteLineEdit(m_lineEdit, QString::number(value));
}
