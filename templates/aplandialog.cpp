/*
 * Edits the allocation plan in a table: the model holds the rows and template columns, the view
 * shows them, and the strip under the view shows each column's total. The tool buttons open pop-up
 * menus whose actions carry an entry code, which the matching do slot reads back; each button
 * first commits the cell being typed in. Print and preview hand this dialog to
 * ReportFrame::printReport, which connects the composer's four requests to the get slots; export
 * and clipboard both build their rows through fillRows. The size and the view frequency are read
 * at construction and stored only on an accepted OK.
 */
#include "templates/aplandialog.h"

#include "foundation/ovrefusal.h"
#include "foundation/ovrefusalbox.h"
#include "ledger/xcelldelegate.h"
#include "model/xtemplatelist.h"
#include "shell/exportwriter.h"
#include "shell/reportframe.h"
#include "shell/mainwindowface.h"
#include "templates/aplanfooter.h"
#include "templates/aplanmodel.h"
#include "templates/aplanview.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

namespace {

const QString sizeKey = QStringLiteral("APlanDialog.size");
const QString spanKey = QStringLiteral("APlanDialog.span");

// A printed page: the header row, 68 plan rows and the totals row.
constexpr int tableRows = 70;
// Row 1 is the header and row 70 the totals, which leaves rows 2 to 69 for envelopes.
constexpr int dataRowsPerPage = 68;

// Entries of the pop-up menus.
enum AddEntry { AddTemplate = 1, AddNewTemplate = 2 };
enum RemoveEntry { RemoveOne = 1, RemoveAll = 2 };
enum PrintEntry { PrintPlan = 1, PreviewPlan = 2, ExportPlan = 3, CopyPlan = 4 };

VelmoraSettings& settings()
{
    return document().settings;
}

QPoint belowRight(const QWidget* button)
{
    return button->mapToGlobal(button->rect().bottomRight());
}

// The code goes into the action's data, and the triggered slot switches on it. An action without
// data reads as 0, matches no entry and does nothing.
QAction* addEntry(QMenu& menu, const QString& text, int code)
{
    QAction* action = menu.addAction(text);
    action->setData(code);
    return action;
}

} // namespace

APlanDialog::APlanDialog(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The view takes the model and the footer takes the view, so they are made in this order. The
    // footer sits directly under the table at index 1.
    model = new APlanModel(this);
    view = new APlanView(model, this);
    footer = new APlanFooter(view, this);
    layoutTable->insertWidget(0, view);
    layoutTable->insertWidget(1, footer);
    // The model's constructor has already loaded the plan, so this list holds the templates beyond
    // the eighth.
    if (!model->unshownTemplates.isEmpty()) {
        // OK leaves these as they are; the user should know they exist and are not shown.
        auto* note = new QLabel(tr("The plan shows at most eight templates. Also in the plan but not shown "
                                   "here, and left as they are: %1.")
                                    .arg(model->unshownTemplates.join(QLatin1String(", "))),
                                this);
        note->setWordWrap(true);
        layoutTable->insertWidget(2, note);
    }

    cbSpan->setMinimumHeight(btnAdd->height());

    connect(btnAdd, &QToolButton::clicked, this, &APlanDialog::onAdd);
    connect(btnRemove, &QToolButton::clicked, this, &APlanDialog::onRemove);
    connect(btnUnsort, &QToolButton::clicked, this, &APlanDialog::onUnsort);
    connect(btnPrint, &QToolButton::clicked, this, &APlanDialog::onPrint);
    // The box's index is passed on as the span, so its entries must stand in the order of the span
    // values; loadSettings relies on the same order.
    connect(cbSpan, qOverload<int>(&QComboBox::currentIndexChanged), model, &APlanModel::updateSpan);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &APlanDialog::onHelpRequested);

    view->setFocus();
    loadSettings();
}

APlanDialog::~APlanDialog() = default;

void APlanDialog::accept()
{
    // Nothing is stored on a refusal: the settings and the plan stay as they were, and the dialog
    // stays open.
    const QString refusal = model->refusal();
    if (!refusal.isEmpty()) {
        ovShowRefusal(this, {tr("Allocation Plan"), refusal});
        return;
    }
    saveSettings();
    model->apply();
    QDialog::accept();
}

void APlanDialog::loadSettings()
{
    // Two thirds of the first screen; without any screen the form's own size stays.
    const QList<QScreen*> screens = QGuiApplication::screens();
    QSize defaultSize = size();
    if (!screens.isEmpty()) {
        const QRect screen = screens.first()->geometry();
        // For example, a 1920 x 1080 screen gives a default size of 1280 x 720.
        defaultSize = QSize(screen.width() * 2 / 3, screen.height() * 2 / 3);
    }
    const QSize stored = settings().value(SettingsScope::Application, sizeKey, defaultSize).toSize();
    // A stored size that is invalid or has zero area falls back to the default.
    resize(stored.isValid() && !stored.isEmpty() ? stored : defaultSize);

    bool ok = false;
    const int span = settings().value(SettingsScope::Application, spanKey, int(SpanMonth)).toInt(&ok);
    if (ok && span >= SpanDay && span <= SpanYear) {
        cbSpan->setCurrentIndex(span);
        // Called directly as well, because setting the index the box already shows emits no
        // currentIndexChanged.
        model->updateSpan(span);
    } else {
        // Only a damaged store holds another span: the box keeps its first entry, and the
        // plan is shown in that frequency so the two agree.
        model->updateSpan(cbSpan->currentIndex());
    }
}

