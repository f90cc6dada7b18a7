#include "import/csvfields.h"

#include "foundation/ovdate.h"
#include "import/csvreader.h"
#include "import/statementtext.h"

#include <algorithm>

namespace csv {

void CsvRecordReader::readQuoted(QString& field)
{
    ++m_position;
    const qint64 opened = m_line;
    for (;;) {
        const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_position);
        if (close < 0)
            throw unclosedQuoteMessage(opened);
        const QStringView part = QStringView(m_text).sliced(m_position, close - m_position);
        countLines(part);
        field += part;
        m_position = close + 1;
        if (m_position < m_text.size() && m_text.at(m_position) == u'"') {
            field += QLatin1Char('"');
            ++m_position;
            continue;
        }
        return;
    }
}

namespace {

// Whether the unit stands twice in a row: cheaper than a search, on every field.
bool hasPair(const QString& text, char16_t unit)
{
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) == unit && text.at(i - 1) == unit)
            return true;
    }
    return false;
}

// Whether the field holds anything that csvText or cleanCsvField would change: most hold
// nothing, and are then returned as they are instead of copied on every field of a file.
bool needsCleaning(const QString& raw)
{
    // An empty field goes the long way, which keeps a null field apart from an empty one.
    if (raw.isEmpty())
        return true;
    if (raw.front().isSpace() || raw.back().isSpace())
        return true;
    QChar before;
    for (const QChar c : raw) {
        if (c == u'"' || c == u',' || c == u'\n' || c == u'\r' || c == u'~' || c == u'&')
            return true;
        if ((c == u'-' || c == u' ') && before == c)
            return true;
        before = c;
    }
    return false;
}

} // namespace

QString cleanCsvField(const QString& raw)
{
    if (!needsCleaning(raw))
        return raw;
    QString field = raw;
    if (field.contains(QLatin1Char('"')))
        field.remove(QLatin1Char('"'));
    field = std::move(field).trimmed();
    if (hasPair(field, u'-'))
        field.remove(QStringLiteral("--"));
    if (hasPair(field, u' ')) {
        QString collapsed;
        collapsed.reserve(field.size());
        for (const QChar c : std::as_const(field)) {
            if (c == u' ' && collapsed.endsWith(QLatin1Char(' ')))
                continue;
            collapsed.append(c);
        }
        field = collapsed;
    }
    return decodeEntities(field);
}

QString csvText(const QString& raw)
{
    if (!needsCleaning(raw))
        return raw;
    const auto rewritten = [](QChar c) { return c == u',' || c == u'\n' || c == u'\r' || c == u'~'; };
    if (std::none_of(raw.begin(), raw.end(), rewritten))
        return cleanCsvField(raw);
    QString text;
    text.reserve(raw.size());
    QChar before;
    for (const QChar c : raw) {
        if (c == u',') {
            if (!before.isDigit())
                text.append(QLatin1Char(' '));
        } else if (c == u'\n' || c == u'\r') {
            text.append(QLatin1Char(' '));
        } else if (c != u'~') {
            text.append(c);
        }
        before = c;
    }
    return cleanCsvField(text);
}

QString csvMemoText(const QString& raw)
{
    if (!raw.contains(QLatin1Char('\n')) && !raw.contains(QLatin1Char('\r'))
        && !raw.contains(QLatin1Char('~')))
        return cleanCsvField(raw);
    QString text;
    text.reserve(raw.size());
    for (const QChar c : raw) {
        if (c == u'\n' || c == u'\r')
            text.append(QLatin1Char(' '));
        else if (c != u'~')
            text.append(c);
    }
    return cleanCsvField(text);
}

QString csvAmountText(const QString& raw)
{
    // The minus sign proper, and its small and full-width forms, as the sign "-".
    const auto minus = [](QChar c) { return c == u'\u2212' || c == u'\uFE63' || c == u'\uFF0D'; };
    if (!raw.contains(QLatin1Char('"')) && !raw.contains(QLatin1Char('~'))
        && std::none_of(raw.begin(), raw.end(), minus))
        return raw.trimmed();
    QString text = raw;
    text.remove(QLatin1Char('"'));
    text.remove(QLatin1Char('~'));
    for (QChar& c : text) {
        if (minus(c))
            c = QLatin1Char('-');
    }
    return std::move(text).trimmed();
}

QString fieldAt(const QStringList& fields, int column)
{
    return column >= 0 && column < fields.size() ? fields.at(column) : QString();
}

qint64 magnitude(qint64 amount)
{
    return amount < 0 ? -amount : amount;
}

