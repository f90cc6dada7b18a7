#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// Rewrites a number field, which may hold a formula, as the value with a prefix and a suffix; a bound of 0 means none.
// It never blocks a keystroke: the text is rewritten when editing finishes. The line edit
// is its parent, so it lives as long as the field.
class OvFloatValidator : public QObject
{
    Q_OBJECT
public:
    OvFloatValidator(QLineEdit* lineEdit, int precision, double min, double max, const QString& prefix,
                     const QString& suffix);
    ~OvFloatValidator() override;

public slots:
    void onEdit();

private:
    QLineEdit* m_lineEdit;
    int m_precision;
    double m_min;
    double m_max;
    QString m_prefix;
    QString m_suffix;
};
