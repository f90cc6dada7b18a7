/*
 * Gives the report dialogs their four commands. Each command checks parametersRead, has the
 * subclass build the shared table through takeFigures, and hands that table to the printer, the
 * clipboard or the CSV writer. Print and Preview drive the composer, which calls back the get*Info
 * methods. The defaults here lay the table out on the letter form, and subclasses with other forms
 * override them.
 */
#include "reports/reportdialog.h"

#include <QAbstractButton>

#include "shell/exportwriter.h"
#include "shell/reportframe.h"

namespace {

// The letter form's table: 65 rows a page, the first the header row.
constexpr int tableRows = 65;
// One of the 65 rows on each page is the header, which leaves 64 for data.
constexpr int dataRowsPerPage = 64;

} // namespace

ReportDialog::ReportDialog(QWidget* parent)
    : QDialog(parent)
{}

void ReportDialog::connectOutputButtons(QAbstractButton* print, QAbstractButton* preview,
                                        QAbstractButton* copy, QAbstractButton* exportButton)
{
    connect(print, &QAbstractButton::clicked, this, &ReportDialog::onPrint);
    connect(preview, &QAbstractButton::clicked, this, &ReportDialog::onPreview);
    connect(copy, &QAbstractButton::clicked, this, &ReportDialog::onCopy);
    connect(exportButton, &QAbstractButton::clicked, this, &ReportDialog::onExport);
}

void ReportDialog::onPrint()
{
    printOrPreview(false);
}

void ReportDialog::onPreview()
{
    printOrPreview(true);
}

void ReportDialog::printOrPreview(bool preview)
{
    if (!parametersRead())
        return;
    takeFigures();
    // pageOrientation is asked only after takeFigures, since a subclass may take its orientation
    // from the figures.
    ReportFrame::printReport(this, this, preview, pageOrientation());
}

void ReportDialog::onCopy()
{
    if (!parametersRead())
        return;
    takeFigures();
    ExportWriter writer;
    fillRows(writer, false);
    writer.copyToClipboard();
}

void ReportDialog::onExport()
{
    if (!parametersRead())
        return;
    // The settings of the export are the dialog's own: "<class>.ExportFileName".
    ExportWriter::exportCsv(this, QString::fromLatin1(metaObject()->className()), exportBaseName(),
                            [this](ExportWriter& writer) {
                                // Figures are taken inside the callback, when the export writer
                                // runs it, not before exportCsv is called.
                                takeFigures();
                                fillRows(writer, true);
                            });
}

void ReportDialog::fillRows(ExportWriter& writer, bool csv) const
{
    // The CSV gets fileHeaders when a report sets them, and the clipboard always gets headers.
    writer.addTexts(csv && !table.fileHeaders.isEmpty() ? table.fileHeaders : table.headers);
    for (const QList<ReportCell>& row : table.rows) {
        QList<ExportWriter::Cell> cells;
        for (const ReportCell& cell : row)
            cells.append(cell.money ? ExportWriter::money(cell.text) : ExportWriter::text(cell.text));
        writer.addRow(cells);
    }
}

void ReportDialog::getDocInfo(OvFormWeaver::DocInfo& docInfo)
{
    docInfo.pageCount = ReportFrame::pageCount(table.rows.size(), dataRowsPerPage);
}

void ReportDialog::getPageInfo(OvFormWeaver::PageInfo& pageInfo)
{
    ReportFrame::letterPage(pageInfo);
}

void ReportDialog::getRectInfo(OvFormWeaver::RectInfo& rectInfo)
{
    ReportFrame::answerRect(rectInfo, table.title, tableRows,
                            ReportFrame::nameFirstWidths(table.headers.size()));
}

void ReportDialog::getTableRectInfo(OvFormWeaver::RectInfo& rectInfo)
{
    // Columns past the header count get nothing, so the header fixes how many columns print.
    const int position = rectInfo.column - 1;
    if (position < 0 || position >= table.headers.size())
        return;
    if (rectInfo.row == 1) {
        ReportFrame::headerCell(rectInfo, table.headers.at(position), headerFlags());
        return;
    }
    const int row = ReportFrame::dataRowOf(rectInfo, dataRowsPerPage, table.rows.size());
    // A negative row means the cell lies past the last data row; a row shorter than the header
    // leaves its extra cells blank.
    if (row < 0 || position >= table.rows.at(row).size())
        return;
    if (table.rows.at(row).at(position).money)
        ReportFrame::moneyCell(rectInfo, table.printedText(row, position));
    else
        ReportFrame::textCell(rectInfo, table.printedText(row, position));
}
