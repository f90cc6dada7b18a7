#ifndef CSVREADER_H
#define CSVREADER_H

#include "import/statementtext.h"
#include "import/ximportitem.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// Reads a comma-separated bank statement: the columns for date, amount, payee, code and
// memo are found from header words and from the look of the values, and every line whose
// date field holds a date gives one record. The day-first flag reads "a/b/c" as day a,
// month b. A file that cannot be opened gives the empty list; a non-empty field beyond
// the width of the first line of three or more fields throws "Malformed CSV File." (a
// QString). Without an AMOUNT column, a DEBIT(S)/WITHDRAWAL(S) and a CREDIT(S)/DEPOSIT(S)
// column give the amount as credit minus debit, each by its magnitude.
XImportList readCsvFile(const QString& path, bool dayFirst);

// The same for the bytes of a file.
XImportList readCsvData(const QByteArray& bytes, bool dayFirst);

// The message that readCsvFile throws.
QString malformedCsvMessage();

// The date of one cleaned field: numeric forms through parseNumericDate (statementdate.h),
// and "d MMM yyyy" with the month's name through parseDate; null when no date.
QDate parseCsvDate(const QString& field, bool dayFirst);

// The date score of a cleaned field at a position: 20 - position for a date, else
// 100010 - position for the header words DATE and POST (any case), else 0.
int csvDateScore(const QString& field, int position, bool dayFirst);

// The amount score of a cleaned field at a position: 100010 - position for the header
// word AMOUNT (any case); else, without "$" and "," (a negative may also be written in
// parentheses or with a "-" behind), 40 - position for a signed number with exactly two
// decimals, 20 - position for another signed number, else 0.
int csvAmountScore(const QString& field, int position);

// The first part of the text (split at spaces, "~" and "_") that is a whole number above
// 0, written again in decimal; the empty text when none.
QString extractCheckNumber(const QString& text);

#endif // CSVREADER_H
