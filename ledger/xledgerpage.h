#ifndef XLEDGERPAGE_H
#define XLEDGERPAGE_H

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <functional>

#include "foundation/ovmoney.h"
#include "foundation/ovtextwidth.h"
#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "shell/maintabviewface.h"
#include "shell/mainwindowface.h"

// What the account and the envelope ledger pages do alike: set up their ledger and tool
// row, show their balance and name, and run their filter buttons, quick filter and filter
// dialog. A page has its form's widgets, its config, model, tableView and updateBalances();
// its node, texts, slots and the cleared column its filters select are its own.
namespace XLedgerPage {

// The form, then the model over the page's config and the table view in the table layout.
template <class Page>
void setUp(Page& page)
{
    page.setupUi(&page);
    page.model = new XModel(&page.config, &page);
    page.tableView = new XTableView(page.model, &page);
    page.tableLayout->addWidget(page.tableView);
}

// Each tool button to the page or its table view, then the quick filter, which reads the
// text from the edit itself.
template <class Page>
void connectToolRow(Page& page)
{
    XTableView* table = page.tableView;
    QObject::connect(page.btnAddItem, SIGNAL(clicked()), table, SLOT(editXItem()));
    QObject::connect(page.btnDelItem, SIGNAL(clicked()), table, SLOT(deleteXItem()));
    QObject::connect(page.btnViewConfig, SIGNAL(clicked()), &page, SLOT(onViewConfig()));
    QObject::connect(page.btnAll, SIGNAL(clicked()), &page, SLOT(onViewAll()));
    QObject::connect(page.btnRefresh, SIGNAL(clicked()), table, SLOT(onRefresh()));
    QObject::connect(page.btnPending, SIGNAL(clicked()), &page, SLOT(onViewPending()));
    QObject::connect(page.btnDeposits, SIGNAL(clicked()), &page, SLOT(onViewDeposits()));
    QObject::connect(page.btnChecks, SIGNAL(clicked()), &page, SLOT(onViewChecks()));
    QObject::connect(page.btnAlpha, SIGNAL(clicked()), &page, SLOT(onViewAlpha()));
    QObject::connect(page.btnSearchReplace, SIGNAL(clicked()), table, SLOT(onSearchReplace()));
    QObject::connect(page.btnPrint, SIGNAL(clicked()), &page, SLOT(onPrint()));
    QObject::connect(page.btnConfig, SIGNAL(clicked()), &page, SLOT(onEditConfig()));
    QObject::connect(page.btnHelp, SIGNAL(clicked()), &page, SLOT(onHelpRequested()));
    QObject::connect(page.btnWWW, SIGNAL(clicked()), table, SLOT(onSearchWWW()));
    QObject::connect(page.editQuickFilter, SIGNAL(textEdited(const QString&)), &page, SLOT(onQuickFilter()));

    // Taken before any layout pass has sized the button, as the tool row expects.
    page.frQuickFilter->setMinimumHeight(page.btnHelp->height() - 2);
    page.frQuickFilter->setMaximumHeight(page.btnHelp->height() - 2);
    page.editQuickFilter->setMinimumWidth(
        ovLineEditWidthFor(page.editQuickFilter, page.editQuickFilter->placeholderText()));
}

// The node's balance, or its cleared balance when the config totals that, in red below
// zero, after the prefix of the kind shown.
template <class Page, class Node>
void showBalance(Page& page, const Node& node, const QString& balancePrefix, const QString& clearedPrefix)
{
    const bool amount = page.config.getTotalKind() == XTotalKind::Amount;
    const qint64 value = amount ? node.balance() : node.clearedBalance();
    const QString colour = value < 0 ? QStringLiteral("red") : QStringLiteral("black");
    page.balanceAmount->setText(QStringLiteral("<font color='") + colour + QStringLiteral("'>")
                                + (amount ? balancePrefix : clearedPrefix)
                                + OvMoney::fromRaw(value).formatMoney(Separators)
                                + QStringLiteral("</font>"));
}

// A renamed node's name in the page's tab, once the page has one, and in its name label;
// icon, when given, is asked for the tab's icon first.
template <class Page>
void showName(Page& page, QLabel* nameLabel, const QString& name,
              const std::function<QIcon()>& icon = nullptr)
{
    MainTabViewFace* tabs = gMainWindow->tabView();
    const int index = tabs ? tabs->indexOf(&page) : -1;
    if (index != -1) {
        if (icon)
            tabs->setTabIcon(index, icon());
        tabs->setTabText(index, name.leftJustified(10, QLatin1Char(' ')));
    }
    nameLabel->setText(name);
}

// Ctrl+Q puts the focus into the quick filter with its text selected; answers whether the
// key was that one.
template <class Page>
bool focusQuickFilter(Page& page, const QKeyEvent* event)
{
    if (event->modifiers() != Qt::ControlModifier || event->key() != Qt::Key_Q)
        return false;
    page.editQuickFilter->setFocus(Qt::OtherFocusReason);
    page.editQuickFilter->selectAll();
    return true;
}

// The six filter buttons; any other mode leaves a page as it is.
inline bool isButtonMode(XViewFilterMode mode)
{
    switch (mode) {
    case XViewFilterMode::ViewAll:
    case XViewFilterMode::ViewPending:
    case XViewFilterMode::ViewDeposits:
    case XViewFilterMode::ViewChecks:
    case XViewFilterMode::ViewAlpha:
    case XViewFilterMode::ViewImports:
        return true;
    default:
        return false;
    }
}

// The newest transaction, wherever the sort puts it.
template <class Page>
void selectNewest(Page& page)
{
    if (page.config.getSort().order != 0)
        page.tableView->selectFirstXItem(10);
    else
        page.tableView->selectLastXItem(10);
}

template <class Page>
void applyFilterMode(Page& page, XViewFilterMode mode, XDataField clearedField)
{
    page.config.setFilterMode(mode);
    // A filter button starts over without the quick filter, and without re-filtering for
    // the emptied text.
    page.editQuickFilter->blockSignals(true);
    page.editQuickFilter->clear();
    page.editQuickFilter->blockSignals(false);
    page.updateBalances();
    page.model->refresh(true);
    switch (mode) {
    case XViewFilterMode::ViewAll:
        selectNewest(page);
        break;
    case XViewFilterMode::ViewImports:
        page.tableView->selectLastXItem(10);
        break;
    default:
        page.tableView->selectFirstXItem(clearedField);
        break;
    }
    page.tableView->setFocus(Qt::OtherFocusReason);
}

template <class Page>
void quickFilter(Page& page)
{
    page.config.setQuickFilter(page.editQuickFilter->text());
    page.model->refresh(true);
    selectNewest(page);
}

template <class Page>
void runFilterDialog(Page& page)
{
    if (!page.config.runDialog(nullptr))
        return;
    // The quick filter's text stays in the edit and in the config.
    page.updateBalances();
    page.model->refresh(true);
    selectNewest(page);
    page.tableView->setFocus(Qt::OtherFocusReason);
}

} // namespace XLedgerPage

#endif // XLEDGERPAGE_H
