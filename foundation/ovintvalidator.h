#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// Rewrites a count field as an integer clamped to its range.
// It never blocks a keystroke: the text is rewritten when editing finishes. The line edit
// is its parent, so it lives as long as the field.
class OvIntValidator : public QObject
{
    Q_OBJECT
public:
    OvIntValidator(QLineEdit* lineEdit, int min, int max);
    ~OvIntValidator() override;

public slots:
    void onEdit();

private:
    QLineEdit* m_lineEdit;
    int m_min;
    int m_max;
};
