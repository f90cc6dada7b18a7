#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// Rewrites a time field typed as hours and minutes in the given format.
// It never blocks a keystroke: the text is rewritten when editing finishes. The line edit
// is its parent, so it lives as long as the field.
class OvTimeValidator : public QObject
{
    Q_OBJECT
public:
    OvTimeValidator(QLineEdit* lineEdit, const QString& format, const QString& invalidText);
    ~OvTimeValidator() override;

public slots:
    void onEdit();

private:
    QLineEdit* m_lineEdit;
    QString m_format;
    QString m_invalidText;
};
