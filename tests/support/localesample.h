#ifndef LOCALESAMPLE_H
#define LOCALESAMPLE_H

#include <QDate>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

namespace testsupport {

// Every locale Qt knows, in its own order.
inline QList<QLocale> everyLocale()
{
    return QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
}

// What makes a locale's dates differ for a reader: its script, the zero of its digits, the
// short format's letters in order and the separators between them, and the order of day
// and month in the long format.
inline QString localeDateShape(const QLocale& locale)
{
    QString shape = QString::number(int(locale.script())) + QLatin1Char(' ') + locale.zeroDigit()
                    + QLatin1Char(' ') + locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ');
    const QString longFormat = locale.dateFormat(QLocale::LongFormat);
    const qsizetype day = longFormat.indexOf(QLatin1String(" d"));
    const qsizetype month = longFormat.indexOf(QLatin1Char('M'));
    shape += day >= 0 && day < month ? QLatin1Char('d') : QLatin1Char('M');
    return shape;
}

// One locale of each shape: every script, every kind of digits and every short format
// (its order and its separators), where the whole list would take too long through a
// window.
inline QList<QLocale> localeSample()
{
    QList<QLocale> sample;
    QSet<QString> seen;
    for (const QLocale& locale : everyLocale()) {
        const QString shape = localeDateShape(locale);
        if (!seen.contains(shape)) {
            seen.insert(shape);
            sample.append(locale);
        }
    }
    return sample;
}

// Days across a leap year: every month's first and last day (29 February among them) and
// a day in the middle of each.
inline QList<QDate> datesAcrossAYear(int year = 2024)
{
    QList<QDate> dates;
    for (int month = 1; month <= 12; ++month) {
        const QDate first(year, month, 1);
        dates << first << first.addDays(12) << QDate(year, month, first.daysInMonth());
    }
    return dates;
}

} // namespace testsupport

#endif // LOCALESAMPLE_H
