#ifndef XLEDGERPAGE_H
#define XLEDGERPAGE_H

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <functional>

#include "foundation/ovmoney.h"
#include "foundation/ovtextwidth.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "shell/maintabviewface.h"
#include "shell/mainwindowface.h"

// What the account and the envelope ledger pages do alike with their forms, whose widgets
// XLedgerPageBase cannot reach: wire their tool row and show their balance and name. A page
// has its form's widgets and what XLedgerPageBase holds; its node and texts are its own.
namespace XLedgerPage {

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
    // A name is the user's text, or a bank's: shown as written, never as markup.
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setText(name);
}

} // namespace XLedgerPage

#endif // XLEDGERPAGE_H
