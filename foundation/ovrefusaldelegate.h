#ifndef OVREFUSALDELEGATE_H
#define OVREFUSALDELEGATE_H

#include <QStyledItemDelegate>

// The plain delegate, which shows the refusal its model kept for a text it refused, over
// the view being edited. Shown while the view is still committing, so that the focus the
// box takes does not commit the same text again.
class OvRefusalDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

#endif // OVREFUSALDELEGATE_H
