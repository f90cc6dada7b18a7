/*
 * Produces one ledger's printed pages, print preview, CSV file and clipboard text from its model.
 * The constructor fixes the shown columns once, and printing hands this object to ReportFrame.
 * fillTableRect records the columns' fields in printFields, which getTableRectInfo indexes by
 * column, so the table rectangle has to be described before its cells. The CSV and clipboard paths
 * both end in fillRows, which reads every cell through the model's display role, so their texts
 * are the ones the table shows.
 */
#include "ledger/xtableprint.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "model/settingskeys.h"
#include "shell/exportwriter.h"
#include "shell/reportframe.h"
#include "shell/mainwindowface.h"

namespace {

// The fields whose cells the money formatter writes; every other cell is text, which may
// come from a statement or a typed payee.
bool isMoneyField(XDataField field)
{
    switch (field) {
    case XDataField::Amount:
    case XDataField::Payment:
    case XDataField::Deposit:
    case XDataField::Balance:
        return true;
    default:
        return false;
    }
}

} // namespace

// Account and Envelope share one label weight, the two cleared columns share one weight and the
// three money columns another, as the view keeps them; a hidden column takes no place at all.
XTablePrint::XTablePrint(const XTableView& view)
    : model(view.model)
{
    // The fixed output order, whatever order the user has moved the columns into.
    const struct
    {
        bool shown;
        XDataField field;
        double weight;
    } all[] = {
        {view.displayCode, XDataField::Code, view.colWidthCode},
        {view.displayDate, XDataField::Date, view.colWidthDate},
        {view.displayPyto, XDataField::Pyto, view.colWidthPyto},
        {view.displayMemo, XDataField::Memo, view.colWidthMemo},
        {view.displayType, XDataField::Type, view.colWidthType},
        {view.displayAccount, XDataField::Account, view.colWidthLabel},
        {view.displayEnvelope, XDataField::Envelope, view.colWidthLabel},
        {view.displayDetails, XDataField::OtherSide, view.colWidthDetails},
        {view.displayActClr, XDataField::ActClr, view.colWidthClear},
        {view.displayEnvClr, XDataField::EnvClr, view.colWidthClear},
        {view.displayPayment, XDataField::Payment, view.colWidthMoney},
        {view.displayDeposit, XDataField::Deposit, view.colWidthMoney},
        {view.displayBalance, XDataField::Balance, view.colWidthMoney},
    };
    for (const auto& c : all)
        if (c.shown)
            columns.append(Column{c.field, c.weight});
}

XTablePrint::XTablePrint(XModel* model, const QList<Column>& columns)
    : model(model)
    , columns(columns)
{}

XTablePrint::~XTablePrint() = default;

void XTablePrint::run(int action, QWidget* parent)
{
    // The numbers are the data that showMenu puts on its actions.
    switch (action) {
    case 1:
        print(parent, false);
        break;
    case 2:
        print(parent, true);
        break;
    case 3:
        exportCsv(parent);
        break;
    case 4:
        copyToClipboard();
        break;
    default:
        break;
    }
}

void XTablePrint::print(QWidget* parent, bool preview)
{
    ReportFrame::printReport(this, parent, preview);
}

int XTablePrint::transactionCount() const
{
    return int(model->rows.size());
}

QString XTablePrint::cellText(int row, XDataField field) const
{
    // The field is turned into its model column, so the text is the one the ledger cell displays.
    return model->data(model->index(row, XModel::fieldColumn(field)), Qt::DisplayRole).toString();
}

QString XTablePrint::headerText(XDataField field) const
{
    return model->headerData(XModel::fieldColumn(field), Qt::Horizontal, Qt::DisplayRole).toString();
}

QString XTablePrint::title() const
{
    const qint32 id = model->config->getId();
    if (model->config->getSide() == LedgerSide::Envelope)
        return document().envelopes.envelopeById(id)->name;
    return document().accounts.accountById(id)->name;
}

void XTablePrint::getDocInfo(OvFormWeaver::DocInfo& docInfo)
{
    docInfo.pageCount = ReportFrame::pageCount(transactionCount(), dataRowsPerPage);
}

void XTablePrint::getPageInfo(OvFormWeaver::PageInfo& pageInfo)
{
    ReportFrame::letterPage(pageInfo);
}

void XTablePrint::getRectInfo(OvFormWeaver::RectInfo& rectInfo)
{
    // Rectangle 2 is the table, whose column widths come from the shown columns; any other
    // rectangle is answered with the title and no widths.
    if (rectInfo.rectIndex == 2)
        fillTableRect(rectInfo);
    else
        ReportFrame::answerRect(rectInfo, title(), tableRows, {});
}

void XTablePrint::fillTableRect(OvFormWeaver::RectInfo& rectInfo)
{
    // printFields is rebuilt with every table rectangle, so it lines up with the widths sent in
    // the same call.
    printFields.clear();
    QList<int> widths;
    for (const Column& c : columns) {
        printFields.append(c.field);
        // A weight shrunk below one by resizing would truncate to a column of no width.
        widths.append(qMax(1, int(c.weight)));
    }
    ReportFrame::answerRect(rectInfo, title(), tableRows, widths);
}

