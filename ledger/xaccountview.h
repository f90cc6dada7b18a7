#ifndef XACCOUNTVIEW_H
#define XACCOUNTVIEW_H

#include "ledger/xledgerpagebase.h"
#include "model/accountlist.h"
#include "ui_xaccountview.h"

// The ledger page of one account: its name, the tool row with the filter buttons and the
// quick filter, the balance, and the table of its transactions. It follows its account:
// the balance on every change, the tab on a rename, and it closes when the account goes.
class XAccountView : public XLedgerPageBase, public Ui::XAccountView
{
    Q_OBJECT

public:
    XAccountView(qint32 accountId, XViewFilterMode filterMode, QWidget* parent);
    ~XAccountView() override;

    void updateBalances() override;

public slots:
    void accountChanged(int id, AccountChange change);
    void accountDeleted(int id);
    void onEditConfig();
    void onHelpRequested();

protected:
};

#endif // XACCOUNTVIEW_H
