#include "import/statementamount.h"

#include <QVarLengthArray>

#include <limits>

namespace {

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The magnitude of "digits[group digits]...[point digits]" in hundredths; false when the
// text has any other shape or does not fit.
bool readMagnitude(const char16_t* s, qsizetype n, char16_t point, char16_t group, qint64* hundredths)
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
            ++decimals;
            ++digits;
        }
        if (decimals == 1)
            cents *= 10;
    }
    if (digits == 0)
        return false;
    if (units > (limit - cents) / 100)
        return false;
    *hundredths = units * 100 + cents;
    return true;
}

} // namespace

qint64 parseStatementAmount(QStringView text, bool decimalComma)
{
    QVarLengthArray<char16_t, 64> s;
    for (const QChar c : text) {
        if (c != u'$' && !c.isSpace())
            s.append(c.unicode());
    }
    qsizetype begin = 0;
    qsizetype end = s.size();
    if (end == 0)
        return 0;
    bool negative = false;
    if (s[0] == u'(' && s[end - 1] == u')' && end >= 2) {
        negative = true;
        ++begin;
        --end;
    } else if (s[0] == u'+' || s[0] == u'-') {
        negative = s[0] == u'-';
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
    qint64 magnitude = 0;
    if (!readMagnitude(digits, n, point, group, &magnitude))
        return 0;
    return negative ? -magnitude : magnitude;
}
