#ifndef QIFREADER_H
#define QIFREADER_H

#include "import/ximportitem.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// Reads a QIF statement: after an optional !Account block and !Type: line, every record
// up to its "^" line that has a D and a T line gives one record, in file order, dated or
// not. D is the date (day first with the flag), the first T the amount, P the payee, M
// the memo, N the code; a P or M line that mentions "check" gives the code while there
// is none. Blank lines between records are skipped. A file that cannot be opened gives
// the empty list; nothing is thrown.
XImportList readQifFile(const QString& path, bool dayFirst);

// The same for the bytes of a file.
XImportList readQifData(const QByteArray& bytes, bool dayFirst);

// The amount of a whole T line: letters and currency signs dropped, then the strict
// amount reader with the decimal comma (statementamount.h); a positive amount of a line
// that contains "Dr" becomes negative.
qint64 parseQifAmount(const QString& line);

// All decimal digits of a P or M line that contains "check" in any case; otherwise the
// null text.
QString qifCheckDigits(const QString& line);

// The date of the rest of a D line: spaces dropped, "'" read as "/" with a two-digit year
// behind it in the 2000s ("1/ 5'24" is January 5, 2024; "2024'01'02" January 2), then
// the day-first rule of the CSV reader; a text that is not numeric goes to parseDate.
QDate parseQifDate(const QString& text, bool dayFirst);

#endif // QIFREADER_H
