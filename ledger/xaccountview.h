#ifndef XACCOUNTVIEW_H
#define XACCOUNTVIEW_H

#include <QWidget>

#include "model/xfilter.h"

class QLabel;
class XTableView;

// The ledger page of one account: its name above its table of transactions.
class XAccountView : public QWidget
{
    Q_OBJECT

public:
    XAccountView(qint32 accountId, XViewFilterMode filterMode, QWidget* parent);
    ~XAccountView() override;

    XViewFilterMode filterMode() const { return mode; }

    XTableView* tableView = nullptr;

public slots:
    int getId();
    void setFilterMode(XViewFilterMode filterMode);
    void onEditConfig();

private:
    qint32 id;
    XViewFilterMode mode;
    QLabel* labelAccountName = nullptr;
};

#endif // XACCOUNTVIEW_H
