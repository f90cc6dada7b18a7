#ifndef REPORTFRAME_H
#define REPORTFRAME_H

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QPrinter>
#include <QString>

#include <set>

#include "foundation/ovformweaver.h"
#include "shell/printpreviewdialog.h"

class QWidget;

// What every table report shares: the letter form with its title, table and footer
// rectangles, the header row repeated on each page, the data rows running on from page to
// page, print and preview through the page composer. A report gives only its own parameters
// and cell texts; its CSV file and clipboard text go through the export writer.
namespace ReportFrame {

// The page answer of every table report and of the ledger print: the letter form.
void letterPage(OvFormWeaver::PageInfo& pageInfo);

// Pages for n data rows at d a page; at least one, which shows the header row alone.
int pageCount(int rows, int dataRowsPerPage);

// Rectangles 1 (title), 2 (the table of tableRows rows in the given relative widths) and 3
// (the page footer) of the letter form; every other rectangle stays unpainted.
void answerRect(OvFormWeaver::RectInfo& rectInfo, const QString& title, int tableRows,
                const QList<int>& columnWidths);

// The page footer "Page %1, %2": the page number and today's date, right-aligned.
void answerFooter(OvFormWeaver::RectInfo& rectInfo);

// The header cell of a column, with the report's header flags.
void headerCell(OvFormWeaver::RectInfo& cell, const QString& text, int flags = 0x204);

// The data row a table cell shows (row 2 of page 1 is data row 0), or -1 for the header row
// and for rows past the last, which stay unpainted.
int dataRowOf(const OvFormWeaver::RectInfo& cell, int dataRowsPerPage, int rowCount);

// A data cell: left-aligned, elided text, or an amount right-aligned.
void textCell(OvFormWeaver::RectInfo& cell, const QString& text);
void moneyCell(OvFormWeaver::RectInfo& cell, const QString& amountText);

// An amount in hundredths as the reports write it: thousands separators, two decimals.
QString money(qint64 hundredths);

// Relative widths of n columns when the first takes what the others leave of 11 parts of
// 25: (11 - n) x 25, then 25 each.
QList<int> nameFirstWidths(int columns);

// A stored selection: a 32-bit count and then the ids as 32-bit integers. A count the bytes
// cannot hold, or a value that ends early, gives no selection.
std::set<qint32> readStoredIds(const QByteArray& bytes);
QByteArray writeStoredIds(const QList<qint32>& ids);

// Prints or previews the report: a composer on the stack, its four requests connected to
// the client's slots of the same names, then the print dialog over a printer in printer
// resolution, or the preview dialog.
template <typename Client>
void printReport(Client* client, QWidget* parent, bool preview,
                 QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    OvFormWeaver weaver;
    QObject::connect(&weaver, &OvFormWeaver::getDocInfo, client, &Client::getDocInfo);
    QObject::connect(&weaver, &OvFormWeaver::getPageInfo, client, &Client::getPageInfo);
    QObject::connect(&weaver, &OvFormWeaver::getRectInfo, client, &Client::getRectInfo);
    QObject::connect(&weaver, &OvFormWeaver::getTableRectInfo, client, &Client::getTableRectInfo);
    if (preview) {
        PrintPreviewDialog dialog(&weaver, orientation, parent);
        dialog.exec();
    } else {
        QPrinter printer(QPrinter::PrinterResolution);
        printer.setPageOrientation(orientation);
        weaver.print(1, &printer, parent);
    }
}

} // namespace ReportFrame

#endif // REPORTFRAME_H
