#include "foundation/ovdate.h"

#include <QAtomicInteger>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <limits>

namespace {

// The fixed moment in milliseconds since the epoch, or systemClock. Atomic, so that the
// parser stays safe to call from any thread.
constexpr qint64 systemClock = std::numeric_limits<qint64>::min();
QAtomicInteger<qint64> gFixedNow(systemClock);

// Reads "M/d", "M/d/yy" or "M/d/yyyy" as Qt's numeric sections do (one or two digits
// for month and day, nothing around them), but leaves the year to the caller: Qt's
// own reading checks the day against a placeholder year and refuses short years.
bool splitNumeric(const QString& text, int yearDigitsMin, int yearDigitsMax, int* month, int* day, int* year,
                  int* yearDigits)
{
    static const QRegularExpression monthDay(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})$"));
    static const QRegularExpression monthDayYear(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]+)$"));
    QRegularExpressionMatch m;
    if (yearDigitsMax == 0) {
        m = monthDay.match(text);
        if (!m.hasMatch())
            return false;
        *year = 0;
        *yearDigits = 0;
    } else {
        m = monthDayYear.match(text);
        if (!m.hasMatch())
            return false;
        const QString y = m.captured(3);
        if (y.size() < yearDigitsMin || y.size() > yearDigitsMax)
            return false;
        *year = y.toInt();
        *yearDigits = int(y.size());
    }
    *month = m.captured(1).toInt();
    *day = m.captured(2).toInt();
    return *month >= 1 && *month <= 12 && *day >= 1 && *day <= 31;
}

QDate monthDayInferred(const QString& numeric, const QDate& today)
{
    int month, day, year, digits;
    if (!splitNumeric(numeric, 0, 0, &month, &day, &year, &digits))
        return QDate();
    year = today.year();
    if (today.month() < 4 && month > 9)
        --year;
    else if (today.month() > 9 && month < 4)
        ++year;
    return QDate(year, month, day);
}

QDate monthDayShortYear(const QString& numeric)
{
    int month, day, year, digits;
    if (!splitNumeric(numeric, 2, 2, &month, &day, &year, &digits))
        return QDate();
    // Two digits: 00 to 49 are 2000 to 2049, 50 to 99 are 1950 to 1999.
    year += year < 50 ? 2000 : 1900;
    return QDate(year, month, day);
}

// A typed year has two digits or four: "1/5/202" is a slip, not the year 202.
QDate monthDayLongYear(const QString& numeric)
{
    int month, day, year, digits;
    if (!splitNumeric(numeric, 4, 4, &month, &day, &year, &digits))
        return QDate();
    return QDate(year, month, day);
}

} // namespace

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

QDate ovFirstDate()
{
    return QDate(1900, 1, 1);
}

QDate ovLastDate()
{
    return QDate(2999, 12, 31);
}

bool ovIsStorableDate(const QDate& date)
{
    return date.isValid() && date >= ovFirstDate() && date <= ovLastDate();
}

QDate parseDate(const QString& text)
{
    const QDate today = ovToday();
    QString numeric = text;
    numeric.replace(QLatin1Char('-'), QLatin1Char('/'));

    QDate date = monthDayInferred(numeric, today);
    if (!date.isValid()) {
        date = monthDayShortYear(numeric);
        if (!date.isValid()) {
            date = monthDayLongYear(numeric);
            if (!date.isValid()) {
                QString withYear = text + QLatin1Char('/') + QString::number(today.year());
                withYear.replace(QLatin1Char('-'), QLatin1Char('/'));
                date = monthDayLongYear(withYear);
            }
        }
    }
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("d MMM yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("dd MMM yyyy"));
    if (!date.isValid())
        date = QDate::fromString(numeric, QStringLiteral("yyyy/MM/dd"));
    if (!date.isValid())
        date = QDate::fromString(text, QLocale().dateFormat(QLocale::ShortFormat));
    if (!date.isValid())
        date = QDate::fromString(text, QLocale().dateFormat(QLocale::LongFormat));
    return ovIsStorableDate(date) ? date : QDate();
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
