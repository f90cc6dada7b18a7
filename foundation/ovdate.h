#ifndef OVDATE_H
#define OVDATE_H

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// The program's one clock. Everything that needs "now" or "today" asks here, so that
// tests can fix the moment with setOvNow or setOvToday; both set the same clock, so
// ovToday is always the local date of ovNow.

// The current moment in local time: the fixed moment when one is set, else the system clock.
QDateTime ovNow();

// Fixes the moment ovNow returns; an invalid moment goes back to the system clock.
void setOvNow(const QDateTime& moment);

// Today's local date as the program sees it: the date of ovNow.
QDate ovToday();

// Fixes the clock at noon (local time) of the date, so that ovToday returns it; a null
// date goes back to the system clock.
void setOvToday(const QDate& date);

// The dates a budget can hold, whether typed, imported or read from a data file: from
// 1 January 1900 to 31 December 2999. A date outside them is a slip or damage, never data.
QDate ovFirstDate();
QDate ovLastDate();
bool ovIsStorableDate(const QDate& date);

// The date of a month and day typed without a year, in the year someone typing them on
// today means: late months typed early in the year are last year's, early ones typed late
// next year's.
QDate ovInferredYearDate(int month, int day, const QDate& today);

// Which of the day and the month a numeric date names first.
enum class DateOrder {
    MonthFirst, // 1/5/2024 is 5 January
    DayFirst,   // 1/5/2024 is 1 May
};

// The order of the default locale's short date format: day first where it writes the day
// before the month (en_GB, fr_FR, de_DE), month first elsewhere (en_US, and the locales
// that write the year first).
DateOrder ovLocaleDateOrder();

// Reads a date in every accepted form: two or three numbers with "/", "-" or "." between
// them (a day and month joined by "." end with one more, "1.5."), the month and day in the
// given order; a year first (ISO, 2024-01-31); "d MMM yyyy" with an English month name; the
// locale's formats. A typed year has one digit (2000 to 2009), two (2000 to 2049 below 50,
// 1950 to 1999 from 50) or four; a missing one is inferred from today and the month. A null
// date when the text is no date, or a date outside the dates a budget can hold.
QDate parseDate(const QString& text, DateOrder order);

// The same, month first: the order of the statement readers, which settle a file's order
// themselves.
QDate parseDate(const QString& text);

// The same for zero-terminated UTF-8 bytes; a null pointer counts as the empty text.
QDate parseDate(const char* text);

// The variant's date, or else its text through parseDate.
QDate variantToDate(const QVariant& value);

#endif // OVDATE_H
