#ifndef WHENMODAL_H
#define WHENMODAL_H

#include <QApplication>
#include <QByteArray>
#include <QTest>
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

// The test function and data row that runs now; empty outside a test.
inline QByteArray runningTest()
{
    return QByteArray(QTest::currentTestFunction()) + '/' + QByteArray(QTest::currentDataTag());
}

// Runs action on the next modal dialog of class T once it is shown. A modal call on the
// test's stack blocks, so the answer is given from the event loop it runs. Gives up after
// `tries` turns of the event loop, so a dialog that never opens fails the test instead of
// hanging it, and when the test function or data row that armed it has ended, so an action
// that holds the test's locals never answers a later test's dialog.
template <typename T = QWidget>
void whenModal(typename NotDeduced<std::function<void(T*)>>::type action, int tries = 1000,
               const QByteArray& armedIn = runningTest())
{
    QTimer::singleShot(0, [action, tries, armedIn]() {
        if (runningTest() != armedIn)
            return;
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal) {
            if (tries > 0)
                whenModal<T>(action, tries - 1, armedIn);
            return;
        }
        action(modal);
    });
}

} // namespace testsupport

#endif // WHENMODAL_H
