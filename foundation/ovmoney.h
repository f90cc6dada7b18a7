#ifndef OVMONEY_H
#define OVMONEY_H

#include "foundation/ovdecimal.h"

#include <QMetaType>
#include <QtGlobal>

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

// Registers OvMoney with the meta-type system under both of its names. Also done
// once at start-up of any program that links this file; calling it again is harmless.
void registerOvMoneyMetaType();

Q_DECLARE_METATYPE(OvMoney)

#endif // OVMONEY_H
