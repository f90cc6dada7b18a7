#include "foundation/ovdatefield.h"

#include "foundation/fieldtexts.h"
#include "foundation/ovdate.h"

#include <QList>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// One piece of a date format: a run of one section letter, or literal text.
struct FormatPiece
{
    QChar letter; // 'd', 'M', 'y' or another letter; null for literal text
    int count = 0;
    QString text;   // the literal text, quotes resolved
    QString source; // the piece as it stands in the format
};

bool isSectionLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Splits a Qt date format into its sections and literals, with Qt's quoting: text in single
// quotes is literal, and two single quotes stand for one.
QList<FormatPiece> splitFormat(const QString& format)
{
    QList<FormatPiece> pieces;
    auto literal = [&pieces](const QString& text, const QString& source) {
        if (pieces.isEmpty() || !pieces.last().letter.isNull())
            pieces.append(FormatPiece());
        pieces.last().text += text;
        pieces.last().source += source;
    };
    const int n = int(format.size());
    int i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            QString text;
            if (j < n && format.at(j) == QLatin1Char('\'')) {
                text = QStringLiteral("'");
                ++j;
            } else {
                while (j < n) {
                    if (format.at(j) == QLatin1Char('\'')) {
                        if (j + 1 < n && format.at(j + 1) == QLatin1Char('\'')) {
                            text += QLatin1Char('\'');
                            j += 2;
                            continue;
                        }
                        ++j;
                        break;
                    }
                    text += format.at(j);
                    ++j;
                }
            }
            literal(text, format.mid(i, j - i));
            i = j;
        } else if (isSectionLetter(c)) {
            int j = i;
            while (j < n && format.at(j) == c)
                ++j;
            FormatPiece piece;
            piece.letter = c;
            piece.count = j - i;
            piece.source = format.mid(i, j - i);
            pieces.append(piece);
            i = j;
        } else {
            literal(QString(c), QString(c));
            ++i;
        }
    }
    return pieces;
}

QString widenedYear(const QList<FormatPiece>& pieces)
{
    QString format;
    for (const FormatPiece& piece : pieces)
        format +=
            piece.letter == QLatin1Char('y') && piece.count == 2 ? QStringLiteral("yyyy") : piece.source;
    return format;
}

// The same format with its year written with two digits, as a short year is typed.
QString narrowedYear(const QList<FormatPiece>& pieces)
{
    QString format;
    for (const FormatPiece& piece : pieces)
        format += piece.letter == QLatin1Char('y') ? QStringLiteral("yy") : piece.source;
    return format;
}

bool hasTwoDigitYear(const QList<FormatPiece>& pieces)
{
    for (const FormatPiece& piece : pieces)
        if (piece.letter == QLatin1Char('y') && piece.count == 2)
            return true;
    return false;
}

// A year in the era the locale's users count in: Thai users write the Buddhist year, 543
// ahead of the Gregorian one (2567 is 2024). A Gregorian year of 2400 or more is no year a
// budget of theirs holds, so such a year is read as Buddhist.
int customaryYear(int year)
{
    if (QLocale().language() == QLocale::Thai && year >= 2400)
        return year - 543;
    return year;
}

int centuryYear(const QString& digits)
{
    const int year = digits.toInt();
    if (digits.size() > 2)
        return customaryYear(year);
    return year < 50 ? 2000 + year : 1900 + year;
}

