/*
 * Builds the envelope summary from envelopes chosen in a tree view and a chosen paper size. Each
 * Print, Preview, Copy or Export runs preparePrint through takeFigures, which fills the table and
 * copies the form's layout into members; the composer's later requests read only those members.
 * getRectInfo marks each rectangle as title, footer, table or nothing, and getTableRectInfo maps
 * each table cell to an entry numbered across tables and pages. The selection is stored per file
 * and the paper size for the application; both are read on opening and written only on accept.
 */
#include "reports/envelopesummarydialog.h"

#include "model/settingskeys.h"
#include "panes/envelopelistmodel.h"
#include "reports/envelopeactivitydialog.h"
#include "reports/envelopesummaryrows.h"
#include "shell/reportframe.h"
#include "shell/mainwindowface.h"

namespace {

// One paper size: its form, how its tables are laid out, and which table each rectangle is.
struct PaperSize
{
    const char* form;
    // Counts the header row when headerRow is set, so a table on the standard list holds 49
    // envelopes.
    int rowsPerTable;
    bool headerRow;
    int tablesPerPage;
    QPageLayout::Orientation orientation;
    QList<int> tableOfRect; // by rectangle number from 1; 0 holds no table
    bool gridLines;
};

const PaperSize& paperSizeAt(int index)
{
    // Entries follow the order of EnvelopeSummaryPaperSize, so the combo's index picks the row; on
    // the business-card form rectangle 2 holds table 4, so the tables do not fill the rectangles
    // in rectangle order.
    static const PaperSize sizes[] = {
        {":/Forms/envltr.svg", 50, true, 2, QPageLayout::Portrait, {0, 1, 2, 0}, true},
        {":/Forms/envmini.svg", 25, false, 9, QPageLayout::Portrait, {1, 4, 7, 2, 3, 5, 8, 6, 9, 0}, false},
        {":/Forms/envavery.svg",
         25,
         false,
         10,
         QPageLayout::Landscape,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         false},
        {":/Forms/envwla.svg", 35, true, 2, QPageLayout::Landscape, {2, 1}, true},
        {":/Forms/envwlb.svg", 40, true, 2, QPageLayout::Landscape, {1, 2, 0, 0}, true},
        {":/Forms/envwlc.svg", 40, true, 2, QPageLayout::Landscape, {1, 2}, true},
    };
    // A stored size outside the six prints as the standard list.
    return sizes[index >= 0 && index < 6 ? index : 0];
}

// Stored per file, while the paper size key below is stored once for the application.
const QString selectedKey = QStringLiteral("EnvelopeSummaryDialog.selected");
const QString paperSizeKey = QStringLiteral("EnvelopeSummaryDialog.paperSize");

} // namespace

EnvelopeSummaryDialog::EnvelopeSummaryDialog(QAbstractItemModel* envelopeModel, QWidget* parent)
    : ReportDialog(parent)
{
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);

    envelopeView->setModel(envelopeModel);
    // Only column 0 and any column past 3 stay visible.
    for (int column = 1; column <= 3; ++column)
        envelopeView->setColumnHidden(column, true);

    connect(btnHelp, &QPushButton::clicked, this, &EnvelopeSummaryDialog::onHelpRequested);
    connect(btnSelectAll, &QToolButton::clicked, this, &EnvelopeSummaryDialog::onSelectAll);
    connect(btnSelectNone, &QToolButton::clicked, this, &EnvelopeSummaryDialog::onSelectNone);
    connect(btnSelectAllocPlan, &QToolButton::clicked, this, &EnvelopeSummaryDialog::onSelectAllocPlan);
    connectOutputButtons(btnPrint, btnPreview, btnCopy, btnExport);
    adjustSize();

    // Expansion is restored only when the model is an EnvelopeListModel, and before loadSettings
    // selects the stored envelopes.
    if (auto* model = qobject_cast<EnvelopeListModel*>(envelopeModel))
        model->restoreExpanded(envelopeView);
    loadSettings();
}

EnvelopeSummaryDialog::~EnvelopeSummaryDialog() = default;

void EnvelopeSummaryDialog::accept()
{
    saveSettings();
    QDialog::accept();
}

QList<qint32> EnvelopeSummaryDialog::selectedIds() const
{
    return EnvelopeActivityDialog::selectedIds(envelopeView);
}

void EnvelopeSummaryDialog::onSelectAll()
{
    EnvelopeActivityDialog::selectIds(envelopeView, EnvelopeActivityDialog::allIds());
}

void EnvelopeSummaryDialog::onSelectNone()
{
    envelopeView->clearSelection();
}

void EnvelopeSummaryDialog::onSelectAllocPlan()
{
    envelopeView->clearSelection();
    EnvelopeActivityDialog::selectIds(envelopeView, EnvelopeActivityDialog::planIds());
}

