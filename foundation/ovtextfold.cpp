#include "foundation/ovtextfold.h"

#include <QLocale>

namespace {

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

// ASCII text lower-cased by ASCII alone means the same as the full form wherever the
// locale lowers "I" to "i"; most payees and memos are ASCII, and a search reads them all.
QString asciiLower(QStringView text)
{
    QString lower(text.size(), Qt::Uninitialized);
    QChar* out = lower.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        *out++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    }
    return lower;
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
    if (isAscii(text) && !foldsDotlessI(locale))
        return asciiLower(text);
    // Lower case first, then form C: lowering can part a letter from its accent ("İ"
    // becomes "i" and a combining dot outside Turkish), which form C joins again.
    return locale.toLower(ovNameForm(text)).normalized(QString::NormalizationForm_C);
}

bool ovSearchContains(QStringView text, const QString& searchNeedle)
{
    if (searchNeedle.isEmpty())
        return true;
    if (isAscii(text) && isAscii(searchNeedle) && !foldsDotlessI(QLocale()))
        return text.contains(searchNeedle, Qt::CaseInsensitive);
    return ovSearchForm(text).contains(searchNeedle);
}

bool ovSearchEquals(QStringView text, const QString& searchOther)
{
    return ovSearchForm(text) == searchOther;
}

qsizetype ovSearchIndexOf(QStringView text, const QString& searchNeedle, qsizetype from, qsizetype* length)
{
    if (searchNeedle.isEmpty() || !ovSearchForm(text.sliced(from)).contains(searchNeedle))
        return -1;
    // Lower case and form C can change the length of a text, so the match is looked for
    // by the parts of the text itself: the first start, then the shortest end, whose form
    // is the needle. Texts of a record are short.
    for (qsizetype start = from; start < text.size(); ++start) {
        for (qsizetype end = start + 1; end <= text.size(); ++end) {
            const QString part = ovSearchForm(text.sliced(start, end - start));
            if (part == searchNeedle) {
                *length = end - start;
                return start;
            }
            // A longer part never lowers to a shorter form.
            if (part.size() > searchNeedle.size())
                break;
        }
    }
    return -1;
}

QString ovSearchReplace(const QString& text, const QString& find, const QString& replacement)
{
    const QString needle = ovSearchForm(find);
    if (!ovSearchContains(text, needle))
        return text;
    const QString source = ovNameForm(text);
    QString result;
    qsizetype at = 0;
    qsizetype length = 0;
    for (qsizetype found = ovSearchIndexOf(source, needle, at, &length); found >= 0;
         found = ovSearchIndexOf(source, needle, at, &length)) {
        result += QStringView(source).sliced(at, found - at);
        result += replacement;
        at = found + length;
    }
    result += QStringView(source).sliced(at);
    return result;
}
