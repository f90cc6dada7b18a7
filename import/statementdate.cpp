#include "import/statementdate.h"

#include "foundation/ovdate.h"

#include <limits>

bool isNumericDateText(const QString& text)
{
    if (text.isEmpty())
        return false;
    // "-", "." and "/" stand just below the digits.
    static_assert(u'-' + 1 == u'.' && u'.' + 1 == u'/' && u'/' + 1 == u'0');
    const char16_t* s = QStringView(text).utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (s[i] < u'-' || s[i] > u'9')
            return false;
    }
    return true;
}

namespace {

// A numeric date text cut at its separators: two or three runs of digits, and whether
// "." separated them.
struct NumericParts
{
    QStringView part[3];
    int count = 0;
    bool dots = false;
};

// False for a text that can be no date. Digits alone are no date in any form parseDate
// reads (each has a separator); they are check numbers and plain amounts, far too many to
// send through its fallbacks. With "." the text must be three parts: "1.05" is an amount.
// The text's key for the cache (StatementDateCache::numericDateKey) comes with the parts.
bool numericDateParts(const QString& text, NumericParts* parts, quint64* key)
{
    const char16_t* s = QStringView(text).utf16();
    const qsizetype n = text.size();
    *key = quint64(n);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        const bool end = i == n;
        const char16_t c = end ? 0 : s[i];
        if (!end)
            *key = StatementDateCache::numericDateKey(*key, c);
        if (!end && c != u'/' && c != u'-' && c != u'.') {
            // Digits and these three only: the text is no numeric date text otherwise.
            if (c < u'0' || c > u'9')
                return false;
            continue;
        }
        if (i == start || parts->count == 3)
            return false;
        parts->part[parts->count++] = QStringView(text).sliced(start, i - start);
        parts->dots = parts->dots || c == u'.';
        start = i + 1;
    }
    return parts->count == 3 || (parts->count == 2 && !parts->dots);
}

// Month and day (and the year as written, when given) as parseDate reads "M/d", "M/d/yy"
// and "M/d/yyyy"; no date unless parseDate gives that very month and day. A month or day
// that can be none never reaches parseDate, whose fallbacks are slow to fail.
QDate monthDay(QStringView month, QStringView day, QStringView year)
{
    const int m = month.toInt();
    const int d = day.toInt();
    if (month.size() > 2 || day.size() > 2 || m < 1 || m > 12 || d < 1 || d > 31)
        return QDate();
    QString text = month.toString();
    text.append(QLatin1Char('/')).append(day);
    if (!year.isNull())
        text.append(QLatin1Char('/')).append(year);
    const QDate date = parseDate(text);
    if (!date.isValid() || date.month() != m || date.day() != d)
        return QDate();
    return date;
}

// A dotted date of three two-digit numbers read year first ("24.03.01" is 1 March 2024).
QDate yearFirstDotted(const NumericParts& parts)
{
    const int year = parts.part[0].toInt();
    return QDate(year < 50 ? 2000 + year : 1900 + year, parts.part[1].toInt(), parts.part[2].toInt());
}

bool isTwoDigitDotted(const NumericParts& parts)
{
    return parts.dots && parts.count == 3 && parts.part[0].size() == 2 && parts.part[1].size() <= 2
           && parts.part[2].size() == 2;
}

StatementDate readParts(const QString& text, const NumericParts& parts, bool dayFirst,
                        StatementDateCache* cache = nullptr)
{
    const QStringView a = parts.part[0];
    const QStringView b = parts.part[1];
    const QStringView year = parts.count == 3 ? parts.part[2] : QStringView();
    if (parts.count == 3 && a.size() == 4) {
        QString slashed = text;
        slashed.replace(QLatin1Char('.'), QLatin1Char('/'));
        return StatementDate::either(parseDate(slashed));
    }
    if (cache && isTwoDigitDotted(parts)) {
        const QDate yearFirst = yearFirstDotted(parts);
        if (cache->dottedYearFirst())
            return StatementDate::either(yearFirst);
        const QDate written = monthDay(b, a, year);
        cache->noteDotted(written, yearFirst);
        return StatementDate::either(written);
    }
    if (parts.dots)
        return StatementDate::either(monthDay(b, a, year));
    const QStringView askedMonth = dayFirst ? b : a;
    const QStringView askedDay = dayFirst ? a : b;
    const QDate asked = monthDay(askedMonth, askedDay, year);
    // Read the other way round, a date with its year keeps that year: only month and day
    // change places, which needs no second pass through parseDate.
    if (asked.isValid() && !year.isNull())
        return {asked, QDate(asked.year(), askedDay.toInt(), askedMonth.toInt())};
    return {asked, monthDay(askedDay, askedMonth, year)};
}

} // namespace

