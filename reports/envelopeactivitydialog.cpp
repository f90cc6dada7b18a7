/*
 * Runs the envelope activity dialog: it restores the last choices and keeps the range box and the
 * date fields in step. Before a report it checks the range, then gathers the selected envelopes,
 * dates, averaging choice and checked columns into options for envelopeActivityRows. It stores the
 * choices on accept. Envelopes are matched to tree rows by each index's internal id, and each run
 * hands its average factor to the next as the kept factor.
 */
#include "reports/envelopeactivitydialog.h"

#include "foundation/ovcommitteddate.h"
#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovdatevalidator.h"
#include "foundation/ovrefusalbox.h"
#include "panes/envelopelistmodel.h"
#include "reports/reportperiods.h"
#include "shell/reportframe.h"
#include "shell/mainwindowface.h"

#include <QLocale>
#include <QSet>

namespace {

const char* const settingsPrefix = "EnvelopeActivityDialog.";

// Builds a settings key: key("dateFrom") gives EnvelopeActivityDialog.dateFrom.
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

// Load and save walk this list, so a box added here gets its own stored key; the report orders
// columns by code, so this order does not change the output.
QList<ColumnBox> columnBoxes(const Ui::EnvelopeActivityDialog& form)
{
    return {{form.cbAllocs, EnvActAlloc, "cbAllocs"},    {form.cbExpenses, EnvActExpense, "cbExpenses"},
            {form.cbXfersIn, EnvActXferIn, "cbXfersIn"}, {form.cbXfersOut, EnvActXferOut, "cbXfersOut"},
            {form.cbAllIn, EnvActAllIn, "cbAllIn"},      {form.cbAllOut, EnvActAllOut, "cbAllOut"},
            {form.cbStart, EnvActStart, "cbStart"},      {form.cbEnd, EnvActEnd, "cbEnd"}};
}

QString shortPattern(const QDate& date)
{
    return writeShortDate(date);
}

} // namespace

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
    // The range box's signal is already connected here, so setting the stored range in
    // loadSettings can fire onRangeChanged, which for a named period replaces the stored dates
    // with that period around today.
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
    // The tree order comes from the document's envelope list, not from the view's rows.
    return selectedIds(view, allIds());
}

QList<qint32> EnvelopeActivityDialog::selectedIds(const QTreeView* view, const QList<qint32>& treeOrder)
{
    QSet<qint32> selected;
    // selectedIndexes gives one index per selected cell, so a row selected across columns can give
    // its id several times; the set keeps it once. Without a selection model the result is empty.
    if (view->selectionModel())
        for (const QModelIndex& index : view->selectionModel()->selectedIndexes())
            selected.insert(qint32(index.internalId()));
    QList<qint32> ids;
    // Walking the tree order both sorts the ids and drops any selected id the order lacks.
    for (qint32 id : treeOrder)
        if (selected.contains(id))
            ids.append(id);
    return ids;
}

QList<qint32> EnvelopeActivityDialog::allIds()
{
    return envelopeIdsInTreeOrder(document().envelopes);
}

QList<qint32> EnvelopeActivityDialog::planIds()
{
    return planEnvelopeIds(document().envelopes);
}

void EnvelopeActivityDialog::compute()
{
    const QDate from = readDateField(editFrom->text());
    const QDate to = readDateField(editTo->text());
    title = tr("Envelope Activity - %0 to %1").arg(shortPattern(from), shortPattern(to));

    EnvelopeActivityOptions options;
    options.envelopeIds = selectedEnvelopeIds();
    options.from = from;
    options.to = to;
    options.average = cmbAverage->currentIndex();
    // The previous run's factor goes in as the kept factor, used when the averaging index is
    // outside the six known choices.
    options.keptFactor = averageFactor;
    for (const ColumnBox& c : columnBoxes(*this))
        if (c.box->isChecked())
            options.columns.append(c.column);
    EnvelopeActivityReport report = envelopeActivityRows(document(), options);
    // value() uses this stored factor, so it matches the rows only after compute has run.
    averageFactor = report.averageFactor;
    columns = report.columns;
    rows = report.rows;
    table = report.table;
    table.title = title;
}

qint64 EnvelopeActivityDialog::value(const EnvActRow& row, qint32 column) const
{
    return envActValue(row, column, averageFactor);
}

void EnvelopeActivityDialog::selectIds(QTreeView* view, const QList<qint32>& ids)
{
    const QSet<qint32> wanted(ids.begin(), ids.end());
    QAbstractItemModel* model = view->model();
    if (!model || model->rowCount() == 0)
        return;
    // Matching rows are added to the selection, which is not cleared first; the Rows flag selects
    // the whole row, not just one cell.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& index) {
        if (wanted.contains(qint32(index.internalId())))
            view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const int children = model->rowCount(index);
        for (int row = 0; row < children; ++row)
            walk(model->index(row, 0, index));
    };
    // The walk starts at the first top-level row and reaches only it and its descendants; other
    // top-level rows are not visited.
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
    // The selection is cleared first because selectIds only adds to it.
    envelopeView->clearSelection();
    selectIds(envelopeView, planIds());
}

void EnvelopeActivityDialog::onRangeChanged()
{
    const int index = cmbRange->currentIndex();
    if (index == PeriodCustom) {
        editFrom->setFocus();
        editFrom->selectAll();
        return;
    }
    // Any index outside Custom to Last Year empties both fields for the user to fill.
    if (index < PeriodCustom || index > PeriodLastYear) {
        editFrom->clear();
        editTo->clear();
        return;
    }
    // A named period is worked out from today; setText does not emit editingFinished, so this does
    // not switch the box back to Custom.
    const ReportRange range = reportPeriodRange(ovToday(), index);
    editFrom->setText(writeDateField(range.from));
    editTo->setText(writeDateField(range.to));
}

void EnvelopeActivityDialog::onDatesChanged()
{
    // Finishing an edit in either field marks the range as custom; if the box was on another
    // period, the change fires onRangeChanged, which moves the focus to From.
    cmbRange->setCurrentIndex(PeriodCustom);
}

bool EnvelopeActivityDialog::rangeReads()
{
    // This local title is only the boxes' caption; the member title is left alone.
    const QString title = tr("Envelope Activity");
    const QString example = writeDateField(ovToday());
    // From is checked before To, so with both fields wrong only From's message shows; today's date
    // serves as the example in the messages.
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

void EnvelopeActivityDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Envelope_Activity_Report"));
}

void EnvelopeActivityDialog::loadSettings()
{
    VelmoraSettings& settings = document().settings;
    // The selection is kept per file and every other choice for the whole application; an empty
    // stored selection leaves the view unselected.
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
    // If this changes the index, onRangeChanged runs, and for a named period it overwrites the
    // dates just loaded.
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
