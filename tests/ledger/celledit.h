#ifndef CELLEDIT_H
#define CELLEDIT_H

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QModelIndex>
#include <QtTest>

#include <algorithm>

// Leaving a table's cell editor the ways a user does, for the ledger and split-line
// tables alike.
namespace celledit {

enum Ending { ByReturn, ByTab, ByClickElsewhere };

// Whether a cell editor is on show; a closed editor is hidden at once and deleted later.
inline bool editing(const QAbstractItemView* view)
{
    const QList<QLineEdit*> editors = view->viewport()->findChildren<QLineEdit*>();
    return std::any_of(editors.begin(), editors.end(), [](const QLineEdit* e) { return e->isVisible(); });
}

// A key where the keyboard would deliver it: to an open list first.
inline void press(Qt::Key key)
{
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    QTest::keyClick(target, key);
}

// Ends the open edit; a click lands on the cell named elsewhere.
inline void leaveEditor(QAbstractItemView* view, const QModelIndex& elsewhere, Ending ending)
{
    switch (ending) {
    case ByReturn:
        // A name list open over the editor takes the first Return; the next reaches the
        // editor itself.
        for (int presses = 0; presses < 2 && editing(view); ++presses) {
            press(Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        break;
    case ByTab:
        press(Qt::Key_Tab);
        break;
    case ByClickElsewhere:
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(elsewhere).center());
        break;
    }
    QTRY_VERIFY(!editing(view));
}

} // namespace celledit

#endif // CELLEDIT_H
