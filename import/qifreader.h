#ifndef QIFREADER_H
#define QIFREADER_H

#include "import/ximportitem.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// Reads a QIF statement: every record up to its "^" line gives one record, in file order. D
// is the date (day first with the flag, on every line; dotted dates are day first), the
// first T the amount, P the payee, M the memo, N the code; a cheque that a P or M line
// names (qifCheckDigits) gives the code while there is none. A memo or payee that is the
// account's own name or number (the N or D line of its !Account block) is dropped. A record
// of 0.00 is left out and counted among the lines that move no money of the skips. A
// section or account of investments (!Type:Invst) throws investmentStatementMessage.
// Quicken's opening balance (the payee "Opening Balance" with an account in brackets as its
// category) is no transaction: it is left out and counted among the balance lines of the
// skips. Blank lines between records are skipped. A header line ("!...") may stand anywhere
// and ends a record: an !Account block names the account whose transactions follow (after
// !Option:AutoSwitch it lists accounts, up to the next header line), and the records of a
// !Type: section that is a list (categories, classes, prices, ...) are no transactions. The
// outline (when given) lists the accounts that have transactions in the file. In a file
// whose amounts write the decimal comma, a point before three digits separates thousands. A
// record with neither a D nor a T line is no transaction; one without a readable date, with
// an outlying date or without a readable amount is left out and counted in the skips
// (statementdate.h). A file that cannot be opened gives the empty list; what
// readStatementBytes refuses throws its message, and an amount that no record may hold
// throws amountTooLargeMessage (each as an OvRefusal).
XImportList readQifFile(const QString& path, bool dayFirst, StatementSkips* skips = nullptr,
                        StatementOutline* outline = nullptr);

// The same for the bytes of a file.
XImportList readQifData(const QByteArray& bytes, bool dayFirst, StatementSkips* skips = nullptr,
                        StatementOutline* outline = nullptr);

// The amount of a whole T line: its letter and a "Dr" or "Cr" mark behind the number (any
// case) dropped, then the strict amount reader with the decimal comma (statementamount.h),
// as one of a file of decimal commas with commaFile; a positive amount of a line that
// ends in "Dr" (any case) becomes negative. No amount for a line the reader cannot read.
std::optional<qint64> parseQifAmount(const QString& line, bool commaFile = false);

// The number of the cheque a P or M line names after its letter (chequeNumberIn,
// statementtext.h); otherwise the null text.
QString qifCheckDigits(const QString& line);

// The date of the rest of a D line: spaces dropped, "'" read as "/" with a two-digit year
// behind it in the 2000s ("1/ 5'24" is January 5, 2024; "2024'01'02" January 2), then
// the day-first rule of the CSV reader (parseNumericDate); a text that is not numeric goes
// to parseDate.
QDate parseQifDate(const QString& text, bool dayFirst);

#endif // QIFREADER_H
