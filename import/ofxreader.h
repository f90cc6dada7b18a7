#ifndef OFXREADER_H
#define OFXREADER_H

#include "import/statementevidence.h"
#include "import/ximportitem.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringView>

// Reads an OFX or QFX statement, SGML (OFX 1.x) and XML (OFX 2.x) alike, its tags in any
// case and with or without a namespace prefix (canonicalOfxTags): every <STMTTRN> ...
// </STMTTRN> block gives one record, in file order, from its TRNTYPE, DTPOSTED, TRNAMT,
// CHECKNUM, NAME and MEMO values; without CHECKNUM (or with one of zeros), a cheque the
// NAME or MEMO names gives the code (chequeNumberIn). A NAME or MEMO that is the
// statement's own account (its ACCTID) is dropped. A block that repeats one of an earlier
// statement of the file (the same FITID or none, date, amount and name, as where two
// statements overlap) is left out and counted among the repeated ids of the skips, and so
// is a block of 0.00 or of TRNTYPE HOLD among the lines that move no money. The amounts are
// as written, but in a file without any negative amount where a positive line's TRNTYPE
// names money out (DEBIT, CHECK, FEE, ...; a card statement's PAYMENT is money in), the
// lines of money out are made negative, and a TRNTYPE there that may go either way (POS,
// ATM, XFER, ...) throws unknownDirectionMessage (statementamount.h). In a file whose
// amounts write the decimal comma, a point before three digits separates thousands. The
// outline (when given) lists the accounts of the statements (STMTRS, CCSTMTRS) that hold
// blocks, by ACCTID and ACCTTYPE, and the period their lists of transactions cover (DTSTART
// to DTEND). Blocks without a readable date, with an outlying date or without a readable
// amount are left out and counted in the skips (statementdate.h). An empty or unreadable
// file gives the empty list, and so does one whose statements list no transaction. Thrown,
// each as an OvRefusal with its message: what readStatementBytes refuses; investmentStatementMessage for a
// statement of investments (INVSTMTRS); notOfxMessage for a file without OFX tags and
// noOfxStatementMessage for one without any statement of an account; "Malformed OFX File."
// for a block that is never closed, or a closing tag before an opening one, so that no half
// file is imported; amountTooLargeMessage for an amount that no record may hold.
XImportList readOfxFile(const QString& path, StatementSkips* skips = nullptr,
                        StatementOutline* outline = nullptr, const StatementHistory* history = nullptr);

// The same for the bytes of a file.
XImportList readOfxData(const QByteArray& bytes, StatementSkips* skips = nullptr,
                        StatementOutline* outline = nullptr, const StatementHistory* history = nullptr);

// The messages that readOfxFile throws: for a malformed file; for one without OFX tags,
// with the words it begins with; for one without a statement of an account, with the
// bank's message where it gives one.
QString malformedOfxMessage();
QString notOfxMessage(const QString& start);
QString noOfxStatementMessage(const QString& bankMessage);
// For a statement whose status the bank set to SEVERITY ERROR: its CODE and its MESSAGE
// (empty when it gives none).
QString ofxErrorStatusMessage(const QString& code, const QString& bankMessage);

// The text with every tag written as the reader looks for it: its name in capitals,
// without a namespace prefix or attributes ("<ofx:stmtTrn id="1">" becomes "<STMTTRN>",
// "</ofx:name>" becomes "</NAME>"). CDATA sections, comments and processing instructions
// stay as written; the text itself when every tag is written so already.
QString canonicalOfxTags(const QString& text);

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
