#ifndef OFXREADER_H
#define OFXREADER_H

#include "import/ximportitem.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

// Reads an OFX or QFX statement, SGML (OFX 1.x) and XML (OFX 2.x) alike: every
// <STMTTRN> ... </STMTTRN> block gives one record, in file order, from its TRNTYPE,
// DTPOSTED, TRNAMT, CHECKNUM, NAME and MEMO values; a block whose FITID an earlier block
// of the file has is left out and counted among the repeated ids of the skips. In a file
// without any negative amount, the positive amounts of a TRNTYPE of money out (DEBIT, POS,
// ATM, CHECK, FEE, ...) are made negative, and a TRNTYPE that tells neither out nor in
// there throws unknownDirectionMessage (statementamount.h); in a file whose amounts write the
// decimal comma, a point before three digits separates thousands. The outline (when given)
// lists the accounts of the statements (STMTRS, CCSTMTRS, INVSTMTRS) that hold blocks, by
// ACCTID and ACCTTYPE, and the period their lists of transactions cover (DTSTART to
// DTEND). Blocks without a readable date,
// with an outlying date or without a readable amount are left out and counted in the
// skips (statementdate.h). An empty or unreadable file gives the empty list; what
// readStatementBytes refuses throws its message; a block that is never closed, or a
// closing tag before an opening one, throws "Malformed OFX File.", so that no half file
// is imported; an amount that no record may hold throws amountTooLargeMessage (each a
// QString).
XImportList readOfxFile(const QString& path, StatementSkips* skips = nullptr,
                        StatementOutline* outline = nullptr);

// The same for the bytes of a file.
XImportList readOfxData(const QByteArray& bytes, StatementSkips* skips = nullptr,
                        StatementOutline* outline = nullptr);

// The message that readOfxFile throws.
QString malformedOfxMessage();

// The value of the first occurrence of a tag (angle brackets included, case counts) in a
// transaction block: the text behind it up to the next "<" or the end of the block, line
// breaks left out and entities decoded; a CDATA section there reads as its text. The
// empty text when the tag is missing. Throws "Malformed OFX File." for a CDATA section
// that does not end in the block.
QString ofxTagValue(QStringView block, QStringView tag);

// The date of a DTPOSTED value: parseDate of the value, else its first eight characters
// as YYYYMMDD (any time and zone behind them ignored); null when neither is a date.
QDate parseOfxDate(const QString& value);

#endif // OFXREADER_H