// A format of numeric day, month and year (every common short format) is read here, by
// digits, rather than by Qt's parser: that one puts two-digit years in the 1900s and
// refuses a year of another width than the format's.
bool readNumeric(const QString& text, const QList<FormatPiece>& pieces, QDate* date)
{
    QString pattern = QStringLiteral("^");
    QList<QChar> order;
    for (const FormatPiece& piece : pieces) {
        if (piece.letter.isNull()) {
            for (const QChar c : piece.text)
                pattern += c.isSpace() ? QStringLiteral("\\s*") : QRegularExpression::escape(QString(c));
            continue;
        }
        const bool dayOrMonth = piece.letter == QLatin1Char('d') || piece.letter == QLatin1Char('M');
        if (dayOrMonth && piece.count <= 2)
            pattern += QStringLiteral("([0-9]{1,2})");
        else if (piece.letter == QLatin1Char('y') && (piece.count == 2 || piece.count == 4))
            pattern += QStringLiteral("([0-9]{2}|[0-9]{4})");
        else
            return false;
        if (order.contains(piece.letter))
            return false;
        order.append(piece.letter);
    }
    const bool withYear = order.contains(QLatin1Char('y'));
    if (order.size() != (withYear ? 3 : 2))
        return false;
    pattern += QLatin1Char('$');

    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    *date = QDate();
    if (!match.hasMatch())
        return true;
    int day = 0;
    int month = 0;
    int year = 0;
    for (int k = 0; k < order.size(); ++k) {
        const QString digits = match.captured(k + 1);
        if (order.at(k) == QLatin1Char('d'))
            day = digits.toInt();
        else if (order.at(k) == QLatin1Char('M'))
            month = digits.toInt();
        else
            year = centuryYear(digits);
    }
    if (!withYear)
        *date = month >= 1 && month <= 12 && day >= 1 && day <= 31 ? ovInferredYearDate(month, day, ovToday())
                                                                   : QDate();
    else
        *date = QDate(year, month, day);
    return true;
}

// The locale's format without its format characters: the directional marks of the
// right-to-left locales ("d\u200f/M\u200f/yyyy") only steer how a text is shown.
QString plainFormat(const QString& format)
{
    QString plain = format;
    plain.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    return plain;
}

QString shortFormat()
{
    return plainFormat(QLocale().dateFormat(QLocale::ShortFormat));
}

QDate readLocaleShort(const QString& text)
{
    const QLocale locale;
    const QString format = shortFormat();
    const QList<FormatPiece> pieces = splitFormat(format);
    QDate date;
    if (readNumeric(text, pieces, &date))
        return date;

    // A format with names in it goes to Qt's parser, four-digit year first.
    date = locale.toDate(text, widenedYear(pieces));
    if (date.isValid())
        return date;
    date = locale.toDate(text, format);
    if (date.isValid() && hasTwoDigitYear(pieces) && date.year() < 1950)
        date = date.addYears(100);
    return date;
}

// The positions of a format's year, month and day in numbers ('d' up to two letters; a
// weekday's name is none), -1 for what it lacks.
struct SectionPlaces
{
    int year = -1;
    int month = -1;
    int day = -1;
};

SectionPlaces sectionPlaces(const QString& format)
{
    SectionPlaces places;
    int k = 0;
    for (const FormatPiece& piece : splitFormat(format)) {
        if (piece.letter == QLatin1Char('y') && places.year < 0)
            places.year = k++;
        else if (piece.letter == QLatin1Char('M') && places.month < 0)
            places.month = k++;
        else if (piece.letter == QLatin1Char('d') && piece.count <= 2 && places.day < 0)
            places.day = k++;
    }
    return places;
}

// Whether the short format writes the year before the day and the month (ja, zh, ko, hu,
// lt, sv, en_CA...): there a two-digit number first is the year.
bool yearFirstLocale()
{
    const SectionPlaces places = sectionPlaces(shortFormat());
    return places.year >= 0 && places.year < places.month && places.year < places.day;
}

// The order of a day and a month that the locale's formats settle: the short format's,
// unless it writes the year first and so shows no order of the two alone; then the long
// format's: the day first where it names the day before the month (sv_SE, fr_CA: "d MMMM
// yyyy"), the month first where it writes year, month and day in that order as the short
// format does (ja, zh, ko, hu, lt: "yyyy年M月d日", "yyyy. MMMM d."). A long format that names
// the month first before the year settles nothing: it is also how day-first writers spell a
// date out there (en_CA), and a wrong guess books a day months away.
std::optional<DateOrder> settledOrder()
{
    if (!yearFirstLocale())
        return ovLocaleDateOrder();
    const SectionPlaces places = sectionPlaces(plainFormat(QLocale().dateFormat(QLocale::LongFormat)));
    if (places.day >= 0 && places.month >= 0 && places.day < places.month)
        return DateOrder::DayFirst;
    if (places.year >= 0 && places.year < places.month && places.month < places.day)
        return DateOrder::MonthFirst;
    return std::nullopt;
}

