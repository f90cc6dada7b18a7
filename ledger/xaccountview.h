#ifndef XACCOUNTVIEW_H
#define XACCOUNTVIEW_H

#include <QWidget>

#include "ledger/xviewconfig.h"
#include "model/accountlist.h"
#include "model/xfilter.h"
#include "ui_xaccountview.h"

class XModel;
class XTableView;

// The ledger page of one account: its name, the tool row with the filter buttons and the
// quick filter, the balance, and the table of its transactions. It follows its account:
// the balance on every change, the tab on a rename, and it closes when the account goes.
class XAccountView : public QWidget, public Ui::XAccountView
{
    Q_OBJECT

public:
    XAccountView(qint32 accountId, XViewFilterMode filterMode, QWidget* parent);
    ~XAccountView() override;

    // The filter button last applied.
    XViewFilterMode filterMode() const { return mode; }
    void updateBalances();

    XViewConfig config;
    XModel* model = nullptr;
    XTableView* tableView = nullptr;

public slots:
    void accountChanged(int id, AccountChange change);
    void accountDeleted(int id);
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
    void onEditConfig();
    void onPrint();
    void onHelpRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyFilterMode(XViewFilterMode filterMode);

    XViewFilterMode mode = XViewFilterMode::ViewAll;
};

#endif // XACCOUNTVIEW_H
