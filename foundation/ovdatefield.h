#ifndef OVDATEFIELD_H
#define OVDATEFIELD_H

#include <QDate>
#include <QString>

#include <optional>

// Reading and writing the date fields of the dialogs and the ledger in the user's locale.
// A field shows its date in the locale's short format and reads every numeric form in
// that format's order, so that a day-first locale keeps its day first with or without a
// year and whichever of "/", "-" and "." stands between the numbers, with blanks after them
// and a closing point. Where the short format writes the year first, a two-digit number
// first is the year (where that date lies more than a year from today and the year-last
// reading within a year, the text is refused naming both), and the long format settles the
// order of a day and a month when it names the day first (sv_SE) or writes year, month and
// day in that order (ja, hu); where it settles neither (en_CA), a text that reads as two
// dates is refused, never read one way.
// The long format's numeric form with the locale's own signs ("2024年3月1日") is read too,
// and a Thai year is one of the Buddhist era.
//
// The reader takes the locale's own digits (Arabic-Indic, Persian, Bengali, Devanagari...)
// as well as 0 to 9 and ignores directional marks. The writers write 0 to 9 and no marks:
// the locale's formats carry right-to-left marks that scramble a date shown in a
// left-to-right table or file, and the ledger's amounts beside it are written in 0 to 9.

// The date a user typed into a date field, a ledger cell or the quick filter: the locale's
// short format first (one or two digits for day and month; a year of two digits is 2000
// to 2049 below 50 and 1950 to 1999 from 50, four digits as written), then the numeric
// forms in the locale's order, the long format's numeric form, and parseDate's other forms.
// Blanks around the text do not count. A null date when nothing reads, or when the date
// lies outside the dates a budget can hold.
QDate readDateField(const QString& text);

// The date of a typed text that is to be stored or to bound what is shown, for every date
// field and cell: a null date for empty text, whose meaning each field decides. A text
// that reads as no date, or only with the day and month the other way round, or year first
// far from today and year last near it, one with a year of three digits or more than
// four, or a date outside the dates a budget can hold gives nothing, with refusal set to
// the message.
std::optional<QDate> readStorableDate(const QString& text, QString* refusal = nullptr);

// Whether the text reads as a date only with day and month the other way round from the
// locale's order, which readStorableDate refuses with dateOrderMessage, or as two dates with
// the year first or last, refused naming both.
bool readsOnlyTheOtherWay(const QString& text);

// The refusals of readStorableDate.
QString notADateMessage(const QString& text);
QString dateYearDigitsMessage(const QString& text);
QString dateOutOfRangeMessage(const QString& text);
// otherWay is the date the text gives with day and month the other way round.
QString dateOrderMessage(const QString& text, const QDate& otherWay);

// The refusal of a day and a month that read both ways where the locale settles no order;
// dayFirst and monthFirst are the two dates the text gives.
QString dateOrderUnsettledMessage(const QString& text, const QDate& dayFirst, const QDate& monthFirst);

// The refusal of three numbers whose first, of two digits, may be the year, as the locale
// writes it, or a day or month before the year, where the locale settles no order (en_CA
// "24/12/31"); one and other are two of the dates the text gives.
QString dateYearPlaceMessage(const QString& text, const QDate& one, const QDate& other);

// The order the date fields read, in words: "day first", "month first", or "year first"
// where the locale settles no order of a day and a month alone.
QString dateOrderText();

// The locale's short date format with a two-digit year widened to four digits, so that
// a date written into a field reads back as the same date whatever its century.
QString dateFieldFormat();

// The date as a date field shows it, in dateFieldFormat; the empty text for a null date.
QString writeDateField(const QDate& date);

// The date in the locale's short format as it stands (a two-digit year kept), as the
// ledger's Date column, its export and the reports' ranges show it; empty for a null date.
// A year outside 1950 to 2049 is written with four digits, and where the statement readers
// would not read the short format back (a two-digit year first, blanks between the numbers)
// the field's form, or else ISO, stands in its place, so that an exported ledger imports.
QString writeShortDate(const QDate& date);

// The date in a format of the locale's, in its names, with 0 to 9 and no directional marks.
QString writeDate(const QDate& date, const QString& format);

#endif // OVDATEFIELD_H
