#ifndef XTABLEVIEW_H
#define XTABLEVIEW_H

#include <QTableView>

// The ledger table of one account or envelope page; it takes the keyboard focus when its
// page is shown.
class XTableView : public QTableView
{
    Q_OBJECT

public:
    explicit XTableView(QWidget* parent = nullptr);
    ~XTableView() override;
};

#endif // XTABLEVIEW_H
