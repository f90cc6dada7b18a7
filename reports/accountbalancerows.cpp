/*
 * Builds the account balance report. Each chosen id that still names an account becomes a row, and
 * the rows are put in tree order. One pass of a filter over the document's records then adds each
 * record's amount to every row whose account or group holds it. Last, the rows are laid out as a
 * table of the chosen columns. The filter writes into the rows by their positions, so the rows are
 * sorted before it is built and are not moved while it runs.
 */
#include "reports/accountbalancerows.h"

#include <QCoreApplication>

#include <algorithm>

#include "model/accountlist.h"
#include "model/velmoradata.h"

namespace {

// The report's words are the dialog's, translated in its context.
QString tr(const char* text)
{
    return QCoreApplication::translate("AccountBalanceDialog", text);
}

QString headerText(qint32 column)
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

// The file's header names the amount columns in English whatever the language, for programs
// that read the columns by name.
QString fileHeaderText(qint32 column)
{
    switch (column) {
    case Balance:
        return QStringLiteral("Balance");
    case Reconciled:
        return QStringLiteral("Reconciled");
    default:
        return tr("Account");
    }
}

// The Account column's cells look up the name by id; each row's id was checked to exist when the
// row was made.
ReportTable tableOf(const AccountList& accounts, const AccountBalanceReport& report)
{
    ReportTable table;
    for (qint32 column : report.columns) {
        table.headers.append(headerText(column));
        table.fileHeaders.append(fileHeaderText(column));
    }
    for (const AccountBalanceRow& row : report.rows) {
        QList<ReportCell> cells;
        for (qint32 column : report.columns) {
            if (column == Balance) {
                cells.append(ReportCell::ofMoney(row.balance));
            } else if (column == Reconciled) {
                cells.append(ReportCell::ofMoney(row.reconciled));
            } else {
                cells.append(ReportCell::ofText(accounts.accountById(row.accountId)->name));
            }
        }
        table.rows.append(cells);
    }
    return table;
}

} // namespace

AccountBalanceDialogFilter::AccountBalanceDialogFilter(const QDate& asOf, QList<AccountBalanceRow>* rows)
    : asOf(asOf)
    , rows(rows)
{
    // An account maps to its own row and to the row of every chosen group whose descendants hold
    // it, so a record of a chosen account inside a chosen group counts in both rows.
    for (int r = 0; r < rows->size(); ++r) {
        const AccountBalanceRow& row = rows->at(r);
        rowsOfAccount[row.accountId].append(r);
        for (int id : row.descendantIds)
            rowsOfAccount[id].append(r);
    }
}

bool AccountBalanceDialogFilter::test(const XData& record)
{
    // Free records and records with no account add nothing; a null as-of date lets every date
    // through.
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
        // Reconciled takes every record whose cleared state is anything but NotCleared.
        if (record.actCleared != NotCleared)
            row.reconciled += record.amount;
    }
    return false;
}

AccountBalanceReport accountBalanceRows(const VelmoraData& doc, const AccountBalanceOptions& options)
{
    AccountBalanceReport report;
    const AccountList& accounts = doc.accounts;
    for (qint32 id : options.accountIds) {
        // A chosen id may come from a stored selection: one that names no account any more
        // gives no row.
        if (!accounts.hasId(id))
            continue;
        const AccountNode* node = accounts.accountById(id);
        AccountBalanceRow row;
        row.accountId = id;
        node->collectDescendantIds(row.descendantIds);
        report.rows.append(row);
    }
    // Sorting by each account's index in the list puts the rows in tree order, whatever order the
    // set held the ids in.
    std::sort(report.rows.begin(), report.rows.end(),
              [&accounts](const AccountBalanceRow& a, const AccountBalanceRow& b) {
                  return accounts.indexOf(a.accountId) < accounts.indexOf(b.accountId);
              });

    AccountBalanceDialogFilter filter(options.asOf, &report.rows);
    doc.manager.sum(filter);

    // Account always comes first, then Balance and Reconciled when asked, so balance off and
    // reconciled on gives Account, Reconciled.
    report.columns = {Account};
    if (options.balance)
        report.columns.append(Balance);
    if (options.reconciled)
        report.columns.append(Reconciled);
    report.table = tableOf(accounts, report);
    return report;
}
