#include "foundation/ovcontenthash.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint64_t prime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t prime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t prime5 = 0x27D4EB2F165667C5ULL;

inline std::uint64_t rotl(std::uint64_t x, int r)
{
    return (x << r) | (x >> (64 - r));
}

inline std::uint64_t read64(const unsigned char* p)
{
    return qFromLittleEndian<quint64>(p);
}

inline std::uint32_t read32(const unsigned char* p)
{
    return qFromLittleEndian<quint32>(p);
}

inline std::uint64_t round(std::uint64_t lane, std::uint64_t input)
{
    return rotl(lane + input * prime2, 31) * prime1;
}

inline std::uint64_t merge(std::uint64_t hash, std::uint64_t lane)
{
    return (hash ^ round(0, lane)) * prime1 + prime4;
}

} // namespace

OvContentHash::OvContentHash()
    : lanes{prime1 + prime2, prime2, 0, 0 - prime1}
{}

void OvContentHash::addStripe(const unsigned char* stripe)
{
    lanes[0] = round(lanes[0], read64(stripe));
    lanes[1] = round(lanes[1], read64(stripe + 8));
    lanes[2] = round(lanes[2], read64(stripe + 16));
    lanes[3] = round(lanes[3], read64(stripe + 24));
}

void OvContentHash::add(const char* data, std::size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    total += size;
    if (carried > 0) {
        const std::size_t taken = std::min(size, sizeof carry - carried);
        std::memcpy(carry + carried, p, taken);
        carried += taken;
        p += taken;
        size -= taken;
        if (carried < sizeof carry)
            return;
        addStripe(carry);
        carried = 0;
    }
    for (; size >= 32; p += 32, size -= 32)
        addStripe(p);
    std::memcpy(carry, p, size);
    carried = size;
}

std::uint64_t OvContentHash::result() const
{
    std::uint64_t hash = total >= 32
                             ? rotl(lanes[0], 1) + rotl(lanes[1], 7) + rotl(lanes[2], 12) + rotl(lanes[3], 18)
                             : lanes[2] + prime5;
    if (total >= 32) {
        for (const std::uint64_t lane : lanes)
            hash = merge(hash, lane);
    }
    hash += total;
    const unsigned char* p = carry;
    std::size_t left = carried;
    for (; left >= 8; p += 8, left -= 8)
        hash = rotl(hash ^ round(0, read64(p)), 27) * prime1 + prime4;
    if (left >= 4) {
        hash = rotl(hash ^ (std::uint64_t(read32(p)) * prime1), 23) * prime2 + prime3;
        p += 4;
        left -= 4;
    }
    for (; left > 0; ++p, --left)
        hash = rotl(hash ^ (std::uint64_t(*p) * prime5), 11) * prime1;
    hash ^= hash >> 33;
    hash *= prime2;
    hash ^= hash >> 29;
    hash *= prime3;
    hash ^= hash >> 32;
    return hash;
}

QByteArray ovContentDigest(QIODevice& device)
{
    // Blocks that stay in the processor's cache between the read and the hash.
    std::vector<char> buffer(std::size_t(256) * 1024);
    OvContentHash hash;
    for (;;) {
        const qint64 n = device.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            return QByteArray();
        if (n == 0)
            break;
        hash.add(buffer.data(), std::size_t(n));
    }
    // A file that ends before its own size is cut short, however the reads went.
    if (!device.atEnd())
        return QByteArray();
    QByteArray digest(8, Qt::Uninitialized);
    qToBigEndian<quint64>(hash.result(), digest.data());
    return digest;
}
