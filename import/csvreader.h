#ifndef CSVREADER_H
#define CSVREADER_H

#include "import/statementtext.h"
#include "import/ximportitem.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

// Reads a comma-separated bank statement: the columns for date, amount, payee, code and
// memo are found from the header line's words (English, German, French, Spanish and Dutch)
// and from the look of the values, and every record whose date field holds a date and
// whose amount field an amount gives one record. Quoted fields run over commas and line
// breaks (RFC 4180). The day-first flag reads "a/b/c" as day a, month b, on every line;
// dotted dates are day first, a time of day after a date is passed over, and a column
// headed as the date also reads yyyymmdd. A column headed as a balance ("Balance",
// "Saldo", "Solde") serves no role but the running balance. The amount is the column
// headed with AMOUNT (or "Betrag", "Montant", "Importe", "Bedrag"); without one, a column
// headed for money out (debit, paid out, withdrawal, "Soll", "Cargo") and one for money in
// (credit, paid in, deposit, "Haben", "Abono") give it as in minus out, each by its
// magnitude, one of them empty; without those, the column of amounts.
//
// Amounts are booked as written. Only a file without a negative amount may carry no sign,
// and its amounts keep theirs unless the file shows otherwise: its running balance falls by
// a line's amount, or a type column says money out (directionWordSign: Debit, DR, Af, ATM,
// Check, Sale, ...). Then each line takes its sign from the balance, else from its type
// word ("Payment" is money out of a bank account but into a card, so it tells nothing),
// and a line that neither tells throws unsignedLinesMessage; a type column that looks like
// one of direction words but holds another word throws unknownDirectionMessage
// (statementamount.h). In a file whose amounts write the decimal comma (as they do under a
// header of those languages unless they show a point), a point before three digits
// separates thousands; an amount such as -1,200.00, or under such a header -12,50, written
// without quotation marks is joined again where it split the line.
//
// With a header, the check number comes only from a column headed as one (check, cheque,
// chq, number, no, ...) or from a payee or memo that mentions a check, cheque or chq; a
// file without one takes it from the values, as the other roles. A column of direction
// words, one headed as a reference, an id, a card or an account, and one holding the same
// value on every line are never the code, nor the payee (unless headed as the payee); a
// column of account numbers or IBANs is never the memo. A memo keeps its commas. A header
// below a few dated lines that names the date and the money is read past them (a summary
// above it).
//
// Lines without a readable date (unless their date field has no digit: headers, totals;
// one of them with an amount is a pending line, counted as undated), with an outlying date
// or without a readable amount, lines of 0.00, lines whose whole payee is a balance phrase
// (opening, closing, brought or carried forward) or whose amount is the running balance,
// which does not move, and dated lines of more or fewer fields than the header (or without
// one, the first dated line) are left out and counted in the skips (statementdate.h). A
// file that cannot be opened gives the empty list; what readStatementBytes refuses throws
// its message; a quoted field never closed throws unclosedQuoteMessage, more lines that do
// not fit the header than lines that do throw fieldCountMessage; a file without a dated
// line whose lines are parted by semicolons or tabs throws otherSeparatorMessage, and one
// whose date column holds no date of a known form throws unknownDateFormMessage; several
// columns of amounts of which none is headed as above throw unclearAmountColumnMessage; an
// amount that no record may hold throws amountTooLargeMessage (each a QString).
XImportList readCsvFile(const QString& path, bool dayFirst, StatementSkips* skips = nullptr);

// The same for the bytes of a file.
XImportList readCsvData(const QByteArray& bytes, bool dayFirst, StatementSkips* skips = nullptr);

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
