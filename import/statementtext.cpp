#include "import/statementtext.h"

#include "foundation/ovrefusal.h"
#include "import/importtexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

#include "foundation/ovregularfile.h"

namespace {

// Windows-1252 at 0x80 to 0x9F; the rest of the code page is ISO 8859-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool startsWith(const QByteArray& bytes, const char* mark, int size)
{
    return bytes.size() >= size && memcmp(bytes.constData(), mark, size_t(size)) == 0;
}

QString decodeWith(QStringConverter::Encoding encoding, const QByteArray& bytes, int skip)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(QByteArrayView(bytes).sliced(skip));
}

} // namespace

QString decodeWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const uchar b = uchar(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

QString decodeStatementText(const QByteArray& bytes)
{
    // UTF-32 first: its little-endian mark begins with the UTF-16 one.
    if (startsWith(bytes, "\xFF\xFE\x00\x00", 4))
        return decodeWith(QStringConverter::Utf32LE, bytes, 4);
    if (startsWith(bytes, "\x00\x00\xFE\xFF", 4))
        return decodeWith(QStringConverter::Utf32BE, bytes, 4);
    if (startsWith(bytes, "\xEF\xBB\xBF", 3))
        return decodeWith(QStringConverter::Utf8, bytes, 3);
    if (startsWith(bytes, "\xFF\xFE", 2))
        return decodeWith(QStringConverter::Utf16LE, bytes, 2);
    if (startsWith(bytes, "\xFE\xFF", 2))
        return decodeWith(QStringConverter::Utf16BE, bytes, 2);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}

namespace {

// The character a numeric reference names ("#39", "#x1F950", without "&" and ";"); 0 when
// it names none a text may hold.
char32_t referencedCharacter(QStringView reference)
{
    const bool hex = reference.startsWith(u"#x");
    const QStringView digits = reference.sliced(hex ? 2 : 1);
    // Eight digits reach beyond the last character in either base; more cannot be one.
    if (digits.isEmpty() || digits.size() > 8)
        return 0;
    char32_t value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (hex && u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (hex && u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            return 0;
        value = value * (hex ? 16 : 10) + char32_t(digit);
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return value;
}

// What one reference between "&" and ";" stands for; the null text when it is none of
// the four names or a numeric reference to a character.
QString decodedReference(QStringView name)
{
    if (name == u"apos")
        return QStringLiteral("'");
    if (name == u"quot")
        return QStringLiteral("\"");
    if (name == u"lt")
        return QStringLiteral("<");
    if (name == u"gt")
        return QStringLiteral(">");
    if (!name.startsWith(u'#'))
        return QString();
    const char32_t c = referencedCharacter(name);
    if (c == 0)
        return QString();
    // A line break or tab inside a payee or memo would split it on the ledger's line.
    if (c < 0x20 || c == 0x7F)
        return QStringLiteral(" ");
    return QString::fromUcs4(&c, 1);
}

} // namespace

QString decodeEntities(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString amp = text;
    amp.replace(QLatin1String("&amp;"), QLatin1String("&"));
    // The rest in one pass: none of them gives an "&" that could start another.
    QString out;
    out.reserve(amp.size());
    qsizetype from = 0;
    for (qsizetype at = amp.indexOf(QLatin1Char('&')); at >= 0; at = amp.indexOf(QLatin1Char('&'), at + 1)) {
        // The longest reference, "#x" and eight digits, ends within eleven characters, so
        // the search for its ";" stops there.
        const qsizetype end = std::min(amp.size(), at + 12);
        qsizetype semicolon = at + 1;
        while (semicolon < end && amp.at(semicolon) != u';')
            ++semicolon;
        if (semicolon >= end)
            continue;
        const QString decoded = decodedReference(QStringView(amp).sliced(at + 1, semicolon - at - 1));
        if (decoded.isNull())
            continue;
        out += QStringView(amp).sliced(from, at - from);
        out += decoded;
        from = semicolon + 1;
        at = semicolon;
    }
    out += QStringView(amp).sliced(from);
    return out;
}

bool readStatementBytes(const QString& path, QByteArray* bytes)
{
    // Looked at before it is opened, so that no device is opened at all, and again through
    // the open handle, so that what was checked is what is read.
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (!info.isFile())
        throw ovRefused(statementNotAFileMessage(path));
    // Without waiting: a pipe put in the file's place after the check is not waited on.
    QFile file;
    switch (ovOpenRegularFile(path, file)) {
    case OvRegularFile::Opened:
        break;
    case OvRegularFile::NotRegular:
        throw ovRefused(statementNotAFileMessage(path));
    case OvRegularFile::Unreadable:
        return false;
    }
    if (file.size() > maxStatementBytes)
        throw ovRefused(statementTooLargeMessage(path));
    // Read in pieces up to the bound, in case the file grows while it is read.
    QByteArray data;
    data.reserve(file.size());
    char piece[65536];
    for (;;) {
        const qint64 got = file.read(piece, sizeof piece);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (data.size() + got > maxStatementBytes)
            throw ovRefused(statementTooLargeMessage(path));
        data.append(piece, got);
    }
    *bytes = std::move(data);
    return true;
}

QString statementNotAFileMessage(const QString& path)
{
    return importText(importtexts::statementNotAFile).arg(QDir::toNativeSeparators(path));
}

QString statementTooLargeMessage(const QString& path)
{
    return importText(importtexts::statementTooLarge).arg(QDir::toNativeSeparators(path));
}

bool isAsciiDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

namespace {

// Folding a unit the way a case-insensitive search does; an ASCII unit folds alone.
char16_t foldedUnit(char16_t u)
{
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? char16_t(u + 0x20) : u;
    return QChar::isSurrogate(u) ? u : char16_t(QChar::toCaseFolded(char32_t(u)));
}

void mark(quint64* set, char16_t u)
{
    set[u >> 6] |= quint64(1) << (u & 63);
}

// The unit and, for a small letter, its capital.
void markEitherCase(quint64* set, char16_t u)
{
    mark(set, u);
    if (u >= u'a' && u <= u'z')
        mark(set, char16_t(u - 0x20));
}

bool isMarked(char16_t u, quint64 low, quint64 high)
{
    return ((u < 64 ? low : high) >> (u & 63) & 1) != 0;
}

} // namespace

FoldedWordSearch::FoldedWordSearch(std::initializer_list<QStringView> words)
    : m_words(words)
{
    for (const QStringView word : words) {
        if (word.isEmpty() || word.front().unicode() >= 0x80)
            continue;
        mark(m_firsts, word.front().unicode());
        markEitherCase(m_either, word.front().unicode());
        if (word.size() < 2 || word.at(1).unicode() >= 0x80)
            m_seconds[0] = m_seconds[1] = ~quint64(0);
        else
            markEitherCase(m_seconds, word.at(1).unicode());
    }
}

bool FoldedWordSearch::foundIn(QStringView text) const
{
    const quint64 low = m_either[0];
    const quint64 high = m_either[1];
    const quint64 secondLow = m_seconds[0];
    const quint64 secondHigh = m_seconds[1];
    const char16_t* const end = text.utf16() + text.size();
    for (const char16_t* s = text.utf16(); s != end; ++s) {
        if (*s < 0x80 && !isMarked(*s, low, high))
            continue;
        if (s + 1 != end && s[1] < 0x80 && !isMarked(s[1], secondLow, secondHigh))
            continue;
        if (foundAt(s, end - s))
            return true;
    }
    return false;
}

bool FoldedWordSearch::foundAt(const char16_t* s, qsizetype n) const
{
    const char16_t first = foldedUnit(s[0]);
    if (first >= 0x80 || (m_firsts[first >> 6] >> (first & 63) & 1) == 0)
        return false;
    for (const QStringView word : m_words) {
        if (word.isEmpty() || first != word.front().unicode() || n < word.size())
            continue;
        const char16_t* w = word.utf16();
        qsizetype k = 1;
        while (k < word.size() && foldedUnit(s[k]) == w[k])
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

bool containsFoldedWord(QStringView text, std::initializer_list<QStringView> words)
{
    return FoldedWordSearch(words).foundIn(text);
}

bool mentionsCheck(QStringView text)
{
    static const FoldedWordSearch words({u"check", u"cheque", u"chq"});
    return words.foundIn(text);
}

QString listInWords(const QStringList& texts)
{
    QString words = texts.value(0);
    for (qsizetype i = 1; i < texts.size(); ++i)
        words += (i + 1 == texts.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + texts.at(i);
    return words;
}

namespace {

bool isWordLetter(QChar c)
{
    return c.isLetter();
}

// The length of the cheque word that begins at position i of the text, 0 when none does.
qsizetype chequeWordAt(QStringView text, qsizetype i)
{
    if (i > 0 && isWordLetter(text.at(i - 1)))
        return 0;
    for (const QStringView word : {QStringView(u"cheque"), QStringView(u"ch\u00e8que"), QStringView(u"check"),
                                   QStringView(u"scheck"), QStringView(u"chq"), QStringView(u"chk")}) {
        if (text.size() - i < word.size()
            || text.sliced(i, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype end = i + word.size();
        if (end < text.size() && isWordLetter(text.at(end)))
            return 0;
        return word.size();
    }
    return 0;
}

qsizetype skipSpaces(QStringView text, qsizetype i)
{
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

// The position behind what may stand between a cheque word and its number: spaces, "#",
// ":", and "no", "no.", "nr", "number" as a word of its own.
qsizetype skipNumberMark(QStringView text, qsizetype i)
{
    i = skipSpaces(text, i);
    for (const QStringView mark : {QStringView(u"number"), QStringView(u"no"), QStringView(u"nr")}) {
        const qsizetype end = i + mark.size();
        if (end <= text.size() && text.sliced(i, mark.size()).compare(mark, Qt::CaseInsensitive) == 0
            && (end == text.size() || !isWordLetter(text.at(end)))) {
            i = end;
            if (i < text.size() && text.at(i) == u'.')
                ++i;
            break;
        }
    }
    i = skipSpaces(text, i);
    while (i < text.size() && (text.at(i) == u'#' || text.at(i) == u':'))
        i = skipSpaces(text, i + 1);
    return i;
}

} // namespace

QString chequeNumberIn(QStringView text)
{
    // Only a cheque word that opens the text names the line's own cheque: further on it names
    // the account a transfer came from ("TRANSFER FROM CHK 1234") or the cheque a fee was
    // charged for, and such a line must not pair by that number.
    qsizetype i = 0;
    while (i < text.size() && !text.at(i).isLetterOrNumber())
        ++i;
    // Every cheque word begins with "c" or "s": most payees are passed over on that alone.
    const char16_t first = i < text.size() ? text.at(i).unicode() | 0x20 : 0;
    if (first != u'c' && first != u's')
        return QString();
    const qsizetype word = chequeWordAt(text, i);
    if (word == 0)
        return QString();
    const qsizetype begin = skipNumberMark(text, i + word);
    qsizetype end = begin;
    while (end < text.size() && text.at(end) >= u'0' && text.at(end) <= u'9')
        ++end;
    if (end == begin || end - begin > 10)
        return QString();
    // A number that goes on as a date, an amount or a word is no cheque's number.
    if (end < text.size()) {
        const QChar next = text.at(end);
        const bool goesOn = next.isLetterOrNumber()
                            || ((next == u'/' || next == u'.' || next == u',' || next == u'-')
                                && end + 1 < text.size() && text.at(end + 1).isDigit());
        if (goesOn)
            return QString();
    }
    const qlonglong number = text.sliced(begin, end - begin).toLongLong();
    return number > 0 ? QString::number(number) : QString();
}

namespace {

// The letters and digits of a text, in capitals.
QString accountLetters(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            out.append(c.toUpper());
    }
    return out;
}

// An IBAN: two letters, two check digits and up to thirty letters and digits.
bool isIbanShaped(const QString& letters)
{
    return letters.size() >= 12 && letters.size() <= 34 && letters.at(0).isLetter()
           && letters.at(1).isLetter() && letters.at(2).isDigit() && letters.at(3).isDigit();
}

} // namespace

bool isOwnAccountText(QStringView text, QStringView ownAccount)
{
    const QString own = accountLetters(ownAccount);
    if (own.size() < 4)
        return false;
    const QString written = accountLetters(text);
    if (written == own)
        return true;
    // A statement may name its account by the number alone and its lines by the IBAN, or
    // the other way round.
    if (isIbanShaped(written) && !isIbanShaped(own))
        return written.endsWith(own);
    if (isIbanShaped(own) && !isIbanShaped(written))
        return written.size() >= 6 && own.endsWith(written);
    return false;
}

QString investmentStatementMessage()
{
    return importText(importtexts::investmentStatement);
}
