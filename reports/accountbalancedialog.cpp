#include "reports/accountbalancedialog.h"

#include "foundation/ovcommitteddate.h"
#include "foundation/ovdate.h"
#include "foundation/ovdatefield.h"
#include "foundation/ovdatevalidator.h"
#include "model/accountlist.h"
#include "panes/accountlistmodel.h"
#include "shell/exportwriter.h"
#include "shell/reportframe.h"
#include "shell/mainwindowface.h"

#include <QItemSelectionModel>
#include <QLocale>

#include <algorithm>

namespace {

constexpr int tableRows = 65;
constexpr int dataRowsPerPage = 64;

// The as-of date of a choice, counted from today; a null date for "Everything", the custom
// date and anything out of range.
QDate choiceDate(int index, const QDate& today)
{
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate quarterStart(today.year(), ((today.month() - 1) / 3) * 3 + 1, 1);
    switch (index) {
    case 1:
        return monthStart.addMonths(1).addDays(-1);
    case 2:
        return quarterStart.addMonths(3).addDays(-1);
    case 3:
        return QDate(today.year(), 12, 31);
    case 4:
        return monthStart.addDays(-1);
    case 5:
        return quarterStart.addDays(-1);
    case 6:
        return QDate(today.year(), 1, 1).addDays(-1);
    case 7:
    case 8:
    case 9:
    case 10:
        return quarterStart.addMonths(-3 * (index - 6)).addDays(-1);
    default:
        return QDate();
    }
}

QList<qint32> ascending(const std::set<qint32>& ids)
{
    return QList<qint32>(ids.begin(), ids.end());
}

} // namespace

AccountBalanceDialogFilter::AccountBalanceDialogFilter(const QDate& asOf, QList<AccountBalanceRow>* rows)
    : asOf(asOf)
    , rows(rows)
{
    for (int r = 0; r < rows->size(); ++r) {
        const AccountBalanceRow& row = rows->at(r);
        rowsOfAccount[row.accountId].append(r);
        for (int id : row.descendantIds)
            rowsOfAccount[id].append(r);
    }
}

bool AccountBalanceDialogFilter::test(const XData& record)
{
    if (record.isFree() || record.account == -1)
        return false;
    if (asOf.isValid() && record.date > asOf)
        return false;
    const auto covering = rowsOfAccount.constFind(record.account);
    if (covering == rowsOfAccount.constEnd())
        return false;
    for (int index : *covering) {
        AccountBalanceRow& row = (*rows)[index];
        row.balance += record.amount;
        if (record.actCleared != NotCleared)
            row.reconciled += record.amount;
    }
    return false;
}

AccountBalanceDialog::AccountBalanceDialog(QAbstractItemModel* accountModel, QWidget* parent)
    : ReportDialog(parent)
{
    setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);

    accountView->setModel(accountModel);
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
    onDatesChanged(cmbDates->currentIndex());
    adjustSize();

    if (auto* model = qobject_cast<AccountListModel*>(accountModel))
        model->restoreExpanded(accountView);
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
    cmbDates->setCurrentIndex(11);
}

