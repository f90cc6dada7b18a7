#include "model/settingsini.h"

#include <QDataStream>
#include <QIODevice>
#include <QList>

namespace SettingsIni {

namespace {

const QByteArray variantStart = QByteArrayLiteral("@Variant(");

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The escapes of the settings class for a value it writes byte for byte (the variant form):
// control and non-ASCII bytes as \x and their hex digits, and a hex digit right after such an
// escape escaped too, as the reader takes every hex digit that follows.
void escapeInto(const QByteArray& text, QByteArray& out)
{
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    const qsizetype start = out.size();
    for (const char c : text) {
        const uchar ch = uchar(c);
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfDigit && isHexDigit(c)) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += c;
            break;
        default:
            if (ch <= 0x1F || ch >= 0x7F) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else {
                out += c;
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// The bytes of one stored value, its quotes and escapes undone. False where the reader of the
// settings class would make something else of it: a list (an unquoted comma), a character
// beyond one byte, a byte the writer always escapes, a quote left open.
bool unescape(const QByteArray& text, QByteArray& out)
{
    static const char named[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                    {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                    {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    bool quoted = false;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const char c = text.at(i);
        const uchar ch = uchar(c);
        if (c == '"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (c == ',' && !quoted)
            return false;
        if (ch <= 0x1F || ch >= 0x7F)
            return false;
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        if (++i >= n)
            return false;
        const char e = text.at(i);
        bool done = false;
        for (const auto& pair : named) {
            if (e == pair[0]) {
                out += pair[1];
                ++i;
                done = true;
                break;
            }
        }
        if (done)
            continue;
        uint number = 0;
        qsizetype digits = 0;
        if (e == 'x') {
            ++i;
            while (i < n && isHexDigit(text.at(i)) && number <= 0xFF) {
                number = number * 16 + uint(hexValue(text.at(i++)));
                ++digits;
            }
        } else {
            while (i < n && text.at(i) >= '0' && text.at(i) <= '7' && number <= 0xFF) {
                number = number * 8 + uint(text.at(i++) - '0');
                ++digits;
            }
        }
        if (digits == 0 || number > 0xFF)
            return false;
        out += char(number);
    }
    return !quoted;
}

// A line without its line end and the blanks around it.
QByteArray trimmedLine(const QByteArray& line)
{
    QByteArray t = line;
    if (t.endsWith('\r'))
        t.chop(1);
    return t.trimmed();
}

} // namespace

QByteArray compose(const QString& group, const QList<QPair<QString, QVariant>>& values)
{
    QByteArray out = '[' + group.toUtf8() + "]\n";
    for (const auto& [key, value] : values) {
        out += key.toUtf8() + '=';
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            out += QByteArray::number(value.toLongLong());
        } else {
            QByteArray stored;
            {
                QDataStream stream(&stored, QIODevice::WriteOnly);
                stream.setVersion(QDataStream::Qt_4_0);
                stream << value;
            }
            escapeInto(variantStart + stored + ')', out);
        }
        out += '\n';
    }
    return out;
}

Stored read(const QByteArray& file, const QString& group, const QString& key, QVariant& value)
{
    const QByteArray heading = '[' + group.toUtf8() + ']';
    const QByteArray wanted = key.toUtf8();
    // An editor may put a byte order mark at the top, which the settings class reads past.
    const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
    const QList<QByteArray> lines = (file.startsWith(bom) ? file.mid(bom.size()) : file).split('\n');
    // The settings class makes one value of a key written twice, or of a group written
    // twice, without a word: which one it keeps is no reading in full.
    bool inGroup = false;
    int headings = 0;
    qsizetype found = -1;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const QByteArray line = trimmedLine(lines.at(at));
        if (line.startsWith('[')) {
            inGroup = line == heading;
            if (inGroup && ++headings > 1)
                return Stored::Damaged;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inGroup || equals < 0 || line.left(equals).trimmed() != wanted)
            continue;
        if (found >= 0)
            return Stored::Damaged;
        found = at;
    }
    if (found >= 0) {
        const QByteArray line = trimmedLine(lines.at(found));
        const qsizetype equals = line.indexOf('=');
        QByteArray bytes;
        if (!unescape(line.mid(equals + 1).trimmed(), bytes))
            return Stored::Damaged;
        if (!bytes.startsWith(variantStart)) {
            value = QString::fromUtf8(bytes);
            return Stored::Read;
        }
        if (!bytes.endsWith(')'))
            return Stored::Damaged;
        const QByteArray stored = bytes.mid(variantStart.size(), bytes.size() - variantStart.size() - 1);
        QDataStream stream(stored);
        stream.setVersion(QDataStream::Qt_4_0);
        stream >> value;
        return stream.status() == QDataStream::Ok && stream.atEnd() && value.isValid() ? Stored::Read
                                                                                       : Stored::Damaged;
    }
    return Stored::Absent;
}

} // namespace SettingsIni
