/*
 * Turns a report's period or as-of choice into dates counted from today, using calendar months and
 * quarters and Sunday-to-Saturday weeks. The helpers below give the first day of the month or of
 * the quarter that holds a day.
 */
#include "reports/reportperiods.h"

namespace {

QDate quarterStart(const QDate& day)
{
    // Month 8 gives (7 / 3) × 3 + 1 = 7, so any August day starts its quarter on 1 July.
    return QDate(day.year(), ((day.month() - 1) / 3) * 3 + 1, 1);
}

QDate monthStart(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

} // namespace

ReportRange reportPeriodRange(const QDate& today, int period)
{
    // Days back to the latest Sunday: Monday is 1, Sunday 7, so Sunday goes back none.
    const int w = today.dayOfWeek() % 7;
    ReportRange range;
    switch (period) {
    case PeriodThisWeek:
    case PeriodThisWeekToDate:
        // On a Wednesday, dayOfWeek 3, the week starts 3 days back on Sunday; for the whole week
        // it ends 6 days later on Saturday.
        range.from = today.addDays(-w);
        range.to = period == PeriodThisWeek ? range.from.addDays(6) : today;
        break;
    case PeriodLastWeek:
        range.from = today.addDays(-w - 7);
        range.to = range.from.addDays(6);
        break;
    case PeriodThisMonth:
    case PeriodThisMonthToDate:
        range.from = monthStart(today);
        range.to = period == PeriodThisMonth ? range.from.addMonths(1).addDays(-1) : today;
        break;
    case PeriodLastMonth:
        // QDate::addMonths clamps to the month's last valid day, so 31 March steps to the end of
        // February and the start becomes 1 February.
        range.from = monthStart(today.addMonths(-1));
        range.to = range.from.addMonths(1).addDays(-1);
        break;
    case PeriodThisQuarter:
    case PeriodThisQuarterToDate:
        range.from = quarterStart(today);
        range.to = period == PeriodThisQuarter ? range.from.addMonths(3).addDays(-1) : today;
        break;
    case PeriodLastQuarter:
        range.from = quarterStart(today.addMonths(-3));
        range.to = range.from.addMonths(3).addDays(-1);
        break;
    case PeriodThisYear:
    case PeriodThisYearToDate:
        range.from = QDate(today.year(), 1, 1);
        range.to = period == PeriodThisYear ? range.from.addYears(1).addDays(-1) : today;
        break;
    case PeriodLastYear:
        range.from = QDate(today.addYears(-1).year(), 1, 1);
        range.to = range.from.addYears(1).addDays(-1);
        break;
    default:
        break;
    }
    return range;
}

QDate reportAsOfDate(const QDate& today, int choice)
{
    const QDate quarter = quarterStart(today);
    switch (choice) {
    case AsOfEndOfThisMonth:
        return monthStart(today).addMonths(1).addDays(-1);
    case AsOfEndOfThisQuarter:
        return quarter.addMonths(3).addDays(-1);
    case AsOfEndOfThisYear:
        return QDate(today.year(), 12, 31);
    case AsOfEndOfLastMonth:
        return monthStart(today).addDays(-1);
    case AsOfEndOfLastQuarter:
        return quarter.addDays(-1);
    case AsOfEndOfLastYear:
        return QDate(today.year(), 1, 1).addDays(-1);
    case AsOfEndOf2QuartersAgo:
    case AsOfEndOf3QuartersAgo:
    case AsOfEndOf4QuartersAgo:
    case AsOfEndOf5QuartersAgo:
        // 2 quarters ago is 7 − 6 = 1 quarter before this quarter's start, less a day: on 10
        // August that is 1 April less a day, 31 March.
        return quarter.addMonths(-3 * (choice - AsOfEndOfLastYear)).addDays(-1);
    default:
        return QDate();
    }
}
