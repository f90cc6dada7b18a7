#include "foundation/ovtextfold.h"

#include <QChar>
#include <QVarLengthArray>

#include <algorithm>

namespace {

constexpr char16_t dotlessSmallI = 0x0131;
constexpr char16_t finalSigma = 0x03C2;
constexpr char16_t sigma = 0x03C3;

bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The locales whose lower case of "I" is not "i".
bool foldsDotlessI(const QLocale& locale)
{
    const QLocale::Language language = locale.language();
    return language == QLocale::Turkish || language == QLocale::Azerbaijani;
}

// One ASCII unit lowered as the locale lowers it: "A" to "Z" by ASCII, "I" to "ı" where the
// locale has the dotless i. Every other ASCII unit stays.
char16_t asciiFolded(char16_t u, bool dotlessI)
{
    if (u < u'A' || u > u'Z')
        return u;
    return dotlessI && u == u'I' ? dotlessSmallI : char16_t(u + 32);
}

// A text's units lowered one by one into out, which has room for them all, as long as they
// are ASCII: false at the first that is not. A text of ASCII alone means the same lowered so
// as in the locale's full form.
bool foldAsciiInto(QStringView text, bool dotlessI, char16_t* out)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return false;
        *out++ = asciiFolded(u, dotlessI);
    }
    return true;
}

using FoldBuffer = QVarLengthArray<char16_t, 128>;

// The text lowered by the locale and in form C. Lower case first, then form C: lowering can
// part a letter from its accent ("İ" becomes "i" and a combining dot outside Turkish), which
// form C joins again.
QString searchFormIn(QStringView text, const QLocale& locale, bool dotlessI)
{
    if (isAscii(text)) {
        QString form(text.size(), Qt::Uninitialized);
        foldAsciiInto(text, dotlessI, reinterpret_cast<char16_t*>(form.data()));
        return form;
    }
    QString form = locale.toLower(ovNameForm(text)).normalized(QString::NormalizationForm_C);
    form.replace(QChar(finalSigma), QChar(sigma));
    return form;
}

// Where the character that begins at i ends: after its surrogate pair, if it has one.
qsizetype nextCodePoint(QStringView text, qsizetype i)
{
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return i + 2;
    return i + 1;
}

char32_t codePointAt(QStringView text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    return c.unicode();
}

// A text in form C folded one whole character at a time (a letter and the marks that follow
// it), with where each character begins in the text and in the fold: the fold of a text of
// such parts is the parts' folds one after another, so a search reads it once and a match is
// mapped back to the characters it came from.
struct SegmentFold
{
    QString folded;
    QVarLengthArray<qsizetype, 72> sourceAt; // each character's start in the text, then its size
    QVarLengthArray<qsizetype, 72> foldedAt; // the same places in the fold

    SegmentFold(QStringView text, const QLocale& locale, bool dotlessI)
    {
        folded.reserve(text.size());
        qsizetype i = 0;
        while (i < text.size()) {
            qsizetype end = nextCodePoint(text, i);
            while (end < text.size() && QChar::combiningClass(codePointAt(text, end)) != 0)
                end = nextCodePoint(text, end);
            sourceAt.append(i);
            foldedAt.append(folded.size());
            if (end == i + 1 && text.at(i).unicode() < 0x80)
                folded.append(QChar(asciiFolded(text.at(i).unicode(), dotlessI)));
            else
                folded.append(searchFormIn(text.sliced(i, end - i), locale, dotlessI));
            i = end;
        }
        sourceAt.append(text.size());
        foldedAt.append(folded.size());
    }

    // The character that begins at this place of the fold; -1 when the place is inside one.
    qsizetype characterAt(qsizetype foldedPlace) const
    {
        const auto* found = std::lower_bound(foldedAt.cbegin(), foldedAt.cend(), foldedPlace);
        return found != foldedAt.cend() && *found == foldedPlace ? found - foldedAt.cbegin() : -1;
    }

    // The first match of needle in the fold that begins at or after the character first and
    // spans whole characters: the characters where it begins and where it ends, else false.
    bool find(const QString& needle, qsizetype first, qsizetype* begin, qsizetype* end) const
    {
        qsizetype from = foldedAt.at(first);
        for (;;) {
            const qsizetype found = folded.indexOf(needle, from);
            if (found < 0)
                return false;
            *begin = characterAt(found);
            *end = characterAt(found + needle.size());
            if (*begin >= 0 && *end >= 0)
                return true;
            from = found + 1;
        }
    }
};

