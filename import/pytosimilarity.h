#ifndef PYTOSIMILARITY_H
#define PYTOSIMILARITY_H

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>

#include "model/xdata.h"

// The first words of a payee text, as the similarity compares them: the runs of ASCII
// letters, digits and underscores, at most four; count says how many were found.
struct PytoWords
{
    std::array<QStringView, 4> words;
    int count = 0;
};

// The words of a text; the views point into it, so the text must outlive them.
PytoWords pytoWords(QStringView text);

// How alike two payee texts are, from 0 to 100: 100 for equal texts (case counts), 0 when
// either is empty, else 40, 20, 10 and 5 for equal first, second, third and fourth words.
int pytoSimilarity(QStringView a, QStringView b);

// The same for texts already split, with a's and b's words.
int pytoSimilarity(QStringView a, const PytoWords& aWords, QStringView b, const PytoWords& bWords);

// The text of a record's fixed array (code, payee, bank payee) without copying it: the
// units up to the first zero.
template <int N>
QStringView recordText(const char16_t (&array)[N])
{
    return QStringView(array, std::find(array, array + N, u'\0'));
}

// A text as a record's array keeps it: up to the first zero unit, at most textSize - 1 units.
inline QStringView keptText(QStringView text)
{
    const char16_t* units = text.utf16();
    const qsizetype kept = std::min<qsizetype>(text.size(), XData::textSize - 1);
    return text.first(std::find(units, units + kept, u'\0') - units);
}

// What an equal word at each of the four places adds to the similarity.
constexpr std::array<int, 4> pytoWordWeights = {40, 20, 10, 5};

#endif // PYTOSIMILARITY_H
