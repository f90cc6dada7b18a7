#ifndef XENVELOPEVIEW_H
#define XENVELOPEVIEW_H

#include <QWidget>

#include "model/xfilter.h"

class QLabel;
class XTableView;

// The ledger page of one envelope: its name above its table of transactions.
class XEnvelopeView : public QWidget
{
    Q_OBJECT

public:
    XEnvelopeView(qint32 envelopeId, XViewFilterMode filterMode, QWidget* parent);
    ~XEnvelopeView() override;

    XViewFilterMode filterMode() const { return mode; }

    XTableView* tableView = nullptr;

public slots:
    int getId();
    void setFilterMode(XViewFilterMode filterMode);
    void onEditConfig();

private:
    qint32 id;
    XViewFilterMode mode;
    QLabel* labelEnvelopeName = nullptr;
};

#endif // XENVELOPEVIEW_H
