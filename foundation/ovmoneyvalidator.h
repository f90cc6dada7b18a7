#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// Rewrites an amount field, which may hold a formula, as the evaluated amount; text that
// reads as no amount, or as one beyond what the budget may hold, is left as typed, for the
// place that commits it to refuse.
// It never blocks a keystroke: the text is rewritten when editing finishes. The line edit
// is its parent, so it lives as long as the field.
class OvMoneyValidator : public QObject
{
    Q_OBJECT
public:
    OvMoneyValidator(QLineEdit* lineEdit, int formatFlags);
    ~OvMoneyValidator() override;

public slots:
    void onEdit();

private:
    QLineEdit* m_lineEdit;
    int m_formatFlags;
};
