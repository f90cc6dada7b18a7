/*
 * Ranks the distinct texts that slotOf collected, and rebuilds its probing table when that table
 * fills.
 */
#include "model/textranks.h"

#include <algorithm>

std::vector<int> TextRanks::ranks()
{
    for (QString& text : texts) {
        for (QChar& unit : text)
            unit = QChar(char16_t(upperUnit(unit.unicode())));
    }
    std::vector<int> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return texts[size_t(a)] < texts[size_t(b)]; });
    std::vector<int> rankOf(order.size());
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // Equal neighbours in sorted order share a rank. For example, "B", "a", "A" upper-case to
        // "B", "A", "A" and rank 1, 0, 0.
        if (i > 0 && texts[size_t(order[i])] != texts[size_t(order[i - 1])])
            ++rank;
        rankOf[size_t(order[i])] = rank;
    }
    return rankOf;
}

void TextRanks::grow()
{
    // The size stays a power of two, at least 64, so masking acts as the modulo; each text is
    // reinserted by its stored hash.
    table.assign(std::max<size_t>(64, table.size() * 2), -1);
    const size_t mask = table.size() - 1;
    for (size_t slot = 0; slot < texts.size(); ++slot) {
        size_t at = hashes[slot] & mask;
        while (table[at] >= 0)
            at = (at + 1) & mask;
        table[at] = int(slot);
    }
}
