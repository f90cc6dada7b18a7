/*
 * Splits text into runs of ASCII word characters, keeping at most as many as PytoWords holds, and
 * scores two texts by adding the pytoWordWeights of the positions where both have the same word.
 * Equal texts score 100 and an empty one scores 0.
 */
#include "import/pytosimilarity.h"

namespace {

// The word characters of a regular expression without Unicode properties: ASCII letters,
// digits and the underscore, as a table over ASCII.
constexpr std::array<bool, 128> wordUnits = [] {
    std::array<bool, 128> table = {};
    for (char16_t u = 0; u < 128; ++u)
        table[u] =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
    return table;
}();

bool isWordUnit(char16_t u)
{
    // The bound check comes first, so a character beyond ASCII never indexes the table.
    return u < 128 && wordUnits[u];
}

} // namespace

PytoWords pytoWords(QStringView text)
{
    PytoWords result;
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    qsizetype at = 0;
    // Once the array is full, the rest of the text is ignored.
    while (at < size && result.count < int(result.words.size())) {
        while (at < size && !isWordUnit(units[at]))
            ++at;
        const qsizetype start = at;
        while (at < size && isWordUnit(units[at]))
            ++at;
        // Trailing non-word characters leave an empty run, which is skipped.
        if (at > start)
            result.words[size_t(result.count++)] = QStringView(units + start, at - start);
    }
    return result;
}

int pytoSimilarity(QStringView a, const PytoWords& aWords, QStringView b, const PytoWords& bWords)
{
    if (a == b)
        return 100;
    if (a.isEmpty() || b.isEmpty())
        return 0;
    int score = 0;
    // Extra words in the longer text add nothing.
    const int common = std::min(aWords.count, bWords.count);
    for (int i = 0; i < common; ++i) {
        if (aWords.words[size_t(i)] == bWords.words[size_t(i)])
            score += pytoWordWeights[size_t(i)];
    }
    return score;
}

int pytoSimilarity(QStringView a, QStringView b)
{
    if (a == b)
        return 100;
    if (a.isEmpty() || b.isEmpty())
        return 0;
    return pytoSimilarity(a, pytoWords(a), b, pytoWords(b));
}
