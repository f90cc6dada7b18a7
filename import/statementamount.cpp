#include "import/statementamount.h"

#include "foundation/ovmoney.h"
#include "foundation/ovrefusal.h"
#include "import/importtexts.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The magnitude of "digits[group digits]...[point digits]" in hundredths, and the number of
// decimals behind a point (left alone without one); false when the text has any other
// shape or does not fit.
bool readMagnitude(const char16_t* s, qsizetype n, char16_t point, char16_t group, qint64* hundredths,
                   int* decimalsWritten, bool* pastTheCent)
{
    qsizetype pointAt = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == point) {
            if (pointAt >= 0)
                return false;
            pointAt = i;
        }
    }
    const qsizetype intEnd = pointAt >= 0 ? pointAt : n;
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    qint64 units = 0;
    int digits = 0;
    for (qsizetype i = 0; i < intEnd; ++i) {
        const char16_t c = s[i];
        if (isAsciiDigit(c)) {
            if (units > (limit - (c - u'0')) / 10)
                return false;
            units = units * 10 + (c - u'0');
            ++digits;
        } else if (c == group) {
            // Only between two digits.
            if (i == 0 || i + 1 >= intEnd || !isAsciiDigit(s[i - 1]) || !isAsciiDigit(s[i + 1]))
                return false;
        } else {
            return false;
        }
    }
    int cents = 0;
    if (pointAt >= 0) {
        int decimals = 0;
        for (qsizetype i = pointAt + 1; i < n; ++i) {
            const char16_t c = s[i];
            if (!isAsciiDigit(c))
                return false;
            if (decimals < 2)
                cents = cents * 10 + (c - u'0');
            else if (decimals == 2 && c >= u'5')
                ++cents; // half away from zero: the magnitude rounds up
            if (decimals >= 2 && c != u'0')
                *pastTheCent = true;
            ++decimals;
            ++digits;
        }
        if (decimals == 1)
            cents *= 10;
        *decimalsWritten = decimals;
    }
    if (digits == 0)
        return false;
    if (units > (limit - cents) / 100)
        return false;
    *hundredths = units * 100 + cents;
    return true;
}

// True when every "." of the digits stands between a digit and exactly three digits that
// end the text or meet a "," or another "."; false when there is none.
bool pointsGroupThousands(const char16_t* s, qsizetype n)
{
    bool any = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] != u'.')
            continue;
        if (i == 0 || !isAsciiDigit(s[i - 1]) || i + 3 >= n)
            return false;
        for (qsizetype k = i + 1; k <= i + 3; ++k) {
            if (!isAsciiDigit(s[k]))
                return false;
        }
        if (i + 4 < n && s[i + 4] != u'.' && s[i + 4] != u',')
            return false;
        any = true;
    }
    return any;
}

// Whether the space at i, behind a digit, leaves one number: it groups thousands ("1 234,56"),
// with exactly three digits up to the end, a mark or another space, or no digit follows it
// ("4.50 EUR"). "4.50 1EUR" is two numbers.
bool spaceKeepsOneNumber(QStringView text, qsizetype i)
{
    qsizetype k = i;
    while (k < text.size() && text.at(k).isSpace())
        ++k;
    qsizetype digits = 0;
    while (k + digits < text.size() && isAsciiDigit(text.at(k + digits).unicode()))
        ++digits;
    if (digits == 0)
        return true;
    const qsizetype after = k + digits;
    return digits == 3 && (after == text.size() || !text.at(after).isLetterOrNumber());
}

// The units that the reading below takes after white space and currency signs are gone: the
// digits and their marks, the signs and parentheses, and a currency's code in capitals. Any
// other one makes the text no amount.
bool isAmountUnit(char16_t c)
{
    return isAsciiDigit(c) || c == u',' || c == u'.' || c == u'(' || c == u')' || c == u'+' || c == u'-'
           || (c >= u'A' && c <= u'Z');
}

