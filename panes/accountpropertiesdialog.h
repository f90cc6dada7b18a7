#ifndef ACCOUNTPROPERTIESDIALOG_H
#define ACCOUNTPROPERTIESDIALOG_H

#include <QDate>
#include <QDialog>
#include <QString>

#include "foundation/ovmoney.h"
#include "model/accountlist.h"
#include "ui_accountpropertiesdialog.h"

// A new account's opening balance as the properties dialog takes it; an amount of 0 asks
// for no opening transaction.
struct StartBalance
{
    OvMoney amount;
    QDate date;
    QString note;
};

// Edits one account or group: name, type, description and web address, and for a new
// account its starting balance. It works on the caller's copy of the properties and writes
// it back only when OK passes the name check; the caller applies it to the tree. An account
// stays an account and a group a group: a group offers only "Group", an account only the
// six account types.
class AccountPropertiesDialog : public QDialog, public Ui::AccountPropertiesDialog
{
    Q_OBJECT

public:
    AccountPropertiesDialog(AccountProperties* properties, bool isNew, QWidget* parent = nullptr);
    ~AccountPropertiesDialog() override;

    void accept() override;

    // Filled by an accepted dialog for a new account that is not a group.
    StartBalance startBalance;

public slots:
    void onHelpRequested();

private:
    AccountProperties* properties;
    bool isNew;
};

#endif // ACCOUNTPROPERTIESDIALOG_H
