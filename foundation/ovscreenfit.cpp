#include "foundation/ovscreenfit.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWindow>

namespace {

QScreen* screenOf(const QWidget* window)
{
    if (window->windowHandle() && window->windowHandle()->screen())
        return window->windowHandle()->screen();
    if (const QWidget* parent = window->parentWidget())
        return parent->window()->screen();
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// What the window manager adds around the window: left, top, right and bottom.
QMargins frameOf(const QWidget* window)
{
    for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (!w->isVisible())
            continue;
        const QRect frame = w->frameGeometry();
        const QRect inner = w->geometry();
        const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                               frame.right() - inner.right(), frame.bottom() - inner.bottom());
        if (!margins.isNull())
            return margins;
    }
    return QMargins(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
}

// A scroll area that asks for all its contents need, as far as the screen's room goes.
class FittingScrollArea : public QScrollArea
{
public:
    FittingScrollArea(QWidget* buttons, QWidget* parent)
        : QScrollArea(parent)
        , buttons(buttons)
    {
        setFrameShape(QFrame::NoFrame);
        // The area only holds the fields; Tab goes from one field to the next, not to it.
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }

    QSize sizeHint() const override { return fitted(widget() ? widget()->sizeHint() : QSize()); }

    QSize minimumSizeHint() const override
    {
        return fitted(widget() ? widget()->minimumSizeHint() : QSize());
    }

    // The contents lie on the viewport, which has no layout to tell the dialog's layout of
    // their new needs (fields shown or hidden): the area tells it for them.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    // The room the dialog leaves this area once its margins, spacing and buttons are given.
    QSize room() const
    {
        const QWidget* dialog = window();
        QSize room = ovScreenRoom(dialog).size();
        if (const QLayout* top = dialog->layout()) {
            const QMargins margins = top->contentsMargins();
            room -= QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
            if (buttons && !buttons->isHidden())
                room.rheight() -= buttons->sizeHint().height() + qMax(0, top->spacing());
        }
        return room.expandedTo(QSize(0, 0));
    }

    QSize fitted(QSize wanted) const
    {
        wanted = wanted.expandedTo(QSize(0, 0));
        const QSize most = room();
        // A scroll bar takes room across from the way it scrolls.
        if (wanted.height() > most.height())
            wanted.rwidth() += verticalScrollBar()->sizeHint().width();
        if (wanted.width() > most.width())
            wanted.rheight() += horizontalScrollBar()->sizeHint().height();
        return wanted.boundedTo(most);
    }

    QWidget* buttons;
};

// Moves the window back onto its screen when it was placed or grew past the screen's edge.
void keepOnScreen(QWidget* window)
{
    const QRect room = ovScreenRoom(window);
    QRect place = window->geometry();
    if (room.contains(place))
        return;
    place.moveRight(qMin(place.right(), room.right()));
    place.moveBottom(qMin(place.bottom(), room.bottom()));
    place.moveLeft(qMax(place.left(), room.left()));
    place.moveTop(qMax(place.top(), room.top()));
    if (place.topLeft() != window->geometry().topLeft())
        window->move(window->pos() + (place.topLeft() - window->geometry().topLeft()));
}

class OnScreenKeeper : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            // A dialog places itself over the window that opened it once it has seen its
            // show event, unless it was moved before: it is kept on the screen after that.
            QPointer<QWidget> shown(window);
            QMetaObject::invokeMethod(
                this,
                [shown]() {
                    if (shown && shown->isVisible())
                        keepOnScreen(shown);
                },
                Qt::QueuedConnection);
        } else if (event->type() == QEvent::Resize && window->isVisible()) {
            keepOnScreen(window);
        }
        return false;
    }
};

} // namespace

QRect ovScreenRoom(const QWidget* window)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return screen->availableGeometry() - frameOf(window);
}

void ovFitDialogToScreen(QDialog* dialog, QWidget* buttons)
{
    auto* top = qobject_cast<QBoxLayout*>(dialog->layout());
    if (!top)
        return;
    auto* contents = new QWidget;
    auto* inner = new QVBoxLayout(contents);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(top->spacing());
    while (top->count() > 0) {
        const int stretch = top->stretch(0);
        QLayoutItem* item = top->takeAt(0);
        if (item->widget() == buttons) {
            delete item;
        } else if (QWidget* widget = item->widget()) {
            inner->addWidget(widget, stretch, item->alignment());
            delete item;
        } else if (QLayout* layout = item->layout()) {
            layout->setParent(nullptr);
            inner->addLayout(layout, stretch);
        } else {
            inner->addItem(item);
        }
    }
    auto* area = new FittingScrollArea(buttons, dialog);
    area->setWidget(contents);
    // The contents keep the dialog's own background, not the scroll area's.
    contents->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    top->addWidget(area, 1);
    top->addWidget(buttons);
    ovKeepOnScreen(dialog);
}

void ovFitDialogToContents(QWidget* dialog, bool growOnly)
{
    if (dialog->isMaximized() || dialog->isFullScreen())
        return;
    // Fields just shown or hidden ask their layouts, from the inside out, to lay out again;
    // the dialog's hint is the new one once those requests have run.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect room = ovScreenRoom(dialog);
    QSize wanted = dialog->sizeHint().expandedTo(dialog->minimumSizeHint());
    if (growOnly)
        wanted = wanted.expandedTo(dialog->size());
    wanted = wanted.boundedTo(room.size()).expandedTo(dialog->minimumSize());
    if (wanted != dialog->size())
        dialog->resize(wanted);
}

void ovKeepOnScreen(QWidget* window)
{
    window->installEventFilter(new OnScreenKeeper(window));
}
