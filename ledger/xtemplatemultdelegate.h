#ifndef XTEMPLATEMULTDELEGATE_H
#define XTEMPLATEMULTDELEGATE_H

#include "ledger/xcelldelegate.h"

// The cell editors of the split-line table: the envelope or account column completes over
// the names the line may take, the other columns take plain text (amounts are evaluated
// when they are committed).
class XTemplateMultDelegate : public XCellDelegate
{
public:
    using XCellDelegate::XCellDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    // A name or amount the line refuses stays in the editor when a command ends the edit,
    // as in a ledger cell.
    bool keepsRefusedText() const override { return true; }
};

#endif // XTEMPLATEMULTDELEGATE_H
