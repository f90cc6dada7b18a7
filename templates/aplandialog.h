#ifndef APLANDIALOG_H
#define APLANDIALOG_H

#include "ui_aplandialog.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include "foundation/ovformweaver.h"

class APlanFooter;
class ExportWriter;
class APlanModel;
class APlanView;
class QAction;

// The allocation plan: the in-plan envelopes against the plan's income templates, viewed per
// day, week, month or year. Templates are added, created and removed here, the rows put back
// into envelope-list order, and the plan printed, previewed, exported or copied. Only OK
// writes the plan into the document; Cancel drops every change.
class APlanDialog : public QDialog, public Ui::APlanDialog
{
    Q_OBJECT

public:
    explicit APlanDialog(QWidget* parent);
    ~APlanDialog() override;

    // Stores the dialog's size and view, then writes the plan into the templates; a plan
    // that cannot be written is refused with the reason, and the dialog stays open.
    void accept() override;

public slots:
    void onAdd();
    void onUnsort();
    void onRemove();
    void onPrint();
    void doAddMenu(QAction* action);
    void doRemoveMenu(QAction* action);
    void doPrintAction(QAction* action);
    void getDocInfo(OvFormWeaver::DocInfo& docInfo);
    void getPageInfo(OvFormWeaver::PageInfo& pageInfo);
    void getRectInfo(OvFormWeaver::RectInfo& rectInfo);
    void getTableRectInfo(OvFormWeaver::RectInfo& rectInfo);
    void onHelpRequested();

private:
    void loadSettings();
    void saveSettings();
    void copyPlan();
    void exportPlan();
    void printPlan();
    void previewPlan();

    // The outputs' lines: every column, the rows that name an envelope in the current order.
    QStringList headerTexts() const;
    QStringList rowTexts(int row) const;
    // The model rows that name an envelope, in the view's order: a spare row named further
    // down stands after empty ones.
    QList<int> namedRows() const;
    QStringList footerTexts() const;
    // The header, the named rows and the totals, the amounts marked as money.
    void fillRows(ExportWriter& writer) const;

    APlanModel* model = nullptr;
    APlanView* view = nullptr;
    APlanFooter* footer = nullptr;
};

#endif // APLANDIALOG_H
