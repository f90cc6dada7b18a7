#ifndef OVCONTENTHASH_H
#define OVCONTENTHASH_H

#include <QByteArray>
#include <QIODevice>

#include <cstddef>
#include <cstdint>

// A 64-bit hash of a stream of bytes (the XXH64 algorithm, seed 0), fed in pieces of any
// length. It tells whether a file we wrote ourselves is still what we wrote, at the speed
// of reading it: a snapshot of a million records is hashed in a few milliseconds, where a
// cryptographic digest took ten times as long. It is no defence against a forger, and
// needs none: the files it guards lie in a folder only the user can write.
class OvContentHash
{
public:
    OvContentHash();

    void add(const char* data, std::size_t size);
    std::uint64_t result() const;

private:
    void addStripe(const unsigned char* stripe);

    std::uint64_t lanes[4];
    std::uint64_t total = 0;
    unsigned char carry[32];
    std::size_t carried = 0;
};

// The hash of everything left to read in the device, as 8 bytes; empty when a read fails or
// the device ends before its size.
QByteArray ovContentDigest(QIODevice& device);

#endif // OVCONTENTHASH_H
