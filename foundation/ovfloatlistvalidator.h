#pragma once

#include <QObject>
#include <QString>
#include <QList>

// The numbers of a text split at every ","; parts that are no number are left out, and
// so are repeated values unless allowDuplicates is set.
QList<double> parseFloatList(const QString& text, bool allowDuplicates);

class QLineEdit;

// Rewrites a field holding numbers separated by "," as the list of those that convert.
// It never blocks a keystroke: the text is rewritten when editing finishes. The line edit
// is its parent, so it lives as long as the field.
class OvFloatListValidator : public QObject
{
    Q_OBJECT
public:
    OvFloatListValidator(QLineEdit* lineEdit, bool allowDuplicates, const QString& emptyText);
    ~OvFloatListValidator() override;

public slots:
    void onEdit();

private:
    QLineEdit* m_lineEdit;
    bool m_allowDuplicates;
    QString m_emptyText;
};