DateOrder otherOrder(DateOrder order)
{
    return order == DateOrder::DayFirst ? DateOrder::MonthFirst : DateOrder::DayFirst;
}

// The numbers of a typed numeric date: two or three runs of digits with "/", "-" or "."
// between them, blanks after each ("2024. 01. 05.", "06. 01."), and a closing point after a
// point ("6.1.", "24. 3. 1."). Two numbers joined by a point alone ("1.05") are an amount.
struct TypedNumbers
{
    QString part[3];
    int count = 0;
};

bool splitTyped(const QString& text, TypedNumbers* numbers)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool dots = false;
    bool closed = false;
    bool blankAfterPoint = false;
    while (i < n) {
        const qsizetype start = i;
        while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9')
            ++i;
        if (i == start || numbers->count == 3)
            return false;
        numbers->part[numbers->count++] = text.sliced(start, i - start);
        if (i == n)
            break;
        const QChar separator = text.at(i);
        if (separator != u'/' && separator != u'-' && separator != u'.')
            return false;
        dots = dots || separator == u'.';
        ++i;
        const qsizetype afterSeparator = i;
        while (i < n && text.at(i).isSpace())
            ++i;
        blankAfterPoint = blankAfterPoint || (separator == u'.' && i > afterSeparator);
        if (i == n) {
            if (separator != u'.')
                return false;
            closed = true;
        }
    }
    if (numbers->count == 3)
        return !closed || dots;
    return numbers->count == 2 && (!dots || closed || blankAfterPoint);
}

// A year as typed: one digit is 2000 to 2009, two 2000 to 2049 below 50 and 1950 to 1999 from
// 50, four as written in the locale's era; 0 for any other width.
int typedYearOf(const QString& digits)
{
    switch (digits.size()) {
    case 1:
        return 2000 + digits.toInt();
    case 2:
        return centuryYear(digits);
    case 4:
        return customaryYear(digits.toInt());
    default:
        return 0;
    }
}

// The date of typed numbers with day and month in the given order. The year stands where
// the locale writes it: first when it has four digits, or two in a locale that writes the
// year first (unless four digits end the text), and then month and day follow in that
// order; otherwise last. In a locale that
// writes the year first, a first number of one digit among three is no year it writes.
// With yearLast, where the locale settles no order of day and month (en_CA), the reading of
// a two-digit first number as a day or a month, the year last.
QDate typedDate(const TypedNumbers& numbers, DateOrder order, bool yearLast = false)
{
    const QString& a = numbers.part[0];
    const QString& b = numbers.part[1];
    if (numbers.count == 3) {
        const QString& c = numbers.part[2];
        const bool yearFirst = yearFirstLocale() && !yearLast;
        if (a.size() == 4 || (yearFirst && a.size() == 2 && c.size() <= 2)) {
            if (b.size() > 2 || c.size() > 2)
                return QDate();
            return QDate(typedYearOf(a), b.toInt(), c.toInt());
        }
        if (yearFirst && c.size() != 4)
            return QDate();
    }
    if (a.size() > 2 || b.size() > 2)
        return QDate();
    const int month = order == DateOrder::DayFirst ? b.toInt() : a.toInt();
    const int day = order == DateOrder::DayFirst ? a.toInt() : b.toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return QDate();
    if (numbers.count == 2)
        return ovInferredYearDate(month, day, ovToday());
    const int year = typedYearOf(numbers.part[2]);
    return year == 0 ? QDate() : QDate(year, month, day);
}

// The text read in the given order: typed numbers by their own rules, else parseDate's
// other forms (a month's name in English, the locale's formats); none outside the dates a
// budget can hold.
QDate readInOrder(const QString& text, DateOrder order)
{
    TypedNumbers numbers;
    if (!splitTyped(text, &numbers))
        return parseDate(text, order);
    const QDate date = typedDate(numbers, order);
    return ovIsStorableDate(date) ? date : QDate();
}

