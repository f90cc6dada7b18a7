#ifndef OVDATEFIELD_H
#define OVDATEFIELD_H

#include <QDate>
#include <QString>

#include <optional>

// Reading and writing the date fields of the dialogs and the ledger in the user's locale.
// A field shows its date in the locale's short format and reads every numeric form in
// that format's order, so that a day-first locale keeps its day first with or without a
// year and whichever of "/", "-" and "." stands between the numbers.

// The date a user typed into a date field, a ledger cell or the quick filter: the locale's
// short format first (one or two digits for day and month; a year of two digits is 2000
// to 2049 below 50 and 1950 to 1999 from 50, four digits as written), then parseDate in
// the locale's order (ovLocaleDateOrder). Blanks around the text do not count. A null date
// when nothing reads, or when the date lies outside the dates a budget can hold.
QDate readDateField(const QString& text);

// The date of a typed text that is to be stored or to bound what is shown, for every date
// field and cell: a null date for empty text, whose meaning each field decides. A text
// that reads as no date, or only with the day and month the other way round, one with a
// year of three digits or more than four, or a date outside the dates a budget can hold
// gives nothing, with refusal set to the message.
std::optional<QDate> readStorableDate(const QString& text, QString* refusal = nullptr);

// Whether the text reads as a date only with day and month the other way round from the
// locale's order, which readStorableDate refuses with dateOrderMessage.
bool readsOnlyTheOtherWay(const QString& text);

// The refusals of readStorableDate.
QString notADateMessage(const QString& text);
QString dateYearDigitsMessage(const QString& text);
QString dateOutOfRangeMessage(const QString& text);
// otherWay is the date the text gives with day and month the other way round.
QString dateOrderMessage(const QString& text, const QDate& otherWay);

// The order the date fields read, in words: "day first" or "month first".
QString dateOrderText();

// The locale's short date format with a two-digit year widened to four digits, so that
// a date written into a field reads back as the same date whatever its century.
QString dateFieldFormat();

// The date as a date field shows it, in dateFieldFormat; the empty text for a null date.
QString writeDateField(const QDate& date);

#endif // OVDATEFIELD_H
