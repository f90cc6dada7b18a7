#include "foundation/ovmoney.h"

#include <cmath>

OvMoney toMoney(double x)
{
    // 0 takes the negative branch; the sum is formed before the product, in double.
    const double y = x > 0 ? (x + 0.005) * 100.0 : (x - 0.005) * 100.0;
    // 2^63 exactly; NaN fails both comparisons and so gives 0 as well.
    const double limit = 9223372036854775808.0;
    if (y > -limit && y < limit)
        return OvMoney(qlonglong(y));
    return OvMoney();
}

std::optional<OvMoney> toStorableMoney(double units)
{
    // Far beyond the bound, and before the rounding's own range ends; NaN fails it too.
    if (!(std::fabs(units) < 1e15))
        return std::nullopt;
    const OvMoney amount = toMoney(units);
    if (!isStorableHundredths(amount.raw()))
        return std::nullopt;
    return amount;
}

void registerOvMoneyMetaType()
{
    qRegisterMetaType<OvMoney>();
    qRegisterMetaType<OvMoney>("OvMoney");
}

Q_CONSTRUCTOR_FUNCTION(registerOvMoneyMetaType)