qsizetype segmentIndexOf(QStringView text, const QString& needle, qsizetype from, qsizetype* length,
                         const QLocale& locale, bool dotlessI)
{
    if (needle.isEmpty() || from >= text.size())
        return -1;
    const SegmentFold fold(text.sliced(from), locale, dotlessI);
    qsizetype begin = 0;
    qsizetype end = 0;
    if (!fold.find(needle, 0, &begin, &end))
        return -1;
    *length = fold.sourceAt.at(end) - fold.sourceAt.at(begin);
    return from + fold.sourceAt.at(begin);
}

} // namespace

QString ovNameForm(QStringView text)
{
    if (isAscii(text))
        return text.toString();
    return text.toString().normalized(QString::NormalizationForm_C);
}

QString ovSearchForm(QStringView text)
{
    const QLocale locale;
    return searchFormIn(text, locale, foldsDotlessI(locale));
}

bool ovSearchContains(QStringView text, const QString& searchNeedle)
{
    if (searchNeedle.isEmpty())
        return true;
    const QLocale locale;
    const bool dotlessI = foldsDotlessI(locale);
    if (!dotlessI && isAscii(text) && isAscii(searchNeedle))
        return text.contains(searchNeedle, Qt::CaseInsensitive);
    return searchFormIn(text, locale, dotlessI).contains(searchNeedle);
}

bool ovSearchEquals(QStringView text, const QString& searchOther)
{
    return ovSearchForm(text) == searchOther;
}

qsizetype ovSearchIndexOf(QStringView text, const QString& searchNeedle, qsizetype from, qsizetype* length)
{
    const QLocale locale;
    return segmentIndexOf(text, searchNeedle, from, length, locale, foldsDotlessI(locale));
}

QString ovSearchReplace(const QString& text, const QString& find, const QString& replacement)
{
    return OvSearchNeedle(find).replacedIn(text, replacement);
}

OvSearchNeedle::OvSearchNeedle()
    : dotlessI(foldsDotlessI(locale))
{}

OvSearchNeedle::OvSearchNeedle(QStringView typed)
    : dotlessI(foldsDotlessI(locale))
{
    searchForm = searchFormIn(typed, locale, dotlessI);
}

bool OvSearchNeedle::isIn(QStringView text) const
{
    if (searchForm.isEmpty())
        return true;
    FoldBuffer folded(text.size());
    if (foldAsciiInto(text, dotlessI, folded.data()))
        return QStringView(folded.data(), folded.size()).contains(searchForm);
    return searchFormIn(text, locale, dotlessI).contains(searchForm);
}

bool OvSearchNeedle::isWhole(QStringView text) const
{
    FoldBuffer folded(text.size());
    if (foldAsciiInto(text, dotlessI, folded.data()))
        return QStringView(folded.data(), folded.size()) == searchForm;
    return searchFormIn(text, locale, dotlessI) == searchForm;
}

qsizetype OvSearchNeedle::indexIn(QStringView text, qsizetype from, qsizetype* length) const
{
    return segmentIndexOf(text, searchForm, from, length, locale, dotlessI);
}

QString OvSearchNeedle::replacedIn(const QString& text, const QString& replacement) const
{
    if (searchForm.isEmpty())
        return text;
    // Text of ASCII alone folds unit for unit: a match's place in the fold is its place in
    // the text.
    FoldBuffer buffer(text.size());
    if (foldAsciiInto(text, dotlessI, buffer.data())) {
        const QStringView folded(buffer.data(), buffer.size());
        qsizetype found = folded.indexOf(searchForm);
        if (found < 0)
            return text;
        QString result;
        result.reserve(text.size() + replacement.size());
        qsizetype at = 0;
        for (; found >= 0; found = folded.indexOf(searchForm, at)) {
            result += QStringView(text).sliced(at, found - at);
            result += replacement;
            at = found + searchForm.size();
        }
        result += QStringView(text).sliced(at);
        return result;
    }
    const QString source = ovNameForm(text);
    const SegmentFold fold(source, locale, dotlessI);
    qsizetype begin = 0;
    qsizetype end = 0;
    if (!fold.find(searchForm, 0, &begin, &end))
        return text;
    QString result;
    qsizetype done = 0; // the first character not yet taken
    do {
        result += QStringView(source).sliced(fold.sourceAt.at(done),
                                             fold.sourceAt.at(begin) - fold.sourceAt.at(done));
        result += replacement;
        done = end;
    } while (done < fold.sourceAt.size() - 1 && fold.find(searchForm, done, &begin, &end));
    result += QStringView(source).sliced(fold.sourceAt.at(done));
    return result;
}
