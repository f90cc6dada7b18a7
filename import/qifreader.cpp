#include "import/qifreader.h"

#include "foundation/ovdate.h"
#include "foundation/ovmoney.h"
#include "import/statementamount.h"
#include "import/statementdate.h"
#include "import/statementtext.h"

namespace {

// The lines of the text, one at a time; a line feed ends a line and a carriage return
// before it is dropped. Past the end every line is the null text.
class LineSource
{
public:
    explicit LineSource(const QString& text)
        : m_text(text)
    {}

    bool atEnd() const { return m_position > m_text.size(); }

    QString next()
    {
        if (atEnd())
            return QString();
        ++m_lineNumber;
        qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_position);
        if (end < 0)
            end = m_text.size();
        qsizetype stop = end;
        if (stop > m_position && m_text.at(stop - 1) == u'\r')
            --stop;
        const QString line = m_text.mid(m_position, stop - m_position);
        m_position = end + 1;
        return line;
    }

    // The next line that is not blank; the null text at the end.
    QString nextNonBlank()
    {
        while (!atEnd()) {
            QString line = next();
            if (!isBlank(line))
                return line;
        }
        return QString();
    }

    static bool isBlank(const QString& line) { return line.trimmed().isEmpty(); }

    // The number of the line next returned last.
    qint64 lineNumber() const { return m_lineNumber; }

private:
    const QString& m_text;
    qsizetype m_position = 0;
    qint64 m_lineNumber = 0;
};

// A code that reads as a 64-bit whole number other than 0 is written again in decimal.
QString normalizedCode(const QString& code)
{
    bool ok = false;
    const qlonglong number = code.toLongLong(&ok, 10);
    return ok && number != 0 ? QString::number(number) : code;
}

// parseQifDate, through a cache when one is given.
QDate qifDate(const QString& text, bool dayFirst, StatementDateCache* cache)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            compact.append(c);
    }
    const qsizetype apostrophe = compact.lastIndexOf(QLatin1Char('\''));
    if (apostrophe >= 0) {
        // Quicken writes the years from 2000 on behind an apostrophe: M/D'YY. A year-first
        // date (YYYY'MM'DD) keeps its four digits.
        qsizetype firstSeparator = 0;
        while (firstSeparator < compact.size() && compact.at(firstSeparator).isDigit())
            ++firstSeparator;
        const bool yearFirst = firstSeparator == 4;
        const qsizetype yearDigits = compact.size() - apostrophe - 1;
        compact.replace(QLatin1Char('\''), QLatin1Char('/'));
        if (!yearFirst && yearDigits == 2 && isNumericDateText(compact))
            compact.insert(apostrophe + 1, QLatin1String("20"));
    }
    if (isNumericDateText(compact))
        return parseNumericDate(compact, dayFirst, cache);
    if (!cache)
        return parseDate(text.trimmed());
    return cache->date(text.trimmed(), [](const QString& t) { return parseDate(t); });
}

} // namespace

std::optional<qint64> parseQifAmount(const QString& line)
{
    QStringView number = QStringView(line).trimmed();
    if (number.startsWith(u'T'))
        number = number.sliced(1);
    number = number.trimmed();
    // A debit or credit mark behind the number.
    if (number.endsWith(u"dr", Qt::CaseInsensitive) || number.endsWith(u"cr", Qt::CaseInsensitive))
        number.chop(2);
    const std::optional<StatementAmount> read = readStatementAmount(number, true);
    if (!read)
        return std::nullopt;
    if (read->hundredths > 0 && line.contains(QLatin1String("Dr")))
        return -read->hundredths;
    return read->hundredths;
}

QDate parseQifDate(const QString& text, bool dayFirst)
{
    return qifDate(text, dayFirst, nullptr);
}

QString qifCheckDigits(const QString& line)
{
    if (!line.contains(QLatin1String("check"), Qt::CaseInsensitive))
        return QString();
    QString digits(QLatin1String(""));
    for (const QChar c : line) {
        if (c.isDigit())
            digits.append(c);
    }
    return digits;
}

XImportList readQifFile(const QString& path, bool dayFirst, StatementSkips* skips)
{
    QByteArray bytes;
    if (!readStatementBytes(path, &bytes))
        return XImportList();
    return readQifData(bytes, dayFirst, skips);
}

XImportList readQifData(const QByteArray& bytes, bool dayFirst, StatementSkips* skips)
{
    XImportList items;
    StatementDateCache dates;
    StatementRecordFilter filter(skips);
    const QString text = decodeStatementText(bytes);
    LineSource lines(text);

    QString line = lines.nextNonBlank();
    if (line.contains(QLatin1String("!Account"))) {
        // The account block runs to its "^" (or a blank line); a !Type: line may follow.
        while (!lines.atEnd() && !line.contains(QLatin1Char('^')) && !LineSource::isBlank(line))
            line = lines.next();
        line = lines.nextNonBlank();
    }
    if (line.contains(QLatin1String("!Type:")))
        line = lines.nextNonBlank();

    while (!LineSource::isBlank(line)) {
        XImportItem item;
        bool seenDate = false;
        bool seenAmount = false;
        std::optional<qint64> amount;
        while (!line.contains(QLatin1Char('^'))) {
            line.remove(QLatin1Char('"'));
            const QChar letter = line.isEmpty() ? QChar() : line.at(0);
            const QString rest = line.mid(1).trimmed();
            if (letter == u'D') {
                item.date = qifDate(line.mid(1), dayFirst, &dates);
                seenDate = true;
            } else if (letter == u'T') {
                if (!seenAmount) {
                    amount = parseQifAmount(line);
                    if (amount && !isStorableHundredths(*amount))
                        throw amountTooLargeMessage(lines.lineNumber(), line.mid(1));
                }
                seenAmount = true;
            } else if (letter == u'P') {
                if (item.code.isEmpty())
                    item.code = qifCheckDigits(line);
                item.pyto = rest;
            } else if (letter == u'M') {
                if (item.code.isEmpty())
                    item.code = qifCheckDigits(line);
                item.memo = rest;
            } else if (letter == u'N') {
                item.code = rest == QLatin1String("N/A") ? QString() : rest;
            }
            line = lines.next();
            if (LineSource::isBlank(line))
                break; // a blank line ends the record as "^" would
        }
        if (item.pyto == item.memo)
            item.memo.clear();
        item.code = normalizedCode(item.code);
        // A record with neither a D nor a T line is no transaction (an option, a header).
        if ((seenDate || seenAmount) && filter.keep(item.date, amount.has_value())) {
            item.amount = *amount;
            items.append(item);
        }
        line = lines.nextNonBlank();
    }
    return items;
}
