#include "reports/reportdialog.h"

#include <QAbstractButton>

#include "shell/exportwriter.h"
#include "shell/reportframe.h"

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
                                takeFigures();
                                fillRows(writer, true);
                            });
}
