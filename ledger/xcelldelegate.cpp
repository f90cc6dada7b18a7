#include "ledger/xcelldelegate.h"

#include <QMetaProperty>
#include <QVariant>
#include <QWidget>

namespace {

// Where an editor keeps the value it was given.
constexpr char givenValue[] = "xCellGivenValue";

// The editor's value as the base delegate reads and writes it: its user property.
QVariant editorValue(const QWidget* editor)
{
    const QMetaProperty property = editor->metaObject()->userProperty();
    return property.isValid() ? property.read(editor) : QVariant();
}

} // namespace

void XCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
    // Read back from the editor rather than the model, so that it compares like with like
    // when the edit ends. The view loads an open editor again when its cell changes.
    editor->setProperty(givenValue, editorValue(editor));
}

void XCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QVariant given = editor->property(givenValue);
    if (given.isValid() && editorValue(editor) == given)
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}