// A point after the day ("1.6.", "1.6.2024") puts the day first where the order is not
// settled (en_CA); where it is, the point settles nothing: in hu and ko every part of a
// date ends in one ("2024. 06. 01.", "6. 1.").
bool hasPointAfterDay(const QString& text)
{
    static const QRegularExpression pointed(QStringLiteral("^[0-9]{1,2}\\.[0-9]{1,2}\\."));
    return pointed.match(text).hasMatch();
}

// Where the locale settles no order (en_CA): every date the text gives, each once, in the
// order day first, month first, then the year last where a two-digit first number is the
// year in the locale's own form. A point after the day puts the day first.
QList<QDate> unsettledReadings(const QString& text)
{
    QList<QDate> dates;
    const auto add = [&dates](const QDate& date) {
        if (ovIsStorableDate(date) && !dates.contains(date))
            dates.append(date);
    };
    TypedNumbers numbers;
    if (!splitTyped(text, &numbers)) {
        add(parseDate(text, DateOrder::DayFirst));
        add(parseDate(text, DateOrder::MonthFirst));
        return dates;
    }
    const bool pointAfterDay = hasPointAfterDay(text);
    add(typedDate(numbers, DateOrder::DayFirst));
    if (!pointAfterDay)
        add(typedDate(numbers, DateOrder::MonthFirst));
    if (numbers.count == 3 && numbers.part[0].size() == 2 && numbers.part[2].size() <= 2
        && yearFirstLocale()) {
        add(typedDate(numbers, DateOrder::DayFirst, true));
        if (!pointAfterDay)
            add(typedDate(numbers, DateOrder::MonthFirst, true));
    }
    return dates;
}

// Where the locale settles no order: whether the text gives two different dates, and the
// first two.
bool readsBothWays(const QString& text, QDate* first, QDate* second)
{
    if (settledOrder())
        return false;
    const QList<QDate> dates = unsettledReadings(text);
    if (dates.size() < 2)
        return false;
    *first = dates.at(0);
    *second = dates.at(1);
    return true;
}

// The date of a text where the locale settles no order: the one date it gives; none when it
// gives two.
QDate unsettledDate(const QString& text)
{
    const QList<QDate> dates = unsettledReadings(text);
    return dates.size() == 1 ? dates.first() : QDate();
}

bool isJoiner(QChar c)
{
    return c.isSpace() || c == u',' || c == u'\u060c';
}

// The forms a locale writes with its own words or signs for year, month and day, as its
// long format writes them without the weekday ("2024年3月1日", "2024년 3월 1일"), and the same
// without the year ("3月1日", "3월 1일"). Only a long format of numbers is read here: one that
// names the month goes to Qt's parser with the locale's other formats.
struct WordForms
{
    QList<FormatPiece> dated;    // year, month and day
    QList<FormatPiece> yearless; // month and day
};

WordForms makeWordForms(const QString& longFormat)
{
    const QList<FormatPiece> pieces = splitFormat(plainFormat(longFormat));
    WordForms forms;
    QList<FormatPiece>& dated = forms.dated;
    bool numeric = false;
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const FormatPiece& piece = pieces.at(k);
        if (piece.letter == QLatin1Char('d') && piece.count > 2) {
            // A weekday goes, with the blanks and commas that join it on: the signs of the
            // date before it stay ("日dddd").
            if (!dated.isEmpty() && dated.last().letter.isNull()) {
                QString& joined = dated.last().text;
                while (!joined.isEmpty() && isJoiner(joined.back()))
                    joined.chop(1);
                if (joined.isEmpty())
                    dated.removeLast();
            }
            if (k + 1 < pieces.size() && pieces.at(k + 1).letter.isNull()) {
                FormatPiece next = pieces.at(++k);
                while (!next.text.isEmpty() && isJoiner(next.text.front()))
                    next.text.remove(0, 1);
                if (!next.text.isEmpty())
                    dated.append(next);
            }
            continue;
        }
        if (piece.letter == QLatin1Char('M'))
            numeric = piece.count <= 2;
        dated.append(piece);
    }
    if (!numeric)
        return WordForms();
    for (qsizetype k = 0; k < dated.size(); ++k) {
        if (dated.at(k).letter == QLatin1Char('y')) {
            // The year goes with the literal that follows it ("年"), or else the one before.
            if (k + 1 < dated.size() && dated.at(k + 1).letter.isNull())
                ++k;
            else if (!forms.yearless.isEmpty() && forms.yearless.last().letter.isNull())
                forms.yearless.removeLast();
            continue;
        }
        forms.yearless.append(dated.at(k));
    }
    return forms;
}

