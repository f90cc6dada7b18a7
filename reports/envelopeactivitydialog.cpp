#include "reports/envelopeactivitydialog.h"

#include "foundation/ovcommitteddate.h"
#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovdatevalidator.h"
#include "foundation/ovmoney.h"
#include "foundation/ovrefusalbox.h"
#include "model/envelopelist.h"
#include "panes/envelopelistmodel.h"
#include "shell/exportwriter.h"
#include "shell/reportframe.h"
#include "shell/mainwindowface.h"

#include <QLocale>
#include <QSet>

namespace {

constexpr int tableRows = 65;
constexpr int dataRowsPerPage = 64;

const char* const settingsPrefix = "EnvelopeActivityDialog.";

QString key(const char* name)
{
    return QLatin1String(settingsPrefix) + QLatin1String(name);
}

// The column boxes in output order, each with its column code and its settings key.
struct ColumnBox
{
    QCheckBox* box;
    qint32 column;
    const char* key;
};

QList<ColumnBox> columnBoxes(const Ui::EnvelopeActivityDialog& form)
{
    return {{form.cbAllocs, EnvActAlloc, "cbAllocs"},    {form.cbExpenses, EnvActExpense, "cbExpenses"},
            {form.cbXfersIn, EnvActXferIn, "cbXfersIn"}, {form.cbXfersOut, EnvActXferOut, "cbXfersOut"},
            {form.cbAllIn, EnvActAllIn, "cbAllIn"},      {form.cbAllOut, EnvActAllOut, "cbAllOut"},
            {form.cbStart, EnvActStart, "cbStart"},      {form.cbEnd, EnvActEnd, "cbEnd"}};
}

QDate quarterStart(const QDate& day)
{
    return QDate(day.year(), ((day.month() - 1) / 3) * 3 + 1, 1);
}

QString shortPattern(const QDate& date)
{
    return writeShortDate(date);
}

} // namespace

bool EnvActFilter::test(const XData& record)
{
    if (record.isFree() || record.envelope == -1)
        return false;
    const auto covering = rowsOfEnvelope->constFind(record.envelope);
    if (covering == rowsOfEnvelope->constEnd())
        return false;
    for (int index : *covering) {
        EnvActRow& row = (*rows)[index];
        if (from.isValid() && record.date < from) {
            row.start += record.amount;
        } else if (to.isValid() && !(record.date > to)) {
            const bool transfer =
                record.type == Xfer || record.type == EnvMult || record.type == EnvMultKidXfer;
            if (transfer) {
                if (record.amount > 0)
                    row.xferIn += record.amount;
                else
                    row.xferOut -= record.amount;
            } else {
                if (record.amount > 0)
                    row.alloc += record.amount;
                else
                    row.expense -= record.amount;
            }
        }
    }
    return false;
}

EnvelopeActivityDialog::EnvelopeActivityDialog(QAbstractItemModel* envelopeModel, QWidget* parent)
    : ReportDialog(parent)
{
    setupUi(this);
    btnPrint->setDefault(true);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);

    envelopeView->setModel(envelopeModel);
    for (int column = 1; column <= 3; ++column)
        envelopeView->setColumnHidden(column, true);

    connect(btnHelp, &QPushButton::clicked, this, &EnvelopeActivityDialog::onHelpRequested);
    connect(btnSelectAll, &QToolButton::clicked, this, &EnvelopeActivityDialog::onSelectAll);
    connect(btnSelectNone, &QToolButton::clicked, this, &EnvelopeActivityDialog::onSelectNone);
    connect(btnSelectAllocPlan, &QToolButton::clicked, this, &EnvelopeActivityDialog::onSelectAllocPlan);
    connectOutputButtons(btnPrint, btnPreview, btnCopy, btnExport);
    connect(cmbRange, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EnvelopeActivityDialog::onRangeChanged);
    connect(editFrom, &QLineEdit::editingFinished, this, &EnvelopeActivityDialog::onDatesChanged);
    connect(editTo, &QLineEdit::editingFinished, this, &EnvelopeActivityDialog::onDatesChanged);

    new OvDateValidator(editFrom, dateFieldFormat(), false);
    new OvDateValidator(editTo, dateFieldFormat(), false);
    adjustSize();

    if (auto* model = qobject_cast<EnvelopeListModel*>(envelopeModel))
        model->restoreExpanded(envelopeView);
    loadSettings();
}

