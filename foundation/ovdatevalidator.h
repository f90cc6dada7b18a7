#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// Rewrites a date field, typed in the locale's short format or any of the short forms of
// parseDate (see readDateField), as the full date.
// It never blocks a keystroke: the text is rewritten when editing finishes. The line edit
// is its parent, so it lives as long as the field.
class OvDateValidator : public QObject
{
    Q_OBJECT
public:
    OvDateValidator(QLineEdit* lineEdit, const QString& format, bool noneWhenInvalid);
    ~OvDateValidator() override;

public slots:
    void onEdit();

private:
    QLineEdit* m_lineEdit;
    QString m_format;
    bool m_noneWhenInvalid;
};
