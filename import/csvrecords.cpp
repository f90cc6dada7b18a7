#include "import/csvrecords.h"

#include "foundation/ovmoney.h"
#include "import/csvreader.h"
#include "import/statementamount.h"
#include "import/statementtext.h"

#include <algorithm>

namespace csv {

bool namesBalance(const QString& text)
{
    if (!text.contains(QLatin1String("balance"), Qt::CaseInsensitive)
        && !text.contains(QLatin1String("forward"), Qt::CaseInsensitive))
        return false;
    for (const char* words :
         {"opening balance", "closing balance", "starting balance", "ending balance", "balance forward",
          "brought forward", "carried forward", "balance b/f", "balance c/f"}) {
        if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

namespace {

bool namesTotal(const QStringList& fields)
{
    for (const QString& field : fields) {
        if (field.contains(QLatin1String("total"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

void refuseOtherSeparators(const QString& text)
{
    int semicolons = 0;
    int tabs = 0;
    int lines = 0;
    for (qsizetype at = 0; at < text.size() && lines < 20;) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), at);
        if (end < 0)
            end = text.size();
        const QStringView line = QStringView(text).sliced(at, end - at);
        at = end + 1;
        if (line.trimmed().isEmpty())
            continue;
        ++lines;
        const qsizetype commas = line.count(u',');
        semicolons += line.count(u';') >= 2 && line.count(u';') > commas;
        tabs += line.count(u'\t') >= 2 && line.count(u'\t') > commas;
    }
    if (lines > 0 && semicolons * 2 > lines)
        throw otherSeparatorMessage(QStringLiteral("\";\""));
    if (lines > 0 && tabs * 2 > lines)
        throw otherSeparatorMessage(QStringLiteral("tabs"));
}

void refuseUnknownDateForm(CsvRecordReader& reader, const QList<CsvRecordReader::Place>& kept, int column,
                           const QStringList& header)
{
    QString example;
    for (const CsvRecordReader::Place& place : kept) {
        reader.seek(place);
        const QString text = csvText(fieldAt(reader.next(), column));
        if (!containsDigit(text))
            continue;
        if (hasDateForm(text))
            return;
        if (example.isEmpty())
            example = text;
    }
    if (!example.isEmpty())
        throw unknownDateFormMessage(columnName(header, column), example);
}

void buildCsvRecords(CsvRecordReader& reader, const QList<CsvRecordReader::Place>& kept,
                     const CsvColumns& columns, qsizetype width, bool dayFirst, StatementDateCache& dates,
                     StatementSkips* skips, XImportList& items)
{
    StatementRecordFilter filter(skips);
    items.reserve(kept.size());
    const auto written = [&](const QStringList& fields, int column) {
        return csvAmountText(fieldAt(fields, column));
    };
    const auto readable = [&](const QStringList& fields, int column) {
        return column >= 0
               && readStatementAmount(written(fields, column), true, columns.commaFile).has_value();
    };
    for (const CsvRecordReader::Place& place : kept) {
        reader.seek(place);
        QStringList fields = reader.next();
        joinSplitThousands(fields, width);
        const QString dateText = csvText(fieldAt(fields, columns.date));
        const StatementDate date = csvDate(dateText, dayFirst, &dates);
        if (!date.isDate() && !containsDigit(dateText)) {
            const bool amounted = readable(fields, columns.amount) || readable(fields, columns.debit)
                                  || readable(fields, columns.credit);
            if (!amounted || !skips)
                continue;
            if (std::any_of(fields.cbegin(), fields.cend(), namesBalance))
                ++skips->balanceLines;
            else if (!namesTotal(fields))
                ++skips->noDate;
            continue;
        }
        std::optional<qint64> amount;
        const auto readAmount = [&](int column) -> std::optional<qint64> {
            const QString text = written(fields, column);
            const std::optional<StatementAmount> read = readStatementAmount(text, true, columns.commaFile);
            if (read && !isStorableHundredths(read->hundredths))
                throw amountTooLargeMessage(place.line, text);
            return read ? std::optional<qint64>(read->hundredths) : std::nullopt;
        };
        if (columns.amount >= 0) {
            amount = readAmount(columns.amount);
            if (amount && columns.type >= 0 && directionWordSign(csvText(fieldAt(fields, columns.type))) < 0)
                amount = -magnitude(*amount);
        } else if (columns.debit >= 0) {
            // One of the two may be empty, not both; each is taken by its magnitude.
            const bool noDebit = written(fields, columns.debit).isEmpty();
            const bool noCredit = written(fields, columns.credit).isEmpty();
            const std::optional<qint64> debit =
                noDebit ? std::optional<qint64>(0) : readAmount(columns.debit);
            const std::optional<qint64> credit =
                noCredit ? std::optional<qint64>(0) : readAmount(columns.credit);
            if (debit && credit && !(noDebit && noCredit))
                amount = magnitude(*credit) - magnitude(*debit);
        }
        XImportItem item;
        item.pyto = csvText(fieldAt(fields, columns.payee));
        item.memo = csvText(fieldAt(fields, columns.memo));
        if (namesBalance(item.pyto) || namesBalance(item.memo)) {
            if (skips)
                ++skips->balanceLines;
            continue;
        }
        if (!filter.keep(date, amount.has_value()))
            continue;
        item.date = date.asked;
        item.amount = *amount;
        if (columns.code >= 0)
            item.code = extractCheckNumber(csvText(fieldAt(fields, columns.code)));
        if (item.code.isEmpty() && mentionsCheck(item.pyto))
            item.code = extractCheckNumber(item.pyto);
        if (item.code.isEmpty() && mentionsCheck(item.memo))
            item.code = extractCheckNumber(item.memo);
        items.append(item);
    }
}

} // namespace csv