// The text read in one of those forms; none when it is in neither.
QDate readWordForm(const QString& text)
{
    // Worked out once for each locale and format, as the quick filter reads many texts.
    thread_local QString formatOf;
    thread_local WordForms forms;
    const QLocale locale;
    const QString longFormat = locale.dateFormat(QLocale::LongFormat);
    const QString key = locale.name() + QLatin1Char(' ') + longFormat;
    if (key != formatOf) {
        forms = makeWordForms(longFormat);
        formatOf = key;
    }
    if (forms.dated.isEmpty())
        return QDate();
    QDate date;
    if (readNumeric(text, forms.dated, &date) && date.isValid())
        return date;
    if (readNumeric(text, forms.yearless, &date))
        return date;
    return QDate();
}

// A date text as the reader takes it: every decimal digit of any script as 0 to 9, and no
// format characters (the directional marks and isolates).
QString plainDateText(const QString& text)
{
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (plain)
        return text;
    QList<uint> codes;
    for (const uint code : text.toUcs4()) {
        if (QChar::category(char32_t(code)) == QChar::Other_Format)
            continue;
        const int digit = QChar::category(char32_t(code)) == QChar::Number_DecimalDigit
                              ? QChar::digitValue(char32_t(code))
                              : -1;
        codes.append(digit >= 0 ? uint(u'0' + digit) : code);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()), codes.size());
}

} // namespace

// Whether a text of numbers has a year of other than one, two or four digits: the last of
// three numbers ("1/5/202"), or the first when it is the longest ("202-01-05").
bool hasOddYear(const QString& text)
{
    static const QRegularExpression numbers(QStringLiteral("^([0-9]+)[-/. ]+([0-9]+)[-/. ]+([0-9]+)$"));
    const QRegularExpressionMatch match = numbers.match(text);
    if (!match.hasMatch())
        return false;
    const qsizetype first = match.capturedLength(1);
    const qsizetype last = match.capturedLength(3);
    if (first > 2)
        return first != 4;
    // Where the year comes first, one digit first is a year of one digit, unless the year
    // is written out at the end.
    if (first == 1 && yearFirstLocale())
        return last != 4;
    return last != 1 && last != 2 && last != 4;
}

// Whether the text names a year of four digits outside the dates a budget can hold.
bool hasYearOutOfRange(const QString& text)
{
    static const QRegularExpression fourDigits(QStringLiteral("(?<![0-9])[0-9]{4}(?![0-9])"));
    QRegularExpressionMatchIterator it = fourDigits.globalMatch(text);
    while (it.hasNext()) {
        const int year = customaryYear(it.next().captured().toInt());
        if (year < ovFirstDate().year() || year > ovLastDate().year())
            return true;
    }
    return false;
}

namespace {

// The date of a text read with day and month the other way round from the locale's order;
// none where the locale settles no order, since the reader tried both.
QDate otherWayDate(const QString& text)
{
    const std::optional<DateOrder> order = settledOrder();
    if (!order)
        return QDate();
    return readInOrder(text, otherOrder(*order));
}

} // namespace

QString quoted(const QString& text)
{
    return fieldText(fieldtexts::quoted).arg(text);
}

