#pragma once

#include "ui_selectdatedialog.h"

#include <QDate>
#include <QDialog>

// Asks for one date: a prompt, a date field with a calendar button, OK and Cancel.
class SelectDateDialog : public QDialog, public Ui::SelectDateDialog
{
    Q_OBJECT

public:
    SelectDateDialog(QWidget* parent, const QDate& initial, const QString& prompt);

    // Runs the dialog until the field holds a date or the user cancels; null on Cancel.
    static QDate getDate(QWidget* parent, QDate initial, QString prompt);

public slots:
    void onCalendar();
};
