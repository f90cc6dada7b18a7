#include "import/csvfields.h"

#include "foundation/ovdate.h"
#include "foundation/ovrefusal.h"
#include "import/csvreader.h"
#include "import/statementamount.h"
#include "import/statementtext.h"

#include <algorithm>
#include <array>
#include <utility>

namespace csv {

void CsvRecordReader::readQuoted(QString& field)
{
    ++m_position;
    const qint64 opened = m_line;
    for (;;) {
        const qsizetype close = m_text.indexOf(QLatin1Char('"'), m_position);
        if (close < 0)
            throw ovRefused(unclosedQuoteMessage(opened));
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

// The characters that may end an unquoted run of a field: the quotation mark, "$" (before a
// comma), the comma and the line breaks, all below 64, as a mask.
constexpr quint64 kRunEnds = (quint64(1) << '"') | (quint64(1) << '$') | (quint64(1) << ',')
                             | (quint64(1) << '\n') | (quint64(1) << '\r');

bool endsRun(char16_t u)
{
    return u < 64 && (kRunEnds >> u & 1) != 0;
}

} // namespace

QStringList CsvRecordReader::next()
{
    QStringList fields;
    fields.reserve(m_width);
    QString field; // a quoted part, and what follows it
    const qsizetype n = m_text.size();
    const char16_t* text = QStringView(m_text).utf16();
    qsizetype run = m_position; // the start of the characters not yet in the field
    while (m_position < n) {
        while (m_position < n && !endsRun(text[m_position]))
            ++m_position;
        if (m_position == n)
            break;
        const char16_t c = text[m_position];
        if (c == u'"' && isBlank(QStringView(m_text).sliced(run, m_position - run)) && isBlank(field)) {
            field.clear();
            readQuoted(field);
            run = m_position;
            continue;
        }
        const bool dollarComma = c == u'$' && m_position + 1 < n && text[m_position + 1] == u',';
        if (c == u'"' || (c == u'$' && !dollarComma)) {
            ++m_position;
            continue;
        }
        fields.append(takeField(field, run, m_position));
        if (c == u',') {
            run = ++m_position;
            continue;
        }
        if (dollarComma) {
            ++m_position;
        } else {
            m_position += c == u'\r' && m_position + 1 < n && text[m_position + 1] == u'\n' ? 2 : 1;
            ++m_line;
        }
        return fields;
    }
    fields.append(takeField(field, run, n));
    m_position = n + 1;
    return fields;
}

QString CsvRecordReader::takeField(QString& field, qsizetype run, qsizetype end) const
{
    const QStringView rest = QStringView(m_text).sliced(run, end - run);
    // Most fields have no quoted part: they are views of the text, and an empty one is
    // null, as an empty text appended to none is.
    if (field.isNull())
        return rest.isEmpty() ? QString() : QString::fromRawData(rest.data(), rest.size());
    field += rest;
    return std::exchange(field, QString());
}

void CsvKeptLines::append(const CsvRecordReader::Place& place, const QStringList& fields, const Noted& noted)
{
    // Only while every line before was kept whole, so that the fields kept are of the first
    // lines.
    if (m_fields.size() == m_places.size()) {
        qsizetype room = qsizetype(sizeof(QStringList) + sizeof(Noted)) + 16
                         + fields.capacity() * qsizetype(sizeof(QString));
        for (const QString& field : fields) {
            if (field.data_ptr().isMutable())
                room += 16 + field.capacity() * qsizetype(sizeof(QChar));
        }
        if (m_used + room <= m_room) {
            m_used += room;
            m_fields.append(fields);
            m_noted.append(noted);
        }
    }
    m_places.append(place);
}

void CsvKeptLines::clear()
{
    m_places.clear();
    m_fields.clear();
    m_noted.clear();
    m_used = 0;
}

QStringList CsvKeptLines::fields(qsizetype k, CsvRecordReader& reader) const
{
    if (k < m_fields.size())
        return m_fields.at(k);
    reader.seek(m_places.at(k));
    return reader.next();
}

QStringList CsvKeptLines::takeFields(qsizetype k, CsvRecordReader& reader, Noted* noted)
{
    *noted = k < m_noted.size() ? m_noted.at(k) : Noted();
    if (k < m_fields.size())
        return std::exchange(m_fields[k], QStringList());
    reader.seek(m_places.at(k));
    return reader.next();
}

QString ownedText(const QString& text)
{
    // A view of the text has no data of its own, unlike a field read in quotes or cleaned;
    // a null text stays null.
    return text.data_ptr().isMutable() || text.isNull() ? text : QString(text.constData(), text.size());
}

namespace {

// The kinds of ASCII units that needsCleaning and lookAtField tell apart, as bits.
enum UnitKind : quint8 {
    LetterUnit = 1,
    DigitUnit = 2,
    SpaceUnit = 4,    // white space, as QChar::isSpace has it
    ChangingUnit = 8, // changed by csvText wherever it stands; "-" and " " only twice in a row
    PairUnit = 16,
    NoAmountUnit = 32, // read by no amount, nor taken out by csvAmountText, nor white space
    NoDateUnit = 64,   // of no numeric date text
    ColonUnit = 128,
};

constexpr std::array<quint8, 128> unitKinds()
{
    std::array<quint8, 128> kinds{};
    for (int u = 0; u < 128; ++u) {
        quint8 k = 0;
        const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        const bool digit = u >= '0' && u <= '9';
        const bool space = u == ' ' || (u >= '\t' && u <= '\r');
        if (letter)
            k |= LetterUnit;
        if (digit)
            k |= DigitUnit;
        if (space)
            k |= SpaceUnit;
        if (u == '"' || u == ',' || u == '\n' || u == '\r' || u == '~' || u == '&')
            k |= ChangingUnit;
        if (u == '-' || u == ' ')
            k |= PairUnit;
        if (!(digit || space || (u >= 'A' && u <= 'Z') || u == ',' || u == '.' || u == '(' || u == ')'
              || u == '+' || u == '-' || u == '$' || u == '"' || u == '~'))
            k |= NoAmountUnit;
        if (!(digit || u == '-' || u == '.' || u == '/'))
            k |= NoDateUnit;
        if (u == ':')
            k |= ColonUnit;
        kinds[size_t(u)] = k;
    }
    return kinds;
}

constexpr std::array<quint8, 128> kUnitKinds = unitKinds();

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
    // Each unit that changes a field is ASCII; "-" and " " change it only twice in a row.
    const char16_t* s = QStringView(raw).utf16();
    const qsizetype n = raw.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i];
        if (u >= 0x80)
            continue;
        const quint8 k = kUnitKinds[u];
        if ((k & ChangingUnit) != 0 || ((k & PairUnit) != 0 && i > 0 && s[i - 1] == u))
            return true;
    }
    return false;
}

} // namespace

