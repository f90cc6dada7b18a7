/*
 * Wraps the account tree in a modal choice. The constructor hands the model to accountView through
 * setUpTreeChoice, selectAccount preselects an id and runs the dialog through runTreeChoice, and
 * accept refuses a group when accountsOnly is set.
 */
#include "panes/accountselectdialog.h"

#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "panes/treechoice.h"
#include "shell/mainwindowface.h"

AccountSelectDialog::AccountSelectDialog(QAbstractItemModel* model, bool flag, QWidget* parent)
    : QDialog(parent)
    , accountsOnly(flag)
{
    setupUi(this);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &AccountSelectDialog::onHelpRequested);
    setUpTreeChoice(this, accountView, model);
}

AccountSelectDialog::~AccountSelectDialog() = default;

qint32 AccountSelectDialog::selectAccount(QAbstractItemModel* accountModel, qint32 currentId,
                                          const QString& prompt)
{
    // The preselected account must exist; the tree throws for an id it does not know.
    document().accounts.accountById(currentId);
    // The static entry passes true, so it asks for an account and never accepts a group.
    AccountSelectDialog dialog(accountModel, true, gMainWindow);
    return runTreeChoice(&dialog, dialog.accountView, dialog.label, currentId, prompt);
}

void AccountSelectDialog::accept()
{
    if (accountsOnly) {
        const qint32 id = chosenTreeId(accountView);
        // A negative id, meaning nothing chosen, is not checked and reaches QDialog::accept.
        if (id >= 0 && document().accounts.accountById(id)->isGroup()) {
            ovShowRefusal(this, {tr("Invalid Account"),
                                 tr("You have selected an Account Group. You must select an Account.")});
            return;
        }
    }
    QDialog::accept();
}

void AccountSelectDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Select_Account"));
}