EnvelopeActivityDialog::~EnvelopeActivityDialog() = default;

void EnvelopeActivityDialog::accept()
{
    saveSettings();
    QDialog::accept();
}

QList<qint32> EnvelopeActivityDialog::selectedEnvelopeIds() const
{
    return selectedIds(envelopeView);
}

QList<qint32> EnvelopeActivityDialog::selectedIds(const QTreeView* view)
{
    return selectedIds(view, allIds());
}

QList<qint32> EnvelopeActivityDialog::selectedIds(const QTreeView* view, const QList<qint32>& treeOrder)
{
    QSet<qint32> selected;
    if (view->selectionModel())
        for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
            selected.insert(qint32(index.internalId()));
    QList<qint32> ids;
    for (qint32 id : treeOrder)
        if (selected.contains(id))
            ids.append(id);
    return ids;
}

QList<qint32> EnvelopeActivityDialog::allIds()
{
    QList<qint32> ids;
    EnvelopeList& envelopes = document().envelopes;
    const int count = envelopes.count();
    for (int i = 0; i < count; ++i)
        ids.append(envelopes.envelopeAt(i)->id);
    return ids;
}

QList<qint32> EnvelopeActivityDialog::planIds()
{
    QList<qint32> ids;
    EnvelopeList& envelopes = document().envelopes;
    const int count = envelopes.count();
    for (int i = 0; i < count; ++i) {
        const EnvelopeNode* node = envelopes.envelopeAt(i);
        if (node->inPlan)
            ids.append(node->id);
    }
    return ids;
}

void EnvelopeActivityDialog::compute()
{
    rows.clear();
    const QDate from = readDateField(editFrom->text());
    const QDate to = readDateField(editTo->text());
    title = tr("Envelope Activity - %0 to %1").arg(shortPattern(from), shortPattern(to));

    // Which rows each envelope counts for: its own and those of every selected ancestor.
    const QList<qint32> order = allIds();
    const QList<qint32> ids = selectedIds(envelopeView, order);
    QHash<qint32, QList<int>> rowsOfEnvelope;
    EnvelopeList& envelopes = document().envelopes;
    for (int r = 0; r < ids.size(); ++r) {
        EnvActRow row;
        row.envelopeId = ids.at(r);
        rows.append(row);
        const EnvelopeNode* node = envelopes.envelopeById(row.envelopeId);
        for (qint32 id : order)
            if (node->contains(id))
                rowsOfEnvelope[id].append(r);
    }
    EnvActFilter filter(from, to, &rows, &rowsOfEnvelope);
    document().manager.sum(filter);

    // Without both ends the range has no length to average over: the sums stay whole.
    const double days = from.isValid() && to.isValid() ? double(from.daysTo(to) + 1) : 0;
    const bool averaged = from.isValid() && to.isValid();
    switch (cmbAverage->currentIndex()) {
    case 0:
        averageFactor = 1;
        break;
    case 1:
        averageFactor = averaged ? 1 / days : 1;
        break;
    case 2:
        averageFactor = averaged ? 7 / days : 1;
        break;
    case 3:
        averageFactor = averaged ? 30 / days : 1;
        break;
    case 4:
        averageFactor = averaged ? 91 / days : 1;
        break;
    case 5:
        averageFactor = averaged ? 365 / days : 1;
        break;
    default:
        break;
    }

    columns = {EnvActEnvelope};
    for (const ColumnBox& c : columnBoxes(*this))
        if (c.box->isChecked())
            columns.append(c.column);
}

qint64 EnvelopeActivityDialog::value(const EnvActRow& row, qint32 column) const
{
    const auto scaled = [this](qint64 v) { return toMoney(double(v) * averageFactor / 100.0).raw(); };
    switch (column) {
    case EnvActAlloc:
        return scaled(row.alloc);
    case EnvActExpense:
        return scaled(row.expense);
    case EnvActXferIn:
        return scaled(row.xferIn);
    case EnvActXferOut:
        return scaled(row.xferOut);
    case EnvActAllIn:
        return scaled(row.alloc + row.xferIn);
    case EnvActAllOut:
        return scaled(row.expense + row.xferOut);
    case EnvActStart:
        return row.start;
    case EnvActEnd:
        return row.start + row.alloc - row.expense + row.xferIn - row.xferOut;
    default:
        return 0;
    }
}

