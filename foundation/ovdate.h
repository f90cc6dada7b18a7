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

// Reads a typed date in every accepted form ("M/d" with the year inferred from today,
// "M/d/yy", "M/d/yyyy", "d MMM yyyy", ISO, the locale's formats); "-" may stand for "/"
// in the numeric forms, and a year has two digits or four. A null date when the text is no
// date, or a date outside the dates a budget can hold.
QDate parseDate(const QString& text);

// The same for zero-terminated UTF-8 bytes; a null pointer counts as the empty text.
QDate parseDate(const char* text);

// The variant's date, or else its text through parseDate.
QDate variantToDate(const QVariant& value);

#endif // OVDATE_H