bool isCodeLetter(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

bool isCurrencyCode(const char16_t* s)
{
    return isCodeLetter(s[0]) && isCodeLetter(s[1]) && isCodeLetter(s[2]);
}

// The shape most amounts of a statement have: a sign or none, one to fifteen digits, and
// perhaps a point with decimals behind it, nothing else. Read here as the reading below reads
// it, without building its buffer; false for any other text, and for three decimals in a
// file of decimal commas (thousands there).
bool readPlainAmount(QStringView text, bool commaFile, StatementAmount* amount)
{
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && s[0] == u'-';
    if (n > 0 && (s[0] == u'-' || s[0] == u'+'))
        ++i;
    const qsizetype unitsAt = i;
    qint64 units = 0;
    while (i < n && isAsciiDigit(s[i])) {
        // More digits are left to the reading below, which keeps to the bound.
        if (i - unitsAt == 15)
            return false;
        units = units * 10 + (s[i++] - u'0');
    }
    if (i == unitsAt)
        return false;
    StatementAmount read;
    int cents = 0;
    if (i < n) {
        if (s[i] != u'.' || i + 1 == n)
            return false;
        for (++i; i < n; ++i) {
            const char16_t c = s[i];
            if (!isAsciiDigit(c))
                return false;
            if (read.decimals < 2)
                cents = cents * 10 + (c - u'0');
            else if (read.decimals == 2 && c >= u'5')
                ++cents; // half away from zero: the magnitude rounds up
            if (read.decimals >= 2 && c != u'0')
                read.pastTheCent = true;
            ++read.decimals;
        }
        if (read.decimals == 3 && commaFile)
            return false;
        if (read.decimals == 1)
            cents *= 10;
    }
    read.hundredths = units * 100 + cents;
    if (read.decimals == 1 || read.decimals == 2)
        read.mark = StatementAmount::Point;
    read.pointMayGroup = read.decimals == 3;
    if (negative)
        read.hundredths = -read.hundredths;
    *amount = read;
    return true;
}

} // namespace

std::optional<StatementAmount> readStatementAmount(QStringView text, bool decimalComma, bool commaFile)
{
    StatementAmount plain;
    if (readPlainAmount(text, commaFile, &plain))
        return plain;
    QVarLengthArray<char16_t, 64> s;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The minus sign of typeset numbers and its small and full-width forms are minus.
        const char16_t u = c.unicode();
        if (u == 0x2212 || u == 0xFE63 || u == 0xFF0D) {
            s.append(u'-');
        } else if (c.isSpace()) {
            if (!s.isEmpty() && isAsciiDigit(s.back()) && !spaceKeepsOneNumber(text, i))
                return std::nullopt; // "4.50 1EUR": two numbers, not one
        } else if (!isCurrencySign(c)) {
            // A unit that the reading below never takes makes no amount: told here, at once.
            if (!isAmountUnit(u))
                return std::nullopt;
            s.append(u);
        }
    }
    qsizetype begin = 0;
    qsizetype end = s.size();
    if (end >= 3 && isCurrencyCode(s.constData()))
        begin = 3;
    else if (end >= 3 && isCurrencyCode(s.constData() + end - 3))
        end -= 3;
    if (end == begin)
        return std::nullopt;
    bool negative = false;
    if (s[begin] == u'(' && s[end - 1] == u')' && end - begin >= 2) {
        negative = true;
        ++begin;
        --end;
    } else if (s[begin] == u'+' || s[begin] == u'-') {
        negative = s[begin] == u'-';
        ++begin;
    } else if (s[end - 1] == u'-') {
        negative = true;
        --end;
    }
    const char16_t* digits = s.constData() + begin;
    const qsizetype n = end - begin;
    char16_t point = u'.';
    char16_t group = u',';
    if (decimalComma) {
        qsizetype lastComma = -1;
        for (qsizetype i = n - 1; i >= 0; --i) {
            if (digits[i] == u',') {
                lastComma = i;
                break;
            }
        }
        const qsizetype after = n - 1 - lastComma;
        if (lastComma >= 0 && (after == 1 || after == 2) && isAsciiDigit(digits[n - 1])
            && isAsciiDigit(digits[lastComma + 1])) {
            point = u',';
            group = u'.';
        }
    }
    if (commaFile && point == u'.' && pointsGroupThousands(digits, n)) {
        point = u',';
        group = u'.';
    }
    StatementAmount amount;
    if (!readMagnitude(digits, n, point, group, &amount.hundredths, &amount.decimals, &amount.pastTheCent))
        return std::nullopt;
    if (amount.decimals == 1 || amount.decimals == 2)
        amount.mark = point == u',' ? StatementAmount::Comma : StatementAmount::Point;
    amount.pointMayGroup =
        point == u'.' && amount.decimals == 3 && std::find(digits, digits + n, group) == digits + n;
    const qsizetype commaCount = std::count(digits, digits + n, u',');
    const bool noPoint = std::find(digits, digits + n, u'.') == digits + n;
    amount.commaMayMark = point == u'.' && n >= 5 && digits[n - 4] == u',' && commaCount == 1 && noPoint;
    amount.commasGroup = point == u'.' && commaCount >= 2 && noPoint;
    if (negative)
        amount.hundredths = -amount.hundredths;
    return amount;
}

