#pragma once

#include <QObject>
#include <QString>
#include <QList>

// The integers of a text split at every ","; parts that are no integer are left out, and
// so are repeated values unless allowDuplicates is set.
QList<qlonglong> parseIntList(const QString& text, bool allowDuplicates);

class QLineEdit;

// Rewrites a field holding integers separated by "," as the list of those that convert.
// It never blocks a keystroke: the text is rewritten when editing finishes. The line edit
// is its parent, so it lives as long as the field.
class OvIntListValidator : public QObject
{
    Q_OBJECT
public:
    OvIntListValidator(QLineEdit* lineEdit, bool allowDuplicates, const QString& emptyText);
    ~OvIntListValidator() override;

public slots:
    void onEdit();

private:
    QLineEdit* m_lineEdit;
    bool m_allowDuplicates;
    QString m_emptyText;
};