void APlanDialog::saveSettings()
{
    settings().setValue(SettingsScope::Application, sizeKey, size());
    const int span = cbSpan->currentIndex();
    // Any index other than day, week or year is stored as the month.
    settings().setValue(SettingsScope::Application, spanKey,
                        span == SpanDay || span == SpanWeek || span == SpanYear ? span : int(SpanMonth));
}

// The tool buttons take no focus; each first finishes the cell being typed in, so that
// what it changes or prints holds the typed share.
void APlanDialog::onAdd()
{
    // If the typed text cannot be committed, the button does nothing, so the bad text stays in its
    // cell.
    if (!XCellDelegate::finishEditing(this))
        return;
    if (model->templates.size() >= APlanRow::maxTemplates) {
        QMessageBox::information(this, tr("Allocation Plan"),
                                 tr("The plan already shows eight templates, as many as it can. Remove one "
                                    "from the plan before adding another."),
                                 QMessageBox::Ok);
        return;
    }
    QStringList inPlan;
    for (const XTemplate& t : model->templates)
        inPlan.append(t.name);

    const XTemplateList& store = document().templates;
    // Sorted by code unit, not by locale, so the menu lists names in that order.
    QStringList names = store.names(false);
    std::sort(names.begin(), names.end());
    // With no stored template at all, the new-template dialog opens straight away.
    if (names.isEmpty()) {
        model->createTemplate();
        return;
    }

    QMenu menu(this);
    for (const QString& name : names) {
        if (inPlan.contains(name))
            continue;
        // Only multiples can spread a pay over several envelopes.
        const qint32 type = store.get(name).type;
        if (type == ActMult || type == EnvMult)
            addEntry(menu, name, AddTemplate);
    }
    // When every stored template is already in the plan or is not a multiple, the menu would hold
    // only the new-template entry, so that dialog opens directly.
    if (menu.actions().isEmpty()) {
        model->createTemplate();
        return;
    }
    menu.addSeparator();
    addEntry(menu, tr("Add New Template..."), AddNewTemplate);
    // exec blocks until the menu closes, and the triggered slot runs before it returns, while the
    // menu on the stack still exists.
    connect(&menu, &QMenu::triggered, this, &APlanDialog::doAddMenu);
    menu.exec(belowRight(btnAdd));
}

void APlanDialog::doAddMenu(QAction* action)
{
    switch (action->data().toInt()) {
    case AddTemplate:
        // The entry text is the template name as added by addEntry, and the model looks the
        // template up by it.
        model->addTemplate(action->text());
        break;
    case AddNewTemplate:
        model->createTemplate();
        break;
    default:
        break;
    }
}

void APlanDialog::onRemove()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    QMenu menu(this);
    for (const XTemplate& t : model->templates)
        addEntry(menu, t.name, RemoveOne);
    menu.addSeparator();
    // Remove All also drops the plan's templates that found no column.
    addEntry(menu, tr("Remove All Templates"), RemoveAll);
    connect(&menu, &QMenu::triggered, this, &APlanDialog::doRemoveMenu);
    menu.exec(belowRight(btnRemove));
}

void APlanDialog::doRemoveMenu(QAction* action)
{
    switch (action->data().toInt()) {
    case RemoveOne:
        model->removeTemplate(action->text());
        break;
    case RemoveAll:
        model->removeAllTemplates();
        break;
    default:
        break;
    }
}

void APlanDialog::onUnsort()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    // Ascending Order brings back the numbering from reload, which is envelope-list order with the
    // spare rows after it. A row named afterwards (order -1) goes to the top, and a cleared row
    // (order 1000) goes to the bottom.
    model->sortById(APlanColumnId::Order, Qt::AscendingOrder);
}

void APlanDialog::onPrint()
{
    if (!XCellDelegate::finishEditing(this))
        return;
    QMenu menu(this);
    addEntry(menu, tr("Print Plan"), PrintPlan);
    addEntry(menu, tr("Preview Plan"), PreviewPlan);
    addEntry(menu, tr("Export Plan"), ExportPlan);
    addEntry(menu, tr("Copy Plan to Clipboard"), CopyPlan);
    connect(&menu, &QMenu::triggered, this, &APlanDialog::doPrintAction);
    menu.exec(belowRight(btnPrint));
}

