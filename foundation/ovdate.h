#ifndef OVDATE_H
#define OVDATE_H

#include <QDate>
#include <QString>
#include <QVariant>

// Today's local date as the program sees it. Everything that needs "today" asks here,
// so that tests can fix the date with setOvToday.
QDate ovToday();

// Fixes the date ovToday returns; a null date goes back to the system clock.
void setOvToday(const QDate& date);

// Reads a typed date in every accepted form ("M/d" with the year inferred from today,
// "M/d/yy", "M/d/yyyy", "d MMM yyyy", ISO, the locale's formats); "-" may stand for "/"
// in the numeric forms. A null date when the text is no date.
QDate parseDate(const QString& text);

// The same for zero-terminated UTF-8 bytes; a null pointer counts as the empty text.
QDate parseDate(const char* text);

// The variant's date, or else its text through parseDate.
QDate variantToDate(const QVariant& value);

#endif // OVDATE_H
