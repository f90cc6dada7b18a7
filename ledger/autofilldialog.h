#ifndef AUTOFILLDIALOG_H
#define AUTOFILLDIALOG_H

#include "ui_autofilldialog.h"

#include <QDialog>

// How to fill a transaction from a past one whose payee the user picked. The numbers are
// the ones the "AutoFillDialog.option" setting stores. While the asking is switched off a
// stored number outside them is given back as it is: the transaction editor then copies
// only the payee, a ledger row nothing.
enum class AutoFillChoice { ScaleAmounts = 1, CopyAll = 2, PayeeOnly = 3 };

// Whether the choice copies the picked transaction's details, not only its payee.
inline bool copiesDetails(AutoFillChoice choice)
{
    return choice == AutoFillChoice::ScaleAmounts || choice == AutoFillChoice::CopyAll;
}

// Asks how to fill a transaction from a past one whose payee the user picked: copy all
// details and scale the amounts, copy all details, or copy the picked text only. The
// answer given with OK becomes the next default; ticking "Always do this" stops the asking
// until the messages are enabled again from the Help menu.
class AutoFillDialog : public QDialog, public Ui::AutoFillDialog
{
    Q_OBJECT

public:
    // The choice to follow; PayeeOnly when the user cancels. Shows nothing while switched
    // off.
    static AutoFillChoice ask(QWidget* parent);

private:
    explicit AutoFillDialog(QWidget* parent);
};

#endif // AUTOFILLDIALOG_H
