#include "ledger/xtableprint.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

#include "ledger/xmodel.h"
#include "ledger/xtableview.h"
#include "ledger/xviewconfig.h"
#include "model/settingskeys.h"
#include "shell/reportframe.h"
#include "shell/mainwindowface.h"

namespace {

// The fields whose cells are free text, which may come from a statement or a typed payee.
bool isTextField(XDataField field)
{
    switch (field) {
    case 2:
    case 3:
    case 10:
    case 11:
    case 12:
    case 14:
        return true;
    default:
        return false;
    }
}

// A spreadsheet reads a cell that begins with one of these as a formula; an imported
// payee such as "=HYPERLINK(...)" must stay text when the file is opened there.
bool startsLikeFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    switch (text.at(0).unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

} // namespace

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
        {view.displayCode, 10, view.colWidthCode},     {view.displayDate, 4, view.colWidthDate},
        {view.displayPyto, 12, view.colWidthPyto},     {view.displayMemo, 11, view.colWidthMemo},
        {view.displayType, 1, view.colWidthType},      {view.displayAccount, 2, view.colWidthLabel},
        {view.displayEnvelope, 3, view.colWidthLabel}, {view.displayDetails, 14, view.colWidthDetails},
        {view.displayActClr, 5, view.colWidthClear},   {view.displayEnvClr, 6, view.colWidthClear},
        {view.displayPayment, 8, view.colWidthMoney},  {view.displayDeposit, 9, view.colWidthMoney},
        {view.displayBalance, 13, view.colWidthMoney},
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
    return model->data(model->index(row, XModel::fieldColumn(field)), Qt::DisplayRole).toString();
}

QString XTablePrint::headerText(XDataField field) const
{
    return model->headerData(XModel::fieldColumn(field), Qt::Horizontal, Qt::DisplayRole).toString();
}

QString XTablePrint::title() const
{
    const qint32 id = model->config->getId();
    if (model->config->getSide() == 1)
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
    if (rectInfo.rectIndex == 2)
        fillTableRect(rectInfo);
    else
        ReportFrame::answerRect(rectInfo, title(), tableRows, {});
}

void XTablePrint::fillTableRect(OvFormWeaver::RectInfo& rectInfo)
{
    printFields.clear();
    QList<int> widths;
    for (const Column& c : columns) {
        printFields.append(c.field);
        // A weight shrunk below one by resizing would truncate to a column of no width.
        widths.append(qMax(1, int(c.weight)));
    }
    ReportFrame::answerRect(rectInfo, title(), tableRows, widths);
}

QString XTablePrint::printedHeader(XDataField field) const
{
    switch (field) {
    case 2:
        return tr("Account");
    case 3:
        return tr("Envelope");
    case 4:
        return tr("Date");
    case 5:
    case 6:
        return tr("X");
    case 8:
        return tr("Payment");
    case 9:
        return tr("Deposit");
    case 10:
        return tr("Code");
    case 11:
        return tr("Memo");
    case 12:
        return model->config->getSide() == 1 ? tr("Payable To/Description") : tr("Payable To");
    case 13:
        return model->config->getTotalKind() == XTotalKind::Amount ? tr("Balance") : tr("Cleared");
    case 14:
        return tr("Details");
    default:
        return QString();
    }
}

void XTablePrint::getTableRectInfo(OvFormWeaver::RectInfo& rectInfo)
{
    const int position = rectInfo.column - 1;
    if (position < 0 || position >= printFields.size())
        return;
    const XDataField field = printFields.at(position);
    if (rectInfo.row == 1) {
        ReportFrame::headerCell(rectInfo, printedHeader(field), OvFormWeaver::AlignHCenter);
        return;
    }
    const int row = ReportFrame::dataRowOf(rectInfo, dataRowsPerPage, transactionCount());
    if (row < 0)
        return;
    const int composerFlags = rectInfo.flags;
    ReportFrame::textCell(rectInfo, cellText(row, field));
    switch (field) {
    case 1:
        rectInfo.flags = composerFlags;
        break;
    case 4:
        rectInfo.flags = OvFormWeaver::AlignHCenter | OvFormWeaver::Elide;
        break;
    case 5:
    case 6:
        rectInfo.flags = OvFormWeaver::AlignHCenter;
        break;
    case 8:
    case 9:
    case 13:
        rectInfo.flags = OvFormWeaver::AlignRight;
        break;
    default:
        rectInfo.flags = OvFormWeaver::AlignLeft | OvFormWeaver::Elide;
        break;
    }
}

QString XTablePrint::clipboardText() const
{
    QList<XDataField> fields;
    QStringList line;
    for (const Column& c : columns) {
        fields.append(c.field);
        line.append(headerText(c.field));
    }
    // The lines are joined once at the end, so a large ledger is not copied as it grows.
    const int count = transactionCount();
    QStringList lines;
    lines.reserve(count + 1);
    lines.append(ReportFrame::tabLine(line));
    for (int row = 0; row < count; ++row) {
        line.clear();
        for (const XDataField field : fields)
            line.append(cellText(row, field));
        lines.append(ReportFrame::tabLine(line));
    }
    return lines.join(QString());
}

QString XTablePrint::csvText(bool combineAmounts, bool runningTotal) const
{
    // One signed amount column takes the place of payment and deposit when they are combined,
    // whichever of the two are shown.
    QList<XDataField> fields;
    for (const Column& c : columns) {
        if (c.field == 13 && !runningTotal)
            continue;
        if (combineAmounts && (c.field == 8 || c.field == 9))
            continue;
        if (combineAmounts && c.field == 13)
            fields.append(7);
        fields.append(c.field);
    }
    if (combineAmounts && !fields.contains(7))
        fields.append(7);

    QStringList line;
    for (const XDataField field : fields)
        line.append(headerText(field));
    const int count = transactionCount();
    QStringList lines;
    lines.reserve(count + 1);
    lines.append(ReportFrame::csvLine(line));
    for (int row = 0; row < count; ++row) {
        line.clear();
        for (const XDataField field : fields) {
            QString cell = cellText(row, field);
            if (isTextField(field) && startsLikeFormula(cell))
                cell.prepend(QLatin1Char('\''));
            line.append(cell);
        }
        lines.append(ReportFrame::csvLine(line));
    }
    return lines.join(QString());
}

bool XTablePrint::exportCsv(QWidget* parent)
{
    const VelmoraSettings& settings = document().settings;
    const bool combineAmounts = SettingsKeys::value(settings, SettingsKeys::ExportCombineAmounts).toBool();
    const bool runningTotal = SettingsKeys::value(settings, SettingsKeys::ExportRunningTotal).toBool();
    return ReportFrame::exportCsv(parent, QStringLiteral("XTableView"), QStringLiteral("/ledger.csv"),
                                  [&]() { return csvText(combineAmounts, runningTotal); });
}

void XTablePrint::copyToClipboard()
{
    ReportFrame::copyText(clipboardText());
}

void XTablePrint::showMenu(XTableView* view, QWidget* button)
{
    QMenu menu;
    menu.addAction(tr("Print Ledger"))->setData(1);
    menu.addAction(tr("Preview Ledger"))->setData(2);
    menu.addAction(tr("Export Ledger"))->setData(3);
    menu.addAction(tr("Copy Ledger to Clipboard"))->setData(4);
    connect(&menu, SIGNAL(triggered(QAction*)), view, SLOT(doPrintAction(QAction*)));
    menu.exec(button->mapToGlobal(button->rect().bottomRight()));
}