CsvFieldLook lookAtField(const QString& raw)
{
    CsvFieldLook look;
    const char16_t* s = QStringView(raw).utf16();
    const qsizetype n = raw.size();
    quint8 all = 0;
    quint8 twice = 0; // the kinds of units that stand twice in a row
    char16_t before = 0;
    // A spreadsheet's apostrophe before a value kept as text is no part of the value.
    const qsizetype first = n > 1 && s[0] == u'\'' ? 1 : 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s[i];
        if (u >= 0x80)
            return look;
        const quint8 k = kUnitKinds[u];
        all |= i >= first ? k : 0;
        twice |= u == before ? k : 0;
        before = u;
    }
    look.ascii = true;
    const bool changed = (all & ChangingUnit) != 0 || (twice & PairUnit) != 0;
    look.clean =
        n > 0 && !changed && (kUnitKinds[s[0]] & SpaceUnit) == 0 && (kUnitKinds[s[n - 1]] & SpaceUnit) == 0;
    look.letter = (all & LetterUnit) != 0;
    look.noAmount = (all & NoAmountUnit) != 0;
    look.digit = (all & DigitUnit) != 0;
    // A month's name may open a date ("Mar 4 2024"), which then ends in the year's digits.
    const bool monthFirst = n >= 8 && n <= 18 && (kUnitKinds[s[first]] & LetterUnit) != 0
                            && (kUnitKinds[s[n - 1]] & DigitUnit) != 0;
    look.noDate = (all & NoDateUnit) != 0 && !(n > first && (kUnitKinds[s[first]] & DigitUnit) != 0)
                  && (all & ColonUnit) == 0 && !monthFirst;
    return look;
}