namespace {

// The date of a plain text in the locale's order, before the year's place is weighed.
QDate readInLocale(const QString& plain)
{
    if (plain.isEmpty())
        return QDate();
    QDate date = readLocaleShort(plain);
    TypedNumbers numbers;
    if (!date.isValid() && !splitTyped(plain, &numbers))
        date = readWordForm(plain);
    if (!date.isValid()) {
        const std::optional<DateOrder> order = settledOrder();
        date = order ? readInOrder(plain, *order) : unsettledDate(plain);
    }
    return ovIsStorableDate(date) ? date : QDate();
}

// The dates a budget's typed dates nearly always are: within a year of today, before or
// after.
bool withinAYear(const QDate& date)
{
    const QDate today = ovToday();
    return date.isValid() && date >= today.addYears(-1) && date <= today.addYears(1);
}

// Where the locale writes the year first and settles the order of day and month: whether a
// text of three numbers, the first of two digits, reads year first as a date more than a
// year from today and with the year last as one within a year ("31.12.24" in June 2024: 24
// December 2031, 31 December 2024). The locale's order is the strongest evidence only while
// it gives a date a budget plausibly holds; written so, the text most likely follows a
// day-first habit, and which date is meant is not known, so it is refused naming both. The
// year-last reading is in the locale's order of day and month where that gives one within a
// year, else the other way round.
bool readsYearFirstOrLast(const QString& plain, QDate* yearFirst, QDate* yearLast)
{
    const std::optional<DateOrder> order = settledOrder();
    TypedNumbers numbers;
    if (!order || !yearFirstLocale() || !splitTyped(plain, &numbers) || numbers.count != 3
        || numbers.part[0].size() != 2 || numbers.part[2].size() > 2)
        return false;
    const QDate first = readInLocale(plain);
    if (!first.isValid() || withinAYear(first))
        return false;
    for (const DateOrder each : {*order, otherOrder(*order)}) {
        const QDate last = typedDate(numbers, each, true);
        if (withinAYear(last)) {
            *yearFirst = first;
            *yearLast = last;
            return true;
        }
    }
    return false;
}

} // namespace

QDate readDateField(const QString& text)
{
    const QString plain = plainDateText(text).trimmed();
    QDate yearFirst;
    QDate yearLast;
    if (readsYearFirstOrLast(plain, &yearFirst, &yearLast))
        return QDate();
    return readInLocale(plain);
}

std::optional<QDate> readStorableDate(const QString& text, QString* refusal)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDate();
    const QDate date = readDateField(trimmed);
    if (date.isValid())
        return date;
    if (refusal) {
        // Read the other way round, the text may be a date: it is refused all the same,
        // naming the order this field reads, since which one the user meant is not known.
        const QString plain = plainDateText(trimmed).trimmed();
        QDate dayFirst;
        QDate monthFirst;
        const QDate otherWay = otherWayDate(plain);
        if (readsYearFirstOrLast(plain, &dayFirst, &monthFirst))
            *refusal = dateYearPlaceMessage(text, dayFirst, monthFirst);
        else if (readsBothWays(plain, &dayFirst, &monthFirst) && dayFirst.year() != monthFirst.year())
            *refusal = dateYearPlaceMessage(text, dayFirst, monthFirst);
        else if (readsBothWays(plain, &dayFirst, &monthFirst))
            *refusal = dateOrderUnsettledMessage(text, dayFirst, monthFirst);
        else if (otherWay.isValid())
            *refusal = dateOrderMessage(text, otherWay);
        else if (hasOddYear(plain))
            *refusal = dateYearDigitsMessage(text);
        else if (hasYearOutOfRange(plain))
            *refusal = dateOutOfRangeMessage(text);
        else
            *refusal = notADateMessage(text);
    }
    return std::nullopt;
}

bool readsOnlyTheOtherWay(const QString& text)
{
    const QString plain = plainDateText(text).trimmed();
    QDate dayFirst;
    QDate monthFirst;
    return !readDateField(plain).isValid()
           && (otherWayDate(plain).isValid() || readsBothWays(plain, &dayFirst, &monthFirst)
               || readsYearFirstOrLast(plain, &dayFirst, &monthFirst));
}

QString dateOrderText()
{
    const std::optional<DateOrder> order = settledOrder();
    if (!order)
        return fieldText(fieldtexts::yearFirst);
    return fieldText(*order == DateOrder::DayFirst ? fieldtexts::dayFirst : fieldtexts::monthFirst);
}

