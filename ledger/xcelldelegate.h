#ifndef XCELLDELEGATE_H
#define XCELLDELEGATE_H

#include <QStyledItemDelegate>

// The common base of the table delegates that edit transactions and split lines in
// place. An editor left with the very text it was given writes nothing back: a cell's
// text does not always stand for its value (the "0.00" of the column that does not hold
// the amount, an empty cleared mark, a two-digit year), so committing it unread could
// change what the user only looked at. Any other text goes to the model as usual.
class XCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

#endif // XCELLDELEGATE_H
