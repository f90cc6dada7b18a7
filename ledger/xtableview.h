#ifndef XTABLEVIEW_H
#define XTABLEVIEW_H

#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include "foundation/ovformweaver.h"
#include "model/xdata.h"
#include "model/xitem.h"
#include "model/xmanager.h"

class QAction;
class XModel;

// The table of one ledger page: shows the page's XModel with the columns and relative
// widths chosen in the settings, keeps the current transaction across sorts and refreshes,
// and carries the ledger's commands (edit, delete, toggle cleared, refresh, web search) and
// their keys and context menu.
class XTableView : public QTableView
{
    Q_OBJECT

public:
    // The public edit(index) stays in reach beside the override below.
    using QTableView::edit;
    XTableView(XModel* model, QWidget* parent);
    ~XTableView() override;

    void selectXItem(qint32 xid, XDataField field, ScrollHint hint);
    void selectFirstXItem(XDataField field);
    void selectLastXItem(XDataField field);
    int currentRow() const;
    qint32 currentXid() const;
    XDataField currentField() const;
    QModelIndex selectedIndex() const;

    // The address the web search opens for a payee; never the payee text itself.
    static QString searchAddress(const QString& payee, bool bing, bool yahoo, bool google);

    // The least width at which every date and amount of the shown columns is whole and in
    // sight, the text columns at their least: the window grows toward it.
    int wantedWidth() const;

    // Typing never jumps to another row: on a cell that cannot be edited the key would
    // make the first row whose text it begins current, and the next key would edit it.
    void keyboardSearch(const QString& search) override;

public slots:
    void onBeforeSort();
    void onAfterSort();
    void editXItem(int xid = -1, XDataField fieldHint = XDataField::Code, XTemplateType tmpType = Simple);
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void deleteXItem();
    void toggleCleared();
    void sectionResized(int column, int oldSize, int newSize);
    void setSortIndicator(int column, Qt::SortOrder order);
    void updateSettings();
    void onRefresh();
    void onSearchWWW();
    void doContextMenu(QAction* action);
    // Search and replace over the rows the ledger lists; the options stay for the next run.
    void onSearchReplace();
    // Print, preview, CSV export or clipboard copy, by the print menu action's data.
    void doPrintAction(QAction* action);
    // The page answer the ledger print shares with the reports: the letter form.
    void getPageInfo(OvFormWeaver::PageInfo& pageInfo);
    void onCompleterSelected();
    void onXCompleterSelected(qint32 xid);

protected slots:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

protected:
    // Notes the cell an editor opens on, to tell later whether its row is still there.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The ledger's outputs read the shown columns and their widths.
    friend class XTablePrint;

    void readSettings();
    // Each ledger column: whether it shows, its width weight and its least width.
    struct ColumnPlan
    {
        bool shown[13] = {};
        double weight[13] = {};
        int floor[13] = {};
    };
    ColumnPlan columnPlan() const;
    void layoutColumns();
    void saveColumnWidths();
    QString prefix() const;
    bool isEnvelopeLedger() const;
    int transactionCount() const;

    bool adjustingColumns = false;
    XModel* model;
    qint32 savedXid = -1;
    XDataField savedField = XDataField::None;

    bool displayCode = true;
    bool displayDate = true;
    bool displayPyto = true;
    bool displayMemo = false;
    bool displayAccount = false;
    bool displayEnvelope = false;
    bool displayDetails = true;
    bool displayType = false;
    bool displayActClr = true;
    bool displayEnvClr = false;
    bool displayPayment = true;
    bool displayDeposit = true;
    bool displayBalance = true;

    double colWidthCode = 120;
    double colWidthDate = 140;
    double colWidthPyto = 360;
    double colWidthMemo = 360;
    double colWidthType = 30;
    double colWidthLabel = 260;
    double colWidthClear = 30;
    double colWidthMoney = 140;
    double colWidthDetails = 300;

    XSearchReplaceInfo searchInfo;
    // The editor that Return ends; the cursor moves on once it has closed.
    QPointer<QWidget> editorLeftByReturn;
    // The last editor opened and its cell.
    QPointer<QWidget> openedEditor;
    QPersistentModelIndex openedCell;
};

#endif // XTABLEVIEW_H
