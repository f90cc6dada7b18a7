#ifndef ACCOUNTSELECTDIALOG_H
#define ACCOUNTSELECTDIALOG_H

#include <QDialog>

#include "ui_accountselectdialog.h"

class QAbstractItemModel;

// Lets the user pick one account from the account tree.
class AccountSelectDialog : public QDialog, public Ui::AccountSelectDialog
{
    Q_OBJECT

public:
    AccountSelectDialog(QAbstractItemModel* model, bool accountsOnly, QWidget* parent = nullptr);
    ~AccountSelectDialog() override;

    // Runs the dialog on the model with currentId preselected and the prompt shown;
    // the chosen id, or -1 when the user cancels.
    static qint32 selectAccount(QAbstractItemModel* accountModel, qint32 currentId, const QString& prompt);

    void accept() override;

public slots:
    void onHelpRequested();

private:
    bool accountsOnly;
};

#endif // ACCOUNTSELECTDIALOG_H
