#ifndef OVCHUNKYVECTOR_H
#define OVCHUNKYVECTOR_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A growing sequence whose elements never move: they live in chunks whose storage is
// reserved once, so pointers and references to them stay valid until the container is
// cleared, and appending never copies what is already there. The first chunk is small and
// each next one twice the size of the one before, up to the full capacity per chunk, so
// that a small sequence does not reserve room for a large one.
template <typename T>
class OvChunkyVector
{
public:
    explicit OvChunkyVector(std::uint64_t capacity = 65536)
        : chunkCapacity(capacity ? capacity : 1)
    {}
    virtual ~OvChunkyVector() = default;

    OvChunkyVector(const OvChunkyVector&) = delete;
    OvChunkyVector& operator=(const OvChunkyVector&) = delete;

    std::size_t size() const { return index.size(); }
    bool empty() const { return index.empty(); }

    T& operator[](std::size_t position) { return *index[position]; }
    const T& operator[](std::size_t position) const { return *index[position]; }

    // Appends a copy of value to the storage and puts it at the given position of the
    // index (at the end when the position equals the size).
    T& insertAt(std::size_t position, const T& value)
    {
        if (chunks.empty() || usedInLastChunk >= lastChunkCapacity) {
            lastChunkCapacity = chunks.empty() ? std::min(firstChunkCapacity, chunkCapacity)
                                               : std::min(2 * lastChunkCapacity, chunkCapacity);
            usedInLastChunk = 0;
            auto chunk = std::make_unique<std::vector<T>>();
            chunk->reserve(lastChunkCapacity);
            chunks.push_back(std::move(chunk));
        }
        std::vector<T>& last = *chunks.back();
        last.push_back(value);
        T* record = &last[usedInLastChunk];
        ++usedInLastChunk;
        if (position >= index.size())
            index.push_back(record);
        else
            index.insert(index.begin() + std::ptrdiff_t(position), record);
        return *record;
    }

    void clear()
    {
        index.clear();
        usedInLastChunk = 0;
        lastChunkCapacity = 0;
        chunks.clear();
    }

    // The largest chunk; the first chunks are smaller.
    std::uint64_t capacityPerChunk() const { return chunkCapacity; }
    std::size_t chunkCount() const { return chunks.size(); }

private:
    static constexpr std::uint64_t firstChunkCapacity = 64;

    std::uint64_t usedInLastChunk = 0;
    std::uint64_t lastChunkCapacity = 0;
    std::uint64_t chunkCapacity;
    std::vector<T*> index;
    std::vector<std::unique_ptr<std::vector<T>>> chunks;
};

#endif // OVCHUNKYVECTOR_H