QString cleanCsvField(const QString& raw)
{
    // Nothing to clean, and the long way keeps a null field null.
    if (raw.isNull() || !needsCleaning(raw))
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
    if (std::none_of(raw.begin(), raw.end(), [](QChar c) { return c == u'\n' || c == u'\r' || c == u'~'; }))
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

namespace {

// A spreadsheet writes an apostrophe before a value it keeps as text ("'3/4/2024",
// "'-12.50"); the value is what follows it.
QStringView withoutTextMark(QStringView text)
{
    return text.startsWith(u'\'') ? text.sliced(1).trimmed() : text;
}

} // namespace

QString csvAmountText(const QString& raw)
{
    // The minus sign proper, and its small and full-width forms, as the sign "-".
    const auto minus = [](QChar c) { return c == u'\u2212' || c == u'\uFE63' || c == u'\uFF0D'; };
    const auto rewritten = [&minus](QChar c) {
        return c.unicode() < 0x80 ? c == u'"' || c == u'~' : minus(c);
    };
    if (raw.startsWith(QLatin1Char('\'')))
        return csvAmountText(withoutTextMark(raw).toString());
    if (std::none_of(raw.begin(), raw.end(), rewritten)) {
        // Most amounts have nothing to trim either.
        if (raw.isEmpty() || (!raw.front().isSpace() && !raw.back().isSpace()))
            return raw;
        return raw.trimmed();
    }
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

// A zone written in numbers: a sign, then the hours in two digits, perhaps followed by the
// minutes ("+0100", "-05", "+05:30").
bool isNumericZone(QStringView word)
{
    if (word.size() < 3 || (word.front() != u'+' && word.front() != u'-'))
        return false;
    const QStringView rest = word.sliced(1);
    const auto digits = [](QStringView d) {
        return std::all_of(d.begin(), d.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (rest.size() == 2 || rest.size() == 4)
        return digits(rest);
    return rest.size() == 5 && rest.at(2) == u':' && digits(rest.first(2)) && digits(rest.sliced(3));
}

// A word a time of day may end in: "AM", "pm", "a.m.", or a zone written in letters ("EST",
// "CET", "UTC"), five letters at most, or in numbers ("+0100").
bool isTimeSuffix(QStringView word)
{
    if (isNumericZone(word))
        return true;
    if (word.isEmpty() || word.size() > 5)
        return false;
    for (const QChar c : word) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'.'))
            return false;
    }
    return word.front() != u'.';
}

// The date part of a date with its time of day ("2024-01-05 08:14:02", "2024-01-05T08:14Z",
// "5 Jan 2024 08:14", "3/1/2024 12:00:00 AM", "2024-03-01 14:22:11 EST", "... 14:22 +0100"):
// a space or "T", then hours, minutes and perhaps seconds, a half of the day and a zone. The
// text itself when it has no such time.
QString withoutTime(const QString& field)
{
    QStringView text(field);
    // A half of the day and a zone stand behind the time, each a word of its own.
    for (int words = 0; words < 2; ++words) {
        const qsizetype space = text.lastIndexOf(u' ');
        if (space <= 0 || !isTimeSuffix(text.sliced(space + 1)) || !text.first(space).contains(u':'))
            break;
        text = text.first(space).trimmed();
    }
    qsizetype at = text.lastIndexOf(u' ');
    if (at < 0)
        at = text.indexOf(u'T');
    if (at <= 0)
        return field;
    const QStringView time = text.sliced(at + 1);
    const qsizetype colon = time.indexOf(u':');
    if (colon < 1 || colon > 2 || time.size() < colon + 3)
        return field;
    // Seconds, their fraction and a zone ("Z", "+01:00") may follow.
    for (const QChar c : time) {
        if (!(c.isDigit() || c == u':' || c == u'.' || c == u'+' || c == u'-' || c == u'Z'))
            return field;
    }
    return text.first(at).toString();
}

// The month an English name gives, in any case: "Mar", "March", "Sept"; 0 for none.
int englishMonth(QStringView name)
{
    static const char16_t* const names[12] = {u"january",   u"february", u"march",    u"april",
                                              u"may",       u"june",     u"july",     u"august",
                                              u"september", u"october",  u"november", u"december"};
    if (name.size() < 3)
        return 0;
    // Most texts that reach here are payees: their first letter opens no month's name.
    const char16_t first = name.front().unicode() | 0x20;
    if (first != u'j' && first != u'f' && first != u'm' && first != u'a' && first != u's' && first != u'o'
        && first != u'n' && first != u'd')
        return 0;
    for (int m = 0; m < 12; ++m) {
        const QStringView full(names[m]);
        if (name.size() <= full.size() && full.first(name.size()).compare(name, Qt::CaseInsensitive) == 0
            && (name.size() == 3 || name.size() == full.size()))
            return m + 1;
    }
    if (name.compare(u"sept", Qt::CaseInsensitive) == 0)
        return 9;
    return 0;
}

// A run of ASCII digits of one to max units at i; its value, or -1.
int digitsAt(QStringView text, qsizetype& i, qsizetype max)
{
    const qsizetype begin = i;
    while (i < text.size() && i - begin < max + 1 && text.at(i) >= u'0' && text.at(i) <= u'9')
        ++i;
    if (i == begin || i - begin > max)
        return -1;
    return text.sliced(begin, i - begin).toInt();
}

qsizetype lettersAt(QStringView text, qsizetype i)
{
    while (i < text.size()
           && ((text.at(i) >= u'A' && text.at(i) <= u'Z') || (text.at(i) >= u'a' && text.at(i) <= u'z')))
        ++i;
    return i;
}

// A year of two digits as parseDate reads "M/d/yy": before 1950 moves up a century.
int fullYear(int year, qsizetype digits)
{
    if (digits != 2)
        return year;
    return year < 50 ? 2000 + year : 1900 + year;
}

QDate validDate(int year, int month, int day)
{
    return QDate::isValid(year, month, day) ? QDate(year, month, day) : QDate();
}

// A date with an English month's name that parseDate does not read: the day, the month and
// a year of two or four digits parted by "-" or a space ("04-Mar-24", "4-MAR-2024", "05 Mar
// 24"), or the month first ("Mar 4, 2024", "March 4 2024"). shaped: whether the text has
// such a shape, whatever its day.
QDate namedMonthDate(QStringView text, bool* shaped = nullptr)
{
    if (shaped)
        *shaped = false;
    if (text.size() < 8 || text.size() > 18)
        return QDate();
    qsizetype i = 0;
    if (text.front().isDigit()) {
        const int day = digitsAt(text, i, 2);
        if (day < 0 || i >= text.size())
            return QDate();
        const QChar separator = text.at(i);
        if (separator != u'-' && separator != u' ')
            return QDate();
        const qsizetype name = ++i;
        i = lettersAt(text, i);
        const int month = englishMonth(text.sliced(name, i - name));
        if (month == 0 || i >= text.size() || text.at(i) != separator)
            return QDate();
        const qsizetype yearAt = ++i;
        const int year = digitsAt(text, i, 4);
        if (year < 0 || i != text.size() || (i - yearAt != 2 && i - yearAt != 4))
            return QDate();
        if (shaped)
            *shaped = true;
        return validDate(fullYear(year, i - yearAt), month, day);
    }
    i = lettersAt(text, 0);
    if (i < 3 || i > 9)
        return QDate();
    const int month = englishMonth(text.first(i));
    if (month == 0 || i >= text.size() || text.at(i) != u' ')
        return QDate();
    const int day = digitsAt(text, ++i, 2);
    if (day < 0 || i >= text.size())
        return QDate();
    if (text.at(i) == u',')
        ++i;
    if (i >= text.size() || text.at(i) != u' ')
        return QDate();
    const qsizetype yearAt = ++i;
    const int year = digitsAt(text, i, 4);
    if (year < 0 || i != text.size() || i - yearAt != 4)
        return QDate();
    if (shaped)
        *shaped = true;
    return validDate(year, month, day);
}

} // namespace

