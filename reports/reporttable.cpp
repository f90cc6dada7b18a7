/*
 * Builds report cells and formats money cells for paper.
 */
#include "reports/reporttable.h"

#include "foundation/ovmoney.h"

ReportCell ReportCell::ofText(const QString& text)
{
    return ReportCell{text, false, 0};
}

ReportCell ReportCell::ofMoney(qint64 hundredths)
{
    return ReportCell{OvMoney(hundredths).formatMoney(Separators), true, hundredths};
}

QString ReportTable::printedText(int row, int column) const
{
    const ReportCell& cell = rows.at(row).at(column);
    // Text cells, and amounts in columns without a print format, print the same text the copy
    // writes.
    if (!cell.money || column >= printFormats.size())
        return cell.text;
    return OvMoney(cell.amount).formatMoney(printFormats.at(column));
}
