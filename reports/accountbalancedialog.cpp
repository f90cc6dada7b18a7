/*
 * Runs the account balance report dialog. The user picks accounts in a tree on the account model,
 * an as-of date from presets or typed by hand, and whether balance and reconciled figures are
 * shown. The constructor wires the buttons, attaches a validator to the date field and restores
 * the stored choices; accept stores them again. buildRows turns the current choices into options
 * for accountBalanceRows and keeps the report's columns, rows and table under the dialog's title.
 * The selected accounts are stored per file as ids, and the two checkboxes per application.
 */
#include "reports/accountbalancedialog.h"

#include "foundation/ovcommitteddate.h"
#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovdatevalidator.h"
#include "panes/accountlistmodel.h"
#include "reports/reportperiods.h"
#include "shell/reportframe.h"
#include "shell/mainwindowface.h"

#include <QItemSelectionModel>
#include <QLocale>

namespace {

QList<qint32> ascending(const std::set<qint32>& ids)
{
    // A std::set iterates in ascending order, so the list is sorted and holds each id once.
    return QList<qint32>(ids.begin(), ids.end());
}

} // namespace

AccountBalanceDialog::AccountBalanceDialog(QAbstractItemModel* accountModel, QWidget* parent)
    : ReportDialog(parent)
{
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);

    accountView->setModel(accountModel);
    // Only the names column stays visible.
    for (int column = 1; column <= 3; ++column)
        accountView->setColumnHidden(column, true);

    connect(btnHelp, &QPushButton::clicked, this, &AccountBalanceDialog::onHelpRequested);
    connect(btnSelectAll, &QToolButton::clicked, this, &AccountBalanceDialog::onSelectAll);
    connect(btnSelectNone, &QToolButton::clicked, this, &AccountBalanceDialog::onSelectNone);
    connectOutputButtons(btnPrint, btnPreview, btnCopy, btnExport);
    connect(editDate, &QLineEdit::editingFinished, this, &AccountBalanceDialog::onDateChanged);
    connect(cmbDates, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AccountBalanceDialog::onDatesChanged);

    new OvDateValidator(editDate, dateFieldFormat(), false);
    // Called once by hand so the date field matches the combo's initial entry before any change
    // signal.
    onDatesChanged(cmbDates->currentIndex());
    adjustSize();

    if (auto* model = qobject_cast<AccountListModel*>(accountModel))
        model->restoreExpanded(accountView);
    // The model must already be set, as restoring the selection walks it.
    loadSettings();
}

AccountBalanceDialog::~AccountBalanceDialog() = default;

void AccountBalanceDialog::accept()
{
    saveSettings();
    QDialog::accept();
}

void AccountBalanceDialog::onSelectAll()
{
    accountView->selectAll();
}

void AccountBalanceDialog::onSelectNone()
{
    accountView->clearSelection();
}

void AccountBalanceDialog::onDateChanged()
{
    // Typing a date switches the combo to the custom entry, whose handler then keeps and selects
    // the typed text.
    cmbDates->setCurrentIndex(AsOfCustomDate);
}

void AccountBalanceDialog::onDatesChanged(int)
{
    const int index = cmbDates->currentIndex();
    if (index == AsOfCustomDate) {
        editDate->setEnabled(true);
        // An empty custom field starts from today.
        if (editDate->text().isEmpty())
            editDate->setText(writeDateField(ovToday()));
        editDate->selectAll();
        return;
    }
    // Indexes outside the preset range, such as Everything, leave no date to show.
    if (index < AsOfEndOfThisMonth || index > AsOfCustomDate) {
        editDate->clear();
        editDate->setEnabled(false);
        return;
    }
    const QDate date = reportAsOfDate(ovToday(), index);
    // A preset that gives no valid date leaves the field as it was.
    if (date.isValid()) {
        editDate->setText(writeDateField(date));
        editDate->setEnabled(true);
    }
}

