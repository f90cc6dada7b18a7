#ifndef CSVREADER_H
#define CSVREADER_H

#include "import/statementtext.h"
#include "import/ximportitem.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// Reads a comma-separated bank statement, one record for each line whose date field holds a
// date and whose money fields an amount, in file order. Quoted fields run over commas and
// line breaks (RFC 4180). The header's words choose the columns by the table kHeaderWords
// (csvcolumnscan.cpp), each only where its values fit the role, else the look of the values
// does, and without a header a column of numbers that moves by the others' values is the
// running balance (CsvColumnScan::nameRunningBalance); the day-first flag reads "a/b/c" as day a, month b. Amounts are booked as written,
// with a fee column added (csvrecords.h); amounts without any sign take theirs from the
// running balance and the type column, else from the account's earlier answer (history);
// lines nothing tells are named in the outline's lines in doubt for the import to ask, and
// without an outline and a history the file is refused naming them (csvdirection.h). The
// outline is told how the running balance fits the lines as written and swapped. A repeated header starts a statement joined below, whose repeats of earlier lines
// are left out. What is left out is counted in the skips (statementdate.h, csvrecords.h);
// a file that cannot be opened gives the empty list, and each refusal below is thrown as
// an OvRefusal with its message, as is what readStatementBytes refuses and
// amountTooLargeMessage.
XImportList readCsvFile(const QString& path, bool dayFirst, StatementSkips* skips = nullptr,
                        StatementOutline* outline = nullptr, const StatementHistory* history = nullptr);

// The same for the bytes of a file.
XImportList readCsvData(const QByteArray& bytes, bool dayFirst, StatementSkips* skips = nullptr,
                        StatementOutline* outline = nullptr, const StatementHistory* history = nullptr);

// The first sentence of the messages that readCsvFile throws for a file it cannot cut into
// lines and fields.
QString malformedCsvMessage();
QString unclosedQuoteMessage(qint64 line);
// misfits of lines lines do not fit the width; the first of them, its line and fields;
// header: the width is the header's, not the first line's.
QString fieldCountMessage(qint64 misfits, qint64 lines, qint64 line, qsizetype fields, qsizetype width,
                          bool header);
// separator as the message names it: "\";\"" or "tabs".
QString otherSeparatorMessage(const QString& separator);
// column as columnName gives it (the header quoted, or its number).
QString unknownDateFormMessage(const QString& column, const QString& example);

// The message readCsvFile throws when several columns hold amounts and no header names the
// amount or the money out and in: the columns by their headers, quoted, or by their numbers
// when the file has no header.
QString unclearAmountColumnMessage(const QStringList& columns);

// The message readCsvFile throws for a line whose column of fees (named as columnName gives
// it) holds money that cannot be told paid out or paid in with the amount: a fee written
// positive beside signed amounts, or any fee beside amounts without a sign.
QString feeColumnMessage(const QString& column, qint64 line, const QString& written);

// The message readCsvFile throws for a statement whose amounts carry no sign where nothing
// in the file tells the direction of some lines: the first of them as "line 3 (2024-06-04,
// \"PAYMENT\", 752.09)", and how many there are.
QString unsignedLinesMessage(const QStringList& lines, qsizetype count);

// The date of one cleaned field: numeric forms through parseNumericDate (statementdate.h),
// and "d MMM yyyy" with the month's name through parseDate; null when no date.
QDate parseCsvDate(const QString& field, bool dayFirst);

// The date score of a cleaned field at a position: 20 - position for a date read either
// way round, else 100010 - position for the header words DATE and POST (any case), else 0.
int csvDateScore(const QString& field, int position, bool dayFirst);

// The amount score of an amount field at a position: 100010 - position for a header with
// the word AMOUNT (any case) that names neither a balance nor money out or in; else, for a number as readStatementAmount reads it with the
// decimal comma but without letters or spaces and beginning with a digit after its sign
// and currency sign, 40 - position with exactly two decimals and 20 - position with other
// decimals; else 0.
int csvAmountScore(const QString& field, int position);

// The first part of the text (split at spaces, "~" and "_") that is a whole number above
// 0, written again in decimal; the empty text when none.
QString extractCheckNumber(const QString& text);

#endif // CSVREADER_H
