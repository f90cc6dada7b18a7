#include "ledger/xaccountview.h"

#include <QKeyEvent>

#include "foundation/ovmoney.h"
#include "foundation/ovtextwidth.h"
#include "ledger/xledgerpage.h"
#include "ledger/xmodel.h"
#include "ledger/xtableprint.h"
#include "ledger/xtableview.h"
#include "panes/accountlistmodel.h"
#include "panes/accountlistwidget.h"
#include "shell/maintabviewface.h"
#include "shell/mainwindowface.h"

XAccountView::XAccountView(qint32 accountId, XViewFilterMode filterMode, QWidget* parent)
    : QWidget(parent)
    , config(0, accountId, filterMode)
{
    setupUi(this);
    model = new XModel(&config, this);
    tableView = new XTableView(model, this);
    tableLayout->addWidget(tableView);

    accountChanged(accountId, AccountNameChanged);

    AccountList* accounts = &gMainWindow->document.accounts;
    connect(accounts, SIGNAL(accountChanged(int, AccountChange)), this,
            SLOT(accountChanged(int, AccountChange)));
    connect(accounts, SIGNAL(accountDeleted(int)), this, SLOT(accountDeleted(int)));
    connect(btnAddItem, SIGNAL(clicked()), tableView, SLOT(editXItem()));
    connect(btnDelItem, SIGNAL(clicked()), tableView, SLOT(deleteXItem()));
    connect(btnViewConfig, SIGNAL(clicked()), this, SLOT(onViewConfig()));
    connect(btnAll, SIGNAL(clicked()), this, SLOT(onViewAll()));
    connect(btnRefresh, SIGNAL(clicked()), tableView, SLOT(onRefresh()));
    connect(btnPending, SIGNAL(clicked()), this, SLOT(onViewPending()));
    connect(btnDeposits, SIGNAL(clicked()), this, SLOT(onViewDeposits()));
    connect(btnChecks, SIGNAL(clicked()), this, SLOT(onViewChecks()));
    connect(btnAlpha, SIGNAL(clicked()), this, SLOT(onViewAlpha()));
    connect(btnSearchReplace, SIGNAL(clicked()), tableView, SLOT(onSearchReplace()));
    connect(btnPrint, SIGNAL(clicked()), this, SLOT(onPrint()));
    connect(btnConfig, SIGNAL(clicked()), this, SLOT(onEditConfig()));
    connect(btnHelp, SIGNAL(clicked()), this, SLOT(onHelpRequested()));
    connect(btnWWW, SIGNAL(clicked()), tableView, SLOT(onSearchWWW()));
    connect(editQuickFilter, SIGNAL(textEdited(const QString&)), this, SLOT(onQuickFilter()));

    // Taken before any layout pass has sized the button, as the tool row expects.
    frQuickFilter->setMinimumHeight(btnHelp->height() - 2);
    frQuickFilter->setMaximumHeight(btnHelp->height() - 2);
    editQuickFilter->setMinimumWidth(ovLineEditWidthFor(editQuickFilter, editQuickFilter->placeholderText()));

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
    const XTotalKind kind = config.getTotalKind();
    const AccountNode* node = gMainWindow->document.accounts.accountById(config.getId());
    const qint64 amount = kind == XTotalKind::Amount ? node->balance() : node->clearedBalance();
    const QString prefix = kind == XTotalKind::Amount ? tr("Account Balance: ") : tr("Cleared: ");
    const QString colour = amount < 0 ? QStringLiteral("red") : QStringLiteral("black");
    balanceAmount->setText(QStringLiteral("<font color='") + colour + QStringLiteral("'>") + prefix
                           + OvMoney::fromRaw(amount).formatMoney(Separators) + QStringLiteral("</font>"));
}

void XAccountView::accountChanged(int id, AccountChange change)
{
    if (id != config.getId())
        return;
    updateBalances();
    if (change != AccountNameChanged)
        return;
    const QString name = gMainWindow->document.accounts.accountById(id)->name;
    MainTabViewFace* tabs = gMainWindow->tabView();
    const int index = tabs ? tabs->indexOf(this) : -1;
    if (index != -1) {
        tabs->setTabIcon(index, gMainWindow->accountListWidget()->listModel->accountIcon(id));
        tabs->setTabText(index, name.leftJustified(10, QLatin1Char(' ')));
    }
    labelAccountName->setText(name);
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
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Q) {
        editQuickFilter->setFocus(Qt::OtherFocusReason);
        editQuickFilter->selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}