void AccountBalanceDialog::buildRows()
{
    // The field shows the locale's short format; it is read back the same way, so a
    // day-first locale keeps its day first.
    const QDate asOf = readDateField(editDate->text());
    title = tr("Account Balance");
    // With no valid date, as under Everything, the title has no date part.
    if (asOf.isValid())
        title += QStringLiteral(" - ") + writeShortDate(asOf);

    AccountBalanceOptions options;
    options.accountIds = selectedAccountIds();
    options.asOf = asOf;
    options.balance = cbBalance->isChecked();
    options.reconciled = cbReconciled->isChecked();
    AccountBalanceReport report = accountBalanceRows(document(), options);
    columns = report.columns;
    rows = report.rows;
    table = report.table;
    // The table carries the dialog's title, date included.
    table.title = title;
}

std::set<qint32> AccountBalanceDialog::selectedAccountIds() const
{
    std::set<qint32> ids;
    if (!accountView->selectionModel())
        return ids;
    for (const QModelIndex& index : accountView->selectionModel()->selectedIndexes())
        ids.insert(qint32(index.internalId()));
    return ids;
}

bool AccountBalanceDialog::asOfReads()
{
    // "Everything" leaves the field empty and disabled: no date is what it shows.
    if (cmbDates->currentIndex() == AsOfEverything)
        return true;
    // For any other entry, the result is whether ovCommittedFieldDate yields a date for the field,
    // given the report's title and the empty-field message.
    return ovCommittedFieldDate(editDate, tr("Account Balance"),
                                tr("The date is empty. Type the date the balances are to be taken "
                                   "on, or choose Everything."))
        .has_value();
}

void AccountBalanceDialog::onHelpRequested()
{
    gMainWindow->openHelpTopic(tr("Account_Activity_Report"));
}

void AccountBalanceDialog::loadSettings()
{
    VelmoraSettings& settings = document().settings;
    const QByteArray stored =
        settings.value(SettingsScope::ApplicationPerFile, QStringLiteral("AccountBalanceDialog.selected"))
            .toByteArray();
    // An empty stored value leaves the selection as it is.
    if (!stored.isEmpty()) {
        const std::set<qint32> ids = ReportFrame::readStoredIds(stored);
        QAbstractItemModel* model = accountView->model();
        // The walk starts at the single top-level row and descends from there.
        if (!ids.empty() && model && model->rowCount() > 0)
            selectStoredIds(model->index(0, 0), ids, accountView);
    }
    cbBalance->setChecked(
        settings.value(SettingsScope::Application, QStringLiteral("AccountBalanceDialog.cbBalance"), true)
            .toBool());
    cbReconciled->setChecked(
        settings.value(SettingsScope::Application, QStringLiteral("AccountBalanceDialog.cbReconciled"), false)
            .toBool());
}

void AccountBalanceDialog::saveSettings()
{
    VelmoraSettings& settings = document().settings;
    // Storing the ids in ascending order gives the same bytes for the same selection.
    settings.setValue(SettingsScope::ApplicationPerFile, QStringLiteral("AccountBalanceDialog.selected"),
                      ReportFrame::writeStoredIds(ascending(selectedAccountIds())));
    settings.setValue(SettingsScope::Application, QStringLiteral("AccountBalanceDialog.cbBalance"),
                      cbBalance->isChecked());
    settings.setValue(SettingsScope::Application, QStringLiteral("AccountBalanceDialog.cbReconciled"),
                      cbReconciled->isChecked());
}

void AccountBalanceDialog::selectStoredIds(const QModelIndex& index, const std::set<qint32>& ids,
                                           QTreeView* view)
{
    if (ids.count(qint32(index.internalId())))
        view->selectionModel()->select(index, QItemSelectionModel::Select);
    const QAbstractItemModel* model = index.model();
    const int children = model->rowCount(index);
    // Every row below is visited through column 0, whether or not the view has it expanded.
    for (int row = 0; row < children; ++row)
        selectStoredIds(model->index(row, 0, index), ids, view);
}
