/*
 * Keeps a stack of application override cursors. Each WaitCursor pushes the wait cursor and pops
 * it when destroyed. While at least one lives, a shared event filter pushes an arrow when a modal
 * window shows and pops it when that window hides. A depth counter makes the first WaitCursor
 * create the filter and the last one delete it.
 */
#include "shell/waitcursor.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Gives each modal window shown under the wait cursor the ordinary pointer until it hides.
class DialogPointers : public QObject
{
public:
    DialogPointers() { qApp->installEventFilter(this); }
    ~DialogPointers() override
    {
        qApp->removeEventFilter(this);
        // Pops one arrow for each modal window still listed, so only the wait cursors stay on the
        // stack.
        for (std::size_t i = 0; i < shown.size(); ++i)
            QApplication::restoreOverrideCursor();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !widget->isWindow())
            return false;
        const auto found = std::find(shown.begin(), shown.end(), widget);
        // The found check keeps a repeated Show of the same window from pushing a second arrow.
        if (event->type() == QEvent::Show && found == shown.end() && widget->isModal()) {
            shown.emplace_back(widget);
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        } else if (event->type() == QEvent::Hide && found != shown.end()) {
            shown.erase(found);
            QApplication::restoreOverrideCursor();
        }
        return false;
    }

private:
    std::vector<QPointer<QWidget>> shown;
};

int gDepth = 0;
DialogPointers* gPointers = nullptr;

} // namespace

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (gDepth++ == 0)
        gPointers = new DialogPointers;
}

WaitCursor::~WaitCursor()
{
    // The filter is deleted first, so its arrows come off the stack before this wait cursor does.
    if (--gDepth == 0) {
        delete gPointers;
        gPointers = nullptr;
    }
    QApplication::restoreOverrideCursor();
}
