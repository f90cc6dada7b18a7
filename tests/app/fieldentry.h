#ifndef FIELDENTRY_H
#define FIELDENTRY_H

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <functional>

#include "ledger/xmodel.h"

#include "tests/ledger/celledit.h"
#include "tests/support/part.h"
#include "tests/support/whenmodal.h"

namespace apptest {

// Types the text into the field as a user replaces what it holds; an empty text erases it.
inline void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

// Opens the editor of a table's cell, as a double-click does, types the text over what it
// holds and leaves it by Return. An empty text erases what it holds.
inline void typeIntoCell(QAbstractItemView* view, const QModelIndex& cell, const QString& text)
{
    view->setFocus(Qt::OtherFocusReason);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    celledit::leaveEditor(view, QModelIndex(), celledit::ByReturn);
}

// A click on a button of the dialog's box, which takes the focus from the field as it does.
inline void clickButton(QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(testsupport::part<QDialogButtonBox>(dialog, "buttonBox")->button(which),
                      Qt::LeftButton);
}

// The row of a ledger's model that shows the record, or -1.
inline int rowOf(const XModel* model, qint32 xid)
{
    for (int row = 0; row < model->rows.size(); ++row)
        if (model->rows.at(row).xid == xid)
            return row;
    return -1;
}

// Runs command, which opens a modal dialog of class T, in which act types and commits.
// Answers whether the dialog was still open afterwards; it is closed then without a
// question, also after a failed check inside act.
template <typename T>
bool runDialog(const std::function<void()>& command, const std::function<void(T*)>& act)
{
    bool active = false;
    bool stayedOpen = false;
    testsupport::whenModal<T>([&](T* dialog) {
        // Keys and focus reach a window once it is active.
        active = QTest::qWaitForWindowActive(dialog);
        if (active)
            act(dialog);
        stayedOpen = dialog->isVisible();
        // done() rather than reject(): an editor holding typed changes asks before it lets
        // them go, and what was typed here is meant to be dropped.
        if (stayedOpen)
            dialog->done(QDialog::Rejected);
    });
    command();
    if (!active)
        QTest::qFail("the dialog did not open and become active", __FILE__, __LINE__);
    return stayedOpen;
}

} // namespace apptest

#endif // FIELDENTRY_H