QString EnvelopeActivityDialog::headerText(qint32 column) const
{
    switch (column) {
    case EnvActAlloc:
        return tr("Alloc");
    case EnvActExpense:
        return tr("Expense");
    case EnvActXferIn:
        return tr("X-In");
    case EnvActXferOut:
        return tr("X-Out");
    case EnvActAllIn:
        return tr("All-In");
    case EnvActAllOut:
        return tr("All-Out");
    case EnvActStart:
        return tr("Start");
    case EnvActEnd:
        return tr("End");
    default:
        return tr("Envelope");
    }
}

QString EnvelopeActivityDialog::nameOf(const EnvActRow& row) const
{
    const EnvelopeNode* node = document().envelopes.envelopeById(row.envelopeId);
    return node ? node->name : QString();
}

void EnvelopeActivityDialog::selectIds(QTreeView* view, const QList<qint32>& ids)
{
    const QSet<qint32> wanted(ids.begin(), ids.end());
    QAbstractItemModel* model = view->model();
    if (!model || model->rowCount() == 0)
        return;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& index) {
        if (wanted.contains(qint32(index.internalId())))
            view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const int children = model->rowCount(index);
        for (int row = 0; row < children; ++row)
            walk(model->index(row, 0, index));
    };
    walk(model->index(0, 0));
}

void EnvelopeActivityDialog::onSelectAll()
{
    selectIds(envelopeView, allIds());
}

void EnvelopeActivityDialog::onSelectNone()
{
    envelopeView->clearSelection();
}

void EnvelopeActivityDialog::onSelectAllocPlan()
{
    envelopeView->clearSelection();
    selectIds(envelopeView, planIds());
}

void EnvelopeActivityDialog::onRangeChanged()
{
    const int index = cmbRange->currentIndex();
    if (index == 0) {
        editFrom->setFocus();
        editFrom->selectAll();
        return;
    }
    if (index < 0 || index > 12) {
        editFrom->clear();
        editTo->clear();
        return;
    }
    const QDate today = ovToday();
    const int w = today.dayOfWeek() % 7;
    const QDate monthStart(today.year(), today.month(), 1);
    QDate from;
    QDate to;
    switch (index) {
    case 1:
    case 2:
        from = today.addDays(-w);
        to = index == 1 ? from.addDays(6) : today;
        break;
    case 3:
        from = today.addDays(-w - 7);
        to = from.addDays(6);
        break;
    case 4:
    case 5:
        from = monthStart;
        to = index == 4 ? from.addMonths(1).addDays(-1) : today;
        break;
    case 6: {
        const QDate last = today.addMonths(-1);
        from = QDate(last.year(), last.month(), 1);
        to = from.addMonths(1).addDays(-1);
        break;
    }
    case 7:
    case 8:
        from = quarterStart(today);
        to = index == 7 ? from.addMonths(3).addDays(-1) : today;
        break;
    case 9:
        from = quarterStart(today.addMonths(-3));
        to = from.addMonths(3).addDays(-1);
        break;
    case 10:
    case 11:
        from = QDate(today.year(), 1, 1);
        to = index == 10 ? from.addYears(1).addDays(-1) : today;
        break;
    default:
        from = QDate(today.addYears(-1).year(), 1, 1);
        to = from.addYears(1).addDays(-1);
        break;
    }
    editFrom->setText(writeDateField(from));
    editTo->setText(writeDateField(to));
}

void EnvelopeActivityDialog::onDatesChanged()
{
    cmbRange->setCurrentIndex(0);
}

bool EnvelopeActivityDialog::rangeReads()
{
    const QString title = tr("Envelope Activity");
    const QString example = writeDateField(ovToday());
    const std::optional<QDate> from = ovCommittedFieldDate(
        editFrom, title, tr("From is empty. Type the first day of the range, as in %1.").arg(example));
    if (!from)
        return false;
    const std::optional<QDate> to = ovCommittedFieldDate(
        editTo, title, tr("To is empty. Type the last day of the range, as in %1.").arg(example));
    if (!to)
        return false;
    if (*to < *from) {
        ovShowRefusal(this,
                      {title, tr("The range ends before it starts: To, %1, is before From, %2. Type a To "
                                 "on or after From.")
                                  .arg(writeDateField(*to), writeDateField(*from))});
        editTo->setFocus(Qt::OtherFocusReason);
        editTo->selectAll();
        return false;
    }
    return true;
}

