#include "foundation/ovdatevalidator.h"

#include "foundation/ovvalidatorframe.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovtextwidth.h"

#include <QLineEdit>

OvDateValidator::OvDateValidator(QLineEdit* lineEdit, const QString& format, bool noneWhenInvalid)
    : QObject(lineEdit)
    , m_lineEdit(lineEdit)
    , m_format(format)
    , m_noneWhenInvalid(noneWhenInvalid)
{
    // The field holds any date of the format whole, in whatever font the desktop gives it.
    const int room = ovLineEditWidthForDates(lineEdit, format);
    lineEdit->setMinimumWidth(qMax(lineEdit->minimumWidth(), room));
    lineEdit->setMaximumWidth(qMax(lineEdit->maximumWidth(), room));
    // The field's present text is in canonical form from the start.
    onEdit();
    connect(lineEdit, SIGNAL(editingFinished()), this, SLOT(onEdit()));
}

OvDateValidator::~OvDateValidator() = default;

void OvDateValidator::onEdit()
{
    if (!m_lineEdit)
        return;
    // Text that reads as no date stays as typed: emptied, it would read as "no date", and
    // the place that commits the field refuses it with the reason.
    const QString typed = m_lineEdit->text();
    const QDate date = readDateField(typed);
    if (date.isValid())
        rewriteLineEdit(m_lineEdit, writeDate(date, m_format));
    else if (typed.trimmed().isEmpty())
        rewriteLineEdit(m_lineEdit, m_noneWhenInvalid ? QStringLiteral("none") : QString());
}
