#ifndef OVMONEY_H
#define OVMONEY_H

#include "foundation/fieldtexts.h"
#include "foundation/ovdecimal.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <optional>

// Every amount of the program: an exact count of hundredths of the currency unit;
// negative amounts are payments, positive ones deposits.
typedef OvDecimal<qlonglong, 100> OvMoney;

// A double in currency units to money, rounded half away from zero to hundredths;
// NaN, infinities and anything outside the 64-bit range give 0.
OvMoney toMoney(double x);

// The largest amount, in hundredths, that one record or one balance may hold
// (9,999,999,999,999.99 either way). Amounts cross the item and view interfaces as
// doubles, which stay exact up to 2^53 hundredths, and the sums of a budget stay far
// inside the 64-bit range; anything larger is refused where it enters.
constexpr qint64 maxStorableHundredths = 999'999'999'999'999LL;

inline bool isStorableHundredths(qint64 hundredths)
{
    return hundredths >= -maxStorableHundredths && hundredths <= maxStorableHundredths;
}

// The one test of an amount that is to be stored: a value in currency units as money,
// or nothing when it is no number, an infinity or beyond what a record may hold.
std::optional<OvMoney> toStorableMoney(double units);

// The bound as the messages that refuse an amount beyond it write it.
inline QString boundText()
{
    return OvMoney::fromRaw(maxStorableHundredths).formatMoney(Separators);
}

// The refusal of an amount beyond the bound, wherever it was typed or read.
inline QString amountBeyondBoundMessage()
{
    return fieldText(fieldtexts::amountBeyondBound).arg(boundText());
}

// The size of an amount without its sign, also for the lowest 64-bit value.
inline quint64 magnitudeOf(qint64 hundredths)
{
    return hundredths < 0 ? 0 - quint64(hundredths) : quint64(hundredths);
}

// The opposite of an amount in hundredths, taken on the count itself: a trip through currency
// units as a double could only add rounding. The lowest 64-bit value, which no record can
// hold, stays as it is instead of overflowing.
constexpr qint64 negatedHundredths(qint64 hundredths)
{
    return qint64(0 - quint64(hundredths));
}

// A sum of 64-bit amounts that is exact in any order of its terms: every time the running
// value wraps, the wrap is counted, so the sum tells whether it fits in 64 bits at all.
class OvExactSum
{
public:
    void add(qint64 term)
    {
        if (__builtin_add_overflow(value, term, &value))
            wraps += term < 0 ? -1 : 1;
    }
    void subtract(qint64 term)
    {
        if (__builtin_sub_overflow(value, term, &value))
            wraps += term < 0 ? 1 : -1;
    }
    void add(const OvExactSum& other)
    {
        add(other.value);
        wraps += other.wraps;
    }
    // Whether the sum lies in the 64-bit range; only then is result() the sum.
    bool fits() const { return wraps == 0; }
    bool storable() const { return fits() && isStorableHundredths(value); }
    qint64 result() const { return value; }

private:
    qint64 value = 0;
    qint64 wraps = 0;
};

// Registers OvMoney with the meta-type system under both of its names. Also done
// once at start-up of any program that links this file; calling it again is harmless.
void registerOvMoneyMetaType();

Q_DECLARE_METATYPE(OvMoney)

#endif // OVMONEY_H
