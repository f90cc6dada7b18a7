#ifndef DENSENUMBERING_H
#define DENSENUMBERING_H

#include <QtGlobal>

#include <cstddef>
#include <vector>

// Numbers 0, 1, 2, ... for distinct keys, in the order they were added. The table is one
// open-addressed array of (hash, number) pairs beside the array of keys: a lookup reads one
// pair and, where the hashes agree, the key, and adding a key allocates nothing until the
// table grows. An import of a million payees looks up several keys a line, so this keeps
// each lookup to a memory access or two where a node-based table takes more. The caller
// gives each key's hash, well mixed in all 32 bits.
template <typename K>
class DenseNumbering
{
public:
    qsizetype size() const { return qsizetype(keys.size()); }
    const K& key(qint32 number) const { return keys[size_t(number)]; }

    // The key's number, or -1 when it was never added.
    qint32 find(const K& key, quint32 hash) const
    {
        if (pairs.empty())
            return -1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = pairs[i];
            if (slot.number < 0)
                return -1;
            if (slot.hash == hash && keys[size_t(slot.number)] == key)
                return slot.number;
        }
    }

    // Numbers a key that find does not know.
    qint32 add(const K& key, quint32 hash)
    {
        reserve(keys.size() + 1);
        const auto number = qint32(keys.size());
        keys.push_back(key);
        place(hash, number);
        return number;
    }

    // Room for this many keys in all without growing.
    void reserve(size_t count)
    {
        // At most half full, so that a missing key's run of pairs stays short.
        if (count * 2 <= pairs.size())
            return;
        size_t capacity = 16;
        while (capacity < count * 2)
            capacity *= 2;
        std::vector<Slot> old(capacity);
        old.swap(pairs);
        mask = capacity - 1;
        for (const Slot& slot : old) {
            if (slot.number >= 0)
                place(slot.hash, slot.number);
        }
        keys.reserve(count);
    }

private:
    struct Slot
    {
        quint32 hash = 0;
        qint32 number = -1;
    };

    void place(quint32 hash, qint32 number)
    {
        size_t i = hash & mask;
        while (pairs[i].number >= 0)
            i = (i + 1) & mask;
        pairs[i] = Slot{hash, number};
    }

    std::vector<Slot> pairs;
    size_t mask = 0;
    std::vector<K> keys;
};

#endif // DENSENUMBERING_H
