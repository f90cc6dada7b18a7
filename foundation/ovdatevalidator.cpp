#include "foundation/ovdatevalidator.h"

#include "foundation/ovvalidatorframe.h"
#include "foundation/ovdatefield.h"

#include <QLineEdit>

OvDateValidator::OvDateValidator(QLineEdit* lineEdit, const QString& format, bool noneWhenInvalid)
    : QObject(lineEdit)
    , m_lineEdit(lineEdit)
    , m_format(format)
    , m_noneWhenInvalid(noneWhenInvalid)
{
    // The field's present text is in canonical form from the start.
    onEdit();
    connect(lineEdit, SIGNAL(editingFinished()), this, SLOT(onEdit()));
}

OvDateValidator::~OvDateValidator() = default;

void OvDateValidator::onEdit()
{
    if (!m_lineEdit)
        return;
    const QDate date = readDateField(m_lineEdit->text());
    QString text;
    if (date.isValid())
        text = date.toString(m_format);
    else if (m_noneWhenInvalid)
        text = QStringLiteral("none");
    rewriteLineEdit(m_lineEdit, text);
}
