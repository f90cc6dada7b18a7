#ifndef XLEDGERPAGEBASE_H
#define XLEDGERPAGEBASE_H

#include <QWidget>

#include "ledger/xviewconfig.h"
#include "model/xfilter.h"
#include "model/xitem.h"

class QKeyEvent;
class QLineEdit;
class QVBoxLayout;
class XModel;
class XTableView;

// What the account and the envelope ledger pages hold and do alike: the ledger's config,
// model and table view, the filter buttons, the quick filter, the filter dialog, the print
// menu and Ctrl+Q. A page adds its form, its node's slots and balance, its settings and help
// buttons, and the cleared column its filters select.
class XLedgerPageBase : public QWidget
{
    Q_OBJECT

public:
    ~XLedgerPageBase() override;

    // The filter button last applied.
    XViewFilterMode filterMode() const { return mode; }
    // The balance label, from the page's node.
    virtual void updateBalances() = 0;

    XViewConfig config;
    XModel* model = nullptr;
    XTableView* tableView = nullptr;

public slots:
    void onViewAll();
    void onViewConfig();
    void onViewPending();
    void onViewDeposits();
    void onViewChecks();
    void onViewAlpha();
    void onViewImports();
    void onQuickFilter();
    int getId();
    void setFilterMode(XViewFilterMode filterMode);
    void onPrint();

protected:
    XLedgerPageBase(LedgerSide side, qint32 id, XViewFilterMode filterMode, QWidget* parent);

    // Run once the page's form is set up: the model over the config and the table view in
    // the form's table layout. The quick filter and the print button are the form's, which
    // only the page knows.
    void setUpLedger(QVBoxLayout* tableLayout, QLineEdit* quickFilter, QWidget* printButton);

    // The cleared-state column that the pending, deposit, check and non-check filters
    // select: the account side's in an account ledger, the envelope side's in an envelope
    // ledger.
    XDataField clearedField() const
    {
        return config.getSide() == LedgerSide::Account ? XDataField::ActClr : XDataField::EnvClr;
    }

    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyFilterMode(XViewFilterMode filterMode);
    void selectNewest();

    XViewFilterMode mode = XViewFilterMode::ViewAll;
    QLineEdit* quickFilterEdit = nullptr;
    QString quickFilterTip; // the quick filter's own tip, shown while it refuses nothing
    QWidget* printMenuButton = nullptr;
};

#endif // XLEDGERPAGEBASE_H
