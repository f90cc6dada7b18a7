#ifndef STATEMENTDATE_H
#define STATEMENTDATE_H

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringView>

#include <algorithm>

#include "import/ximportitem.h"

// A statement date read with day and month in the order the import asked for, and in the
// other order. A form that allows one order only (year first, a month's name, or dots,
// which are written day first) reads the same both ways.
struct StatementDate
{
    QDate asked;
    QDate other;

    static StatementDate either(const QDate& date) { return {date, date}; }
    bool isDate() const { return asked.isValid() || other.isValid(); }
};

// The dates of the texts already read during one call of a reader. Statements repeat
// their dates, and parseDate asks the clock on every call, so each text is read once.
class StatementDateCache
{
public:
    template <typename Parse>
    StatementDate date(const QString& text, Parse parse)
    {
        const auto it = m_dates.constFind(text);
        if (it != m_dates.constEnd())
            return *it;
        const StatementDate date = parse(text);
        m_dates.insert(text, date);
        return date;
    }

    // The same for a numeric text (isNumericDateText) of the key numericDateKey gives it:
    // one of up to fifteen units is kept by that key, which is found far more cheaply than
    // the text, and the text of the last call is known without a search, as lines of one
    // day follow each other.
    template <typename Parse>
    StatementDate numericDate(const QString& text, quint64 key, Parse parse)
    {
        if (text.size() > 15)
            return date(text, parse);
        if (key == m_lastKey)
            return m_lastDate;
        const auto it = m_numeric.constFind(key);
        const StatementDate date = it != m_numeric.constEnd() ? *it : parse(text);
        if (it == m_numeric.constEnd())
            m_numeric.insert(key, date);
        m_lastKey = key;
        m_lastDate = date;
        return date;
    }

    // Dates of three two-digit numbers between points ("24.03.01") are written day first,
    // "dd.MM.yy", unless the file's own dates show the year first, "yy.MM.dd": read that way
    // they lie closer together than read day first (a month of one year, against the same
    // day of many years). The readers note both readings of each such text; once a file is
    // scanned, settleDottedYears decides, and forgets the dates read so far when the year
    // comes first, so that they are read again that way.
    void noteDotted(const QDate& dayFirst, const QDate& yearFirst);
    bool settleDottedYears();
    bool dottedYearFirst() const { return m_dottedYearFirst; }

    // The units of a numeric text packed into a number, unit by unit from the length on:
    // "-", "." and "/" stand just below the digits, so each unit is below 16 from "-" on,
    // and the length in front keeps "1-1" apart from "-1-1". Whole up to fifteen units.
    static quint64 numericDateKey(quint64 key, char16_t unit) { return key << 4 | quint64(unit - u'-'); }

private:
    QHash<QString, StatementDate> m_dates;
    QHash<quint64, StatementDate> m_numeric;
    quint64 m_lastKey = 0; // no numeric text packs to 0: its length stands in front
    StatementDate m_lastDate;
    // The earliest and latest dotted dates of either reading, and how many read each way.
    QDate m_dayFirstSpan[2];
    QDate m_yearFirstSpan[2];
    int m_dayFirstCount = 0;
    int m_yearFirstCount = 0;
    bool m_dottedYearFirst = false;
};

// True when the text is one or more of the digits 0 to 9, "/", "-" and ".".
bool isNumericDateText(const QString& text);

// A numeric statement date ("1/5/24", "01-05-2024", "2024-01-05", "04.11.2009") both ways
// round. No date for a text that is not numeric (isNumericDateText), for digits without
// any separator and for a text with "." that is not exactly three non-empty parts. Four
// digits first are the year, then month and day; "." between day, month and year stands
// for a date written day first. Otherwise the parts a/b (and a year c) are month a, day b
// read month first and day a, month b read day first, each as parseDate reads "M/d",
// "M/d/yy" and "M/d/yyyy"; a text that reads only the other way round has no date in the
// order asked for. With a cache, each text is read once per cache.
StatementDate readNumericDate(const QString& text, bool dayFirst, StatementDateCache* cache = nullptr);

// A date of eight digits, year, month and day (yyyymmdd, as "20240503"); null when the
// text is no such date. Eight digits are as often a number (a reference, an amount in
// cents), so only a reader that knows the text stands where a date belongs asks for this.
QDate readCompactDate(QStringView text);

// The date of readNumericDate in the order asked for: the day-first rule of the CSV and
// QIF readers.
QDate parseNumericDate(const QString& text, bool dayFirst, StatementDateCache* cache = nullptr);

// The test each reader puts a record through before it hands the record on: one without a
// readable date, one dated before 1950 or more than a year after today (placeholders such
// as 01/05/1900 or 9999-12-31, which would stretch the matching over the account's whole
// history), or one without a readable amount is left out, and counted in the skips (when
// given) by the first of these reasons. A date that reads only with day and month the
// other way round is counted apart from dates that do not read at all, and so are the
// records kept whose date reads only in the order asked for, and those kept that lie after
// today only in one of the two orders. Today is the program's clock at construction. A line
// up to laterMargin days after today (a bank a zone ahead, a post-dated line) is not counted
// as after today: it tells nothing of the order, which read the wrong way round lands a
// month or more away.
class StatementRecordFilter
{
public:
    static constexpr int laterMargin = 7;

    explicit StatementRecordFilter(StatementSkips* skips);

    bool keep(const StatementDate& date, bool amountRead);
    bool keep(const QDate& date, bool amountRead) { return keep(StatementDate::either(date), amountRead); }

private:
    bool inRange(const QDate& date) const { return date.isValid() && date >= m_first && date <= m_last; }

    QDate m_today;
    QDate m_first;
    QDate m_last;
    QDate m_soon; // the last day not counted as after today
    StatementSkips* m_skips;
};

// The lines a file holds twice where it joins two statements that overlap (two exports in
// one CSV under a repeated header, two sections of one QIF, two statements of one OFX): a
// line is a repeat when an earlier statement of the file holds one of the same key. Within
// one statement lines are never repeats, as two coffees of one day are written alike.
class StatementRepeats
{
public:
    // Whether the line of the key, in the statement of that number (counted up from 0 as the
    // file goes on), repeats one of an earlier statement.
    bool isRepeat(int statement, const QString& key)
    {
        if (statement != m_statement) {
            for (auto it = m_current.cbegin(); it != m_current.cend(); ++it) {
                int& most = m_earlier[it.key()];
                most = std::max(most, it.value());
            }
            m_current.clear();
            m_statement = statement;
        }
        return ++m_current[key] <= m_earlier.value(key);
    }

private:
    int m_statement = 0;
    QHash<QString, int> m_earlier; // the most lines of a key in any one earlier statement
    QHash<QString, int> m_current;
};

#endif // STATEMENTDATE_H
