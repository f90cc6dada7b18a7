#ifndef STATEMENTAMOUNT_H
#define STATEMENTAMOUNT_H

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include "import/ximportitem.h"

#include <optional>

// An amount as a statement wrote it: its value in hundredths, how many decimals were
// written, and which mark stood before one or two decimals (none for other amounts).
struct StatementAmount
{
    enum Mark : quint8 { NoMark, Point, Comma };

    qint64 hundredths = 0;
    int decimals = 0;
    Mark mark = NoMark;
    // Digits past the cent that are not all zeros: hundredths is then rounded, and no line
    // may be booked with it.
    bool pastTheCent = false;
    // A point before exactly three digits and no other mark ("1.500"): the decimals, or
    // thousands as a file of decimal commas writes them.
    bool pointMayGroup = false;
    // Read with a decimal point, one comma before exactly three digits and no other mark
    // ("1,234"): thousands, or three decimals as a file of decimal commas writes them.
    bool commaMayMark = false;
    // Commas before two or more groups of three digits and no other mark ("1,234,567"):
    // thousands, as no decimal comma stands twice.
    bool commasGroup = false;
};

// The decimal marks of a file's amounts, counted amount by amount: a file writes the
// decimal comma when some of its amounts show one and none shows a decimal point.
struct StatementDecimalMarks
{
    qint64 points = 0;
    qint64 commas = 0;
    // Amounts whose commas can only group thousands ("1,234,567").
    qint64 groupingCommas = 0;
    // An amount was read, or could not be, that a file of decimal commas reads otherwise
    // ("1.234", "1.234.567").
    bool pointsMayGroup = false;
    // Amounts of one kind that a reader may have to refuse: how many, and the first of them
    // with its line and as it was written.
    struct Kind
    {
        qint64 count = 0;
        qint64 line = 0;
        QString written;

        void note(bool of, qint64 at, QStringView text)
        {
            if (!of)
                return;
            if (count++ == 0) {
                line = at;
                written = text.toString();
            }
        }
    };
    // As read with decimal points: "1.500", "1,234", and digits past the cent.
    Kind pointsBeforeThree;
    Kind commasBeforeThree;
    Kind pastTheCent;

    void note(const StatementAmount& amount, qint64 line = 0, QStringView written = {})
    {
        points += amount.mark == StatementAmount::Point;
        commas += amount.mark == StatementAmount::Comma;
        groupingCommas += amount.commasGroup;
        pointsBeforeThree.note(amount.pointMayGroup, line, written);
        commasBeforeThree.note(amount.commaMayMark, line, written);
        pastTheCent.note(amount.pastTheCent, line, written);
    }
    void note(const std::optional<StatementAmount>& amount, QStringView written, qint64 line = 0)
    {
        if (amount)
            note(*amount, line, written);
        if ((!amount || amount->mark == StatementAmount::NoMark) && written.contains(u'.'))
            pointsMayGroup = true;
    }
    void add(const StatementDecimalMarks& other)
    {
        points += other.points;
        commas += other.commas;
        groupingCommas += other.groupingCommas;
        pointsMayGroup = pointsMayGroup || other.pointsMayGroup;
        pointsBeforeThree.count += other.pointsBeforeThree.count;
        commasBeforeThree.count += other.commasBeforeThree.count;
        pastTheCent.count += other.pastTheCent.count;
    }
    bool commaFile() const { return commas > 0 && points == 0; }
    // Some amounts read "1.500" and none shows which mark the file writes for decimals.
    bool pointsUnclear() const { return pointsBeforeThree.count > 0 && points == 0 && commas == 0; }
    // Some amounts read "1,234" and none shows which mark the file writes for decimals: no
    // decimals at all, and no comma that can only group thousands.
    bool commasUnclear() const
    {
        return commasBeforeThree.count > 0 && points == 0 && commas == 0 && groupingCommas == 0;
    }
    // Whether the amount's line is to be noted: it is the first of its kind.
    bool wantsLine(const StatementAmount& amount) const
    {
        return (amount.pointMayGroup && pointsBeforeThree.count == 0)
               || (amount.commaMayMark && commasBeforeThree.count == 0)
               || (amount.pastTheCent && pastTheCent.count == 0);
    }
    // Throws why a file read without its points grouping thousands cannot be booked as
    // written: a point or a comma before three digits that no amount explains, a comma before
    // three digits in a file of decimal commas, or digits past the cent.
    void refuseUnwritten() const;
};

