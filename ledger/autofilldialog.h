#ifndef AUTOFILLDIALOG_H
#define AUTOFILLDIALOG_H

#include "ui_autofilldialog.h"

#include <QDialog>

// Asks how to fill a transaction from a past one whose payee the user picked: 1 copy all
// details and scale the amounts, 2 copy all details, 3 copy the picked text only. The
// answer given with OK becomes the next default; ticking "Always do this" stops the asking
// until the messages are enabled again from the Help menu.
class AutoFillDialog : public QDialog, public Ui::AutoFillDialog
{
    Q_OBJECT

public:
    // The option to use; 3 when the user cancels. Shows nothing while switched off.
    static int ask(QWidget* parent);

private:
    explicit AutoFillDialog(QWidget* parent);
};

#endif // AUTOFILLDIALOG_H
