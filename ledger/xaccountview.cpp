/*
 * Builds and keeps up the ledger page of one account. The constructor lays out the form and shows
 * the name and balance once. It then subscribes to the account list, so that later changes of that
 * account redraw the balance and, on a rename, the name. The account's deletion closes and frees
 * the page.
 */
#include "ledger/xaccountview.h"

#include "ledger/xledgerpage.h"
#include "ledger/xtableview.h"
#include "panes/accountlistmodel.h"
#include "panes/accountlistwidget.h"
#include "shell/mainwindowface.h"

XAccountView::XAccountView(qint32 accountId, XViewFilterMode filterMode, QWidget* parent)
    : XLedgerPageBase(LedgerSide::Account, accountId, filterMode, parent)
{
    setupUi(this);
    setUpLedger(tableLayout, editQuickFilter, btnPrint);
    // On a narrow screen the name gives up room before the balance beside it does.
    labelAccountName->setMinimumWidth(1);

    // Called directly, with a rename, so the first paint shows both name and balance before any
    // signal arrives.
    accountChanged(accountId, AccountNameChanged);

    AccountList* accounts = &document().accounts;
    connect(accounts, SIGNAL(accountChanged(int, AccountChange)), this,
            SLOT(accountChanged(int, AccountChange)));
    connect(accounts, SIGNAL(accountDeleted(int)), this, SLOT(accountDeleted(int)));
    XLedgerPage::connectToolRow(*this);
    setFilterMode(filterMode);
    setFocusProxy(tableView);
}

XAccountView::~XAccountView() = default;

void XAccountView::updateBalances()
{
    // The account is dereferenced unchecked; accountDeleted removes the page before its id stops
    // naming one.
    XLedgerPage::showBalance(*this, *document().accounts.accountById(config.getId()), tr("Account Balance: "),
                             tr("Cleared: "));
}

void XAccountView::accountChanged(int id, AccountChange change)
{
    if (id != config.getId())
        return;
    updateBalances();
    // Every change but a rename ends here, once the balance is redrawn.
    if (change != AccountNameChanged)
        return;
    XLedgerPage::showName(*this, labelAccountName, document().accounts.accountById(id)->name,
                          [id]() { return gMainWindow->accountListWidget()->listModel->accountIcon(id); });
}

void XAccountView::accountDeleted(int id)
{
    if (id != config.getId())
        return;
    close();
    // The list emits this while it still holds the account; nothing of the page may be
    // touched after the delete.
    delete this;
}

void XAccountView::onEditConfig()
{
    gMainWindow->runConfigDialog(ConfigPage::Accounts);
}

void XAccountView::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Account_Ledger"));
}
