#include "foundation/ovdate.h"

#include <QAtomicInteger>
#include <QLocale>
#include <QTime>

#include <limits>

namespace {

// The fixed moment in milliseconds since the epoch, or systemClock. Atomic, so that the
// parser stays safe to call from any thread.
constexpr qint64 systemClock = std::numeric_limits<qint64>::min();
QAtomicInteger<qint64> gFixedNow(systemClock);

// The numbers of a numeric date: two or three runs of digits with "/", "-" or "." between
// them. Two numbers joined by "." must end with one more ("1.5."), as a day and month are
// written where the point separates them: "1.05" alone is an amount.
struct NumericDate
{
    QStringView part[3];
    int count = 0;
};

bool splitNumeric(QStringView text, NumericDate* numbers)
{
    const auto isSeparator = [](QChar c) { return c == u'/' || c == u'-' || c == u'.'; };
    qsizetype start = 0;
    bool dots = false;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text.at(i).unicode() >= u'0' && text.at(i).unicode() <= u'9')
            continue;
        if (!end && !isSeparator(text.at(i)))
            return false;
        if (i == start) {
            // Only a point may close the text, after a day and a month.
            if (end && numbers->count == 2 && dots && text.endsWith(u'.'))
                return true;
            return false;
        }
        if (numbers->count == 3)
            return false;
        numbers->part[numbers->count++] = text.sliced(start, i - start);
        dots = dots || (!end && text.at(i) == u'.');
        start = i + 1;
    }
    return numbers->count == 3 || (numbers->count == 2 && !dots);
}

// A year as typed: one digit is 2000 to 2009, two digits 2000 to 2049 below 50 and 1950 to
// 1999 from 50, four digits as written; 0 for any other width, which is a slip, not a year.
int typedYear(QStringView digits)
{
    const int year = digits.toInt();
    switch (digits.size()) {
    case 1:
        return 2000 + year;
    case 2:
        return year < 50 ? 2000 + year : 1900 + year;
    case 4:
        return year;
    default:
        return 0;
    }
}

QDate numericDate(const QString& text, DateOrder order, const QDate& today)
{
    NumericDate numbers;
    if (!splitNumeric(text, &numbers))
        return QDate();
    const QStringView a = numbers.part[0];
    const QStringView b = numbers.part[1];
    if (numbers.count == 3 && a.size() == 4) {
        // The year first, as ISO writes it, in every locale.
        const QStringView c = numbers.part[2];
        if (b.size() > 2 || c.size() > 2)
            return QDate();
        return QDate(a.toInt(), b.toInt(), c.toInt());
    }
    if (a.size() > 2 || b.size() > 2)
        return QDate();
    const int month = order == DateOrder::DayFirst ? b.toInt() : a.toInt();
    const int day = order == DateOrder::DayFirst ? a.toInt() : b.toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return QDate();
    if (numbers.count == 2)
        return ovInferredYearDate(month, day, today);
    const int year = typedYear(numbers.part[2]);
    return year == 0 ? QDate() : QDate(year, month, day);
}

} // namespace

// A month and day without a year take the year from today: a month of October to
// December typed before April is last year's, one of January to March typed after
// September next year's. A day the inferred year lacks (29 February) is taken in this
// year when this year has it.
QDate ovInferredYearDate(int month, int day, const QDate& today)
{
    int year = today.year();
    if (today.month() < 4 && month > 9)
        --year;
    else if (today.month() > 9 && month < 4)
        ++year;
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate(today.year(), month, day);
}

QDateTime ovNow()
{
    const qint64 fixed = gFixedNow.loadAcquire();
    return fixed == systemClock ? QDateTime::currentDateTime() : QDateTime::fromMSecsSinceEpoch(fixed);
}

void setOvNow(const QDateTime& moment)
{
    gFixedNow.storeRelease(moment.isValid() ? moment.toMSecsSinceEpoch() : systemClock);
}

QDate ovToday()
{
    return ovNow().date();
}

void setOvToday(const QDate& date)
{
    // Noon rather than midnight: in zones that change their clocks at midnight the start
    // of some days does not exist.
    setOvNow(date.isValid() ? QDateTime(date, QTime(12, 0)) : QDateTime());
}

// Each bound is worked out from its year, month and day once: every date a record takes is
// held against them, a hundred thousand times in an import.
QDate ovFirstDate()
{
    static const QDate first(1900, 1, 1);
    return first;
}

QDate ovLastDate()
{
    static const QDate last(2999, 12, 31);
    return last;
}

bool ovIsStorableDate(const QDate& date)
{
    return date.isValid() && date >= ovFirstDate() && date <= ovLastDate();
}

DateOrder ovLocaleDateOrder()
{
    // The first of the day and the month in the short format decides; quoted text in the
    // format names neither. A format that writes the month's name shows no order of
    // numbers, and the numeric forms keep the month first there.
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    bool quoted = false;
    bool dayFirst = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            quoted = !quoted;
        } else if (!quoted && c == u'd') {
            dayFirst = true;
        } else if (!quoted && c == u'M') {
            const bool named = format.mid(i, 3) == QLatin1String("MMM");
            return dayFirst && !named ? DateOrder::DayFirst : DateOrder::MonthFirst;
        }
    }
    return DateOrder::MonthFirst;
}

QDate parseDate(const QString& text, DateOrder order)
{
    QDate date = numericDate(text, order, ovToday());
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("d MMM yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("dd MMM yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QLocale().dateFormat(QLocale::ShortFormat));
    if (!date.isValid())
        date = QDate::fromString(text, QLocale().dateFormat(QLocale::LongFormat));
    return ovIsStorableDate(date) ? date : QDate();
}

QDate parseDate(const QString& text)
{
    return parseDate(text, DateOrder::MonthFirst);
}

QDate parseDate(const char* text)
{
    return parseDate(text ? QString::fromUtf8(text) : QString());
}

QDate variantToDate(const QVariant& value)
{
    const QDate date = value.toDate();
    if (date.isValid())
        return date;
    return parseDate(value.toString());
}
