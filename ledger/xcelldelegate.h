#ifndef XCELLDELEGATE_H
#define XCELLDELEGATE_H

#include <QStyledItemDelegate>

// The common base of the table delegates that edit a cell in place: transactions, split
// lines and the allocation plan's cells. An editor left with the very text it was given writes nothing back: committing an
// unread text can still change what the user only looked at (an empty cleared mark turns
// pending, an empty amount cell reads as 0), so only a changed text goes to the model.
class XCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

#endif // XCELLDELEGATE_H
