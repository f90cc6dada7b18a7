#include "import/csvreader.h"

#include "import/csvcolumnscan.h"
#include "import/csvfields.h"
#include "import/csvrecords.h"
#include "import/statementdate.h"
#include "import/statementtext.h"

using namespace csv;

QString malformedCsvMessage()
{
    return QStringLiteral("Malformed CSV File.");
}

QString unclearAmountColumnMessage(const QStringList& columns)
{
    return QStringLiteral(
               "The statement cannot be imported: Velmora cannot tell which of its columns %1 holds the "
               "amount. Head that column \"Amount\", or the columns of money paid out and in \"Debit\" and "
               "\"Credit\", and import the statement again.")
        .arg(listInWords(columns));
}

QString feeColumnMessage(const QString& column, qint64 line, const QString& written)
{
    return QStringLiteral(
               "Line %1 of the statement writes %2 in its column %3 beside the amount, and Velmora cannot "
               "tell whether that money was paid out or paid in with the line. Nothing was imported. Export "
               "the statement with each fee in its line's amount, or as a line of its own, and import it "
               "again.")
        .arg(line)
        .arg(written, column);
}

QString unsignedLinesMessage(const QStringList& lines, qsizetype count)
{
    const QString named =
        count > lines.size()
            ? lines.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(count - lines.size())
            : listInWords(lines);
    return QStringLiteral(
               "The amounts of this statement carry no sign, and for %1 nothing in the file tells whether "
               "the money was paid out or paid in: %2. Nothing was imported. Export the statement with "
               "signed amounts, or with columns of money paid out and paid in, and import it again.")
        .arg(count == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(count), named);
}

QDate parseCsvDate(const QString& field, bool dayFirst)
{
    return csvDate(field, dayFirst, nullptr).asked;
}

int csvDateScore(const QString& field, int position, bool dayFirst)
{
    return dateScore(csvDate(field, dayFirst, nullptr), headerWord(field), position);
}

int csvAmountScore(const QString& field, int position)
{
    return amountScore(QStringView(field).trimmed(), headerWord(field), position);
}

QString extractCheckNumber(const QString& text)
{
    QString spaced = text;
    spaced.replace(QLatin1Char('~'), QLatin1Char(' '));
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QStringList parts = spaced.split(QLatin1Char(' '));
    for (const QString& part : parts) {
        bool ok = false;
        const int number = part.toInt(&ok, 10);
        if (ok && number > 0)
            return QString::number(number);
    }
    return QString();
}

XImportList readCsvFile(const QString& path, bool dayFirst, StatementSkips* skips, StatementOutline* outline,
                        const StatementHistory* history)
{
    QByteArray bytes;
    if (!readStatementBytes(path, &bytes))
        return XImportList();
    return readCsvData(bytes, dayFirst, skips, outline, history);
}

QString unclosedQuoteMessage(qint64 line)
{
    return malformedCsvMessage()
           + QStringLiteral(" The quotation mark that opens a field on line %1 is never closed, so the rest "
                            "of the file cannot be told into its lines. Nothing was imported.")
                 .arg(line);
}

QString fieldCountMessage(qint64 misfits, qint64 lines, qint64 line, qsizetype fields, qsizetype width,
                          bool header)
{
    return malformedCsvMessage()
           + QStringLiteral(" %1 of its %2 lines do not have the %3 fields that %4 (line %5 has %6), so "
                            "their columns cannot be told apart. A field that holds a comma must stand in "
                            "quotation marks: export the statement again and import it again. Nothing was "
                            "imported.")
                 .arg(misfits)
                 .arg(lines)
                 .arg(width)
                 .arg(header ? QStringLiteral("its header names") : QStringLiteral("its first line has"))
                 .arg(line)
                 .arg(fields);
}

QString otherSeparatorMessage(const QString& separator)
{
    return QStringLiteral(
               "The columns of this statement are separated by %1, not by commas, so Velmora cannot "
               "tell them apart. Export the statement from your bank as comma-separated values "
               "(CSV), or save it so with commas between its columns, and import it again.")
        .arg(separator);
}

QString unknownDateFormMessage(const QString& column, const QString& example)
{
    return QStringLiteral(
               "The dates of this statement's column %1 are written in a form Velmora does not read, "
               "such as \"%2\". Export the statement with dates such as 01/31/2024, 31/01/2024, "
               "2024-01-31 or 31 Jan 2024, and import it again.")
        .arg(column, example);
}

XImportList readCsvData(const QByteArray& bytes, bool dayFirst, StatementSkips* skips,
                        StatementOutline* outline, const StatementHistory* history)
{
    // Decoded first, so that the reading below also works on UTF-16 text.
    const QString text = decodeStatementText(bytes);
    CsvRecordReader reader(text);

    StatementDateCache dates;
    CsvColumnScan scan(dayFirst, dates);
    scan.readAll(reader);
    if (scan.misfits.lines > scan.datedLines)
        throw fieldCountMessage(scan.misfits.lines, scan.misfits.lines + scan.datedLines,
                                scan.misfits.firstLine, scan.misfits.firstFields, scan.width,
                                !scan.header.isEmpty());
    if (skips) {
        skips->fieldCount += int(scan.misfits.lines);
        skips->fieldCountLines = scan.misfits.named;
    }
    if (scan.datedLines == 0)
        refuseOtherSeparators(text);
    if (scan.kept.isEmpty())
        return XImportList();
    if (scan.datedLines == 0)
        scan.nameHeaderOnly();

    CsvColumns columns = chooseColumns(scan.scores, scan.header, scan.datedLines, scan.commaLanguage);
    columns.decimalSplits = scan.decimalSplits;
    columns.status = statusColumn(scan.header);
    XImportList items;
    if (columns.date < 0)
        return items;
    if (scan.datedLines == 0)
        refuseUnknownDateForm(reader, scan.kept, columns.date, scan.header);
    buildCsvRecords(reader, scan.kept, scan.statementStarts, columns, scan.width, dayFirst, dates, skips,
                    items, outline, history);
    return items;
}
