#ifndef REPORTTABLE_H
#define REPORTTABLE_H

#include <QList>
#include <QString>
#include <QStringList>

// One cell of a report: a text, or an amount in hundredths with the text the copy and the
// export write for it (thousands separators, two decimals, a leading "-").
struct ReportCell
{
    QString text;
    bool money = false;
    qint64 amount = 0;

    static ReportCell ofText(const QString& text);
    static ReportCell ofMoney(qint64 hundredths);
};

// What a report shows: its header and rows, in display order, taken from the document and
// the report's choices. The report dialogs print, preview, copy and export it as it is.
struct ReportTable
{
    QString title;
    // The header row in the dialog's words, as the page and the clipboard show it.
    QStringList headers;
    // The header row of the CSV file; the same as headers when empty.
    QStringList fileHeaders;
    // The money format (OvMoney's flags) each column's amounts are printed in; a column
    // past the list prints as the copy writes it.
    QList<int> printFormats;
    QList<QList<ReportCell>> rows;

    // The text a cell shows on paper: an amount in its column's print format.
    QString printedText(int row, int column) const;
};

#endif // REPORTTABLE_H
