#include "ledger/xaccountview.h"

#include <QKeyEvent>

#include "ledger/xledgerpage.h"
#include "ledger/xtableprint.h"
#include "ledger/xtableview.h"
#include "panes/accountlistmodel.h"
#include "panes/accountlistwidget.h"
#include "shell/mainwindowface.h"

XAccountView::XAccountView(qint32 accountId, XViewFilterMode filterMode, QWidget* parent)
    : QWidget(parent)
    , config(0, accountId, filterMode)
{
    XLedgerPage::setUp(*this);

    accountChanged(accountId, AccountNameChanged);

    AccountList* accounts = &gMainWindow->document.accounts;
    connect(accounts, SIGNAL(accountChanged(int, AccountChange)), this,
            SLOT(accountChanged(int, AccountChange)));
    connect(accounts, SIGNAL(accountDeleted(int)), this, SLOT(accountDeleted(int)));
    XLedgerPage::connectToolRow(*this);
    setFilterMode(filterMode);
    setFocusProxy(tableView);
}

XAccountView::~XAccountView() = default;

int XAccountView::getId()
{
    return int(config.getId());
}

void XAccountView::updateBalances()
{
    XLedgerPage::showBalance(*this, *gMainWindow->document.accounts.accountById(config.getId()),
                             tr("Account Balance: "), tr("Cleared: "));
}

void XAccountView::accountChanged(int id, AccountChange change)
{
    if (id != config.getId())
        return;
    updateBalances();
    if (change != AccountNameChanged)
        return;
    XLedgerPage::showName(*this, labelAccountName, gMainWindow->document.accounts.accountById(id)->name,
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

void XAccountView::applyFilterMode(XViewFilterMode filterMode)
{
    mode = filterMode;
    XLedgerPage::applyFilterMode(*this, filterMode, 5);
}

void XAccountView::setFilterMode(XViewFilterMode filterMode)
{
    if (XLedgerPage::isButtonMode(filterMode))
        applyFilterMode(filterMode);
}

void XAccountView::onViewAll()
{
    applyFilterMode(XViewFilterMode::ViewAll);
}

void XAccountView::onViewPending()
{
    applyFilterMode(XViewFilterMode::ViewPending);
}

void XAccountView::onViewDeposits()
{
    applyFilterMode(XViewFilterMode::ViewDeposits);
}

void XAccountView::onViewChecks()
{
    applyFilterMode(XViewFilterMode::ViewChecks);
}

void XAccountView::onViewAlpha()
{
    applyFilterMode(XViewFilterMode::ViewAlpha);
}

void XAccountView::onViewImports()
{
    applyFilterMode(XViewFilterMode::ViewImports);
}

void XAccountView::onQuickFilter()
{
    XLedgerPage::quickFilter(*this);
}

void XAccountView::onViewConfig()
{
    XLedgerPage::runFilterDialog(*this);
}

void XAccountView::onPrint()
{
    XTablePrint::showMenu(tableView, btnPrint);
}

void XAccountView::onEditConfig()
{
    gMainWindow->runConfigDialog(1);
}

void XAccountView::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Account_Ledger"));
}

void XAccountView::keyPressEvent(QKeyEvent* event)
{
    if (!XLedgerPage::focusQuickFilter(*this, event))
        QWidget::keyPressEvent(event);
}
