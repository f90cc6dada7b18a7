#ifndef XTABLEDELEGATE_H
#define XTABLEDELEGATE_H

#include "ledger/xcelldelegate.h"

// The cell editors of a ledger table: the account, envelope and other-side cells complete
// over the names they may take and end the edit on a pick; the Payable To cell completes
// over the ledger's recent payees and hands a pick to the view, which offers to fill the
// whole transaction from it. Every other cell takes plain text, read by the model when it
// is committed.
class XTableDelegate : public XCellDelegate
{
    Q_OBJECT

public:
    using XCellDelegate::XCellDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    // Ctrl+Return in an open cell is the ledger's command that opens the transaction editor.
    // The view commits and closes the cell itself before the editor opens, so the key must
    // not also queue the base delegate's commit and close of a cell editor gone by then.
    bool eventFilter(QObject* editor, QEvent* event) override;
    // A refused text of a ledger cell would otherwise be lost from the ledger unseen.
    bool keepsRefusedText() const override { return true; }
};

#endif // XTABLEDELEGATE_H
