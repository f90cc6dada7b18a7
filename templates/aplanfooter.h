#ifndef APLANFOOTER_H
#define APLANFOOTER_H

#include <QWidget>

class QTableView;

// The strip under the plan's table that shows each column's total, as high as the table's
// header and cut into the header's section widths.
class APlanFooter : public QWidget
{
    Q_OBJECT

public:
    APlanFooter(QTableView* view, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTableView* view;
};

#endif // APLANFOOTER_H
