#ifndef OVDATEPOPUP_H
#define OVDATEPOPUP_H

#include <QDate>
#include <QObject>

class QCalendarWidget;
class QMenu;
class QWidget;

// A calendar in a pop-up menu under a line edit or button, to pick a date with the
// mouse. Lives only while getDate runs.
class OvDatePopUp : public QObject
{
    Q_OBJECT

public:
    // Shows the calendar under the anchor; the day the user activates, else initial.
    static QDate getDate(const QDate& initial, QWidget* anchor);

public slots:
    void onActivated(const QDate& date);

private:
    explicit OvDatePopUp(QMenu* menu);

    QMenu* menu;
    QDate date;
    QCalendarWidget* calendar;
};

#endif // OVDATEPOPUP_H
