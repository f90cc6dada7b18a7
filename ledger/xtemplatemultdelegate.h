#ifndef XTEMPLATEMULTDELEGATE_H
#define XTEMPLATEMULTDELEGATE_H

#include "ledger/xcelldelegate.h"

#include <QPointer>

// The cell editors of the split-line table: the envelope or account column completes over
// the names the line may take, the other columns take plain text (amounts are evaluated
// when they are committed).
class XTemplateMultDelegate : public XCellDelegate
{
public:
    using XCellDelegate::XCellDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // Whether the editor holds the text its line refused at its last commit, with a box
    // that said why: the view keeps the editor open on its cell with the text as typed, for
    // the user to correct it or to put the line's value back with Escape.
    bool refused(const QWidget* editor) const override;

protected:
    // A name or amount the line refuses stays in the editor when a command ends the edit,
    // as in a ledger cell.
    bool keepsRefusedText() const override { return true; }
    void noteRefused(QWidget* editor) const override;

private:
    mutable QPointer<QWidget> refusedEditor;
    mutable QString refusedText;
};

#endif // XTEMPLATEMULTDELEGATE_H
