#include "import/statementtext.h"

#include <QFile>
#include <QStringDecoder>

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

QString decodeEntities(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out = text;
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    out.replace(QLatin1String("&apos;"), QLatin1String("'"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    return out;
}

bool readStatementBytes(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}
