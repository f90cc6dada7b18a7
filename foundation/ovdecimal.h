#ifndef OVDECIMAL_H
#define OVDECIMAL_H

#include <QString>

#include <type_traits>

// Text options of OvDecimal::formatMoney; combine them with |.
enum MoneyFormatFlag : int {
    Separators = 0x01,  // "," between every three digits of the integer part
    Parentheses = 0x02, // negative as "(x)", zero and positive as " x "
    Unsigned = 0x04,    // digits of the absolute value only; wins over Parentheses
    ZeroEmpty = 0x08,   // 0 gives the empty text
    NoDecimals = 0x10   // the point and decimals are cut off, not rounded
};

// A fixed-point number kept as an exact count of 1/Scale units. Plain value type:
// adding, subtracting and comparing work on the raw counts, so sums never drift.
template <typename T, int Scale>
class OvDecimal
{
    static_assert(std::is_integral<T>::value && std::is_signed<T>::value,
                  "OvDecimal needs a signed integer type");
    static_assert(Scale >= 1, "OvDecimal needs a positive scale");

public:
    constexpr OvDecimal() noexcept
        : m_raw(0)
    {}
    constexpr explicit OvDecimal(T raw) noexcept
        : m_raw(raw)
    {}

    static constexpr OvDecimal fromRaw(T raw) noexcept { return OvDecimal(raw); }
    static constexpr int scale() noexcept { return Scale; }
    // Number of decimals of the text form: the integer part of log10(Scale).
    static constexpr int decimals() noexcept
    {
        int d = 0;
        for (long long s = Scale; s >= 10; s /= 10)
            ++d;
        return d;
    }

    constexpr T raw() const noexcept { return m_raw; }
    constexpr void setRaw(T raw) noexcept { m_raw = raw; }
    constexpr double toDouble() const noexcept { return double(m_raw) / double(Scale); }
    constexpr bool isZero() const noexcept { return m_raw == 0; }
    constexpr bool isNegative() const noexcept { return m_raw < 0; }

    QString formatMoney(int flags = 0) const;

    constexpr OvDecimal operator-() const noexcept { return OvDecimal(T(-m_raw)); }
    constexpr OvDecimal operator+() const noexcept { return *this; }
    constexpr OvDecimal& operator+=(OvDecimal o) noexcept
    {
        m_raw += o.m_raw;
        return *this;
    }
    constexpr OvDecimal& operator-=(OvDecimal o) noexcept
    {
        m_raw -= o.m_raw;
        return *this;
    }
    friend constexpr OvDecimal operator+(OvDecimal a, OvDecimal b) noexcept { return a += b; }
    friend constexpr OvDecimal operator-(OvDecimal a, OvDecimal b) noexcept { return a -= b; }

    friend constexpr bool operator==(OvDecimal a, OvDecimal b) noexcept { return a.m_raw == b.m_raw; }
    friend constexpr bool operator!=(OvDecimal a, OvDecimal b) noexcept { return a.m_raw != b.m_raw; }
    friend constexpr bool operator<(OvDecimal a, OvDecimal b) noexcept { return a.m_raw < b.m_raw; }
    friend constexpr bool operator<=(OvDecimal a, OvDecimal b) noexcept { return a.m_raw <= b.m_raw; }
    friend constexpr bool operator>(OvDecimal a, OvDecimal b) noexcept { return a.m_raw > b.m_raw; }
    friend constexpr bool operator>=(OvDecimal a, OvDecimal b) noexcept { return a.m_raw >= b.m_raw; }

private:
    T m_raw;
};

template <typename T, int Scale>
QString OvDecimal<T, Scale>::formatMoney(int flags) const
{
    if ((flags & ZeroEmpty) && m_raw == 0)
        return QString();

    // The magnitude is taken unsigned so that the most negative count does not overflow.
    using U = std::make_unsigned_t<T>;
    const U magnitude = m_raw < 0 ? U(U(0) - U(m_raw)) : U(m_raw);
    const int dec = decimals();

    QString digits = QString::number(qulonglong(magnitude));
    if (digits.size() < dec + 1)
        digits = QString(dec + 1 - digits.size(), QLatin1Char('0')) + digits;
    const int intLen = int(digits.size()) - dec;

    QString number;
    number.reserve(digits.size() + intLen / 3 + 1);
    for (int i = 0; i < intLen; ++i) {
        // A separator goes before a digit that starts a group of three integer digits.
        if ((flags & Separators) && i > 0 && (intLen - i) % 3 == 0)
            number += QLatin1Char(',');
        number += digits.at(i);
    }
    if (dec > 0 && !(flags & NoDecimals)) {
        number += QLatin1Char('.');
        number += QStringView(digits).mid(intLen);
    }

    if (flags & Unsigned)
        return number;
    if (flags & Parentheses)
        return m_raw < 0 ? QLatin1Char('(') + number + QLatin1Char(')')
                         : QLatin1Char(' ') + number + QLatin1Char(' ');
    return m_raw < 0 ? QLatin1Char('-') + number : number;
}

#endif // OVDECIMAL_H
