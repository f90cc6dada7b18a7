/*
 * Picks a date from a calendar shown in a modal pop-up menu. getDate and pickIntoField both go
 * through activatedDate, which builds the menu with the calendar as its one widget action and runs
 * it. A helper object on the stack takes the calendar's activation in onActivated, keeps the date
 * and closes the menu.
 */
#include "foundation/ovdatepopup.h"

#include "foundation/ovdatefield.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QMenu>
#include <QWidgetAction>

OvDatePopUp::OvDatePopUp(QMenu* menu)
    : QObject(menu)
    , menu(menu)
    , calendar(nullptr)
{}

QDate OvDatePopUp::getDate(const QDate& initial, QWidget* anchor)
{
    const QDate picked = activatedDate(initial, anchor);
    // A null date means the menu closed without an activation, so the caller's date stands.
    return picked.isValid() ? picked : initial;
}

bool OvDatePopUp::pickIntoField(QLineEdit* field)
{
    const QDate picked = activatedDate(readDateField(field->text()), field);
    // Nothing picked leaves the field's text untouched, even one that reads as no date.
    if (!picked.isValid())
        return false;
    field->setText(writeDateField(picked));
    return true;
}

QDate OvDatePopUp::activatedDate(const QDate& initial, QWidget* anchor)
{
    QMenu popupMenu(anchor);
    QDate picked;
    {
        // Destroyed before the menu, which owns the calendar and the action.
        OvDatePopUp popUp(&popupMenu);
        popUp.calendar = new QCalendarWidget(&popupMenu);
        popUp.calendar->setSelectedDate(initial);

        auto* action = new QWidgetAction(&popupMenu);
        action->setDefaultWidget(popUp.calendar);
        action->setEnabled(true);
        popupMenu.addAction(action);

        connect(popUp.calendar, &QCalendarWidget::activated, &popUp, &OvDatePopUp::onActivated);

        if (anchor)
            popupMenu.move(anchor->mapToGlobal(QPoint(0, anchor->height() - 1)));
        // Blocks until onActivated closes the menu or the user dismisses it; popUp.date stays null
        // in the latter case.
        popupMenu.exec();
        picked = popUp.date;
    }
    return picked;
}

void OvDatePopUp::onActivated(const QDate& date)
{
    Q_UNUSED(date);
    this->date = calendar->selectedDate();
    menu->close();
}
