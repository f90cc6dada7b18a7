/*
 * Reads a CSV bank statement in two passes. readCsvFile loads the bytes and hands them to
 * readCsvData, which decodes the text and runs CsvColumnScan over every record. It then chooses
 * the columns from the scan's scores and header, and passes the kept lines to buildCsvRecords to
 * book them. The StatementDateCache is shared by both passes, so its dotted years are settled
 * between them. The remaining functions build refusal messages from importText templates and
 * expose the scan's date and amount scoring for single fields.
 */
#include "import/csvreader.h"

#include "foundation/ovrefusal.h"
#include "import/csvcolumnscan.h"
#include "import/csvfields.h"
#include "import/csvrecords.h"
#include "import/importtexts.h"
#include "import/statementdate.h"
#include "import/statementevidence.h"
#include "import/statementtext.h"

using namespace csv;

QString malformedCsvMessage()
{
    return importText(importtexts::malformedCsv);
}

QString unclearAmountColumnMessage(const QStringList& columns)
{
    return importText(importtexts::unclearAmountColumn).arg(listInWords(columns));
}

QString feeColumnMessage(const QString& column, qint64 line, const QString& written)
{
    return importText(importtexts::feeColumn).arg(line).arg(written, column);
}

QString unsignedLinesMessage(const QStringList& lines, qsizetype count)
{
    // Beyond the named lines the rest are only counted: three named of seven gives the three
    // joined by commas plus andMore with 4.
    const QString named =
        count > lines.size()
            ? lines.join(QStringLiteral(", ")) + importText(importtexts::andMore).arg(count - lines.size())
            : listInWords(lines);
    return importText(importtexts::unsignedLines)
        .arg(count == 1 ? importText(importtexts::oneLine) : importText(importtexts::manyLines).arg(count),
             named);
}

QDate parseCsvDate(const QString& field, bool dayFirst)
{
    // No cache is passed, so the field is read alone, without the years the file settles for
    // dotted dates.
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
    // "~" and "_" part words as spaces do, so "CHQ~0104" splits into "CHQ" and "0104", and the
    // latter is written again as "104".
    spaced.replace(QLatin1Char('~'), QLatin1Char(' '));
    spaced.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QStringList parts = spaced.split(QLatin1Char(' '));
    for (const QString& part : parts) {
        bool ok = false;
        const int number = part.toInt(&ok, 10);
        // The first part read as a base-10 number above 0 wins, so "0" and negative parts are
        // passed over.
        if (ok && number > 0)
            return QString::number(number);
    }
    return QString();
}

XImportList readCsvFile(const QString& path, bool dayFirst, StatementSkips* skips, StatementOutline* outline,
                        const StatementHistory* history)
{
    QByteArray bytes;
    // A file that cannot be opened gives the empty list rather than a refusal.
    if (!readStatementBytes(path, &bytes))
        return XImportList();
    return readCsvData(bytes, dayFirst, skips, outline, history);
}

QString unclosedQuoteMessage(qint64 line)
{
    return malformedCsvMessage() + importText(importtexts::unclosedQuote).arg(line);
}

QString fieldCountMessage(qint64 misfits, qint64 lines, qint64 line, qsizetype fields, qsizetype width,
                          bool header)
{
    return malformedCsvMessage()
           + importText(importtexts::fieldCount)
                 .arg(misfits)
                 .arg(lines)
                 .arg(width)
                 .arg(header ? importText(importtexts::widthOfHeader)
                             : importText(importtexts::widthOfFirstLine))
                 .arg(line)
                 .arg(fields);
}

QString otherSeparatorMessage(const QString& separator)
{
    return importText(importtexts::otherSeparator).arg(separator);
}

QString unknownDateFormMessage(const QString& column, const QString& example)
{
    return importText(importtexts::unknownDateForm).arg(column, example);
}

XImportList readCsvData(const QByteArray& bytes, bool dayFirst, StatementSkips* skips,
                        StatementOutline* outline, const StatementHistory* history)
{
    // Decoded first, so that the reading below also works on UTF-16 text.
    const QString text = decodeStatementText(bytes);
    CsvRecordReader reader(text);

    StatementDateCache dates;
    CsvColumnScan scan(text, dayFirst, dates);
    scan.readAll(reader);
    // Dotted dates of two-digit numbers are settled for the whole file before it is booked.
    dates.settleDottedYears();
    // Refused only when lines that do not fit the width outnumber the dated lines; 5 misfits
    // beside 3 dated lines report 5 of 8, while fewer misfits are only counted in the skips.
    if (scan.misfits.lines > scan.datedLines)
        throw ovRefused(fieldCountMessage(scan.misfits.lines, scan.misfits.lines + scan.datedLines,
                                          scan.misfits.firstLine, scan.misfits.firstFields, scan.width,
                                          !scan.header.isEmpty()));
    if (skips) {
        skips->fieldCount += int(scan.misfits.lines);
        skips->fieldCountLines = scan.misfits.named;
    }
    // The separator check runs only when no line held a date.
    if (scan.datedLines == 0)
        refuseOtherSeparators(text);
    if (scan.kept.isEmpty())
        return XImportList();
    if (scan.datedLines == 0)
        scan.nameHeaderOnly();

    // The card-account flag is read only when a history is given.
    scan.nameRunningBalance(reader, history && history->cardAccount);
    CsvColumns columns = chooseColumns(scan.scores, scan.header, scan.datedLines, scan.commaLanguage);
    columns.decimalSplits = scan.decimalSplits;
    columns.status = statusColumn(scan.header);
    XImportList items;
    // Without a date column the file gives the empty list, not a refusal.
    if (columns.date < 0)
        return items;
    // A date column with digits but no dated line refuses the file rather than giving nothing.
    if (scan.datedLines == 0)
        refuseUnknownDateForm(reader, scan.kept, columns.date, scan.header);
    // The second pass reads the kept lines again through the same reader and date cache the scan
    // used.
    buildCsvRecords(reader, scan.kept, scan.statementStarts, columns, scan.width, dayFirst, dates, skips,
                    items, outline, history);
    return items;
}
