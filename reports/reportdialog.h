#ifndef REPORTDIALOG_H
#define REPORTDIALOG_H

#include <QDialog>
#include <QPageLayout>
#include <QString>

#include "foundation/ovformweaver.h"

class ExportWriter;
class QAbstractButton;

// What the report dialogs share: Print, Preview, Copy and Export on their buttons, the
// composer's four requests that print and preview answer, and the hand-over of the figures to
// the export writer. A report gives the check of its parameters, its figures, its rows and
// its answers to the composer.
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
    virtual void getDocInfo(OvFormWeaver::DocInfo& docInfo) = 0;
    virtual void getPageInfo(OvFormWeaver::PageInfo& pageInfo) = 0;
    virtual void getRectInfo(OvFormWeaver::RectInfo& rectInfo) = 0;
    virtual void getTableRectInfo(OvFormWeaver::RectInfo& rectInfo) = 0;

protected:
    // Connects the buttons of the dialog's form to the four commands.
    void connectOutputButtons(QAbstractButton* print, QAbstractButton* preview, QAbstractButton* copy,
                              QAbstractButton* exportButton);
    // Whether the report's parameters can be read; when not, a box has said what is wrong
    // and no command runs.
    virtual bool parametersRead() { return true; }
    // Takes from the document and the parameters the figures every command then shows.
    virtual void takeFigures() = 0;
    // The header and the rows, the amounts marked as money; the file's when csv, else the
    // clipboard's.
    virtual void fillRows(ExportWriter& writer, bool csv) const = 0;
    // The file name the export proposes, without its suffix.
    virtual QString exportBaseName() const = 0;
    // The orientation of the printed pages, read once the figures are taken.
    virtual QPageLayout::Orientation pageOrientation() const { return QPageLayout::Portrait; }

private:
    void printOrPreview(bool preview);
};

#endif // REPORTDIALOG_H
