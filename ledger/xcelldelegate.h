#ifndef XCELLDELEGATE_H
#define XCELLDELEGATE_H

#include <QStyledItemDelegate>

class QAbstractItemView;

// The common base of the table delegates that edit a cell in place: transactions, split
// lines and the allocation plan's cells. An editor left with the very text it was given writes nothing back: committing an
// unread text can still change what the user only looked at (an empty cleared mark turns
// pending, an empty amount cell reads as 0), so only a changed text goes to the model.
class XCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // A cell's tooltip (a memo) as plain text: the toolkit would render markup in it and
    // load the images it names from the disk.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // Ends the edit that holds the focus inside scope as if the user had left it, before a
    // command acts: an open cell editor's text is committed and the editor closed, a form
    // field's edit is finished. Answers false when a cell refuses its text: the message
    // says so, the editor stays open with the text, and the command must not run.
    // An editor whose focus has gone (to the button of the command) is finished too.
    static bool finishEditing(QWidget* scope);

    // Whether the editor holds the very text the model refused at its last commit, with a
    // box that said why; such a text is not committed (nor its box shown) again.
    virtual bool refused(const QWidget*) const { return false; }

protected:
    // Whether a text the model refuses keeps the editor open when a command finishes the
    // edit. Otherwise the refusal is taken as leaving the cell takes it: the text is dropped.
    virtual bool keepsRefusedText() const { return false; }

    // Writes a changed text to the model; false when the model did not take it. Told, when
    // given, says whether a box told the user why.
    bool commit(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index,
                bool* told = nullptr) const;

    // Notes that the editor's text was refused with a box, for refused().
    virtual void noteRefused(QWidget*) const {}

private:
    static bool finishCellEdit(QAbstractItemView* view, QWidget* editor);
};

#endif // XCELLDELEGATE_H
