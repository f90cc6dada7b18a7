#ifndef FIXEDCLOCK_H
#define FIXEDCLOCK_H

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "foundation/ovdate.h"

namespace testsupport {

// Fixes the program's one clock ("now" and "today") for as long as it lives, and gives the
// system clock back afterwards.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime& moment) { set(moment); }
    // Noon of the day, so that moving a few hours either way keeps the date.
    explicit FixedClock(const QDate& day)
        : FixedClock(QDateTime(day, QTime(12, 0)))
    {}
    ~FixedClock() { setOvNow(QDateTime()); }

    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void set(const QDateTime& moment)
    {
        now = moment;
        setOvNow(moment);
    }
    void setDay(const QDate& day) { set(QDateTime(day, QTime(12, 0))); }
    void advance(qint64 seconds) { set(now.addSecs(seconds)); }
    QDateTime moment() const { return now; }

private:
    QDateTime now;
};

} // namespace testsupport

#endif // FIXEDCLOCK_H
