#ifndef REPORTPERIODS_H
#define REPORTPERIODS_H

#include <QDate>

// The periods the reports offer, counted from a day: the envelope activity's date ranges and
// the account balance's as-of dates. Each is a function of the day and the choice alone, so
// that a change of a period's rule is made and tested here, without a dialog.

// The date ranges of the envelope activity report, by the index of its range choice.
enum ReportPeriod : int {
    PeriodCustom = 0,
    PeriodThisWeek = 1,
    PeriodThisWeekToDate = 2,
    PeriodLastWeek = 3,
    PeriodThisMonth = 4,
    PeriodThisMonthToDate = 5,
    PeriodLastMonth = 6,
    PeriodThisQuarter = 7,
    PeriodThisQuarterToDate = 8,
    PeriodLastQuarter = 9,
    PeriodThisYear = 10,
    PeriodThisYearToDate = 11,
    PeriodLastYear = 12
};

// A range of days, both ends included.
struct ReportRange
{
    QDate from;
    QDate to;
};

// The range a choice gives on the day today. Weeks run from Sunday to Saturday; quarters are
// the calendar quarters. "Custom" and a choice outside the list give two null dates: the
// range is the user's to type.
ReportRange reportPeriodRange(const QDate& today, int period);

// The as-of dates of the account balance report, by the index of its date choice.
enum ReportAsOf : int {
    AsOfEverything = 0,
    AsOfEndOfThisMonth = 1,
    AsOfEndOfThisQuarter = 2,
    AsOfEndOfThisYear = 3,
    AsOfEndOfLastMonth = 4,
    AsOfEndOfLastQuarter = 5,
    AsOfEndOfLastYear = 6,
    AsOfEndOf2QuartersAgo = 7,
    AsOfEndOf3QuartersAgo = 8,
    AsOfEndOf4QuartersAgo = 9,
    AsOfEndOf5QuartersAgo = 10,
    AsOfCustomDate = 11
};

// The as-of date a choice gives on the day today; a null date for "Everything", the custom
// date and a choice outside the list.
QDate reportAsOfDate(const QDate& today, int choice);

#endif // REPORTPERIODS_H
