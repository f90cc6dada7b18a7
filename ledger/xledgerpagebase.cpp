#include "ledger/xledgerpagebase.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ledger/xcelldelegate.h"
#include "ledger/xmodel.h"
#include "ledger/xtableprint.h"
#include "ledger/xtableview.h"

XLedgerPageBase::XLedgerPageBase(LedgerSide side, qint32 id, XViewFilterMode filterMode, QWidget* parent)
    : QWidget(parent)
    , config(side, id, filterMode)
{}

XLedgerPageBase::~XLedgerPageBase() = default;

void XLedgerPageBase::setUpLedger(QVBoxLayout* tableLayout, QLineEdit* quickFilter, QWidget* printButton)
{
    model = new XModel(&config, this);
    tableView = new XTableView(model, this);
    tableLayout->addWidget(tableView);
    quickFilterEdit = quickFilter;
    quickFilterTip = quickFilter->toolTip();
    printMenuButton = printButton;
}

int XLedgerPageBase::getId()
{
    return int(config.getId());
}

void XLedgerPageBase::setFilterMode(XViewFilterMode filterMode)
{
    // Only the six filter buttons' modes; any other leaves the page as it is.
    switch (filterMode) {
    case XViewFilterMode::ViewAll:
    case XViewFilterMode::ViewPending:
    case XViewFilterMode::ViewDeposits:
    case XViewFilterMode::ViewChecks:
    case XViewFilterMode::ViewAlpha:
    case XViewFilterMode::ViewImports:
        applyFilterMode(filterMode);
        break;
    default:
        break;
    }
}

// The newest transaction, wherever the sort puts it.
void XLedgerPageBase::selectNewest()
{
    if (config.getSort().order != 0)
        tableView->selectFirstXItem(XDataField::Code);
    else
        tableView->selectLastXItem(XDataField::Code);
}

void XLedgerPageBase::applyFilterMode(XViewFilterMode filterMode)
{
    // The buttons take no focus: reading the rows anew would drop the cell being typed in.
    if (!XCellDelegate::finishEditing(tableView))
        return;
    mode = filterMode;
    config.setFilterMode(filterMode);
    // A filter button starts over without the quick filter, and without re-filtering for
    // the emptied text.
    quickFilterEdit->blockSignals(true);
    quickFilterEdit->clear();
    quickFilterEdit->blockSignals(false);
    quickFilterEdit->setToolTip(quickFilterTip);
    updateBalances();
    model->refresh(true);
    switch (filterMode) {
    case XViewFilterMode::ViewAll:
        selectNewest();
        break;
    case XViewFilterMode::ViewImports:
        tableView->selectLastXItem(XDataField::Code);
        break;
    default:
        tableView->selectFirstXItem(clearedField());
        break;
    }
    tableView->setFocus(Qt::OtherFocusReason);
}

void XLedgerPageBase::onViewAll()
{
    applyFilterMode(XViewFilterMode::ViewAll);
}

void XLedgerPageBase::onViewPending()
{
    applyFilterMode(XViewFilterMode::ViewPending);
}

void XLedgerPageBase::onViewDeposits()
{
    applyFilterMode(XViewFilterMode::ViewDeposits);
}

void XLedgerPageBase::onViewChecks()
{
    applyFilterMode(XViewFilterMode::ViewChecks);
}

void XLedgerPageBase::onViewAlpha()
{
    applyFilterMode(XViewFilterMode::ViewAlpha);
}

void XLedgerPageBase::onViewImports()
{
    applyFilterMode(XViewFilterMode::ViewImports);
}

void XLedgerPageBase::onQuickFilter()
{
    config.setQuickFilter(quickFilterEdit->text());
    // A refused date is searched as text only; the field's tip says why while it stands.
    const QString& refusal = config.filter.quickRefusal;
    quickFilterEdit->setToolTip(refusal.isEmpty() ? quickFilterTip : refusal);
    model->refresh(true);
    selectNewest();
}

void XLedgerPageBase::onViewConfig()
{
    if (!XCellDelegate::finishEditing(tableView))
        return;
    // Over the window of the ledger, not wherever the screen would put a dialog of its own.
    if (!config.runDialog(this))
        return;
    // The quick filter's text stays in the edit and in the config.
    updateBalances();
    model->refresh(true);
    selectNewest();
    tableView->setFocus(Qt::OtherFocusReason);
}

void XLedgerPageBase::onPrint()
{
    if (!XCellDelegate::finishEditing(tableView))
        return;
    XTablePrint::showMenu(tableView, printMenuButton);
}

void XLedgerPageBase::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Q puts the focus into the quick filter with its text selected.
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_Q) {
        quickFilterEdit->setFocus(Qt::OtherFocusReason);
        quickFilterEdit->selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}