void EnvelopeSummaryDialog::preparePrint()
{
    // Each command takes a fresh snapshot here, and every later request reads these members, not
    // the combo box.
    ids = selectedIds();
    table = envelopeSummaryRows(document(), ids);
    paperSize = cmbReportSize->currentIndex();
    const PaperSize& size = paperSizeAt(paperSize);
    form = QString::fromLatin1(size.form);
    rowsPerTable = size.rowsPerTable;
    headerRow = size.headerRow;
    tablesPerPage = size.tablesPerPage;
    orientation = size.orientation;
}

int EnvelopeSummaryDialog::tableOfRect(int rectIndex) const
{
    // Rectangles number from 1 while the list counts from 0; a rectangle past the list's end gives
    // 0, no table.
    return paperSizeAt(paperSize).tableOfRect.value(rectIndex - 1, 0);
}

void EnvelopeSummaryDialog::getDocInfo(OvFormWeaver::DocInfo& docInfo)
{
    // Entries a page are the data rows of all tables together: 49 × 2 = 98 on the standard list,
    // 25 × 9 = 225 on business cards.
    docInfo.pageCount = ReportFrame::pageCount(table.rows.size(), entriesPerPage());
}

void EnvelopeSummaryDialog::getPageInfo(OvFormWeaver::PageInfo& pageInfo)
{
    pageInfo.form = form;
}

void EnvelopeSummaryDialog::getRectInfo(OvFormWeaver::RectInfo& rectInfo)
{
    rectInfo.type = OvFormWeaver::TypeNone;
    rectInfo.flags = 0;
    rectInfo.fontFamily = SettingsKeys::value(document().settings, SettingsKeys::ReportFont).toString();
    // On the standard form rectangle 1 is the title, printed on the first page only, and rectangle
    // 4 is the footer.
    if (paperSize == SummaryStandard && rectInfo.rectIndex == 1) {
        rectInfo.type = OvFormWeaver::TypeText;
        rectInfo.flags = OvFormWeaver::Bold | OvFormWeaver::AlignHCenter;
        rectInfo.text = rectInfo.page == 1 ? tr("Envelope Summary") : QString();
        return;
    }
    if (paperSize == SummaryStandard && rectInfo.rectIndex == 4) {
        ReportFrame::answerFooter(rectInfo);
        return;
    }
    if (tableOfRect(rectInfo.rectIndex) == 0)
        return;
    const PaperSize& size = paperSizeAt(paperSize);
    rectInfo.type = OvFormWeaver::TypeTable;
    rectInfo.flags = size.gridLines ? (OvFormWeaver::VerticalLines | OvFormWeaver::HorizontalLines) : 0;
    rectInfo.textColor = QColor(Qt::black);
    rectInfo.fillColor = QColor();
    rectInfo.lineWidth = 0;
    rectInfo.rows = rowsPerTable;
    rectInfo.columnWidths = {70, 30};
}

void EnvelopeSummaryDialog::getTableRectInfo(OvFormWeaver::RectInfo& rectInfo)
{
    const int tableNumber = tableOfRect(rectInfo.rectIndex);
    if (tableNumber == 0)
        return;
    // h is 1 when the first row of each table is the header, which moves every data row down by
    // one.
    const int h = headerRow ? 1 : 0;
    if (headerRow && rectInfo.row == 1) {
        ReportFrame::headerCell(rectInfo, table.headers.value(rectInfo.column == 1 ? 0 : 1),
                                OvFormWeaver::Bold | OvFormWeaver::AlignHCenter);
        return;
    }
    // Entries number from 1 across pages and tables: on the standard list, page 2, table 2, row 5
    // gives 1 × 98 + 1 × 49 + 4 = 151, and page 1, table 1, row 2 gives entry 1.
    const int entry =
        (rectInfo.page - 1) * entriesPerPage() + (tableNumber - 1) * (rowsPerTable - h) + (rectInfo.row - h);
    if (entry < 1 || entry > table.rows.size())
        return;
    const QList<ReportCell>& cells = table.rows.at(entry - 1);
    if (rectInfo.column == 1)
        ReportFrame::textCell(rectInfo, cells.at(0).text);
    else
        ReportFrame::moneyCell(rectInfo, cells.at(1).text);
}

void EnvelopeSummaryDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Envelope_Summary_Report"));
}

void EnvelopeSummaryDialog::loadSettings()
{
    VelmoraSettings& settings = document().settings;
    const QByteArray stored = settings.value(SettingsScope::ApplicationPerFile, selectedKey).toByteArray();
    if (!stored.isEmpty()) {
        // The stored ids come back as a set, so duplicates drop out before they are selected.
        const std::set<qint32> storedIds = ReportFrame::readStoredIds(stored);
        EnvelopeActivityDialog::selectIds(envelopeView, QList<qint32>(storedIds.begin(), storedIds.end()));
    }
    cmbReportSize->setCurrentIndex(settings.value(SettingsScope::Application, paperSizeKey, 0).toInt());
}

void EnvelopeSummaryDialog::saveSettings()
{
    VelmoraSettings& settings = document().settings;
    settings.setValue(SettingsScope::ApplicationPerFile, selectedKey,
                      ReportFrame::writeStoredIds(selectedIds()));
    settings.setValue(SettingsScope::Application, paperSizeKey, cmbReportSize->currentIndex());
}