QString dateOrderUnsettledMessage(const QString& text, const QDate& dayFirst, const QDate& monthFirst)
{
    return fieldText(fieldtexts::dateOrderUnsettled)
        .arg(quoted(text), writeDateField(dayFirst), writeDateField(monthFirst),
             QStringLiteral("%1.%2.%3").arg(dayFirst.day()).arg(dayFirst.month()).arg(dayFirst.year()));
}

QString dateYearPlaceMessage(const QString& text, const QDate& one, const QDate& other)
{
    return fieldText(fieldtexts::dateYearPlace).arg(quoted(text), writeDateField(one), writeDateField(other));
}

QString dateOrderMessage(const QString& text, const QDate& otherWay)
{
    const QString before = fieldText(settledOrder() == DateOrder::DayFirst ? fieldtexts::dayBeforeMonth
                                                                           : fieldtexts::monthBeforeDay);
    return fieldText(fieldtexts::dateOrder)
        .arg(quoted(text), before, writeDateField(otherWay), dateOrderText());
}

QString notADateMessage(const QString& text)
{
    return fieldText(fieldtexts::notADate).arg(quoted(text), writeDateField(ovToday()));
}

QString dateYearDigitsMessage(const QString& text)
{
    return fieldText(fieldtexts::dateYearDigits)
        .arg(quoted(text), writeDate(ovToday(), narrowedYear(splitFormat(shortFormat()))),
             writeDateField(ovToday()));
}

QString dateOutOfRangeMessage(const QString& text)
{
    return fieldText(fieldtexts::dateOutOfRange)
        .arg(quoted(text), writeDateField(ovFirstDate()), writeDateField(ovLastDate()));
}

QString dateFieldFormat()
{
    return widenedYear(splitFormat(shortFormat()));
}

QString writeDate(const QDate& date, const QString& format)
{
    return date.isValid() ? plainDateText(QLocale().toString(date, plainFormat(format))) : QString();
}

QString writeDateField(const QDate& date)
{
    return writeDate(date, dateFieldFormat());
}

namespace {

// How the ledger writes a date in the present locale: its short form, unless a statement
// reader would not read that back (a year of two digits first, "2024. 06. 13."); then the
// field's form with its four-digit year, else ISO, which every reader takes.
enum class ShownForm { Short, Field, Iso };

// As a statement's numeric date: three runs of digits with "/", "-" or "." between them,
// read one way round or the other.
bool readsBackAsStatement(const QString& text, const QDate& date)
{
    static const QRegularExpression numeric(QStringLiteral("^[0-9]+[-/.][0-9]+[-/.][0-9]+$"));
    if (!numeric.match(text).hasMatch())
        return false;
    return parseDate(text, DateOrder::DayFirst) == date || parseDate(text, DateOrder::MonthFirst) == date;
}

ShownForm shownForm()
{
    // Worked out once for each locale and format: the ledger writes every row this way.
    thread_local QString formatOf;
    thread_local ShownForm form = ShownForm::Short;
    const QLocale locale;
    const QString key = locale.name() + QLatin1Char(' ') + locale.dateFormat(QLocale::ShortFormat);
    if (key != formatOf) {
        const QDate probe(2024, 12, 31);
        if (readsBackAsStatement(writeDate(probe, shortFormat()), probe))
            form = ShownForm::Short;
        else if (readsBackAsStatement(writeDate(probe, dateFieldFormat()), probe))
            form = ShownForm::Field;
        else
            form = ShownForm::Iso;
        formatOf = key;
    }
    return form;
}

} // namespace

QString writeShortDate(const QDate& date)
{
    if (!date.isValid())
        return QString();
    switch (shownForm()) {
    case ShownForm::Short:
        // A year of two digits reads as one of 1950 to 2049: others are written whole.
        if (date.year() >= 1950 && date.year() <= 2049)
            return writeDate(date, shortFormat());
        return writeDateField(date);
    case ShownForm::Field:
        return writeDateField(date);
    case ShownForm::Iso:
        break;
    }
    return date.toString(Qt::ISODate);
}
