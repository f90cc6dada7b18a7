#ifndef WRAPPINGSUM_H
#define WRAPPINGSUM_H

#include <type_traits>

// Sums wrap around instead of overflowing: a damaged file can hold amounts whose sum
// leaves the 64-bit range, and the integrity check must then see a mismatch rather than
// undefined behaviour.
namespace WrappingSum {
template <typename T>
T plus(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    return T(U(a) + U(b));
}

template <typename T>
T minus(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    return T(U(a) - U(b));
}
} // namespace WrappingSum

#endif // WRAPPINGSUM_H
