#ifndef XENVELOPEVIEW_H
#define XENVELOPEVIEW_H

#include "ledger/xledgerpagebase.h"
#include "model/envelopelist.h"
#include "ui_xenvelopeview.h"

// The ledger page of one envelope: its name, the tool row with the filter buttons and the
// quick filter, the balance, and the table of its transactions. It follows its envelope and the envelopes under it:
// the balance on every change of any of them, the tab on a rename of its own, and it closes when its envelope goes.
class XEnvelopeView : public XLedgerPageBase, public Ui::XEnvelopeView
{
    Q_OBJECT

public:
    XEnvelopeView(qint32 envelopeId, XViewFilterMode filterMode, QWidget* parent);
    ~XEnvelopeView() override;

    void updateBalances() override;

public slots:
    void envelopeChanged(int id, EnvelopeChange change);
    void envelopeDeleted(int id, int newId);
    void onEditConfig();
    void onHelpRequested();

protected:
};

#endif // XENVELOPEVIEW_H
