#ifndef XLEDGERPAGE_H
#define XLEDGERPAGE_H

#include <QLineEdit>

#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"

// What the account and the envelope ledger pages do alike with their filter buttons, quick
// filter and filter dialog. A page has its config, model, tableView, editQuickFilter and
// updateBalances(); only the cleared column its filters select differs.
namespace XLedgerPage {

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
