#ifndef PLANFREQUENCIES_H
#define PLANFREQUENCIES_H

#include <QList>
#include <QPair>
#include <QString>

#include "model/xdata.h"

// The frequencies a plan template comes in and the frequencies the plan is viewed in, shared
// by the tests of the plan's model and of its dialog so that both go through every pair.
struct PlanFrequency
{
    const char* name;
    qint32 count;
    qint32 period;
    qint32 span;
};

inline QList<PlanFrequency> planFrequencies()
{
    return {
        {"daily", 1, 1, SpanDay},     {"weekly", 1, 1, SpanWeek},         {"every two weeks", 1, 2, SpanWeek},
        {"monthly", 1, 1, SpanMonth}, {"twice a month", 2, 1, SpanMonth}, {"yearly", 1, 1, SpanYear},
    };
}

// Envelope shares in hundredths whose figures some views do not carry back exactly: 100.00 a
// year shows 8.33 a month, which is 99.96 a year; 123.45 twice a month, 50.00 a month.
inline QList<QPair<QString, qint64>> awkwardShares()
{
    return {{QStringLiteral("Food"), 10000}, {QStringLiteral("Rent"), 12345}, {QStringLiteral("Car"), 5000}};
}

// Calls row(tag, frequency, view) for every frequency in every view, the tag naming both.
template <typename Row>
void forEachFrequencyAndView(Row row)
{
    static const char* const viewNames[] = {"day", "week", "month", "year"};
    for (const PlanFrequency& frequency : planFrequencies()) {
        for (int view = SpanDay; view <= SpanYear; ++view)
            row(QStringLiteral("%1, by %2")
                    .arg(QLatin1String(frequency.name), QLatin1String(viewNames[view])),
                frequency, view);
    }
}

#endif // PLANFREQUENCIES_H
