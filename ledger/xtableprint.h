#ifndef XTABLEPRINT_H
#define XTABLEPRINT_H

#include <QList>
#include <QObject>
#include <QString>

#include "foundation/ovformweaver.h"
#include "model/xitem.h"

class ExportWriter;
class QWidget;
class XModel;
class XTableView;

// The outputs of one ledger: the printed pages on the letter form (its title, a table of
// the shown columns with 64 transactions a page, and the page footer), the preview, the CSV
// file and the clipboard text. All take the model's transaction rows in their present order
// and the shown columns in one fixed order, whatever order the user sees them in.
class XTablePrint : public QObject
{
    Q_OBJECT

public:
    // A shown column: its field and its relative width.
    struct Column
    {
        XDataField field = XDataField::None;
        double weight = 0;
    };

    static constexpr int dataRowsPerPage = 64;
    static constexpr int tableRows = dataRowsPerPage + 1;

    // The ledger of the view, with the columns the view shows.
    explicit XTablePrint(const XTableView& view);
    XTablePrint(XModel* model, const QList<Column>& columns);
    ~XTablePrint() override;

    // The ledger page's print menu under its button; the command picked goes to the view's
    // doPrintAction.
    static void showMenu(XTableView* view, QWidget* button);

    // A command of the ledger's print menu: 1 print, 2 preview, 3 CSV export, 4 copy to the
    // clipboard; any other does nothing.
    void run(int action, QWidget* parent);

    void print(QWidget* parent, bool preview);
    // False when nothing was written (cancelled, or the file could not be written).
    bool exportCsv(QWidget* parent);
    void copyToClipboard();

    // The rows the export writes, handed to the writer.
    void fillCsv(ExportWriter& writer, bool combineAmounts, bool runningTotal) const;
    // The texts the export and the copy write.
    QString csvText(bool combineAmounts, bool runningTotal) const;
    QString clipboardText() const;

    // The name of the ledger's account or envelope.
    QString title() const;
    // The table rectangle, and with it the fields of its columns.
    void fillTableRect(OvFormWeaver::RectInfo& rectInfo);

    // The fields of the printed table's columns, from the last table rectangle described.
    QList<XDataField> printFields;

public slots:
    void getDocInfo(OvFormWeaver::DocInfo& docInfo);
    void getPageInfo(OvFormWeaver::PageInfo& pageInfo);
    void getRectInfo(OvFormWeaver::RectInfo& rectInfo);
    void getTableRectInfo(OvFormWeaver::RectInfo& rectInfo);

private:
    int transactionCount() const;
    // The header and the transaction rows of the fields, amounts marked as money.
    void fillRows(ExportWriter& writer, const QList<XDataField>& fields) const;
    QList<XDataField> shownFields() const;
    QList<XDataField> csvFields(bool combineAmounts, bool runningTotal) const;
    QString cellText(int row, XDataField field) const;
    QString headerText(XDataField field) const;

    XModel* model;
    QList<Column> columns;
};

#endif // XTABLEPRINT_H
