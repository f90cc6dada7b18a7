#ifndef XENVELOPEVIEW_H
#define XENVELOPEVIEW_H

#include <QWidget>

#include "ledger/xviewconfig.h"
#include "model/envelopelist.h"
#include "model/xfilter.h"
#include "ui_xenvelopeview.h"

class XModel;
class XTableView;

// The ledger page of one envelope: its name, the tool row with the filter buttons and the
// quick filter, the balance, and the table of its transactions. It follows its envelope and the envelopes under it:
// the balance on every change of any of them, the tab on a rename of its own, and it closes when its envelope goes.
class XEnvelopeView : public QWidget, public Ui::XEnvelopeView
{
    Q_OBJECT

public:
    XEnvelopeView(qint32 envelopeId, XViewFilterMode filterMode, QWidget* parent);
    ~XEnvelopeView() override;

    // The filter button last applied.
    XViewFilterMode filterMode() const { return mode; }
    void updateBalances();

    XViewConfig config;
    XModel* model = nullptr;
    XTableView* tableView = nullptr;

public slots:
    void envelopeChanged(int id, EnvelopeChange change);
    void envelopeDeleted(int id, int newId);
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

#endif // XENVELOPEVIEW_H
