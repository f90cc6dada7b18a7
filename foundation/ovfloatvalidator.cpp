/*
 * The field's text is evaluated as a formula on construction and after each editingFinished. The
 * value is clamped to the nonzero bounds and written back between the prefix and suffix.
 */
#include "foundation/ovfloatvalidator.h"

#include "foundation/ovvalidatorframe.h"
#include "foundation/ovformula.h"

#include <QLineEdit>

OvFloatValidator::OvFloatValidator(QLineEdit* lineEdit, int precision, double min, double max,
                                   const QString& prefix, const QString& suffix)
    : QObject(lineEdit)
    , m_lineEdit(lineEdit)
    , m_precision(precision)
    , m_min(min)
    , m_max(max)
    , m_prefix(prefix)
    , m_suffix(suffix)
{
    // The field's present text is in canonical form from the start.
    onEdit();
    connect(lineEdit, SIGNAL(editingFinished()), this, SLOT(onEdit()));
}

OvFloatValidator::~OvFloatValidator() = default;

void OvFloatValidator::onEdit()
{
    if (!m_lineEdit)
        return;
    double value = evaluateFormula(m_lineEdit->text());
    // A bound of 0 is skipped: with min 1 and max 10, typed 15 gives 10.
    if (m_min != 0 && value < m_min)
        value = m_min;
    if (m_max != 0 && value > m_max)
        value = m_max;
    // With precision 3, 3.14159 becomes "3.14", so precision counts significant digits.
    rewriteLineEdit(m_lineEdit, QStringLiteral("%0%1%2").arg(
                                    m_prefix, QString::number(value, 'g', m_precision), m_suffix));
}
