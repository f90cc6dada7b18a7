#ifndef APLANVIEW_H
#define APLANVIEW_H

#include "foundation/ovtableview.h"
#include "ledger/xcelldelegate.h"

class APlanModel;
class QMouseEvent;

// Edits a plan cell in a plain line edit; the model reads and cleans the typed text. A cell
// left as it was opened writes nothing: its text is the amount rounded to the view, and
// reading that back would move a template whose frequency differs from the view's.
class APlanTableDelegate : public XCellDelegate
{
    Q_OBJECT

public:
    using XCellDelegate::XCellDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

// The allocation plan's table: envelope names and amounts typed in place, Tab and Backtab
// moving from cell to cell, header clicks sorting, and column proportions kept from one
// plan to the next.
class APlanView : public OvTableView
{
    Q_OBJECT

public:
    APlanView(APlanModel* model, QWidget* parent);
    // Stores the width weights the user left.
    ~APlanView() override;

    void loadSettings();

    // A column is never narrower than its heading, a template's name among them, nor an
    // amount column than its widest figure or its total.
    int columnFloor(int section) const override;

protected:
    // The base opens no editor on a double-click; here it edits the selected cell.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    APlanModel* planModel;
};

#endif // APLANVIEW_H