void AccountBalanceDialog::onDatesChanged(int)
{
    const int index = cmbDates->currentIndex();
    if (index == 11) {
        editDate->setEnabled(true);
        if (editDate->text().isEmpty())
            editDate->setText(writeDateField(ovToday()));
        editDate->selectAll();
        return;
    }
    if (index < 1 || index > 11) {
        editDate->clear();
        editDate->setEnabled(false);
        return;
    }
    const QDate date = choiceDate(index, ovToday());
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
    if (asOf.isValid())
        title += QStringLiteral(" - ") + writeShortDate(asOf);

    rows.clear();
    const AccountList& accounts = document().accounts;
    for (qint32 id : selectedAccountIds()) {
        const AccountNode* node = accounts.accountById(id);
        if (!node)
            continue;
        AccountBalanceRow row;
        row.accountId = id;
        node->collectDescendantIds(row.descendantIds);
        rows.append(row);
    }
    std::sort(rows.begin(), rows.end(), [&accounts](const AccountBalanceRow& a, const AccountBalanceRow& b) {
        return accounts.indexOf(a.accountId) < accounts.indexOf(b.accountId);
    });

    AccountBalanceDialogFilter filter(asOf, &rows);
    document().manager.sum(filter);

    columns = {Account};
    if (cbBalance->isChecked())
        columns.append(Balance);
    if (cbReconciled->isChecked())
        columns.append(Reconciled);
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

QString AccountBalanceDialog::headerText(qint32 column) const
{
    switch (column) {
    case Balance:
        return tr("Balance");
    case Reconciled:
        return tr("Reconciled");
    default:
        return tr("Account");
    }
}

QString AccountBalanceDialog::cellText(const AccountBalanceRow& row, qint32 column) const
{
    switch (column) {
    case Balance:
        return ReportFrame::money(row.balance);
    case Reconciled:
        return ReportFrame::money(row.reconciled);
    default: {
        const AccountNode* node = document().accounts.accountById(row.accountId);
        return node ? node->name : QString();
    }
    }
}

bool AccountBalanceDialog::asOfReads()
{
    // "Everything" leaves the field empty and disabled: no date is what it shows.
    if (cmbDates->currentIndex() == 0)
        return true;
    return ovCommittedFieldDate(editDate, tr("Account Balance"),
                                tr("The date is empty. Type the date the balances are to be taken "
                                   "on, or choose Everything."))
        .has_value();
}

void AccountBalanceDialog::fillRows(ExportWriter& writer, bool csv) const
{
    // The file's header names the amount columns in English whatever the language, for
    // programs that read the columns by name; the clipboard shows the dialog's own words.
    QStringList header;
    for (qint32 column : columns) {
        if (csv && column != Account)
            header.append(column == Balance ? QStringLiteral("Balance") : QStringLiteral("Reconciled"));
        else
            header.append(headerText(column));
    }
    writer.addTexts(header);
    for (const AccountBalanceRow& row : rows) {
        QList<ExportWriter::Cell> cells;
        for (qint32 column : columns) {
            const QString text = cellText(row, column);
            cells.append(column == Account ? ExportWriter::text(text) : ExportWriter::money(text));
        }
        writer.addRow(cells);
    }
}

void AccountBalanceDialog::getDocInfo(OvFormWeaver::DocInfo& docInfo)
{
    docInfo.pageCount = ReportFrame::pageCount(rows.size(), dataRowsPerPage);
}

void AccountBalanceDialog::getPageInfo(OvFormWeaver::PageInfo& pageInfo)
{
    ReportFrame::letterPage(pageInfo);
}

void AccountBalanceDialog::getRectInfo(OvFormWeaver::RectInfo& rectInfo)
{
    ReportFrame::answerRect(rectInfo, title, tableRows, ReportFrame::nameFirstWidths(columns.size()));
}

void AccountBalanceDialog::getTableRectInfo(OvFormWeaver::RectInfo& rectInfo)
{
    const int position = rectInfo.column - 1;
    if (position < 0 || position >= columns.size())
        return;
    const qint32 column = columns.at(position);
    if (rectInfo.row == 1) {
        ReportFrame::headerCell(rectInfo, headerText(column));
        return;
    }
    const int row = ReportFrame::dataRowOf(rectInfo, dataRowsPerPage, rows.size());
    if (row < 0)
        return;
    if (column == Account)
        ReportFrame::textCell(rectInfo, cellText(rows.at(row), column));
    else
        ReportFrame::moneyCell(rectInfo, cellText(rows.at(row), column));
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
    if (!stored.isEmpty()) {
        const std::set<qint32> ids = ReportFrame::readStoredIds(stored);
        QAbstractItemModel* model = accountView->model();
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
    for (int row = 0; row < children; ++row)
        selectStoredIds(model->index(row, 0, index), ids, view);
}