QString amountTooLargeMessage(qint64 line, const QString& written)
{
    return importText(importtexts::amountTooLarge).arg(line).arg(written.trimmed(), boundText());
}

void StatementDecimalMarks::refuseUnwritten() const
{
    if (pointsUnclear())
        throw ovRefused(unclearDecimalPointMessage(pointsBeforeThree.line, pointsBeforeThree.written));
    if (commaFile() && commasBeforeThree.count > 0)
        throw ovRefused(unclearDecimalCommaMessage(commasBeforeThree.line, commasBeforeThree.written));
    if (commasUnclear())
        throw ovRefused(unclearCommaMessage(commasBeforeThree.line, commasBeforeThree.written));
    if (pastTheCent.count > 0)
        throw ovRefused(amountPastTheCentMessage(pastTheCent.line, pastTheCent.written));
}

bool isUnwrittenAmount(const StatementAmount& amount, bool commaFile, bool pointsUnclear, bool commasUnclear)
{
    return (amount.pointMayGroup && pointsUnclear) || (amount.commaMayMark && (commaFile || commasUnclear))
           || amount.pastTheCent;
}

void refuseUnwrittenAmount(const StatementAmount& amount, bool commaFile, bool pointsUnclear, qint64 line,
                           const QString& written, bool commasUnclear)
{
    if (amount.pointMayGroup && pointsUnclear)
        throw ovRefused(unclearDecimalPointMessage(line, written));
    if (amount.commaMayMark && commaFile)
        throw ovRefused(unclearDecimalCommaMessage(line, written));
    if (amount.commaMayMark && commasUnclear)
        throw ovRefused(unclearCommaMessage(line, written));
    if (amount.pastTheCent)
        throw ovRefused(amountPastTheCentMessage(line, written));
}

QString amountPastTheCentMessage(qint64 line, const QString& written)
{
    return importText(importtexts::amountPastTheCent).arg(line).arg(written.trimmed());
}

QString unclearDecimalPointMessage(qint64 line, const QString& written)
{
    return importText(importtexts::unclearDecimalPoint).arg(line).arg(written.trimmed());
}

QString unclearDecimalCommaMessage(qint64 line, const QString& written)
{
    return importText(importtexts::unclearDecimalComma).arg(line).arg(written.trimmed());
}

QString unclearCommaMessage(qint64 line, const QString& written)
{
    return importText(importtexts::unclearComma).arg(line).arg(written.trimmed());
}

int directionWordSign(QStringView word)
{
    // Read as ASCII capitals into a buffer, so that each word is one comparison of bytes.
    const QStringView w = word.trimmed();
    char upper[16];
    if (w.isEmpty() || w.size() >= qsizetype(sizeof upper))
        return 0;
    for (qsizetype i = 0; i < w.size(); ++i) {
        const char16_t c = w.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            upper[i] = char(c - u'a' + 'A');
        else if ((c >= u'A' && c <= u'Z') || c == u' ')
            upper[i] = char(c);
        else
            return 0;
    }
    upper[w.size()] = '\0';
    static const char* const out[] = {"DEBIT",        "DR",        "D",      "WITHDRAWAL", "PAYMENT",
                                      "POS",          "ATM",       "CHECK",  "CHEQUE",     "CHQ",
                                      "FEE",          "CHARGE",    "SRVCHG", "AF",         "DIRECTDEBIT",
                                      "DIRECT DEBIT", "REPEATPMT", "CASH",   "PURCHASE"};
    static const char* const in[] = {"CREDIT",        "CR",  "C",   "DEPOSIT",  "DEP",    "BIJ",
                                     "INTEREST",      "INT", "DIV", "DIVIDEND", "REFUND", "DIRECTDEP",
                                     "DIRECT DEPOSIT"};
    for (const char* candidate : out) {
        if (std::strcmp(upper, candidate) == 0)
            return -1;
    }
    for (const char* candidate : in) {
        if (std::strcmp(upper, candidate) == 0)
            return 1;
    }
    return 0;
}

QString unknownDirectionMessage(const QString& column, const QString& value)
{
    return importText(importtexts::unknownDirection).arg(column, value);
}
