/*
 * Reformats a time field when editing finishes: its text is read as hours and minutes and written
 * back in the given format, or replaced by the invalid text, through rewriteLineEdit.
 */
#include "foundation/ovtimevalidator.h"

#include "foundation/ovvalidatorframe.h"

#include <QLineEdit>
#include <QTime>

OvTimeValidator::OvTimeValidator(QLineEdit* lineEdit, const QString& format, const QString& invalidText)
    : QObject(lineEdit)
    , m_lineEdit(lineEdit)
    , m_format(format)
    , m_invalidText(invalidText)
{
    // The field's present text is in canonical form from the start.
    onEdit();
    connect(lineEdit, SIGNAL(editingFinished()), this, SLOT(onEdit()));
}

OvTimeValidator::~OvTimeValidator() = default;

void OvTimeValidator::onEdit()
{
    if (!m_lineEdit)
        return;
    // "H:m" takes one or two digits on each side, so "9:5" reads as 09:05; any other text gives an
    // invalid time.
    const QTime time = QTime::fromString(m_lineEdit->text(), QStringLiteral("H:m"));
    rewriteLineEdit(m_lineEdit, time.isValid() ? time.toString(m_format) : m_invalidText);
}
