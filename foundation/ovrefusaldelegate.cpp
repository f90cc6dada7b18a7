/*
 * Commits an edited text through the plain delegate, taking the model's refusal before and showing
 * it over the editor's view after.
 */
#include "foundation/ovrefusaldelegate.h"

#include "foundation/ovrefusalbox.h"

#include <QAbstractItemView>

void OvRefusalDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                     const QModelIndex& index) const
{
    ovTakeModelRefusal(model);
    QStyledItemDelegate::setModelData(editor, model, index);
    ovShowModelRefusal(ovEditorView(editor), model);
}
