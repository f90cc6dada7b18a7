#ifndef WHENMODAL_H
#define WHENMODAL_H

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testsupport {

// Keeps the dialog class out of deduction, so a plain lambda taking QWidget* is accepted.
template <typename X>
struct NotDeduced
{
    using type = X;
};

// Runs action on the next modal dialog of class T once it is shown. A modal call on the
// test's stack blocks, so the answer is given from the event loop it runs. Gives up after
// `tries` turns of the event loop, so a dialog that never opens fails the test instead of
// hanging it.
template <typename T = QWidget>
void whenModal(typename NotDeduced<std::function<void(T*)>>::type action, int tries = 1000)
{
    QTimer::singleShot(0, [action, tries]() {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal) {
            if (tries > 0)
                whenModal<T>(action, tries - 1);
            return;
        }
        action(modal);
    });
}

} // namespace testsupport

#endif // WHENMODAL_H
