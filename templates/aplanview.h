#ifndef APLANVIEW_H
#define APLANVIEW_H

#include <QStyledItemDelegate>

#include "foundation/ovtableview.h"

class APlanModel;
class QMouseEvent;

// Edits a plan cell in a plain line edit; the model reads and cleans the typed text.
class APlanTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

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

protected:
    // The base opens no editor on a double-click; here it edits the selected cell.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    APlanModel* planModel;
};

#endif // APLANVIEW_H
