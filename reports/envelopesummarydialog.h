#ifndef ENVELOPESUMMARYDIALOG_H
#define ENVELOPESUMMARYDIALOG_H

#include "ui_envelopesummarydialog.h"

#include <QList>
#include <QPageLayout>
#include <QString>

#include "foundation/ovformweaver.h"
#include "reports/reportdialog.h"

class QAbstractItemModel;

// The paper sizes of the envelope summary, by the index of its size choice.
enum EnvelopeSummaryPaperSize : int {
    SummaryStandard = 0,
    SummaryBusinessCards = 1,
    SummaryAveryCards = 2,
    SummaryOrganizerA = 3,
    SummaryOrganizerB = 4,
    SummaryOrganizerC = 5
};

// The envelope summary: the balances of the chosen envelopes as a letter list, on business
// cards or on organizer pages, each form with several tables a page; also previewed,
// copied and exported. It reads the balances at each command.
class EnvelopeSummaryDialog : public ReportDialog, public Ui::EnvelopeSummaryDialog
{
    Q_OBJECT

public:
    EnvelopeSummaryDialog(QAbstractItemModel* envelopeModel, QWidget* parent);
    ~EnvelopeSummaryDialog() override;

    void accept() override;

    // The table number of a rectangle of the chosen form, 0 for a rectangle that holds no
    // table; entries fill the tables in this order.
    int tableOfRect(int rectIndex) const;
    int entriesPerPage() const { return (rowsPerTable - (headerRow ? 1 : 0)) * tablesPerPage; }
    // Takes the selection, its rows and the paper size that the composer's requests then
    // answer from.
    void preparePrint();

public slots:
    void onSelectAll();
    void onSelectNone();
    void onSelectAllocPlan();
    void onHelpRequested();

public:
    void getDocInfo(OvFormWeaver::DocInfo& docInfo) override;
    void getPageInfo(OvFormWeaver::PageInfo& pageInfo) override;
    void getRectInfo(OvFormWeaver::RectInfo& rectInfo) override;
    void getTableRectInfo(OvFormWeaver::RectInfo& rectInfo) override;

private:
    void takeFigures() override { preparePrint(); }
    QString exportBaseName() const override { return QStringLiteral("summary"); }
    QPageLayout::Orientation pageOrientation() const override { return orientation; }
    QList<qint32> selectedIds() const;
    void loadSettings();
    void saveSettings();

    QList<qint32> ids;
    int paperSize = SummaryStandard;
    int rowsPerTable = 50;
    bool headerRow = true;
    int tablesPerPage = 2;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString form;
};

#endif // ENVELOPESUMMARYDIALOG_H
