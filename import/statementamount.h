#ifndef STATEMENTAMOUNT_H
#define STATEMENTAMOUNT_H

#include <QStringView>
#include <QtGlobal>

// The one reader of statement amounts (CSV amount fields, OFX TRNAMT values, QIF T lines
// after their letters are gone). No statement text reaches the formula evaluator.
//
// "$" and white space are ignored. A "+" or "-" before the number, a "-" after it, or
// parentheses around it give the sign (only one of them). "," separates digit groups of
// the integer part and "." starts the decimals. With decimalComma, a last "," followed by
// one or two digits and nothing else is the decimal point instead, and "." then separates
// the groups ("-19,78" is -19.78, "1.234,5" is 1234.50). Decimals beyond the second round
// half away from zero (-12.345 gives -12.35). Anything else, the empty text and a value
// outside the 64-bit range of hundredths included, gives 0.
qint64 parseStatementAmount(QStringView text, bool decimalComma);

#endif // STATEMENTAMOUNT_H
