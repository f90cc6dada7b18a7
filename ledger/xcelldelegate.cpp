#include "ledger/xcelldelegate.h"

#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPointer>
#include <QTextDocument>
#include <QToolTip>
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

// Notes, while it lives, whether a dialog came up: a model that refused a text with a box
// has said why, and a second box would only repeat it.
class DialogWatch : public QObject
{
public:
    DialogWatch() { qApp->installEventFilter(this); }
    ~DialogWatch() override { qApp->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched))
            seen = true;
        return false;
    }
};

} // namespace

bool XCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                              const QModelIndex& index)
{
    if (event && view && event->type() == QEvent::ToolTip && index.isValid()) {
        const QString tip = index.data(Qt::ToolTipRole).toString();
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal),
                               view->viewport(), option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void XCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
    // Read back from the editor rather than the model, so that it compares like with like
    // when the edit ends. The view loads an open editor again when its cell changes.
    editor->setProperty(givenValue, editorValue(editor));
}

void XCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    commit(editor, model, index);
}

bool XCellDelegate::commit(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index,
                           bool* told) const
{
    if (told)
        *told = false;
    const QVariant given = editor->property(givenValue);
    if (given.isValid() && editorValue(editor) == given)
        return true;
    // As the base delegate writes it: the editor's user property, as the edit value. A
    // refusal is shown over the view being edited while it is still committing, so the
    // focus the box takes does not commit the text a second time.
    ovTakeModelRefusal(model);
    if (model->setData(index, editorValue(editor), Qt::EditRole))
        return true;
    const bool shown = ovShowModelRefusal(ovEditorView(editor), model);
    if (told)
        *told = shown;
    return false;
}

namespace {

// The open cell editor of a view inside scope that the focus has left (to a button that took
// it, to a box): what it holds was typed and is not yet the cell's.
QWidget* openCellEditor(QWidget* scope, QAbstractItemView** viewOut)
{
    for (QAbstractItemView* view : scope->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible())
            continue;
        QWidget* editor = view->indexWidget(view->currentIndex());
        if (editor && editor->isVisible() && editor->parentWidget() == view->viewport()) {
            *viewOut = view;
            return editor;
        }
    }
    return nullptr;
}

} // namespace

bool XCellDelegate::finishEditing(QWidget* scope)
{
    if (!scope)
        return true;
    QWidget* focus = QApplication::focusWidget();
    const bool focusInside = focus && (focus == scope || scope->isAncestorOf(focus));

    // A cell editor lies on its view's viewport, with the focus in it.
    for (QWidget* w = focusInside ? focus : nullptr; w && w != scope; w = w->parentWidget()) {
        auto* view =
            qobject_cast<QAbstractItemView*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
        if (!view || w->parentWidget() != view->viewport())
            continue;
        if (view->indexWidget(view->currentIndex()) != w)
            break;
        return finishCellEdit(view, w);
    }
    QAbstractItemView* view = nullptr;
    if (QWidget* editor = openCellEditor(scope, &view))
        return finishCellEdit(view, editor);
    if (!focusInside)
        return true;

    // A field finishes its edit as when the focus leaves it: its validators rewrite the
    // text and its reactions follow.
    if (auto* field = qobject_cast<QLineEdit*>(focus))
        emit field->editingFinished();
    return true;
}

bool XCellDelegate::finishCellEdit(QAbstractItemView* view, QWidget* editor)
{
    const QModelIndex index = view->currentIndex();
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
    const auto* cell = dynamic_cast<const XCellDelegate*>(delegate);
    // The text was refused with a box already, when the focus left for the command's
    // button: the box is not shown again, and the command does not run.
    if (cell && cell->refused(editor)) {
        editor->setFocus(Qt::OtherFocusReason);
        return false;
    }
    bool taken = true;
    bool told = false;
    {
        // As the view commits: a box the model shows takes the focus, which must not end
        // the edit a second time and show the box again.
        QPointer<QWidget> guarded(editor);
        if (delegate)
            editor->removeEventFilter(delegate);
        const DialogWatch watch;
        if (cell)
            taken = cell->commit(editor, view->model(), index);
        else if (delegate)
            delegate->setModelData(editor, view->model(), index);
        told = watch.seen;
        if (guarded && delegate)
            guarded->installEventFilter(delegate);
        if (!guarded)
            return taken;
    }
    // A refusal the model announced may have reset the rows and so closed the editor.
    const bool open = view->indexWidget(index) == editor;
    if (!taken && cell && cell->keepsRefusedText()) {
        if (open && told) {
            cell->noteRefused(editor);
            editor->setFocus(Qt::OtherFocusReason);
        } else if (open) {
            // The box takes the focus, which would end the edit and drop the text; the
            // editor waits for the user's answer instead.
            QPointer<QWidget> kept(editor);
            editor->removeEventFilter(delegate);
            ovShowRefusal(
                view->window(),
                {tr("Unfinished Edit"), tr("The cell you are editing holds a value that cannot be stored. "
                                           "Correct it, or press Escape to undo the edit, then try again.")});
            if (kept) {
                kept->installEventFilter(delegate);
                kept->setFocus(Qt::OtherFocusReason);
            }
        }
        return false;
    }
    if (open && delegate)
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}