// The records of a reader that reads a whole file with read(commaFile, skips, marks): first
// with its amounts as a file of decimal points has them, counting their marks; only once
// every amount is read is it known whether the file writes the decimal comma, and the few
// files where that changes an amount are read once more as such. A reader given marks
// notes an amount with digits past the cent there, to be refused only if the file keeps
// its decimal points; read without marks, it refuses the amount itself.
template <typename Read>
XImportList readWithDecimalMarks(StatementSkips* skips, Read read)
{
    StatementDecimalMarks marks;
    StatementSkips asPoints;
    XImportList items = read(false, &asPoints, &marks);
    if (!marks.pointsMayGroup || !marks.commaFile()) {
        marks.refuseUnwritten();
        if (skips)
            *skips = asPoints;
        return items;
    }
    StatementSkips asCommas;
    items = read(true, &asCommas, nullptr);
    if (skips)
        *skips = asCommas;
    return items;
}

// A currency sign ("$", "€", "£", ...), as Unicode's category of them has it: of ASCII only
// "$", which is told without the look-up, as most amounts are ASCII.
inline bool isCurrencySign(QChar c)
{
    return c.unicode() < 0x80 ? c == u'$' : c.category() == QChar::Symbol_Currency;
}

// The one reader of statement amounts (CSV amount fields, OFX TRNAMT values, QIF T lines
// after their letter and mark are gone). No statement text reaches the formula evaluator.
//
// White space and currency signs ("$", "€", "£", ...) are ignored, and so is one code of a
// currency, three capital letters, before or after the number ("USD 4.50", "4.50 EUR"). A
// "+" or "-" before the number, a "-" after it, or parentheses around it give the sign
// (only one of them); the minus sign U+2212 and its small and full-width forms are "-". ","
// separates digit groups of the integer part and "." starts the decimals. With
// decimalComma, a last "," followed by one or two digits and nothing else is the decimal
// point instead, and "." then separates the groups ("-19,78" is -19.78, "1.234,5" is
// 1234.50). Decimals beyond the second round half away from zero (-12.345 gives -12.35)
// and mark the amount pastTheCent unless they are zeros; a reader refuses such a line.
// Anything else, the empty text and a value outside the 64-bit range of hundredths
// included, is no amount: the reader that asked leaves its line out. With commaFile (the
// amount is one of a file that writes the decimal comma), a "." followed by exactly three
// digits, each time it stands, separates thousands ("-1.234" is -1234.00).
std::optional<StatementAmount> readStatementAmount(QStringView text, bool decimalComma,
                                                   bool commaFile = false);

// A word that marks a line as money out (-1) or in (1), as a statement's type column or an
// OFX TRNTYPE writes it, in any case: debit, withdrawal, payment, POS, ATM, check or cheque,
// fee, charge, "Af" and the like out; credit, deposit, "Bij", interest, dividend, refund and
// the like in. 0 for any other text.
int directionWordSign(QStringView word);

// The message a reader throws for a statement whose amounts carry no sign while a column of
// direction words (named as the message names it: 'its column "Type"', "its TRNTYPE")
// holds a value that is no such word.
QString unknownDirectionMessage(const QString& column, const QString& value);

// The message a reader throws for a line whose amount no record may hold (beyond
// maxStorableHundredths either way): the line's number in the file and the amount as it
// was written.
QString amountTooLargeMessage(qint64 line, const QString& written);

// Whether the amount of a line cannot be booked as written in a file whose decimal mark is
// the comma (commaFile) or, with pointsUnclear or commasUnclear, shown by none of its
// amounts: "1.500" or "1,234" in the file that does not show it, "1,234" in a file of
// decimal commas, digits past the cent anywhere. refuseUnwrittenAmount throws the message
// that names the line then.
bool isUnwrittenAmount(const StatementAmount& amount, bool commaFile, bool pointsUnclear,
                       bool commasUnclear = false);
void refuseUnwrittenAmount(const StatementAmount& amount, bool commaFile, bool pointsUnclear, qint64 line,
                           const QString& written, bool commasUnclear = false);

// The message a reader throws for a line whose amount has digits past the cent that are
// not all zeros: booked, it would be another amount than the bank's.
QString amountPastTheCentMessage(qint64 line, const QString& written);

// The message a reader throws for a statement whose amounts write a point before three
// digits ("1.500") while none of them shows whether the point marks decimals or thousands.
QString unclearDecimalPointMessage(qint64 line, const QString& written);

// The message a reader throws for a statement that writes the decimal comma where one
// amount writes a comma before three digits and nothing else ("1,234"): decimals the cents
// cannot hold, or thousands.
QString unclearDecimalCommaMessage(qint64 line, const QString& written);

// The message a reader throws for a statement whose amounts write a comma before three
// digits ("-1,234") while none of them shows whether the comma marks decimals or thousands.
QString unclearCommaMessage(qint64 line, const QString& written);

#endif // STATEMENTAMOUNT_H
