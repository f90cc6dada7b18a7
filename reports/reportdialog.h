#ifndef REPORTDIALOG_H
#define REPORTDIALOG_H

#include <QDialog>
#include <QPageLayout>
#include <QString>

#include "foundation/ovformweaver.h"
#include "reports/reporttable.h"

class ExportWriter;
class QAbstractButton;

// What the report dialogs share: Print, Preview, Copy and Export on their buttons, the
// composer's four requests that print and preview answer, and the hand-over of the table to
// the export writer. A report gives the check of its parameters and takes its table from the
// report's rows; the composer's answers here put the table on the letter form, one table a
// page with its header row on each, and a report of other forms answers for itself.
class ReportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReportDialog(QWidget* parent);

public slots:
    void onPrint();
    void onPreview();
    void onCopy();
    void onExport();
    virtual void getDocInfo(OvFormWeaver::DocInfo& docInfo);
    virtual void getPageInfo(OvFormWeaver::PageInfo& pageInfo);
    virtual void getRectInfo(OvFormWeaver::RectInfo& rectInfo);
    virtual void getTableRectInfo(OvFormWeaver::RectInfo& rectInfo);

protected:
    // Connects the buttons of the dialog's form to the four commands.
    void connectOutputButtons(QAbstractButton* print, QAbstractButton* preview, QAbstractButton* copy,
                              QAbstractButton* exportButton);
    // Whether the report's parameters can be read; when not, a box has said what is wrong
    // and no command runs.
    virtual bool parametersRead() { return true; }
    // Takes from the document and the parameters the table every command then shows.
    virtual void takeFigures() = 0;
    // The header and the rows of the table, the amounts marked as money; the file's header
    // when csv, else the clipboard's.
    void fillRows(ExportWriter& writer, bool csv) const;
    // The file name the export proposes, without its suffix.
    virtual QString exportBaseName() const = 0;
    // The orientation of the printed pages, read once the figures are taken.
    virtual QPageLayout::Orientation pageOrientation() const { return QPageLayout::Portrait; }
    // The flags of the printed header row's cells.
    virtual int headerFlags() const { return 0x204; }

    // What the report shows, taken by takeFigures.
    ReportTable table;

private:
    void printOrPreview(bool preview);
};

#endif // REPORTDIALOG_H
