#ifndef STATEMENTDATE_H
#define STATEMENTDATE_H

#include <QDate>
#include <QHash>
#include <QString>

#include "import/ximportitem.h"

// The dates of the texts already read during one call of a reader. Statements repeat
// their dates, and parseDate asks the clock on every call, so each text is read once.
class StatementDateCache
{
public:
    template <typename Parse>
    QDate date(const QString& text, Parse parse)
    {
        const auto it = m_dates.constFind(text);
        if (it != m_dates.constEnd())
            return *it;
        const QDate date = parse(text);
        m_dates.insert(text, date);
        return date;
    }

private:
    QHash<QString, QDate> m_dates;
};

// True when the text is one or more of the digits 0 to 9, "/", "-" and ".".
bool isNumericDateText(const QString& text);

// A numeric statement date ("1/5/24", "01-05-2024", "2024-01-05", "04.11.2009"). No date
// for a text that is not numeric (isNumericDateText), for digits without any separator
// and for a text with "." that is not exactly three non-empty parts; "." reads as "/".
// With dayFirst, a text of three parts a, b, c (split at "/" or "-") is first read as
// b/a/c by parseDate, which reads month first; when that gives no date, and always
// without dayFirst, parseDate reads the text itself. The day-first rule of the CSV and
// QIF readers. With a cache, a text that gets as far as parseDate is read once per cache.
QDate parseNumericDate(const QString& text, bool dayFirst, StatementDateCache* cache = nullptr);

// The test each reader puts a record through before it hands the record on: one without a
// readable date, one dated before 1950 or more than a year after today (placeholders such
// as 01/05/1900 or 9999-12-31, which would stretch the matching over the account's whole
// history), or one without a readable amount is left out, and counted in the skips (when
// given) by the first of these reasons. Today is the program's clock at construction.
class StatementRecordFilter
{
public:
    explicit StatementRecordFilter(StatementSkips* skips);

    bool keep(const QDate& date, bool amountRead);

private:
    QDate m_first;
    QDate m_last;
    StatementSkips* m_skips;
};

#endif // STATEMENTDATE_H