void XTablePrint::getTableRectInfo(OvFormWeaver::RectInfo& rectInfo)
{
    // Form columns count from 1: column 1 is printFields[0]. A column outside the list leaves the
    // rectangle untouched.
    const int position = rectInfo.column - 1;
    if (position < 0 || position >= printFields.size())
        return;
    const XDataField field = printFields.at(position);
    // Row 1 is the heading, taken from fieldTitle with its second argument true rather than from
    // the model's header data that the exports use.
    if (rectInfo.row == 1) {
        ReportFrame::headerCell(rectInfo, model->fieldTitle(field, true), OvFormWeaver::AlignHCenter);
        return;
    }
    const int row = ReportFrame::dataRowOf(rectInfo, dataRowsPerPage, transactionCount());
    // A negative row has no transaction to show, and the cell is left as it is.
    if (row < 0)
        return;
    // The form's flags are kept from before textCell so that the Type column can get them back;
    // every other field gets its own alignment below.
    const int composerFlags = rectInfo.flags;
    ReportFrame::textCell(rectInfo, cellText(row, field));
    switch (field) {
    case XDataField::Type:
        rectInfo.flags = composerFlags;
        break;
    case XDataField::Date:
        rectInfo.flags = OvFormWeaver::AlignHCenter | OvFormWeaver::Elide;
        break;
    case XDataField::ActClr:
    case XDataField::EnvClr:
        rectInfo.flags = OvFormWeaver::AlignHCenter;
        break;
    case XDataField::Payment:
    case XDataField::Deposit:
    case XDataField::Balance:
        rectInfo.flags = OvFormWeaver::AlignRight;
        break;
    default:
        rectInfo.flags = OvFormWeaver::AlignLeft | OvFormWeaver::Elide;
        break;
    }
}

void XTablePrint::fillRows(ExportWriter& writer, const QList<XDataField>& fields) const
{
    const int count = transactionCount();
    for (const XDataField field : fields)
        writer.addCell(headerText(field), ExportWriter::Kind::Text);
    writer.endRow();
    // Header cells are always text; the kind of each data column is worked out once. Fields Date
    // and Payment give kinds Text and Money.
    QList<ExportWriter::Kind> kinds;
    for (const XDataField field : fields)
        kinds.append(isMoneyField(field) ? ExportWriter::Kind::Money : ExportWriter::Kind::Text);
    for (int row = 0; row < count; ++row) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            writer.addCell(cellText(row, fields.at(i)), kinds.at(i));
        writer.endRow();
    }
}

QList<XDataField> XTablePrint::shownFields() const
{
    QList<XDataField> fields;
    for (const Column& c : columns)
        fields.append(c.field);
    return fields;
}

QList<XDataField> XTablePrint::csvFields(bool combineAmounts, bool runningTotal) const
{
    // One signed amount column takes the place of payment and deposit when they are combined,
    // whichever of the two are shown.
    QList<XDataField> fields;
    // With Date, Payment, Deposit and Balance shown: combining with a running total gives Date,
    // Amount, Balance; combining without one gives Date, Amount; neither option gives Date,
    // Payment, Deposit.
    for (const Column& c : columns) {
        if (c.field == XDataField::Balance && !runningTotal)
            continue;
        if (combineAmounts && (c.field == XDataField::Payment || c.field == XDataField::Deposit))
            continue;
        // Amount goes just before Balance when Balance is written.
        if (combineAmounts && c.field == XDataField::Balance)
            fields.append(XDataField::Amount);
        fields.append(c.field);
    }
    // Without a written Balance, Amount goes at the end; it is added even when neither Payment nor
    // Deposit is shown.
    if (combineAmounts && !fields.contains(XDataField::Amount))
        fields.append(XDataField::Amount);
    return fields;
}

QString XTablePrint::clipboardText() const
{
    // The clipboard takes every shown column as the printout has them, with Balance and separate
    // Payment and Deposit, whatever the export settings.
    ExportWriter writer(ExportWriter::Format::Clipboard);
    fillRows(writer, shownFields());
    return writer.writtenText();
}

void XTablePrint::fillCsv(ExportWriter& writer, bool combineAmounts, bool runningTotal) const
{
    fillRows(writer, csvFields(combineAmounts, runningTotal));
}

QString XTablePrint::csvText(bool combineAmounts, bool runningTotal) const
{
    ExportWriter writer(ExportWriter::Format::Csv);
    fillCsv(writer, combineAmounts, runningTotal);
    return writer.writtenText();
}

bool XTablePrint::exportCsv(QWidget* parent)
{
    const VelmoraSettings& settings = document().settings;
    const bool combineAmounts = SettingsKeys::value(settings, SettingsKeys::ExportCombineAmounts).toBool();
    const bool runningTotal = SettingsKeys::value(settings, SettingsKeys::ExportRunningTotal).toBool();
    // The lambda writes the rows into the writer the export gives it; the result is that call's
    // success.
    return ExportWriter::exportCsv(
        parent, QStringLiteral("XTableView"), QStringLiteral("ledger"),
        [&](ExportWriter& writer) { fillCsv(writer, combineAmounts, runningTotal); });
}

void XTablePrint::copyToClipboard()
{
    ExportWriter writer;
    fillRows(writer, shownFields());
    writer.copyToClipboard();
}

void XTablePrint::showMenu(XTableView* view, QWidget* button)
{
    // Each action carries the number run expects; the view's doPrintAction builds a new
    // XTablePrint from the view to run it.
    QMenu menu;
    menu.addAction(tr("Print Ledger"))->setData(1);
    menu.addAction(tr("Preview Ledger"))->setData(2);
    menu.addAction(tr("Export Ledger"))->setData(3);
    menu.addAction(tr("Copy Ledger to Clipboard"))->setData(4);
    connect(&menu, SIGNAL(triggered(QAction*)), view, SLOT(doPrintAction(QAction*)));
    menu.exec(button->mapToGlobal(button->rect().bottomRight()));
}
