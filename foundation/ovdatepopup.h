#ifndef OVDATEPOPUP_H
#define OVDATEPOPUP_H

#include <QDate>
#include <QObject>

class QCalendarWidget;
class QLineEdit;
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

    // Shows the calendar under a date field, on the field's date; the day the user
    // activates replaces the field's text, in the field's format. Left without a day, the
    // field keeps its text as it was, also a text that reads as no date, for the place
    // that commits it to refuse. Answers whether a day was picked.
    static bool pickIntoField(QLineEdit* field);

public slots:
    void onActivated(const QDate& date);

private:
    explicit OvDatePopUp(QMenu* menu);

    // The day activated, or a null date when the menu closed without one.
    static QDate activatedDate(const QDate& initial, QWidget* anchor);

    QMenu* menu;
    QDate date;
    QCalendarWidget* calendar;
};

#endif // OVDATEPOPUP_H
