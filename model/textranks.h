#ifndef TEXTRANKS_H
#define TEXTRANKS_H

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

// Ranks memos or payees by the text comparison: equal texts share a rank. The comparison
// of the upper-cased units up to the first zero is that of the upper-cased strings. Rows
// share few texts, so each row's text is looked up while its record is at hand, among
// copies of the texts seen so far, and only the distinct ones are upper-cased and ordered.
class TextRanks
{
public:
    // A unit as the text comparison sees it, upper-cased.
    static quint64 upperUnit(char16_t unit)
    {
        if (unit < 0x80)
            return unit >= u'a' && unit <= u'z' ? unit - (u'a' - u'A') : unit;
        return QChar(unit).toUpper().unicode();
    }

    // The number of the row's text among the distinct ones.
    template <int N>
    int slotOf(const char16_t (&array)[N])
    {
        qsizetype length = 0;
        while (length < N && array[length] != 0)
            ++length;
        const QStringView text(array, length);
        const size_t hash = qHash(text);
        if (texts.size() * 2 >= table.size())
            grow();
        const size_t mask = table.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const int slot = table[at];
            if (slot < 0) {
                table[at] = int(texts.size());
                hashes.push_back(hash);
                texts.push_back(text.toString());
                return table[at];
            }
            if (hashes[size_t(slot)] == hash && texts[size_t(slot)] == text)
                return slot;
        }
    }

    // The rank of each distinct text, by number; texts that differ only in case share one.
    std::vector<int> ranks();

private:
    void grow();

    std::vector<int> table;
    std::vector<size_t> hashes;
    std::vector<QString> texts;
};

#endif // TEXTRANKS_H
