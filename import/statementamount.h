#ifndef STATEMENTAMOUNT_H
#define STATEMENTAMOUNT_H

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// An amount as a statement wrote it: its value in hundredths, and how many decimals were
// written.
struct StatementAmount
{
    qint64 hundredths = 0;
    int decimals = 0;
};

// The one reader of statement amounts (CSV amount fields, OFX TRNAMT values, QIF T lines
// after their letter and mark are gone). No statement text reaches the formula evaluator.
//
// White space and currency signs ("$", "€", "£", ...) are ignored, and so is one code of a
// currency, three capital letters, before or after the number ("USD 4.50", "4.50 EUR"). A
// "+" or "-" before the number, a "-" after it, or parentheses around it give the sign
// (only one of them). "," separates digit groups of the integer part and "." starts the
// decimals. With decimalComma, a last "," followed by one or two digits and nothing else
// is the decimal point instead, and "." then separates the groups ("-19,78" is -19.78,
// "1.234,5" is 1234.50). Decimals beyond the second round half away from zero (-12.345
// gives -12.35). Anything else, the empty text and a value outside the 64-bit range of
// hundredths included, is no amount: the reader that asked leaves its line out.
std::optional<StatementAmount> readStatementAmount(QStringView text, bool decimalComma);

// The message a reader throws for a line whose amount no record may hold (beyond
// maxStorableHundredths either way): the line's number in the file and the amount as it
// was written.
QString amountTooLargeMessage(qint64 line, const QString& written);

#endif // STATEMENTAMOUNT_H