void EnvelopeActivityDialog::fillRows(ExportWriter& writer, bool) const
{
    QStringList header;
    for (qint32 column : columns)
        header.append(headerText(column));
    writer.addTexts(header);
    for (const EnvActRow& row : rows) {
        QList<ExportWriter::Cell> cells{ExportWriter::text(nameOf(row))};
        for (int i = 1; i < columns.size(); ++i)
            cells.append(ExportWriter::money(ReportFrame::money(value(row, columns.at(i)))));
        writer.addRow(cells);
    }
}

void EnvelopeActivityDialog::getDocInfo(OvFormWeaver::DocInfo& docInfo)
{
    docInfo.pageCount = ReportFrame::pageCount(rows.size(), dataRowsPerPage);
}

void EnvelopeActivityDialog::getPageInfo(OvFormWeaver::PageInfo& pageInfo)
{
    ReportFrame::letterPage(pageInfo);
}

void EnvelopeActivityDialog::getRectInfo(OvFormWeaver::RectInfo& rectInfo)
{
    ReportFrame::answerRect(rectInfo, title, tableRows, ReportFrame::nameFirstWidths(columns.size()));
}

void EnvelopeActivityDialog::getTableRectInfo(OvFormWeaver::RectInfo& rectInfo)
{
    const int position = rectInfo.column - 1;
    if (position < 0 || position >= columns.size())
        return;
    const qint32 column = columns.at(position);
    if (rectInfo.row == 1) {
        ReportFrame::headerCell(rectInfo, headerText(column),
                                OvFormWeaver::Bold | OvFormWeaver::AlignHCenter);
        return;
    }
    const int row = ReportFrame::dataRowOf(rectInfo, dataRowsPerPage, rows.size());
    if (row < 0)
        return;
    const EnvActRow& data = rows.at(row);
    if (column == EnvActEnvelope) {
        ReportFrame::textCell(rectInfo, nameOf(data));
        return;
    }
    // On paper the balances show negatives in parentheses; the flows read as plain amounts.
    const int flags = column == EnvActStart || column == EnvActEnd ? (Separators | Parentheses) : Separators;
    ReportFrame::moneyCell(rectInfo, OvMoney(value(data, column)).formatMoney(flags));
}

void EnvelopeActivityDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Envelope_Activity_Report"));
}

void EnvelopeActivityDialog::loadSettings()
{
    VelmoraSettings& settings = document().settings;
    const QByteArray stored =
        settings.value(SettingsScope::ApplicationPerFile, key("selected")).toByteArray();
    if (!stored.isEmpty()) {
        const std::set<qint32> ids = ReportFrame::readStoredIds(stored);
        selectIds(envelopeView, QList<qint32>(ids.begin(), ids.end()));
    }
    editFrom->setText(
        writeDateField(settings.value(SettingsScope::Application, key("dateFrom"), ovToday()).toDate()));
    editTo->setText(
        writeDateField(settings.value(SettingsScope::Application, key("dateTo"), ovToday()).toDate()));
    cmbRange->setCurrentIndex(settings.value(SettingsScope::Application, key("dateRange"), 4).toInt());
    for (const ColumnBox& c : columnBoxes(*this))
        c.box->setChecked(settings.value(SettingsScope::Application, key(c.key), true).toBool());
    cmbAverage->setCurrentIndex(settings.value(SettingsScope::Application, key("average"), 0).toInt());
}

void EnvelopeActivityDialog::saveSettings()
{
    VelmoraSettings& settings = document().settings;
    settings.setValue(SettingsScope::ApplicationPerFile, key("selected"),
                      ReportFrame::writeStoredIds(selectedEnvelopeIds()));
    settings.setValue(SettingsScope::Application, key("dateFrom"), readDateField(editFrom->text()));
    settings.setValue(SettingsScope::Application, key("dateTo"), readDateField(editTo->text()));
    settings.setValue(SettingsScope::Application, key("dateRange"), cmbRange->currentIndex());
    for (const ColumnBox& c : columnBoxes(*this))
        settings.setValue(SettingsScope::Application, key(c.key), c.box->isChecked());
    settings.setValue(SettingsScope::Application, key("average"), cmbAverage->currentIndex());
}