StatementDate csvDate(const QString& field, bool dayFirst, StatementDateCache* cache, bool compact)
{
    if (field.startsWith(QLatin1Char('\'')))
        return csvDate(withoutTextMark(field).toString(), dayFirst, cache, compact);
    if (compact && field.size() == 8 && isAsciiDigits(field))
        return StatementDate::either(readCompactDate(field));
    if (isNumericDateText(field))
        return readNumericDate(field, dayFirst, cache);
    if (!looksLikeNamedMonthDate(field)) {
        const QDate named = namedMonthDate(field);
        if (named.isValid())
            return StatementDate::either(named);
        // A time of day needs its colon; without one the field is no date.
        if (!field.contains(QLatin1Char(':')))
            return StatementDate();
        const QString date = withoutTime(field);
        return date.size() < field.size() ? csvDate(date, dayFirst, cache, compact) : StatementDate();
    }
    // "4 Mar 2024" as parseDate reads it, and the month's full name ("4 March 2024"), which
    // parseDate does not read, as the other shapes of a month's name are read.
    const auto named = [](const QString& text) {
        const QDate date = parseDate(text);
        return StatementDate::either(date.isValid() ? date : namedMonthDate(text));
    };
    return cache ? cache->date(field, named) : named(field);
}

bool hasDateForm(const QString& field)
{
    const QString text = withoutTime(withoutTextMark(field).toString());
    if (isNumericDateText(text)) {
        for (const QChar c : text) {
            if (c == u'/' || c == u'-' || c == u'.')
                return true;
        }
        return false;
    }
    bool shaped = false;
    namedMonthDate(text, &shaped);
    return shaped || looksLikeNamedMonthDate(text);
}

namespace {

// A number of one to three digits, with a sign, a currency sign or an opening parenthesis
// before it: the first group of an amount whose thousands were written with commas.
bool isLeadingGroup(QStringView field)
{
    field = field.trimmed();
    while (!field.isEmpty()
           && (field.front() == u'-' || field.front() == u'+' || field.front() == u'('
               || isCurrencySign(field.front())))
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
               || isCurrencySign(field.front())))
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
        if (!(c.isSpace() || c.isUpper() || c == u')' || c == u'-' || isCurrencySign(c)))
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
