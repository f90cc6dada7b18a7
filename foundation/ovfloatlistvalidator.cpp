/*
 * parseFloatList splits text at commas and keeps each part that converts. The validator runs it
 * once on construction and again after each editingFinished. It writes the values back with six
 * significant digits, joined by ",", or the empty text when none converts.
 */
#include "foundation/ovfloatlistvalidator.h"

#include "foundation/ovvalidatorframe.h"

#include <QLineEdit>
#include <QStringList>

QList<double> parseFloatList(const QString& text, bool allowDuplicates)
{
    QList<double> values;
    // Empty parts are kept but fail to convert, so "1,,2" gives 1 and 2.
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString& part : parts) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (!ok)
            continue;
        // Duplicates are compared as exact doubles before rounding, so 1 and 1.0000001 both stay
        // and both print as "1".
        if (!allowDuplicates && values.contains(value))
            continue;
        values.append(value);
    }
    return values;
}

OvFloatListValidator::OvFloatListValidator(QLineEdit* lineEdit, bool allowDuplicates,
                                           const QString& emptyText)
    : QObject(lineEdit)
    , m_lineEdit(lineEdit)
    , m_allowDuplicates(allowDuplicates)
    , m_emptyText(emptyText)
{
    // The field's present text is in canonical form from the start.
    onEdit();
    connect(lineEdit, SIGNAL(editingFinished()), this, SLOT(onEdit()));
}

OvFloatListValidator::~OvFloatListValidator() = default;

void OvFloatListValidator::onEdit()
{
    if (!m_lineEdit)
        return;
    const QList<double> values = parseFloatList(m_lineEdit->text(), m_allowDuplicates);
    QStringList parts;
    for (double value : values)
        parts << QString::number(value, 'g', 6);
    rewriteLineEdit(m_lineEdit, values.isEmpty() ? m_emptyText : parts.join(QLatin1Char(',')));
}
