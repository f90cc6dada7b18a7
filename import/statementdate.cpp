#include "import/statementdate.h"

#include "foundation/ovdate.h"

bool isNumericDateText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'/' || u == u'-' || u == u'.'))
            return false;
    }
    return true;
}

namespace {

// The checks of parseNumericDate: false for a text that can be no date; otherwise true,
// with the text, "." read as "/", in numeric.
bool numericDateForm(const QString& text, QString* numeric)
{
    if (!isNumericDateText(text))
        return false;
    // Digits alone are no date in any form parseDate reads (each has a separator); they
    // are check numbers and plain amounts, far too many to send through its fallbacks.
    const bool dots = text.contains(QLatin1Char('.'));
    if (!dots && !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('-')))
        return false;
    *numeric = text;
    if (dots) {
        int parts = 1;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == u'.' || c == u'/' || c == u'-') {
                if (i == 0 || i + 1 == text.size() || !text.at(i - 1).isDigit())
                    return false;
                ++parts;
            }
        }
        if (parts != 3)
            return false;
        numeric->replace(QLatin1Char('.'), QLatin1Char('/'));
    }
    return true;
}

// The part of parseNumericDate that asks parseDate.
QDate readNumericDate(const QString& numeric, bool dayFirst)
{
    if (dayFirst) {
        qsizetype first = -1;
        qsizetype second = -1;
        int separators = 0;
        for (qsizetype i = 0; i < numeric.size(); ++i) {
            const QChar c = numeric.at(i);
            if (c == u'/' || c == u'-') {
                if (++separators == 1)
                    first = i;
                else if (separators == 2)
                    second = i;
            }
        }
        if (separators == 2) {
            const QString swapped = QStringLiteral("%1/%2/%3")
                                        .arg(numeric.mid(first + 1, second - first - 1), numeric.left(first),
                                             numeric.mid(second + 1));
            const QDate date = parseDate(swapped);
            if (date.isValid())
                return date;
        }
    }
    return parseDate(numeric);
}

} // namespace

QDate parseNumericDate(const QString& text, bool dayFirst, StatementDateCache* cache)
{
    QString numeric;
    if (!numericDateForm(text, &numeric))
        return QDate();
    if (!cache)
        return readNumericDate(numeric, dayFirst);
    return cache->date(numeric, [dayFirst](const QString& t) { return readNumericDate(t, dayFirst); });
}

StatementRecordFilter::StatementRecordFilter(StatementSkips* skips)
    : m_first(1950, 1, 1)
    , m_last(ovToday().addYears(1))
    , m_skips(skips)
{}

bool StatementRecordFilter::keep(const QDate& date, bool amountRead)
{
    int StatementSkips::*reason = nullptr;
    if (!date.isValid())
        reason = &StatementSkips::noDate;
    else if (date < m_first || date > m_last)
        reason = &StatementSkips::outlyingDate;
    else if (!amountRead)
        reason = &StatementSkips::badAmount;
    if (!reason)
        return true;
    if (m_skips)
        ++(m_skips->*reason);
    return false;
}