StatementDate readNumericDate(const QString& text, bool dayFirst, StatementDateCache* cache)
{
    NumericParts parts;
    quint64 key = 0;
    if (!numericDateParts(text, &parts, &key))
        return StatementDate();
    if (!cache)
        return readParts(text, parts, dayFirst);
    return cache->numericDate(text, key,
                              [&](const QString& t) { return readParts(t, parts, dayFirst, cache); });
}

void StatementDateCache::noteDotted(const QDate& dayFirst, const QDate& yearFirst)
{
    const auto widen = [](QDate* span, int* count, const QDate& date) {
        if (!date.isValid())
            return;
        ++*count;
        if (!span[0].isValid() || date < span[0])
            span[0] = date;
        if (!span[1].isValid() || date > span[1])
            span[1] = date;
    };
    widen(m_dayFirstSpan, &m_dayFirstCount, dayFirst);
    widen(m_yearFirstSpan, &m_yearFirstCount, yearFirst);
}

bool StatementDateCache::settleDottedYears()
{
    // Every text that reads day first reads year first too, and more than one day is shown.
    if (m_yearFirstCount < 2 || m_yearFirstCount < m_dayFirstCount)
        return false;
    const qint64 yearFirstDays = m_yearFirstSpan[0].daysTo(m_yearFirstSpan[1]);
    const qint64 dayFirstDays = m_dayFirstCount > 0 ? m_dayFirstSpan[0].daysTo(m_dayFirstSpan[1])
                                                    : std::numeric_limits<qint64>::max();
    // Read day first, a file's lines then span more than a year: a statement seldom does, and
    // a yearly line (one day of two years, "01.03.24" and "01.03.25") keeps the day first.
    if (yearFirstDays >= dayFirstDays || dayFirstDays <= 366)
        return false;
    m_dottedYearFirst = true;
    m_dates.clear();
    m_numeric.clear();
    m_lastKey = 0;
    return true;
}

QDate readCompactDate(QStringView text)
{
    if (text.size() != 8)
        return QDate();
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return QDate();
    }
    const int year = text.first(4).toInt();
    const int month = text.sliced(4, 2).toInt();
    const int day = text.sliced(6, 2).toInt();
    if (year < 1000)
        return QDate();
    return QDate(year, month, day);
}

QDate parseNumericDate(const QString& text, bool dayFirst, StatementDateCache* cache)
{
    return readNumericDate(text, dayFirst, cache).asked;
}

StatementRecordFilter::StatementRecordFilter(StatementSkips* skips)
    : m_today(ovToday())
    , m_first(1950, 1, 1)
    // Never past the last date a budget can hold, whatever the clock says.
    , m_last(qMin(m_today.addYears(1), ovLastDate()))
    , m_soon(qMin(m_today.addDays(laterMargin), m_last))
    , m_skips(skips)
{}

bool StatementRecordFilter::keep(const StatementDate& date, bool amountRead)
{
    int StatementSkips::*reason = nullptr;
    if (!date.asked.isValid())
        reason = inRange(date.other) ? &StatementSkips::otherDateOrder : &StatementSkips::noDate;
    else if (!inRange(date.asked))
        reason = &StatementSkips::outlyingDate;
    else if (!amountRead)
        reason = &StatementSkips::badAmount;
    if (!m_skips)
        return !reason;
    if (!reason && date.other.isValid() && date.other != date.asked)
        ++m_skips->readsOtherWay;
    if (reason)
        ++(m_skips->*reason);
    if (reason == &StatementSkips::outlyingDate && inRange(date.asked.addYears(-543))) {
        if (m_skips->buddhistYears++ == 0)
            m_skips->firstBuddhistYear = date.asked.year();
    } else if (!date.other.isValid())
        ++m_skips->askedDateOrderOnly;
    else if (date.asked > m_soon && date.other <= m_soon)
        ++m_skips->askedOrderLater;
    else if (date.other > m_soon && date.asked <= m_soon)
        ++m_skips->otherOrderLater;
    else if (date.other > m_soon && date.asked > m_soon)
        ++m_skips->bothOrdersLater;
    return !reason;
}
