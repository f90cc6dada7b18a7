/*
 * Parses comma-separated integers out of a line edit and writes them back in one canonical form,
 * joined by ", ", when editing finishes.
 */
#include "foundation/ovintlistvalidator.h"

#include "foundation/ovvalidatorframe.h"

#include <QLineEdit>
#include <QStringList>

QList<qlonglong> parseIntList(const QString& text, bool allowDuplicates)
{
    QList<qlonglong> values;
    // Empty parts are kept here and then fail to convert, so "3,,5,x,3" gives 3 and 5 without
    // duplicates, or 3, 5 and 3 with them.
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString& part : parts) {
        bool ok = false;
        const qlonglong value = part.toLongLong(&ok, 10);
        if (!ok)
            continue;
        // The first appearance of a value keeps its place; later repeats are dropped.
        if (!allowDuplicates && values.contains(value))
            continue;
        values.append(value);
    }
    return values;
}

OvIntListValidator::OvIntListValidator(QLineEdit* lineEdit, bool allowDuplicates, const QString& emptyText)
    : QObject(lineEdit)
    , m_lineEdit(lineEdit)
    , m_allowDuplicates(allowDuplicates)
    , m_emptyText(emptyText)
{
    // The field's present text is in canonical form from the start.
    onEdit();
    connect(lineEdit, SIGNAL(editingFinished()), this, SLOT(onEdit()));
}

OvIntListValidator::~OvIntListValidator() = default;

void OvIntListValidator::onEdit()
{
    if (!m_lineEdit)
        return;
    const QList<qlonglong> values = parseIntList(m_lineEdit->text(), m_allowDuplicates);
    QStringList parts;
    for (qlonglong value : values)
        parts << QString::number(value);
    // An empty result shows emptyText instead of an empty field.
    rewriteLineEdit(m_lineEdit, values.isEmpty() ? m_emptyText : parts.join(QStringLiteral(", ")));
}