bool containsDigit(const QString& text)
{
    for (const QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}

bool looksLikeNamedMonthDate(const QString& field)
{
    const qsizetype n = field.size();
    qsizetype i = 0;
    while (i < n && i < 2 && field.at(i).isDigit())
        ++i;
    if (i == 0 || i >= n || field.at(i) != u' ')
        return false;
    ++i;
    const qsizetype lettersAt = i;
    while (i < n && field.at(i).isLetter())
        ++i;
    if (i == lettersAt || i >= n || field.at(i) != u' ')
        return false;
    ++i;
    if (n - i != 4)
        return false;
    for (; i < n; ++i) {
        if (!field.at(i).isDigit())
            return false;
    }
    return true;
}

namespace {

// The date part of a date with its time of day ("2024-01-05 08:14:02", "2024-01-05T08:14Z",
// "5 Jan 2024 08:14"): a space or "T", then hours, minutes and perhaps seconds. The text
// itself when it has no such time.
QString withoutTime(const QString& field)
{
    qsizetype at = field.lastIndexOf(QLatin1Char(' '));
    if (at < 0)
        at = field.indexOf(QLatin1Char('T'));
    if (at <= 0)
        return field;
    const QStringView time = QStringView(field).sliced(at + 1);
    const qsizetype colon = time.indexOf(u':');
    if (colon < 1 || colon > 2 || time.size() < colon + 3)
        return field;
    // Seconds, their fraction and a zone ("Z", "+01:00") may follow.
    for (const QChar c : time) {
        if (!(c.isDigit() || c == u':' || c == u'.' || c == u'+' || c == u'-' || c == u'Z'))
            return field;
    }
    return field.first(at);
}

} // namespace

StatementDate csvDate(const QString& field, bool dayFirst, StatementDateCache* cache, bool compact)
{
    if (compact && field.size() == 8 && isAsciiDigits(field))
        return StatementDate::either(readCompactDate(field));
    if (isNumericDateText(field))
        return readNumericDate(field, dayFirst, cache);
    if (!looksLikeNamedMonthDate(field)) {
        const QString date = withoutTime(field);
        return date.size() < field.size() ? csvDate(date, dayFirst, cache, compact) : StatementDate();
    }
    const auto named = [](const QString& text) { return StatementDate::either(parseDate(text)); };
    return cache ? cache->date(field, named) : named(field);
}

bool hasDateForm(const QString& field)
{
    const QString text = withoutTime(field);
    if (isNumericDateText(text)) {
        for (const QChar c : text) {
            if (c == u'/' || c == u'-' || c == u'.')
                return true;
        }
        return false;
    }
    return looksLikeNamedMonthDate(text);
}

namespace {

// A number of one to three digits, with a sign, a currency sign or an opening parenthesis
// before it: the first group of an amount whose thousands were written with commas.
bool isLeadingGroup(QStringView field)
{
    field = field.trimmed();
    while (!field.isEmpty()
           && (field.front() == u'-' || field.front() == u'+' || field.front() == u'('
               || field.front().category() == QChar::Symbol_Currency))
        field = field.sliced(1).trimmed();
    return !field.isEmpty() && field.size() <= 3 && isAsciiDigits(field);
}

// Exactly three digits, then perhaps the decimals and a closing parenthesis or a minus: a
// later group of such an amount.
bool isLaterGroup(QStringView field)
{
    field = field.trimmed();
    if (field.size() < 3 || !isAsciiDigits(field.first(3)))
        return false;
    QStringView rest = field.sliced(3);
    if (rest.endsWith(u')') || rest.endsWith(u'-'))
        rest.chop(1);
    if (rest.isEmpty())
        return true;
    return rest.front() == u'.' && rest.size() > 1 && isAsciiDigits(rest.sliced(1));
}

// True when the line has no field with text beyond the width.
bool fitsWidth(const QStringList& fields, qsizetype width)
{
    for (qsizetype p = width; p < fields.size(); ++p) {
        if (!fields.at(p).isEmpty())
            return false;
    }
    return true;
}

} // namespace

bool joinSplitThousands(QStringList& fields, qsizetype width)
{
    if (fields.size() <= width)
        return true;
    QStringList joined = fields;
    for (qsizetype i = 0; i + 1 < joined.size();) {
        if (!isLeadingGroup(joined.at(i)) || !isLaterGroup(joined.at(i + 1))) {
            ++i;
            continue;
        }
        // The groups that follow, up to the last one with the decimals.
        qsizetype last = i + 1;
        while (last + 1 < joined.size() && isLaterGroup(joined.at(last + 1))
               && !joined.at(last).contains(QLatin1Char('.')))
            ++last;
        for (qsizetype k = i + 1; k <= last; ++k)
            joined[i] += QLatin1Char(',') + joined.at(k);
        joined.remove(i + 1, last - i);
        if (joined.size() == width) {
            fields = joined;
            return true;
        }
        ++i;
    }
    return fitsWidth(fields, width);
}

namespace {

// The integer part of an amount written with the decimal comma: a sign, a currency sign or
// an opening parenthesis, then digits, perhaps grouped by points ("-12", "1.500").
bool isIntegerPart(QStringView field)
{
    field = field.trimmed();
    while (!field.isEmpty()
           && (field.front() == u'-' || field.front() == u'+' || field.front() == u'('
               || field.front().category() == QChar::Symbol_Currency))
        field = field.sliced(1).trimmed();
    if (field.isEmpty() || !field.front().isDigit() || !field.back().isDigit())
        return false;
    for (const QChar c : field) {
        if (!(c == u'.' || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

// One or two decimals, perhaps followed by a currency, a closing parenthesis or a minus
// ("50", "00 EUR", "45)").
bool isDecimalPart(QStringView field)
{
    field = field.trimmed();
    qsizetype digits = 0;
    while (digits < field.size() && field.at(digits) >= u'0' && field.at(digits) <= u'9')
        ++digits;
    if (digits < 1 || digits > 2)
        return false;
    for (const QChar c : field.sliced(digits)) {
        if (!(c.isSpace() || c.isUpper() || c == u')' || c == u'-' || c.category() == QChar::Symbol_Currency))
            return false;
    }
    return true;
}

} // namespace

bool joinSplitAmounts(QStringList& fields, qsizetype width, const QList<int>& decimalColumns)
{
    if (fields.size() <= width)
        return true;
    QStringList joined = fields;
    for (const int column : decimalColumns) {
        if (joined.size() <= width)
            break;
        if (column + 1 < joined.size() && isIntegerPart(joined.at(column))
            && isDecimalPart(joined.at(column + 1))) {
            joined[column] += QLatin1Char(',') + joined.at(column + 1);
            joined.removeAt(column + 1);
        }
    }
    if (joined.size() == width || (joined.size() < fields.size() && joinSplitThousands(joined, width))) {
        fields = joined;
        return true;
    }
    return joinSplitThousands(fields, width);
}

} // namespace csv
