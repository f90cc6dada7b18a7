#include "panes/accountselectdialog.h"

#include "shell/mainwindowface.h"
#include "panes/accountlistmodel.h"

#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>

AccountSelectDialog::AccountSelectDialog(QAbstractItemModel* model, bool flag, QWidget* parent)
    : QDialog(parent)
    , accountsOnly(flag)
{
    setupUi(this);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &AccountSelectDialog::onHelpRequested);
    accountView->setModel(model);
    if (auto* tree = qobject_cast<AccountListModel*>(model))
        tree->restoreExpanded(accountView);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

AccountSelectDialog::~AccountSelectDialog() = default;

qint32 AccountSelectDialog::selectAccount(QAbstractItemModel* accountModel, qint32 currentId,
                                          const QString& prompt)
{
    AccountSelectDialog dialog(accountModel, true, gMainWindow);
    if (auto* tree = qobject_cast<AccountListModel*>(accountModel))
        dialog.accountView->setCurrentIndex(tree->indexOfId(currentId));
    dialog.label->setText(prompt);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    const QModelIndexList selected = dialog.accountView->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : AccountListModel::idOf(selected.first());
}

void AccountSelectDialog::accept()
{
    if (accountsOnly) {
        const QModelIndexList selected = accountView->selectionModel()->selectedIndexes();
        if (!selected.isEmpty()
            && gMainWindow->document.accounts.isGroup(AccountListModel::idOf(selected.first()))) {
            QMessageBox::warning(this, tr("Invalid Account"),
                                 tr("You have selected an Account Group. You must select an Account."),
                                 QMessageBox::Ok);
            return;
        }
    }
    QDialog::accept();
}

void AccountSelectDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Select_Account"));
}
