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

bool hasTwoDigitYear(const QList<FormatPiece>& pieces)
{
    for (const FormatPiece& piece : pieces)
        if (piece.letter == QLatin1Char('y') && piece.count == 2)
            return true;
    return false;
}

int centuryYear(const QString& digits)
{
    const int year = digits.toInt();
    if (digits.size() > 2)
        return year;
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
    if (order.size() != 3)
        return false;
    pattern += QLatin1Char('$');

    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    *date = QDate();
    if (!match.hasMatch())
        return true;
    int day = 0;
    int month = 0;
    int year = 0;
    for (int k = 0; k < 3; ++k) {
        const QString digits = match.captured(k + 1);
        if (order.at(k) == QLatin1Char('d'))
            day = digits.toInt();
        else if (order.at(k) == QLatin1Char('M'))
            month = digits.toInt();
        else
            year = centuryYear(digits);
    }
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

// The first of a format's day in numbers ('d'; a weekday's name is none), month ('M')
// and, when asked, year ('y'); null when it has none of them.
QChar firstSection(const QString& format, bool withYear)
{
    for (const FormatPiece& piece : splitFormat(format)) {
        if ((piece.letter == QLatin1Char('d') && piece.count <= 2) || piece.letter == QLatin1Char('M'))
            return piece.letter;
        if (withYear && piece.letter == QLatin1Char('y'))
            return piece.letter;
    }
    return QChar();
}

// The order of a day and a month that the locale's formats settle: the short format's,
// unless it writes the year first and so shows no order of the two alone; then the long
// format's when it names the day first (sv_SE, fr_CA: "d MMMM yyyy"). A long format that
// names the month first settles nothing: it is also how day-first writers spell a date
// out in some of these languages, and a wrong guess books a day months away.
std::optional<DateOrder> settledOrder()
{
    if (firstSection(shortFormat(), true) != QLatin1Char('y'))
        return ovLocaleDateOrder();
    if (firstSection(plainFormat(QLocale().dateFormat(QLocale::LongFormat)), false) == QLatin1Char('d'))
        return DateOrder::DayFirst;
    return std::nullopt;
}

// A point after the day ("1.6.", "1.6.2024") puts the day first wherever it is written.
bool hasPointAfterDay(const QString& text)
{
    static const QRegularExpression pointed(QStringLiteral("^[0-9]{1,2}\\.[0-9]{1,2}\\."));
    return pointed.match(text).hasMatch();
}

// Where the locale settles no order: whether the text gives two different dates read day
// first and month first, and which.
bool readsBothWays(const QString& text, QDate* dayFirst, QDate* monthFirst)
{
    if (settledOrder() || hasPointAfterDay(text))
        return false;
    *dayFirst = parseDate(text, DateOrder::DayFirst);
    *monthFirst = parseDate(text, DateOrder::MonthFirst);
    return dayFirst->isValid() && monthFirst->isValid() && *dayFirst != *monthFirst;
}

// The date of a text where the locale settles no order: day first after a point, else
// the date the text gives either way, or the one way it reads; none when it reads two.
QDate unsettledDate(const QString& text)
{
    if (hasPointAfterDay(text))
        return parseDate(text, DateOrder::DayFirst);
    QDate dayFirst;
    QDate monthFirst;
    if (readsBothWays(text, &dayFirst, &monthFirst))
        return QDate();
    return dayFirst.isValid() ? dayFirst : monthFirst;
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
    return last != 1 && last != 2 && last != 4;
}

// Whether the text names a year of four digits outside the dates a budget can hold.
bool hasYearOutOfRange(const QString& text)
{
    static const QRegularExpression fourDigits(QStringLiteral("(?<![0-9])[0-9]{4}(?![0-9])"));
    QRegularExpressionMatchIterator it = fourDigits.globalMatch(text);
    while (it.hasNext()) {
        const int year = it.next().captured().toInt();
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
    return parseDate(text, *order == DateOrder::DayFirst ? DateOrder::MonthFirst : DateOrder::DayFirst);
}

} // namespace

QString quoted(const QString& text)
{
    return fieldText(fieldtexts::quoted).arg(text);
}

QDate readDateField(const QString& text)
{
    const QString plain = plainDateText(text).trimmed();
    if (plain.isEmpty())
        return QDate();
    const QDate date = readLocaleShort(plain);
    if (date.isValid())
        return ovIsStorableDate(date) ? date : QDate();
    if (const std::optional<DateOrder> order = settledOrder())
        return parseDate(plain, *order);
    return unsettledDate(plain);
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
        if (readsBothWays(plain, &dayFirst, &monthFirst))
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
           && (otherWayDate(plain).isValid() || readsBothWays(plain, &dayFirst, &monthFirst));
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
        .arg(quoted(text), writeShortDate(ovToday()), writeDateField(ovToday()));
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