void APlanDialog::doPrintAction(QAction* action)
{
    switch (action->data().toInt()) {
    case PrintPlan:
        printPlan();
        break;
    case PreviewPlan:
        previewPlan();
        break;
    case ExportPlan:
        exportPlan();
        break;
    case CopyPlan:
        copyPlan();
        break;
    default:
        break;
    }
}

QStringList APlanDialog::headerTexts() const
{
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
        texts.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    return texts;
}

QStringList APlanDialog::rowTexts(int row) const
{
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
        texts.append(model->data(model->index(row, c), Qt::DisplayRole).toString());
    return texts;
}

QList<int> APlanDialog::namedRows() const
{
    QList<int> named;
    // Walks the model's rows in their current sorted order, so the outputs follow the table as the
    // user sees it.
    for (int r = 0; r < model->rows.size(); ++r) {
        if (!model->rows.at(r).name.isEmpty())
            named.append(r);
    }
    return named;
}

QStringList APlanDialog::footerTexts() const
{
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
        texts.append(model->footerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    return texts;
}

void APlanDialog::fillRows(ExportWriter& writer) const
{
    // The first column names the envelope (the footer's "Total"); every other holds amounts.
    const auto addRow = [&writer](const QStringList& texts) {
        QList<ExportWriter::Cell> cells;
        for (int c = 0; c < texts.size(); ++c)
            cells.append(c == 0 ? ExportWriter::text(texts.at(c)) : ExportWriter::money(texts.at(c)));
        writer.addRow(cells);
    };
    writer.addTexts(headerTexts());
    for (const int r : namedRows())
        addRow(rowTexts(r));
    // The totals come from the whole plan, after the envelope rows.
    addRow(footerTexts());
}

void APlanDialog::copyPlan()
{
    ExportWriter writer;
    fillRows(writer);
    writer.copyToClipboard();
}

void APlanDialog::exportPlan()
{
    ExportWriter::exportCsv(this, QStringLiteral("APlanDialog"), QStringLiteral("aplan"),
                            [this](ExportWriter& writer) { fillRows(writer); });
}

void APlanDialog::printPlan()
{
    // This dialog is both the client whose slots answer the composer and the parent of the print
    // dialog.
    ReportFrame::printReport(this, this, false);
}

void APlanDialog::previewPlan()
{
    ReportFrame::printReport(this, this, true);
}

void APlanDialog::getDocInfo(OvFormWeaver::DocInfo& docInfo)
{
    // envelopeRowCount counts the same named rows that namedRows returns, so the pages match the
    // rows getTableRectInfo hands out. For example, 150 rows at 68 a page make three pages: 68, 68
    // and 14 rows.
    docInfo.pageCount = ReportFrame::pageCount(model->envelopeRowCount(), dataRowsPerPage);
}

void APlanDialog::getPageInfo(OvFormWeaver::PageInfo& pageInfo)
{
    ReportFrame::letterPage(pageInfo);
}

void APlanDialog::getRectInfo(OvFormWeaver::RectInfo& rectInfo)
{
    QList<int> widths;
    // The envelope name takes twice a money column's share. With ten columns, for example, it gets
    // 50 of 275 parts.
    for (int c = 0; c < model->columnCount(); ++c)
        widths.append(c == 0 ? 50 : 25);
    ReportFrame::answerRect(rectInfo, tr("Allocation Plan - %1").arg(cbSpan->currentText()), tableRows,
                            widths);
}

void APlanDialog::getTableRectInfo(OvFormWeaver::RectInfo& rectInfo)
{
    // The composer numbers table columns from 1, and the model's sections start at 0.
    const int c = rectInfo.column - 1;
    if (c < 0 || c >= model->columnCount())
        return;
    if (rectInfo.row == 1) {
        ReportFrame::headerCell(rectInfo, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        return;
    }
    // This is the last table row, the one after the 68 data rows.
    if (rectInfo.row == tableRows) {
        // Every page ends with the whole plan's totals, banded like the header.
        const QString total = model->footerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The third argument replaces headerCell's default flags, so "Total" reads left-aligned
        // and the amounts right-aligned.
        ReportFrame::headerCell(rectInfo, total, c == 0 ? OvFormWeaver::AlignLeft : OvFormWeaver::AlignRight);
        return;
    }
    const QList<int> named = namedRows();
    // For example, row 2 of page 2 with 68 rows a page gives data row 68, the 69th named row.
    const int row = ReportFrame::dataRowOf(rectInfo, dataRowsPerPage, int(named.size()));
    // Rows past the plan's end keep their fill, so the grey name and total columns run down
    // to the totals row.
    const QString text =
        row < 0 ? QString() : model->data(model->index(named.at(row), c), Qt::DisplayRole).toString();
    if (c == 0)
        ReportFrame::textCell(rectInfo, text);
    else
        ReportFrame::moneyCell(rectInfo, text);
    // The first two sections, the envelope name and the row total, are shaded grey on every row.
    if (c < 2)
        rectInfo.fillColor = QColor(Qt::lightGray);
}

void APlanDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(QStringLiteral("Allocation_Plan"));
}
