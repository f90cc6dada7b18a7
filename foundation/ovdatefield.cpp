#include "foundation/ovdatefield.h"

#include "foundation/ovdate.h"

#include <QList>
#include <QLocale>
#include <QRegularExpression>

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

QDate readLocaleShort(const QString& text)
{
    const QLocale locale;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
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

// The date of a text read with day and month the other way round from the locale's order.
QDate otherWayDate(const QString& text)
{
    return parseDate(text, ovLocaleDateOrder() == DateOrder::DayFirst ? DateOrder::MonthFirst
                                                                      : DateOrder::DayFirst);
}

} // namespace

QString quoted(const QString& text)
{
    return QStringLiteral("\"%1\"").arg(text);
}

QDate readDateField(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDate();
    const QDate date = readLocaleShort(trimmed);
    if (date.isValid())
        return ovIsStorableDate(date) ? date : QDate();
    return parseDate(trimmed, ovLocaleDateOrder());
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
        const QDate otherWay = otherWayDate(trimmed);
        if (otherWay.isValid())
            *refusal = dateOrderMessage(text, otherWay);
        else if (hasOddYear(trimmed))
            *refusal = dateYearDigitsMessage(text);
        else if (hasYearOutOfRange(trimmed))
            *refusal = dateOutOfRangeMessage(text);
        else
            *refusal = notADateMessage(text);
    }
    return std::nullopt;
}

bool readsOnlyTheOtherWay(const QString& text)
{
    const QString trimmed = text.trimmed();
    return !readDateField(trimmed).isValid() && otherWayDate(trimmed).isValid();
}

QString dateOrderText()
{
    return ovLocaleDateOrder() == DateOrder::DayFirst ? QStringLiteral("day first")
                                                      : QStringLiteral("month first");
}

QString dateOrderMessage(const QString& text, const QDate& otherWay)
{
    const QString before = ovLocaleDateOrder() == DateOrder::DayFirst
                               ? QStringLiteral("the day before the month")
                               : QStringLiteral("the month before the day");
    return QStringLiteral("%1 is not a date here: dates are typed with %2, as in %3, %4.")
        .arg(quoted(text), before, writeDateField(otherWay), dateOrderText());
}

QString notADateMessage(const QString& text)
{
    return QStringLiteral("%1 is not a date. Type a day that exists, as in %2.")
        .arg(quoted(text), writeDateField(ovToday()));
}

QString dateYearDigitsMessage(const QString& text)
{
    return QStringLiteral("%1 is not a date: write the year with two digits or with four, as in "
                          "%2 or %3.")
        .arg(quoted(text), QLocale().toString(ovToday(), QLocale().dateFormat(QLocale::ShortFormat)),
             writeDateField(ovToday()));
}

QString dateOutOfRangeMessage(const QString& text)
{
    return QStringLiteral("%1 is outside the dates Velmora holds, which run from %2 to %3.")
        .arg(quoted(text), writeDateField(ovFirstDate()), writeDateField(ovLastDate()));
}

QString dateFieldFormat()
{
    return widenedYear(splitFormat(QLocale().dateFormat(QLocale::ShortFormat)));
}

QString writeDateField(const QDate& date)
{
    return date.isValid() ? QLocale().toString(date, dateFieldFormat()) : QString();
}
